/*
 * Holds one value from 0 to 1 and turns it into the place of a sliding row and its bar. Buttons,
 * keys, wheel, a dragged bar and a swipe all end in setValue, which limits the value and has apply
 * place both. With fitToViewport, update places them again when the laid-out end moves, and the
 * value stays as it was.
 */
#include "results/LevelScrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"

namespace bl {

void LevelScrollbar::setValue(float v) {
    // clamp would let a NaN through, so that becomes 0 first; an infinity also gives 0, not the
    // nearer end.
    value_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    apply();
}

void LevelScrollbar::ScrollLeft() { setValue(value_ - step); }
void LevelScrollbar::ScrollRight() { setValue(value_ + step); }

void LevelScrollbar::awake() {
    if (Scrollbar* bar = scrollbar.get()) {
        Ref<LevelScrollbar> self(this);
        bar->addListener([self](float v) {
            if (LevelScrollbar* s = self.get(); s && v != s->value()) s->setValue(v);
        });
    }
    if (SwipeScroll* s = swipe.get()) {
        Ref<LevelScrollbar> self(this);
        s->addListener([self](float dx) {
            LevelScrollbar* bar = self.get();
            if (!bar) return;
            // The row follows the finger: dx to the right pulls it back toward its start.
            float travel = bar->contentFrom - bar->endPosition();
            // With contentFrom 0 and an end of -1100 travel is 1100, so a dx of -110 adds 0.1. A
            // row that fits has no travel, and nothing is divided by zero.
            if (travel > 0) bar->setValue(bar->value() - dx / travel);
        });
    }
    setValue(value_);
}

float LevelScrollbar::endPosition() const {
    RectTransform* c = content.get();
    if (!fitToViewport || !c || !World::exists()) return contentTo;
    Transform* parent = c->object().transform.parent();
    if (!parent) return contentTo;
    auto view =
        ui::nodeOf(World::current(), parent->object(), UiInput::screenWidth(), UiInput::screenHeight());
    auto row = ui::nodeOf(World::current(), c->object(), UiInput::screenWidth(), UiInput::screenHeight());
    if (!view || !row || view->pixelScale.x <= 0) return contentTo;
    float viewWidth = view->rect.size().x / view->pixelScale.x;
    float rowWidth = row->rect.size().x / row->pixelScale.x;
    // Both widths are in canvas units here. A row of 1500 in a view of 400 ends 1100 left of
    // contentFrom; a narrower row stays at contentFrom.
    return contentFrom - std::max(0.0f, rowWidth - viewWidth);
}

void LevelScrollbar::update() {
    // A window turned or resized moves the row's end.
    if (fitToViewport && endPosition() != lastEnd_) apply();
    if (arrowKeys) {
        if (Input::getKeyDown("left")) ScrollLeft();
        if (Input::getKeyDown("right")) ScrollRight();
    }
    if (mouseWheel) {
        Vec2 w = Input::mouseWheel();
        if (float clicks = w.x - w.y; clicks != 0) setValue(value_ + clicks * step);
    }
}

void LevelScrollbar::apply() {
    lastEnd_ = endPosition();
    // Linear between the ends: from 0 to -1100, a value of 0.25 puts the row at -275.
    if (RectTransform* c = content.get())
        c->anchoredPosition.x = contentFrom + (lastEnd_ - contentFrom) * value_;
    // Set without notifying, so placing the bar does not call the listener added in awake.
    if (Scrollbar* bar = scrollbar.get())
        bar->setValueWithoutNotify(value_);
    else if (RectTransform* h = handle.get())
        h->anchoredPosition.x = handleFrom + (handleTo - handleFrom) * value_;
}

void LevelScrollbar::reflect(Reflection<LevelScrollbar>& r) {
    r.field("content", &LevelScrollbar::content);
    r.field("contentFrom", &LevelScrollbar::contentFrom);
    r.field("contentTo", &LevelScrollbar::contentTo);
    r.field("handle", &LevelScrollbar::handle);
    r.field("handleFrom", &LevelScrollbar::handleFrom);
    r.field("handleTo", &LevelScrollbar::handleTo);
    r.field("scrollbar", &LevelScrollbar::scrollbar);
    r.field("step", &LevelScrollbar::step);
    r.field("arrowKeys", &LevelScrollbar::arrowKeys);
    r.field("mouseWheel", &LevelScrollbar::mouseWheel);
    r.field("fitToViewport", &LevelScrollbar::fitToViewport);
    r.field("swipe", &LevelScrollbar::swipe);
    // Bound straight to value_, past the clamp; the setValue at the end of awake brings it into
    // range.
    r.field("value", &LevelScrollbar::value_);
    r.method("ScrollLeft", &LevelScrollbar::ScrollLeft);
    r.method("ScrollRight", &LevelScrollbar::ScrollRight);
}

} // namespace bl
