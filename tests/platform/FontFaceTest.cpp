// The two faces of the interface: titles in the display face, every other text in
// DejaVu Sans, from one atlas; the stand-in when the display face's file is
// missing; and the kept bake, which must be baked again when either file changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiTypes.h"
#include "support/LogCapture.h"

namespace bl::testing {
namespace {

namespace fs = std::filesystem;

bool exists(const char* path) {
    return fs::exists(path);
}

// Reads the whole file through stream iterators, the second, default-made one marking the end. A
// file that cannot be opened gives an empty vector and no error, so the tests check that a font is
// there before they ask for its bytes.
std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes as the function returns, so a Font::load on
// the next line reads the finished file.
void writeBytes(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The process id keeps two runs at the same time out of each other's directory, and the name keeps
// the tests of one run apart. Clearing it first matters to the cache tests: a bake left by an
// earlier process with the same id would otherwise be found by the first load.
fs::path scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("bayline-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Same glyph boxes and atlas texels for the same strings in both faces.
void expectSameFont(const Font& a, const Font& b, const std::string& what) {
    ASSERT_EQ(a.atlasWidth(), b.atlasWidth()) << what;
    ASSERT_EQ(a.atlasHeight(), b.atlasHeight()) << what;
    // Compared inside EXPECT_TRUE so that a mismatch reports the label and not a listing of texel
    // bytes.
    EXPECT_TRUE(a.atlas() == b.atlas()) << what;
    UiRect r{{10, 10}, {600, 200}};
    for (FontFace face : {FontFace::Body, FontFace::Title})
        for (float px : {20.0f, 44.0f, 96.0f}) {
            auto qa = a.layout("Level complete! 12:34", r, px, Text::TextAlign::Center,
                               Text::VerticalAlign::Middle, face);
            auto qb = b.layout("Level complete! 12:34", r, px, Text::TextAlign::Center,
                               Text::VerticalAlign::Middle, face);
            // The loop indexes both lists by the length of the first, so the counts must agree
            // before it starts. An ASSERT here leaves this helper only; the test that called it
            // runs on.
            ASSERT_EQ(qa.size(), qb.size()) << what;
            for (size_t i = 0; i < qa.size(); ++i) {
                EXPECT_EQ(qa[i].box.min, qb[i].box.min) << what << " " << px << " glyph " << i;
                EXPECT_EQ(qa[i].box.max, qb[i].box.max) << what << " " << px << " glyph " << i;
                EXPECT_EQ(qa[i].uv0, qb[i].uv0) << what << " " << px << " glyph " << i;
            }
        }
}

// ---------------------------------------------------------------- which face a Text gets

class TitleFace : public WorldFixture {
protected:
    TitleFace() { registerUiTypes(); }

    // One Text on a 1280 x 720 canvas, and the glyph quads the draw list gets for it.
    std::vector<UiVertex> drawn(const std::string& fontName, const std::string& words, float size) {
        SceneObject& root = world.createObject("UI");
        // The reference resolution equals the window size given to buildUiDrawList, so one canvas
        // unit is one pixel and a font size of 44 is laid out at 44 pixels.
        root.addComponent<Canvas>()->referenceResolution = {1280, 720};
        SceneObject& o = world.createObject("Label", &root.transform);
        RectTransform* rt = o.addComponent<RectTransform>();
        rt->sizeDelta = {900, 140};
        Text* t = o.addComponent<Text>();
        t->text = words;
        t->fontSize = size;
        t->font = fontName;
        UiDrawList list;
        buildUiDrawList(world, 1280, 720, Font::shared(), list);
        // Takes the canvas and its label away at once, without waiting for a frame. Left in the
        // world, it would add its glyphs to the draw list of the next call and upset the vertex
        // counts.
        world.destroyImmediate(root);
        return list.vertices;
    }
};

TEST_F(TitleFace, ATitleIsSetInTheDisplayFaceAndEveryOtherTextInDejaVu) {
    Font* font = Font::shared();
    if (!font) GTEST_SKIP() << "no " << Font::kDefaultPath;
    if (!exists(Font::kTitlePath))
        GTEST_SKIP() << "no " << Font::kTitlePath << " (tools/setup.sh installs it)";
    EXPECT_EQ(font->faceFile(FontFace::Body), Font::kDefaultPath);
    EXPECT_EQ(font->faceFile(FontFace::Title), Font::kTitlePath);

    // The faces differ where a player sees it: widths and glyph boxes.
    const char* words = "GARAGE";
    // measure and metrics take the body face when none is named, so each line here sets the title
    // face against DejaVu Sans.
    EXPECT_GT(std::abs(font->measure(words, 44, FontFace::Title) - font->measure(words, 44)), 5.0f);
    EXPECT_NE(font->metrics(44, FontFace::Title).ascent, font->metrics(44).ascent);

    struct Case {
        std::string name;
        FontFace face;
    };
    const Case cases[] = {
        {"title", FontFace::Title}, {"", FontFace::Body},
        {"Title", FontFace::Body}, // names are exact
        {"body", FontFace::Body},   {"no such face", FontFace::Body},
    };
    // The label is 900 x 140 and centred in 1280 x 720: (1280 - 900) / 2 = 190 to 190 + 900 = 1090
    // across, and (720 - 140) / 2 = 290 to 290 + 140 = 430 down. A change to the size in drawn()
    // has to be carried over here.
    UiRect box{{190, 290}, {1090, 430}}; // the label's rect in the window
    for (const Case& c : cases) {
        SCOPED_TRACE("font \"" + c.name + "\"");
        // The name is checked twice: by itself here, then through the whole path from Text::font
        // to the vertices, which must match a direct layout in the expected face.
        EXPECT_EQ(fontFaceOf(c.name), c.face);
        std::vector<UiVertex> v = drawn(c.name, words, 44);
        auto want = font->layout(words, box, 44, Text::TextAlign::Left, Text::VerticalAlign::Middle, c.face);
        auto other = font->layout(words, box, 44, Text::TextAlign::Left, Text::VerticalAlign::Middle,
                                  c.face == FontFace::Title ? FontFace::Body : FontFace::Title);
        // Each glyph is six vertices, two triangles, and the first of the six is the box's min
        // corner with uv0. Six glyphs for GARAGE make 36 vertices, glyph 2 starting at vertex 12.
        // The count is asserted because the loop below indexes by it.
        ASSERT_EQ(v.size(), 6 * want.size());
        // Starts true only if both faces give the same number of glyphs, which also keeps other[i]
        // in range. One glyph at a different place clears it, so the case fails if the label
        // matches the wrong face throughout.
        bool sameAsOther = other.size() == want.size();
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(v[6 * i].position, want[i].box.min) << "glyph " << i;
            EXPECT_EQ(v[6 * i].uv, want[i].uv0) << "glyph " << i;
            if (sameAsOther && v[6 * i].position != other[i].box.min) sameAsOther = false;
        }
        EXPECT_FALSE(sameAsOther) << "drawn in the other face";
    }
}

TEST_F(TitleFace, AFittedTitleShrinksByItsOwnFaceAndStaysInItsBox) {
    Font* font = Font::shared();
    if (!font) GTEST_SKIP() << "no " << Font::kDefaultPath;
    if (!exists(Font::kTitlePath)) GTEST_SKIP() << "no " << Font::kTitlePath;
    // A box the narrower face's line fits and the wider face's does not: only the
    // wider one shrinks, by its own widths.
    const char* words = "Leave the depot?";
    Text t;
    t.text = words;
    t.fontSize = 44;
    t.bestFit = true;
    t.minFontSize = 18;
    const float bodyWidth = font->measure(words, 44), titleWidth = font->measure(words, 44, FontFace::Title);
    // The rect below is the narrower width plus 4, so a gap of more than 8 leaves the wider line
    // over by more than 4. With widths of 300 and 340 the rect is 304: the first fits, the second
    // is 36 too wide.
    ASSERT_GT(std::abs(bodyWidth - titleWidth), 8.0f);
    // Which face is the wider one depends on the installed files, so the checks below pick their
    // side by this flag instead of assuming it.
    const bool titleWider = titleWidth > bodyWidth;
    const UiRect rect{{0, 0}, {std::min(bodyWidth, titleWidth) + 4, 70}};
    ui::TextSetting body = ui::settleText(font, t, rect, {1, 1});
    // Only the face name changes between the two calls, so a difference in the settled size comes
    // from the face's own widths.
    t.font = "title";
    ui::TextSetting title = ui::settleText(font, t, rect, {1, 1});
    EXPECT_EQ((titleWider ? body : title).pixelSize, 44);
    const float shrunk = (titleWider ? title : body).pixelSize;
    EXPECT_LT(shrunk, 44);
    // Staying above minFontSize shows that the shrinking ended because the line fitted, not
    // because it ran into the floor of 18.
    EXPECT_GT(shrunk, 18);
    EXPECT_LE(font->measure(words, title.pixelSize, FontFace::Title), title.box.size().x + 0.01f);
    float left = 1e9f, right = -1e9f;
    for (const Font::Quad& q : font->layout(words, title.box, title.pixelSize, Text::TextAlign::Center,
                                            Text::VerticalAlign::Middle, FontFace::Title)) {
        left = std::min(left, q.box.min.x);
        right = std::max(right, q.box.max.x);
        EXPECT_GE(q.box.min.y, rect.min.y);
        EXPECT_LE(q.box.max.y, rect.max.y);
    }
    // The sides allow a pixel because a glyph's box can reach slightly past the advance widths
    // that measure adds up. Top and bottom are held to the rect exactly.
    EXPECT_GE(left, rect.min.x - 1);
    EXPECT_LE(right, rect.max.x + 1);
}

// ---------------------------------------------------------------- a missing display face

TEST(TitleFaceFallback, AMissingDisplayFaceGivesWayToDejaVuBoldAndIsLoggedOnce) {
    if (!exists(Font::kDefaultPath) || !exists(Font::kTitleFallbackPath))
        GTEST_SKIP() << "no DejaVu Sans and Sans Bold here";
    std::string error;
    // Loaded by itself, Sans Bold is this font's body face, so plain measure calls on it give the
    // widths that titles must have when they fall back to it.
    auto bold = Font::load(Font::kTitleFallbackPath, error);
    ASSERT_TRUE(bold) << error;
    const std::string missing = "/nonexistent/bayline/Display.otf";
    const fs::path notAFont = scratch("notafont") / "Display.otf";
    // OTTO is the signature of an OpenType font with CFF outlines, so the file starts like a real
    // one and then ends after seven bytes.
    writeBytes(notAFont, {'O', 'T', 'T', 'O', 0, 1, 2});
    // A real face cut short: its table directory points past the end of the file.
    const fs::path cutShort = notAFont.parent_path() / "Cut.otf";
    {
        // The bytes come from the bold file because the skip check above has established that it
        // exists; the display face may not be installed here.
        std::vector<char> display = bytesOf(Font::kTitleFallbackPath);
        display.resize(display.size() / 3);
        writeBytes(cutShort, display);
    }
    struct Case {
        const char* what;
        Font::Files files;
        std::string titleFile; // the face titles end up in
        size_t warnings;
    };
    const Case cases[] = {
        {"display face missing",
         {Font::kDefaultPath, missing, Font::kTitleFallbackPath},
         Font::kTitleFallbackPath,
         1},
        {"display face not a font",
         {Font::kDefaultPath, notAFont.string(), Font::kTitleFallbackPath},
         Font::kTitleFallbackPath,
         1},
        {"display face cut short",
         {Font::kDefaultPath, cutShort.string(), Font::kTitleFallbackPath},
         Font::kTitleFallbackPath,
         1},
        {"display face and stand-in missing", {Font::kDefaultPath, missing, missing}, Font::kDefaultPath, 1},
        {"no display face asked for", {Font::kDefaultPath, "", ""}, Font::kDefaultPath, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        log.start();
        log::setStderr(false);
        auto f = Font::load(c.files, error);
        // Switched back on before the ASSERT below, which would leave the test on a failed load
        // and keep stderr silent for the tests after it.
        log::setStderr(true);
        log.stop();
        ASSERT_TRUE(f) << error;
        EXPECT_EQ(f->faceFile(FontFace::Title), c.titleFile);
        EXPECT_EQ(f->faceFile(FontFace::Body), Font::kDefaultPath);
        EXPECT_EQ(size_t(std::distance(log.begin(), log.end())), c.warnings);
        if (c.warnings) {
            EXPECT_NE(log.begin()->find(c.titleFile), std::string::npos) << *log.begin();
        }
        // Titles are set in what stands in, and still lay out.
        const Font& ref = c.titleFile == Font::kTitleFallbackPath ? *bold : *f;
        EXPECT_NEAR(f->measure("LEVEL COMPLETE!", 54, FontFace::Title), ref.measure("LEVEL COMPLETE!", 54),
                    0.01f);
        EXPECT_EQ(f->layout("Paused", {{0, 0}, {600, 90}}, 64, Text::TextAlign::Center,
                            Text::VerticalAlign::Middle, FontFace::Title)
                      .size(),
                  6u);
    }
    fs::remove_all(notAFont.parent_path());

    // Without its text face there is no font at all, and the error says why.
    auto none = Font::load(Font::Files{missing, Font::kTitlePath, Font::kTitleFallbackPath}, error);
    EXPECT_FALSE(none);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

// ---------------------------------------------------------------- the kept bake

TEST(TitleFaceCache, TheKeptBakeIsBakedAgainWhenEitherFontFileChanges) {
    if (!exists(Font::kDefaultPath) || !exists(Font::kTitleFallbackPath) || !exists(Font::kTitlePath))
        GTEST_SKIP() << "no DejaVu Sans, Sans Bold and the display face here";
    const fs::path dir = scratch("fontcache");
    const fs::path body = dir / "Body.ttf", title = dir / "Title.otf", cache = dir / "font-atlas.bin";
    const std::vector<char> dejavu = bytesOf(Font::kDefaultPath), display = bytesOf(Font::kTitlePath),
                            bold = bytesOf(Font::kTitleFallbackPath);
    const Font::Files files{body.string(), title.string(), ""};
    std::string error;

    struct Change {
        const char* what;
        std::vector<char> body, title;
    };
    std::vector<char> longer = dejavu;
    longer.insert(longer.end(), 4, 0); // same glyphs, one more word of padding
    std::vector<char> touched = display;
    // A check of file sizes alone would miss this change, and so would one that read only the
    // start of the file.
    touched.back() ^= 0x01; // same length, one bit
    // The order matters: every entry differs in at least one file from the pair before it, whose
    // bake is in the cache at that moment. The last entry restores the very first pair and is
    // still baked again, because by then the cache holds the bake of the pair just before it.
    const Change changes[] = {
        {"another display face", dejavu, bold},
        {"the text face grows", longer, bold},
        {"the display face's last byte", longer, touched},
        {"both back as they were", dejavu, display},
    };
    writeBytes(body, dejavu);
    writeBytes(title, display);
    // The scratch directory is empty, so this load has to bake, and it leaves the bake that the
    // next load reads.
    auto first = Font::load(files, error, cache.string());
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(first->fromCache());
    auto again = Font::load(files, error, cache.string());
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->fromCache()) << "the same files read the kept bake";
    expectSameFont(*first, *again, "kept bake");

    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        writeBytes(body, c.body);
        writeBytes(title, c.title);
        auto changed = Font::load(files, error, cache.string());
        ASSERT_TRUE(changed) << error;
        EXPECT_FALSE(changed->fromCache()) << "a changed file is baked again";
        // No cache path is given, so this font is baked straight from the files and serves as the
        // reference for both the rebake and its kept copy.
        auto fresh = Font::load(files, error);
        ASSERT_TRUE(fresh) << error;
        expectSameFont(*fresh, *changed, c.what);
        auto next = Font::load(files, error, cache.string());
        ASSERT_TRUE(next) << error;
        EXPECT_TRUE(next->fromCache()) << "and that bake is kept";
        expectSameFont(*fresh, *next, c.what);
    }
    // The display face swapped for another changes what titles look like.
    writeBytes(title, bold);
    auto swapped = Font::load(files, error, cache.string());
    ASSERT_TRUE(swapped) << error;
    EXPECT_GT(std::abs(swapped->measure("GARAGE", 44, FontFace::Title) -
                       first->measure("GARAGE", 44, FontFace::Title)),
              5.0f);
    fs::remove_all(dir);
}

// The renderer gives the atlas's bytes back once they are on the device; a second
// renderer (or anything else) asking for them gets the same bytes again, whether
// the font was baked or read from the kept bake, and the glyph boxes never move.
TEST(TitleFaceCache, AReleasedAtlasComesBackByteForByte) {
    if (!exists(Font::kDefaultPath) || !exists(Font::kTitlePath))
        GTEST_SKIP() << "no DejaVu Sans and the display face here";
    const fs::path dir = scratch("fontrelease");
    const std::string cache = (dir / "font-atlas.bin").string();
    const Font::Files files{Font::kDefaultPath, Font::kTitlePath, ""};
    std::string error;
    // Baked without a cache and never released, so its atlas stays in place as the reference for
    // both fonts below.
    auto reference = Font::load(files, error);
    ASSERT_TRUE(reference) << error;
    auto baked = Font::load(files, error, cache);
    ASSERT_TRUE(baked) << error;
    // Must follow the load above, which writes the bake that this one reads.
    auto kept = Font::load(files, error, cache);
    ASSERT_TRUE(kept) << error;
    ASSERT_TRUE(kept->fromCache());
    for (const Font* f : {baked.get(), kept.get()}) {
        SCOPED_TRACE(f->fromCache() ? "read from the kept bake" : "baked");
        // A reference to the font's own vector, not a copy. After the release it shows the
        // emptiness directly, where a new call to atlas() would make the bytes again and hide it.
        const std::vector<uint8_t>& bytes = f->atlas();
        ASSERT_FALSE(bytes.empty());
        f->releaseAtlas();
        EXPECT_TRUE(bytes.empty()) << "its memory is given back";
        expectSameFont(*reference, *f, "made again");
        // One byte a texel: a 1024 x 512 atlas would hold 524288 bytes. The sides are widened to
        // size_t before they are multiplied.
        EXPECT_EQ(f->atlas().size(), size_t(f->atlasWidth()) * size_t(f->atlasHeight()));
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace bl::testing
