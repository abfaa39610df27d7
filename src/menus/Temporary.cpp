/*
 * Greys out the neighbouring button by clearing `interactable`; the object stays visible, and
 * without a button nothing happens.
 */
#include "menus/Temporary.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

namespace bl {

void Temporary::OnShow() {}

void Temporary::OnHide() {
    if (Button* b = object().getComponent<Button>()) b->interactable = false;
}

void Temporary::reflect(Reflection<Temporary>& r) {
    r.method("OnShow", &Temporary::OnShow);
    r.method("OnHide", &Temporary::OnHide);
}

} // namespace bl
