#pragma once
// Layout of a user-interface element inside its parent's rectangle. Anchors and
// pivot are fractions of the parent's and the element's own size (0..1); the
// anchored position is the pivot's offset from the anchor point in canvas units.
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Canvas units; panels are hidden by moving them far off screen, e.g. (-2000, 0, 0).
    Vec3 anchoredPosition{0, 0, 0};
    // Size beyond the anchors' span, in canvas units (the size itself when the anchors meet).
    Vec2 sizeDelta{100, 100};

    static void reflect(Reflection<RectTransform>& r);
};

} // namespace bl
