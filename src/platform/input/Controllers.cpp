/*
 * Opens and closes SDL's controllers and accelerometer and turns their events into calls on Input,
 * which holds the resulting state. Events are matched by SDL's instance id, which is also the id
 * Input knows a pad by. open comes first, handleEvent then takes each polled event, and close
 * releases the devices before shutting down the subsystems. The two tilt functions keep no state
 * and give the same -1..1 scale from different sensor readings.
 */
#include "platform/input/Controllers.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/trigonometric.hpp>

#include "platform/input/Input.h"
#include "platform/log/Log.h"

namespace bl::Controllers {

namespace {
// Owns the open handles: each one is closed in removed or in close.
std::map<SDL_JoystickID, SDL_GameController*> g_open;
bool g_started = false;
#if SDL_VERSION_ATLEAST(2, 0, 9)
SDL_Sensor* g_accel = nullptr;
// Sensor updates carry this id, not the pointer, so it is kept to tell the chosen accelerometer's
// events from others.
SDL_SensorID g_accelId = -1;
bool g_sensors = false;
#endif

// SDL's controller enums run in the same order as Input's.
bool padAxis(int a, Input::PadAxis& out) {
    // The cast below relies on equal numbering; checking the first and last axis stops the build
    // if SDL's order moves.
    static_assert(SDL_CONTROLLER_AXIS_LEFTX == 0 && SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5);
    if (a < 0 || a >= int(Input::PadAxis::Count)) return false;
    out = Input::PadAxis(a);
    return true;
}
bool padButton(int b, Input::PadButton& out) {
    static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_START == 6 &&
                  SDL_CONTROLLER_BUTTON_LEFTSHOULDER == 9 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);
    // SDL may number more buttons than Input has; those are refused here and never reach its
    // arrays.
    if (b < 0 || b >= int(Input::PadButton::Count)) return false;
    out = Input::PadButton(b);
    return true;
}

void added(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        BL_WARN("controller ", deviceIndex, " cannot be opened: ", SDL_GetError());
        return;
    }
    // The added event carries a device index, which shifts as devices come and go. Later events
    // carry the instance id, so that is the key.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (g_open.count(id)) {
        SDL_GameControllerClose(gc); // SDL opened it twice; keep the first
        return;
    }
    g_open[id] = gc;
    Input::controllerAdded(int(id));
    const char* name = SDL_GameControllerName(gc);
    BL_INFO("controller connected: ", name ? name : "(unnamed)");
}

void removed(SDL_JoystickID id) {
    // Input is told even when no handle is stored under this id; it ignores ids it doesn't know.
    Input::controllerRemoved(int(id));
    auto it = g_open.find(id);
    if (it == g_open.end()) return;
    SDL_GameControllerClose(it->second);
    g_open.erase(it);
    BL_INFO("controller disconnected");
}

#if SDL_VERSION_ATLEAST(2, 0, 9)
// Takes the first accelerometer listed. If that one fails to open, no other is tried and g_accel
// stays null, which makes handleEvent skip sensor readings.
void openAccelerometer() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        g_accel = SDL_SensorOpen(i);
        if (g_accel) {
            g_accelId = SDL_SensorGetInstanceID(g_accel);
            BL_INFO("motion sensor: ", SDL_SensorGetName(g_accel));
        }
        return;
    }
}
#endif
} // namespace

bool open() {
    if (g_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        BL_WARN("no game controllers: ", SDL_GetError());
        return false;
    }
    g_started = true;
#if SDL_VERSION_ATLEAST(2, 0, 9)
    // Phones steer by tilting; desktops have no accelerometer and skip this.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        g_sensors = true;
        openAccelerometer();
    }
#endif
    return true;
}

// Undoes only what open managed to start, as the flags record, and resets them so that open can
// run again.
void close() {
    for (auto& [id, gc] : g_open) {
        Input::controllerRemoved(int(id));
        SDL_GameControllerClose(gc);
    }
    g_open.clear();
#if SDL_VERSION_ATLEAST(2, 0, 9)
    if (g_accel) SDL_SensorClose(g_accel);
    g_accel = nullptr;
    g_accelId = -1;
    // No tilt at all, rather than 0, which would read as a device held level.
    Input::setDeviceTilt(std::nullopt);
    if (g_sensors) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    g_sensors = false;
#endif
    if (g_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_started = false;
}

float tiltFromAcceleration(float x, float y, float z) {
    (void)x;
    (void)z;
    // The game runs in landscape: the screen's width lies along the device's y
    // axis, and tilting the right-hand side down moves gravity towards -y.
    constexpr float kFullLock = 0.5f * 9.80665f;
    // With y at -2.45 m/s² the result is about 0.5; from about -4.9 on it stays at 1.
    return std::clamp(-y / kFullLock, -1.0f, 1.0f);
}

float tiltFromOrientation(float beta, float gamma, int screenAngle) {
    // Which angle tips the screen's right-hand side down, and which way.
    float degrees = 0;
    // Adding 360 after the remainder brings negative angles into 0..359, so -90 becomes 270.
    // Anything but the three listed turns is read as upright.
    switch (((screenAngle % 360) + 360) % 360) {
    case 90: degrees = beta; break;
    case 180: degrees = -gamma; break;
    case 270: degrees = -beta; break;
    default: degrees = gamma; break;
    }
    if (!std::isfinite(degrees)) return 0;
    constexpr float kFullLock = 0.5f; // sin 30°
    // The sine gives the share of gravity along the screen's width, which is what an accelerometer
    // would measure: 30 degrees gives 0.5 / 0.5 = 1, and 14.5 degrees about 0.5.
    return std::clamp(std::sin(glm::radians(degrees)) / kFullLock, -1.0f, 1.0f);
}

// True means the event was of a controller or sensor kind, even if its axis, button or sensor was
// then ignored.
bool handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: added(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: removed(SDL_JoystickID(e.cdevice.which)); return true;
    case SDL_CONTROLLERAXISMOTION: {
        Input::PadAxis a;
        if (padAxis(e.caxis.axis, a)) Input::setControllerAxis(int(e.caxis.which), a, e.caxis.value);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Input::PadButton b;
        if (padButton(e.cbutton.button, b))
            Input::setControllerButton(int(e.cbutton.which), b, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    }
#if SDL_VERSION_ATLEAST(2, 0, 9)
    case SDL_SENSORUPDATE:
        if (g_accel && e.sensor.which == g_accelId)
            Input::setDeviceTilt(tiltFromAcceleration(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]));
        return true;
#endif
    default: return false;
    }
}

} // namespace bl::Controllers
