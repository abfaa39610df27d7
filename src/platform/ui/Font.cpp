/*
 * Turns font files into one glyph atlas and sets UTF-8 text against it as textured quads in
 * pixels, y up. Font::load reads the faces, then takes the atlas from a cache file that matches
 * them, or bakes it with stb_truetype and writes that file. Measuring, wrapping and layout all go
 * through Face, which picks a baked size and scales it to the size asked for, so measured and
 * drawn widths agree. The font shared by the program is loaded once, by a worker thread or by the
 * first call of shared(). fitSize and atlas() change kept state from const methods, without a
 * lock.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

// Private copies: nothing outside this file calls them.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/core/Hash.h"
#include "platform/log/Log.h"

namespace bl {

// Never fails: whatever cannot be decoded becomes U+FFFD. As an example of the normal path, the
// bytes E2 82 AC give 0x02, then 0x82, then 0x20AC, the euro sign.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // i + extra is the index of the last byte needed, so this keeps the loop below inside the
        // text. A cut sequence gives one U+FFFD however many of its bytes are there.
        if (extra && i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD); // cut short at the end
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Only the lead byte is skipped, so decoding resumes at the very next byte: C3 41 gives
        // U+FFFD and then 'A'. kMin is indexed by the number of continuation bytes, which is how
        // C0 80, a two-byte zero, is refused.
        if (!ok || cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

// Pixel sizes baked: text from the smallest print up to the level numbers, and
// titles, which are large and few.
constexpr float kBodySizes[] = {16, 24, 36, 54, 80, 120};
// Both size lists must stay in ascending order, as sizeFor takes the first entry that is not below
// the wanted size.
constexpr float kTitleSizes[] = {32, 48, 72, 108};

// The typographic extras both faces hold beside their own range.
constexpr int kExtras[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0xFFFD};

// Latin-1 for text; ASCII for titles.
std::vector<int> atlasCodepoints(FontFace face) {
    // Code points below 256 must come before the extras, because Face::find searches only from the
    // first extra on. The body face gets 95 + 96 + 11 = 202 code points, the title face 95 + 11 =
    // 106.
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    if (face == FontFace::Body)
        for (int c = 160; c < 256; ++c) cps.push_back(c);
    for (int c : kExtras) cps.push_back(c);
    return cps;
}

// Small sizes get horizontal oversampling for even spacing at fractional positions.
unsigned oversampleFor(float px) { return px <= 24 ? 2 : 1; }

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// stb_truetype trusts the file: the table directory of a short or damaged one would
// send it reading past the end. A single font (not a collection) whose directory
// and every table it lists lie inside the file passes.
bool tableDirectoryOk(const std::vector<unsigned char>& f) {
    if (f.size() < 12) return false;
    const uint32_t version = bigEndian32(f.data());
    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */)
        return false;
    const size_t tables = size_t(f[4]) << 8 | f[5];
    // The header takes 12 bytes and each table record 16, so a font with 10 tables needs at least
    // 172 bytes before any table is looked at.
    if (tables == 0 || 12 + 16 * tables > f.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const unsigned char* rec = f.data() + 12 + 16 * i;
        // Held in 64 bits so that the sum cannot wrap: offset 0xFFFFFFF0 with length 0x20 would
        // come out as 0x10 in 32 bits and pass.
        const uint64_t offset = bigEndian32(rec + 8), length = bigEndian32(rec + 12);
        if (offset + length > f.size()) return false;
    }
    return true;
}

} // namespace

// One font file with its baked glyphs. sizes, codepoints and chars run in parallel: chars[s][i] is
// code point codepoints[i] at sizes[s].
struct Font::Face {
    std::string file;
    std::vector<unsigned char> ttf;
    // Holds a pointer into ttf's buffer. Moving a Face keeps that buffer, so the faces vector may
    // grow; a copied Face still points into the original's buffer, which must outlive the copy. A
    // member or destructor that takes away the implicit move would make growth copy faces and
    // leave this dangling.
    stbtt_fontinfo info{};
    std::vector<float> sizes;
    std::vector<int> codepoints;
    size_t firstExtra = 0; // code points past Latin-1 start here
    // Position in codepoints of each code point below 256, or -1 where none is baked, such as
    // control characters.
    int lowIndex[256];
    std::vector<std::vector<stbtt_packedchar>> chars; // per baked size, per code point
    bool hasKerning = false;

