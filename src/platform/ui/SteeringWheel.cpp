/*
 * Turns a pointer circling the wheel into a steering angle. Each move adds the small turn since
 * the last usable pointer position, which lets the angle pass a whole turn; a press only sets the
 * first such position. While nobody holds the wheel, update() brings it back to zero. Angle
 * changes go through setAngle, which clamps, turns the art and feeds the vehicle.
 */
#include "platform/ui/SteeringWheel.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl {

namespace {
constexpr float kPi = 3.14159265358979f;
// Inside this share of the wheel's radius the pointer's angle is too jumpy to use.
constexpr float kDeadRadius = 0.15f;
} // namespace

float SteeringWheel::turnBetween(Vec2 c, Vec2 from, Vec2 to) {
    // y down: atan2 grows clockwise on screen.
    float a = std::atan2(from.y - c.y, from.x - c.x);
    float b = std::atan2(to.y - c.y, to.x - c.x);
    // The raw difference jumps where atan2 wraps: from 170 to -170 degrees it is -340, which the
    // loops below bring to 20.
    float d = (b - a) * 180.0f / kPi;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

bool SteeringWheel::centre(Vec2& out) const {
    auto n = ui::nodeOf(world(), object(), UiInput::screenWidth(), UiInput::screenHeight());
    if (!n) return false;
    Vec2 c = n->toWindow(n->rect.center());
    // Back to pointer pixels, y down: with a height of 720, a centre at y 100.5 becomes 619.
    out = Vec2(c.x - 0.5f, float(UiInput::screenHeight()) - c.y - 0.5f);
    return true;
}

void SteeringWheel::onPointerDownAt(Vec2 window) {
    held_ = true;
    hasLast_ = false;
    onPointerDrag(window);
}

void SteeringWheel::onPointerDrag(Vec2 window) {
    if (!held_) return;
    Vec2 c;
    if (!centre(c)) return;
    auto n = ui::nodeOf(world(), object(), UiInput::screenWidth(), UiInput::screenHeight());
    float radius = n ? 0.5f * std::min(n->rect.size().x, n->rect.size().y) : 0.0f;
    // last_ is left alone here, so a pointer crossing the middle is measured from where it went
    // in.
    if (glm::length(window - c) < kDeadRadius * radius) return;
    // Clamped at each step, so turning beyond the lock is not stored up: at 450, 30 more stays
    // 450, and 10 back gives 440 at once.
    if (hasLast_) setAngle(angle_ + turnBetween(c, last_, window));
    last_ = window;
    hasLast_ = true;
}

void SteeringWheel::onPointerUp() {
    held_ = false;
    hasLast_ = false;
}

void SteeringWheel::update() {
    if (!held_ && angle_ != 0) {
        float step = std::max(returnSpeed, 0.0f) * world().clock().unscaledDeltaTime;
        // Stops at zero instead of swinging past it: 5 degrees less a step of 12 gives 0.
        setAngle(angle_ > 0 ? std::max(0.0f, angle_ - step) : std::min(0.0f, angle_ + step));
    } else {
        setAngle(angle_); // keeps the art and the bus in step after a load
    }
}

void SteeringWheel::onDisable() {
    held_ = false;
    hasLast_ = false;
    setAngle(0); // a hidden wheel does not keep the bus turning
}

void SteeringWheel::setAngle(float a) {
    float lock = std::max(maxAngle, 0.0f);
    angle_ = std::isfinite(a) ? std::clamp(a, -lock, lock) : 0.0f;
    SceneObject* art = wheel.get() ? wheel.get() : &object();
    // Negated because positive z rotation is anticlockwise with y up, while right is positive
    // here.
    art->transform.setLocalRotation(eulerDegrees(Vec3(0, 0, -angle_)));
    if (driveVehicle) VehicleInput::setWheelAngle(angle_);
}

void SteeringWheel::reflect(Reflection<SteeringWheel>& r) {
    r.field("wheel", &SteeringWheel::wheel);
    r.field("maxAngle", &SteeringWheel::maxAngle);
    r.field("returnSpeed", &SteeringWheel::returnSpeed);
    r.field("driveVehicle", &SteeringWheel::driveVehicle);
}

} // namespace bl
