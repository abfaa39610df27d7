// The menu effects on small scenes of their own: the showcase camera's glide, the
// bobbing loops, the turn that runs with the clock stopped, the blinking and the
// pulsing buttons, the typewriter captions and the full-screen fades.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menus/BubbleFast.h"
#include "menus/ButtonEffect.h"
#include "menus/CamLerp.h"
#include "menus/Temporary.h"
#include "menus/Typing.h"
#include "menus/Typing1.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "results/MenuSceneFixture.h"

namespace bl::test {
namespace {

using nlohmann::json;

// Each test describes its scene in JSON and steps the world by hand, so the times it checks are
// the world's and not those of the machine running it.
class EffectsTest : public MenuSceneFixture {
protected:
    // Opens a scene made of these root objects.
    void openObjects(json objects) {
        world->scenes().addSceneSource("Effects", {{"objects", std::move(objects)}});
        open("Effects");
    }
    // Game time, which stops at time scale 0; realNow() goes on regardless.
    double now() { return world->clock().time; }
    double realNow() { return world->clock().unscaledTime; }
    // Frames for this many seconds of real time.
    void runFor(double seconds) { frame(int(std::lround(seconds / kMenuFrame))); }
    // Returns whatever object of the type is found first, so it suits scenes holding one of it.
    // With none it would dereference null.
    template <typename T> T& only() { return *world->findObjectOfType<T>(true); }
};

// Entries of extra are laid over the object last, so they can add a position or children and would
// also replace the name or components.
json obj(const std::string& name, json components = json::array(), json extra = json::object()) {
    json o = {{"name", name}, {"components", std::move(components)}};
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
// The dot product of two rotations is the cosine of half their angle, hence the factor 2. Its sign
// is dropped because q and -q are the same rotation, and it is held to 1 because rounding above
// that would make acos return NaN.
float angleBetween(Quat a, Quat b) { return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b))))); }

// ------------------------------------------------------------------ showcase camera

class CamLerpTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // A, B and C are points 0, 1 and 2 in child order. The camera starts away from all three,
        // with a turn unlike theirs.
        openObjects(json::array(
            {obj("Points", json::array(),
                 {{"children", json::array({{{"name", "A"}, {"position", {0, 2, 12}}, {"rotation", {0, 180, 0}}},
                                            {{"name", "B"}, {"position", {12, 3, 0}}, {"rotation", {10, 270, 0}}},
                                            {{"name", "C"}, {"position", {-8, 6, -8}}, {"rotation", {25, 45, 0}}}})}}),
             obj("Cam", json::array({{{"type", "CamLerp"}, {"parent", "Points"}}}),
                 {{"position", {20, 10, 20}}, {"rotation", {30, 200, 0}}})}));
        frame();
    }
    CamLerp& cam() { return only<CamLerp>(); }
    Transform& point(const std::string& n) { return at("Points/" + n)->transform; }
};

TEST_F(CamLerpTest, PressesStayWithinTheShowcasePoints) {
    EXPECT_EQ(cam().currentPoint(), 0);
    // Already at the first point, so the press must not wrap round to the last.
    cam().OnPrevious();
    EXPECT_EQ(cam().currentPoint(), 0);
    std::vector<int> after;
    for (int i = 0; i < 3; ++i) {
        cam().OnNext();
        after.push_back(cam().currentPoint());
    }
    // The third press finds no further point and stays on 2.
    EXPECT_EQ(after, (std::vector<int>{1, 2, 2}));
    cam().OnPrevious();
    cam().OnPrevious();
    // One press more than the way back from 2 needs, so the last one meets the lower end.
    cam().OnPrevious();
    EXPECT_EQ(cam().currentPoint(), 0);
}

