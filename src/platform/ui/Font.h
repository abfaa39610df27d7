#pragma once
// Text for the user interface: a TrueType font baked into one glyph atlas (a
// single-channel coverage image) at a few pixel sizes, and the layout of strings
// into glyph quads. Strings are UTF-8; the atlas holds Latin-1 and the common
// typographic extras (dashes, quotes, ellipsis, euro sign); anything else shows as '?'.
// The atlas lives in memory here; the renderer uploads it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace bl {

// Code points of a UTF-8 string; malformed bytes read as U+FFFD.
std::u32string decodeUtf8(std::string_view s);

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads and bakes a TrueType file; nullptr with `error` set when it cannot.
    // With a cache file, a bake kept there for the same font bytes and sizes is read
    // instead of baking again, and a new bake is kept there (a file that does not
    // match or cannot be read is baked over; one that cannot be written is skipped).
    static std::unique_ptr<Font> load(const std::string& path, std::string& error,
                                      const std::string& cacheFile = {});
    // DejaVu Sans, baked on first use; nullptr (logged once) when the file is missing.
    static Font* shared();
    // Where shared() keeps its bake between runs (the game's data directory); set
    // before the first shared(). Empty (the default): baked every run.
    static void setSharedCacheFile(std::string file);
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    // atlasWidth x atlasHeight coverage bytes, rows top-down.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    // Pixel sizes (em) the atlas holds; other sizes scale the nearest larger one.
    const std::vector<float>& bakedSizes() const { return sizes_; }
    // Whether the atlas has a glyph of its own for the code point.
    bool hasGlyph(char32_t cp) const;

    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0; // pixels; descent is negative
        float lineHeight() const { return ascent - descent + lineGap; }
    };
    Metrics metrics(float pixelSize) const;

    // Width in pixels of one line (no wrapping).
    float measure(std::string_view utf8, float pixelSize) const;

    struct Quad {
        UiRect box;    // pixels, y up
        Vec2 uv0, uv1; // atlas coordinates of box.min and box.max
    };
    // Glyph quads of `utf8` set inside `rect` (pixels, y up): lines broken at '\n'
    // and wrapped at spaces to the rect's width, aligned left/centre/right, the block
    // set at the top, middle or bottom. Text may spill out of a rect too small for it
    // (a block taller than the rect keeps its aligned edge: a bottom-aligned log
    // shows its newest lines).
    std::vector<Quad> layout(std::string_view utf8, const UiRect& rect, float pixelSize,
                             Text::TextAlign align,
                             Text::VerticalAlign valign = Text::VerticalAlign::Middle) const;

    // The size of the block `layout` sets: its widest line and its height, for
    // lines wrapped to maxWidth (no wrapping when maxWidth <= 0).
    Vec2 measureBlock(std::string_view utf8, float maxWidth, float pixelSize) const;
    // The largest pixel size from `pixelSize` down to `minPixelSize` at which the
    // wrapped text fits inside `box` (width and height); minPixelSize when none does.
    // Answers are kept: a caption is fitted again every frame in the same box.
    float fitSize(std::string_view utf8, Vec2 box, float pixelSize, float minPixelSize) const;

private:
    Font() = default;
    // Lines of s as [from, to) ranges: broken at '\n' and wrapped at spaces to maxW.
    std::vector<std::pair<size_t, size_t>> breakLines(const std::u32string& s, float maxW, float px) const;
    static bool readCache(Font& f, const std::string& file);
    static void writeCache(const Font& f, const std::string& file);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<uint8_t> atlas_;
    int atlasW_ = 0, atlasH_ = 0;
    std::vector<float> sizes_;
    // fitSize's answers by text, box and sizes (emptied when it grows large).
    mutable std::unordered_map<std::string, float> fitted_;
};

namespace ui {

// Where a Text element's lines go and how large: its box (the element's rect in
// window pixels) less the padding, and the font size in pixels, shrunk to fit
// when the text asks for it and a font is at hand.
struct TextSetting {
    UiRect box;
    float pixelSize = 0;
};
TextSetting settleText(const Font* font, const Text& text, const UiRect& rect, Vec2 pixelScale);

} // namespace ui
} // namespace bl
