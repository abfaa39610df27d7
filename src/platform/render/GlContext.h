#pragma once
// A hidden window whose only purpose is an OpenGL context: tests, benchmarks and
// tools that draw without showing anything. The game itself draws into its Window.
#include <memory>
#include <string>

namespace bl {

// Asks SDL for what the renderer needs of every context it draws with: OpenGL 3.3
// core, double-buffered, no depth buffer (the renderer draws 3D offscreen with its
// own). Call before creating the window.
void requestGlAttributes();

class GlContext {
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    // nullptr with `error` set when no OpenGL 3.3 core context can be made.
    static std::unique_ptr<GlContext> create(int width, int height, std::string& error);
    void makeCurrent();

private:
    GlContext() = default;
    void* window_ = nullptr;
    void* gl_ = nullptr;
};

} // namespace bl