TEST_F(CamLerpTest, GlideArrivesOnThePointWhenItsTimeIsUpAndStaysThere) {
    cam().OnNext();
    // Taken before a frame runs, as the place the glide sets out from.
    const Vec3 start = cam().transform().position();
    const Vec3 goal = point("B").position();
    // Each frame closes a growing part of the gap: the first frames move it a little,
    // each further than the one before.
    frame();
    const float step1 = distance(start, cam().transform().position());
    frame();
    // The distance is from the start, so the first frame's share is taken off to leave the
    // second's.
    const float step2 = distance(start, cam().transform().position()) - step1;
    EXPECT_GT(step1, 0.0f);
    EXPECT_GT(step2, step1);
    runFor(0.25);
    const float left = distance(cam().transform().position(), goal);
    // Wide limits: a good quarter of a second in, the camera must have left and not be nearly
    // there, whatever the exact curve.
    EXPECT_GT(left, 0.3f * distance(start, goal));
    EXPECT_LT(left, 0.95f * distance(start, goal));
    // The 0.25 s and the two single frames are taken off, so that exactly the glide's own length
    // has passed.
    runFor(cam().glideSeconds() - 0.25 - 2 * kMenuFrame);
    EXPECT_LT(distance(cam().transform().position(), goal), 1e-4f);
    EXPECT_LT(angleBetween(cam().transform().rotation(), point("B").rotation()), 0.01f);
    // Two further seconds would reveal a camera that overshoots or drifts once it has arrived.
    runFor(2);
    EXPECT_LT(distance(cam().transform().position(), goal), 1e-4f);
    EXPECT_LT(angleBetween(cam().transform().rotation(), point("B").rotation()), 0.01f);
}

TEST(SlerpPointsTest, TurnsAlongTheSphereAndScalesTheLength) {
    const Vec3 a(10, 0, 0), b(0, 0, 20);
    // The direction turns 45 degrees while the length goes from 10 to 20, so the middle is 15 long
    // with x and z both about 10.6. A straight line would pass through (5, 0, 10), only 11.2 long.
    const Vec3 mid = slerpPoints(a, b, 0.5f);
    EXPECT_NEAR(glm::length(mid), 15.0f, 1e-4f);
    EXPECT_NEAR(mid.x, mid.z, 1e-4f) << "halfway round the quarter turn";
    // Compared exactly, since a glide has to end on its point and not just near it.
    EXPECT_EQ(slerpPoints(a, b, 1.0f), b);
    // A share above 1 is held at the end and does not swing past it.
    EXPECT_EQ(slerpPoints(a, b, 3.0f), b);
    EXPECT_EQ(slerpPoints(a, b, 0.0f), a);
    // Opposite points still turn (not through the origin), and a point at the origin
    // moves in a line.
    EXPECT_NEAR(glm::length(slerpPoints(Vec3(5, 0, 0), Vec3(-5, 0, 0), 0.5f)), 5.0f, 1e-4f);
    // The origin has no direction to turn from, so a quarter of the way to 4 is simply 1.
    EXPECT_NEAR(glm::length(slerpPoints(Vec3(0), Vec3(4, 0, 0), 0.25f) - Vec3(1, 0, 0)), 0.0f, 1e-5f);
}

// ------------------------------------------------------------------ bobbing loops

