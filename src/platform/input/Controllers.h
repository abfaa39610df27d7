#pragma once
// Game controllers and the phone's motion sensor, from SDL's events into Input.
// SDL recognises the common controllers from the mapping database it carries
// (and any extra mappings in SDL_GAMECONTROLLERCONFIG), so every pad reads as the
// same layout of sticks, triggers and buttons. Plugging one in or out while the
// game runs is handled; pulling one out releases whatever it held.
//
// Only the window's event loop and tests use this; game code reads Input.
union SDL_Event;

namespace bl::Controllers {

// Starts SDL's controller and sensor support. Controllers already plugged in
// arrive as added events on the next poll. False when the controller subsystem
// cannot start (the game then plays without controllers).
bool open();
void close();

// Feeds Input from one SDL event when it is a controller's or the motion sensor's;
// true if it was.
bool handleEvent(const SDL_Event& e);

// The accelerometer's reading (m/s², device axes) as the sideways tilt the game
// steers with: -1..1, full lock at half a g across the screen's width.
float tiltFromAcceleration(float x, float y, float z);
// The same tilt from a browser's orientation angles (degrees: beta about the
// device's short axis, gamma about its long one) with the screen turned by
// screenAngle degrees (0 upright, 90 on its side top left, 180, 270). Full lock
// at the same 30 degrees as the accelerometer's.
float tiltFromOrientation(float beta, float gamma, int screenAngle);

} // namespace bl::Controllers
