#pragma once
// Scene-data names of the drawing components.

namespace bl {

// Registers MeshRenderer, Light, Canvas and Button; calling it again is harmless.
void registerRenderTypes();

} // namespace bl
