// What the windowed game makes off the way to its first frame: the mixer that
// opens its device and makes its sounds on a worker, and the font bake kept in the
// data directory between runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"
#include "platform/log/Log.h"
#include "platform/ui/Font.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts back what was there.
class EnvScope {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value, 1);
    }
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

fs::path scratch(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("bayline-startup-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Calls update() until the worker is done; bounded so a broken device fails the
// test instead of hanging it.
Mixer::LoadState waitLoaded(Mixer& m) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Mixer::LoadState s = m.update();
    while (s == Mixer::LoadState::Loading && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        s = m.update();
    }
    return s;
}

// ---------------------------------------------------------------- the mixer

TEST(MixerOpenLater, LoopsStartedBeforeTheSoundsAreMadeBeginOnceTheyAre) {
    EnvScope env;
    env.set("SDL_AUDIODRIVER", "dummy");
    fs::path dir = scratch("clips");
    // A WAV of the clips folder replaces the made sound of the same name.
    ASSERT_TRUE(Synth::writeWav("click", (dir / "horn.wav").string(), 48000));
    log::setStderr(false);
    auto m = Mixer::openLater(dir.string());
    EXPECT_EQ(m->loadState(), Mixer::LoadState::NotStarted);
    EXPECT_FALSE(m->hasDevice());

    int music = m->play({"music"}, 0.5f, true);
    int engine = m->play({"engine"}, 1, true);
    int dropped = m->play({"warning"}, 1, true);
    ASSERT_NE(music, 0);
    ASSERT_NE(engine, 0);
    ASSERT_NE(dropped, 0);
    EXPECT_EQ(m->play({"click"}, 1, false), 0) << "a one-shot before the sounds exist is not played";
    EXPECT_TRUE(m->isPlaying(music));
    m->setVoicePitch(engine, 1.5f);
    m->stop(dropped);
    EXPECT_FALSE(m->isPlaying(dropped));
    EXPECT_EQ(m->playingVoices(), 2);

    m->startLoading();
    Mixer::LoadState s = waitLoaded(*m);
    log::setStderr(true);
    ASSERT_EQ(s, Mixer::LoadState::Ready) << m->loadError();
    EXPECT_TRUE(m->hasDevice());
    for (const std::string& name : Synth::names())
        EXPECT_TRUE(m->hasClip(name)) << name;
    EXPECT_EQ(m->clipFrames("horn"), int(Synth::make("click", m->sampleRate()).size()));
    EXPECT_TRUE(m->isPlaying(music));
    EXPECT_TRUE(m->isPlaying(engine));
    EXPECT_FLOAT_EQ(m->voicePitch(engine), 1.5f);
    EXPECT_FALSE(m->isPlaying(dropped));
    EXPECT_EQ(m->playingVoices(), 2);
    EXPECT_NE(m->play({"click"}, 1, false), 0) << "once ready, one-shots play";
    fs::remove_all(dir);
}

TEST(MixerOpenLater, WithoutASoundDeviceItFailsAndDropsWhatWaited) {
    struct Case {
        const char* driver;
        const char* device;
    };
    // No such audio driver: set-up fails. (ALSA with no such device fails on the
    // worker instead; SDL's ALSA code leaks a little when it gives up, so that case
    // is left to the start-up benchmark's "no sound card" row.)
    for (const Case& c : {Case{"no-such-driver", ""}}) {
        EnvScope env;
        env.set("SDL_AUDIODRIVER", c.driver);
        env.set("AUDIODEV", c.device);
        log::setStderr(false);
        auto m = Mixer::openLater("");
        int music = m->play({"music"}, 1, true);
        ASSERT_NE(music, 0) << c.driver;
        auto t0 = std::chrono::steady_clock::now();
        m->startLoading();
        Mixer::LoadState s = waitLoaded(*m);
        log::setStderr(true);
        EXPECT_EQ(s, Mixer::LoadState::Failed) << c.driver;
        EXPECT_FALSE(m->loadError().empty()) << c.driver;
        EXPECT_FALSE(m->hasDevice()) << c.driver;
        EXPECT_FALSE(m->isPlaying(music)) << c.driver;
        EXPECT_EQ(m->play({"music"}, 1, true), 0) << c.driver;
        // Starting never waits on the device: only the worker does.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20)
            << c.driver;
    }
}

TEST(MixerOpenLater, GoesAwayCleanlyWhileTheWorkerIsBusy) {
    EnvScope env;
    env.set("SDL_AUDIODRIVER", "dummy");
    for (int i = 0; i < 3; ++i) {
        auto m = Mixer::openLater("");
        m->play({"music"}, 1, true);
        m->startLoading();
        m.reset(); // joins the worker, closes a device it opened
    }
    auto m = Mixer::openLater("");
    m->startLoading();
    EXPECT_EQ(waitLoaded(*m), Mixer::LoadState::Ready) << m->loadError();
}

// ---------------------------------------------------------------- the font bake

std::vector<uint8_t> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void expectSameFont(const Font& a, const Font& b, const std::string& what) {
    EXPECT_EQ(a.atlasWidth(), b.atlasWidth()) << what;
    EXPECT_EQ(a.atlasHeight(), b.atlasHeight()) << what;
    EXPECT_TRUE(a.atlas() == b.atlas()) << what;
    UiRect r{{10, 10}, {300, 200}};
    for (float px : {14.0f, 40.0f, 96.0f}) {
        auto qa = a.layout("Bayline \xE2\x82\xAC 12:34 caf\xC3\xA9", r, px, Text::TextAlign::Center);
        auto qb = b.layout("Bayline \xE2\x82\xAC 12:34 caf\xC3\xA9", r, px, Text::TextAlign::Center);
        ASSERT_EQ(qa.size(), qb.size()) << what << " " << px;
        for (size_t i = 0; i < qa.size(); ++i) {
            EXPECT_EQ(qa[i].box.min, qb[i].box.min) << what << " " << px << " glyph " << i;
            EXPECT_EQ(qa[i].box.max, qb[i].box.max) << what << " " << px << " glyph " << i;
            EXPECT_EQ(qa[i].uv0, qb[i].uv0) << what << " " << px << " glyph " << i;
            EXPECT_EQ(qa[i].uv1, qb[i].uv1) << what << " " << px << " glyph " << i;
        }
    }
}

TEST(FontBakeCache, AKeptBakeReadsBackAsTheSameFontAndABadOneIsBakedOver) {
    std::string error;
    auto fresh = Font::load(Font::kDefaultPath, error);
    if (!fresh) GTEST_SKIP() << "no " << Font::kDefaultPath;
    fs::path dir = scratch("font");
    const fs::path cache = dir / "font-atlas.bin";

    auto first = Font::load(Font::kDefaultPath, error, cache.string());
    ASSERT_TRUE(first) << error;
    ASSERT_TRUE(fs::exists(cache));
    const std::vector<uint8_t> good = fileBytes(cache);
    expectSameFont(*fresh, *first, "baked with a cache file");
    auto second = Font::load(Font::kDefaultPath, error, cache.string());
    ASSERT_TRUE(second) << error;
    expectSameFont(*fresh, *second, "read from the cache file");

    // Files that do not hold this font's bake: each is baked over, the font the same.
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = good;
    // The header: magic (8 bytes), both files' lengths (16), their hashes (16), the
    // recipe's hash (8), the atlas's width and height (4 + 4), faces and glyphs.
    flipped[28] ^= 0xFF; // inside the text face's hash
    std::vector<uint8_t> wild = good;
    wild[48] = 0xFF, wild[49] = 0xFF, wild[50] = 0xFF, wild[51] = 0x7F; // atlas width
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    for (const Damage& d :
         {Damage{"empty", {}}, Damage{"cut short", {good.begin(), good.begin() + 3000}},
          Damage{"another font", flipped}, Damage{"absurd size", wild}, Damage{"trailing bytes", longer},
          Damage{"not ours", {'h', 'e', 'l', 'l', 'o'}}}) {
        {
            std::ofstream out(cache, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(d.bytes.data()), std::streamsize(d.bytes.size()));
        }
        auto f = Font::load(Font::kDefaultPath, error, cache.string());
        ASSERT_TRUE(f) << d.what << ": " << error;
        expectSameFont(*fresh, *f, d.what);
        EXPECT_TRUE(fileBytes(cache) == good) << d.what << ": the cache file is rewritten";
    }

    // A cache that cannot be written (its folder is gone) still gives the font.
    log::setStderr(false);
    auto nowhere = Font::load(Font::kDefaultPath, error, (dir / "missing" / "font-atlas.bin").string());
    log::setStderr(true);
    ASSERT_TRUE(nowhere) << error;
    expectSameFont(*fresh, *nowhere, "unwritable cache");
    fs::remove_all(dir);
}

} // namespace
} // namespace bl
