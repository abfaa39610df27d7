#pragma once
// What the player asks the bus to do, from whichever controls the settings chose.
//
// The global input mode picks the source of the steering; the pedals are the same
// on-screen buttons in every mode:
//   TouchButtons   the on-screen left/right buttons steer (full lock while held);
//                  accelerate/brake buttons are the pedals.
//   SteeringWheel  the on-screen wheel steers: setWheelAngle(degrees), ±450° is full
//                  lock (right positive); the left/right buttons are ignored.
//   Tilt           tilting the phone steers: setTilt(-1..1, right positive); the
//                  left/right buttons are ignored.
// In every mode the keyboard drives as well: up/w accelerate, down/s brake, left/a
// and right/d steer (a held steering key wins over the mode's source), space brakes.
// So does a game controller: the left stick steers (after the keys, before the
// mode's source), the right trigger or A accelerates, the left trigger brakes;
// the triggers press as far as they are pulled.
//
// Tilt comes from the phone's motion sensor; on a desktop the controller's right
// stick or the mouse across the window stands in for it (feedTilt).
//
// The pedals: accelerate drives forward (braking first while the bus still rolls
// backwards); brake slows the bus and, once it is nearly stopped (under 0.5 m/s),
// reverses. Both pedals at once brake. Space always brakes.
//
// The steering sensitivity (the player's setting, 0..1, 0.4 by default) sets how
// quickly the player's steering answers: steeringRate() times the bus's steering
// speed, 0.5 at 0 up through 1 at 0.4 to 2 at 1. Above 0.4 a part tilt or part
// wheel turn also asks for more lock (steeringGain(), the same number but never
// below 1, so a low setting still reaches full lock). The autopilot ignores it.
//
// The state here is process-wide: the on-screen controls and the settings set it,
// and every bus reads it on its physics tick (BusController).
namespace bl {

enum class InputMode { TouchButtons = 0, SteeringWheel = 1, Tilt = 2 };

// One tick's drive command. throttle -1..1 (negative reverses), brake 0..1,
// steer -1..1 (right positive).
struct DriveCommand {
    float throttle = 0;
    float brake = 0;
    float steer = 0;
};

namespace VehicleInput {

enum class Button { Accelerate = 0, Brake = 1, Left = 2, Right = 3 };

// The on-screen wheel's angle at full lock.
inline constexpr float kWheelFullLockDegrees = 450.0f;
// Below this speed (m/s) the brake pedal reverses and accelerate stops braking.
inline constexpr float kReverseBelowSpeed = 0.5f;

void setGlobalMode(InputMode mode);
InputMode globalMode();

void setButton(Button b, bool pressed);
bool button(Button b);
void setWheelAngle(float degrees);
float wheelAngle();
void setTilt(float tilt);
float tilt();

inline constexpr float kDefaultSensitivity = 0.4f;
// Clamped to 0..1; not a number counts as the default.
void setSensitivity(float s);
float sensitivity();
float steeringRate();
float steeringGain();

// In Tilt mode, takes this frame's tilt from the best source there is: the
// controller's right stick while it is deflected, else the motion sensor, else the
// mouse's horizontal position across a window screenWidth pixels wide (centre 0,
// edges -1 and 1). With no source the tilt is left as it was, except that it
// centres when the mouse that gave it leaves the window. Other modes: nothing.
void feedTilt(int screenWidth);

// Everything back to rest: buttons up, wheel and tilt centred, mode TouchButtons,
// the default sensitivity.
void reset();

// The player's command for a bus moving at forwardSpeed (m/s, signed).
DriveCommand read(float forwardSpeed);

} // namespace VehicleInput
} // namespace bl