    int find(char32_t cp) const {
        if (cp < 256) return lowIndex[cp];
        for (size_t i = firstExtra; i < codepoints.size(); ++i)
            if (char32_t(codepoints[i]) == cp) return int(i);
        return -1;
    }
    int indexOf(char32_t cp) const {
        // '?' is baked in both faces, so the result is a valid index for any code point, including
        // a line break that reaches it.
        int i = find(cp);
        return i >= 0 ? i : lowIndex[int('?')];
    }
    size_t sizeFor(float px) const {
        // The smallest baked size not below px, so glyphs are normally shrunk, not enlarged: 30 px
        // body text uses the 36 px glyphs at a factor of 0.83. Above the largest size the largest
        // is enlarged.
        for (size_t i = 0; i < sizes.size(); ++i)
            if (sizes[i] >= px) return i;
        return sizes.size() - 1;
    }
    float emScale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
    float kern(char32_t a, char32_t b, float px) const {
        if (!hasKerning) return 0;
        return float(stbtt_GetCodepointKernAdvance(&info, int(a), int(b))) * emScale(px);
    }
    float advance(char32_t cp, size_t size, float px) const {
        return chars[size][size_t(indexOf(cp))].xadvance * (px / sizes[size]);
    }
    float width(const std::u32string& s, size_t from, size_t to, float px) const {
        size_t size = sizeFor(px);
        float w = 0;
        for (size_t i = from; i < to; ++i) {
            w += advance(s[i], size, px);
            // Kerning is added between two characters of the range only, never after the last,
            // which matches how layout() advances.
            if (i + 1 < to) w += kern(s[i], s[i + 1], px);
        }
        return w;
    }
    Metrics metrics(float px) const {
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        float sc = emScale(px);
        return {float(a) * sc, float(d) * sc, float(g) * sc};
    }
    // Lines of s as [from, to) ranges: broken at '\n' and wrapped at spaces to maxW.
    std::vector<std::pair<size_t, size_t>> breakLines(const std::u32string& s, float maxW, float px) const;
    Vec2 measureBlock(const std::u32string& s, float maxW, float px) const;

    // Reads the file; false when it cannot be read or is not a font.
    bool read(const std::string& path, FontFace kind) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        in.seekg(0, std::ios::end);
        const std::streamoff bytes = in.tellg();
        in.seekg(0, std::ios::beg);
        // An empty file, a failed tellg (-1) or one of 64 MiB or more leaves ttf empty, and the
        // table check below then refuses it.
        if (bytes > 0 && bytes < (std::streamoff(64) << 20)) {
            ttf.resize(size_t(bytes));
            if (!in.read(reinterpret_cast<char*>(ttf.data()), bytes)) ttf.clear();
        }
        const int offset = tableDirectoryOk(ttf) ? stbtt_GetFontOffsetForIndex(ttf.data(), 0) : -1;
        if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
            // The other members are filled only after this point, so the same Face can be read
            // again from another file, as load() does with the title fallback.
            ttf.clear();
            return false;
        }
        file = path;
        hasKerning = info.kern != 0 || info.gpos != 0;
        if (kind == FontFace::Body)
            sizes.assign(std::begin(kBodySizes), std::end(kBodySizes));
        else
            sizes.assign(std::begin(kTitleSizes), std::end(kTitleSizes));
        codepoints = atlasCodepoints(kind);
        std::fill(std::begin(lowIndex), std::end(lowIndex), -1);
        for (size_t i = 0; i < codepoints.size(); ++i) {
            // Zero can mean "not set yet" for firstExtra because index 0 is taken by the space.
            if (codepoints[i] < 256) lowIndex[codepoints[i]] = int(i);
            else if (!firstExtra) firstExtra = i;
        }
        return true;
    }
};

