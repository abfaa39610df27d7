#pragma once
// A scroll bar: this object's rectangle is the track, `handleRect` the handle
// that slides along it. The handle covers `size` of the track (0..1); value 0 puts
// it at the start, 1 at the end. Dragging the handle moves it with the pointer; a
// press on the track beside the handle brings the handle's middle to the pointer,
// and the drag goes on from there. Whenever the value changes (by a drag or
// setValue) the onValueChanged calls run, then the listeners.
//   { "type": "Scrollbar", "handleRect": "Bar/Handle", "size": 0.15, "value": 0,
//     "direction": 0,
//     "onValueChanged": [ { "target": "Bar", "component": "Sound", "method": "Click" } ] }
// direction: 0 left to right, 1 right to left, 2 bottom to top, 3 top to bottom.
// The handle is laid out by its anchors alone (its anchored position and size
// delta are set to 0): its share along the bar's axis, the whole track across it.
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace bl {

class Scrollbar : public PointerListener {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    std::vector<ButtonCall> onValueChanged;

    float value() const { return value_; }
    // Held to 0..1 (not a number: 0); notifies when the value changes.
    void setValue(float v);
    // The same without the calls and listeners (a controller keeping the bar in
    // step with what it scrolls).
    void setValueWithoutNotify(float v);
    float size() const { return size_; }
    void setSize(float s);

    void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }

    // Where a pointer at window pixel p (y down) puts the value, holding the
    // handle by `grab` (the share of the track between the handle's start and the
    // pointer). Pure layout: the track's rectangle in window pixels (y up).
    float valueAt(const UiRect& track, Vec2 window, float grab) const;

    void awake() override;
    void onPointerDownAt(Vec2 window) override;
    void onPointerDrag(Vec2 window) override;
    void onPointerUp() override { dragging_ = false; }

    static void reflect(Reflection<Scrollbar>& r);

private:
    bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    // The pointer's place along the track from its start, as a share of its length.
    float along(const UiRect& track, Vec2 window) const;
    bool trackRect(UiRect& out) const;
    void placeHandle();
    float value_ = 0;
    float size_ = 0.2f;
    bool dragging_ = false;
    float grab_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

} // namespace bl
