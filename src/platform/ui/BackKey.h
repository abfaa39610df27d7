#pragma once
// The back key (Escape, a phone's back key, a controller's B) presses a button:
// the one marked with BackKey that sits on top of everything else now showing and
// could be pressed there (a panel's close button, the pause menu's resume, the
// pause button itself). Buttons under an open panel cannot be pressed, so the
// top panel's own button wins.
//   { "type": "BackKey" }   beside the Button it presses
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class World;

class BackKey : public Component {
public:
    static void reflect(Reflection<BackKey>&) {}

    // Clicks the top-most pressable button with a BackKey in a window of
    // width x height; false when there is none.
    static bool press(World& world, int width, int height);
};

} // namespace bl
