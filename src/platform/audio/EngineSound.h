#pragma once
// The bus's engine note. Put it on a bus (on the object with the BusController or
// below it): while enabled it keeps one looping voice of `clip` going on the device
// installed through installAudioDevice, and every frame sets that voice's pitch
// from the bus's speed and throttle (idlePitch at rest, topPitch at top speed, a
// little more while the throttle is down) and its volume from the throttle. The
// values glide, at `response` per second, so a tap on the pedal does not jump.
//
// A device without pitch (not a PitchedAudioDevice) gets the volume only. With no
// device installed (headless runs) nothing plays and the pitch and volume are still
// worked out, so game code and tests can read them.
#include "platform/audio/Audio.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/vehicle/BusController.h"

namespace bl {

class EngineSound : public Component {
public:
    AudioClip clip{"engine"};
    float idlePitch = 0.8f;
    float topPitch = 1.8f;
    float throttlePitch = 0.12f; // added at full throttle, less as the bus nears top speed
    float idleVolume = 0.35f;
    float fullVolume = 0.9f;     // at full throttle
    float response = 6;          // 1/s
    Ref<BusController> bus;      // when unset: the BusController on this object or a parent

    // What the note settles at for a bus at `speedFraction` of its top speed (0..1)
    // with the throttle at `throttle` (0..1; either way, reversing counts).
    float pitchFor(float speedFraction, float throttle) const;
    float volumeFor(float throttle) const;

    // The values last given to the voice.
    float pitch() const { return pitch_; }
    float volume() const { return volume_; }
    int voice() const { return voice_; }

    void onEnable() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(Reflection<EngineSound>& r);

private:
    BusController* findBus() const;
    void targets(float& pitch, float& volume) const;
    void startVoice();
    void stopVoice();
    void apply();

    AudioDevice* device_ = nullptr; // the one voice_ plays on
    unsigned generation_ = 0;       // audioDeviceGeneration() when device_ was taken
    bool tried_ = false;            // a play was asked of device_ (it may have refused)
    int voice_ = 0;
    float pitch_ = 1;
    float volume_ = 0;
};

// Registers "EngineSound" for scene data.
void registerMixerTypes();

} // namespace bl
