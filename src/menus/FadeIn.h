#pragma once
// Leads into the next scene: when the scene starts, a full-screen image fades in
// from clear over `time` seconds, and 1.1 s after the fade began the scene named
// `loadLevel` starts loading in the background (the image need not be opaque yet).
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Graphic.h"

namespace bl {

class FadeIn : public Component {
public:
    Ref<Image> splashImage;
    std::string loadLevel;
    float time = 1;

    static constexpr float kLoadAfter = 1.1f; // seconds, whatever the fade's length

    void start() override;

    static void reflect(Reflection<FadeIn>& r);

private:
    Routine run();
};

} // namespace bl
