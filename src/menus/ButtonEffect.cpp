/*
 * Swaps two looks by a timer in which each method schedules the other, so one call is pending at a
 * time.
 */
#include "menus/ButtonEffect.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"

namespace bl {

void ButtonEffect::start() { invoke("OnButton", kSwapSeconds); }

void ButtonEffect::OnButton() {
    show(B1, false);
    show(B2, true);
    invoke("OnButtonOther", kSwapSeconds);
}

void ButtonEffect::OnButtonOther() {
    show(B1, true);
    show(B2, false);
    invoke("OnButton", kSwapSeconds);
}

void ButtonEffect::reflect(Reflection<ButtonEffect>& r) {
    r.field("B1", &ButtonEffect::B1);
    r.field("B2", &ButtonEffect::B2);
    // invoke is given these two names as strings; they must stay equal to those used above.
    r.method("OnButton", &ButtonEffect::OnButton);
    r.method("OnButtonOther", &ButtonEffect::OnButtonOther);
}

} // namespace bl
