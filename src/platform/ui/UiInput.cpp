/*
 * Turns raw pointer events into clicks, listener calls and swipes. A press is tested against the
 * laid-out canvas and stored under its pointer id with what it caught; moves and the release go to
 * that stored catch, wherever the pointer is by then. Handlers may change the interface or the
 * press table, so entries are stored or removed before press and release handlers run, and looked
 * up again after drag handlers.
 */
#include "platform/ui/UiInput.h"

#include <algorithm>
#include <map>

#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace bl {

namespace {

int gWidth = 1280, gHeight = 720;

// What one pointer caught, kept from press to release. The references are resolved again at each
// use, as handlers run in between.
struct Press {
    Ref<Button> button;
    std::vector<Ref<PointerListener>> listeners;
    // Whether the pointer is on the button now: sliding off clears it and sliding back sets it
    // again, which isPressed reports.
    bool over = false;
    // A press inside a SwipeScroll: where it began, where it was last, and whether
    // it has become a swipe.
    Ref<SwipeScroll> swipe;
    Vec2 start{0, 0}, last{0, 0};
    double lastTime = 0;
    bool swiping = false;
};
std::map<int, Press>& presses() {
    static std::map<int, Press> p;
    return p;
}

bool catchesHits(const SceneObject& o) {
    for (auto* g : o.getComponents<Graphic>())
        if (g->enabled()) return true;
    return false;
}

// Where every pointer that is down is now, whatever it went down on.
std::map<int, Vec2>& downAt() {
    static std::map<int, Vec2> d;
    return d;
}

void release(Press& p) {
    for (auto& l : p.listeners)
        if (PointerListener* pl = l.get()) pl->onPointerUp();
    // A press that never became a swipe has moved nothing, so the scroller hears of no release.
    if (SwipeScroll* s = p.swipe.get(); s && p.swiping) s->release();
}

// The SwipeScroll at or above the object, if any.
SwipeScroll* swipeAbove(SceneObject* o) {
    for (Transform* t = o ? &o->transform : nullptr; t; t = t->parent())
        if (auto* s = t->object().getComponent<SwipeScroll>(); s && s->enabled()) return s;
    return nullptr;
}

double now() { return World::exists() ? World::current().clock().unscaledTime : 0.0; }

} // namespace

void UiInput::setScreenSize(int width, int height) {
    gWidth = std::max(width, 1);
    gHeight = std::max(height, 1);
}
int UiInput::screenWidth() { return gWidth; }
int UiInput::screenHeight() { return gHeight; }

UiInput::Hit UiInput::hitTest(World& world, int x, int y) {
    Hit hit;
    std::vector<ui::UiNode> nodes = ui::collect(world, gWidth, gHeight);
    // The centre of the pixel, with y up as the layout has it.
    Vec2 p(float(x) + 0.5f, float(gHeight - y) - 0.5f);
    // Runs from the end of the list, so where elements overlap the later node takes the hit, and
    // nothing behind it is tried.
    for (int i = int(nodes.size()) - 1; i >= 0; --i) {
        const ui::UiNode& n = nodes[size_t(i)];
        if (!n.blocksRaycasts || !n.clip.contains(p) || !n.rect.contains(n.toLayout(p)) ||
            !catchesHits(*n.object))
            continue;
        hit.graphic = n.object;
        // The graphic that was hit may be only a label, so the nearest ancestor with an enabled
        // button or listener answers for it.
        for (int j = i; j >= 0; j = nodes[size_t(j)].parent) {
            SceneObject& o = *nodes[size_t(j)].object;
            Button* b = o.getComponent<Button>();
            if (b && !b->enabled()) b = nullptr;
            std::vector<PointerListener*> ls;
            for (auto* l : o.getComponents<PointerListener>())
                if (l->enabled()) ls.push_back(l);
            if (!b && ls.empty()) continue;
            hit.button = b;
            hit.listeners = std::move(ls);
            bool group = nodes[size_t(j)].interactable;
            hit.interactable = group && (!b || b->interactable);
            // A non-interactable group still swallows the hit: the button is reported but cannot
            // be pressed, and its listeners hear nothing.
            if (!group) hit.listeners.clear();
            break;
        }
        break;
    }
    return hit;
}

UiInput::Hit UiInput::hitTest(int x, int y) {
    if (!World::exists()) return {};
    return hitTest(World::current(), x, y);
}

bool UiInput::isOverUi(int x, int y) { return hitTest(x, y).graphic != nullptr; }

