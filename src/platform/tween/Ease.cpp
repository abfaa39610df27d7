/*
 * Maps linear progress to eased progress and converts curves to and from their names. applyEase
 * settles both end points itself and passes only the open interval between them to the curve
 * switch, which picks a glm function or one of the local shapes. The name functions and the curve
 * list depend on two parallel tables whose positions equal the enum's values.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/easing.hpp>

namespace bl {

namespace {

// A new curve goes at the same position here as in the enum, or the static_assert below stops the
// build.
constexpr std::array kAll = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce, Ease::Spring,    Ease::Punch,
};

// Paired with kAll by position. The static_assert checks only kAll's order, so the text of each
// entry has to be kept in step by hand.
constexpr std::array<const char*, kAll.size()> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce", "Spring",    "Punch",
};

constexpr bool inDeclarationOrder() {
    for (size_t i = 0; i < kAll.size(); ++i)
        if (size_t(kAll[i]) != i) return false;
    return true;
}
static_assert(inDeclarationOrder(), "kAll and kNames are indexed by the enum's value");

// Exact at both ends: t = 0 gives 0, and at t = 1 u is 0, which leaves t alone. In between it
// overshoots: t = 0.5 gives about 1.05. It needs t <= 1, since pow of a negative u with a
// fractional exponent is NaN.
float spring(float t) {
    const float pi = glm::pi<float>();
    float u = 1.0f - t;
    return (std::sin(t * pi * (0.2f + 2.5f * t * t * t)) * std::pow(u, 2.2f) + t) * (1.0f + 1.2f * u);
}

// glm's bounceEaseInOut starts its first half at 0.5 and drops to 0 (it mirrors
// the wrong curve), so the in-out bounce is built here from the in curve.
float inOutBounce(float t) {
    // Each half runs a full bounce at double speed and half height: t = 0.25 reads the in curve at
    // 0.5, t = 0.75 the out curve at 0.5. At t = 0.5 the second half takes over from 0.5.
    if (t < 0.5f) return 0.5f * glm::bounceEaseIn(2.0f * t);
    return 0.5f * glm::bounceEaseOut(2.0f * t - 1.0f) + 0.5f;
}

float curve(Ease e, float t) {
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return glm::sineEaseIn(t);
    case Ease::OutSine:
        return glm::sineEaseOut(t);
    case Ease::InOutSine:
        return glm::sineEaseInOut(t);
    case Ease::InQuad:
        return glm::quadraticEaseIn(t);
    case Ease::OutQuad:
        return glm::quadraticEaseOut(t);
    case Ease::InOutQuad:
        return glm::quadraticEaseInOut(t);
    case Ease::InCubic:
        return glm::cubicEaseIn(t);
    case Ease::OutCubic:
        return glm::cubicEaseOut(t);
    case Ease::InOutCubic:
        return glm::cubicEaseInOut(t);
    case Ease::InQuart:
        return glm::quarticEaseIn(t);
    case Ease::OutQuart:
        return glm::quarticEaseOut(t);
    case Ease::InOutQuart:
        return glm::quarticEaseInOut(t);
    case Ease::InQuint:
        return glm::quinticEaseIn(t);
    case Ease::OutQuint:
        return glm::quinticEaseOut(t);
    case Ease::InOutQuint:
        return glm::quinticEaseInOut(t);
    case Ease::InExpo:
        return glm::exponentialEaseIn(t);
    case Ease::OutExpo:
        return glm::exponentialEaseOut(t);
    case Ease::InOutExpo:
        return glm::exponentialEaseInOut(t);
    case Ease::InCirc:
        return glm::circularEaseIn(t);
    case Ease::OutCirc:
        return glm::circularEaseOut(t);
    case Ease::InOutCirc:
        return glm::circularEaseInOut(t);
    case Ease::InBack:
        return glm::backEaseIn(t);
    case Ease::OutBack:
        return glm::backEaseOut(t);
    case Ease::InOutBack:
        return glm::backEaseInOut(t);
    case Ease::InElastic:
        return glm::elasticEaseIn(t);
    case Ease::OutElastic:
        return glm::elasticEaseOut(t);
    case Ease::InOutElastic:
        return glm::elasticEaseInOut(t);
    case Ease::InBounce:
        return glm::bounceEaseIn(t);
    case Ease::OutBounce:
        return glm::bounceEaseOut(t);
    case Ease::InOutBounce:
        return inOutBounce(t);
    case Ease::Spring:
        return spring(t);
    case Ease::Punch:
        return punchWave(t, kPunchVibrato, kPunchElasticity);
    }
    // Reached only by a value that is no enumerator, which then behaves as Linear.
    return t;
}

} // namespace

float applyEase(Ease e, float t) {
    if (!(t > 0.0f)) return 0.0f; // also NaN
    // Several glm curves miss their end points by a rounding step or, for the
    // exponential in-out, by 2^-11; tweens rely on 0 and 1 being exact.
    if (t >= 1.0f) return e == Ease::Punch ? 0.0f : 1.0f;
    return curve(e, t);
}

std::span<const Ease> allEases() {
    return kAll;
}

// A negative value becomes a huge size_t, so the one comparison rejects both ends of the range.
const char* easeName(Ease e) {
    auto i = size_t(e);
    return i < kNames.size() ? kNames[i] : "?";
}

// Leaves out untouched when no name matches. The casts to unsigned char are needed because tolower
// is undefined for negative char values.
bool parseEase(std::string_view name, Ease& out) {
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (size_t i = 0; i < kNames.size(); ++i)
        if (same(name, kNames[i])) {
            // The table position is the enum value, so no second lookup is needed.
            out = Ease(i);
            return true;
        }
    return false;
}

// With vibrato 10 the first peak is near t = 0.025, where the sine is 1 and the fade makes it
// 0.975. The first swing back, at t = 0.075, is -0.925 with elasticity 1 and -0.4625 with 0.5.
float punchWave(float t, int vibrato, float elasticity) {
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    int n = std::max(1, vibrato);
    float s = std::sin(2.0f * glm::pi<float>() * float(n) * t);
    if (s < 0.0f) s *= std::clamp(elasticity, 0.0f, 1.0f);
    return s * (1.0f - t);
}

} // namespace bl