struct Font::Impl {
    // The body face, then the display face when it is a file of its own.
    std::vector<Face> faces;
};

// Defined here because Impl is only complete in this file, and destroying it needs the full type.
Font::~Font() = default;

const Font::Face& Font::face(FontFace f) const {
    const auto& faces = impl_->faces;
    // Titles fall back to the body face when no second face was loaded.
    return f == FontFace::Title && faces.size() > 1 ? faces[1] : faces[0];
}

// ---------------------------------------------------------------- the baked atlas on disk
// One file: a header naming what was baked (each font file by its length and hash,
// the sizes, the code points, the packing), the glyph boxes, then the atlas. Any
// mismatch or short read and the fonts are baked again and the file rewritten.

namespace {

constexpr char kCacheMagic[8] = {'B', 'L', 'A', 'T', 'L', 'A', 'S', '3'};

// Written to and read from disk as raw memory, so a change to its fields or their order should
// come with a new kCacheMagic.
struct CacheHeader {
    char magic[8];
    uint64_t ttfBytes[2]; // body, title (0 when titles use the body face)
    uint64_t ttfHash[2];
    uint64_t recipeHash;  // faces, sizes, code points, oversampling, glyph record size
    int32_t atlasW, atlasH;
    uint32_t faces, glyphRecords;
};

// readCache refuses an atlas over 4096 either way; if these limits grow, that bound must grow too,
// or the cache would be written but refused at each load.
constexpr int kAtlasWidth = 2048, kMaxAtlasHeight = 4096;

} // namespace

uint64_t Font::recipeHash(const std::vector<Face>& faces) {
    uint64_t h = fnv1a(nullptr, 0);
    for (const Face& fc : faces) {
        h = fnv1a(fc.sizes.data(), fc.sizes.size() * sizeof(float), h);
        h = fnv1a(fc.codepoints.data(), fc.codepoints.size() * sizeof(int), h);
    }
    // These numbers are written by hand and not taken from oversampleFor or bake(). A change to
    // the packing there must be repeated here, or cache files baked the old way would still match.
    const int packing[] = {2, 24, 1, 1, int(sizeof(stbtt_packedchar)), kAtlasWidth}; // oversampling 2 up to 24 px
    return fnv1a(packing, sizeof packing, h);
}

// Touches f only after every check has passed, so after a false return the faces are as they were
// and load() can go on to bake.
bool Font::readCache(Font& f, const std::string& file) {
    auto& faces = f.impl_->faces;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    size_t records = 0;
    for (const Face& fc : faces) records += fc.sizes.size() * fc.codepoints.size();
    // The header is checked before anything is allocated from it, which limits the pixel buffer to
    // 4096 x 4096 bytes. With both faces the record count is 6 x 202 + 4 x 106 = 1636.
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.faces != faces.size() ||
        h.recipeHash != recipeHash(faces) || h.glyphRecords != records || h.atlasW < 1 || h.atlasH < 1 ||
        h.atlasW > 4096 || h.atlasH > 4096)
        return false;
    for (size_t i = 0; i < 2; ++i) {
        const bool has = i < faces.size();
        // A face that is not loaded must have length and hash 0, so a cache made with a title face
        // is not used without one, nor the reverse.
        if (h.ttfBytes[i] != (has ? faces[i].ttf.size() : 0) ||
            h.ttfHash[i] != (has ? fnv1a(faces[i].ttf.data(), faces[i].ttf.size()) : 0))
            return false;
    }
    std::vector<std::vector<std::vector<stbtt_packedchar>>> chars;
    for (const Face& fc : faces) {
        chars.emplace_back(fc.sizes.size(), std::vector<stbtt_packedchar>(fc.codepoints.size()));
        for (auto& c : chars.back())
            if (!in.read(reinterpret_cast<char*>(c.data()), std::streamsize(c.size() * sizeof(stbtt_packedchar))))
                return false;
    }
    std::vector<uint8_t> pixels(size_t(h.atlasW) * size_t(h.atlasH));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()))) return false;
    // Bytes left over after the atlas also count as a mismatch.
    if (in.peek() != std::char_traits<char>::eof()) return false;
    for (const auto& fc : chars)
        for (const auto& c : fc)
            for (const stbtt_packedchar& g : c)
                if (g.x1 < g.x0 || g.y1 < g.y0 || g.x1 > h.atlasW || g.y1 > h.atlasH) return false;
    f.atlas_ = std::move(pixels);
    f.atlasW_ = h.atlasW;
    f.atlasH_ = h.atlasH;
    for (size_t i = 0; i < faces.size(); ++i) faces[i].chars = std::move(chars[i]);
    return true;
}

