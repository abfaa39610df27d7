#include "monetization/VideoOffer.h"

#include "platform/scene/SceneObject.h"
#include "platform/services/Application.h"
#include "platform/ui/CanvasGroup.h"

namespace bl {

bool VideoOffer::videosExist() {
    return Application::isMobile();
}

void VideoOffer::awake() {
    if (videosExist()) return;
    // Hidden in place, so whatever shows and hides the offer keeps working.
    CanvasGroup* g = object().getComponent<CanvasGroup>();
    if (!g) g = object().addComponent<CanvasGroup>();
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
}

} // namespace bl
