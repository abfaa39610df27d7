#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace bl {

void Canvas::reflect(Reflection<Canvas>& r) {
    r.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

namespace ui {

float canvasScale(Vec2 screen, Vec2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    float m = std::clamp(match, 0.0f, 1.0f);
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    return std::exp2(lw + (lh - lw) * m);
}

UiRect layoutRect(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                  Vec2 sizeDelta) {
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

// parentNode is a copy: `out` grows while the subtree is visited.
void visit(SceneObject& obj, const UiRect& parentLocal, const Affine& parentM, const UiNode parentNode,
           int parentIndex, std::vector<UiNode>& out) {
    if (!obj.activeInHierarchy()) return;
    UiRect local = parentLocal;
    Vec2 pivot(0.5f, 0.5f);
    if (auto* rt = obj.getComponent<RectTransform>()) {
        local = layoutRect(parentLocal, rt->anchorMin, rt->anchorMax, rt->pivot, Vec2(rt->anchoredPosition),
                           rt->sizeDelta);
        pivot = rt->pivot;
    }
    Vec2 pivotAt = local.min + local.size() * pivot;
    Affine m = scaleAbout(parentM, pivotAt, Vec2(obj.transform.localScale));

    UiNode n = parentNode;
    // The turn about z: where the rotation takes the x axis.
    Vec3 ax = obj.transform.localRotation * Vec3(1, 0, 0);
    float turn = std::atan2(ax.y, ax.x);
    if (std::abs(turn) > 1e-6f) {
        Vec2 c = m.apply(pivotAt);
        float cs = std::cos(turn), sn = std::sin(turn);
        // Column-major: rotate about c.
        glm::mat3 r(cs, sn, 0, -sn, cs, 0, c.x - cs * c.x + sn * c.y, c.y - sn * c.x - cs * c.y, 1);
        n.pose = parentNode.pose * r;
        n.turned = true;
    }
    n.object = &obj;
    Vec2 p0 = m.apply(local.min), p1 = m.apply(local.max);
    n.rect = {glm::min(p0, p1), glm::max(p0, p1)};
    n.pixelScale = glm::abs(m.scale);
    n.parent = parentIndex;
    applyGroups(obj, n);
    int index = int(out.size());
    out.push_back(n);
    for (Transform* ch : obj.transform.children()) visit(ch->object(), local, m, n, index, out);
}

} // namespace

Vec2 UiNode::toLayout(Vec2 window) const {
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
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first->sortOrder < b.first->sortOrder; });

    std::vector<UiNode> out;
    Vec2 screen{float(width), float(height)};
    for (auto& [canvas, root] : canvases) {
        float s = canvasScale(screen, canvas->referenceResolution, canvas->matchWidthOrHeight);
        UiRect local{{0, 0}, screen / s};
        Affine m{{s, s}, {0, 0}};
        UiNode n;
        n.object = root;
        n.rect = {{0, 0}, screen};
        n.pixelScale = {s, s};
        n.canvasOrder = canvas->sortOrder;
        applyGroups(*root, n);
        int index = int(out.size());
        out.push_back(n);
        for (Transform* ch : root->transform.children()) visit(ch->object(), local, m, n, index, out);
    }
    return out;
}

} // namespace ui
} // namespace bl
