#include "results/LevelScrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace bl {

void LevelScrollbar::setValue(float v) {
    value_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    apply();
}

void LevelScrollbar::ScrollLeft() { setValue(value_ - step); }
void LevelScrollbar::ScrollRight() { setValue(value_ + step); }

void LevelScrollbar::awake() { setValue(value_); }

void LevelScrollbar::update() {
    if (!arrowKeys) return;
    if (Input::getKeyDown("left")) ScrollLeft();
    if (Input::getKeyDown("right")) ScrollRight();
}

void LevelScrollbar::apply() {
    if (RectTransform* c = content.get()) c->anchoredPosition.x = contentFrom + (contentTo - contentFrom) * value_;
    if (RectTransform* h = handle.get()) h->anchoredPosition.x = handleFrom + (handleTo - handleFrom) * value_;
}

void LevelScrollbar::reflect(Reflection<LevelScrollbar>& r) {
    r.field("content", &LevelScrollbar::content);
    r.field("contentFrom", &LevelScrollbar::contentFrom);
    r.field("contentTo", &LevelScrollbar::contentTo);
    r.field("handle", &LevelScrollbar::handle);
    r.field("handleFrom", &LevelScrollbar::handleFrom);
    r.field("handleTo", &LevelScrollbar::handleTo);
    r.field("step", &LevelScrollbar::step);
    r.field("arrowKeys", &LevelScrollbar::arrowKeys);
    r.field("value", &LevelScrollbar::value_);
    r.method("ScrollLeft", &LevelScrollbar::ScrollLeft);
    r.method("ScrollRight", &LevelScrollbar::ScrollRight);
}

} // namespace bl
