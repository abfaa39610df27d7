/*
 * Connects the on-screen controls to VehicleInput. DriveButton passes its press and release on
 * through set, which acts only on a change, and SteeringControls reads the global input mode back
 * to decide which steering widget is active.
 */
#include "platform/vehicle/DriveControls.h"

#include "platform/reflect/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiInput.h"

namespace bl {

void DriveButton::set(bool on) {
    // Only a release of our own press lets go: another button (or the keyboard's
    // twin) may hold the same command.
    if (on == held_) return;
    held_ = on;
    VehicleInput::setButton(button, on);
}

void DriveButton::onPointerDown() { set(true); }
void DriveButton::onPointerUp() { set(false); }
void DriveButton::update() {
    // Asked for only while not held, since a button that already has its press needs no other
    // pointer.
    if (!held_) UiInput::handLoosePointerTo(*this);
}
void DriveButton::onDisable() { set(false); }
void DriveButton::onDestroy() { set(false); }

void DriveButton::reflect(Reflection<DriveButton>& r) { r.field("button", &DriveButton::button); }

void SteeringControls::update() {
    InputMode m = VehicleInput::globalMode();
    // An unset reference is skipped, and setActive is called only when the state really differs,
    // not on every frame.
    if (SceneObject* b = steerButtons.get(); b && b->activeSelf() != (m == InputMode::TouchButtons))
        b->setActive(m == InputMode::TouchButtons);
    if (SceneObject* w = wheel.get(); w && w->activeSelf() != (m == InputMode::SteeringWheel))
        w->setActive(m == InputMode::SteeringWheel);
}

void SteeringControls::reflect(Reflection<SteeringControls>& r) {
    r.field("steerButtons", &SteeringControls::steerButtons);
    r.field("wheel", &SteeringControls::wheel);
}

void registerDriveControlTypes() {
    Registry& r = Registry::get();
    r.add<DriveButton>("DriveButton");
    r.add<SteeringControls>("SteeringControls");
}

} // namespace bl
