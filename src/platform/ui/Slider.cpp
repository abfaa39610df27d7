/*
 * Keeps a value within its limits, shows it on the fill and handle, and lets a pointer drag it.
 * Presses and moves become a fraction of the track's width, then a value that goes through the
 * same setter game code uses. The art is updated before the calls and listeners run.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"

namespace bl {

namespace {

float clampTo(float v, float lo, float hi) {
    if (!std::isfinite(v)) v = lo; // a broken number from scene data or a caller
    // std::clamp needs ordered limits. The fallback above is taken before the swap, so a broken
    // number becomes minValue even when minValue is the larger.
    if (hi < lo) std::swap(lo, hi);
    return std::clamp(v, lo, hi);
}

} // namespace

void Slider::awake() {
    value = clampTo(value, minValue, maxValue);
    showValue();
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    if (!(std::fabs(span) > 0)) return 0;
    // Works for a reversed range too: from 10 to 0, value 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

void Slider::setValueWithoutNotify(float v) {
    value = clampTo(v, minValue, maxValue);
    showValue();
}

void Slider::setValue(float v) {
    float before = value;
    setValueWithoutNotify(v);
    if (value == before) return;
    // Copies: a call may change the slider's lists.
    auto calls = onValueChanged;
    auto fns = listeners_;
    for (const ButtonCall& c : calls) c.invoke();
    for (auto& fn : fns) fn(value);
}

void Slider::showValue() {
    float t = normalizedValue();
    if (Image* fill = fillRect.get()) fill->fillAmount = t;
    // Both anchors get the same x, so the handle moves without stretching.
    if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

void Slider::onPointerDownAt(Vec2 window) {
    dragging_ = interactable;
    if (dragging_) dragTo(window.x);
}

void Slider::onPointerDrag(Vec2 window) {
    // Asked again on each move: a slider made non-interactable during a drag stays put until it is
    // interactable again.
    if (dragging_ && interactable) dragTo(window.x);
}

void Slider::dragTo(float x) {
    // The track is this object's rectangle as laid out for the current window.
    for (const ui::UiNode& n : ui::collect(world(), UiInput::screenWidth(), UiInput::screenHeight())) {
        if (n.object != &object()) continue;
        float w = n.rect.size().x;
        if (!(w > 0)) return;
        // Measured from the pixel's centre: x 150 on a track starting at 100 and 200 wide gives
        // 50.5 / 200 = 0.2525.
        float t = std::clamp((x + 0.5f - n.rect.min.x) / w, 0.0f, 1.0f);
        setValue(minValue + t * (maxValue - minValue));
        return;
    }
}

void Slider::reflect(Reflection<Slider>& r) {
    r.field("interactable", &Slider::interactable)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged);
}

} // namespace bl