void Font::writeCache(const Font& f, const std::string& file) {
    const auto& faces = f.impl_->faces;
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
    for (size_t i = 0; i < faces.size() && i < 2; ++i) {
        h.ttfBytes[i] = faces[i].ttf.size();
        h.ttfHash[i] = fnv1a(faces[i].ttf.data(), faces[i].ttf.size());
    }
    h.recipeHash = recipeHash(faces);
    h.atlasW = f.atlasW_;
    h.atlasH = f.atlasH_;
    h.faces = uint32_t(faces.size());
    for (const Face& fc : faces) h.glyphRecords += uint32_t(fc.sizes.size() * fc.codepoints.size());
    // Written aside and renamed, so a reader never sees half a file.
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (const Face& fc : faces)
            for (const auto& c : fc.chars)
                out.write(reinterpret_cast<const char*>(c.data()), std::streamsize(c.size() * sizeof(stbtt_packedchar)));
        out.write(reinterpret_cast<const char*>(f.atlas_.data()), std::streamsize(f.atlas_.size()));
        // Also reached when the file could not be opened, since writes to a failed stream do
        // nothing and leave it failed. The stream is closed first because some systems do not
        // remove an open file.
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            BL_WARN("font: cannot keep the baked atlas in ", file);
            return;
        }
    }
    // The block above has closed the stream by now. If the rename fails the temporary file is
    // removed, and the next load simply bakes again.
    if (std::rename(tmp.c_str(), file.c_str()) != 0) std::remove(tmp.c_str());
}

std::unique_ptr<Font> Font::load(const std::string& path, std::string& error, const std::string& cacheFile) {
    return load(Files{path, {}, {}}, error, cacheFile);
}

std::unique_ptr<Font> Font::load(const Files& files, std::string& error, const std::string& cacheFile) {
    std::unique_ptr<Font> f(new Font());
    // The faces must be read before the cache, whose header is compared with their lengths and
    // hashes.
    f->impl_ = std::make_unique<Impl>();
    auto& faces = f->impl_->faces;
    faces.emplace_back();
    if (!faces[0].read(files.body, FontFace::Body)) {
        error = "cannot read the font " + files.body;
        return nullptr;
    }
    if (!files.title.empty() || !files.titleFallback.empty()) {
        faces.emplace_back();
        if (!files.title.empty() && faces[1].read(files.title, FontFace::Title)) {
            // the display face
        } else if (!files.titleFallback.empty() && faces[1].read(files.titleFallback, FontFace::Title)) {
            BL_WARN("font: no title face at ", files.title, "; titles are set in ", files.titleFallback);
        } else {
            BL_WARN("font: no title face at ", files.title, " nor ", files.titleFallback,
                    "; titles are set in ", files.body);
            // Drops the unread second face, so that face() sends titles to the body face.
            faces.pop_back();
        }
    }

    // A cache that is missing or does not match is no error: the atlas is baked and the file
    // written anew.
    if (!cacheFile.empty() && readCache(*f, cacheFile)) {
        f->fromCache_ = true;
        return f;
    }

    if (!bake(faces, f->atlas_, f->atlasW_, f->atlasH_)) {
        error = "font atlas too large for " + files.body;
        return nullptr;
    }
    if (!cacheFile.empty()) writeCache(*f, cacheFile);
    return f;
}

