/*
 * Lays out the user interface as a flat list of nodes in drawing order. collect() sorts the active
 * root canvases, works out each one's scale and pushes a root node; visit() then goes down the
 * tree depth first, pushing each element before its children. Rectangle, scale, turn, clip and
 * group settings flow from parent to child, each node starting as a copy of its parent's. Turns
 * are kept apart in the pose matrix, so layout itself works only with upright rectangles.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace bl {

void Canvas::reflect(Reflection<Canvas>& r) {
    r.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("matchShorterSide", &Canvas::matchShorterSide)
        .field("sortOrder", &Canvas::sortOrder);
}

namespace ui {

float canvasScale(Vec2 screen, Vec2 reference, float match) {
    // Zero or negative sizes, as a window may have while minimised, give 1, which keeps the
    // logarithms and collect()'s division by the scale defined.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    float m = std::clamp(match, 0.0f, 1.0f);
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    // Blending logarithms gives a geometric mean: a window twice as wide as the reference and
    // equally high has lw 1 and lh 0, so at m 0.5 the scale is 2^0.5, about 1.41, not 1.5.
    return std::exp2(lw + (lh - lw) * m);
}

float shorterSideScale(Vec2 screen, Vec2 reference) {
    float ref = std::min(reference.x, reference.y);
    float side = std::min(screen.x, screen.y);
    if (!(ref > 0) || !(side > 0)) return 1.0f;
    return side / ref;
}

UiRect layoutRect(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                  Vec2 sizeDelta) {
    // With a parent 0..100 wide, anchors both 0.5, pivot 0.5, position 10 and sizeDelta 20, the
    // pivot lands at 60 and the rectangle is 50..70. With anchors 0 and 1, position 0 and
    // sizeDelta -20 it stretches to 10..90, because sizeDelta is added to the distance between the
    // anchors.
    Vec2 ps = parent.size();
    Vec2 a0 = parent.min + ps * anchorMin;
    Vec2 a1 = parent.min + ps * anchorMax;
    Vec2 size = (a1 - a0) + sizeDelta;
    Vec2 pivotAt = a0 + (a1 - a0) * pivot + anchoredPosition;
    UiRect r;
    r.min = pivotAt - size * pivot;
    r.max = r.min + size;
    return r;
}

namespace {

// p -> p * scale + offset: local units of an element to window pixels.
struct Affine {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    Vec2 apply(Vec2 p) const { return p * scale + offset; }
};

// m after a scale of s about the point c (local units).
Affine scaleAbout(const Affine& m, Vec2 c, Vec2 s) { return {m.scale * s, m.apply(c - c * s)}; }

void applyGroups(const SceneObject& obj, UiNode& n) {
    for (auto* g : obj.getComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        n.groupAlpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        n.interactable = n.interactable && g->interactable;
        n.blocksRaycasts = n.blocksRaycasts && g->blocksRaycasts;
    }
}

// Where a layout group above has put an element: its centre in the parent's
// units and the scale the group gave it.
struct Placed {
    Vec2 center{0, 0};
    Vec2 size{0, 0};
    float scale = 1;
};

// The window's rectangle in the units of an element whose units map to pixels by m.
UiRect screenIn(const Affine& m, Vec2 screen) {
    // The inverse of Affine::apply on two opposite corners; a negative scale swaps them, hence the
    // min and max.
    Vec2 a = (Vec2(0, 0) - m.offset) / m.scale, b = (screen - m.offset) / m.scale;
    return {glm::min(a, b), glm::max(a, b)};
}

// parentNode is a copy: `out` grows while the subtree is visited.
void visit(SceneObject& obj, const UiRect& parentLocal, const Affine& parentM, const UiNode parentNode,
           int parentIndex, Vec2 screen, const Placed* placed, std::vector<UiNode>& out) {
    // Returning here drops the whole subtree, not just this object.
    if (!obj.activeInHierarchy()) return;
    // Without a RectTransform the element fills its parent and scales about its centre.
    UiRect local = parentLocal;
    Vec2 pivot(0.5f, 0.5f);
    Affine base = parentM;
    auto* rt = obj.getComponent<RectTransform>();
    if (rt) {
        local = layoutRect(parentLocal, rt->anchorMin, rt->anchorMax, rt->pivot, Vec2(rt->anchoredPosition),
                           rt->sizeDelta);
        pivot = rt->pivot;
    }
    if (placed) {
        // The group decides where the element goes; its size stays its own.
        local = {placed->center - 0.5f * placed->size, placed->center + 0.5f * placed->size};
        base = scaleAbout(parentM, placed->center, Vec2(placed->scale));
    }
    if (auto* area = obj.getComponent<SafeArea>(); area && area->enabled())
        local = safeRect(*area, parentLocal, screenIn(parentM, screen), Vec2(1) / parentM.scale);
    // Taken only now, as a layout group or safe area may have replaced the rectangle.
    Vec2 pivotAt = local.min + local.size() * pivot;
    if (auto* fit = obj.getComponent<ScaleToFit>(); fit && fit->enabled()) {
        // The element's own scale counts towards the size to be fitted, without its sign, so a
        // mirrored element is measured like an upright one.
        Vec2 size = local.size() * glm::abs(Vec2(obj.transform.localScale()));
        base = scaleAbout(base, pivotAt, Vec2(fitScale(*fit, size, parentLocal.size())));
    }
    Affine m = scaleAbout(base, pivotAt, Vec2(obj.transform.localScale()));

    UiNode n = parentNode;
    // The turn about z: where the rotation takes the x axis.
    Vec3 ax = obj.transform.localRotation() * Vec3(1, 0, 0);
    float turn = std::atan2(ax.y, ax.x);
    if (std::abs(turn) > 1e-6f) {
        Vec2 c = m.apply(pivotAt);
        float cs = std::cos(turn), sn = std::sin(turn);
        // Column-major: rotate about c.
        glm::mat3 r(cs, sn, 0, -sn, cs, 0, c.x - cs * c.x + sn * c.y, c.y - sn * c.x - cs * c.y, 1);
        // The element's own turn is applied first and those above it after, which is why the
        // parent's pose stands on the left. c is the pivot in upright pixels, before any turn.
        n.pose = parentNode.pose * r;
        n.turned = true;
    }
    n.object = &obj;
    // A negative scale swaps the corners, so they are put in order again.
    Vec2 p0 = m.apply(local.min), p1 = m.apply(local.max);
    n.rect = {glm::min(p0, p1), glm::max(p0, p1)};
    n.pixelScale = glm::abs(m.scale);
    n.parent = parentIndex;
    // A mask cuts only when neither it nor anything above it is turned, as clip is an upright
    // rectangle. The outer max keeps a mask outside the clip from giving an inverted one: clip
    // 0..100 with a mask at 150..200 becomes the empty 150..150.
    if (auto* mask = obj.getComponent<RectMask>(); mask && mask->enabled() && !n.turned)
        n.clip = {glm::max(n.clip.min, n.rect.min),
                  glm::max(glm::min(n.clip.max, n.rect.max), glm::max(n.clip.min, n.rect.min))};
    applyGroups(obj, n);
    // Children refer to this node by index, since a pointer would dangle when the vector grows.
    int index = int(out.size());
    out.push_back(n);

    // If several layout groups are enabled, the last one is used.
    const LayoutGroup* group = nullptr;
    for (auto* g : obj.getComponents<LayoutGroup>())
        if (g->enabled()) group = g;
    if (!group) {
        for (Transform* ch : obj.transform.children())
            visit(ch->object(), local, m, n, index, screen, nullptr, out);
        return;
    }
    // The children the group places: active ones with a rectangle of their own.
    std::vector<SceneObject*> kids;
    std::vector<Vec2> sizes;
    Vec2 pad = glm::max(group->padding, Vec2(0, 0));
    // Padding larger than the rectangle leaves an empty inner area, not one with max below min.
    UiRect inner{local.min + pad, glm::max(local.max - pad, local.min + pad)};
    for (Transform* ch : obj.transform.children()) {
        SceneObject& c = ch->object();
        auto* crt = c.getComponent<RectTransform>();
        if (!c.activeInHierarchy() || !crt) continue;
        // The cell size applies only when both its sides are positive; otherwise the child's
        // anchors and sizeDelta are worked out against the padded area, with its position left
        // out.
        Vec2 size =
            group->cellSize.x > 0 && group->cellSize.y > 0
                ? group->cellSize
                : layoutRect(inner, crt->anchorMin, crt->anchorMax, crt->pivot, {0, 0}, crt->sizeDelta)
                      .size();
        kids.push_back(&c);
        // Local scales are left out: a child that pulses must not push its neighbours.
        sizes.push_back(glm::max(size, Vec2(0, 0)));
    }
    Arrangement a = arrange(*group, inner, sizes);
    size_t next = 0;
    // A second pass over all children keeps the drawing order. kids is a subsequence of them, so
    // comparing with kids[next] is enough to match each placed child to its centre and size; the
    // rest get the unpadded rectangle.
    for (Transform* ch : obj.transform.children()) {
        SceneObject& c = ch->object();
        if (next < kids.size() && kids[next] == &c) {
            Placed p{a.centers[next], sizes[next], a.scale};
            ++next;
            visit(c, inner, m, n, index, screen, &p, out);
        } else {
            visit(c, local, m, n, index, screen, nullptr, out);
        }
    }
}

} // namespace

Vec2 UiNode::toLayout(Vec2 window) const {
    // Skips the matrix inverse for the upright nodes, whose pose is the identity.
    if (!turned) return window;
    glm::vec3 p = glm::inverse(pose) * glm::vec3(window, 1);
    return {p.x, p.y};
}

Vec2 UiNode::toWindow(Vec2 layout) const {
    if (!turned) return layout;
    glm::vec3 p = pose * glm::vec3(layout, 1);
    return {p.x, p.y};
}

std::optional<UiNode> nodeOf(World& world, const SceneObject& object, int width, int height) {
    // Lays out every canvas on each call, so code that needs several nodes does better to call
    // collect() once and search the result.
    for (const UiNode& n : collect(world, width, height))
        if (n.object == &object) return n;
    return std::nullopt;
}

std::vector<UiNode> collect(World& world, int width, int height) {
    std::vector<std::pair<Canvas*, SceneObject*>> canvases;
    for (SceneObject* root : world.rootObjects()) {
        if (!root->activeInHierarchy() || root->pendingDestroy()) continue;
        auto* c = root->getComponent<Canvas>();
        if (c && c->enabled()) canvases.push_back({c, root});
    }
    // The stable sort leaves canvases of equal sortOrder in the order of the root objects.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first->sortOrder < b.first->sortOrder; });

    std::vector<UiNode> out;
    Vec2 screen{float(width), float(height)};
    for (auto& [canvas, root] : canvases) {
        float s = canvas->matchShorterSide
                      ? shorterSideScale(screen, canvas->referenceResolution)
                      : canvasScale(screen, canvas->referenceResolution, canvas->matchWidthOrHeight);
        // The window in canvas units: 2560 x 1440 pixels at scale 2 are 1280 x 720 units.
        UiRect local{{0, 0}, screen / s};
        Affine m{{s, s}, {0, 0}};
        UiNode n;
        n.object = root;
        n.rect = {{0, 0}, screen};
        n.clip = n.rect;
        n.pixelScale = {s, s};
        n.canvasOrder = canvas->sortOrder;
        applyGroups(*root, n);
        int index = int(out.size());
        out.push_back(n);
        for (Transform* ch : root->transform.children())
            visit(ch->object(), local, m, n, index, screen, nullptr, out);
    }
    return out;
}

} // namespace ui
} // namespace bl
