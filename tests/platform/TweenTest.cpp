/*
 * Runs tweens in a real World, frame by frame at 1/60 s, and checks the values they write and the
 * frames on which they call back. Most behaviour is driven by tables: a case starts a tween on a
 * fresh target and hands back a Watch, and shared checks step the world and compare what its
 * reader returns with the expected end. The tween functions are not told which world to use, so a
 * World has to exist before a tween is started, and the tests at the end cover none, nested and
 * replaced worlds. Time scale, random seed and log sink are set globally, so tests set the ones
 * they depend on.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace bl {
namespace {

constexpr float kFrame = 1.0f / 60;

// The pack overloads widen every kind of tweened value to four floats, so that one Watch type and
// one comparison serve them all. Unused components are zero on both sides and drop out.
glm::vec4 pack(float f) {
    return {f, 0, 0, 0};
}
glm::vec4 pack(Vec3 v) {
    return {v, 0};
}
glm::vec4 pack(Color c) {
    return c.vec();
}
// Stored as x, y, z, w, although the Quat constructor takes w first.
glm::vec4 pack(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

std::string show(glm::vec4 v) {
    char buf[160];
    // Nine significant digits are enough to tell any two floats apart, so a failed exact
    // comparison does not print two equal-looking values.
    std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g, %.9g)", v.x, v.y, v.z, v.w);
    return buf;
}

::testing::AssertionResult sameBits(glm::vec4 actual, glm::vec4 expected) {
    // Compares with ==, so 0 matches -0, and a NaN matches nothing, not even itself.
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(actual) << " is not exactly " << show(expected);
}

::testing::AssertionResult near(glm::vec4 actual, glm::vec4 expected, float tolerance) {
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << show(actual) << " is not within " << tolerance << " of " << show(expected);
}

// Angle between two rotations, in degrees, whichever sign the quaternions have.
float degreesBetween(Quat a, Quat b) {
    // Rounding can push the dot product just above 1, where acos gives NaN, hence the min. The
    // absolute value makes q and -q count as one rotation.
    float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot product is the cosine of half the angle: a yaw of 90 against no turn gives 0.707,
    // acos gives 45, and doubling it gives 90 again.
    return glm::degrees(2.0f * std::acos(d));
}

class TweenTest : public ::testing::Test {
protected:
    void run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            world.frame(dt);
    }
    SceneObject& make(const char* name = "Target") { return world.createObject(name); }

    World world;
};

// ---------------------------------------------------------------- every kind

struct Watch {
    TweenHandle tween;
    // Reads the target's current value each time it is called, also from inside a completion
    // callback and after the tween has ended.
    std::function<glm::vec4()> read;
    glm::vec4 end;                // exact value once it is done
    float travel;                 // how far from `end` it must have been on the way
    std::optional<glm::vec4> mid; // half way through with Ease::Linear
};

struct KindCase {
    const char* name;
    bool shaped; // punch and shake: their own curve, back to the start value
    // Builds its own target in the given world and starts the tween, but runs no frame, so the
    // caller can still set an ease or a callback.
    std::function<Watch(World&, float duration)> start;
};

// Watch of a plain value from `begin` to `end`.
Watch between(TweenHandle h, std::function<glm::vec4()> read, glm::vec4 begin, glm::vec4 end) {
    // For a value from 3 to -7 the distance is 10, so it must be seen at least 5 from its end, and
    // the middle is -2. The middle is a plain average, which rotations and bent paths have to
    // replace.
    return {h, std::move(read), end, 0.5f * glm::length(end - begin), glm::mix(begin, end, 0.5f)};
}

Transform& placed(World& w, Vec3 localPosition) {
    SceneObject& o = w.createObject("Target");
    o.transform.setLocalPosition(localPosition);
    return o.transform;
}

RectTransform& panel(World& w, Vec3 anchored) {
    auto* rt = w.createObject("Panel").addComponent<RectTransform>();
    // Set before any frame runs, so this is the value the tween finds as its start.
    rt->anchoredPosition = anchored;
    return *rt;
}

// Starts and ends are chosen to expose a tween that writes too much: the single-axis cases start
// with different numbers on the other axes and expect those back unchanged.
const KindCase kKinds[] = {
    {"MoveAnchored", false,
     [](World& w, float d) {
         RectTransform& rt = panel(w, {10, 20, 0});
         // The reader holds a Ref and not a plain pointer to the component.
         Ref<RectTransform> r(rt);
         return between(
             tween::moveAnchored(rt, {-2000, 5, 1}, d), [r] { return pack(r->anchoredPosition); },
             pack(Vec3(10, 20, 0)), pack(Vec3(-2000, 5, 1)));
     }},
    {"MoveAnchoredX", false,
     [](World& w, float d) {
         RectTransform& rt = panel(w, {10, 20, 0});
         Ref<RectTransform> r(rt);
         return between(
             tween::moveAnchoredX(rt, -300, d), [r] { return pack(r->anchoredPosition); },
             pack(Vec3(10, 20, 0)), pack(Vec3(-300, 20, 0)));
     }},
    {"MoveAnchoredY", false,
     [](World& w, float d) {
         RectTransform& rt = panel(w, {10, 20, 0});
         Ref<RectTransform> r(rt);
         return between(
             tween::moveAnchoredY(rt, 640, d), [r] { return pack(r->anchoredPosition); },
             pack(Vec3(10, 20, 0)), pack(Vec3(10, 640, 0)));
     }},
    {"MoveLocal", false,
     [](World& w, float d) {
         Transform& t = placed(w, {1, 2, 3});
         return between(
             tween::moveLocal(t, {4, -5, 6}, d), [&t] { return pack(t.localPosition()); }, pack(Vec3(1, 2, 3)),
             pack(Vec3(4, -5, 6)));
     }},
    {"MoveLocalX", false,
     [](World& w, float d) {
         Transform& t = placed(w, {1, 2, 3});
         return between(
             tween::moveLocalX(t, 9, d), [&t] { return pack(t.localPosition()); }, pack(Vec3(1, 2, 3)),
             pack(Vec3(9, 2, 3)));
     }},
    {"MoveLocalY", false,
     [](World& w, float d) {
         Transform& t = placed(w, {1, 2, 3});
         return between(
             tween::moveLocalY(t, -9, d), [&t] { return pack(t.localPosition()); }, pack(Vec3(1, 2, 3)),
             pack(Vec3(1, -9, 3)));
     }},
    {"MoveLocalZ", false,
     [](World& w, float d) {
         Transform& t = placed(w, {1, 2, 3});
         return between(
             tween::moveLocalZ(t, 0.5f, d), [&t] { return pack(t.localPosition()); }, pack(Vec3(1, 2, 3)),
             pack(Vec3(1, 2, 0.5f)));
     }},
    {"MoveWorld", false,
     [](World& w, float d) {
         // The target has no parent here, so world and local position are the same. A turned and
         // scaled parent has a test of its own further down.
         Transform& t = placed(w, {0, 0, 0});
         return between(
             tween::move(t, {7, 8, 9}, d), [&t] { return pack(t.position()); }, pack(Vec3(0)),
             pack(Vec3(7, 8, 9)));
     }},
    {"Scale", false,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         return between(
             tween::scale(t, Vec3(2, 0.5f, 3), d), [&t] { return pack(t.localScale()); }, pack(Vec3(1)),
             pack(Vec3(2, 0.5f, 3)));
     }},
    {"ScaleUniform", false,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         return between(
             tween::scale(t, 0.25f, d), [&t] { return pack(t.localScale()); }, pack(Vec3(1)),
             pack(Vec3(0.25f)));
     }},
    {"RotateLocalEuler", false,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         Watch x = between(
             tween::rotateLocal(t, Vec3(0, 90, 0), d), [&t] { return pack(t.localRotation()); },
             pack(Quat(1, 0, 0, 0)), pack(eulerDegrees({0, 90, 0})));
         // The plain average of the two quaternions would be only about 0.92 long and so no
         // rotation at all.
         x.mid = pack(eulerDegrees({0, 45, 0})); // half the turn, not the average quaternion
         return x;
     }},
    {"RotateLocalQuat", false,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         Quat to = glm::angleAxis(1.0f, glm::normalize(Vec3(1, 1, 0)));
         Watch x = between(
             tween::rotateLocal(t, to, d), [&t] { return pack(t.localRotation()); }, pack(Quat(1, 0, 0, 0)),
             pack(to));
         // angleAxis takes radians, so half of this turn is 0.5 about the same axis.
         x.mid = pack(glm::angleAxis(0.5f, glm::normalize(Vec3(1, 1, 0))));
         return x;
     }},
    {"Color", false,
     [](World& w, float d) {
         auto* img = w.createObject("Image").addComponent<Image>();
         Ref<Image> r(img);
         Color to{0.2f, 0.4f, 0.6f, 0.8f};
         return between(
             tween::color(*img, to, d), [r] { return pack(r->color); }, pack(Color{}), pack(to));
     }},
    {"AlphaImage", false,
     [](World& w, float d) {
         auto* img = w.createObject("Image").addComponent<Image>();
         // The alpha tween writes into a colour, so red, green and blue are given three different
         // values that have to come through untouched.
         img->color = {0.5f, 0.25f, 0.125f, 1.0f};
         Ref<Image> r(img);
         return between(
             tween::alpha(*img, 0.0f, d), [r] { return pack(r->color); },
             pack(Color{0.5f, 0.25f, 0.125f, 1.0f}), pack(Color{0.5f, 0.25f, 0.125f, 0.0f}));
     }},
    {"AlphaText", false,
     [](World& w, float d) {
         auto* text = w.createObject("Label").addComponent<Text>();
         text->color.a = 0.0f;
         Ref<Text> r(text);
         return between(
             tween::alpha(*text, 0.75f, d), [r] { return pack(r->color); }, pack(Color{1, 1, 1, 0}),
             pack(Color{1, 1, 1, 0.75f}));
     }},
    {"AlphaCanvasGroup", false,
     [](World& w, float d) {
         auto* group = w.createObject("Group").addComponent<CanvasGroup>();
         Ref<CanvasGroup> r(group);
         return between(
             tween::alpha(*group, 0.25f, d), [r] { return pack(r->alpha); }, pack(1.0f), pack(0.25f));
     }},
    {"CrossFadeAlpha", false,
     [](World& w, float d) {
         auto* img = w.createObject("Splash").addComponent<Image>();
         img->rendererAlpha = 0;
         Ref<Image> r(img);
         // Two values are read at once: the fade has to move rendererAlpha from 0 to 1 while the
         // alpha of the colour itself stays at 1.
         return between(tween::crossFadeAlpha(*img, 1, d),
                        [r] { return glm::vec4(r->color.vec().a, r->rendererAlpha, 0, 0); }, {1, 0, 0, 0},
                        {1, 1, 0, 0});
     }},
    {"FillAmount", false,
     [](World& w, float d) {
         auto* img = w.createObject("Timer").addComponent<Image>();
         Ref<Image> r(img);
         return between(
             tween::fillAmount(*img, 0.3f, d), [r] { return pack(r->fillAmount); }, pack(1.0f), pack(0.3f));
     }},
    {"Value", false,
     [](World&, float d) {
         // Shared by the setter inside the tween and by the reader, since both are used after this
         // lambda has returned and a local variable would be gone.
         auto seen = std::make_shared<float>(3.0f);
         return between(
             tween::value(3.0f, -7.0f, d, [seen](float v) { *seen = v; }), [seen] { return pack(*seen); },
             pack(3.0f), pack(-7.0f));
     }},
    {"PathLinear", false,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         // The object's own position is the first point of the path, so there are two legs of 10
         // units. The straight middle between start and end would be (5, 0, 5), which the path
         // does not touch.
         Watch x = between(
             tween::path(t, {{10, 0, 0}, {10, 0, 10}}, d), [&t] { return pack(t.position()); }, pack(Vec3(0)),
             pack(Vec3(10, 0, 10)));
         x.mid = pack(Vec3(10, 0, 0)); // half of the path's length is its corner
         return x;
     }},
    {"PathCatmullRom", false,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         Watch x = between(
             tween::path(t, {{5, 0, 5}, {10, 0, 0}}, d, {PathType::CatmullRom}),
             [&t] { return pack(t.position()); }, pack(Vec3(0)), pack(Vec3(10, 0, 0)));
         x.mid = pack(Vec3(5, 0, 5)); // a symmetric curve is half way at its middle point
         return x;
     }},
};

// gtest prints the case through this. The struct holds a std::function, whose bytes would say
// nothing in a failure message.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// Punches and shakes: back to the start value, along their own curve.
const KindCase kShapes[] = {
    {"PunchPosition", true,
     [](World& w, float d) {
         Transform& t = placed(w, {1, 1, 1});
         // The end is the value it started from, and there is no middle to check. It must get at
         // least 0.8 away from the start, out of a punch of 2.
         return Watch{tween::punchPosition(t, {2, 0, 0}, d), [&t] { return pack(t.localPosition()); },
                      pack(Vec3(1)), 0.8f, std::nullopt};
     }},
    {"PunchScale", true,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         return Watch{tween::punchScale(t, Vec3(0.5f), d), [&t] { return pack(t.localScale()); }, pack(Vec3(1)),
                      0.3f, std::nullopt};
     }},
    {"PunchRotation", true,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         // Starts turned, so a punch that was applied to no rotation, and not on top of the
         // current one, would end wrong.
         t.setLocalRotation(eulerDegrees({0, 45, 0}));
         // Distance is measured between quaternions, where a turn by some angle lies 2 * sin(angle
         // / 4) away. The full 30 degrees would be 0.26, so 0.1 asks for about 11.5 degrees.
         return Watch{tween::punchRotation(t, {0, 0, 30}, d), [&t] { return pack(t.localRotation()); },
                      pack(eulerDegrees({0, 45, 0})), 0.1f, std::nullopt};
     }},
    {"ShakePosition", true,
     [](World& w, float d) {
         Transform& t = placed(w, {1, 2, 3});
         return Watch{tween::shakePosition(t, d, {1, 1, 0}), [&t] { return pack(t.localPosition()); },
                      pack(Vec3(1, 2, 3)), 0.3f, std::nullopt};
     }},
    {"ShakeRotation", true,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         // By the same measure 0.05 asks for a swing of about 5.7 degrees out of the 20 allowed.
         return Watch{tween::shakeRotation(t, d, {0, 0, 20}), [&t] { return pack(t.localRotation()); },
                      pack(Quat(1, 0, 0, 0)), 0.05f, std::nullopt};
     }},
    {"ShakeScale", true,
     [](World& w, float d) {
         Transform& t = placed(w, {0, 0, 0});
         return Watch{tween::shakeScale(t, d, Vec3(0.5f)), [&t] { return pack(t.localScale()); }, pack(Vec3(1)),
                      0.15f, std::nullopt};
     }},
};

class TweenKindTest : public TweenTest, public ::testing::WithParamInterface<KindCase> {};

// An overshooting curve and a duration that is not a whole number of frames: the
// last tick still lands on the end value bit for bit.
void endsExactlyAndCompletesOnce(World& world, const KindCase& kind) {
    // 0.37 s is 22.2 frames, so the tween ends within the 23rd, and the last step has to be cut to
    // the end value instead of running past it.
    const float duration = 0.37f;
    // Shakes draw random numbers. A fixed seed makes the distance they reach the same on each run.
    Random::seed(7);
    Watch w = kind.start(world, duration);
    // OutBack goes beyond the end and comes back, so a tween that stopped at its first touch of
    // the end value would be caught. Punches and shakes keep their own curve.
    if (!kind.shaped) w.tween.ease(Ease::OutBack);
    int completed = 0;
    w.tween.onComplete([&] {
        ++completed;
        EXPECT_TRUE(sameBits(w.read(), w.end)) << "end value not set before the callback";
    });
    EXPECT_EQ(tween::count(), 1);

    float farthest = 0;
    int frames = 0;
    // The limit turns a tween that does not end into a failed frame count instead of an endless
    // loop.
    while (w.tween.isActive() && frames < 200) {
        world.frame(kFrame);
        ++frames;
        // Sampled only while the tween is still running, so the largest distance comes from the
        // way there and not from the final value.
        if (w.tween.isActive()) farthest = std::max(farthest, glm::length(w.read() - w.end));
    }
    EXPECT_EQ(frames, int(std::ceil(duration / kFrame)));
    EXPECT_GE(farthest, w.travel) << "it hardly moved on the way";
    EXPECT_TRUE(sameBits(w.read(), w.end));
    EXPECT_EQ(completed, 1);

    // Half a second more, to catch a second callback or a late write after the end.
    for (int i = 0; i < 30; ++i)
        world.frame(kFrame);
    EXPECT_TRUE(sameBits(w.read(), w.end));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tween::count(), 0);
}

TEST_P(TweenKindTest, EndsExactlyOnItsEndValueAndCompletesOnce) {
    endsExactlyAndCompletesOnce(world, GetParam());
}

TEST_P(TweenKindTest, LinearIsHalfWayAtHalfTime) {
    Watch w = GetParam().start(world, 1.0f);
    ASSERT_TRUE(w.mid.has_value());
    w.tween.ease(Ease::Linear);
    run(30);
    // Float error grows with the numbers, so the tolerance does too: 0.002 for small values, but
    // about 2 for MoveAnchored, whose middle lies near x = -995.
    float scale = std::max(1.0f, glm::length(*w.mid));
    EXPECT_TRUE(near(w.read(), *w.mid, 2e-3f * scale));
}

INSTANTIATE_TEST_SUITE_P(TweenKinds, TweenKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// A suite of its own because punches and shakes have no middle value, which the half-way test
// insists on.
class TweenShapeTest : public TweenTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TweenShapeTest, EndsExactlyOnItsStartValueAndCompletesOnce) {
    endsExactlyAndCompletesOnce(world, GetParam());
}

INSTANTIATE_TEST_SUITE_P(TweenShapes, TweenShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- start values

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Transform& t = make().transform;
    // The delay covers frames 1 to 30. At frame 15 the object is moved to 4, so the motion runs
    // from 4 to 10 and stands at 4 + 0.5 * 6 = 7 after 30 more frames. Had the start been read at
    // creation, it would be 5.
    TweenHandle h = tween::moveLocalX(t, 10, 1).ease(Ease::Linear).delay(0.5f);
    run(15);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    // Moved by game code while the tween waits.
    t.setLocalPosition({4, t.localPosition().y, t.localPosition().z});
    run(15 + 30);
    EXPECT_NEAR(t.localPosition().x, 7.0f, 1e-3f);
    // One frame more than the remaining 30, in case rounding leaves the tween a hair short of its
    // end.
    run(31);
    EXPECT_EQ(t.localPosition().x, 10.0f);
    EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, ExplicitFromReplacesTheCurrentValue) {
    Transform& t = make().transform;
    t.setLocalPosition({100, 100, 100});
    // From -10 to 10 the middle is 0. Starting from the current 100 it would be 55 on x.
    tween::moveLocal(t, {10, 0, 0}, 1).ease(Ease::Linear).from(Vec3(-10, 0, 0));
    run(30);
    EXPECT_TRUE(near(pack(t.localPosition()), pack(Vec3(0, 0, 0)), 1e-3f));

    Transform& r = make().transform;
    tween::rotateLocal(r, Vec3(0, 30, 0), 1).ease(Ease::Linear).from(Vec3(0, -30, 0));
    run(30);
    EXPECT_LT(degreesBetween(r.localRotation(), Quat(1, 0, 0, 0)), 0.1f);
}

// Catches warnings while it lives. The sink is global and holds a pointer to this object, so the
// destructor has to take it out again before the object is gone.
struct LogLines {
    LogLines() { log::setSink(&LogLines::sink, this); }
    ~LogLines() { log::setSink(nullptr, nullptr); }
    // Static because the log takes a plain function, and the object comes back through the last
    // argument.
    static void sink(log::Level level, std::string_view line, void* self) {
        if (level >= log::Level::Warn) static_cast<LogLines*>(self)->warnings.emplace_back(line);
    }
    std::vector<std::string> warnings;
};

TEST_F(TweenTest, FromOfTheWrongTypeIsIgnoredWithAWarning) {
    LogLines logged;
    Transform& t = make().transform;
    t.setLocalPosition({2, 0, 0});
    // A single float cannot be the start of a Vec3 move. The tween carries on from the current x
    // of 2 and is at 3 half way to 4.
    tween::moveLocal(t, {4, 0, 0}, 1).ease(Ease::Linear).from(0.5f);
    ASSERT_EQ(logged.warnings.size(), 1u);
    run(30);
    EXPECT_NEAR(t.localPosition().x, 3.0f, 1e-3f);
}

// ---------------------------------------------------------------- time scale

TEST_F(TweenTest, IgnoringTheTimeScaleRunsThroughAPause) {
    Transform& scaled = make("Scaled").transform;
    Transform& real = make("Real").transform;
    // Nearly paused, not fully: in 60 frames the scaled tween gets 0.001 s, so it has to have
    // moved, but only by about a thousandth.
    Time::setTimeScale(0.001f);
    int scaledDone = 0, realDone = 0;
    TweenHandle a = tween::moveLocalX(scaled, 1, 1).ease(Ease::Linear).onComplete([&] { ++scaledDone; });
    TweenHandle b =
        tween::moveLocalX(real, 1, 1).ease(Ease::Linear).ignoreTimeScale().onComplete([&] { ++realDone; });
    run(60);
    EXPECT_GT(scaled.localPosition().x, 0.0f);
    EXPECT_LT(scaled.localPosition().x, 0.01f);
    EXPECT_TRUE(a.isActive());
    EXPECT_EQ(scaledDone, 0);
    EXPECT_EQ(real.localPosition().x, 1.0f);
    EXPECT_FALSE(b.isActive());
    EXPECT_EQ(realDone, 1);
}

// ---------------------------------------------------------------- delayed calls

struct FireCase {
    const char* name;
    bool call;     // a delayed call, else a zero-length tween behind a delay
    float seconds; // of the call, or of the delay
    float duration;
    float timeScale;
    bool ignoreTimeScale;
    int frame; // the frame it fires on
};

void PrintTo(const FireCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenFireTest : public TweenTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(TweenFireTest, FiresOnTheRightFrame) {
    const FireCase& c = GetParam();
    Time::setTimeScale(c.timeScale);
    std::vector<int> firedOn;
    int frame = 0;
    // The callbacks read frame by reference, and the loop below counts in that same variable, so
    // each firing records the frame it happened in.
    TweenHandle h = c.call
                        ? tween::delayedCall(c.seconds, [&] { firedOn.push_back(frame); })
                        : tween::moveLocalX(make().transform, 1, c.duration).delay(c.seconds).onComplete([&] {
                              firedOn.push_back(frame);
                          });
    // Set after the tween was made but before the first frame, so it covers the whole wait.
    h.ignoreTimeScale(c.ignoreTimeScale);
    // Thirty frames past the expected one, so that a call that fires twice shows up as a second
    // entry.
    for (frame = 1; frame <= c.frame + 30; ++frame)
        world.frame(kFrame);
    EXPECT_EQ(firedOn, std::vector<int>{c.frame});
}

// At half speed 0.25 s of game time takes 0.5 s of frames, so it fires on frame 30. A zero wait
// fires on frame 1 and not inside the call that makes it. The delay of 0.2 s and the duration of
// 0.3 s are 12 + 18 = 30 frames, so passing from one to the other costs no frame.
const FireCase kFires[] = {
    {"HalfSecond", true, 0.5f, 0, 1, false, 30},
    {"Zero", true, 0.0f, 0, 1, false, 1},
    {"SixFrames", true, 0.1f, 0, 1, false, 6},
    {"HalfSpeed", true, 0.25f, 0, 0.5f, false, 30},
    {"RealTimeAtHalfSpeed", true, 0.5f, 0, 0.5f, true, 30},
    {"RealTimeWhilePaused", true, 0.5f, 0, 0.001f, true, 30},
    {"TweenDelayThenZeroLength", false, 0.5f, 0, 1, false, 30},
    {"TweenDelayThenDuration", false, 0.2f, 0.3f, 1, false, 30},
    {"TweenRealDelayWhilePaused", false, 0.5f, 0, 0.001f, true, 30},
};

INSTANTIATE_TEST_SUITE_P(TweenFires, TweenFireTest, ::testing::ValuesIn(kFires),
                         [](const ::testing::TestParamInfo<FireCase>& info) { return info.param.name; });

TEST_F(TweenTest, LoopingDelayedCallRepeatsUntilItCancelsItself) {
    std::vector<int> firedOn;
    int frame = 0;
    // Declared before the call so that the lambda can capture it. It is assigned before any frame
    // runs, and so before the lambda can use it.
    TweenHandle h;
    h = tween::delayedCall(0.1f, [&] {
            firedOn.push_back(frame);
            // Cancels the very tween whose callback is running. 60 frames would have room for ten
            // calls, so the list of three shows that it stopped.
            if (firedOn.size() == 3) h.cancel();
        }).loops(-1);
    for (frame = 1; frame <= 60; ++frame)
        world.frame(kFrame);
    EXPECT_EQ(firedOn, (std::vector<int>{6, 12, 18}));
    EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, ZeroDurationFinishesOnTheFirstTick) {
    Transform& t = make().transform;
    int done = 0;
    float seen = 0;
    // Nothing is written at creation. The first tick sets the end value and completes, even though
    // there is no duration to divide by.
    tween::moveLocal(t, {3, 4, 5}, 0).onComplete([&] { ++done; });
    tween::value(1, 2, 0, [&](float v) { seen = v; });
    run(1);
    EXPECT_TRUE(sameBits(pack(t.localPosition()), pack(Vec3(3, 4, 5))));
    EXPECT_EQ(seen, 2.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tween::count(), 0);
}

// ---------------------------------------------------------------- cancelling

struct CancelWay {
    const char* name;
    // Returns how many tweens it stopped. The flag asks for a jump to the end value together with
    // the completion callback.
    std::function<int(TweenHandle, SceneObject&, RectTransform&, bool complete)> cancel;
};

// Each way has to reach exactly the one tween the fixture starts on its panel, and leave the
// bystander alone.
const CancelWay kCancelWays[] = {
    {"ById", [](TweenHandle, SceneObject&, RectTransform&, bool c) { return tween::cancel(7, c); }},
    {"ByObject",
     [](TweenHandle, SceneObject& o, RectTransform&, bool c) { return tween::cancelTarget(o, c); }},
    {"ByTransform",
     [](TweenHandle, SceneObject& o, RectTransform&, bool c) { return tween::cancelTarget(o.transform, c); }},
    {"ByComponent",
     [](TweenHandle, SceneObject&, RectTransform& rt, bool c) { return tween::cancelTarget(rt, c); }},
    {"ByHandle", [](TweenHandle h, SceneObject&, RectTransform&, bool c) { return h.cancel(c) ? 1 : 0; }},
};

void PrintTo(const CancelWay& c, std::ostream* os) {
    *os << c.name;
}

class TweenCancelTest : public TweenTest, public ::testing::WithParamInterface<CancelWay> {
protected:
    void SetUp() override {
        SceneObject& o = make("Panel");
        obj = &o;
        rt = o.addComponent<RectTransform>();
        rt->anchoredPosition = {0, 0, 0};
        h = tween::moveAnchored(*rt, {100, 0, 0}, 1).ease(Ease::Linear).setId(7).onComplete([this] {
            ++done;
        });
        other = &make("Other").transform;
        // Runs on another object with another id, to show when a cancel reaches too far.
        bystander =
            tween::moveLocalX(*other, 5, 1).ease(Ease::Linear).setId(8).onComplete([this] { ++otherDone; });
        // A third of the way: the linear move to 100 stands at about 33.
        run(20);
    }

    SceneObject* obj = nullptr;
    RectTransform* rt = nullptr;
    Transform* other = nullptr;
    TweenHandle h, bystander;
    int done = 0, otherDone = 0;
};

TEST_P(TweenCancelTest, StopsWhereItIsWithoutCallback) {
    Vec3 at = rt->anchoredPosition;
    ASSERT_GT(at.x, 10.0f);
    EXPECT_EQ(GetParam().cancel(h, *obj, *rt, false), 1);
    EXPECT_FALSE(h.isActive());
    EXPECT_FALSE(tween::isTweening(7));
    EXPECT_TRUE(tween::isTweening(8));
    EXPECT_EQ(tween::count(), 1);
    // The bystander needs 40 more frames, so 80 let it finish and would also show any further move
    // of the cancelled one.
    run(80);
    EXPECT_TRUE(sameBits(pack(rt->anchoredPosition), pack(at)));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(other->localPosition().x, 5.0f) << "the other tween ran on";
    EXPECT_EQ(otherDone, 1);
    EXPECT_EQ(GetParam().cancel(h, *obj, *rt, false), 0) << "nothing left to cancel";
}

TEST_P(TweenCancelTest, CompletingJumpsToTheEndAndCallsBack) {
    EXPECT_EQ(GetParam().cancel(h, *obj, *rt, true), 1);
    // Checked before another frame runs: both the jump and the callback happen inside the cancel
    // call itself.
    EXPECT_TRUE(sameBits(pack(rt->anchoredPosition), pack(Vec3(100, 0, 0))));
    EXPECT_EQ(done, 1);
    run(80);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sameBits(pack(rt->anchoredPosition), pack(Vec3(100, 0, 0))));
}

INSTANTIATE_TEST_SUITE_P(TweenCancels, TweenCancelTest, ::testing::ValuesIn(kCancelWays),
                         [](const ::testing::TestParamInfo<CancelWay>& info) { return info.param.name; });

TEST_F(TweenTest, CancelTargetTakesEveryTweenOfTheObjectOnly) {
    SceneObject& a = make("A");
    auto* group = a.addComponent<CanvasGroup>();
    SceneObject& b = make("B");
    tween::moveLocal(a.transform, {1, 1, 1}, 1);
    tween::alpha(*group, 0, 1);
    // A delayed call moves nothing, so it belongs to an object only through target. Without that
    // cancelTarget would not find it.
    tween::delayedCall(1, [] {}).target(a);
    tween::moveLocal(b.transform, {1, 1, 1}, 1);
    EXPECT_TRUE(tween::isTweening(a));
    EXPECT_TRUE(tween::isTweening(*group));
    // One tween on the Transform, one on a component and one merely tied to the object: the object
    // stands for all three.
    EXPECT_EQ(tween::cancelTarget(a), 3);
    EXPECT_FALSE(tween::isTweening(a));
    EXPECT_FALSE(tween::isTweening(*group));
    EXPECT_TRUE(tween::isTweening(b));
    EXPECT_EQ(tween::cancelAll(), 1);
    EXPECT_EQ(tween::count(), 0);
}

TEST_F(TweenTest, CancellingAndIdsApplyToEveryTweenWithTheId) {
    Transform& t = make().transform;
    tween::moveLocalX(t, 1, 1).setId(3);
    tween::moveLocalY(t, 1, 1).setId(3);
    // Another id on the same Transform, so cancelling by id must not turn into cancelling by
    // target.
    tween::moveLocalZ(t, 1, 1).setId(4);
    run(5);
    EXPECT_EQ(tween::cancel(3), 2);
    EXPECT_FALSE(tween::isTweening(3));
    EXPECT_TRUE(tween::isTweening(4));
    EXPECT_FALSE(tween::isTweening(0)) << "tweens without an id have none, not 0";
}

struct LoopCompleteCase {
    const char* name;
    int loops;
    LoopType type;
    float expectedX; // from 0 towards 10
};

TEST_F(TweenTest, CompletingALoopingTweenJumpsToItsFinalValue) {
    // An even number of ping-pong loops ends back at 0 and an odd one at 10. Three incremental
    // loops add 10 each and end at 30. An endless tween has no last loop, so it goes to its end
    // value.
    const LoopCompleteCase cases[] = {
        {"PingPongTwice", 2, LoopType::PingPong, 0},     {"PingPongThrice", 3, LoopType::PingPong, 10},
        {"RestartTwice", 2, LoopType::Restart, 10},      {"IncrementalThrice", 3, LoopType::Incremental, 30},
        {"EndlessPingPong", -1, LoopType::PingPong, 10},
    };
    for (const LoopCompleteCase& c : cases) {
        Transform& t = make(c.name).transform;
        int done = 0;
        TweenHandle h = tween::moveLocalX(t, 10, 1).loops(c.loops, c.type).onComplete([&] { ++done; });
        // Still in the first loop, so the final value has to be worked out from the loop count and
        // not from the loop it is in.
        run(10);
        h.cancel(true);
        EXPECT_EQ(t.localPosition().x, c.expectedX) << c.name;
        EXPECT_EQ(done, 1) << c.name;
    }
}

// ---------------------------------------------------------------- callbacks

TEST_F(TweenTest, CompletionCallbackRunsOnceOnTheLastFrame) {
    Transform& t = make().transform;
    std::vector<int> calls;
    int frame = 0;
    // 0.5 s is 30 frames. By the time the callback runs the end value is set and the tween is out
    // of the count, so game code can start a new one from a settled state.
    tween::moveLocalX(t, 2, 0.5f).onComplete([&] {
        calls.push_back(frame);
        EXPECT_EQ(t.localPosition().x, 2.0f);
        EXPECT_EQ(tween::count(), 0) << "still counted inside its own callback";
    });
    for (frame = 1; frame <= 120; ++frame)
        world.frame(kFrame);
    EXPECT_EQ(calls, std::vector<int>{30});
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    Transform& t = make().transform;
    int done = 0;
    float lowest = 1e9f, highest = -1e9f;
    TweenHandle h = tween::moveLocalX(t, 1, 0.25f).loops(-1, LoopType::PingPong).onComplete([&] { ++done; });
    // 5 s, or 20 loops of 15 frames: plenty to reach both ends and to show a completion that
    // should not come.
    for (int i = 0; i < 300; ++i) {
        run(1);
        lowest = std::min(lowest, t.localPosition().x);
        highest = std::max(highest, t.localPosition().x);
    }
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(h.isActive());
    EXPECT_LT(lowest, 0.05f);
    EXPECT_GT(highest, 0.95f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GE(lowest, 0.0f);
}

TEST_F(TweenTest, CallbackThatStartsAndCancelsTweensWaitsForTheNextPass) {
    Transform& cancelled = make("Cancelled").transform;
    Transform& started = make("Started").transform;
    TweenHandle fresh;
    // Made first, so it runs first in the pass. Inside it one tween is added and another, still to
    // be ticked in that pass, is taken away.
    tween::delayedCall(0, [&] {
        fresh = tween::moveLocalX(started, 1, 1).ease(Ease::Linear);
        EXPECT_EQ(tween::cancel(2), 1);
    });
    // After the call in the pass, so the cancel reaches it before it ticks.
    tween::moveLocalX(cancelled, 1, 1).ease(Ease::Linear).setId(2);
    run(1);
    EXPECT_EQ(cancelled.localPosition().x, 0.0f);
    EXPECT_EQ(started.localPosition().x, 0.0f) << "a tween made in the pass ran in it";
    EXPECT_TRUE(fresh.isActive());
    // Only the new tween is left: the call has fired and the other is cancelled.
    EXPECT_EQ(tween::count(), 1);
    run(1);
    // One unit per second over a single frame: its time starts with the pass after the one that
    // made it.
    EXPECT_NEAR(started.localPosition().x, kFrame, 1e-6f);
    EXPECT_EQ(cancelled.localPosition().x, 0.0f);
}

TEST_F(TweenTest, CompletionCanChainTheNextTweenOnTheSameTarget) {
    RectTransform& rt = *make("Panel").addComponent<RectTransform>();
    bool shown = false;
    tween::moveAnchored(rt, {0, 300, 0}, 0.25f).onComplete([&] {
        shown = true;
        // Started on the same target from inside the callback of the tween that is ending. The old
        // one must not write or cancel anything afterwards.
        tween::moveAnchored(rt, {-2000, 0, 0}, 0.25f).delay(0.25f);
    });
    run(15);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sameBits(pack(rt.anchoredPosition), pack(Vec3(0, 300, 0))));
    // 0.25 s of delay and 0.25 s of motion are 30 frames, with one to spare for rounding.
    run(31);
    EXPECT_TRUE(sameBits(pack(rt.anchoredPosition), pack(Vec3(-2000, 0, 0))));
    EXPECT_EQ(tween::count(), 0);
}

// ---------------------------------------------------------------- destroyed targets

struct DestroyWay {
    const char* name;
    bool objectGoes; // or only the panel component
    std::function<void(World&, SceneObject& parent, SceneObject& obj, RectTransform& rt)> destroy;
};

// Destroying the parent takes the panel with it. Removing just the component leaves the object
// alive, and with it the tweens that hang on its Transform.
const DestroyWay kDestroyWays[] = {
    {"Object", true, [](World& w, SceneObject&, SceneObject& o, RectTransform&) { w.destroy(o); }},
    {"ObjectImmediately", true,
     [](World& w, SceneObject&, SceneObject& o, RectTransform&) { w.destroyImmediate(o); }},
    {"Parent", true, [](World& w, SceneObject& p, SceneObject&, RectTransform&) { w.destroy(p); }},
    {"Component", false, [](World& w, SceneObject&, SceneObject&, RectTransform& rt) { w.destroy(rt); }},
};

void PrintTo(const DestroyWay& c, std::ostream* os) {
    *os << c.name;
}

class TweenDestroyTest : public TweenTest, public ::testing::WithParamInterface<DestroyWay> {};

TEST_P(TweenDestroyTest, KillsItsTweensQuietly) {
    SceneObject& parent = make("Parent");
    SceneObject& obj = world.createObject("Panel", &parent.transform);
    RectTransform& rt = *obj.addComponent<RectTransform>();
    int panelDone = 0, moveDone = 0, valueDone = 0, callDone = 0, calls = 0;
    // Two tweens belong to the component, this one and the delayed call, and two to the object,
    // the local move and the value. That split is what the Component case checks.
    tween::moveAnchored(rt, {5, 5, 5}, 1).onComplete([&] { ++panelDone; });
    tween::moveLocal(obj.transform, {5, 5, 5}, 1).onComplete([&] { ++moveDone; });
    tween::value(0, 1, 1, [](float) {}).target(obj).onComplete([&] { ++valueDone; });
    tween::delayedCall(1, [&] { ++calls; }).target(rt).onComplete([&] { ++callDone; });
    run(10);
    // Read only if the object survives. In the other cases it points at something that is gone.
    Transform* t = &obj.transform;
    GetParam().destroy(world, parent, obj, rt);
    // The tweens had 50 frames left, so 80 would bring out any callback that was still to come.
    run(80);
    EXPECT_EQ(panelDone, 0);
    EXPECT_EQ(callDone + calls, 0);
    if (GetParam().objectGoes) {
        EXPECT_EQ(moveDone + valueDone, 0);
    } else {
        EXPECT_EQ(moveDone, 1);
        EXPECT_EQ(valueDone, 1);
        EXPECT_TRUE(sameBits(pack(t->localPosition()), pack(Vec3(5))));
    }
    EXPECT_EQ(tween::count(), 0);
}

INSTANTIATE_TEST_SUITE_P(TweenDestroys, TweenDestroyTest, ::testing::ValuesIn(kDestroyWays),
                         [](const ::testing::TestParamInfo<DestroyWay>& info) { return info.param.name; });

TEST_F(TweenTest, TargetDestroyedByACallbackInTheSamePass) {
    SceneObject& doomed = make("Doomed");
    Ref<SceneObject> ref(doomed);
    // Made before the two tweens on the object, so it destroys their target in the first pass,
    // before either has ticked. They have to notice that and not touch it.
    tween::delayedCall(0, [&] { world.destroyImmediate(*ref); });
    int done = 0;
    tween::punchScale(doomed.transform, Vec3(1), 1).onComplete([&] { ++done; });
    tween::path(doomed.transform, {{1, 0, 0}}, 1).onComplete([&] { ++done; });
    run(60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tween::count(), 0);
}

struct Cleaner : Component {
    int* cancelled = nullptr;
    // Runs while the object is being destroyed, when its tweens still have to be there to be found
    // and cancelled.
    void onDestroy() override { *cancelled = tween::cancelTarget(object()); }
};

TEST_F(TweenTest, TargetCanCancelItsTweensAsItIsDestroyed) {
    SceneObject& o = make();
    // -1 tells a hook that did not run from one that ran and found nothing.
    int cancelled = -1;
    o.addComponent<Cleaner>()->cancelled = &cancelled;
    tween::moveLocal(o.transform, {1, 1, 1}, 1);
    tween::scale(o.transform, 2, 1);
    run(5);
    world.destroy(o);
    run(1);
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(tween::count(), 0);
}

TEST_F(TweenTest, NewCrossFadeStopsTheRunningOne) {
    auto* img = make("Splash").addComponent<Image>();
    img->rendererAlpha = 0;
    int fadeInDone = 0, fadeOutDone = 0;
    tween::crossFadeAlpha(*img, 1, 1).onComplete([&] { ++fadeInDone; });
    auto* other = make("Other").addComponent<Image>();
    tween::crossFadeAlpha(*other, 0, 1);
    run(30);
    float reached = img->rendererAlpha;
    // Crossfades are even unless told otherwise: half a second into one from 0 to 1 gives 0.5.
    EXPECT_NEAR(reached, 0.5f, 1e-3f);
    // Starts from the 0.5 reached, so after 15 of its 30 frames it stands at 0.25. The first fade
    // is dropped without its callback.
    tween::crossFadeAlpha(*img, 0, 0.5f).onComplete([&] { ++fadeOutDone; });
    run(15);
    EXPECT_NEAR(img->rendererAlpha, 0.25f, 1e-3f) << "the fade in is still pulling";
    run(60);
    EXPECT_EQ(img->rendererAlpha, 0.0f);
    EXPECT_EQ(fadeInDone, 0);
    EXPECT_EQ(fadeOutDone, 1);
    EXPECT_EQ(other->rendererAlpha, 0.0f) << "another graphic's fade was stopped";
    EXPECT_EQ(img->color.a, 1.0f);
}

TEST_F(TweenTest, CancelPathsLeavesTheObjectsOtherTweens) {
    Transform& t = make().transform;
    tween::path(t, {{1, 0, 0}, {2, 0, 0}}, 1);
    // Still waiting in its delay when the paths are cancelled, and it counts all the same.
    tween::path(t, {{0, 5, 0}}, 1).delay(1);
    tween::scale(t, 2, 1);
    run(30);
    // Two paths go and the scale stays. The scale tween needs 30 more frames and must reach 2,
    // while the position may not move again.
    EXPECT_EQ(tween::cancelPaths(t.object()), 2);
    Vec3 at = t.localPosition();
    run(60);
    EXPECT_EQ(t.localPosition(), at);
    EXPECT_EQ(t.localScale(), Vec3(2));
}

// ---------------------------------------------------------------- loops

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float endX; // from 0 towards 1
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, EndsWhereItsLoopsTakeIt) {
    const LoopCase& c = GetParam();
    Transform& t = make().transform;
    std::vector<int> doneOn;
    int frame = 0;
    tween::moveLocalX(t, 1, 0.25f).ease(Ease::InOutCubic).loops(c.loops, c.type).onComplete([&] {
        doneOn.push_back(frame);
    });
    // Each loop lasts 0.25 s, or 15 frames, so three loops have to complete on frame 45 exactly,
    // with no frame lost between loops.
    for (frame = 1; frame <= 15 * c.loops + 30; ++frame)
        world.frame(kFrame);
    EXPECT_EQ(t.localPosition().x, c.endX);
    EXPECT_EQ(doneOn, std::vector<int>{15 * c.loops});
}

// Restart ends at the end value however often it runs. Ping-pong depends on whether the count is
// odd or even, and incremental adds 1 for each loop.
const LoopCase kLoops[] = {
    {"Once", 1, LoopType::Restart, 1},
    {"RestartTwice", 2, LoopType::Restart, 1},
    {"PingPongTwice", 2, LoopType::PingPong, 0},
    {"PingPongThrice", 3, LoopType::PingPong, 1},
    {"IncrementalThrice", 3, LoopType::Incremental, 3},
};

INSTANTIATE_TEST_SUITE_P(TweenLoops, TweenLoopTest, ::testing::ValuesIn(kLoops),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

TEST_F(TweenTest, PingPongPlaysTheSecondLoopBackwards) {
    Transform& t = make().transform;
    tween::moveLocalX(t, 1, 0.5f).ease(Ease::Linear).loops(2, LoopType::PingPong);
    run(15);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    // Frame 45 of 60 is half way through the way back, at the same 0.5 as frame 15. Only the step
    // after it tells the two directions apart.
    run(30);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    float before = t.localPosition().x;
    run(1);
    EXPECT_LT(t.localPosition().x, before);
    // 15 + 30 + 1 + 14 = 60 frames, the end of the second loop, which has to be exactly the start
    // value.
    run(14);
    EXPECT_EQ(t.localPosition().x, 0.0f);
}

TEST_F(TweenTest, RestartJumpsBackToTheStart) {
    Transform& t = make().transform;
    tween::moveLocalX(t, 1, 0.5f).ease(Ease::Linear).loops(3, LoopType::Restart);
    run(45); // half way through the second loop
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
}

// ---------------------------------------------------------------- shapes

std::vector<Vec3> shakeRun(World& world, uint64_t seed) {
    // Seeded before the tween is made, so that all the random numbers it draws come from this
    // seed.
    Random::seed(seed);
    SceneObject& o = world.createObject("Shaken");
    o.transform.setLocalPosition({1, 2, 3});
    tween::shakePosition(o.transform, 0.5f, {0.5f, 0.25f, 0}, 12, 90);
    std::vector<Vec3> seen;
    // The shake lasts 30 frames. The ten after it make sure the last sample is the resting
    // position.
    for (int i = 0; i < 40; ++i) {
        world.frame(kFrame);
        seen.push_back(o.transform.localPosition());
    }
    return seen;
}

TEST_F(TweenTest, ShakeRepeatsForASeedAndStaysWithinItsStrength) {
    std::vector<Vec3> a = shakeRun(world, 1234);
    std::vector<Vec3> b = shakeRun(world, 1234);
    std::vector<Vec3> c = shakeRun(world, 99);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float early = 0, late = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        Vec3 off = a[i] - Vec3(1, 2, 3);
        EXPECT_LE(std::fabs(off.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(off.y), 0.25f + 1e-5f);
        EXPECT_EQ(a[i].z, 3.0f) << "an axis without strength moved";
        // Compares the first third of the shake with the last third. The frames between them and
        // those after the end are left out.
        if (i < 10)
            early = std::max(early, glm::length(off));
        else if (i >= 20 && i < 30)
            late = std::max(late, glm::length(off));
    }
    EXPECT_GT(early, 0.15f);
    EXPECT_LT(late, early) << "the shake did not fade out";
    EXPECT_TRUE(sameBits(pack(a.back()), pack(Vec3(1, 2, 3))));
}

struct PunchCase {
    float elasticity;
    bool swingsBack;
};

TEST_F(TweenTest, PunchKnocksAlongItsVectorAndSwingsBackByElasticity) {
    for (PunchCase c : {PunchCase{0.0f, false}, PunchCase{1.0f, true}}) {
        Transform& t = make().transform;
        tween::punchPosition(t, {0, 2, 0}, 1, 5, c.elasticity);
        float most = 0, least = 0;
        // One frame more than the 60 of the punch, so that the last sample is back at rest.
        for (int i = 0; i < 61; ++i) {
            run(1);
            EXPECT_EQ(t.localPosition().x, 0.0f);
            most = std::max(most, t.localPosition().y);
            least = std::min(least, t.localPosition().y);
        }
        // Of a knock of 2 at least 1.6 has to arrive. With elasticity 0 it must not swing below
        // the start, with 1 it has to go beyond -1 on the other side.
        EXPECT_GT(most, 1.6f) << c.elasticity;
        if (c.swingsBack)
            EXPECT_LT(least, -1.0f);
        else
            EXPECT_GE(least, 0.0f);
        EXPECT_EQ(t.localPosition(), Vec3(0));
    }
}

// ---------------------------------------------------------------- paths

TEST_F(TweenTest, PathMovesAtEvenSpeedAndTurnsAlongIt) {
    Transform& t = make().transform;
    // The two legs are 20 units in 2 s, so 10 a second: 5 along x after 30 frames, and 15 after
    // 90, which is 5 into the second leg. The object has to face along the leg it is on.
    tween::path(t, {{10, 0, 0}, {10, 0, 10}}, 2, {PathType::Linear, true});
    run(30);
    EXPECT_TRUE(near(pack(t.position()), pack(Vec3(5, 0, 0)), 1e-3f));
    EXPECT_TRUE(near(pack(t.forward()), pack(Vec3(1, 0, 0)), 1e-4f));
    run(60);
    EXPECT_TRUE(near(pack(t.position()), pack(Vec3(10, 0, 5)), 1e-3f));
    EXPECT_TRUE(near(pack(t.forward()), pack(Vec3(0, 0, 1)), 1e-4f));
    run(30);
    EXPECT_TRUE(sameBits(pack(t.position()), pack(Vec3(10, 0, 10))));
}

float distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    // Projects p onto the line and clamps to the segment's two ends. a and b must differ, or this
    // divides zero by zero.
    float f = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + f * ab));
}

TEST_F(TweenTest, CatmullRomPathCurvesThroughEveryWaypoint) {
    Transform& t = make().transform;
    const Vec3 a(0), b(5, 0, 5), c(10, 0, 0), d(10, 0, 10);
    tween::path(t, {b, c, d}, 3, {PathType::CatmullRom});
    // The closest it comes to each inner waypoint, and the farthest it strays from the straight
    // lines between them.
    float nearB = 1e9f, nearC = 1e9f, offCorners = 0;
    for (int i = 0; i < 180; ++i) {
        run(1);
        Vec3 p = t.position();
        nearB = std::min(nearB, glm::length(p - b));
        nearC = std::min(nearC, glm::length(p - c));
        float offPolyline =
            std::min({distanceToSegment(p, a, b), distanceToSegment(p, b, c), distanceToSegment(p, c, d)});
        offCorners = std::max(offCorners, offPolyline);
    }
    // The legs are about 24 units over 180 frames, more than 0.13 a frame, so a sample can miss
    // the waypoint by some of that even if the curve goes right through it.
    EXPECT_LT(nearB, 0.15f);
    EXPECT_LT(nearC, 0.15f);
    EXPECT_GT(offCorners, 0.3f) << "that was the straight path";
    EXPECT_TRUE(sameBits(pack(t.position()), pack(d)));
}

TEST_F(TweenTest, LocalPathFollowsTheParent) {
    SceneObject& parent = make("Bus");
    parent.transform.setLocalPosition({100, 0, 0});
    parent.transform.setLocalRotation(eulerDegrees({0, 90, 0}));
    SceneObject& door = world.createObject("Door", &parent.transform);
    // With the last option set the waypoints are in the parent's space. Read as world positions
    // they would take the door about 100 units away from its parent.
    tween::path(door.transform, {{1, 0, 0}, {1, 1, 0}}, 0.5f, {PathType::Linear, false, true})
        .loops(2, LoopType::PingPong);
    run(30);
    EXPECT_TRUE(near(pack(door.transform.localPosition()), pack(Vec3(1, 1, 0)), 1e-5f));
    run(30);
    EXPECT_TRUE(sameBits(pack(door.transform.localPosition()), pack(Vec3(0))));
}

// ---------------------------------------------------------------- rotations and world moves

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
    Transform& t = make().transform;
    // 350 degrees is 10 the other way, so half way is at -5, which reads as 355. The long way
    // round would pass 175.
    tween::rotateLocal(t, Vec3(0, 350, 0), 1).ease(Ease::Linear);
    run(30);
    EXPECT_NEAR(degreesBetween(t.localRotation(), Quat(1, 0, 0, 0)), 5.0f, 0.05f);
    EXPECT_NEAR(t.localEulerAngles().y, 355.0f, 0.05f);
    run(30);
    // The exact comparison looks at signs too, so it has to end on the quaternion asked for and
    // not on its negative.
    EXPECT_TRUE(sameBits(pack(t.localRotation()), pack(eulerDegrees({0, 350, 0}))));
}

TEST_F(TweenTest, WorldMoveUnderATurnedScaledParent) {
    SceneObject& parent = make("Parent");
    parent.transform.setLocalPosition({100, 0, -4});
    parent.transform.setLocalRotation(eulerDegrees({0, 90, 0}));
    parent.transform.setLocalScale(Vec3(2));
    SceneObject& child = world.createObject("Child", &parent.transform);
    // The target is a world position. Under this parent it is the local position (-3.5, 1, -49.5):
    // the offset (-99, 2, 7) turned back by 90 degrees and halved.
    tween::move(child.transform, {1, 2, 3}, 0.5f);
    run(30);
    EXPECT_TRUE(near(pack(child.transform.position()), pack(Vec3(1, 2, 3)), 1e-4f));
}

// ---------------------------------------------------------------- handles and worlds

TEST_F(TweenTest, SettersOnAnEndedTweenDoNothing) {
    Transform& t = make().transform;
    TweenHandle h = tween::moveLocalX(t, 1, 0);
    run(1);
    ASSERT_FALSE(h.isActive());
    // The handle still exists but its tween is gone, so the setters must neither fail nor bring it
    // back to life.
    h.loops(5).delay(1).ease(Ease::InBack).setId(9).onComplete([] { FAIL() << "ran on an ended tween"; });
    run(10);
    EXPECT_FALSE(h.isActive());
    EXPECT_FALSE(tween::isTweening(9));
    EXPECT_EQ(t.localPosition().x, 1.0f);
    // A handle that was not given a tween can be asked and cancelled like an ended one.
    EXPECT_FALSE(TweenHandle().isActive());
    EXPECT_FALSE(TweenHandle().cancel());
}

TEST(TweenWorldTest, TweensDoNotOutliveTheirWorld) {
    int fired = 0;
    // An optional builds the second world in the same storage, so both have one address. Tweens
    // looked up by the address of their world alone would turn up in the wrong one.
    std::optional<World> w;
    w.emplace();
    const World* first = &*w;
    SceneObject& o = w->createObject("A");
    TweenHandle move = tween::moveLocalX(o.transform, 5, 1);
    tween::delayedCall(0.05f, [&] { ++fired; });
    EXPECT_EQ(tween::count(), 2);
    // Starting the first tween set the system up, and installing it again returns that same one.
    EXPECT_EQ(TweenSystem::find(*w), &TweenSystem::install(*w));

    w.reset();
    w.emplace();
    ASSERT_EQ(&*w, first) << "the test wants the new world where the old one was";
    // A new world has no tween system until something asks for one, and asking for the count does
    // not make one.
    EXPECT_EQ(TweenSystem::find(*w), nullptr);
    EXPECT_EQ(tween::count(), 0);
    // The handle comes from the first world and must not match anything in the second.
    EXPECT_FALSE(move.isActive());
    EXPECT_FALSE(move.cancel());
    for (int i = 0; i < 30; ++i)
        w->frame(kFrame);
    EXPECT_EQ(fired, 0);

    // The second world gets its own system on its first tween and works as usual.
    tween::delayedCall(0, [&] { ++fired; });
    w->frame(kFrame);
    EXPECT_EQ(fired, 1);
}

TEST(TweenWorldTest, NestedWorldsKeepTheirOwnTweens) {
    World outer;
    int outerDone = 0, innerDone = 0;
    tween::delayedCall(0.1f, [&] { ++outerDone; });
    {
        // From here the tween functions act on the inner world. The outer one's tween is neither
        // counted nor advanced.
        World inner;
        EXPECT_EQ(tween::count(), 0);
        tween::delayedCall(0, [&] { ++innerDone; });
        inner.frame(kFrame);
        EXPECT_EQ(innerDone, 1);
    }
    // With the inner world gone the outer one is current again, its call still waiting for the 0.1
    // s, or 6 frames, that it has not had.
    EXPECT_EQ(tween::count(), 1);
    for (int i = 0; i < 6; ++i)
        outer.frame(kFrame);
    EXPECT_EQ(outerDone, 1);
}

TEST(TweenWorldTest, NothingToFindWithoutAWorld) {
    // Uses no fixture, since the fixture would bring a world along. Counting, cancelling and
    // asking have to answer with nothing instead of failing.
    ASSERT_FALSE(World::exists());
    EXPECT_EQ(tween::count(), 0);
    EXPECT_EQ(tween::cancel(1), 0);
    EXPECT_FALSE(tween::isTweening(1));
}

// ---------------------------------------------------------------- interface types

TEST(TweenUiTypesTest, RegisteredWithTheirFields) {
    registerUiTypes();
    // Called twice on purpose: registering the same types again has to do no harm.
    registerUiTypes();
    World world;
    LoadContext ctx;
    // Makes a component by its registered name and loads fields from JSON, the way stored data
    // would. It uses EXPECT and returns null, because gtest's ASSERT only works in functions that
    // return nothing.
    auto load = [&](const char* type, std::vector<std::pair<const char*, nlohmann::json>> fields) {
        const TypeInfo* info = Registry::get().find(type);
        EXPECT_NE(info, nullptr) << type;
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type needs.
        if (!info) return static_cast<Component*>(nullptr);
        Component* c = world.createObject(type).addComponent(*info);
        for (auto& [name, value] : fields) {
            const FieldInfo* f = info->findField(name);
            EXPECT_NE(f, nullptr) << type << "." << name;
            if (f) f->load(*c, value, ctx);
        }
        return c;
    };

    auto* rt = dynamic_cast<RectTransform*>(
        load("RectTransform",
             {{"anchoredPosition", {-2000, 0, 0}}, {"sizeDelta", {320, 64}}, {"anchorMin", {0, 1}}}));
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchoredPosition, Vec3(-2000, 0, 0));
    EXPECT_EQ(rt->sizeDelta, Vec2(320, 64));
    EXPECT_EQ(rt->anchorMin, Vec2(0, 1));
    // Fields that were not in the JSON keep their defaults.
    EXPECT_EQ(rt->anchorMax, Vec2(0.5f, 0.5f));
    EXPECT_EQ(rt->pivot, Vec2(0.5f, 0.5f));

    auto* img = dynamic_cast<Image*>(
        load("Image",
             {{"color", "#FF000080"}, {"fillAmount", 0.25}, {"fillMethod", 2}, {"fillClockwise", false}}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->color.r, 1.0f);
    // The last pair of hex digits is alpha: 80 is 128 of 255.
    EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(img->fillAmount, 0.25f);
    EXPECT_EQ(img->fillMethod, Image::FillMethod::Radial360);
    EXPECT_FALSE(img->fillClockwise);

    auto* text =
        dynamic_cast<Text*>(load("Text", {{"text", "FARE 2.50"}, {"fontSize", 40}, {"color", {0, 0, 0}}}));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "FARE 2.50");
    EXPECT_EQ(text->fontSize, 40.0f);
    // A colour of three numbers is opaque: the missing alpha becomes 1.
    EXPECT_EQ(text->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(text->alignment, Text::TextAlign::Left);

    auto* group = dynamic_cast<CanvasGroup*>(load("CanvasGroup", {{"alpha", 0.5}, {"interactable", false}}));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
}

// An interface element is placed by its anchored position: local moves, local path
// tweens and position punches go there, and its Transform is left alone.
TEST_F(TweenTest, LocalMovesOfAnInterfaceElementMoveItsAnchoredPosition) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> start;
        Vec3 end;
    };
    PathOptions local;
    // Makes the waypoints local, which is what sends them to the anchored position.
    local.local = true;
    const Case cases[] = {
        {"moveLocal",
         [](SceneObject& o) {
             tween::moveLocal(o.transform, {5, 6, 0}, 1);
         },
         {5, 6, 0}},
        {"moveLocalY", [](SceneObject& o) { tween::moveLocalY(o.transform, 0, 1); }, {10, 0, 0}},
        {"path",
         [&](SceneObject& o) {
             tween::path(o.transform, {{10, 40, 0}, {10, 0, 0}}, 1, local);
         },
         {10, 0, 0}},
        {"punch",
         [](SceneObject& o) {
             tween::punchPosition(o.transform, {0, 30, 0}, 1);
         },
         {10, -1000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = make();
        auto* rt = o.addComponent<RectTransform>();
        rt->anchoredPosition = {10, -1000, 0};
        // Unlike the anchored position and unlike zero, so any write to the Transform shows in the
        // last check.
        o.transform.setLocalPosition({1, 2, 3});
        c.start(o);
        run(20);
        // Looked at a third of the way. The punch ends where it began, so its end alone would not
        // show that it ran.
        EXPECT_NE(rt->anchoredPosition, Vec3(10, -1000, 0)) << "it never moved";
        run(60);
        EXPECT_NEAR(glm::length(rt->anchoredPosition - c.end), 0, 1e-3);
        EXPECT_EQ(o.transform.localPosition(), Vec3(1, 2, 3));
    }
    // Anything else still moves its Transform.
    SceneObject& plain = make("Plain");
    // Without a RectTransform the same call writes to the Transform, so the choice depends on the
    // object and not on the tween function.
    tween::moveLocalY(plain.transform, 4, 1);
    run(70);
    EXPECT_FLOAT_EQ(plain.transform.localPosition().y, 4);
}

} // namespace
} // namespace bl