TEST_F(EffectsTest, LoopsGoThereAndBackAfterTheirDelayAllThreeAlike) {
    json objects = json::array();
    for (const char* type : {"VerticalMovement", "VerticalRotation", "HorizontalMovement"})
        objects.push_back(obj(type, json::array({{{"type", type}, {"axis", "y"}, {"value", 2}, {"time", 1},
                                                  {"delay", 0.5}, {"easeType", "linear"}}}),
                              {{"position", {3, 0, 0}}}));
    // The widget has no delay and writes its curve with a capital letter, which must be accepted
    // like the lower-case one above.
    objects.push_back(obj("Widget", json::array({{{"type", "RectTransform"}, {"anchoredPosition", {0, 10, 0}}},
                                                  {{"type", "HorizontalMovement"}, {"axis", "x"}, {"value", 40},
                                                   {"time", 1}, {"easeType", "Linear"}}})));
    openObjects(objects);
    const double t0 = now();
    struct Sample {
        double at;
        float y;
    };
    // Delay 0.5, then 1 s legs: up to 2 and down to 0 again.
    const Sample samples[] = {{0.4, 0}, {1.0, 1}, {1.5, 2}, {2.0, 1}, {2.5, 0}, {3.0, 1}};
    // At 2.0 s, for instance, 0.5 s of delay, 1 s up and 0.5 s down have passed, which leaves the
    // object at 1.
    for (const Sample& s : samples) {
        // Runs only what is missing up to the sample's time, so rounding to whole frames does not
        // add up from one sample to the next.
        runFor(s.at - (now() - t0));
        for (const char* type : {"VerticalMovement", "VerticalRotation", "HorizontalMovement"}) {
            SCOPED_TRACE(std::string(type) + " at " + std::to_string(s.at));
            // At 2 units a second a frame of 1/60 s moves 0.033, so the tolerance allows one frame
            // of difference.
            EXPECT_NEAR(at(type)->transform.localPosition().y, s.y, 0.04f);
            EXPECT_EQ(at(type)->transform.localPosition().x, 3.0f) << "other coordinates stay";
        }
    }
    // A widget moves inside its parent's rectangle instead.
    EXPECT_NEAR(at("Widget")->getComponent<RectTransform>()->anchoredPosition.x, 40.0f, 1.5f) << "3 s: end of its third leg";
    EXPECT_EQ(at("Widget")->getComponent<RectTransform>()->anchoredPosition.y, 10.0f);
}

TEST_F(EffectsTest, LoopWithAnUnknownAxisStaysStillAndAnUnknownCurveIsALoadError) {
    openObjects(json::array({obj("Bob", json::array({{{"type", "VerticalMovement"}, {"axis", "w"}, {"value", 2}}}))}));
    // Half a second, long enough for a loop with a valid axis to have moved visibly.
    frame(30);
    EXPECT_EQ(at("Bob")->transform.localPosition(), Vec3(0));

    world->scenes().addSceneSource(
        "Bad Curve",
        {{"objects", json::array({obj("Bob", json::array({{{"type", "VerticalMovement"}, {"easeType", "Wobbly"}}}))})}});
    EXPECT_FALSE(world->scenes().loadNow("Bad Curve"));
    // The message must name the key, so that whoever edits the scene can find the bad value.
    EXPECT_NE(world->scenes().lastError().find("easeType"), std::string::npos) << world->scenes().lastError();
    world->scenes().addSceneSource(
        "Bad Index",
        {{"objects", json::array({obj("Bob", json::array({{{"type", "VerticalMovement"}, {"easeType", 99}}}))})}});
    // A curve may also be given by number, and one beyond the known curves fails like an unknown
    // name.
    EXPECT_FALSE(world->scenes().loadNow("Bad Index"));
}

// ------------------------------------------------------------------ turn

TEST_F(EffectsTest, TurnRunsWithTheClockStoppedAndAgainOnEveryActivation) {
    // Stopped before the scene opens, so no part of the turn can come from game time.
    Time::setTimeScale(0);
    openObjects(json::array({obj("Turntable", json::array({{{"type", "HorizontalRotation"}, {"value", 90}}}))}));
    runFor(0.5);
    const float half = at("Turntable")->transform.localEulerAngles().y;
    // Wide limits again: they show only that the turn is under way and not finished, without
    // fixing its curve.
    EXPECT_GT(half, 20.0f);
    EXPECT_LT(half, 89.0f);
    runFor(0.6);
    EXPECT_NEAR(at("Turntable")->transform.localEulerAngles().y, 90.0f, 0.01f);

    SceneObject& t = *at("Turntable");
    t.setActive(false);
    // Turned back while inactive. Otherwise the old 90 degrees would satisfy the last check even
    // if activation started nothing.
    t.transform.setLocalRotation(Quat(1, 0, 0, 0));
    t.setActive(true);
    runFor(1.1);
    EXPECT_NEAR(t.transform.localEulerAngles().y, 90.0f, 0.01f);
    // The scale is shared state, so it is put back for what runs next.
    Time::setTimeScale(1);
}

