#pragma once
// Text for the user interface: two faces baked into one glyph atlas (a single-channel
// coverage image) at a few pixel sizes each, and the layout of strings into glyph
// quads. The body face (DejaVu Sans) sets every text; the display face sets the
// titles (a Text whose `font` is "title"). Strings are UTF-8; the body face holds
// Latin-1 and the common typographic extras (dashes, quotes, ellipsis, euro sign),
// the display face ASCII and the same extras, at fewer and larger sizes; anything
// else shows as '?'. The atlas lives in memory here; the renderer uploads it.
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

    // The font files. A title file that cannot be read gives way to the fallback
    // (logged); with neither, or with no title file named, titles use the body face.
    struct Files {
        std::string body = kDefaultPath;
        std::string title;
        std::string titleFallback;
    };
    // Reads and bakes the faces (TrueType or OpenType); nullptr with `error` set when
    // the body face cannot be read. With a cache file, a bake kept there for the same
    // font bytes (each file's length and hash) and the same sizes is read instead of
    // baking again, and a new bake is kept there (a file that does not match or
    // cannot be read is baked over; one that cannot be written is skipped).
    static std::unique_ptr<Font> load(const Files& files, std::string& error, const std::string& cacheFile = {});
    // The body face alone (titles set in it too).
    static std::unique_ptr<Font> load(const std::string& path, std::string& error,
                                      const std::string& cacheFile = {});
    // The game's font: DejaVu Sans with the display face for titles, loaded on first
    // use (or by prepareShared's worker); nullptr (logged once) when DejaVu is missing.
    static Font* shared();
    // Starts loading the shared font on a worker, so reading the files and the kept
    // bake overlaps other start-up work (the window); shared() waits for it.
    static void prepareShared();
    // Where shared() keeps its bake between runs (the game's data directory); set
    // before the first shared() or prepareShared(). Empty (the default): baked every run.
    static void setSharedCacheFile(std::string file);
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The display face of titles, and what stands in for it when it is missing.
    static constexpr const char* kTitlePath = "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf";
    static constexpr const char* kTitleFallbackPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    // atlasWidth x atlasHeight coverage bytes, rows top-down. After releaseAtlas()
    // the next call bakes them again (the same bytes); the bake is not guarded, so
    // only the thread that draws calls it.
    const std::vector<uint8_t>& atlas() const;
    // Gives the atlas's bytes back once a copy is on the graphics device; the glyph
    // boxes stay, and atlas() makes the bytes again when they are asked for.
    void releaseAtlas() const;
    // Pixel sizes (em) the atlas holds; other sizes scale the nearest larger one.
    const std::vector<float>& bakedSizes(FontFace face = FontFace::Body) const;
    // Whether the atlas has a glyph of its own for the code point.
    bool hasGlyph(char32_t cp, FontFace face = FontFace::Body) const;
    // The file a face was read from (the title's fallback, or the body's file, when
    // its own was missing).
    const std::string& faceFile(FontFace face) const;
    // Whether this font's atlas was read from the cache file rather than baked.
    bool fromCache() const { return fromCache_; }

    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0; // pixels; descent is negative
        float lineHeight() const { return ascent - descent + lineGap; }
    };
    Metrics metrics(float pixelSize, FontFace face = FontFace::Body) const;

    // Width in pixels of one line (no wrapping).
    float measure(std::string_view utf8, float pixelSize, FontFace face = FontFace::Body) const;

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
                             Text::VerticalAlign valign = Text::VerticalAlign::Middle,
                             FontFace face = FontFace::Body) const;

    // The size of the block `layout` sets: its widest line and its height, for
    // lines wrapped to maxWidth (no wrapping when maxWidth <= 0).
    Vec2 measureBlock(std::string_view utf8, float maxWidth, float pixelSize, FontFace face = FontFace::Body) const;
    // The largest pixel size from `pixelSize` down to `minPixelSize` at which the
    // wrapped text fits inside `box` (width and height); minPixelSize when none does.
    // Answers are kept: a caption is fitted again every frame in the same box.
    float fitSize(std::string_view utf8, Vec2 box, float pixelSize, float minPixelSize,
                  FontFace face = FontFace::Body) const;

private:
    Font() = default;
    struct Face;
    const Face& face(FontFace f) const;
    static uint64_t recipeHash(const std::vector<Face>& faces);
    static bool readCache(Font& f, const std::string& file);
    // Packs every face at every size: their glyph boxes and the atlas's bytes;
    // false when they do not fit.
    static bool bake(std::vector<Face>& faces, std::vector<uint8_t>& pixels, int& width, int& height);
    static void writeCache(const Font& f, const std::string& file);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::vector<uint8_t> atlas_; // empty once released
    int atlasW_ = 0, atlasH_ = 0;
    bool fromCache_ = false;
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
