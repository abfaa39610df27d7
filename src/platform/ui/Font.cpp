#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// Private copies: nothing outside this file calls them.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/log/Log.h"

namespace bl {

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

constexpr float kSizes[] = {16, 24, 36, 54, 80, 120};

// Latin-1 and the usual typographic extras.
std::vector<int> atlasCodepoints() {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0xFFFD})
        cps.push_back(c);
    return cps;
}

} // namespace

struct Font::Impl {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    std::vector<int> codepoints;
    size_t firstExtra = 0; // code points past Latin-1 start here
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
        int i = find(cp);
        return i >= 0 ? i : lowIndex[int('?')];
    }
    size_t sizeFor(float px) const {
        for (size_t i = 0; i < std::size(kSizes); ++i)
            if (kSizes[i] >= px) return i;
        return std::size(kSizes) - 1;
    }
    float emScale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
    float kern(char32_t a, char32_t b, float px) const {
        if (!hasKerning) return 0;
        return float(stbtt_GetCodepointKernAdvance(&info, int(a), int(b))) * emScale(px);
    }
    float advance(char32_t cp, size_t size, float px) const {
        return chars[size][size_t(indexOf(cp))].xadvance * (px / kSizes[size]);
    }
    float width(const std::u32string& s, size_t from, size_t to, float px) const {
        size_t size = sizeFor(px);
        float w = 0;
        for (size_t i = from; i < to; ++i) {
            w += advance(s[i], size, px);
            if (i + 1 < to) w += kern(s[i], s[i + 1], px);
        }
        return w;
    }
};

Font::~Font() = default;

// ---------------------------------------------------------------- the baked atlas on disk
// One file: a header naming what was baked (the font's bytes by length and hash,
// the sizes, the code points, the packing), the glyph boxes, then the atlas. Any
// mismatch or short read and the font is baked again and the file rewritten.

namespace {

constexpr char kCacheMagic[8] = {'B', 'L', 'A', 'T', 'L', 'A', 'S', '2'};

struct CacheHeader {
    char magic[8];
    uint64_t ttfBytes;
    uint64_t ttfHash;
    uint64_t recipeHash; // sizes, code points, oversampling, glyph record size
    int32_t atlasW, atlasH;
    uint32_t sizes, glyphs;
};

// FNV-1a over 8-byte words (then the tail bytes): quick, and enough to tell one
// font file or recipe from another.
uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t recipeHash(const std::vector<int>& codepoints) {
    uint64_t h = fnv1a(kSizes, sizeof kSizes);
    h = fnv1a(codepoints.data(), codepoints.size() * sizeof(int), h);
    const int packing[] = {2, 24, 1, 1, int(sizeof(stbtt_packedchar))}; // oversampling 2 up to 24 px
    return fnv1a(packing, sizeof packing, h);
}

} // namespace

bool Font::readCache(Font& f, const std::string& file) {
    Impl& im = *f.impl_;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    const size_t n = im.codepoints.size();
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.ttfBytes != im.ttf.size() ||
        h.ttfHash != fnv1a(im.ttf.data(), im.ttf.size()) || h.recipeHash != recipeHash(im.codepoints) ||
        h.sizes != std::size(kSizes) || h.glyphs != n || h.atlasW < 1 || h.atlasH < 1 || h.atlasW > 4096 ||
        h.atlasH > 4096)
        return false;
    std::vector<std::vector<stbtt_packedchar>> chars(std::size(kSizes), std::vector<stbtt_packedchar>(n));
    for (auto& c : chars)
        if (!in.read(reinterpret_cast<char*>(c.data()), std::streamsize(n * sizeof(stbtt_packedchar)))) return false;
    std::vector<uint8_t> pixels(size_t(h.atlasW) * size_t(h.atlasH));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()))) return false;
    if (in.peek() != std::char_traits<char>::eof()) return false;
    for (const auto& c : chars)
        for (const stbtt_packedchar& g : c)
            if (g.x1 < g.x0 || g.y1 < g.y0 || g.x1 > h.atlasW || g.y1 > h.atlasH) return false;
    f.atlas_ = std::move(pixels);
    f.atlasW_ = h.atlasW;
    f.atlasH_ = h.atlasH;
    im.chars = std::move(chars);
    f.sizes_.assign(std::begin(kSizes), std::end(kSizes));
    return true;
}

