/*
 * Binds the five layout values to the names scene data uses; the code here does no layout itself.
 */
#include "platform/ui/RectTransform.h"

namespace bl {

void RectTransform::reflect(Reflection<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

} // namespace bl
