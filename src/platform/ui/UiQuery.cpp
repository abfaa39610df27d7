/*
 * Answers what can be pressed and read on screen by walking the flat node list from collect, where
 * a subtree follows its root. Button candidates pass cheap tests on alpha and rectangle first,
 * then a real UiInput::hitTest at their middle decides, so the answer agrees with what a press
 * there would do. Geometry is worked with y up and flipped to rows from the top on the way out.
 */
#include "platform/ui/UiQuery.h"

#include <algorithm>

#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiInput.h"

namespace bl::ui {

namespace {

bool inWindow(const UiRect& r, int width, int height) {
    return r.max.x > 0 && r.min.x < float(width) && r.max.y > 0 && r.min.y < float(height);
}

// The part of the node a player sees: its rect cut by the masks above it; empty
// (min past max) when none of it shows.
UiRect seen(const UiNode& n) {
    // A turned node's rect is in its own unturned axes until toWindow maps it, so the clip is not
    // applied to it.
    if (n.turned) return n.rect;
    return {glm::max(n.rect.min, n.clip.min), glm::min(n.rect.max, n.clip.max)};
}
bool empty(const UiRect& r) {
    return r.max.x <= r.min.x || r.max.y <= r.min.y;
}

// Rows counted from the top.
UiRect topDown(const UiRect& r, int height) {
    // The upper edge becomes the smaller row: with height 720, y 100..150 gives rows 570..620.
    return {{r.min.x, float(height) - r.max.y}, {r.max.x, float(height) - r.min.y}};
}

const Text* visibleText(const UiNode& n) {
    for (auto* t : n.object->getComponents<Text>()) {
        if (!t->enabled() || t->text.empty()) continue;
        if (t->color.a * t->rendererAlpha * n.groupAlpha <= 0) continue;
        return t;
    }
    return nullptr;
}

// The first shown text at or below node i (nodes of a subtree follow their root).
const Text* firstTextFrom(const std::vector<UiNode>& nodes, size_t i) {
    for (size_t j = i; j < nodes.size(); ++j) {
        if (j > i) {
            // Still inside the subtree of i?
            int p = nodes[j].parent;
            // Parents come before their children, so climbing until the index is no longer above i
            // lands on i exactly for nodes inside its subtree. The first node that lands elsewhere
            // ends the subtree, and the search with it.
            while (p >= 0 && size_t(p) > i)
                p = nodes[size_t(p)].parent;
            if (p != int(i)) break;
        }
        if (const Text* t = visibleText(nodes[j])) return t;
    }
    return nullptr;
}

} // namespace

std::string pathOf(const SceneObject& object) {
    std::string path = object.name;
    for (Transform* t = object.transform.parent(); t; t = t->parent())
        path = t->object().name + "/" + path;
    return path;
}

std::vector<ShownElement> shownButtons(World& world, int width, int height) {
    std::vector<ShownElement> out;
    std::vector<UiNode> nodes = collect(world, width, height);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        SceneObject* o = n.object;
        auto* b = o->getComponent<Button>();
        bool takes = b && b->enabled();
        for (auto* l : o->getComponents<PointerListener>())
            takes = takes || (l->enabled() && l->respondsToPresses());
        UiRect r = seen(n);
        if (!takes || n.groupAlpha <= 0 || empty(r) || !inWindow(r, width, height)) continue;
        Vec2 c = n.toWindow(r.center());
        // The pixel holding the middle, flipped to a row: with height 720, y 0.5 is row 719 and y
        // 719.5 is row 0.
        UiInput::Hit hit = UiInput::hitTest(world, int(std::floor(c.x)), height - 1 - int(std::floor(c.y)));
        // Without the check on b, an object with listeners but no Button would match a hit that
        // found no button, null equalling null.
        bool mine = hit.button == b && b;
        for (auto* l : hit.listeners)
            mine = mine || &l->object() == o;
        if (!mine || !hit.interactable) continue;
        const Text* t = firstTextFrom(nodes, i);
        out.push_back({o, pathOf(*o), topDown(r, height), t ? t->text : std::string()});
    }
    return out;
}

std::vector<ShownElement> shownTexts(World& world, int width, int height) {
    std::vector<ShownElement> out;
    for (const UiNode& n : collect(world, width, height)) {
        const Text* t = visibleText(n);
        UiRect r = seen(n);
        if (!t || empty(r) || !inWindow(r, width, height)) continue;
        out.push_back({n.object, pathOf(*n.object), topDown(r, height), t->text});
    }
    return out;
}

std::optional<std::string> shownText(World& world, const SceneObject& object, int width, int height) {
    std::vector<UiNode> nodes = collect(world, width, height);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].object == &object) {
            if (const Text* t = firstTextFrom(nodes, i)) return t->text;
            return std::nullopt;
        }
    return std::nullopt;
}

} // namespace bl::ui
