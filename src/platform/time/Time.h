#pragma once
// The game clock. Frame ticks see the scaled delta (unscaled delta times the time
// scale); physics ticks run at a fixed step of 0.02 s whatever the time scale, fed
// by an accumulator of scaled time, so a time scale of 0.001 makes them a
// thousand times rarer rather than smaller.
#include <cstdint>

namespace bl {

struct Clock {
    static constexpr float kFixedStep = 0.02f;
    // More steps than this in one frame are dropped, so a long hitch does not
    // spiral into ever longer frames.
    static constexpr int kMaxStepsPerFrame = 5;

    float timeScale = 1.0f;
    float deltaTime = 0;         // scaled; inside a physics tick: the fixed step
    float unscaledDeltaTime = 0; // real seconds of this frame
    double time = 0;             // scaled seconds since start, advanced each frame
    double unscaledTime = 0;     // real seconds since start
    double fixedTime = 0;        // scaled seconds of physics ticks run
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    double accumulator = 0;

    // Starts a frame of `realDelta` seconds; returns how many physics ticks are due.
    int beginFrame(float realDelta);
};

// Read access for game code, on the current world's clock.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float timeScale();
void setTimeScale(float scale);
double time();
double unscaledTime();
uint64_t frameCount();
} // namespace Time

} // namespace bl
