/*
 * Plays clips through a replaceable output device and keeps a short journal of what was played. A
 * source works out its volume from mute and its own level, records the play, then asks the device
 * for a voice. Master and bus levels are held here as well, so they outlast a change of device.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/Registry.h"
#include "platform/scene/World.h"

namespace bl {

namespace {
// Stands in when no device is installed. It returns voice 0, which AudioSource treats as no voice,
// while the journal still fills.
class NullDevice final : public AudioDevice {
public:
    int play(const AudioClip&, float, bool) override { return 0; }
    void stop(int) override {}
    void setVoiceVolume(int, float) override {}
    bool isPlaying(int) const override { return false; }
    void setMasterVolume(float) override {}
};
NullDevice g_null;
AudioDevice* g_device = &g_null;
float g_volume = 1;
float g_bus[2] = {1, 1};
std::deque<Audio::Played> g_journal;

// NaN would pass through std::clamp unchanged, so non-finite values become silence.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

float& busSlot(AudioBus b) {
    return g_bus[b == AudioBus::Music ? 1 : 0];
}

// What is heard: the source's volume under its bus's.
void record(const AudioClip& c, float vol, bool loop, AudioBus bus) {
    // A source at 0.5 on a bus at 0.4 is recorded as 0.2. The device gets 0.5, as it is told the
    // bus level separately.
    vol *= busSlot(bus);
    uint64_t frame = World::exists() ? World::current().clock().frameCount : 0;
    g_journal.push_back({c.name, vol, loop, frame});
    if (g_journal.size() > 256) g_journal.pop_front();
}
} // namespace

namespace Audio {
void installDevice(AudioDevice* d) {
    // Null brings back the silent device. The levels are then sent again, since a new device has
    // not heard them.
    g_device = d ? d : &g_null;
    g_device->setMasterVolume(g_volume);
    for (AudioBus b : {AudioBus::Effects, AudioBus::Music})
        g_device->setBusVolume(b, busSlot(b));
}
void setBusVolume(AudioBus bus, float v) {
    // A non-finite bus level becomes full volume, not silence as in clamp01.
    busSlot(bus) = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    g_device->setBusVolume(bus, busSlot(bus));
}
float busVolume(AudioBus bus) {
    return busSlot(bus);
}
void setVolume(float v) {
    g_volume = clamp01(v);
    g_device->setMasterVolume(g_volume);
}
float volume() { return g_volume; }
const std::deque<Played>& journal() { return g_journal; }
void clearJournal() { g_journal.clear(); }
} // namespace Audio

void AudioSource::play() {
    if (!clip) return;
    // A source has one main voice, so playing again restarts it instead of layering.
    if (voice_) g_device->stop(voice_);
    float v = mute ? 0.0f : clamp01(volume);
    record(clip, v, loop, bus);
    voice_ = g_device->play(clip, v, loop);
    if (voice_ && bus != AudioBus::Effects) g_device->setVoiceBus(voice_, bus);
}

void AudioSource::stop() {
    if (voice_) g_device->stop(voice_);
    voice_ = 0;
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    if (!c) return;
    // The product is clamped: 0.8 scaled by 2 plays at 1. The voice is not kept, so stop(),
    // setVolume() and isPlaying() do not cover one-shots.
    float v = mute ? 0.0f : clamp01(volume * volumeScale);
    record(c, v, false, bus);
    int voice = g_device->play(c, v, false);
    if (voice && bus != AudioBus::Effects) g_device->setVoiceBus(voice, bus);
}

bool AudioSource::isPlaying() const { return voice_ && g_device->isPlaying(voice_); }

void AudioSource::setVolume(float v) {
    volume = clamp01(v);
    // While muted the new level is stored but the voice stays at 0.
    if (voice_) g_device->setVoiceVolume(voice_, mute ? 0.0f : volume);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::reflect(Reflection<AudioSource>& r) {
    r.field("clip", &AudioSource::clip);
    r.field("volume", &AudioSource::volume);
    r.field("loop", &AudioSource::loop);
    r.field("playOnAwake", &AudioSource::playOnAwake);
    r.field("mute", &AudioSource::mute);
    r.field("bus", &AudioSource::bus);
    r.method("Play", &AudioSource::play);
    r.method("Stop", &AudioSource::stop);
}

void registerAudioTypes() { Registry::get().add<AudioSource>("AudioSource"); }

} // namespace bl
