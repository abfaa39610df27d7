/*
 * On start, switches the sound and music objects on or off and picks the sun's shadow type from
 * the stored settings. A reference the scene leaves unset skips its own step and lets the others
 * run.
 */
#include "menus/CheckQualitySettingsOnGamePlay.h"

#include "platform/audio/Audio.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "state/Keys.h"

namespace bl {

void CheckQualitySettingsOnGamePlay::start() {
    instance = this;
    Audio::setVolume(1);
    // The stored value works as a mute flag: 0 leaves the object active, any other number switches
    // it off.
    if (SceneObject* o = soundSource.get()) o->setActive(prefs::getInt(keys::Sound) == 0);
    Audio::setVolume(1);
    if (SceneObject* o = musicSource.get()) o->setActive(prefs::getInt(keys::Music) == 0);

    if (Light* sun = directionalLight.get()) {
        switch (prefs::getInt(keys::Graphics)) {
        case 0: sun->setShadowType(Light::ShadowType::Soft); break;
        case 1: sun->setShadowType(Light::ShadowType::None); break;
        default: break; // HIGH (or anything else): as the scene has it
        }
    }
}

void CheckQualitySettingsOnGamePlay::reflect(Reflection<CheckQualitySettingsOnGamePlay>& r) {
    r.field("directionalLight", &CheckQualitySettingsOnGamePlay::directionalLight)
        .field("soundSource", &CheckQualitySettingsOnGamePlay::soundSource)
        .field("musicSource", &CheckQualitySettingsOnGamePlay::musicSource);
}

} // namespace bl