bool Font::bake(std::vector<Face>& faces, std::vector<uint8_t>& atlas, int& width, int& height) {
    // Every face at every size in one packing, 2048 wide; the atlas keeps only the
    // rows the glyphs reach.
    struct Range {
        size_t face, size;
        stbtt_pack_range range;
        size_t firstRect;
    };
    // Each range points into its face's codepoints and chars, so neither may be resized until
    // rendering is done. firstRect is where the range's share of the common rectangle list begins.
    std::vector<Range> ranges;
    size_t rectCount = 0;
    for (size_t fi = 0; fi < faces.size(); ++fi) {
        Face& fc = faces[fi];
        fc.chars.assign(fc.sizes.size(), std::vector<stbtt_packedchar>(fc.codepoints.size()));
        for (size_t s = 0; s < fc.sizes.size(); ++s) {
            Range r{fi, s, {}, rectCount};
            // STBTT_POINT_SIZE makes stb map the em square to the size, as emScale does, so baked
            // advances and kerning are in the same scale.
            r.range.font_size = STBTT_POINT_SIZE(fc.sizes[s]);
            r.range.array_of_unicode_codepoints = fc.codepoints.data();
            r.range.num_chars = int(fc.codepoints.size());
            r.range.chardata_for_range = fc.chars[s].data();
            ranges.push_back(r);
            rectCount += fc.codepoints.size();
        }
    }
    // Tries 2048 rows first and 4096 only if something did not fit; if that fails as well, load()
    // reports the atlas as too large.
    for (int rows : {kMaxAtlasHeight / 2, kMaxAtlasHeight}) {
        std::vector<uint8_t> pixels(size_t(kAtlasWidth) * size_t(rows), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), kAtlasWidth, rows, 0, 1, nullptr)) continue;
        std::vector<stbrp_rect> rects(rectCount);
        for (Range& r : ranges) {
            const Face& fc = faces[r.face];
            const unsigned over = oversampleFor(fc.sizes[r.size]);
            // Gathering stores the oversampling in r.range, where the render step finds it again,
            // so these loops must work on references to the ranges.
            stbtt_PackSetOversampling(&pc, over, 1);
            stbtt_PackFontRangesGatherRects(&pc, &fc.info, &r.range, 1, rects.data() + r.firstRect);
        }
        // All rectangles are packed in one call, after every range has been gathered, so the
        // packer can order glyphs of all sizes together.
        stbtt_PackFontRangesPackRects(&pc, rects.data(), int(rects.size()));
        bool ok = true;
        for (Range& r : ranges)
            ok = ok && stbtt_PackFontRangesRenderIntoRects(&pc, &faces[r.face].info, &r.range, 1,
                                                           rects.data() + r.firstRect) != 0;
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        int used = 1;
        for (const Face& fc : faces)
            for (const auto& c : fc.chars)
                for (const stbtt_packedchar& g : c) used = std::max(used, int(g.y1) + 1);
        // Rounded up to a multiple of four rows: a lowest glyph edge at 1501 gives 1502, then
        // 1504. Rows lie one after another, so the resize below just cuts off the unused ones.
        used = std::min(rows, (used + 3) & ~3);
        pixels.resize(size_t(kAtlasWidth) * size_t(used));
        pixels.shrink_to_fit();
        atlas = std::move(pixels);
        width = kAtlasWidth;
        height = used;
        return true;
    }
    return false;
}

const std::vector<uint8_t>& Font::atlas() const {
    // True after releaseAtlas(), when the size is still known but the pixels are gone.
    if (atlas_.empty() && atlasW_ > 0) {
        // Packed again from copies of the faces: the same recipe gives the same
        // glyph boxes and bytes, and the boxes in use are left as they are.
        std::vector<Face> faces = impl_->faces;
        int w = 0, h = 0;
        // bake() gets its own width and height, so atlasW_ and atlasH_, which the texture
        // coordinates are computed from, never change. If the result differs, a blank atlas of the
        // old size stands in.
        if (!bake(faces, atlas_, w, h) || w != atlasW_ || h != atlasH_) {
            BL_ERROR("font: the atlas came out differently when made again");
            atlas_.assign(size_t(atlasW_) * size_t(atlasH_), 0);
        }
    }
    return atlas_;
}

