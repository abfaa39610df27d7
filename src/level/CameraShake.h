#pragma once
// Camera shake: CameraShaker sits on the main camera and adds a smooth, noisy
// offset to its position and rotation on top of whatever moved the camera this
// frame. A one-shot shake rises over its fade-in time and dies away over its
// fade-out time; roughness sets how fast the noise changes, magnitude how far it
// swings. CameraShakerOnGas shakes the camera the first time the accelerator is
// pressed after the level loads.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"

namespace bl {

class CameraShaker : public Component {
public:
    static inline Ref<CameraShaker> Instance;

    Vec3 positionInfluence{0.15f, 0.15f, 0.15f}; // metres per unit of magnitude
    Vec3 rotationInfluence{1, 1, 1};             // degrees per unit of magnitude

    struct Shake {
        float magnitude, roughness, fadeIn, fadeOut;
        float age = 0;   // seconds since it started
        float seed = 0;  // where in the noise it reads
        float tick = 0;  // noise time, advanced by roughness
        // 0..1: rising over fadeIn, then falling over fadeOut; below 0 when over.
        float envelope() const;
        bool over() const { return age >= fadeIn + fadeOut; }
    };

    void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
    int activeShakes() const { return int(shakes_.size()); }
    int shakesStarted() const { return started_; }
    Vec3 positionOffset() const { return posOffset_; }
    Vec3 rotationOffset() const { return rotOffset_; }

    // Smooth noise in -1..1, continuous in t.
    static float noise(float t, float seed);

    void awake() override;
    void update() override;     // takes last frame's offset back off
    void lateUpdate() override; // adds this frame's offset

    static void reflect(Reflection<CameraShaker>& r);

private:
    std::vector<Shake> shakes_;
    Vec3 posOffset_{0, 0, 0};
    Vec3 rotOffset_{0, 0, 0};
    bool applied_ = false;
    float nextSeed_ = 0;
    int started_ = 0;
};

// On the accelerator widget.
class CameraShakerOnGas : public PointerListener {
public:
    static constexpr float kMagnitude = 0.5f, kRoughness = 30, kFadeIn = 0.5f, kFadeOut = 2;
    bool pressing = false;

    void start() override;
    void update() override;
    void onPointerDown() override { OnPointerDown(); }
    void onPointerUp() override { OnPointerUp(); }
    void OnPointerDown() { pressing = true; }
    void OnPointerUp() { pressing = false; }

    static void reflect(Reflection<CameraShakerOnGas>& r);
};

} // namespace bl
