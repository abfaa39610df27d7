#include "menus/ButtonEffect.h"

#include "platform/scene/SceneObject.h"

namespace bl {

namespace {
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* obj = o.get()) obj->setActive(on);
}
} // namespace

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
    r.method("OnButton", &ButtonEffect::OnButton);
    r.method("OnButtonOther", &ButtonEffect::OnButtonOther);
}

} // namespace bl
