// The launch picture: the file kept in the data directory (read only when it is
// exactly the picture asked for), the key of a frame (it must change with anything
// that changes the frame's pixels), and, in a real window, the picture shown as a
// first frame against the frame the renderer draws.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/LaunchPicture.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"
#include "support/RequireGl.h"
#include "support/SuiteGl.h"
#include "support/TempDir.h"

namespace bl::testing {
namespace {

namespace fs = std::filesystem;
using Picture = LaunchPicture::Picture;

// Builds a picture whose bytes look random but repeat from run to run, since the generator has a
// fixed seed. GL_BGRA with GL_UNSIGNED_BYTE takes four bytes a pixel, so 24 x 10 gives 960 bytes.
Picture somePicture(uint64_t key, int w, int h) {
    Picture p;
    p.key = key;
    p.width = w;
    p.height = h;
    p.format = GL_BGRA;
    p.type = GL_UNSIGNED_BYTE;
    p.pixels.resize(size_t(w) * size_t(h) * 4);
    std::mt19937 rng(7);
    for (uint8_t& b : p.pixels)
        b = uint8_t(rng());
    return p;
}

// Reads in binary so no byte is translated. A file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// read sees the new bytes.
void put(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(LaunchPictureFile, ReadsBackOnlyTheSamePictureWhole) {
    test::TempDir dir("launch");
    const std::string file = dir.path() + "/launch-picture.bin";
    const Picture p = somePicture(0x1234abcd, 24, 10);
    ASSERT_TRUE(LaunchPicture::write(file, p));
    EXPECT_FALSE(fs::exists(file + ".tmp" + std::to_string(::getpid()))); // renamed into place
    Picture back;
    ASSERT_TRUE(LaunchPicture::read(file, p.key, 24, 10, back));
    EXPECT_EQ(back.pixels, p.pixels);
    EXPECT_EQ(back.format, p.format);
    EXPECT_EQ(back.type, p.type);

    // The good file is the base for the cases below, which is why it is read before put()
    // overwrites it.
    const std::string good = bytesOf(file);
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t key;
        int w, h;
    };
    std::string flipped = good;
    // One flipped bit leaves the length and the sizes right, so the read has to compare the stored
    // key with the one asked for.
    flipped[8] ^= 1; // the key in the header
    // Same length as the good file, so a check of the length alone would let it through.
    std::string noise(good.size(), '\0');
    std::mt19937 rng(3);
    for (char& c : noise)
        c = char(rng());
    // The swapped 10 x 24 has the same 240 pixels and so the same file length as 24 x 10. Only
    // comparing the stored sizes can refuse it.
    const Case cases[] = {
        {"another key asked for", good, p.key + 1, 24, 10},
        {"another width", good, p.key, 10, 24},
        {"another height", good, p.key, 24, 11},
        {"a stale key in the file", flipped, p.key, 24, 10},
        {"cut short in the rows", good.substr(0, good.size() - 1), p.key, 24, 10},
        {"cut short in the header", good.substr(0, 20), p.key, 24, 10},
        {"a byte too many", good + "x", p.key, 24, 10},
        {"garbage of the same length", noise, p.key, 24, 10},
        {"empty", "", p.key, 24, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(file, c.bytes);
        Picture none;
        // A marker no case asks for: a read that filled in the result before it failed would
        // replace it.
        none.key = 99;
        EXPECT_FALSE(LaunchPicture::read(file, c.key, c.w, c.h, none));
        EXPECT_EQ(none.key, 99u); // untouched
    }
    EXPECT_FALSE(LaunchPicture::read(dir.path() + "/missing.bin", p.key, 24, 10, back));
    // Nothing is written that could not be read back.
    Picture bad = p;
    // 959 bytes are left where 24 x 10 pixels need 960.
    bad.pixels.pop_back();
    EXPECT_FALSE(LaunchPicture::write(file, bad));
    bad = p;
    // Zero is what frameKey returns for a frame that has no picture, so it cannot name a stored
    // one.
    bad.key = 0;
    EXPECT_FALSE(LaunchPicture::write(file, bad));
    EXPECT_FALSE(LaunchPicture::write(dir.path() + "/no/such/dir/launch-picture.bin", p));
}

TEST(LaunchPictureFile, AWriteSweepsUpOldAsideFilesOfStoppedCopies) {
    test::TempDir dir("launch");
    const std::string file = dir.path() + "/launch-picture.bin";
    // Taken once, and from the file system's own clock, so that the ages can be subtracted and
    // given to last_write_time.
    const auto now = fs::file_time_type::clock::now();
    struct Leftover {
        std::string name;
        std::chrono::minutes age;
        bool stays;
    };
    const Leftover leftovers[] = {
        {"launch-picture.bin.tmp4242", std::chrono::minutes(60), false}, // a copy stopped an hour ago
        {"launch-picture.bin.tmp4343", std::chrono::minutes(0), true},   // maybe still being written
        {"launch-picture.bin.tmpx", std::chrono::minutes(60), true},     // not ours
        {"font-atlas.bin.tmp", std::chrono::minutes(60), true},
    };
    for (const Leftover& l : leftovers) {
        // The file is written before its time is set back, because writing sets the time to the
        // present and would undo the age.
        put(dir.path() + "/" + l.name, "half");
        fs::last_write_time(dir.path() + "/" + l.name, now - l.age);
    }
    // The sweep is part of write itself. The key is 7 because a key of 0 is refused.
    ASSERT_TRUE(LaunchPicture::write(file, somePicture(7, 4, 4)));
    for (const Leftover& l : leftovers)
        EXPECT_EQ(fs::exists(dir.path() + "/" + l.name), l.stays) << l.name;
}

// ---------------------------------------------------------------- in a window

constexpr int kW = 320, kH = 180;

// The window and its GL objects are opened once for the suite, while SetUp builds the small menu
// anew for each test. Tests may therefore change the title or add objects without touching the
// next test.
class LaunchPictureDraw : public WorldFixture, protected test::SuiteGl<LaunchPictureDraw> {
protected:
    static void SetUpTestSuite() { openGl(kW, kH); }
    static void TearDownTestSuite() { closeGl(); }
    void SetUp() override {
        // This stands before the first use of context, so a machine without OpenGL skips the test.
        if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error;
        context->makeCurrent();
        registerUiTypes();
        // The level is shared by the whole process and goes into the frame key. TearDown puts
        // MEDIUM back for the tests that follow.
        Quality::setLevel(Quality::LOW);
        if (!Font::shared()) GTEST_SKIP() << "no font";
        SceneObject& root = world.createObject("UI");
        // The reference equals the window, so a canvas unit is one pixel here.
        root.addComponent<Canvas>()->referenceResolution = {kW, kH};
        element(root, "Card", {0, 0}, {float(kW), float(kH)}).addComponent<Image>()->color = {0.1f, 0.12f,
                                                                                              0.17f, 1};
        Image* badge = element(root, "Badge", {0, 50}, {80, 40}).addComponent<Image>();
        badge->color = {0.13f, 0.42f, 0.85f, 1};
        badge->cornerRadius = 12;
        title = element(root, "Title", {0, 0}, {300, 50}).addComponent<Text>();
        title->text = "BAYLINE";
        title->fontSize = 40;
        title->font = "title";
        title->color = {0.98f, 0.72f, 0.12f, 1};
        Text* line = element(root, "Tagline", {0, -45}, {300, 30}).addComponent<Text>();
        line->text = "pick them up, park it right";
        line->fontSize = 15;
        line->color = {0.75f, 0.78f, 0.82f, 1};
    }
    void TearDown() override { Quality::setLevel(Quality::MEDIUM); }

    SceneObject& element(SceneObject& root, const char* name, Vec2 pos, Vec2 size) {
        SceneObject& o = world.createObject(name, &root.transform);
        RectTransform* rt = o.addComponent<RectTransform>();
        rt->anchoredPosition = {pos.x, pos.y, 0};
        rt->sizeDelta = size;
        return o;
    }
    // The window's back buffer, as GL's rows.
    static std::vector<uint8_t> backBuffer() {
        // A row is 320 x 4 = 1280 bytes, a multiple of the pack alignment of 4. GL adds no padding
        // and the 230400 bytes are exactly enough.
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        // Framebuffer 0 is bound first because glReadBuffer applies to the framebuffer bound for
        // reading at that moment.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static void fillWindow(float r, float g, float b) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Set in SetUp so that tests can change what the frame shows. It points at a component of the
    // world and is not to be deleted here.
    Text* title = nullptr;
};

TEST_F(LaunchPictureDraw, KeyFollowsWhatTheFrameShows) {
    const Font* font = Font::shared();
    const uint64_t key = LaunchPicture::frameKey(world, kW, kH, font);
    EXPECT_NE(key, 0u);
    // The key must come out the same for the same frame, or a later start would never find its
    // picture.
    EXPECT_EQ(LaunchPicture::frameKey(world, kW, kH, font), key);
    EXPECT_NE(LaunchPicture::frameKey(world, kW, kH + 1, font), key);
    EXPECT_NE(LaunchPicture::frameKey(world, kH, kW, font), key);
    Quality::setLevel(Quality::HIGH);
    EXPECT_NE(LaunchPicture::frameKey(world, kW, kH, font), key);
    // Back to LOW before the next change, so that a different key can come only from the text.
    Quality::setLevel(Quality::LOW);
    // The new text has the same length, so the key must follow the letters themselves.
    title->text = "BAYLINF";
    EXPECT_NE(LaunchPicture::frameKey(world, kW, kH, font), key);
    title->text = "BAYLINE";
    title->color.a = 0.9f;
    EXPECT_NE(LaunchPicture::frameKey(world, kW, kH, font), key);
    title->color.a = 1;
    // With the values put back the old key returns: it depends on what is shown, not on how often
    // something changed.
    EXPECT_EQ(LaunchPicture::frameKey(world, kW, kH, font), key);
    // Past 1920 x 1080 pixels a picture would not be quicker than drawing.
    EXPECT_NE(LaunchPicture::frameKey(world, 1080, 1920, font), 0u);
    // 1080 x 1920 has the same 2073600 pixels as the limit and still gets a key although it is
    // upright. 2560 x 1440 has 3686400 and gets none.
    EXPECT_EQ(LaunchPicture::frameKey(world, 2560, 1440, font), 0u);
    // A frame a camera draws in has no picture.
    world.createObject("Camera").addComponent<Camera>();
    EXPECT_EQ(LaunchPicture::frameKey(world, kW, kH, font), 0u);
}

// Plays three starts that share nothing but the file: one draws and keeps a frame, one shows it,
// and one finds it out of date.
TEST_F(LaunchPictureDraw, ShownPictureIsTheFrameTheRendererDrew) {
    test::TempDir dir("launch-draw");
    const std::string file = dir.path() + "/launch-picture.bin";
    // A header of 40 bytes and then the pixels: 40 + 320 x 180 x 4 = 230440.
    const size_t whole = 40 + size_t(kW) * kH * 4;
    std::string err;
    std::vector<uint8_t> firstDrawn, kept;
    {
        // A first start: nothing kept, so the renderer (a fresh one, as a start
        // has) draws the first frame; the next that shows the same is kept.
        auto own = Renderer::create(err);
        ASSERT_TRUE(own) << err;
        LaunchPicture first(file);
        EXPECT_FALSE(first.mayShow(kW, kH));
        EXPECT_FALSE(first.show(world, kW, kH));
        EXPECT_TRUE(first.wanted());
        own->render(world, kW, kH);
        firstDrawn = backBuffer();
        own->render(world, kW, kH);
        // A refusal for a wrong size or text must not use up the chance to keep: wanted stays true
        // until the matching call further down succeeds.
        EXPECT_FALSE(first.keepIfSame(world, kW, kH + 1));
        title->text = "BAYLINES"; // not what the first frame showed
        EXPECT_FALSE(first.keepIfSame(world, kW, kH));
        title->text = "BAYLINE";
        own->render(world, kW, kH);
        // Read between the render and the keep, with no drawing in between, so these are the bytes
        // the file should give back.
        kept = backBuffer();
        EXPECT_TRUE(first.keepIfSame(world, kW, kH));
        EXPECT_FALSE(first.wanted());
    }
    context->makeCurrent();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), whole);
    // Something else in the window first: the picture must cover all of it.
    fillWindow(1, 0, 1);
    // A new object on the same path stands for the next start and knows only what the file holds.
    LaunchPicture next(file);
    EXPECT_TRUE(next.mayShow(kW, kH));
    EXPECT_FALSE(next.mayShow(kW, kH + 2));
    ASSERT_TRUE(next.show(world, kW, kH));
    EXPECT_FALSE(next.wanted());
    const std::vector<uint8_t> shown = backBuffer();
    ASSERT_EQ(shown.size(), kept.size());
    size_t off = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        off += shown[i] != kept[i];
    EXPECT_EQ(off, 0u) << "bytes differ between the picture shown and the frame kept";
    // And against the very first frame drawn, whose text samples a copy of its glyphs:
    // within a level of the filter's rounding.
    off = 0;
    int worst = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int d = std::abs(int(shown[i]) - int(firstDrawn[i]));
        off += d > 0;
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 1);
    // Of the 230400 bytes at most 1152 may differ, each by a single level.
    EXPECT_LE(off, shown.size() / 200);

    // Once the frame changes, the kept picture is not shown.
    fillWindow(1, 0, 1);
    title->text = "BAYLINES";
    LaunchPicture stale(file);
    EXPECT_TRUE(stale.mayShow(kW, kH)); // the header alone cannot tell
    EXPECT_FALSE(stale.show(world, kW, kH));
    // After the refusal a picture is wanted again, so the changed frame can take the old one's
    // place.
    EXPECT_TRUE(stale.wanted());
    std::vector<uint8_t> untouched = backBuffer();
    // The fill was red 255 and green 0. Had the picture been drawn, the card's red of about 26
    // would be here.
    EXPECT_EQ(untouched[0], 255);
    EXPECT_EQ(untouched[1], 0);
}

} // namespace
} // namespace bl::testing
