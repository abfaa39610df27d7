#pragma once
// Reveals a scene as it opens: a full-screen image over it fades to clear over
// `time` seconds and is then switched off, so it no longer covers the buttons.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Graphic.h"

namespace bl {

class FadeOut : public Component {
public:
    Ref<Image> splashImage;
    float time = 1;

    void start() override;

    static void reflect(Reflection<FadeOut>& r);

private:
    Routine run();
};

} // namespace bl
