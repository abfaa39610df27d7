#pragma once
// Scene-data names of the user-interface components.

namespace bl {

// Registers RectTransform, Image, Text, CanvasGroup, Scrollbar and SteeringWheel;
// calling it again is harmless.
void registerUiTypes();

} // namespace bl
