#pragma once
// The sun: a directional light shining along its object's forward direction.
//   { "type": "Light", "color": [1, 0.96, 0.9], "intensity": 1, "ambient": 0.35,
//     "shadows": true, "skyColor": [0.45, 0.62, 0.8], "fogStart": 0.4 }
// The renderer uses the first enabled Light on an active object. The light also
// sets the sky: the colour behind everything, into which distant things fade (fog
// begins at fogStart times the draw distance and is complete at the draw distance).
// A scene without a Light is lit by a soft default sun without shadows.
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
