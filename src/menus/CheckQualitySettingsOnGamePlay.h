#pragma once
// In "Game Play": applies the stored settings that concern the level itself once,
// before the first frame. The level's sound and music objects stay on unless
// "Sound" / "Music" say otherwise (nothing in the game writes those), and the sun
// casts soft shadows at LOW, none at MEDIUM, and keeps what the scene gives it at
// HIGH.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/render/Light.h"
#include "platform/scene/Component.h"

namespace bl {

class CheckQualitySettingsOnGamePlay : public Component {
public:
    static inline Ref<CheckQualitySettingsOnGamePlay> instance;

    Ref<Light> directionalLight;
    Ref<SceneObject> soundSource;
    Ref<SceneObject> musicSource;

    void start() override;

    static void reflect(Reflection<CheckQualitySettingsOnGamePlay>& r);
};

} // namespace bl
