/*
 * Runs lists of scene calls on press and release, pairing the two through held_: a refused press
 * also silences its release.
 */
#include "platform/ui/PointerCalls.h"

#include "platform/scene/SceneObject.h"

namespace bl {

void PointerCalls::onPointerDown() {
    if (Button* b = object().getComponent<Button>(); b && (!b->enabled() || !b->interactable)) return;
    held_ = true;
    // A copy, since an invoked call may change the list.
    auto calls = onPointerDownCalls;
    for (const ButtonCall& c : calls) c.invoke();
}

void PointerCalls::onPointerUp() {
    if (!held_) return;
    held_ = false;
    auto calls = onPointerUpCalls;
    for (const ButtonCall& c : calls) c.invoke();
}

void PointerCalls::reflect(Reflection<PointerCalls>& r) {
    r.field("onPointerDown", &PointerCalls::onPointerDownCalls).field("onPointerUp", &PointerCalls::onPointerUpCalls);
}

} // namespace bl
