/*
 * Checks a software mixer by rendering blocks straight into memory and comparing them with values
 * worked out from the clips that went in. Rendering is what makes the mixer's time pass, so the
 * tests first render a ramp or a fade and then look at the settled level; only one test leaves
 * this to a real audio callback. Later parts check the synthesized clips, WAV files written to a
 * temporary folder and loaded back, and an engine sound component that drives fake devices which
 * record its calls. The installed audio device is shared by the whole process, so every test that
 * installs one must leave none behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/EngineSound.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/World.h"
#include "platform/vehicle/BusController.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 48000;
constexpr int kClipFrames = 1000;
// Clips are kept as 16-bit samples: what comes out is the clip's value to within
// half a step of 1/32768 (and a hair of float rounding).
constexpr float k16Bit = 0.5f / 32768 + 1e-6f;

// Interleaved stereo, as render() writes it.
struct Block {
    std::vector<float> s;
    // Two samples, left and right, make one frame.
    int frames() const { return int(s.size() / 2); }
    float left(int i) const { return s[size_t(i) * 2]; }
    float right(int i) const { return s[size_t(i) * 2 + 1]; }
    float peak() const {
        float m = 0;
        for (float v : s) m = std::max(m, std::fabs(v));
        return m;
    }
    // Asks for exact zeros, not just a low level, so a glide that only comes close to zero fails.
    bool silent() const { return peak() == 0; }
};

// A call whose result is thrown away still matters: it moves voices, glides and fades on by that
// many frames.
Block render(Mixer& m, int frames) {
    Block b;
    b.s.assign(size_t(frames) * 2, 123.0f); // render must overwrite all of it
    m.render(b.s.data(), frames);
    return b;
}

// A clip whose frame i says where it is: 0.1 at the start rising to 0.7 at the end
// (under the soft clip's knee, so it comes out unchanged).
std::vector<float> rampClip(int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    // Halfway, at frame 500 of 1000, the value is 0.1 + 0.6 * 0.5 = 0.4. The last frame stays one
    // step short of 0.7, and since no two frames are equal a level tells the position.
    for (int i = 0; i < frames; ++i) s[size_t(i)] = 0.1f + 0.6f * float(i) / float(frames);
    return s;
}

// Starts every test with a fresh mixer and three mono clips: a constant for checking levels, a
// ramp for checking positions and one at full scale for driving the mix into the soft clip.
class MixerTest : public ::testing::Test {
protected:
    MixerTest() {
        m.addClip("dc", std::vector<float>(kClipFrames, 0.5f), 1);
        m.addClip("ramp", rampClip(kClipFrames), 1);
        m.addClip("full", std::vector<float>(kClipFrames, 1.0f), 1);
    }
    Mixer m{kRate};
};

// ---------------------------------------------------------------- voices

TEST_F(MixerTest, AVoiceIsHeardAndAStoppedOneGlidesToSilence) {
    int v = m.play({"dc"}, 1, true);
    ASSERT_NE(v, 0);
    EXPECT_TRUE(m.isPlaying(v));
    Block on = render(m, 512);
    // The very first frame is already at full level: a new voice starts at its volume and does not
    // glide up to it.
    for (int i = 0; i < on.frames(); ++i) {
        ASSERT_FLOAT_EQ(on.left(i), 0.5f) << i;
        ASSERT_FLOAT_EQ(on.right(i), 0.5f) << i; // mono goes to both sides
    }

    m.stop(v);
    EXPECT_FALSE(m.isPlaying(v)) << "a stopped voice reports so at once";
    // One ramp is the whole length of a stop, so the block after this one has to be exactly
    // silent.
    Block tail = render(m, m.rampFrames());
    EXPECT_GT(tail.left(0), 0) << "the stop glides out rather than cutting (a click)";
    for (int i = 1; i < tail.frames(); ++i) ASSERT_LE(tail.left(i), tail.left(i - 1)) << i;
    EXPECT_TRUE(render(m, 2048).silent());
    EXPECT_EQ(m.playingVoices(), 0);
}

TEST_F(MixerTest, UnknownClipsAndIdsAreRefusedQuietly) {
    // Ids of real voices are not 0, so play() can use 0 to say that nothing was started. The calls
    // further down show that an id nobody was given is simply ignored.
    EXPECT_EQ(m.play({"no such sound"}, 1, false), 0);
    EXPECT_FALSE(m.isPlaying(0));
    EXPECT_FALSE(m.isPlaying(12345));
    m.stop(12345);
    m.setVoiceVolume(12345, 1);
    m.setVoicePitch(12345, 2);
    EXPECT_TRUE(render(m, 256).silent());
}

struct LevelCase {
    float master, voice, expected; // expected: the dc clip's 0.5 after both
};

class Levels : public MixerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(Levels, MasterAndVoiceVolumesScaleTheOutput) {
    const LevelCase& c = GetParam();
    int v = m.play({"dc"}, 1, true);
    // Both volumes are changed before the first render, so the two glides run at the same time.
    // The block rendered next is as long as both together and ends with the level settled.
    m.setMasterVolume(c.master);
    m.setVoiceVolume(v, c.voice);
    Block glide = render(m, m.fadeFrames() + m.rampFrames());
    // Gliding, one frame never moves by more than a voice ramp step and a master
    // fade step together.
    float maxStep = 0.5f * (1.0f / float(m.rampFrames()) + 1.0f / float(m.fadeFrames())) + 1e-6f;
    // The output is 0.5 times the product of two gains that are at most 1, so one frame changes it
    // by no more than 0.5 times the sum of their steps. If a ramp took 100 frames and a fade 1000,
    // that would be 0.5 * (0.01 + 0.001) = 0.0055.
    for (int i = 1; i < glide.frames(); ++i) ASSERT_LE(std::fabs(glide.left(i) - glide.left(i - 1)), maxStep) << i;
    Block settled = render(m, 1024);
    for (int i = 0; i < settled.frames(); ++i) ASSERT_NEAR(settled.left(i), c.expected, 1e-6f) << i;
    EXPECT_TRUE(m.isPlaying(v)) << "silence by volume is not a stop";
}

// The last two cases are out of range and get clamped: a master of -3 counts as 0, and a voice
// volume of 7 counts as 1 and leaves the clip's 0.5.
INSTANTIATE_TEST_SUITE_P(Mixer, Levels,
                         ::testing::Values(LevelCase{0, 1, 0}, LevelCase{0.5f, 1, 0.25f},
                                           LevelCase{1, 0.5f, 0.25f}, LevelCase{1, 0, 0},
                                           LevelCase{0.5f, 0.5f, 0.125f}, LevelCase{-3, 1, 0},
                                           LevelCase{1, 7, 0.5f}));

// The effects and music buses: each scales only its own voices, under the master.
TEST_F(MixerTest, EachBusScalesOnlyItsOwnVoices) {
    struct Case {
        float effects, music, master;
    };
    for (Case c : {Case{0, 1, 1}, Case{1, 0, 1}, Case{0.5f, 0.25f, 1}, Case{1, 1, 0.5f}, Case{-2, 9, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.effects << " " << c.music << " " << c.master);
        Mixer mx{kRate};
        // Quieter than the fixture's clip because two voices add up here: 0.2 + 0.2 stays under
        // the knee of the soft clip, so the sum can be compared directly.
        mx.addClip("dc", std::vector<float>(kClipFrames, 0.2f), 1);
        // Gets no bus of its own and is expected to follow the effects volume, which makes that
        // the default bus.
        int effect = mx.play({"dc"}, 1, true);
        int tune = mx.play({"dc"}, 1, true);
        mx.setVoiceBus(tune, AudioBus::Music);
        mx.setBusVolume(AudioBus::Effects, c.effects);
        mx.setBusVolume(AudioBus::Music, c.music);
        mx.setMasterVolume(c.master);
        render(mx, mx.fadeFrames() + mx.rampFrames());
        float fx = std::clamp(c.effects, 0.0f, 1.0f), mu = std::clamp(c.music, 0.0f, 1.0f);
        Block both = render(mx, 256);
        // With effects at 0.5 and music at 0.25 the sum is 0.2 * 0.75 = 0.15. Each voice brings
        // its own rounding, hence twice the tolerance.
        EXPECT_NEAR(both.left(100), 0.2f * (fx + mu) * c.master, 2 * k16Bit);
        mx.stop(tune);
        // The stopped voice is heard until its glide is over, so that has to be rendered away
        // before the other one can be measured alone.
        render(mx, mx.rampFrames() + 8);
        EXPECT_NEAR(render(mx, 256).left(100), 0.2f * fx * c.master, k16Bit) << "the effect alone";
        EXPECT_TRUE(mx.isPlaying(effect)) << "a bus at 0 silences, it does not stop";
        EXPECT_NEAR(mx.busVolume(AudioBus::Music), mu, 1e-6f);
    }
}

TEST(AudioBuses, SourcesPlayOnTheirBusAndTheJournalHearsTheBusVolume) {
    Mixer mx{kRate};
    // 50000 frames are a little over a second at 48000, so that both clips are still sounding at
    // the last comparison.
    mx.addClip("horn", std::vector<float>(kClipFrames * 50, 0.3f), 1);
    mx.addClip("music", std::vector<float>(kClipFrames * 50, 0.3f), 1);
    installAudioDevice(&mx);
    // The journal is static and may hold entries from earlier tests of this process.
    Audio::clearJournal();
    // Set before anything plays, because the journal entry is checked for the volume that applied
    // when play() was called.
    Audio::setBusVolume(AudioBus::Effects, 0);
    World world;
    SceneObject& o = world.createObject("Sounds");
    AudioSource* horn = o.addComponent<AudioSource>();
    horn->clip = {"horn"};
    AudioSource* music = o.addComponent<AudioSource>();
    music->clip = {"music"};
    music->bus = AudioBus::Music;
    horn->play();
    music->play();
    render(mx, mx.fadeFrames() + mx.rampFrames());
    EXPECT_NEAR(render(mx, 256).left(10), 0.3f, k16Bit) << "only the music is heard";
    // The horn was played before the music, so the last two entries are theirs in that order. The
    // size is checked first because the index counts back from the end.
    ASSERT_GE(Audio::journal().size(), 2u);
    EXPECT_EQ(Audio::journal()[Audio::journal().size() - 2].volume, 0.0f) << "the horn, silenced by its bus";
    EXPECT_EQ(Audio::journal().back().volume, 1.0f);
    Audio::setBusVolume(AudioBus::Effects, 1);
    render(mx, mx.fadeFrames());
    EXPECT_NEAR(render(mx, 256).left(10), 0.6f, 0.05f) << "the horn comes back";
    // The bus volume is asked of Audio again with no device installed: Audio keeps its own copy.
    // Effects is back at 1 by then, so later tests in this process start from full volume.
    installAudioDevice(nullptr);
    EXPECT_EQ(Audio::busVolume(AudioBus::Effects), 1.0f);
}

// How long a one-shot lasts at a pitch, and that it then ends by itself.
struct LengthCase {
    float pitch;
    int frames;
};

class OneShotLength : public MixerTest, public ::testing::WithParamInterface<LengthCase> {};

// The length is the clip's frames divided by the pitch: 1000 / 2 = 500 and 1000 / 0.5 = 2000.
// Rendering all but one frame and then that last one pins the end down to the exact frame.
TEST_P(OneShotLength, ANonLoopingClipEndsAfterItsLengthOverThePitch) {
    const LengthCase& c = GetParam();
    int v = m.play({"dc"}, 1, false);
    // Set before the first render, the pitch has to hold from frame 0. If it glided there from 1,
    // the voice would end at another frame.
    m.setVoicePitch(v, c.pitch);
    Block heard = render(m, c.frames - 1);
    EXPECT_TRUE(m.isPlaying(v)) << "still one frame to go";
    for (int i = 0; i < heard.frames(); ++i) ASSERT_GT(heard.left(i), 0) << i;
    Block last = render(m, 1);
    EXPECT_GT(last.left(0), 0);
    EXPECT_FALSE(m.isPlaying(v)) << "ended after " << c.frames << " frames";
    EXPECT_TRUE(render(m, 512).silent());
    EXPECT_EQ(m.playingVoices(), 0);
}

// Test names may not contain a dot, so the pitch goes in as hundredths: 0.5 becomes pitch50.
INSTANTIATE_TEST_SUITE_P(Mixer, OneShotLength,
                         ::testing::Values(LengthCase{1, kClipFrames}, LengthCase{2, kClipFrames / 2},
                                           LengthCase{0.5f, kClipFrames * 2}, LengthCase{4, kClipFrames / 4}),
                         [](const auto& info) { return "pitch" + std::to_string(int(info.param.pitch * 100)); });

class LoopPitch : public MixerTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoopPitch, ALoopingClipWrapsRoundAndKeepsGoing) {
    const int step = GetParam(); // whole steps, so every frame lands on a clip sample
    const std::vector<float> clip = rampClip(kClipFrames);
    int v = m.play({"ramp"}, 1, true);
    m.setVoicePitch(v, float(step));
    const int frames = 5 * kClipFrames;
    Block b = render(m, frames);
    // What a step overshoots the end by is carried into the next round. At 7 frames a step, frame
    // 143 is at 1001 and has to play sample 1; starting again at sample 0 would put every later
    // round out of place.
    for (int i = 0; i < frames; ++i)
        ASSERT_NEAR(b.left(i), clip[size_t((long(i) * step) % kClipFrames)], k16Bit) << "frame " << i;
    EXPECT_TRUE(m.isPlaying(v));
}

INSTANTIATE_TEST_SUITE_P(Mixer, LoopPitch, ::testing::Values(1, 2, 3, 7));

TEST_F(MixerTest, StereoClipsKeepTheirSides) {
    std::vector<float> s;
    for (int i = 0; i < 100; ++i) s.insert(s.end(), {0.6f, -0.3f});
    ASSERT_TRUE(m.addClip("stereo", s, 2));
    // 200 samples in two channels are 100 frames, so the 300 frames rendered below go round the
    // loop three times and would show sides that swap at the seam.
    EXPECT_EQ(m.clipFrames("stereo"), 100);
    m.play({"stereo"}, 1, true);
    Block b = render(m, 300);
    for (int i = 0; i < b.frames(); ++i) {
        ASSERT_NEAR(b.left(i), 0.6f, k16Bit);
        ASSERT_NEAR(b.right(i), -0.3f, k16Bit);
    }
}

TEST_F(MixerTest, BadClipsAreNotAdded) {
    // Refused are an empty name, three samples that do not fill whole stereo frames, and six
    // channels, although 60 samples would divide evenly by 6.
    EXPECT_FALSE(m.addClip("", {0.1f}, 1));
    EXPECT_FALSE(m.addClip("odd", {0.1f, 0.2f, 0.3f}, 2));
    EXPECT_FALSE(m.addClip("surround", std::vector<float>(60, 0.1f), 6));
    EXPECT_FALSE(m.hasClip("odd"));
    // A clip with bad samples is accepted all the same; the mixer must replace them with finite
    // values, since one NaN in a sum would spoil the whole mix.
    EXPECT_TRUE(m.addClip("nan", {0.2f, std::nanf(""), INFINITY}, 1));
    m.play({"nan"}, 1, true);
    Block b = render(m, 30);
    for (float x : b.s) ASSERT_TRUE(std::isfinite(x));
}

TEST_F(MixerTest, AClipReplacedWhilePlayingKeepsTheOldVoiceSound) {
    int old = m.play({"dc"}, 1, true);
    render(m, 100);
    // The running voice must hold on to the samples it started with. Three clip lengths take it
    // past the loop's end several times, so a voice that looked its clip up again at each round
    // would be caught.
    m.addClip("dc", std::vector<float>(kClipFrames, 0.25f), 1);
    Block b = render(m, 3 * kClipFrames);
    EXPECT_TRUE(m.isPlaying(old));
    EXPECT_FLOAT_EQ(b.left(b.frames() - 1), 0.5f) << "the voice plays what it started with";
    m.stop(old);
    // The old voice must have faded out, or its remainder would be added to the new clip's 0.25.
    render(m, m.rampFrames());
    m.play({"dc"}, 1, true);
    EXPECT_FLOAT_EQ(render(m, 10).left(5), 0.25f);
}

// ---------------------------------------------------------------- voice table

TEST_F(MixerTest, VoicesBeyondTheTableAreRefusedUntilOneIsFree) {
    std::set<int> ids;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) {
        int v = m.play({"dc"}, 0.01f, true);
        ASSERT_NE(v, 0) << i;
        ids.insert(v);
    }
    EXPECT_EQ(int(ids.size()), Mixer::kMaxVoices) << "every voice has its own id";
    // A full table refuses the newcomer, however loud it is, rather than cutting off a voice that
    // is playing.
    EXPECT_EQ(m.play({"dc"}, 1, true), 0);
    m.stop(*ids.begin());
    int again = m.play({"dc"}, 1, true);
    EXPECT_NE(again, 0) << "a stopped voice's slot is taken even while it fades";
    EXPECT_EQ(ids.count(again), 0u) << "ids are not reused at once";
    EXPECT_FALSE(m.isPlaying(*ids.begin()));
    // The stopped voice no longer counts, even if its glide is not over, so the count is back at
    // the limit and not above it.
    EXPECT_EQ(m.playingVoices(), Mixer::kMaxVoices);
    m.stopAll();
    EXPECT_EQ(m.playingVoices(), 0);
    render(m, m.rampFrames());
    EXPECT_TRUE(render(m, 64).silent());
}

// Square waves at full scale: the worst a crowd of voices can add up to.
class Crowd : public MixerTest, public ::testing::WithParamInterface<int> {};

TEST_P(Crowd, ManyVoicesStayWithinTheClipRangeAndStillGrowLouder) {
    std::vector<float> square(480);
    // 24 samples up and 24 down make a period of 48; the 480 samples hold ten whole periods, so
    // the loop has no odd step at its seam. All voices start together and stay in phase, which
    // makes the raw sum equal to the number of voices.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 24) % 2 ? -1.0f : 1.0f;
    auto loudness = [&](int voices) {
        Mixer mix(kRate);
        mix.addClip("square", square, 1);
        for (int i = 0; i < voices; ++i) mix.play({"square"}, 1, true);
        Block b = render(mix, 4800);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a lambda that returns one.
        for (float x : b.s) {
            EXPECT_TRUE(std::isfinite(x));
            EXPECT_LE(std::fabs(x), 1.0f);
        }
        return b.peak();
    };
    int n = GetParam();
    // For n = 2 the comparison is with a single voice at full scale; for more, both mixes are far
    // beyond the range and the bent output may be equal.
    float louder = loudness(n), quieter = loudness(n / 2);
    EXPECT_LE(louder, 1.0f);
    EXPECT_GE(louder, quieter) << "the clip bends, it does not fold back";
    EXPECT_GT(louder, 0.95f) << "too many voices still sound at full scale, not silenced";
}

INSTANTIATE_TEST_SUITE_P(Mixer, Crowd, ::testing::Values(2, 4, 16, Mixer::kMaxVoices));

TEST_F(MixerTest, LoudMixesBendBelowFullScaleWithoutSteps) {
    // Two voices of 0.5: 1.0 summed, past the knee, so bent below 1.
    m.play({"dc"}, 1, true);
    m.play({"dc"}, 1, true);
    float two = render(m, 64).left(10);
    EXPECT_LT(two, 1.0f);
    EXPECT_GT(two, 0.9f);
    // One voice steady at 0.5 and one gliding from 0 to 1: the sum sweeps through
    // the knee. The output only rises, and never faster than its input does.
    Mixer sweep(kRate);
    sweep.addClip("full", std::vector<float>(kClipFrames, 1.0f), 1);
    // Starts at volume 0 and is raised in steps of 0.05, each given one ramp to arrive. Together
    // with the steady 0.5 the input goes from 0.5 to 1.5 without a pause at the knee.
    int v = sweep.play({"full"}, 0, true);
    sweep.play({"full"}, 0.5f, true);
    std::vector<float> out;
    for (int k = 0; k <= 20; ++k) {
        sweep.setVoiceVolume(v, float(k) / 20);
        Block b = render(sweep, sweep.rampFrames());
        for (int i = 0; i < b.frames(); ++i) out.push_back(b.left(i));
    }
    ASSERT_GT(out.back(), 0.95f);
    // A voice's volume needs one ramp to cover the full range from 0 to 1, so this is the most the
    // input can rise in one frame.
    const float inputStep = 1.0f / float(sweep.rampFrames());
    for (size_t i = 1; i < out.size(); ++i) {
        ASSERT_GE(out[i], out[i - 1]) << "frame " << i;
        ASSERT_LE(out[i] - out[i - 1], inputStep + 1e-6f) << "frame " << i;
    }
}

// ---------------------------------------------------------------- quiet states

TEST_F(MixerTest, BackgroundMuteSilencesWhileTimeGoesOn) {
    int loop = m.play({"dc"}, 1, true);
    int shot = m.play({"dc"}, 1, false);
    m.setBackgroundMuted(true);
    EXPECT_TRUE(m.backgroundMuted());
    Block fade = render(m, m.fadeFrames());
    EXPECT_GT(fade.left(0), 0) << "fades rather than cuts";
    // Longer than the one-shot's 1000 frames, so that its time has to run out during the silence.
    Block muted = render(m, 2 * kClipFrames);
    EXPECT_TRUE(muted.silent());
    EXPECT_TRUE(m.isPlaying(loop));
    EXPECT_FALSE(m.isPlaying(shot)) << "a one-shot runs out while muted";
    m.setBackgroundMuted(false);
    render(m, m.fadeFrames());
    // Only the loop comes back. A one-shot that had merely been held would add its own 0.5 and
    // show up here.
    EXPECT_FLOAT_EQ(render(m, 16).left(8), 0.5f);
}

TEST_F(MixerTest, PauseFreezesVoicesWhereTheyAre) {
    // Tied to the fade length so that the clip easily outlasts the fade out and the fade in,
    // whatever that length is.
    const int length = 20 * m.fadeFrames();
    const std::vector<float> clip = rampClip(length);
    m.addClip("long", clip, 1);
    int shot = m.play({"long"}, 1, false);
    render(m, 100);
    m.pauseAll(true);
    EXPECT_TRUE(m.paused());
    Block fade = render(m, m.fadeFrames());
    EXPECT_GT(fade.left(0), 0) << "fades rather than cuts";
    // Twice the clip's length: if time still went on during the pause, the one-shot would be over
    // by now.
    Block paused = render(m, 2 * length);
    EXPECT_TRUE(paused.silent());
    EXPECT_TRUE(m.isPlaying(shot)) << "a paused one-shot does not run out";

    m.pauseAll(false);
    Block resumed = render(m, m.fadeFrames() + 1);
    // It went on through the fade out and the fade in, and not in between.
    const float slope = 0.6f / float(length);
    // 100 frames before the pause and one fade on each side of it put the voice at 100 + 2 *
    // fadeFrames(). Because the clip is a ramp, the tolerance of three slopes means three frames
    // of position.
    EXPECT_NEAR(resumed.left(m.fadeFrames()), clip[size_t(100 + 2 * m.fadeFrames())], 3 * slope);
    render(m, length);
    EXPECT_FALSE(m.isPlaying(shot)) << "and then plays out";
}

TEST_F(MixerTest, AVoiceStartedDuringAPauseWaitsForIt) {
    m.pauseAll(true);
    // Finishes the fade into the pause first; only then is the mixer fully halted and the new
    // voice has to wait at its first frame.
    render(m, m.fadeFrames());
    int late = m.play({"dc"}, 1, false);
    EXPECT_TRUE(render(m, 10 * kClipFrames).silent());
    EXPECT_TRUE(m.isPlaying(late));
    m.pauseAll(false);
    // The whole clip is still ahead after the pause: 999 frames leave it playing and the 1000th
    // ends it, so neither the pause nor the fade in used any of it up.
    render(m, kClipFrames - 1);
    EXPECT_TRUE(m.isPlaying(late)) << "it starts from its beginning once resumed";
    render(m, 1);
    EXPECT_FALSE(m.isPlaying(late));
}

// ---------------------------------------------------------------- made clips

// One clip at a time, made once for the whole run (the music is long).
const std::vector<float>& made(const std::string& name) {
    // References into a std::map stay valid when more entries are added, so a caller may keep its
    // clip while others are made.
    static std::map<std::string, std::vector<float>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, Synth::make(name, kRate)).first;
    return it->second;
}

// Runs once for each name the synthesizer lists, so a clip added to that list is covered without a
// change here.
class MadeClip : public ::testing::TestWithParam<std::string> {};

TEST_P(MadeClip, IsAudibleFiniteAndInRange) {
    const std::vector<float>& s = made(GetParam());
    ASSERT_FALSE(s.empty());
    float peak = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_TRUE(std::isfinite(s[i])) << i;
        ASSERT_LE(std::fabs(s[i]), 1.0f) << i;
        peak = std::max(peak, std::fabs(s[i]));
    }
    EXPECT_GT(peak, 0.1f) << "audible";
}

TEST_P(MadeClip, JoinsUpWithoutAClick) {
    const std::vector<float>& s = made(GetParam());
    ASSERT_GT(s.size(), 2u);
    float biggestStep = 0;
    // The largest jump between neighbours is the measure for the seam: a loop's join is heard as a
    // click only if it stands out from the steps inside the clip.
    for (size_t i = 1; i < s.size(); ++i) biggestStep = std::max(biggestStep, std::fabs(s[i] - s[i - 1]));
    if (Synth::loops(GetParam())) {
        // Round the loop, the last sample runs on into the first like any two
        // neighbours inside it.
        float seam = std::fabs(s.front() - s.back());
        EXPECT_LE(seam, biggestStep);
        EXPECT_LT(seam, 0.1f);
    } else {
        // A one-shot starts and ends at rest.
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
}

TEST_P(MadeClip, IsTheSameEveryTimeAndLastsAsLongAtAnyRate) {
    const std::vector<float>& s = made(GetParam());
    // Compares the floats exactly, so making a clip may not depend on the clock, on unseeded
    // random numbers or on what was made before.
    EXPECT_EQ(Synth::make(GetParam(), kRate), s);
    std::vector<float> low = Synth::make(GetParam(), 22050);
    ASSERT_FALSE(low.empty());
    double seconds = double(s.size()) / kRate, lowSeconds = double(low.size()) / 22050;
    // 0.002 s is 96 frames at 48000 and about 44 at 22050, which leaves room for lengths rounded
    // to whole frames at each rate.
    EXPECT_NEAR(lowSeconds, seconds, 0.002);
}

TEST_P(MadeClip, IsKeptAsSixteenBitSamplesThatPlayBackAsMadeToWithinRounding) {
    const std::vector<float>& s = made(GetParam());
    Mixer mx{kRate};
    ASSERT_TRUE(mx.addClip(GetParam(), s, 1));
    EXPECT_EQ(mx.clipBytes(), s.size() * sizeof(int16_t)) << "two bytes a sample";
    mx.play({GetParam()}, 1, false);
    // At most 24000 frames, half a second, so that the long music clip does not slow the test
    // down.
    const int n = int(std::min<size_t>(s.size(), 24000));
    Block b = render(mx, n);
    int compared = 0;
    double error = 0;
    for (int i = mx.rampFrames(); i < n; ++i) {
        if (std::fabs(s[size_t(i)]) >= 0.79f) continue; // the soft clip bends what is louder
        ASSERT_NEAR(b.left(i), s[size_t(i)], k16Bit) << "frame " << i;
        ASSERT_EQ(b.left(i), b.right(i)) << "frame " << i;
        error += std::fabs(double(b.left(i)) - double(s[size_t(i)]));
        ++compared;
    }
    // More than half of the frames must really have been compared; otherwise a clip that is loud
    // throughout would pass with next to nothing checked.
    EXPECT_GT(compared, (n - mx.rampFrames()) / 2);
    // The difference is rounding: about a quarter of a step on average, not a clip
    // played a little quieter or a frame late.
    EXPECT_LT(error / std::max(compared, 1), 0.35 / 32768);
}

// The clip's name becomes the test's name, so it has to consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Synth, MadeClip, ::testing::ValuesIn(Synth::names()),
                         [](const auto& info) { return info.param; });

TEST(Synth, MakesEveryClipTheGameAsksFor) {
    for (const char* name : {"click", "horn", "cash", "warning", "engine", "music", "door", "boarding"})
        EXPECT_TRUE(Synth::knows(name)) << name;
    EXPECT_TRUE(Synth::loops("warning"));
    EXPECT_TRUE(Synth::loops("engine"));
    EXPECT_TRUE(Synth::loops("music"));
    EXPECT_FALSE(Synth::loops("horn"));
    EXPECT_TRUE(Synth::make("no such sound", kRate).empty());
    // A sample rate of 100 is refused with an empty clip, the same answer as for an unknown name.
    EXPECT_TRUE(Synth::make("click", 100).empty());
    double music = double(made("music").size()) / kRate;
    EXPECT_GE(music, 8.0);
    // The length comes from a division of whole frames by the rate, so a clip of exactly 16 s gets
    // a hair of slack for rounding.
    EXPECT_LE(music, 16.0 + 1e-9);
    double horn = double(made("horn").size()) / kRate;
    EXPECT_NEAR(horn, 0.6, 0.1);
}

TEST(Synth, MixerGetsEveryMadeClipAtItsRate) {
    // Deliberately not kRate: clips made at a fixed 48000 would have the wrong number of frames
    // here.
    Mixer m(44100);
    m.addSynthClips();
    for (const std::string& name : Synth::names()) {
        EXPECT_TRUE(m.hasClip(name)) << name;
        EXPECT_EQ(m.clipFrames(name), int(Synth::make(name, 44100).size())) << name;
    }
}

// ---------------------------------------------------------------- WAV files

class WavTest : public MixerTest {
protected:
    WavTest() {
        // The test's name is part of the folder's name, so tests of this class do not see each
        // other's files. Clearing it first removes what an interrupted run may have left.
        dir = fs::temp_directory_path() /
              ("bayline-mixer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        log::setStderr(false);
        log::setSink(
            [](log::Level level, std::string_view line, void* user) {
                // The lambda captures nothing, so the fixture comes in through the user pointer.
                // The line is copied into a string, as the view need not outlast the call.
                if (level >= log::Level::Warn) static_cast<WavTest*>(user)->warnings.emplace_back(line);
            },
            this);
    }
    ~WavTest() override {
        // The sink points at this object and must be gone before the warnings are destroyed; a
        // later log line would otherwise write into a dead fixture.
        log::setSink(nullptr, nullptr);
        log::setStderr(true);
        std::error_code ec;
        // The overload with an error code does not throw, which matters in a destructor.
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& file) const { return (dir / file).string(); }
    fs::path dir;
    std::vector<std::string> warnings;
};

TEST_F(WavTest, AWrittenClipLoadsBackAsItWas) {
    // The file has another name than the clip it was made from, so finding "chime" shows that a
    // loaded clip is named after its file, without the extension.
    ASSERT_TRUE(Synth::writeWav("boarding", path("chime.wav"), kRate));
    EXPECT_EQ(m.loadClips(dir.string()), 1);
    const std::vector<float>& want = made("boarding");
    ASSERT_EQ(m.clipFrames("chime"), int(want.size()));
    EXPECT_EQ(m.clipChannels("chime"), 1);
    m.play({"chime"}, 1, false);
    Block b = render(m, int(want.size()));
    // Written at the mixer's own rate, the clip needs no conversion and can be compared frame by
    // frame. The allowance is one and a half 16-bit steps, wider than for a clip handed to the
    // mixer directly.
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(b.left(int(i)), want[i], 1.5f / 32767) << i;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(WavTest, OtherRatesAreConvertedAndStereoStaysStereo) {
    ASSERT_TRUE(Synth::writeWav("horn", path("low.wav"), 24000));
    std::vector<float> st;
    for (int i = 0; i < 4800; ++i) st.insert(st.end(), {0.5f, -0.25f});
    // The capital extension is deliberate: the folder scan has to accept it just like the small
    // one.
    ASSERT_TRUE(Synth::writeWav(path("sides.WAV"), st, 2, kRate));
    EXPECT_EQ(m.loadClips(dir.string()), 2);
    // Taking the horn as 0.6 s: 28800 frames at 48000, 14400 in the file, and 28800 again once
    // converted. The 64 frames of slack cover rounding in both directions.
    EXPECT_NEAR(m.clipFrames("low"), 2 * int(made("horn").size() * 24000 / kRate), 64);
    EXPECT_EQ(m.clipChannels("sides"), 2);
    m.play({"sides"}, 1, false);
    Block b = render(m, 2400);
    // Looks at the middle of the block, well away from the start and the end of the clip.
    EXPECT_NEAR(b.left(1200), 0.5f, 1e-3f);
    EXPECT_NEAR(b.right(1200), -0.25f, 1e-3f);
}

TEST_F(WavTest, AMadeClipCanBeReplacedByAFileOfTheSameName) {
    // The made clips go in first, since the later addition wins. The file's 4800 frames are a
    // tenth of a second, much shorter than the made horn, so the length tells which one is kept.
    m.addSynthClips();
    std::vector<float> tone(4800, 0.3f);
    ASSERT_TRUE(Synth::writeWav(path("horn.wav"), tone, 1, kRate));
    EXPECT_EQ(m.loadClips(dir.string()), 1);
    EXPECT_EQ(m.clipFrames("horn"), 4800);
}

TEST_F(WavTest, BrokenFilesAreSkippedAndAMissingFolderLoadsNothing) {
    { std::ofstream(path("broken.wav")) << "not a wave file"; }
    { std::ofstream(path("notes.txt")) << "ignored"; }
    // Each stream above is a temporary that is closed at the end of its own statement, so both
    // files are complete before the folder is read.
    ASSERT_TRUE(Synth::writeWav("click", path("ok.wav"), kRate));
    EXPECT_EQ(m.loadClips(dir.string()), 1);
    EXPECT_TRUE(m.hasClip("ok"));
    EXPECT_FALSE(m.hasClip("broken"));
    EXPECT_FALSE(m.hasClip("notes"));
    // One warning for two useless files: the broken WAV is reported by name, while a file with
    // another extension is passed over without a word.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("broken.wav"), std::string::npos);
    EXPECT_EQ(m.loadClips(path("nowhere")), 0);
    EXPECT_EQ(m.loadClips(""), 0);
    std::string error;
    EXPECT_FALSE(m.loadWav("x", path("nowhere.wav"), error));
    EXPECT_FALSE(error.empty());
}

// Three ways to fail: a clip name that is not known, a folder that does not exist, and three
// samples that do not make whole stereo frames.
TEST(Synth, WriteWavRefusesWhatItCannotWrite) {
    EXPECT_FALSE(Synth::writeWav("no such sound", "/tmp/never.wav"));
    EXPECT_FALSE(Synth::writeWav("click", "/nonexistent-dir/click.wav"));
    EXPECT_FALSE(Synth::writeWav("/tmp/never.wav", {0.1f, 0.2f, 0.3f}, 2, kRate));
}

// ---------------------------------------------------------------- the device

TEST(MixerDevice, OpensOnTheDummyDriverAndConsumesSound) {
    // SDL reads this when its audio starts, so it has to be set before the mixer opens. The dummy
    // driver takes the sound and throws it away, which lets the test run on a machine without a
    // sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::setStderr(false);
    std::string error;
    std::unique_ptr<Mixer> mixer = Mixer::open(error);
    log::setStderr(true);
    ASSERT_TRUE(mixer) << error;
    EXPECT_TRUE(mixer->hasDevice());
    // The device may choose its own rate, so only a lower bound is asked for. The clips are made
    // after opening because they have to match that rate.
    EXPECT_GE(mixer->sampleRate(), 8000);
    mixer->addSynthClips();
    int v = mixer->play({"click"}, 1, false);
    ASSERT_NE(v, 0);
    // The callback plays the click out; waiting on it is bounded only so a broken
    // device fails the test instead of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer->isPlaying(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(mixer->isPlaying(v));
}

// ---------------------------------------------------------------- engine sound

// Records what a component asks of the device.
class FakeDevice final : public PitchedAudioDevice {
public:
    struct Voice {
        std::string clip;
        float volume = 0, pitch = 1;
        bool loop = false, playing = true;
    };
    // A voice stays in the list after it stops, so the size tells how many were ever started while
    // playing() tells how many sound now. Ids begin at 1, which keeps 0 free for "no voice".
    std::vector<Voice> voices; // id - 1
    int stops = 0;
    int play(const AudioClip& clip, float volume, bool loop) override {
        voices.push_back({clip.name, volume, 1, loop, true});
        return int(voices.size());
    }
    void stop(int v) override {
        // Counted even when the id is unknown.
        ++stops;
        if (Voice* p = at(v)) p->playing = false;
    }
    void setVoiceVolume(int v, float volume) override {
        if (Voice* p = at(v)) p->volume = volume;
    }
    bool isPlaying(int v) const override { return v >= 1 && v <= int(voices.size()) && voices[size_t(v - 1)].playing; }
    void setMasterVolume(float) override {}
    void setVoicePitch(int v, float ratio) override {
        if (Voice* p = at(v)) p->pitch = ratio;
    }
    int playing() const { return int(std::count_if(voices.begin(), voices.end(), [](auto& v) { return v.playing; })); }

private:
    // The pointer is good only until the next play(), which may move the vector.
    Voice* at(int v) { return v >= 1 && v <= int(voices.size()) ? &voices[size_t(v - 1)] : nullptr; }
};

// A device with no pitch at all.
class PlainDevice final : public AudioDevice {
public:
    int played = 0, stopped = 0;
    int play(const AudioClip&, float, bool) override { return ++played; }
    void stop(int) override { ++stopped; }
    void setVoiceVolume(int, float) override {}
    // Treats each stop as ending the lowest id still playing. With one voice that is exact: id 1
    // plays while nothing has been stopped and is over after the first stop.
    bool isPlaying(int v) const override { return v > stopped; }
    void setMasterVolume(float) override {}
};

// Frames of this length run one physics step each, so a number of ticks is also a number of
// physics steps.
constexpr float kStep = Clock::kFixedStep;

class EngineSoundTest : public ::testing::Test {
protected:
    // The vehicle input is static and would carry a pedal held in one test over into the next, so
    // it is cleared on both sides.
    EngineSoundTest() { VehicleInput::reset(); }
    ~EngineSoundTest() override {
        // The order counts: the world goes first, while the device is still installed and alive,
        // because the engine stops its voice as it is destroyed. Only then is the device taken
        // out.
        world.reset();
        installAudioDevice(nullptr);
        VehicleInput::reset();
    }

    BusController& bus() {
        SceneObject& r = world->createObject("Road");
        // The road is 2000 long and centred at 900, so it runs from -100 to 1900. That leaves the
        // bus, which starts near 0, a long way to gather speed; its top is at -0.5 + 0.5 = 0.
        r.transform.setPosition({0, -0.5f, 900});
        r.addComponent<BoxCollider>()->setSize({400, 1, 2000});
        SceneObject& b = world->createObject("Bus");
        b.setLayer(2);
        b.addComponent<RigidBody>();
        auto* body = b.addComponent<BoxCollider>();
        body->setCenter({0, 1.75f, 0});
        body->setSize({2.5f, 2.5f, 11});
        auto* c = b.addComponent<BusController>();
        c->setAutopilot(true);
        return *c;
    }
    // The engine on a child of the bus, as a prefab would have it.
    EngineSound& engineOn(BusController& b) {
        // As a child of the bus, the engine is destroyed along with it, which two of the tests
        // rely on.
        SceneObject& e = world->createObject("Engine", &b.transform());
        return *e.addComponent<EngineSound>();
    }
    void tick(int n) {
        for (int i = 0; i < n; ++i) world->frame(kStep);
    }

    // Devices outlive the world, which stops the engine's voice as it goes.
    FakeDevice dev, other;
    PlainDevice plain;
    Mixer mixer{kRate};
    std::unique_ptr<World> world = std::make_unique<World>();
};

TEST_F(EngineSoundTest, LoopsTheEngineNoteWhileEnabledAndStopsAfter) {
    installAudioDevice(&dev);
    BusController& b = bus();
    EngineSound& e = engineOn(b);
    // No frame has run yet: the voice starts as soon as the component is added.
    ASSERT_EQ(dev.voices.size(), 1u);
    EXPECT_EQ(dev.voices[0].clip, "engine");
    EXPECT_TRUE(dev.voices[0].loop);
    EXPECT_NEAR(dev.voices[0].pitch, e.idlePitch, 1e-4f) << "a bus at rest idles";
    EXPECT_NEAR(dev.voices[0].volume, e.idleVolume, 1e-4f);
    tick(50);
    EXPECT_EQ(dev.voices.size(), 1u) << "one voice for as long as it is enabled";

    e.setEnabled(false);
    EXPECT_EQ(dev.playing(), 0);
    e.setEnabled(true);
    EXPECT_EQ(dev.playing(), 1);
    // The destruction takes place at the end of a frame, so the tick is needed before the voice
    // can have stopped.
    world->destroy(b.object());
    tick(1);
    EXPECT_EQ(dev.playing(), 0) << "destroying the bus stops its engine";
}

TEST_F(EngineSoundTest, PitchAndVolumeFollowTheBus) {
    installAudioDevice(&dev);
    BusController& b = bus();
    EngineSound& e = engineOn(b);
    // Returns a copy of the state at the moment of the call, and always of the first voice; the
    // check at the end that there is still only one makes sure it was the right one throughout.
    auto voice = [&] { return dev.voices.at(0); };
    tick(50);
    float idle = voice().pitch;

    b.setInput(1, 0, 0);
    // Long enough for the throttle to be heard, but early in the acceleration, so the rise in
    // pitch comes mainly from the throttle.
    tick(25);
    float revving = voice().pitch;
    EXPECT_GT(revving, idle) << "the throttle revs the engine before the bus is fast";
    EXPECT_GT(voice().volume, e.idleVolume);

    tick(1500);
    ASSERT_GT(b.speedKmh(), 0.8f * b.topSpeed);
    EXPECT_GT(voice().pitch, revving);
    // At high speed and full throttle the sound should have settled on the component's own
    // formula; the tolerance leaves room for what is still catching up.
    EXPECT_NEAR(voice().pitch, e.pitchFor(b.speedKmh() / b.topSpeed, 1), 0.02f);
    EXPECT_NEAR(voice().volume, e.fullVolume, 0.02f);
    EXPECT_NEAR(e.pitch(), voice().pitch, 1e-6f);

    b.setInput(0, 1, 0);
    tick(600);
    ASSERT_LT(b.speedKmh(), 1.0f);
    // The pedals are released and some time is allowed, because the sound follows the bus
    // gradually and does not jump to idle.
    b.setInput(0, 0, 0);
    tick(100);
    EXPECT_NEAR(voice().pitch, e.idlePitch, 0.02f) << "back to idle once stopped";
    EXPECT_NEAR(voice().volume, e.idleVolume, 0.02f);
    EXPECT_EQ(dev.voices.size(), 1u);
}

TEST(EngineSound, PitchRunsFromIdleToTopWithSpeed) {
    // The two functions are plain arithmetic on the component's settings, so it needs no object,
    // world or device.
    EngineSound e;
    EXPECT_FLOAT_EQ(e.pitchFor(0, 0), e.idlePitch);
    EXPECT_FLOAT_EQ(e.pitchFor(1, 0), e.topPitch);
    EXPECT_FLOAT_EQ(e.pitchFor(1, 1), e.topPitch) << "no more than top at top speed";
    EXPECT_FLOAT_EQ(e.pitchFor(0.5f, 0), (e.idlePitch + e.topPitch) / 2);
    EXPECT_FLOAT_EQ(e.pitchFor(0, 1), e.idlePitch + e.throttlePitch);
    EXPECT_FLOAT_EQ(e.pitchFor(3, -2), e.topPitch) << "out-of-range readings are clamped";
    float last = 0;
    // At full throttle the pitch already starts above idle and still may not pass the top, so the
    // throttle's share has to shrink as speed grows. This makes sure the sum keeps rising at every
    // step on the way.
    for (int i = 0; i <= 10; ++i) {
        float p = e.pitchFor(float(i) / 10, 1);
        EXPECT_GT(p, last);
        last = p;
    }
    EXPECT_FLOAT_EQ(e.volumeFor(0), e.idleVolume);
    EXPECT_FLOAT_EQ(e.volumeFor(1), e.fullVolume);
}

TEST_F(EngineSoundTest, WithoutADeviceNothingPlaysAndNothingBreaks) {
    BusController& b = bus();
    EngineSound& e = engineOn(b);
    b.setInput(1, 0, 0);
    tick(200);
    EXPECT_EQ(e.voice(), 0);
    // The pitch is worked out even when nothing can play it, so the component is up to date when a
    // device appears.
    EXPECT_GT(e.pitch(), e.idlePitch);
    e.setEnabled(false);
    e.setEnabled(true);
    world->destroy(b.object());
    tick(1);
}

TEST_F(EngineSoundTest, ADeviceWithoutPitchGetsThePlainNote) {
    installAudioDevice(&plain);
    BusController& b = bus();
    EngineSound& e = engineOn(b);
    tick(20);
    // Still one after 20 frames: being unable to change the pitch is no reason to start the note
    // again.
    EXPECT_EQ(plain.played, 1);
    e.setEnabled(false);
    EXPECT_EQ(plain.stopped, 1);
}

TEST_F(EngineSoundTest, MovesToANewDeviceWithoutTouchingTheOldOne) {
    auto first = std::make_unique<FakeDevice>();
    installAudioDevice(first.get());
    EngineSound& e = engineOn(bus());
    ASSERT_EQ(first->playing(), 1);
    installAudioDevice(&other);
    first.reset(); // the old device is gone: the component must not call it
    // With the first device already freed, a stop or volume call to the remembered voice would
    // reach dead memory. The component has to notice the change of device and start afresh on the
    // new one.
    tick(2);
    EXPECT_EQ(other.playing(), 1);
    e.setEnabled(false);
    EXPECT_EQ(other.playing(), 0);
}

TEST_F(EngineSoundTest, RestartsANoteStoppedFromOutside) {
    installAudioDevice(&dev);
    engineOn(bus());
    // The engine's voice is the first on this device and so has id 1. The component is not told
    // about the stop and must find out by asking whether its voice still plays.
    dev.stop(1);
    tick(1);
    EXPECT_EQ(dev.voices.size(), 2u);
    EXPECT_EQ(dev.playing(), 1);
}

TEST_F(EngineSoundTest, DrivesTheMixersVoicePitch) {
    // The engine asks for its clip by name, so the mixer has to know it before the component
    // starts; an unknown name would give no voice.
    mixer.addSynthClips();
    installAudioDevice(&mixer);
    EXPECT_EQ(installedAudioDevice(), &mixer);
    BusController& b = bus();
    EngineSound& e = engineOn(b);
    ASSERT_TRUE(mixer.isPlaying(e.voice()));
    EXPECT_FLOAT_EQ(mixer.voicePitch(e.voice()), e.idlePitch);
    b.setInput(1, 0, 0);
    // Nothing is rendered meanwhile, so the checks below see the pitch the component has set and
    // not a result of playback.
    tick(300);
    EXPECT_GT(mixer.voicePitch(e.voice()), e.idlePitch);
    EXPECT_FLOAT_EQ(mixer.voicePitch(e.voice()), e.pitch());
    // Three times the clip's length at a pitch that is above idle, so a voice that did not loop
    // should have run out well before the end.
    Block note = render(mixer, 3 * mixer.clipFrames("engine"));
    EXPECT_GT(note.peak(), 0.05f);
    EXPECT_TRUE(mixer.isPlaying(e.voice())) << "it loops";
    // Kept because the component may forget its voice once it is disabled, and the mixer has to be
    // asked about the old id.
    int v = e.voice();
    e.setEnabled(false);
    EXPECT_FALSE(mixer.isPlaying(v));
    EXPECT_EQ(mixer.playingVoices(), 0);
}

TEST(MixerInstall, AMixerThatGoesAwayUninstallsItself) {
    {
        Mixer m(kRate);
        installAudioDevice(&m);
        EXPECT_EQ(installedAudioDevice(), &m);
    }
    // The mixer was not taken out by hand; its destructor has to do it, or Audio would be left
    // with a pointer to a dead object.
    EXPECT_EQ(installedAudioDevice(), nullptr);
    AudioSource probe; // Audio is back on its null device: playing is harmless
    probe.clip = {"click"};
    probe.play();
    EXPECT_FALSE(probe.isPlaying());
}

} // namespace
} // namespace bl