void Font::writeCache(const Font& f, const std::string& file) {
    const Impl& im = *f.impl_;
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
    h.ttfBytes = im.ttf.size();
    h.ttfHash = fnv1a(im.ttf.data(), im.ttf.size());
    h.recipeHash = recipeHash(im.codepoints);
    h.atlasW = f.atlasW_;
    h.atlasH = f.atlasH_;
    h.sizes = uint32_t(im.chars.size());
    h.glyphs = uint32_t(im.codepoints.size());
    // Written aside and renamed, so a reader never sees half a file.
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (const auto& c : im.chars)
            out.write(reinterpret_cast<const char*>(c.data()), std::streamsize(c.size() * sizeof(stbtt_packedchar)));
        out.write(reinterpret_cast<const char*>(f.atlas_.data()), std::streamsize(f.atlas_.size()));
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            BL_WARN("font: cannot keep the baked atlas in ", file);
            return;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) std::remove(tmp.c_str());
}

std::unique_ptr<Font> Font::load(const std::string& path, std::string& error, const std::string& cacheFile) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read font " + path;
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    Impl& im = *f->impl_;
    in.seekg(0, std::ios::end);
    const std::streamoff bytes = in.tellg();
    in.seekg(0, std::ios::beg);
    if (bytes > 0 && bytes < (std::streamoff(64) << 20)) {
        im.ttf.resize(size_t(bytes));
        if (!in.read(reinterpret_cast<char*>(im.ttf.data()), bytes)) im.ttf.clear();
    }
    if (im.ttf.empty() || !stbtt_InitFont(&im.info, im.ttf.data(), stbtt_GetFontOffsetForIndex(im.ttf.data(), 0))) {
        error = "not a TrueType font: " + path;
        return nullptr;
    }
    im.hasKerning = im.info.kern != 0 || im.info.gpos != 0;
    im.codepoints = atlasCodepoints();
    std::fill(std::begin(im.lowIndex), std::end(im.lowIndex), -1);
    for (size_t i = 0; i < im.codepoints.size(); ++i) {
        if (im.codepoints[i] < 256) im.lowIndex[im.codepoints[i]] = int(i);
        else if (!im.firstExtra) im.firstExtra = i;
    }

    if (!cacheFile.empty() && readCache(*f, cacheFile)) return f;

    // Grow the atlas until every size fits. The baked sizes of Latin-1 need 2048 x
    // 2048, so packing starts there: each smaller try would be a whole wasted pack.
    static constexpr int kAtlas[][2] = {{2048, 2048}, {4096, 2048}, {4096, 4096}};
    for (auto [w, h] : kAtlas) {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 1, nullptr)) continue;
        std::vector<std::vector<stbtt_packedchar>> chars(std::size(kSizes));
        bool ok = true;
        for (size_t s = 0; s < std::size(kSizes) && ok; ++s) {
            // Small sizes get horizontal oversampling for even spacing at fractional positions.
            stbtt_PackSetOversampling(&pc, kSizes[s] <= 24 ? 2 : 1, 1);
            chars[s].resize(im.codepoints.size());
            stbtt_pack_range range{};
            range.font_size = STBTT_POINT_SIZE(kSizes[s]);
            range.array_of_unicode_codepoints = im.codepoints.data();
            range.num_chars = int(im.codepoints.size());
            range.chardata_for_range = chars[s].data();
            ok = stbtt_PackFontRanges(&pc, im.ttf.data(), 0, &range, 1) != 0;
        }
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        f->atlas_ = std::move(pixels);
        f->atlasW_ = w;
        f->atlasH_ = h;
        im.chars = std::move(chars);
        f->sizes_.assign(std::begin(kSizes), std::end(kSizes));
        if (!cacheFile.empty()) writeCache(*f, cacheFile);
        return f;
    }
    error = "font atlas too large for " + path;
    return nullptr;
}

namespace {
bool g_sharedTried = false;
std::string g_cacheFile;
} // namespace

void Font::setSharedCacheFile(std::string file) { g_cacheFile = std::move(file); }

Font* Font::shared() {
    static std::unique_ptr<Font> font;
    if (!g_sharedTried) {
        g_sharedTried = true;
        std::string error;
        font = load(kDefaultPath, error, g_cacheFile);
        if (!font) BL_ERROR("text will not show: ", error);
    }
    return font.get();
}

bool Font::hasGlyph(char32_t cp) const { return impl_->find(cp) >= 0; }

Font::Metrics Font::metrics(float px) const {
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
    float s = impl_->emScale(px);
    return {float(a) * s, float(d) * s, float(g) * s};
}

float Font::measure(std::string_view utf8, float px) const {
    std::u32string s = decodeUtf8(utf8);
    return impl_->width(s, 0, s.size(), px);
}

