#pragma once
// A screen of user interface. Every active root object with a Canvas is laid out
// over the whole window, after the 3D view, in order of sortOrder (higher on top).
//   { "type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
//     "sortOrder": 0 }
// The canvas is authored at its reference resolution and scaled to the window:
// the scale is the width ratio and the height ratio blended in log space by
// matchWidthOrHeight (0 follows the width, 1 the height), so layouts hold up from
// a 16:9 monitor to a tall phone. With "matchShorterSide": true the scale is the
// window's shorter side over the reference's shorter side instead, whichever way
// the window is turned: a 1280 x 720 canvas in a 720 x 1280 window is 720 units
// wide and 1280 tall, so screens laid out by anchors and groups (Layout.h) fit any
// shape from 9:19.5 to 21:9. The root's own RectTransform, if any, is ignored:
// the canvas is the whole window.
//
// Inside the canvas each object's RectTransform places it in its parent's rectangle
// (an object without one fills its parent), and its Transform's local scale scales
// it and everything below it about its pivot; a turn of its local rotation about z
// (counter-clockwise as seen, as in the 3D view) turns it and everything below it
// about its pivot too (a steering wheel). Layout rectangles stay upright; the turn
// is applied when drawing and hit testing. Elements are drawn parents first,
// then children in order, so children cover parents and later siblings cover
// earlier ones.
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class World;
class SceneObject;

class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    bool matchShorterSide = false;
    int sortOrder = 0;

    static void reflect(Reflection<Canvas>& r);
};

// An axis-aligned rectangle; y grows upwards.
struct UiRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return 0.5f * (min + max); }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const UiRect&) const = default;
};

namespace ui {

// Canvas units to window pixels for a window of `screen` pixels.
float canvasScale(Vec2 screen, Vec2 reference, float matchWidthOrHeight);
// The same for a canvas that matches the shorter sides.
float shorterSideScale(Vec2 screen, Vec2 reference);

// A child's rectangle inside its parent's, in the parent's units.
UiRect layoutRect(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                  Vec2 sizeDelta);

// One laid-out element: an active object below an active root canvas.
struct UiNode {
    SceneObject* object = nullptr;
    // In window pixels, origin at the bottom-left corner.
    UiRect rect;
    // Canvas units to pixels here, along x and y (canvas scale times local scales).
    Vec2 pixelScale{1, 1};
    // Product of the alphas of the CanvasGroups on this object and above it.
    float groupAlpha = 1;
    // Every CanvasGroup on the way lets elements respond / catch pointer hits.
    bool interactable = true;
    bool blocksRaycasts = true;
    // Index of the node this one sits in (-1 for a canvas root).
    int parent = -1;
    // Sort order of the canvas it belongs to.
    int canvasOrder = 0;
    // Window pixels it can be seen and pressed in: the window, cut by every
    // RectMask at or above it.
    UiRect clip;
    // Upright layout pixels to window pixels: the turns of this object and those
    // above it about their pivots. Identity for anything that is not turned.
    glm::mat3 pose{1.0f};
    bool turned = false;
    // A window pixel (y up) in this node's upright layout.
    Vec2 toLayout(Vec2 window) const;
    Vec2 toWindow(Vec2 layout) const;
};

// Every element of every root canvas of the world, in drawing order (bottom first),
// for a window of width x height pixels.
std::vector<UiNode> collect(World& world, int width, int height);

// The laid-out node of one object, if it is shown.
std::optional<UiNode> nodeOf(World& world, const SceneObject& object, int width, int height);

} // namespace ui
} // namespace bl
