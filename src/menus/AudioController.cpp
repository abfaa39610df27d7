#include "menus/AudioController.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "state/Scenes.h"

namespace bl {

namespace {
float g_musicVolume = 1;
}

// The player's volume is the music bus's, so the music starts at it from its very
// first sample.
void AudioController::setMusicVolume(float v) {
    g_musicVolume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    Audio::setBusVolume(AudioBus::Music, g_musicVolume);
}
float AudioController::musicVolume() { return g_musicVolume; }

void AudioController::start() { world().dontDestroyOnLoad(object()); }

void AudioController::update() {
    lastScene_ = world().scenes().activeSceneName();
    AudioSource* source = object().getComponent<AudioSource>();
    if (!source) return;
    const float base = lastScene_ == scenes::GamePlay ? kInLevelVolume : kMenuVolume;
    source->setVolume(base);
}

void AudioController::reflect(Reflection<AudioController>&) {}

} // namespace bl
