#pragma once
// The game's music: an AudioSource on an object that survives scene loads (made
// by the splash, data/prefabs/AudioController.json). While "Game Play" is the
// active scene the music drops to a tenth, under the bus and the level's sounds;
// every other scene has it at full volume. The player's music volume from the
// settings panel scales both.
//
// It does not guard against a second copy: only the splash (and --start-scene,
// standing in for it) makes one, once per run.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class AudioController : public Component {
public:
    static constexpr float kInLevelVolume = 0.1f;
    static constexpr float kMenuVolume = 1.0f;

    // The player's music volume, 0..1 (1 until the settings say otherwise).
    static void setMusicVolume(float v);
    static float musicVolume();

    void start() override;
    void update() override;

    // The scene it looked at on its last frame tick.
    const std::string& lastScene() const { return lastScene_; }

    static void reflect(Reflection<AudioController>& r);

private:
    std::string lastScene_;
};

} // namespace bl
