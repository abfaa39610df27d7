#pragma once
// Draws the world each frame: the 3D view through every enabled camera on an active
// object (lowest depth first, each over the last), then every canvas, the toast and
// the frame-rate overlay. It needs the window's graphics context to be current when
// it is made and when it draws; it renders offscreen (edges smoothed on higher
// quality levels: multisampled, or by a pass over the view, which writes straight
// into the window when the frame is the window's size), then copies the finished
// image to the window, so a screenshot taken after render() sees exactly the frame,
// as readPixels() does.
//
// The 3D view: procedural shapes (MeshRenderer) lit by the sun and the sky (Light),
// patterned by their material, with a highlight as sharp as their roughness, fog
// into the sky and the sky itself behind them; light is summed in linear space,
// put through a filmic curve and shown in sRGB. One shadow map fitted around each
// camera's near view. Shapes are drawn in one instanced batch a material and shape
// kind. Draw distance, shadow resolution and filtering, edge smoothing and surface
// detail come from Quality.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bl {

class World;
class Camera;

class Renderer {
public:
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current OpenGL 3.3 core (or OpenGL ES 3) context; nullptr with `error`
    // set when there is none or the shaders do not build.
    static std::unique_ptr<Renderer> create(std::string& error);

    // Draws one frame for a window of width x height pixels and leaves it in the
    // window's back buffer, ready for screenshots and present.
    void render(World& world, int width, int height);

    // The last frame drawn, as RGBA bytes, rows from the top of the image down.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Waits until the graphics device has finished the frame (benchmarks).
    void finish();

    // A small text in the top-left corner: frames a second, frame time, draw calls.
    void setFpsOverlay(bool on);
    bool fpsOverlay() const;

    struct Stats {
        int drawCalls = 0;     // every pass, the interface included
        int triangles = 0;     // every pass, the interface included
        int meshesDrawn = 0;   // shapes drawn in camera passes
        int meshesCulled = 0;  // shapes outside a camera's view or draw distance
        int shadowCasters = 0; // shapes drawn into shadow maps
        int shadowRedraws = 0; // times the still scene's shadow map was drawn
        int cameras = 0;       // cameras drawn through
        double cpuMs = 0;      // time spent in render()
        double gpuMs = -1;     // device time of a recent frame; -1 when the device cannot tell
    };
    const Stats& stats() const;

    // How the edges of the 3D view are smoothed on the levels that ask for it
    // (Quality::msaaSamples() > 1). Auto: by multisampling, except on a software
    // rasteriser (which rasterises, tests depth and resolves every sample on the
    // CPU) or a device without it, where one full-screen pass over the finished
    // view smooths them instead. The other two force one way (tests, benchmarks).
    enum class EdgeSmoothing { Auto, Multisample, Pass };
    void setEdgeSmoothing(EdgeSmoothing how);
    // True when this device rasterises in software.
    bool softwareDevice() const;

    // What the last frame used.
    int shadowMapSize() const;    // 0 when no shadow map was drawn
    int shadowFilterTaps() const; // 0 when no shadows were drawn
    int msaaSamples() const;      // samples per pixel of the offscreen image (1: off)
    bool smoothingPass() const;   // the 3D view's edges were smoothed by a full-screen pass
    // Draw distance a camera gets at the current quality level.
    static float drawDistance(const Camera& camera);
    // World space to clip space through the camera, for a view of the given width
    // over height, at the current quality level's draw distance.
    static glm::mat4 viewProjection(const Camera& camera, float aspect);
    // The sky colour of the last frame.
    Color skyColor() const;

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bl
