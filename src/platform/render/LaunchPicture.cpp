#include "platform/render/LaunchPicture.h"

#include <epoxy/gl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Hash.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Quality.h"
#include "platform/scene/World.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiRenderer.h"

namespace bl {

namespace {

constexpr char kMagic[8] = {'B', 'L', 'L', 'A', 'U', 'N', 'C', '1'};
// A picture is copied into place by the CPU on a software rasteriser, and from a
// size like this on the copy (the picture read, the texture and the window's image
// touched for the first time) costs about what building the interface's shaders
// would: larger frames are drawn.
constexpr int64_t kMaxPixels = 1920 * 1080;
bool pictureSize(int w, int h) {
    return w > 0 && h > 0 && int64_t(w) * int64_t(h) <= kMaxPixels;
}

// A copy of the game stopped in the middle of its write leaves its own aside-file
// (3.7 MB at 720p) behind. Each write sweeps up those of other copies old enough
// that no copy can still be writing them.
void removeLeftovers(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path kept(file);
    const std::string prefix = kept.filename().string() + ".tmp";
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    for (fs::directory_iterator it(kept.parent_path().empty() ? "." : kept.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + long(prefix.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code e2;
        const auto when = fs::last_write_time(it->path(), e2);
        if (!e2 && when < before) fs::remove(it->path(), e2);
    }
}

struct Header {
    char magic[8];
    uint64_t key;
    int32_t width, height;
    uint32_t format, type;
    uint64_t bytes; // width * height * 4, all that follows the header
};
static_assert(sizeof(Header) == 40);

template <typename T> uint64_t mix(uint64_t h, const T& v) {
    return fnv1a(&v, sizeof v, h);
}
uint64_t mixText(uint64_t h, const char* s) {
    return s ? fnv1a(s, std::strlen(s) + 1, h) : mix(h, 0);
}

// This build of the game: any rebuild or reinstall gives the executable another
// time, size or inode.
uint64_t exeStamp() {
    static const uint64_t stamp = [] {
        struct stat st {};
        uint64_t h = fnv1a(nullptr, 0);
        if (::stat("/proc/self/exe", &st) != 0) return h;
        h = mix(h, uint64_t(st.st_size));
        h = mix(h, uint64_t(st.st_mtim.tv_sec));
        h = mix(h, uint64_t(st.st_mtim.tv_nsec));
        h = mix(h, uint64_t(st.st_ino));
        return mix(h, uint64_t(st.st_dev));
    }();
    return stamp;
}

bool validHeader(const Header& h, uint64_t fileBytes, uint64_t key, int width, int height) {
    return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && key != 0 && h.key == key && h.width == width &&
           h.height == height && pictureSize(width, height) &&
           h.bytes == uint64_t(width) * uint64_t(height) * 4 && fileBytes == sizeof(Header) + h.bytes;
}

#ifndef __EMSCRIPTEN__
// How the window's back buffer is read and written as plain row copies: blue,
// green, red, alpha bytes (the memory order of the usual 8-bit window), the rows
// from the top down. False for a window of other depths (no picture then).
bool windowFormat(uint32_t& format, uint32_t& type) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits[3] = {0, 0, 0};
    const GLenum which[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                             GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
    for (int i = 0; i < 3; ++i)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, which[i], &bits[i]);
    if (glGetError() != GL_NO_ERROR || bits[0] != 8 || bits[1] != 8 || bits[2] != 8) return false;
    format = GL_BGRA;
    type = GL_UNSIGNED_BYTE;
    return true;
}
#endif

} // namespace

LaunchPicture::LaunchPicture(std::string file) : file_(std::move(file)) {}

LaunchPicture::~LaunchPicture() {
    if (writing_.valid()) writing_.wait();
}

namespace {

// All of a frame's key but the atlas's texels: those are the same in every frame
// of a run whose draw list is the same (the atlas never changes), and a frame after
// the first need not ask for them (the renderer gives the atlas's bytes back once
// they are on the device).
uint64_t drawnKey(World& world, int width, int height, const Font* font, UiDrawList& list) {
    if (!pictureSize(width, height)) return 0;
    for (Camera* c : world.findObjectsOfType<Camera>())
        if (c->enabled()) return 0;
    uint64_t h = fnv1a(kMagic, sizeof kMagic);
    h = mix(h, exeStamp());
    for (GLenum s : {GL_VENDOR, GL_RENDERER, GL_VERSION})
        h = mixText(h, reinterpret_cast<const char*>(glGetString(s)));
    h = mix(h, width);
    h = mix(h, height);
    h = mix(h, Quality::level());
    h = mix(h, Quality::msaaSamples());
    // The colour the frame is cleared to: the first enabled light's sky, else the
    // renderer's own (the same in every frame of this build).
    const Light* light = nullptr;
    for (Light* l : world.findObjectsOfType<Light>())
        if (l->enabled()) {
            light = l;
            break;
        }
    h = mix(h, light != nullptr);
    if (light) h = mix(h, light->skyColor);
    list.clear();
    buildUiDrawList(world, width, height, font, list);
    h = mix(h, uint64_t(list.vertices.size()));
    h = fnv1a(list.vertices.data(), list.vertices.size() * sizeof(UiVertex), h);
    return h ? h : 1;
}

// The atlas's texels each textured triangle can sample (its box, one texel more
// each way for the filter); 0 when the atlas is not there to read.
uint64_t withTexels(uint64_t h, const Font* font, const UiDrawList& list) {
    if (!h || !font || list.vertices.empty()) return h;
    const int aw = font->atlasWidth(), ah = font->atlasHeight();
    const std::vector<uint8_t>& atlas = font->atlas();
    if (aw <= 0 || ah <= 0 || atlas.size() != size_t(aw) * size_t(ah)) return 0;
    h = mix(h, aw);
    h = mix(h, ah);
    for (size_t t = 0; t + 3 <= list.vertices.size(); t += 3) {
        const UiVertex* v = &list.vertices[t];
        if (v[0].uv.x < 0 && v[1].uv.x < 0 && v[2].uv.x < 0) continue;
        float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
        for (int k = 0; k < 3; ++k) {
            u0 = std::min(u0, v[k].uv.x), u1 = std::max(u1, v[k].uv.x);
            v0 = std::min(v0, v[k].uv.y), v1 = std::max(v1, v[k].uv.y);
        }
        const int x0 = std::clamp(int(std::floor(u0 * float(aw))) - 1, 0, aw);
        const int x1 = std::clamp(int(std::ceil(u1 * float(aw))) + 1, 0, aw);
        const int y0 = std::clamp(int(std::floor(v0 * float(ah))) - 1, 0, ah);
        const int y1 = std::clamp(int(std::ceil(v1 * float(ah))) + 1, 0, ah);
        for (int y = y0; y < y1; ++y)
            h = fnv1a(atlas.data() + size_t(y) * size_t(aw) + size_t(x0), size_t(x1 - x0), h);
    }
    return h ? h : 1;
}

} // namespace

uint64_t LaunchPicture::frameKey(World& world, int width, int height, const Font* font) {
    UiDrawList list;
    return withTexels(drawnKey(world, width, height, font, list), font, list);
}

bool LaunchPicture::read(const std::string& file, uint64_t key, int width, int height, Picture& out) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const auto size = uint64_t(std::streamoff(in.tellg()));
    in.seekg(0);
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || !validHeader(h, size, key, width, height))
        return false;
    std::vector<uint8_t> px(h.bytes);
    if (!in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()))) return false;
    out.key = h.key;
    out.width = h.width;
    out.height = h.height;
    out.format = h.format;
    out.type = h.type;
    out.pixels = std::move(px);
    return true;
}

