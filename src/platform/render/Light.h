#pragma once
// The sun and the sky: a directional light shining along its object's forward
// direction, and the sky that lights every surface from above.
//   { "type": "Light", "color": [1, 0.96, 0.9], "intensity": 1, "ambient": 0.35,
//     "shadows": true, "skyColor": [0.45, 0.62, 0.8], "zenithColor": [0.2, 0.42, 0.78],
//     "groundColor": [0.42, 0.4, 0.34], "clouds": 0.45, "fogStart": 0.4 }
// The renderer uses the first enabled Light on an active object. The sky behind
// everything runs from skyColor at the horizon to zenithColor overhead, with the
// sun's disc and glow where the light comes from and clouds (cover 0: none, 1:
// overcast). Distant things fade into the sky's colour along their direction (fog
// begins at fogStart times the draw distance and is complete at the draw distance).
// Surfaces get `ambient` light from the sky above and from the ground (groundColor)
// below, blended by the way they face, so a face turned from the sun is not dark.
// Colours are as seen on screen (sRGB). A scene without a Light is lit by a soft
// default sun without shadows under the default sky.
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Light : public Component {
public:
    Color color;
    float intensity = 1.0f;
    // Light from the sky on every surface, as a fraction of full colour.
    float ambient = 0.35f;
    bool shadows = true;
    Color skyColor{0.45f, 0.62f, 0.80f, 1};
    Color zenithColor{0.20f, 0.42f, 0.78f, 1};
    Color groundColor{0.42f, 0.40f, 0.34f, 1};
    float clouds = 0.45f;
    float fogStart = 0.4f;

    // The light's own shadows, as a choice: None, or Soft (the renderer filters
    // the shadow map with the quality level's taps). Same switch as `shadows`;
    // the global switch (Quality::setShadows) still has to let them through.
    enum class ShadowType { None = 0, Soft = 1 };
    void setShadowType(ShadowType t) { shadows = t != ShadowType::None; }
    ShadowType shadowType() const { return shadows ? ShadowType::Soft : ShadowType::None; }

    // Unit vector the light travels along, in world space.
    Vec3 direction() const;

    static void reflect(Reflection<Light>& r);
};

} // namespace bl
