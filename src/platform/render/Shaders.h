#pragma once
// GLSL sources of the renderer (inside the renderer only). They are written in the
// common part of GLSL 3.30 and GLSL ES 3.00; the renderer puts the version line, the
// precision lines of GLSL ES and the #defines of each variant in front (one place:
// Renderer.cpp's `source()`), then kCommon before every fragment shader that lights
// or draws the sky.
namespace bl::shaders {

// Colour-space conversion, the filmic curve, noise and the sky's colour.
extern const char* const kCommon;
// Shapes: instanced, lit by the sun and the sky, patterned by their material,
// fogged into the sky, with shadows when SHADOW_TAPS is 1, 4 or 5.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// The sky behind everything: gradient, sun and clouds.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Shadow map: depth only.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// Edge smoothing of the finished 3D view in one full-screen pass (in place of
// multisampling on devices that pay for every sample).
extern const char* const kSmoothVertex;
extern const char* const kSmoothFragment;
// Interface: coloured triangles in pixels, optionally masked by the glyph atlas.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace bl::shaders