std::vector<std::pair<size_t, size_t>> Font::breakLines(const std::u32string& s, float maxW, float px) const {
    const Impl& im = *impl_;
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    while (true) {
        size_t end = s.find(U'\n', start);
        if (end == std::u32string::npos) end = s.size();
        size_t from = start;
        while (true) {
            if (maxW <= 0 || im.width(s, from, end, px) <= maxW) {
                lines.push_back({from, end});
                break;
            }
            // Break at the last space that keeps the line inside the rect.
            size_t cut = std::u32string::npos;
            for (size_t i = from + 1; i < end; ++i)
                if (s[i] == U' ' && im.width(s, from, i, px) <= maxW) cut = i;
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
            from = cut + 1;
        }
        if (end == s.size()) break;
        start = end + 1;
    }
    return lines;
}

Vec2 Font::measureBlock(std::string_view utf8, float maxWidth, float px) const {
    if (px <= 0.5f) return {0, 0};
    std::u32string s = decodeUtf8(utf8);
    auto lines = breakLines(s, maxWidth, px);
    float w = 0;
    for (auto [from, to] : lines)
        w = std::max(w, impl_->width(s, from, to, px));
    Metrics m = metrics(px);
    float h = float(lines.size()) * (m.ascent - m.descent) + float(lines.size() - 1) * m.lineGap;
    return {w, h};
}

float Font::fitSize(std::string_view utf8, Vec2 box, float px, float minPx) const {
    minPx = std::max(1.0f, std::min(minPx, px));
    std::string key(utf8);
    const float numbers[] = {box.x, box.y, px, minPx};
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    if (auto it = fitted_.find(key); it != fitted_.end()) return it->second;
    if (fitted_.size() >= 2048) fitted_.clear();

    auto fits = [&](float size) {
        Vec2 b = measureBlock(utf8, box.x, size);
        return b.x <= box.x + 0.01f && b.y <= box.y + 0.01f;
    };
    float fitted = px;
    if (!fits(px)) {
        // Sizes that fit are all below some limit; halve the gap a dozen times.
        float lo = minPx, hi = px;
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
                                     Text::TextAlign align, Text::VerticalAlign valign) const {
    std::vector<Quad> out;
    if (px <= 0.5f) return out;
    const Impl& im = *impl_;
    std::u32string s = decodeUtf8(utf8);
    auto lines = breakLines(s, rect.size().x, px);

    Metrics m = metrics(px);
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
    float top = rect.center().y + 0.5f * blockH;
    if (valign == Text::VerticalAlign::Top)
        top = rect.max.y;
    else if (valign == Text::VerticalAlign::Bottom)
        top = rect.min.y + blockH;
    size_t size = im.sizeFor(px);
    float k = px / kSizes[size];
    const auto& chars = im.chars[size];
    float aw = float(atlasW_), ah = float(atlasH_);

    for (size_t li = 0; li < lines.size(); ++li) {
        auto [from, to] = lines[li];
        float w = im.width(s, from, to, px);
        float x = rect.min.x;
        if (align == Text::TextAlign::Center) x = rect.center().x - 0.5f * w;
        else if (align == Text::TextAlign::Right) x = rect.max.x - w;
        x = std::round(x);
        float baseline = std::round(top - m.ascent - float(li) * lineStep);
        for (size_t i = from; i < to; ++i) {
            const stbtt_packedchar& pc = chars[size_t(im.indexOf(s[i]))];
            if (pc.x1 > pc.x0 && pc.y1 > pc.y0) {
                Quad q;
                q.box.min = {x + pc.xoff * k, baseline - pc.yoff2 * k};
                q.box.max = {x + pc.xoff2 * k, baseline - pc.yoff * k};
                q.uv0 = {float(pc.x0) / aw, float(pc.y1) / ah};
                q.uv1 = {float(pc.x1) / aw, float(pc.y0) / ah};
                out.push_back(q);
            }
            x += pc.xadvance * k;
            if (i + 1 < to) x += im.kern(s[i], s[i + 1], px);
        }
    }
    return out;
}

namespace ui {

TextSetting settleText(const Font* font, const Text& text, const UiRect& rect, Vec2 pixelScale) {
    TextSetting t;
    Vec2 pad = glm::max(text.padding, Vec2(0, 0)) * pixelScale;
    t.box = rect;
    t.box.min += pad;
    t.box.max -= pad;
    // Padding wider than the box leaves a zero-width box at the middle.
    t.box.max = glm::max(t.box.max, t.box.min);
    if (t.box.max.x == t.box.min.x) t.box.min.x = t.box.max.x = rect.center().x;
    if (t.box.max.y == t.box.min.y) t.box.min.y = t.box.max.y = rect.center().y;
    t.pixelSize = std::max(0.0f, text.fontSize) * pixelScale.y;
    if (text.bestFit && font && !text.text.empty() && t.pixelSize > 0)
        t.pixelSize = font->fitSize(text.text, t.box.size(), t.pixelSize,
                                    std::max(0.0f, text.minFontSize) * pixelScale.y);
    return t;
}

} // namespace ui
} // namespace bl
