#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, events fed to Input,
// frame presentation and screenshots. Headless runs never create one.
#include <functional>
#include <memory>
#include <string>

namespace bl {

class Window {
public:
    ~Window();
    // nullptr with `error` set when no window can be had (no display, no GL 3.3).
    // `windowMade`, if given, is called once the window exists, before its GL
    // context is made (not at all when the window cannot be made).
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string& error,
                                        const std::function<void()>& windowMade = {});

    // Handles pending events (keys to Input, focus, resizes, game controllers:
    // those are opened at the first call after a frame was presented). False once
    // the player has closed the window.
    bool pollEvents();
    void clear(float r, float g, float b);
    void present();
    // Reads back the last drawn frame as a PNG.
    bool saveScreenshot(const std::string& path);
    void toggleFullscreen();

    int width() const { return width_; }
    int height() const { return height_; }
    bool focused() const { return focused_; }
    bool minimized() const { return minimized_; }
    // Seconds from a steady clock.
    static double now();

private:
    Window() = default;
    int toPixelsX(int x) const;
    int toPixelsY(int y) const;
    void* window_ = nullptr; // SDL_Window*
    void* gl_ = nullptr;     // SDL_GLContext
    int width_ = 0, height_ = 0;
    bool focused_ = true;
    bool minimized_ = false;
    bool fullscreen_ = false;
    bool presented_ = false, controllersOpen_ = false;
};

} // namespace bl