// ------------------------------------------------------------------ buttons

TEST_F(EffectsTest, BlinkingButtonSwapsItsLooksEveryHalfSecond) {
    openObjects(json::array({obj("Button", json::array({{{"type", "ButtonEffect"}, {"B1", "Button/One"}, {"B2", "Button/Two"}}}),
                                 {{"children", json::array({{{"name", "One"}}, {{"name", "Two"}, {"active", false}}})}})}));
    const double t0 = now();
    std::vector<int> look; // 1 or 2: which one shows, sampled mid-way through each half second
    for (int i = 0; i < 5; ++i) {
        // The samples fall at 0.25, 0.75, 1.25 s and so on, in the middle of each look, where a
        // frame more or less cannot reach a swap.
        runFor(0.25 + 0.5 * i - (now() - t0));
        ASSERT_NE(shown("Button/One"), shown("Button/Two")) << "exactly one look at a time";
        look.push_back(shown("Button/One") ? 1 : 2);
    }
    EXPECT_EQ(look, (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST_F(EffectsTest, PulseRunsInRealTimeAndStopsWhenTheButtonGoes) {
    Time::setTimeScale(0);
    // The scene gives a scale of 1.3 so that the reset to 1 on activation can be seen.
    openObjects(json::array({obj("Pulse", json::array({{{"type", "BubbleFast"}}}), {{"scale", {1.3, 1.3, 1.3}}})}));
    SceneObject& p = *at("Pulse");
    EXPECT_EQ(p.transform.localScale(), Vec3(1)) << "each activation starts from scale 1";
    // The added 0.02 s is more than one frame, so the shrinking step has surely ended when it is
    // measured; the same margin carries over to the next step.
    runFor(BubbleFast::kStepSeconds + 0.02);
    EXPECT_NEAR(p.transform.localScale().x, BubbleFast::kShrink, 2e-3f);
    runFor(BubbleFast::kStepSeconds);
    EXPECT_NEAR(p.transform.localScale().x, 1.0f, 2e-3f);
    // Half a step into the next pulse, so that hiding the button interrupts a tween in mid-course.
    runFor(BubbleFast::kStepSeconds * 0.5);
    const BubbleFast& b = only<BubbleFast>();
    // The pulse keeps two tween ids, and which of them is running depends on the moment, so either
    // will do here. After hiding, both must have stopped.
    EXPECT_TRUE(tween::isTweening(b.id1) || tween::isTweening(b.id2));

    p.setActive(false);
    EXPECT_FALSE(tween::isTweening(b.id1));
    EXPECT_FALSE(tween::isTweening(b.id2));
    const Vec3 held = p.transform.localScale();
    runFor(1);
    // A tween left running would still change the scale of the hidden button.
    EXPECT_EQ(p.transform.localScale(), held);

    p.setActive(true);
    EXPECT_EQ(p.transform.localScale(), Vec3(1));
    runFor(BubbleFast::kStepSeconds + 0.02);
    EXPECT_NEAR(p.transform.localScale().x, BubbleFast::kShrink, 2e-3f);
    Time::setTimeScale(1);
}

TEST_F(EffectsTest, HidingTakesTheButtonOutOfUseAndShowingChangesNothing) {
    openObjects(json::array({obj("Offer", json::array({{{"type", "Button"}}, {{"type", "Temporary"}}}))}));
    Temporary& t = only<Temporary>();
    Button& b = *at("Offer")->getComponent<Button>();
    // OnShow() is tried on a usable button and again on one already out of use, as it must leave
    // both as they are.
    t.OnShow();
    EXPECT_TRUE(b.interactable);
    t.OnHide();
    EXPECT_FALSE(b.interactable);
    t.OnShow();
    EXPECT_FALSE(b.interactable);
}

// ------------------------------------------------------------------ typewriter

class TypingTest : public EffectsTest {
protected:
    // Distinct texts in the order they showed, with the game time each first showed.
    struct Shown {
        // The two lists run side by side: times[i] belongs to texts[i].
        std::vector<std::string> texts;
        std::vector<double> times;
    };
    // Looks at the text once after each frame and notes it only when it differs from the last one
    // noted. A text that comes and goes within one frame is missed, and the first entry is
    // whatever shows after the first frame.
    Shown watch(Text& t, double seconds) {
        Shown s;
        const double t0 = now();
        while (now() - t0 < seconds) {
            frame();
            if (s.texts.empty() || s.texts.back() != t.text) {
                s.texts.push_back(t.text);
                s.times.push_back(now() - t0);
            }
        }
        return s;
    }
    // Cuts by bytes, so it suits plain ASCII messages only. "Hi" gives "", "H", "Hi", or the
    // reverse with down set: one entry more than there are characters.
    static std::vector<std::string> prefixes(const std::string& m, bool down) {
        std::vector<std::string> out;
        for (size_t i = 0; i <= m.size(); ++i) out.push_back(m.substr(0, down ? m.size() - i : i));
        return out;
    }
};

TEST_F(TypingTest, TypesInAfterTheWaitOneCharacterAFrameAndTypesOffAgain) {
    openObjects(json::array({obj("Caption", json::array({{{"type", "Text"}, {"text", ""}}, {{"type", "Typing"}}}))}));
    frame();
    Typing& typing = only<Typing>();
    Text& text = *at("Caption")->getComponent<Text>();
    ASSERT_EQ(typing.textComp.get(), &text) << "found on its own object";
    typing.Typer("Hello World", 2);

    Shown in = watch(text, 3);
    // Two letters in one frame would leave a prefix out of the list, so this match also shows that
    // they come singly.
    EXPECT_EQ(in.texts, prefixes("Hello World", false));
    ASSERT_GE(in.times.size(), 2u);
    // Entry 0 is the empty caption and entry 1 the first letter, which has to wait out the 2 s.
    EXPECT_GE(in.times[1], 2.0 - 1e-6) << "nothing shows before the start delay";
    for (size_t i = 2; i < in.times.size(); ++i)
        EXPECT_GT(in.times[i], in.times[i - 1]) << "at most one character per frame";

    // Erasing has no call like Typer() here; its routine is started on the component itself.
    typing.startRoutine(typing.TypeOff());
    Shown off = watch(text, 1);
    std::vector<std::string> expected = prefixes("Hello World", true);
    expected.erase(expected.begin()); // the whole message was already showing
    EXPECT_EQ(off.texts, expected);
}

TEST_F(TypingTest, NewMessageReplacesTheOneBeingTypedAndNoCharacterIsCutInTwo) {
    openObjects(json::array({obj("Caption", json::array({{{"type", "Text"}}, {{"type", "Typing"}}}))}));
    frame();
    Typing& typing = only<Typing>();
    Text& text = *at("Caption")->getComponent<Text>();
    typing.Typer("Hello World", 0);
    // Four frames leave the first message partly typed, so the second has something to interrupt.
    frame(4);
    typing.Typer("Größe", 0);
    Shown s = watch(text, 1);
    // Written out by hand because ö and ß take two bytes each in UTF-8. Typing by bytes would show
    // half a letter in between.
    const std::vector<std::string> expected = {"", "G", "Gr", "Grö", "Größ", "Größe"};
    ASSERT_FALSE(s.texts.empty());
    // watch() runs a frame before it first looks, so the empty caption may already be gone. Adding
    // it lets both timings match one list.
    if (s.texts.front() != "") s.texts.insert(s.texts.begin(), "");
    EXPECT_EQ(s.texts, expected);
}

TEST_F(TypingTest, PopUpCaptionHidesItsParentFourSecondsAfterTheLastCharacter) {
    openObjects(json::array({obj("Bubble", json::array(),
                                 {{"children", json::array({obj("Caption", json::array({{{"type", "Text"}},
                                                                                        {{"type", "Typing1"}}}))})}})}));
    frame();
    Typing1& typing = only<Typing1>();
    EXPECT_FLOAT_EQ(typing.typingDelay, 0.001f);
    Text& text = *at("Bubble/Caption")->getComponent<Text>();
    typing.Typer("Next stop!", 0.5);
    // The limit of 600 frames turns a caption that never finishes into a failed check and not an
    // endless loop.
    framesUntil([&] { return text.text == "Next stop!"; }, 600);
    ASSERT_EQ(text.text, "Next stop!");
    const double last = now();
    framesUntil([&] { return !at("Bubble")->activeSelf(); }, 600);
    EXPECT_FALSE(at("Bubble")->activeSelf());
    // The end is only seen at a frame's edge, so the time may be off by one frame and a little
    // rounding.
    EXPECT_NEAR(now() - last, Typing1::kShowSeconds, kMenuFrame * 1.01);
    EXPECT_EQ(text.text, "");
}

// ------------------------------------------------------------------ fades

TEST_F(EffectsTest, FadeInStartsTheNextSceneLoadingAfterOnePointOneSeconds) {
    // A slowed clock before the scene opens shows that the fade itself puts the scale back to 1.
    Time::setTimeScale(0.5f);
    openObjects(json::array(
        {obj("Curtain", json::array({{{"type", "Image"}}}), {{"id", "curtain"}, {"active", false}}),
         obj("Lead", json::array({{{"type", "FadeIn"}, {"splashImage", "#curtain"}, {"loadLevel", "Game Play"},
                                   {"time", 3}}}))}));
    const double t0 = now();
    frame();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Image& curtain = *at("Curtain")->getComponent<Image>();
    EXPECT_TRUE(curtain.object().activeSelf());
    EXPECT_LT(curtain.rendererAlpha, 0.05f);
    // Also stops once the scene has changed, in case the load starts and finishes between two
    // looks.
    framesUntil([&] { return world->scenes().loadPending() || scene() != "Effects"; }, 600);
    const double started = now() - t0;
    EXPECT_GE(started, 1.1 - 1e-6);
    EXPECT_LT(started, 1.1 + kMenuFrame + 1e-6);
    // The fade takes 3 s and loading starts at 1.1 s, so the curtain is then at about 1.1 / 3 =
    // 0.37.
    EXPECT_GT(curtain.rendererAlpha, 0.3f) << "fading";
    EXPECT_LT(curtain.rendererAlpha, 0.45f) << "and not yet opaque";
    framesUntil([&] { return scene() == scenes::GamePlay; }, 10);
    EXPECT_EQ(scene(), scenes::GamePlay);
}

TEST_F(EffectsTest, FadeOutClearsTheImageAndThenSwitchesItOff) {
    openObjects(json::array({obj("Curtain", json::array({{{"type", "Image"}}, {{"type", "FadeOut"}, {"splashImage", "Curtain"}, {"time", 0.5}}}))}));
    Image& curtain = *at("Curtain")->getComponent<Image>();
    // Half of the 0.5 s fade, so the image should be half clear; a single frame is worth about
    // 0.03.
    runFor(0.25);
    EXPECT_NEAR(curtain.rendererAlpha, 0.5f, 0.05f);
    EXPECT_TRUE(at("Curtain")->activeSelf());
    // Brings the total to 0.55 s, just past the end of the fade.
    runFor(0.3);
    EXPECT_FALSE(at("Curtain")->activeSelf());
    // The image is switched off and not destroyed, so the reference taken at the start can still
    // be read.
    EXPECT_EQ(curtain.rendererAlpha, 0.0f);
}

} // namespace
} // namespace bl::test
