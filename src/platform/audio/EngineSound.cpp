/*
 * Turns a bus's speed and throttle into the pitch and volume of one looping voice. Each update()
 * works out the targets, glides pitch_ and volume_ towards them, then starts the voice or passes
 * the values on to it. The generation taken along with device_ shows when another device has been
 * installed; the old pointer and voice id are then dropped without being used.
 */
#include "platform/audio/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Mixer.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace bl {

namespace {
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

float EngineSound::pitchFor(float speedFraction, float throttle) const {
    float s = clamp01(speedFraction), t = clamp01(throttle);
    // The throttle's share shrinks as speed rises, so the note ends at topPitch. With the default
    // values, half speed at full throttle gives 0.8 + 1.0 * 0.5 + 0.12 * 0.5 = 1.36.
    return idlePitch + (topPitch - idlePitch) * s + throttlePitch * t * (1 - s);
}

float EngineSound::volumeFor(float throttle) const {
    return idleVolume + (fullVolume - idleVolume) * clamp01(throttle);
}

BusController* EngineSound::findBus() const {
    if (BusController* b = bus.get()) return b;
    return object().getComponentInParent<BusController>();
}

void EngineSound::targets(float& pitch, float& volume) const {
    float speed = 0, throttle = 0;
    if (BusController* b = findBus()) {
        speed = b->speedKmh() / std::max(1.0f, b->topSpeed);
        throttle = std::fabs(b->lastCommand().throttle);
    }
    pitch = pitchFor(speed, throttle);
    volume = volumeFor(throttle);
}

void EngineSound::startVoice() {
    // Set before the early return, so a missing device or a refused play is not tried again every
    // frame. A new device, a voice that has ended or stopVoice() clears it.
    tried_ = true;
    if (!device_ || !clip) return;
    voice_ = device_->play(clip, clamp01(volume_), true);
    apply();
}

void EngineSound::stopVoice() {
    // A device replaced since the voice started may be gone: leave it alone.
    if (voice_ && device_ && generation_ == audioDeviceGeneration()) device_->stop(voice_);
    voice_ = 0;
    tried_ = false;
}

void EngineSound::apply() {
    if (!voice_ || !device_) return;
    device_->setVoiceVolume(voice_, clamp01(volume_));
    if (auto* pitched = dynamic_cast<PitchedAudioDevice*>(device_)) pitched->setVoicePitch(voice_, pitch_);
}

void EngineSound::onEnable() {
    targets(pitch_, volume_);
    device_ = installedAudioDevice();
    generation_ = audioDeviceGeneration();
    startVoice();
}

void EngineSound::update() {
    float p, v;
    targets(p, v);
    float dt = world().clock().deltaTime;
    // An exponential glide, so its speed does not depend on the frame rate: response 6 and a 1/60
    // s frame give k of about 0.095. A response of 0 or less jumps to the target.
    float k = response > 0 ? 1 - std::exp(-response * std::max(0.0f, dt)) : 1;
    pitch_ += (p - pitch_) * k;
    volume_ += (v - volume_) * k;

    if (generation_ != audioDeviceGeneration()) { // a new device: start over on it
        voice_ = 0;
        tried_ = false;
        device_ = installedAudioDevice();
        generation_ = audioDeviceGeneration();
    }
    if (voice_ && device_ && !device_->isPlaying(voice_)) { // stopped from outside (stopAll)
        voice_ = 0;
        tried_ = false;
    }
    if (!voice_ && !tried_) startVoice();
    else apply();
}

void EngineSound::onDisable() { stopVoice(); }

void EngineSound::onDestroy() { stopVoice(); }

void EngineSound::reflect(Reflection<EngineSound>& r) {
    r.field("clip", &EngineSound::clip);
    r.field("idlePitch", &EngineSound::idlePitch);
    r.field("topPitch", &EngineSound::topPitch);
    r.field("throttlePitch", &EngineSound::throttlePitch);
    r.field("idleVolume", &EngineSound::idleVolume);
    r.field("fullVolume", &EngineSound::fullVolume);
    r.field("response", &EngineSound::response);
    r.field("bus", &EngineSound::bus);
}

void registerMixerTypes() { Registry::get().add<EngineSound>("EngineSound"); }

} // namespace bl
