#include "monetization/VideoOffer.h"

#include "platform/scene/SceneObject.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace bl {

bool VideoOffer::videosExist() {
    return Application::isMobile();
}

void VideoOffer::awake() {
    if (videosExist()) return;
    // Hidden in place, so whatever shows and hides the offer keeps working. The
    // group comes with the scene data: adding a component while the object's own
    // are being woken would pull the list from under the engine.
    CanvasGroup* g = object().getComponent<CanvasGroup>();
    if (!g) {
        if (auto* b = object().getComponent<Button>()) b->interactable = false;
        return;
    }
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
}

} // namespace bl
