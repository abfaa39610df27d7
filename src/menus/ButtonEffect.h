#pragma once
// A button that blinks between two looks: B1 and B2 take turns every half second
// of game time for as long as the object lives.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class ButtonEffect : public Component {
public:
    Ref<SceneObject> B1, B2;

    static constexpr float kSwapSeconds = 0.5f;

    void start() override;
    void OnButton();      // shows B2
    void OnButtonOther(); // shows B1

    static void reflect(Reflection<ButtonEffect>& r);
};

} // namespace bl