bool LaunchPicture::write(const std::string& file, const Picture& p) {
    if (p.key == 0 || !pictureSize(p.width, p.height) ||
        p.pixels.size() != size_t(p.width) * size_t(p.height) * 4)
        return false;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = p.key;
    h.width = p.width;
    h.height = p.height;
    h.format = p.format;
    h.type = p.type;
    h.bytes = p.pixels.size();
    // Two copies of the game starting at once each write their own.
    const std::string tmp = file + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(p.pixels.data()), std::streamsize(p.pixels.size()));
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            BL_WARN("launch picture: cannot keep it in ", file);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    removeLeftovers(file);
    return true;
}

bool LaunchPicture::mayShow(int width, int height) const {
#ifndef __EMSCRIPTEN__
    std::ifstream in(file_, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const auto size = uint64_t(std::streamoff(in.tellg()));
    in.seekg(0);
    Header h{};
    return in.read(reinterpret_cast<char*>(&h), sizeof h) && validHeader(h, size, h.key, width, height);
#else
    (void)width, (void)height;
    return false;
#endif
}

bool LaunchPicture::show(World& world, int width, int height) {
    shown_ = false;
    key_ = 0;
#ifndef __EMSCRIPTEN__
    uint32_t format = 0, type = 0;
    if (!windowFormat(format, type)) return false;
    UiDrawList list;
    const Font* font = Font::shared();
    drawnKey_ = drawnKey(world, width, height, font, list);
    key_ = withTexels(drawnKey_, font, list);
    if (!key_) return false;
    width_ = width;
    height_ = height;
    format_ = format;
    type_ = type;

    // The rows are mapped, not read: the driver copies them once, into the texture.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    Header h{};
    void* map = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && ::pread(fd, &h, sizeof h, 0) == ssize_t(sizeof h) &&
        validHeader(h, uint64_t(st.st_size), key_, width, height) && h.format == format && h.type == type)
        map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    // A texture of the rows as they come (its format chosen by the driver to match
    // them, as the internal format is unsized), and one copy of it into the window.
    // Its first row is the top of the picture, so the copy turns it over: a window's
    // own image is kept top row first, and a copy that turns neither way round is a
    // plain copy of rows, where any other would run a shader (built and compiled
    // first: what this picture is there to avoid).
    GLint was = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &was);
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, format, type,
                 static_cast<const uint8_t*>(map) + sizeof(Header));
    glBindTexture(GL_TEXTURE_2D, GLuint(was));
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const bool made = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (made) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    ::munmap(map, size_t(st.st_size));
    shown_ = made && glGetError() == GL_NO_ERROR;
    if (shown_) BL_INFO("launch picture shown (", width, "x", height, ")");
    return shown_;
