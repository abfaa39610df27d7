#pragma once
// GLSL sources of the renderer (inside the renderer only). They are written in the
// common part of GLSL 3.30 and GLSL ES 3.00; the renderer puts the version line and
// the #defines of each variant in front.
namespace bl::shaders {

// Shapes: instanced, lit, fogged, with shadows when SHADOW_TAPS is 1, 9 or 16.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Shadow map: depth only.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// Interface: coloured triangles in pixels, optionally masked by the glyph atlas.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace bl::shaders
