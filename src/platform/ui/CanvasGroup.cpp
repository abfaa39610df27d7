/*
 * Exposes alpha and the two flags to reflection under their own names.
 */
#include "platform/ui/CanvasGroup.h"

namespace bl {

void CanvasGroup::reflect(Reflection<CanvasGroup>& r) {
    r.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

} // namespace bl