#else
    (void)world, (void)width, (void)height;
    return false;
#endif
}

bool LaunchPicture::keepIfSame(World& world, int width, int height) {
#ifndef __EMSCRIPTEN__
    if (!wanted() || width != width_ || height != height_) return false;
    UiDrawList list;
    if (drawnKey(world, width, height, Font::shared(), list) != drawnKey_) return false;
    // Read straight from the window: a copy into a texture of the driver's choosing
    // would turn the rows over in a shader on a software rasteriser.
    Picture p;
    p.key = key_;
    p.width = width_;
    p.height = height_;
    p.format = format_;
    p.type = type_;
    p.pixels.resize(size_t(width_) * size_t(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, format_, type_, p.pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        key_ = 0; // not again
        return false;
    }
    writing_ = std::async(std::launch::async, [file = file_, p = std::move(p)]() mutable {
        // GL gives the rows bottom-up; the picture keeps them top-down.
        const size_t row = size_t(p.width) * 4;
        for (size_t top = 0, bottom = size_t(p.height) - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(p.pixels.begin() + long(top * row), p.pixels.begin() + long((top + 1) * row),
                             p.pixels.begin() + long(bottom * row));
        const bool kept = write(file, p);
        if (kept) BL_INFO("launch picture kept (", p.width, "x", p.height, ")");
        // The task (and this copy with it) lives as long as its future: the pixels go now.
        std::vector<uint8_t>().swap(p.pixels);
        return kept;
    });
    return true;
#else
    (void)world, (void)width, (void)height;
    return false;
#endif
}

} // namespace bl
