#pragma once
// Settings shared by a user-interface element and everything below it.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class CanvasGroup : public Component {
public:
    // 0..1, multiplies the alpha of every graphic below.
    float alpha = 1.0f;
    // Buttons below respond to the player.
    bool interactable = true;
    // Elements below catch pointer hits instead of letting them through.
    bool blocksRaycasts = true;

    static void reflect(Reflection<CanvasGroup>& r);
};

} // namespace bl