void Font::releaseAtlas() const {
    // clear() would keep the memory; swapping with an empty vector gives it back. References from
    // atlas() then see an empty vector until atlas() is called again.
    std::vector<uint8_t>().swap(atlas_);
}


namespace {
// Guards the flags and path below. loadShared writes g_shared on the worker without it, which
// works because shared() joins the worker before reading. g_sharedWorker must stay last: globals
// are destroyed in reverse order, so its join comes before g_shared goes away.
std::mutex g_sharedMutex;
bool g_sharedTried = false;
std::string g_cacheFile;
std::unique_ptr<Font> g_shared;
// A worker still loading when the game ends is waited for, never left running.
struct Worker {
    std::thread thread;
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
} g_sharedWorker;

void loadShared(const std::string& cacheFile) {
    std::string error;
    const Font::Files files{Font::kDefaultPath, Font::kTitlePath, Font::kTitleFallbackPath};
    g_shared = Font::load(files, error, cacheFile);
    if (!g_shared) BL_ERROR("text will not show: ", error);
}
} // namespace

void Font::setSharedCacheFile(std::string file) {
    // Takes effect only before the first prepareShared() or shared(), as the path is read once,
    // when loading begins.
    std::lock_guard lock(g_sharedMutex);
    g_cacheFile = std::move(file);
}

void Font::prepareShared() {
#ifndef __EMSCRIPTEN__ // the browser build has no threads: shared() reads it when asked
    std::lock_guard lock(g_sharedMutex);
    if (g_sharedTried) return;
    // Set before the outcome is known: a load that fails is not tried again, and shared() then
    // returns null. The thread gets its own copy of the path.
    g_sharedTried = true;
    g_sharedWorker.thread = std::thread(loadShared, g_cacheFile);
#endif
}

Font* Font::shared() {
    std::lock_guard lock(g_sharedMutex);
    // Waits for a load in progress with the mutex held, so other callers wait here too. The
    // pointer returned stays owned by g_shared.
    if (g_sharedWorker.thread.joinable()) g_sharedWorker.thread.join();
    if (!g_sharedTried) {
        g_sharedTried = true;
        loadShared(g_cacheFile);
    }
    return g_shared.get();
}

const std::vector<float>& Font::bakedSizes(FontFace f) const { return face(f).sizes; }

const std::string& Font::faceFile(FontFace f) const { return face(f).file; }

// Answers from the list of baked code points, not from the font file.
bool Font::hasGlyph(char32_t cp, FontFace f) const { return face(f).find(cp) >= 0; }

Font::Metrics Font::metrics(float px, FontFace f) const { return face(f).metrics(px); }

float Font::measure(std::string_view utf8, float px, FontFace f) const {
    std::u32string s = decodeUtf8(utf8);
    // Measures everything as a single line; text with line breaks belongs in measureBlock().
    return face(f).width(s, 0, s.size(), px);
}