void UiInput::pointerDown(int x, int y, int id) {
    // Noted even when the press catches nothing, so that handLoosePointerTo can find this pointer
    // later.
    downAt()[id] = Vec2(float(x), float(y));
    auto& all = presses();
    if (auto it = all.find(id); it != all.end()) {
        // A release we never heard of: let go first.
        Press old = std::move(it->second);
        all.erase(it);
        release(old);
    }
    Hit h = hitTest(x, y);
    Press p;
    if (h.button && h.interactable) {
        p.button = h.button;
        p.over = true;
    }
    for (auto* l : h.listeners) p.listeners.push_back(l);
    // Listeners take precedence: dragging a slider inside a swipe area moves the slider, not the
    // row. A plain button allows both until the threshold decides.
    if (SwipeScroll* s = swipeAbove(h.graphic); s && h.listeners.empty()) {
        p.swipe = s;
        p.start = p.last = Vec2(float(x), float(y));
        p.lastTime = now();
    }
    if (!p.button && p.listeners.empty() && !p.swipe) return;
    // Stored before the handlers run, so one that cancels all presses finds this one too. The loop
    // below walks the local copy and is not disturbed by that.
    all[id] = p;
    for (auto& l : p.listeners)
        if (PointerListener* pl = l.get()) {
            pl->onPointerDownAt(Vec2(float(x), float(y)));
            pl->onPointerDown();
        }
}

void UiInput::pointerMove(int x, int y, int id) {
    if (auto d = downAt().find(id); d != downAt().end()) d->second = Vec2(float(x), float(y));
    auto& all = presses();
    auto it = all.find(id);
    if (it == all.end()) return;
    // Copied: a drag handler may change the UI.
    std::vector<Ref<PointerListener>> listeners = it->second.listeners;
    for (auto& l : listeners)
        if (PointerListener* pl = l.get()) pl->onPointerDrag(Vec2(float(x), float(y)));
    // A drag handler may have ended this press, which would leave the old iterator dangling.
    it = all.find(id);
    if (it == all.end()) return;
    Press& p = it->second;
    if (SwipeScroll* s = p.swipe.get()) {
        const Vec2 at{float(x), float(y)};
        if (!p.swiping && std::abs(at.x - p.start.x) > s->threshold) {
            // A swipe, not a tap: the button it began on lets go without a click.
            p.swiping = true;
            p.button = {};
            p.over = false;
        }
        if (p.swiping && World::exists()) {
            auto node = ui::nodeOf(World::current(), s->object(), gWidth, gHeight);
            float scale = node && node->pixelScale.x > 0 ? node->pixelScale.x : 1.0f;
            double t = now();
            // Covers only the step since the previous move, as last follows the pointer before the
            // swipe starts too. With threshold 12, a press at 100 moving to 108 and then 115 first
            // drags by 7 pixels, or 3.5 units at 2 pixels a unit.
            s->drag((at.x - p.last.x) / scale, float(t - p.lastTime));
            p.lastTime = t;
        }
        p.last = at;
    }
    if (!p.button) return;
    Hit h = hitTest(x, y);
    p.over = h.button && h.button == p.button.get();
}

void UiInput::pointerUp(int x, int y, int id) {
    downAt().erase(id);
    auto& all = presses();
    auto it = all.find(id);
    if (it == all.end()) return;
    Press p = std::move(it->second);
    all.erase(it);
    release(p);
    // Read only after the listeners have run, since they may have removed the button. The click
    // then needs the release to land on that same button, still interactable and active.
    Button* b = p.button.get();
    if (!b) return;
    Hit h = hitTest(x, y);
    if (h.button == b && h.interactable && b->object().activeInHierarchy()) b->click();
}

void UiInput::cancelAll() {
    downAt().clear();
    auto all = std::move(presses());
    // A moved-from map has no promised contents, so it is emptied explicitly before handlers run.
    // Buttons are let go without a click.
    presses().clear();
    for (auto& [id, p] : all) release(p);
}

bool UiInput::isPressed(const Button& b) {
    for (auto& [id, p] : presses())
        if (p.over && p.button.get() == &b) return true;
    return false;
}

int UiInput::activePointers() { return int(presses().size()); }

// Gives a pointer that is already down, but holds no press, to a listener now lying under it, as
// if it had just been pressed there. Only the first match is taken. The new press carries no
// button, so its release cannot click.
bool UiInput::handLoosePointerTo(PointerListener& listener) {
    for (auto& [id, at] : downAt()) {
        if (presses().count(id)) continue;
        Hit h = hitTest(int(at.x), int(at.y));
        if (std::find(h.listeners.begin(), h.listeners.end(), &listener) == h.listeners.end()) continue;
        Press p;
        p.listeners.emplace_back(&listener);
        presses()[id] = p;
        listener.onPointerDownAt(at);
        listener.onPointerDown();
        return true;
    }
    return false;
}

} // namespace bl
