#pragma once
// What the interface shows this frame, as a tester reads it: the buttons a player
// can press and the texts a player can read, each with where it lies in window
// pixels (origin top-left, rows down, as in a screenshot). The QA script's
// `buttons`, `texts` and `text` print these.
//
// A button is shown and pressable when a press at the middle of its rectangle
// would go to it (nothing covers it, no CanvasGroup above switches it off, it is
// interactable) and some of it lies in the window: a panel slid far off screen to
// hide it does not count, one cut by the window's edge does. Pedals, sliders and
// other widgets that take presses themselves count as buttons too. A text is shown
// when it is not empty, not fully transparent, and some of it lies in the window.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"

namespace bl {

class World;
class SceneObject;

namespace ui {

struct ShownElement {
    SceneObject* object = nullptr;
    std::string path; // "Root/Child/..." by names
    UiRect rect;      // window pixels: min is the left-top corner, max the right-bottom
    std::string text; // a button's label (its first shown text), a text's value
};

// Every shown, pressable button, in drawing order.
std::vector<ShownElement> shownButtons(World& world, int width, int height);
// Every shown text element, in drawing order.
std::vector<ShownElement> shownTexts(World& world, int width, int height);
// The text the object shows (its own Text, else the first shown one below it);
// nothing when it shows none or is not shown.
std::optional<std::string> shownText(World& world, const SceneObject& object, int width, int height);

std::string pathOf(const SceneObject& object);

} // namespace ui
} // namespace bl
