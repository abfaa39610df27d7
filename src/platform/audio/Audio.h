#pragma once
// Sound for game code: clips by name, audio sources on scene objects, and the
// global volume. What is started goes to the installed audio device (the mixer of
// the windowed game) and is remembered in a short journal that tests read.
#include <deque>
#include <string>

#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

// A sound asset, by name: "click", "horn", "cash", "warning", "engine", "music"
// are made by the game itself; other names are WAV files in data/audio/.
struct AudioClip {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

template <> struct FieldCodec<AudioClip> {
    static void read(const nlohmann::json& j, AudioClip& v, LoadContext&) {
        if (j.is_null()) v.name.clear();
        else if (j.is_string()) v.name = j.get<std::string>();
        else detail::bad(j, "a sound name or null");
    }
};

class AudioSource;

// The mixer's groups of voices, each with a volume of its own under the master
// volume: the settings' SOUND slider turns the effects (engine, horn, warning,
// doors, counters, clicks) and MUSIC the music.
enum class AudioBus { Effects, Music };

// Where started sounds go. The windowed game installs its mixer; headless runs
// keep the null device, which plays nothing.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Returns a voice id (0 when nothing plays).
    virtual int play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void setVoiceVolume(int voice, float volume) = 0;
    virtual bool isPlaying(int voice) const = 0;
    virtual void setMasterVolume(float v) = 0;
    // Voices start on the effects bus.
    virtual void setVoiceBus(int /*voice*/, AudioBus /*bus*/) {}
    virtual void setBusVolume(AudioBus /*bus*/, float /*v*/) {}
};

namespace Audio {
void installDevice(AudioDevice* device); // nullptr: back to the null device
// Global volume 0..1 (the listener's volume).
void setVolume(float v);
float volume();
// A bus's volume 0..1 (1 until set; not a number reads as 1).
void setBusVolume(AudioBus bus, float v);
float busVolume(AudioBus bus);

struct Played {
    std::string clip;
    float volume = 1;
    bool loop = false;
    uint64_t frame = 0;
};
// The last sounds started (up to 256), oldest first.
const std::deque<Played>& journal();
void clearJournal();
} // namespace Audio

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    AudioBus bus = AudioBus::Effects;

    void play();
    void stop();
    void playOneShot(const AudioClip& c, float volumeScale = 1);
    bool isPlaying() const;
    void setVolume(float v);

    void onEnable() override;
    void onDisable() override;
    static void reflect(Reflection<AudioSource>& r);

private:
    int voice_ = 0;
};

void registerAudioTypes();

} // namespace bl
