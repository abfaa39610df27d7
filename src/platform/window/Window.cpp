/*
 * Opens the game's SDL window and OpenGL context, passes SDL's events on to Input, UiInput and
 * Controllers, and clears, presents and captures the frame. open() fills the object step by step,
 * so a failure once the window exists is cleaned up by the destructor. pollEvents() keeps the
 * focus, minimised and size state up to date. The size is in drawable pixels, and clearing,
 * screenshots and pointer conversion all work from it. present() sets the flag that lets the next
 * pollEvents() open the controllers.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/input/Controllers.h"
#include "platform/input/Input.h"
#include "platform/ui/UiInput.h"
#include "platform/log/Log.h"
#include "platform/render/GlContext.h"

namespace bl {

namespace {
// Letters, digits and F1 to F12 each have consecutive SDL keycodes, so an offset from the first
// gives the name: SDLK_F11 is 10 past SDLK_F1 and becomes "f11". A key without a name gives an
// empty string, which pollEvents() does not pass on.
std::string keyName(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, char('a' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, char('0' + (k - SDLK_0)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(1 + (k - SDLK_F1));
    switch (k) {
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_SPACE: return "space";
    case SDLK_ESCAPE: return "escape";
    case SDLK_AC_BACK: return "escape"; // the phone's back key
    case SDLK_RETURN: return "return";
    case SDLK_TAB: return "tab";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_LSHIFT: return "lshift";
    case SDLK_RSHIFT: return "rshift";
    case SDLK_LCTRL: return "lctrl";
    case SDLK_RCTRL: return "rctrl";
    default: return {};
    }
}
} // namespace

// The context goes before the window it was made for, and the video subsystem last. The null
// checks let this run on an object that open() left half built.
Window::~Window() {
    Controllers::close();
    if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string& error,
                                     const std::function<void()>& windowMade) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL applies GL attributes when it creates the window, so they have to be requested before
    // SDL_CreateWindow.
    requestGlAttributes();
    std::unique_ptr<Window> w(new Window());
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        error = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Stored before anything else can fail, so the return on a missing context still destroys the
    // window.
    w->window_ = win;
    if (windowMade) windowMade();
    SDL_GLContext gl = SDL_GL_CreateContext(win);
    if (!gl) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr; // the destructor closes the window
    }
    w->gl_ = gl;
    // Adaptive vsync where the driver has it, plain vsync otherwise.
#ifndef __EMSCRIPTEN__ // a page draws at the browser's pace
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
#endif
    // On a high-density screen this is larger than the size asked for: 1280 points at double
    // density are 2560 pixels.
    SDL_GL_GetDrawableSize(win, &w->width_, &w->height_);
    // Game controllers are looked for once the first frame is on the screen
    // (SDL's scan of the input devices is no part of a start).
    BL_INFO("window ", w->width_, "x", w->height_, ", ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

// Mouse coordinates come in window points; the UI works in drawable pixels, which
// differ on high-density screens.
int Window::toPixelsX(int x) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    // Multiplies before dividing to keep the integer precision: x 100 in a window of 800 points
    // and 1200 pixels gives 150, where 1200 / 800 first would give 100. A zero window width leaves
    // x as it is.
    return w > 0 ? x * width_ / w : x;
}
int Window::toPixelsY(int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h > 0 ? y * height_ / h : y;
}

bool Window::pollEvents() {
    if (presented_ && !controllersOpen_) {
        controllersOpen_ = true;
        Controllers::open(); // the controllers already plugged in arrive as events below
    }
    SDL_Event e;
    // A quit event only clears this flag; the loop goes on handling the events queued behind it.
    bool open = true;
    while (SDL_PollEvent(&e)) {
        // Controllers sees every event first, and one it takes never reaches the switch.
        if (Controllers::handleEvent(e)) continue;
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_KEYDOWN:
            // Key repeats are dropped, so a held key counts as one press and a held F11 does not
            // keep toggling the screen mode.
            if (!e.key.repeat) {
                std::string n = keyName(e.key.keysym.sym);
                if (n == "f11") toggleFullscreen();
                if (!n.empty()) Input::pressKey(n);
            }
            break;
        case SDL_KEYUP: {
            std::string n = keyName(e.key.keysym.sym);
            if (!n.empty()) Input::releaseKey(n);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches. Those are skipped because the finger
            // events below already report them; otherwise one touch would press as two pointers.
            // The mouse is pointer 0.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                UiInput::pointerDown(toPixelsX(e.button.x), toPixelsY(e.button.y), 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                UiInput::pointerUp(toPixelsX(e.button.x), toPixelsY(e.button.y), 0);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                Input::setMousePosition(toPixelsX(e.motion.x), toPixelsY(e.motion.y));
                UiInput::pointerMove(toPixelsX(e.motion.x), toPixelsY(e.motion.y), 0);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                // A flipped wheel reports its values with the opposite sign, so they are turned
                // back here.
                float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::addMouseWheel(sign * float(e.wheel.x), sign * float(e.wheel.y));
            }
            break;
        case SDL_FINGERDOWN:
            // Finger positions run from 0 to 1 across the window, so they scale straight to
            // pixels: 0.5 of 1920 is 960. The pointer number is 1 plus the low 16 bits of the
            // finger's id, which keeps it clear of the mouse's 0. Down, motion and up must compute
            // it alike, or a release would not match its press.
            UiInput::pointerDown(int(e.tfinger.x * float(width_)), int(e.tfinger.y * float(height_)),
                                 int(1 + (e.tfinger.fingerId & 0xffff)));
            break;
        case SDL_FINGERMOTION:
            UiInput::pointerMove(int(e.tfinger.x * float(width_)), int(e.tfinger.y * float(height_)),
                                 int(1 + (e.tfinger.fingerId & 0xffff)));
            break;
        case SDL_FINGERUP:
            UiInput::pointerUp(int(e.tfinger.x * float(width_)), int(e.tfinger.y * float(height_)),
                               int(1 + (e.tfinger.fingerId & 0xffff)));
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_LEAVE: Input::mouseLeft(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                UiInput::cancelAll(); // a held pedal must not stay pressed
                break;
            case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
            case SDL_WINDOWEVENT_RESTORED: minimized_ = false; break;
#ifdef __EMSCRIPTEN__
            case SDL_WINDOWEVENT_HIDDEN:
                // A page put in the background (another tab, the phone locked). Its
                // frames stop until it is shown again, when this event and the ones
                // that bring it back arrive together: the rest wait for the next
                // frame, so this one still sees the game hidden and pauses it.
                minimized_ = true;
                focused_ = false;
                UiInput::cancelAll();
                return open;
            case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
#endif
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Asked afresh because the event carries window points, not drawable pixels.
                SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width_, &height_);
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return open;
}

void Window::clear(float r, float g, float b) {
    // Set at every clear, so a resize takes effect with the next frame.
    glViewport(0, 0, width_, height_);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Window::present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    presented_ = true;
}

bool Window::saveScreenshot(const std::string& path) {
    std::vector<unsigned char> px(size_t(width_) * size_t(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer is undefined after a swap, so a capture belongs between drawing and
    // present().
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up; PNG rows top-down.
    stbi_flip_vertically_on_write(1);
    // Each pixel is 4 bytes, so a row is width_ * 4 bytes, matching the unpadded rows read above.
    bool ok = stbi_write_png(path.c_str(), width_, height_, 4, px.data(), width_ * 4) != 0;
    if (!ok) BL_ERROR("screenshot: cannot write ", path);
    else BL_INFO("screenshot saved to ", path);
    return ok;
}

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    // The desktop kind of fullscreen keeps the desktop's resolution; the new drawable size arrives
    // through the size event in pollEvents().
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// The counter's starting point is arbitrary, so only the difference between two calls means
// anything.
double Window::now() {
    static const double freq = double(SDL_GetPerformanceFrequency());
    return double(SDL_GetPerformanceCounter()) / freq;
}

} // namespace bl
