#pragma once
// Easing curves: how a tween's progress through its duration maps to progress
// between its start and end values. The standard curves come from glm; Spring and
// Punch are the game's own.
#include <span>
#include <string_view>

namespace bl {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Spring, // overshoots and settles, like a panel snapping into place
    Punch,  // decaying oscillation around 0: starts and ends at 0, peaks near 1
};

// Punch tweens' defaults, also the shape of Ease::Punch.
inline constexpr int kPunchVibrato = 10;
inline constexpr float kPunchElasticity = 1.0f;

// Eased progress for time progress t in [0, 1] (clamped); 0 -> 0 and 1 -> 1
// exactly (Punch: 0 at both ends). Back, Elastic and Spring leave [0, 1] in between.
float applyEase(Ease e, float t);

// Every curve, in declaration order.
std::span<const Ease> allEases();

// The curve's name as written in code ("InOutQuad"); "?" for a value out of range.
const char* easeName(Ease e);

// The curve of a name as easeName writes it, matched without regard to case
// ("inOutQuad" and "INOUTQUAD" both find InOutQuad); false for any other text.
bool parseEase(std::string_view name, Ease& out);

// Punch shape for t in [0, 1] (clamped): `vibrato` oscillations (>= 1) that decay
// linearly to 0 at t = 1. Elasticity in [0, 1] scales the swings to the opposite
// side of the start: 0 never crosses it, 1 swings as far back as forward.
float punchWave(float t, int vibrato, float elasticity);

} // namespace bl