std::vector<std::pair<size_t, size_t>> Font::Face::breakLines(const std::u32string& s, float maxW, float px) const {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    while (true) {
        size_t end = s.find(U'\n', start);
        if (end == std::u32string::npos) end = s.size();
        size_t from = start;
        while (true) {
            // A width of zero or less turns wrapping off. Empty text still gives one empty line,
            // so the result is never empty and callers may subtract one from its size; "a\n" gives
            // two lines.
            if (maxW <= 0 || width(s, from, end, px) <= maxW) {
                lines.push_back({from, end});
                break;
            }
            // Break at the last space that keeps the line inside the rect.
            size_t cut = std::u32string::npos;
            // Starting at from + 1 makes each cut lie beyond the line's start, so the loop always
            // moves on.
            for (size_t i = from + 1; i < end; ++i)
                if (s[i] == U' ' && width(s, from, i, px) <= maxW) cut = i;
            if (cut == std::u32string::npos) {
                // A single word wider than the rect: break after it (it spills).
                for (size_t i = from + 1; i < end; ++i)
                    if (s[i] == U' ') {
                        cut = i;
                        break;
                    }
            }
            if (cut == std::u32string::npos) {
                lines.push_back({from, end});
                break;
            }
            lines.push_back({from, cut});
            // The space at the break belongs to neither line: "go left now" cut at 7 gives [0, 7)
            // and [8, 11).
            from = cut + 1;
        }
        if (end == s.size()) break;
        start = end + 1;
    }
    return lines;
}

Vec2 Font::Face::measureBlock(const std::u32string& s, float maxWidth, float px) const {
    if (px <= 0.5f) return {0, 0};
    auto lines = breakLines(s, maxWidth, px);
    float w = 0;
    for (auto [from, to] : lines)
        w = std::max(w, width(s, from, to, px));
    Metrics m = metrics(px);
    float h = float(lines.size()) * (m.ascent - m.descent) + float(lines.size() - 1) * m.lineGap;
    return {w, h};
}

Vec2 Font::measureBlock(std::string_view utf8, float maxWidth, float px, FontFace f) const {
    return face(f).measureBlock(decodeUtf8(utf8), maxWidth, px);
}

float Font::fitSize(std::string_view utf8, Vec2 box, float px, float minPx, FontFace f) const {
    minPx = std::max(1.0f, std::min(minPx, px));
    std::string key(utf8);
    const float numbers[] = {box.x, box.y, px, minPx, float(int(f))};
    // The numbers always take the same count of bytes at the end of the key, so different text and
    // numbers cannot run together into the same key.
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    if (auto it = fitted_.find(key); it != fitted_.end()) return it->second;
    // Text that keeps changing, such as a counter, would add entries for ever; past this count the
    // whole store starts again.
    if (fitted_.size() >= 2048) fitted_.clear();

    const Face& fc = face(f);
    const std::u32string s = decodeUtf8(utf8);
    auto fits = [&](float size) {
        Vec2 b = fc.measureBlock(s, box.x, size);
        // The small slack lets through a block that misses the box only by rounding.
        return b.x <= box.x + 0.01f && b.y <= box.y + 0.01f;
    };
    float fitted = px;
    if (!fits(px)) {
        // Sizes that fit are all below some limit; halve the gap a dozen times.
        float lo = minPx, hi = px;
        // From here lo fits and hi does not. Between 16 and 40 px, nine halvings bring the gap to
        // 24 / 512, under 0.05. If even the minimum does not fit, it is returned all the same and
        // the text spills.
        if (fits(lo))
            for (int i = 0; i < 12 && hi - lo > 0.05f; ++i) {
                float mid = 0.5f * (lo + hi);
                (fits(mid) ? lo : hi) = mid;
            }
        fitted = lo;
    }
    fitted_.emplace(std::move(key), fitted);
    return fitted;
}

