#pragma once
// Scene-data names of the user-interface components.

namespace bl {

// Registers RectTransform, Image, Text and CanvasGroup; calling it again is harmless.
void registerUiTypes();

} // namespace bl
