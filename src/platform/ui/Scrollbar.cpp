/*
 * Turns pointer positions along a track into a value from 0 to 1 and lays the handle out to match.
 * A press finds the track's current rectangle and fixes how far into the handle it is held; later
 * drags reuse that grab, so they count only after a press. Each new value is clamped and shown on
 * the handle before anyone is told of it.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"

namespace bl {

namespace {
// The finite test comes first because std::clamp would let a NaN through; infinity gives 0 too,
// not 1.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

void Scrollbar::setValueWithoutNotify(float v) {
    value_ = unit(v);
    placeHandle();
}

void Scrollbar::setValue(float v) {
    float before = value_;
    setValueWithoutNotify(v);
    // Compares clamped values, so dragging on past an end notifies nobody.
    if (value_ == before) return;
    for (const ButtonCall& c : onValueChanged) c.invoke();
    // Copied: a listener may add or remove listeners.
    auto ls = listeners_;
    for (auto& fn : ls) fn(value_);
}

void Scrollbar::setSize(float s) {
    size_ = unit(s);
    placeHandle();
}

void Scrollbar::awake() {
    size_ = unit(size_);
    value_ = unit(value_);
    placeHandle();
}

void Scrollbar::placeHandle() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    // The handle's start can travel only 1 - size_: size 0.2 and value 0.5 give anchors 0.4 to
    // 0.6.
    float start = value_ * (1.0f - size_);
    if (reversed()) start = 1.0f - size_ - start;
    int a = horizontal() ? 0 : 1, b = 1 - a;
    h->anchorMin[a] = start;
    h->anchorMax[a] = start + size_;
    h->anchorMin[b] = 0;
    h->anchorMax[b] = 1;
    h->anchoredPosition[a] = h->anchoredPosition[b] = 0;
    h->sizeDelta = Vec2(0, 0);
}

float Scrollbar::along(const UiRect& track, Vec2 window) const {
    // Window pixels come y down; the layout has y up.
    Vec2 p(window.x + 0.5f, float(UiInput::screenHeight()) - window.y - 0.5f);
    int a = horizontal() ? 0 : 1;
    float len = track.max[a] - track.min[a];
    if (len <= 0) return 0;
    float t = (p[a] - track.min[a]) / len;
    return reversed() ? 1.0f - t : t;
}

float Scrollbar::valueAt(const UiRect& track, Vec2 window, float grab) const {
    float free = 1.0f - size_;
    if (free <= 0) return 0;
    // The inverse of placeHandle: at 0.6 along the track with grab 0.1 and size 0.2, the value is
    // 0.5 / 0.8 = 0.625.
    return unit((along(track, window) - grab) / free);
}

bool Scrollbar::trackRect(UiRect& out) const {
    auto n = ui::nodeOf(world(), object(), UiInput::screenWidth(), UiInput::screenHeight());
    if (!n) return false;
    out = n->rect;
    return true;
}

void Scrollbar::onPointerDownAt(Vec2 window) {
    UiRect track;
    if (!trackRect(track)) return;
    float t = along(track, window);
    // Counted from the bar's own start, as along() does, so reversed bars need no flip here.
    float start = value_ * (1.0f - size_);
    // On the handle it is held where it was taken; beside it, by its middle.
    grab_ = (t >= start && t <= start + size_) ? t - start : 0.5f * size_;
    dragging_ = true;
    setValue(valueAt(track, window, grab_));
}

void Scrollbar::onPointerDrag(Vec2 window) {
    if (!dragging_) return;
    UiRect track;
    if (!trackRect(track)) return;
    setValue(valueAt(track, window, grab_));
}

void Scrollbar::reflect(Reflection<Scrollbar>& r) {
    r.field("handleRect", &Scrollbar::handleRect);
    r.field("direction", &Scrollbar::direction);
    r.field("size", &Scrollbar::size_);
    r.field("value", &Scrollbar::value_);
    r.field("onValueChanged", &Scrollbar::onValueChanged);
}

} // namespace bl
