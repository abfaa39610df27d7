#pragma once
// The scroll bar of the level row: a value from 0 (the row's left end) to 1 (its
// right end) that slides the row's content and the bar's handle. The arrow buttons
// beside the bar (ScrollLeft, ScrollRight), the left and right arrow keys and each
// click of the mouse wheel (down or right scrolls right) move it a step at a time.
// With a Scrollbar the player can also drag the bar, and the Scrollbar places its
// handle; without one the handle slides between handleFrom and handleTo.
// With fitToViewport the right end is where the row's right edge meets its parent's
// (the window onto the row) as laid out now, so the last level comes fully into
// view in a window of any width; contentTo is then only the fallback.
//   { "type": "LevelScrollbar", "content": "Row", "contentFrom": 0, "contentTo": -1100,
//     "scrollbar": "Bar", "step": 0.0714 }
//   { "type": "LevelScrollbar", "content": "Row", "contentFrom": 0, "contentTo": -1100,
//     "handle": "Bar/Handle", "handleFrom": -280, "handleTo": 280, "step": 0.0714 }
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Scrollbar.h"

namespace bl {

class LevelScrollbar : public Component {
public:
    Ref<RectTransform> content; // slides along x between contentFrom and contentTo
    float contentFrom = 0;      // canvas units at value 0
    float contentTo = 0;        // at value 1
    Ref<RectTransform> handle;  // the bar's handle, between handleFrom and handleTo
    float handleFrom = 0;
    float handleTo = 0;
    Ref<Scrollbar> scrollbar;   // optional: the bar the player drags
    float step = 0.1f;          // one press of an arrow, one click of the wheel
    bool arrowKeys = true;
    bool mouseWheel = true;
    bool fitToViewport = false;
    Ref<SwipeScroll> swipe;     // optional: a swipe across it drags the row (and a flick glides)

    // 0..1; anything outside (or not a number) is held to the range.
    float value() const { return value_; }
    void setValue(float v);

    void ScrollLeft();
    void ScrollRight();

    void awake() override;
    void update() override;

    static void reflect(Reflection<LevelScrollbar>& r);

private:
    void apply();
    // The content's x at value 1.
    float endPosition() const;
    float value_ = 0;
    float lastEnd_ = 0;
};

} // namespace bl
