#pragma once
// Pointer input for the user interface: mouse buttons and touches, in window pixels
// (origin at the top-left corner, y down, the drawable's pixels), fed by the window.
// Each pointer (the mouse is id 0, touches their finger ids) is tracked on its own.
//
// A press goes to the top-most graphic (Image or Text) under the pointer that
// catches hits: active, enabled, and not under a CanvasGroup with blocksRaycasts off
// (those let the press through to whatever is below). The press then belongs to the
// nearest object at or above that graphic with a Button or a PointerListener;
// a graphic with neither above it simply swallows the press. Buttons and listeners
// respond only when interactable (their own flag and every CanvasGroup above).
// A click is a press and release over the same button.
#include <vector>

#include "platform/core/Math.h"

namespace bl {

class World;
class SceneObject;
class Button;
class PointerListener;

class UiInput {
public:
    // The window size the pointer coordinates refer to. The renderer sets it every
    // frame; headless games and tests set it themselves (default 1280 x 720).
    static void setScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();

    static void pointerDown(int x, int y, int id = 0);
    static void pointerMove(int x, int y, int id = 0);
    static void pointerUp(int x, int y, int id = 0);
    // Lets go of every pointer without clicking (the window lost focus).
    static void cancelAll();

    struct Hit {
        SceneObject* graphic = nullptr; // what the pointer is on; null: nothing of the UI
        Button* button = nullptr;       // the button the press would go to, interactable or not
        std::vector<PointerListener*> listeners;
        bool interactable = false;      // the button / listeners would respond
    };
    // What a pointer at window pixel (x, y) is over, in the current world.
    static Hit hitTest(World& world, int x, int y);
    static Hit hitTest(int x, int y);
    // Whether the pointer is over any graphic that catches hits (game code can
    // leave such touches alone).
    static bool isOverUi(int x, int y);

    // Held by a pointer that went down on it and is still over it.
    static bool isPressed(const Button& b);
    // Pointers down now.
    static int activePointers();
    // A pointer that is down but went down where nothing responded (under controls
    // that let hits through for a while, say) and lies over the listener now, is
    // handed to it as if it had gone down there: onPointerDown now, onPointerUp when
    // it comes up. Whether one was handed over.
    static bool handLoosePointerTo(PointerListener& listener);
};

} // namespace bl