std::vector<Font::Quad> Font::layout(std::string_view utf8, const UiRect& rect, float px,
                                     Text::TextAlign align, Text::VerticalAlign valign, FontFace f) const {
    std::vector<Quad> out;
    if (px <= 0.5f) return out;
    const Face& fc = face(f);
    std::u32string s = decodeUtf8(utf8);
    auto lines = fc.breakLines(s, rect.size().x, px);

    Metrics m = fc.metrics(px);
    float lineStep = m.lineHeight();
    if (valign != Text::VerticalAlign::Middle) {
        // A block set at one edge keeps the lines nearest that edge: a log set at the
        // bottom shows its newest lines, and nothing spills past the other edge.
        size_t fit = size_t(std::max(0.0f, (rect.size().y - (m.ascent - m.descent)) / lineStep + 1.0f));
        fit = std::max<size_t>(fit, 1);
        if (lines.size() > fit) {
            if (valign == Text::VerticalAlign::Bottom)
                lines.erase(lines.begin(), lines.end() - long(fit));
            else
                lines.resize(fit);
        }
    }
    float blockH = float(lines.size()) * (m.ascent - m.descent) + float(lines.size() - 1) * m.lineGap;
    // Middle alignment, which drops no lines, so a block too tall spills equally at top and
    // bottom.
    float top = rect.center().y + 0.5f * blockH;
    if (valign == Text::VerticalAlign::Top)
        top = rect.max.y;
    else if (valign == Text::VerticalAlign::Bottom)
        top = rect.min.y + blockH;
    size_t size = fc.sizeFor(px);
    float k = px / fc.sizes[size];
    const auto& chars = fc.chars[size];
    float aw = float(atlasW_), ah = float(atlasH_);

    for (size_t li = 0; li < lines.size(); ++li) {
        auto [from, to] = lines[li];
        float w = fc.width(s, from, to, px);
        float x = rect.min.x;
        if (align == Text::TextAlign::Center) x = rect.center().x - 0.5f * w;
        else if (align == Text::TextAlign::Right) x = rect.max.x - w;
        // Each line starts on a whole pixel, while the characters after it may fall between
        // pixels.
        x = std::round(x);
        // Worked out from the top for every line, so rounding errors do not add up down the block.
        float baseline = std::round(top - m.ascent - float(li) * lineStep);
        for (size_t i = from; i < to; ++i) {
            const stbtt_packedchar& pc = chars[size_t(fc.indexOf(s[i]))];
            // Glyphs with an empty box, such as the space, get no quad but still move x on.
            if (pc.x1 > pc.x0 && pc.y1 > pc.y0) {
                Quad q;
                // stb's offsets grow downwards while the quad's y grows upwards, so yoff2 gives
                // the lower edge: with baseline 100, k 1, yoff -10 and yoff2 2 the box runs from
                // 98 to 110. The texture rows are swapped in the same way.
                q.box.min = {x + pc.xoff * k, baseline - pc.yoff2 * k};
                q.box.max = {x + pc.xoff2 * k, baseline - pc.yoff * k};
                q.uv0 = {float(pc.x0) / aw, float(pc.y1) / ah};
                q.uv1 = {float(pc.x1) / aw, float(pc.y0) / ah};
                out.push_back(q);
            }
            x += pc.xadvance * k;
            if (i + 1 < to) x += fc.kern(s[i], s[i + 1], px);
        }
    }
    return out;
}

namespace ui {

TextSetting settleText(const Font* font, const Text& text, const UiRect& rect, Vec2 pixelScale) {
    TextSetting t;
    // Padding is in canvas units and scaled to pixels along each axis; negative padding counts as
    // none.
    Vec2 pad = glm::max(text.padding, Vec2(0, 0)) * pixelScale;
    t.box = rect;
    t.box.min += pad;
    t.box.max -= pad;
    // Padding wider than the box leaves a zero-width box at the middle.
    t.box.max = glm::max(t.box.max, t.box.min);
    // In a rectangle 0..10 wide with padding 8, min is 8 and max, first 2, has been raised to 8;
    // both then move to the middle, 5.
    if (t.box.max.x == t.box.min.x) t.box.min.x = t.box.max.x = rect.center().x;
    if (t.box.max.y == t.box.min.y) t.box.min.y = t.box.max.y = rect.center().y;
    t.pixelSize = std::max(0.0f, text.fontSize) * pixelScale.y;
    // Without a font nothing can be measured, so the nominal size stands. The minimum is scaled
    // like the size itself, so both are in pixels.
    if (text.bestFit && font && !text.text.empty() && t.pixelSize > 0)
        t.pixelSize = font->fitSize(text.text, t.box.size(), t.pixelSize,
                                    std::max(0.0f, text.minFontSize) * pixelScale.y, text.face());
    return t;
}

} // namespace ui
} // namespace bl
