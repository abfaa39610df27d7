/*
 * Turns pointer presses into a held VehicleInput button; the held flag keeps a stray release from
 * clearing a button not pressed here.
 */
#include "platform/vehicle/DriveButton.h"

namespace bl {

void DriveButton::onPointerDown() {
    held_ = true;
    VehicleInput::setButton(button, true);
}

void DriveButton::onPointerUp() {
    if (!held_) return;
    held_ = false;
    VehicleInput::setButton(button, false);
}

void DriveButton::onDisable() { onPointerUp(); }

void DriveButton::reflect(Reflection<DriveButton>& r) { r.field("button", &DriveButton::button); }

} // namespace bl
