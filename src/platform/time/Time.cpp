/*
 * Turns each frame's real delta into scaled and unscaled time and a count of due physics ticks,
 * then serves the current world's clock through free functions, two of which switch to fixed-step
 * values while inFixedStep is set.
 */
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"

namespace bl {

int Clock::beginFrame(float realDelta) {
    if (!(realDelta >= 0) || !std::isfinite(realDelta)) realDelta = 0;
    unscaledDeltaTime = realDelta;
    deltaTime = realDelta * timeScale;
    unscaledTime += realDelta;
    time += deltaTime;
    ++frameCount;
    accumulator += double(realDelta) * double(timeScale);
    // The epsilon saves a tick when rounding leaves the backlog just under a whole step; the tiny
    // negative remainder is zeroed below.
    int steps = int(std::floor(accumulator / kFixedStep + 1e-9));
    if (steps > kMaxStepsPerFrame) {
        // With 9 steps due, 4 steps of time are discarded and 5 run.
        accumulator -= double(steps - kMaxStepsPerFrame) * kFixedStep;
        steps = kMaxStepsPerFrame;
    }
    accumulator -= double(steps) * kFixedStep;
    if (accumulator < 0) accumulator = 0;
    return steps;
}

namespace Time {
static Clock& clock() { return World::current().clock(); }
float deltaTime() { return clock().inFixedStep ? Clock::kFixedStep : clock().deltaTime; }
float unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float fixedDeltaTime() { return Clock::kFixedStep; }
float timeScale() { return clock().timeScale; }
void setTimeScale(float s) {
    if (!std::isfinite(s) || s < 0) s = 0;
    clock().timeScale = s;
}
double time() { return clock().inFixedStep ? clock().fixedTime : clock().time; }
double unscaledTime() { return clock().unscaledTime; }
uint64_t frameCount() { return clock().frameCount; }
} // namespace Time

} // namespace bl
