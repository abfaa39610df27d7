#pragma once
// A pressable element. It tints the Image on its own object (normal, pressed while
// held, disabled when not interactable here or in a CanvasGroup above; a button
// component switched off tints nothing unless it is also not interactable, when it
// shows disabledColor) and, when a
// pointer goes down and comes back up on it, makes its calls in order:
//   { "type": "Button", "interactable": true,
//     "normalColor": [1, 1, 1], "pressedColor": [0.78, 0.78, 0.78], "disabledColor": [0.78, 0.78, 0.78, 0.5],
//     "onClick": [ { "target": "Level", "component": "GameManager", "method": "Restart" },
//                  { "target": "#menu", "component": "Menu", "method": "Open", "arg": "shop" } ] }
// The target is an object of the same file (a path or #id), checked with the
// component type and method name when the file is read; the component is looked up
// on the target at click time.
//
// Game widgets that react to press and release themselves (an accelerator pedal)
// derive from PointerListener instead; see UiInput.h for how hits are found.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

struct ButtonCall {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    std::string arg;
    // Makes the call; false (logged) when the target, component or method is gone
    // or the argument does not convert.
    bool invoke() const;
};

template <> struct FieldCodec<ButtonCall> {
    static void read(const nlohmann::json& j, ButtonCall& v, LoadContext& ctx);
};

class Button : public Component {
public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<ButtonCall> onClick;

    // Called after the scene-data calls on every click (game code).
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }

    // Runs the click now: the calls, then the listeners.
    void click();
    // Held down by a pointer that is still over it.
    bool pressed() const;
    // Multiplies the Image's colour; groupInteractable is false under a CanvasGroup
    // that is not interactable.
    Color tint(bool groupInteractable = true) const;

    static void reflect(Reflection<Button>& r);

private:
    std::vector<std::function<void()>> listeners_;
};

// Base of components that want pointer presses on their object's graphics (or their
// children's). Up is sent to the listener that had the down, wherever the pointer is
// by then, so a held pedal is always released.
// Widgets that follow the pointer while held (a slider) also take the positions,
// in window pixels as UiInput has them: the press, then every move until the release.
class PointerListener : public Component {
public:
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}
    // For widgets that are dragged (a steering wheel, a scroll bar): where the
    // pointer went down, just before onPointerDown, and every move while it stays
    // down, wherever it goes. Window pixels, origin top-left, y down.
    virtual void onPointerDownAt(Vec2 /*window*/) {}
    virtual void onPointerDrag(Vec2 /*window*/) {}
    // Whether a press would do anything now (a slider made not interactable takes
    // presses and ignores them).
    virtual bool respondsToPresses() const { return true; }
};

} // namespace bl
