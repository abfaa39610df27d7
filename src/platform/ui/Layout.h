#pragma once
// Components that lay out a canvas for any shape of window.
//
// Layout groups place their active children (those with a RectTransform) in rows
// or columns inside their own rectangle, whatever anchors and positions the
// children carry; each child keeps its own size (a grid gives every child
// cellSize).
//   { "type": "HorizontalLayoutGroup", "padding": [20, 10], "spacing": [16, 12],
//     "childAlignment": [0.5, 0.5], "wrap": true, "scaleToFit": true }
// padding: canvas units kept clear inside the group (x left and right, y top and
// bottom); spacing: gaps between children along x and y; childAlignment: where the
// block of children sits (0 left / bottom .. 1 right / top), and each row or
// column inside it. A horizontal group fills a row left to right and, with wrap,
// starts the next row below when the next child would pass the right edge; a
// vertical group fills a column top to bottom and wraps into the next column to
// the right. A grid is a horizontal group that always wraps. With scaleToFit a
// block that still does not fit is shrunk as a whole (children and everything
// below them) until it does, rows re-wrapped at the new size.
//
// ScaleToFit shrinks one element (and everything below it) about its pivot until
// it lies inside its parent, less a margin; maxScale above 1 also lets it grow
// into a larger window.
//   { "type": "ScaleToFit", "margin": [16, 16], "maxScale": 1 }
//
// RectMask makes its element a window onto what lies below it (a scrolling row):
// presses outside it do not reach its children, and testers see only the part of
// each child inside it. Drawing leaves out children wholly outside it.
//   { "type": "RectMask" }
//
// SwipeScroll lets a finger (or the mouse) drag what lies in its element sideways:
// a press that moves more than `threshold` window pixels across becomes a swipe
// (the button it began on is not clicked), its listeners get every move in
// canvas units, and a flick goes on after the release, slowing by `friction`
// (a fraction of its speed a second, e-fold).
//   { "type": "SwipeScroll", "threshold": 12, "friction": 4 }
//
// SafeArea makes its element the parent's rectangle less the screen's unsafe edges
// (notches, rounded corners, a home indicator) and a margin in canvas units; the
// platform reports the edges in window pixels.
//   { "type": "SafeArea", "margin": [12, 12] }
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"

namespace bl {

class LayoutGroup : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vec2 padding{0, 0};
    Vec2 spacing{0, 0};
    Vec2 childAlignment{0.5f, 0.5f};
    bool wrap = false;
    bool scaleToFit = true;
    // Grid only: the size of every child; 0 keeps the child's own.
    Vec2 cellSize{0, 0};

    virtual Axis axis() const = 0;

protected:
    template <typename T> static void reflectGroup(Reflection<T>& r) {
        r.field("padding", static_cast<Vec2 T::*>(&T::padding))
            .field("spacing", static_cast<Vec2 T::*>(&T::spacing))
            .field("childAlignment", static_cast<Vec2 T::*>(&T::childAlignment))
            .field("wrap", static_cast<bool T::*>(&T::wrap))
            .field("scaleToFit", static_cast<bool T::*>(&T::scaleToFit));
    }
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    Axis axis() const override { return Axis::Horizontal; }
    static void reflect(Reflection<HorizontalLayoutGroup>& r) { reflectGroup(r); }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    Axis axis() const override { return Axis::Vertical; }
    static void reflect(Reflection<VerticalLayoutGroup>& r) { reflectGroup(r); }
};

class GridLayoutGroup : public LayoutGroup {
public:
    GridLayoutGroup() { wrap = true; }
    Axis axis() const override { return Axis::Horizontal; }
    static void reflect(Reflection<GridLayoutGroup>& r) {
        reflectGroup(r);
        r.field("cellSize", static_cast<Vec2 GridLayoutGroup::*>(&GridLayoutGroup::cellSize));
    }
};

class ScaleToFit : public Component {
public:
    Vec2 margin{0, 0};
    float maxScale = 1.0f;

    static void reflect(Reflection<ScaleToFit>& r);
};

class RectMask : public Component {
public:
    static void reflect(Reflection<RectMask>&) {}
};

class SwipeScroll : public Component {
public:
    float threshold = 12.0f;
    float friction = 4.0f;

    // dx in canvas units, positive to the right.
    void addListener(std::function<void(float dx)> fn) { listeners_.push_back(std::move(fn)); }
    // From UiInput: the swipe moved by dx canvas units over `seconds`; the release.
    void drag(float dx, float seconds);
    void release();
    bool gliding() const { return velocity_ != 0; }
    float velocity() const { return velocity_; }

    void update() override;
    static void reflect(Reflection<SwipeScroll>& r);

private:
    void notify(float dx);
    std::vector<std::function<void(float)>> listeners_;
    float velocity_ = 0;  // canvas units a second, while gliding
    float dragSpeed_ = 0; // of the last moves, while held
    bool held_ = false;
};

class SafeArea : public Component {
public:
    Vec2 margin{0, 0};

    // The unsafe edges of the screen in window pixels (none on a desktop window).
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    static void setInsets(Insets insets);
    static Insets insets();

    static void reflect(Reflection<SafeArea>& r);
};

namespace ui {

// Where a group puts children of these sizes inside `inner` (its rectangle less
// padding, in its own units): each child's centre, and the one scale they all
// take (1 unless the block had to shrink to fit).
struct Arrangement {
    std::vector<Vec2> centers;
    float scale = 1.0f;
};
Arrangement arrange(const LayoutGroup& group, const UiRect& inner, const std::vector<Vec2>& sizes);

// The scale ScaleToFit gives an element of `size` inside a parent of `parent` size.
float fitScale(const ScaleToFit& fit, Vec2 size, Vec2 parent);

// The rectangle SafeArea gives its element: the part of `parent` inside `screen`
// (the window, in the same units) less the insets (window pixels, `unitsPerPixel`
// units each) and the margin.
UiRect safeRect(const SafeArea& area, const UiRect& parent, const UiRect& screen, Vec2 unitsPerPixel);

} // namespace ui
} // namespace bl
