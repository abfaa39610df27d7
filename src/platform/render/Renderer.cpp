#include "platform/render/Renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <set>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Shaders.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRenderer.h"

namespace bl {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr Color kDefaultSky{0.45f, 0.62f, 0.80f, 1};
constexpr Color kDefaultZenith{0.20f, 0.42f, 0.78f, 1};
constexpr Color kDefaultGround{0.42f, 0.40f, 0.34f, 1};
// Metres beyond the shadowed area, towards the light, that still cast into it.
constexpr float kShadowReach = 150.0f;

// One shape instance as the vertex shader reads it.
struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float flags[4];
};
static_assert(sizeof(Instance) == 33 * sizeof(float));

struct Item {
    const MeshRenderer* source;
    int still; // frames its placement has not changed
    MeshKind kind;
    MaterialKind material;
    float roughness;
    glm::mat4 model;
    glm::mat3 normal;
    glm::vec4 color;
    bool cast, receive, unlit;
    Vec3 center;
    float radius;
};

struct Frustum {
    std::array<glm::vec4, 6> planes;
    static Frustum of(const glm::mat4& m) {
        auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Frustum f;
        f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                    row(3) - row(1), row(3) + row(2), row(3) - row(2)};
        for (auto& p : f.planes)
            p /= glm::length(glm::vec3(p));
        return f;
    }
    bool touches(Vec3 c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indices = 0;
};

// The shapes on the device: one of each kind, and the sphere with fewer facets that
// spheres small on screen are drawn with.
constexpr int kShapeCount = kMeshKindCount + 1;
constexpr int kCoarseSphere = kMeshKindCount;
const MeshData& shapeData(int shape) {
    return shape == kCoarseSphere ? coarseSphereData() : meshData(MeshKind(shape));
}
// Spheres whose radius on screen is under this many pixels get the coarse sphere.
constexpr float kCoarseSpherePixels = 24.0f;

// Shapes to draw, by material and shape kind: one instanced draw a non-empty batch.
// Kept from frame to frame so their storage is reused. Batches go in an order that
// lets the depth test spare most hidden pixels their shading: walls and things on
// the ground first, the surfaces they stand on after them, and shapes that span the
// whole view (the ground itself) last.
constexpr int kSlots = kMaterialKindCount * kShapeCount;
constexpr int kBatchCount = kSlots * 2;
using Batches = std::array<std::vector<const Item*>, kBatchCount>;
constexpr std::array<MaterialKind, kMaterialKindCount> kDrawOrder = {
    MaterialKind::Facade,  MaterialKind::Roof,  MaterialKind::Glass, MaterialKind::Plain,
    MaterialKind::Kerb,    MaterialKind::Paint, MaterialKind::Grass, MaterialKind::Paving,
    MaterialKind::Asphalt, MaterialKind::Water, MaterialKind::Sand};
constexpr std::array<int, kMaterialKindCount> kDrawRank = [] {
    std::array<int, kMaterialKindCount> r{};
    for (int i = 0; i < kMaterialKindCount; ++i)
        r[size_t(kDrawOrder[size_t(i)])] = i;
    return r;
}();
// Radius beyond which a shape counts as ground-sized.
constexpr float kHugeRadius = 120.0f;
int batchOf(const Item& it, int shape) {
    int slot = kDrawRank[size_t(it.material)] * kShapeCount + shape;
    return it.radius > kHugeRadius ? slot + kSlots : slot;
}
MaterialKind materialOfBatch(int key) {
    return kDrawOrder[size_t((key % kSlots) / kShapeCount)];
}
// Frames a shape must stay put before it counts as part of the still scene, whose
// shadows are drawn once and kept.
constexpr int kStillFrames = 30;
// Shadow maps take the coarse sphere for every sphere: its outline is within a
// fiftieth of the radius of the fine one's, less than a texel of the maps.
int casterShape(const Item& it) {
    return it.kind == MeshKind::Sphere ? kCoarseSphere : int(it.kind);
}
bool inStillScene(const Item& it) {
    return it.cast && it.still >= kStillFrames;
}
// Shapes that went away between two frames are passed over up to this many at a
// time when the shapes of the last frame are matched with this frame's; more at
// once (a new scene) count as new shapes.
constexpr size_t kLookAhead = 64;
// Metres of the moving shapes' shadow map: a box this far round the near view.
constexpr float kMovingShadowRadius = 24.0f;

void clear(Batches& b) {
    for (auto& v : b)
        v.clear();
}

// Counts compiles: the driver's compiler keeps its built-in functions (several
// megabytes) from the first compile until it is told it may let them go.
unsigned g_compiles = 0;

GLuint compile(GLenum type, const std::string& src, std::string& error) {
    ++g_compiles;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// `header` is the version line, precision and #defines; fragment shaders that light
// or draw the sky get the shared functions after it.
GLuint link(const std::string& header, const char* vs, const char* fs, std::string& error,
            bool common = false) {
    GLuint v = compile(GL_VERTEX_SHADER, header + vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, header + (common ? shaders::kCommon : "") + fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A vertex buffer refilled every frame, with room kept between frames: it is given
// new storage only when the data outgrows it, so the driver does not allocate a
// buffer of a new size at every fill.
struct StreamBuffer {
    GLuint id = 0;
    GLsizeiptr capacity = 0;
    // Binds it to GL_ARRAY_BUFFER and fills it with `bytes` of `data`.
    void fill(const void* data, GLsizeiptr bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, id);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity + capacity / 2);
            glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
    }
};

GLint loc(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

void fillInstance(Instance& in, const Item& it) {
    std::copy_n(glm::value_ptr(it.model), 16, in.model);
    std::copy_n(glm::value_ptr(it.normal), 9, in.normal);
    std::copy_n(glm::value_ptr(it.color), 4, in.color);
    in.flags[0] = it.receive ? 1.0f : 0.0f;
    in.flags[1] = it.unlit ? 1.0f : 0.0f;
    in.flags[2] = float(int(it.material));
    in.flags[3] = it.roughness;
}

struct View {
    glm::mat4 view, proj, viewProj;
    Vec3 position, forward, right, up;
    float nearClip, farClip, fovY, aspect;

    View(const Camera& cam, float aspectRatio) {
        const Transform& t = cam.transform();
        position = t.position();
        Quat q = t.rotation();
        forward = glm::normalize(q * Vec3(0, 0, 1));
        up = glm::normalize(q * Vec3(0, 1, 0));
        right = glm::normalize(q * Vec3(1, 0, 0));
        nearClip = std::max(cam.nearClip, 0.01f);
        farClip = std::max(Renderer::drawDistance(cam), nearClip * 2);
        fovY = glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f));
        aspect = aspectRatio;
        if (std::isfinite(cam.minAspect) && aspect > 0 && aspect < cam.minAspect)
            fovY = std::min(2 * std::atan(std::tan(0.5f * fovY) * cam.minAspect / aspect), glm::radians(179.0f));
        // Scene space has x right, y up and z forward; the view looks down -z.
        glm::mat4 camToWorld(1);
        camToWorld[0] = glm::vec4(right, 0);
        camToWorld[1] = glm::vec4(up, 0);
        camToWorld[2] = glm::vec4(-forward, 0);
        camToWorld[3] = glm::vec4(position, 1);
        view = glm::inverse(camToWorld);
        proj = glm::perspective(fovY, aspect, nearClip, farClip);
        viewProj = proj * view;
    }
};

} // namespace

struct Renderer::Impl {
    std::string header;
    bool timers = false;
    int maxSamples = 1;

    std::array<GpuMesh, kShapeCount> meshes{};
    StreamBuffer instanceVbo;
    std::vector<Instance> instances;
    std::map<int, GLuint> meshPrograms;  // by programKey()
    std::array<GLuint, 3> skyPrograms{}; // no clouds, light clouds (LOW), full clouds
    GLuint skyVao = 0;
    GLuint depthProgram = 0, uiProgram = 0;
    GLuint uiVao = 0;
    StreamBuffer uiVbo;
    GLuint atlas = 0, blankShadow = 0;
    const Font* font = nullptr;
    // The font's atlas goes to the driver whole from the second frame with text on;
    // the first gets a small texture of its own glyphs (firstFrameGlyphs).
    bool atlasWhole = false, atlasFirstDone = false;

    // Offscreen image: multisampled when samples > 1, resolved into `fbo`; or, when
    // edges are smoothed by a pass, the 3D view is drawn into `sceneFbo` (a texture)
    // and the pass writes it into `fbo`, which then needs no depth of its own, or
    // into the window, when there is no `fbo` at all.
    int width = 0, height = 0, samples = 0, actualSamples = 1;
    bool pass = false; // the targets are those of the smoothing pass
    bool image = false; // there is an `fbo` (the pass does not write into the window)
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint smoothProgram = 0;
    EdgeSmoothing smoothing = EdgeSmoothing::Auto;
    bool software = false;
    bool canReleaseCompiler = false;
    unsigned compilesReleased = 0; // g_compiles when the compiler was last let go
    bool smoothedThisFrame = false; // the 3D view of this frame went through the pass
    // The pass wrote straight into the window (the frame is the window's size), and
    // the interface was drawn there too: no copy of the finished image.
    bool passToWindow = false;

    // A frame of interface alone, without multisampling, is drawn straight into the
    // window's own image when that has 8 bits a channel: no offscreen image, no copy
    // (and the first screen compiles no copying shaders).
    bool windowIs8Bit = false;
    bool direct = false; // the last frame went straight to the window
    int directW = 0, directH = 0;
    GLuint target() const {
        return direct ? 0 : msFbo ? msFbo : smoothedThisFrame ? sceneFbo : fbo;
    }
    // Whether the levels that ask for multisampling get the smoothing pass instead.
    bool smoothByPass() const {
        return smoothing == EdgeSmoothing::Pass || (smoothing == EdgeSmoothing::Auto && software);
    }

    // Shadows come from two maps: the still scene's, drawn again only when its box
    // moves on or something in it starts or stops moving, and a small one round the
    // near view for the shapes that move, drawn every frame.
    struct ShadowMap {
        GLuint fbo = 0, tex = 0;
        int size = 0;
        glm::mat4 lightViewProj{1};
        float texelWorld = 0;
        bool valid = false;
        Vec3 centre{0};
        float radius = 0;
        Vec3 lightDir{0};
        int epoch = 0;     // the still scene it holds (of stillEpoch)
        long usedFrame = -1;
    };
    // The still scene's maps are kept by box: two cameras drawn in one frame (a
    // cut-scene's over the chase camera) each keep theirs. The second is given back
    // after a frame without it.
    std::array<ShadowMap, 2> stillMaps;
    ShadowMap movingMap;
    const ShadowMap* stillMap = &stillMaps[0]; // the one the camera being drawn uses
    int stillEpoch = 0;                        // moves on whenever the still scene changes
    long frameNumber = 0;

    int usedShadowSize = 0, usedTaps = 0;
    Stats stats;
    Color sky = kDefaultSky;

    std::array<GLuint, 3> queries{};
    std::array<bool, 3> queryPending{};
    int queryIndex = 0;

    // The end of the last frame handed to the device. A software rasteriser keeps
    // every queued frame's binned triangles until it has drawn them, so a frame
    // is not begun until the one before it is done (as a swap chain of two would).
    GLsync lastFrameDone = nullptr;

    bool fps = false;
    SteadyClock::time_point lastFrame{};
    double frameMs = 0;

    std::vector<Item> items, lastItems;
    std::vector<const Item*> all;
    std::vector<float> nearKey; // by item, for the camera being drawn
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<Light*> lights;
    std::vector<Camera*> cameras;
    Batches visible, casters;
    float time = 0;
    UiDrawList ui;

    ~Impl();
    bool init(std::string& error);
    GLuint meshProgram(int taps, MaterialKind material, int detail);
    GLuint skyProgram(int clouds);
    GLuint shadowDepthProgram();
    void releaseCompiler();
    // Whether the targets for `want` samples smooth by the pass.
    bool passFor(int want, bool byPass) const { return want > 1 && (byPass || maxSamples <= 1); }
    // `needImage`: the finished frame is kept offscreen (not needed when the pass
    // writes into the window).
    void ensureTargets(int w, int h, int wantSamples, bool byPass, bool needImage);
    void smoothEdges(int w, int h);
    GLuint smoothingProgram(); // GLuint(-1) when it does not build here
    void freeTargets();
    void ensureShadowMap(ShadowMap& map, int size);
    void gather(World& world);
    // Camera passes: `setup` readies each material's program before its batches.
    template <typename Setup> void drawBatches(const Batches& batches, bool depthOnly, Setup&& setup);
    void drawDepth(ShadowMap& map, const Batches& batches);
    void drawShadows(const View& v, Vec3 lightDir);
    void drawCamera(const Camera& cam, const Light* light, int w, int h);
    void drawUi(World& world, int w, int h);
    void ensureMeshes();
    void readyAtlas();
    bool firstFrameGlyphs();
};

// ---------------------------------------------------------------- set-up

bool Renderer::Impl::init(std::string& error) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        error = "no current OpenGL context";
        return false;
    }
    bool desktop = epoxy_is_desktop_gl();
    int v = epoxy_gl_version();
    if ((desktop && v < 33) || (!desktop && v < 30)) {
        error =
            std::string("OpenGL 3.3 or OpenGL ES 3.0 needed, have ") + reinterpret_cast<const char*>(version);
        return false;
    }
    header =
        desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (const GLubyte* r = glGetString(GL_RENDERER)) {
        std::string name = reinterpret_cast<const char*>(r);
        for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "swrast"})
            if (name.find(soft) != std::string::npos) software = true;
    }
    timers = desktop;
    canReleaseCompiler = !desktop || v >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    maxSamples = std::max(maxSamples, 1);
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLenum back = desktop ? GL_BACK_LEFT : GL_BACK;
        GLint bits[3] = {0, 0, 0};
        const GLenum which[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                 GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
        for (int i = 0; i < 3; ++i)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, back, which[i], &bits[i]);
        windowIs8Bit = glGetError() == GL_NO_ERROR && bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
    }

    // Only the interface's program is built here: the first screen (the splash) is
    // all interface. The 3D programs are built when a camera first draws.
    uiProgram = link(header, shaders::kUiVertex, shaders::kUiFragment, error);
    if (!uiProgram) {
        if (error.empty()) error = "shaders did not build";
        return false;
    }

    glGenVertexArrays(1, &skyVao);

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo.id);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // The atlas's image is given when text is first drawn (readyAtlas).
    font = Font::shared();
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Bound in place of the shadow map when there is none, so the sampler always has
    // a depth texture.
    glGenTextures(1, &blankShadow);
    glBindTexture(GL_TEXTURE_2D, blankShadow);
    static const uint32_t kFar = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &kFar);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (timers) glGenQueries(GLsizei(queries.size()), queries.data());
    return glGetError() == GL_NO_ERROR || (error = "OpenGL error while setting up", false);
}

// The shapes' vertices and indices, given to the driver when a camera first draws:
// the first screen (the splash) is all interface.
void Renderer::Impl::ensureMeshes() {
    if (meshes[0].vao) return;
    glGenBuffers(1, &instanceVbo.id);
    for (int k = 0; k < kShapeCount; ++k) {
        const MeshData& md = shapeData(k);
        GpuMesh& m = meshes[size_t(k)];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(md.vertices.size() * sizeof(MeshVertex)), md.vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &m.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(md.indices.size() * sizeof(uint32_t)),
                     md.indices.data(), GL_STATIC_DRAW);
        m.indices = GLsizei(md.indices.size());
        for (GLuint a = 2; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
}

GLuint Renderer::Impl::shadowDepthProgram() {
    if (!depthProgram) {
        std::string error;
        depthProgram = link(header, shaders::kDepthVertex, shaders::kDepthFragment, error);
        if (!depthProgram) BL_ERROR("renderer: ", error);
    }
    return depthProgram;
}

// One program a material, shadow filter and detail level, built when first drawn.
// Glass takes plain's program (a uniform caps its roughness) and paint asphalt's (uniforms
// give its tint): each program costs the driver its own compiled code and a megabyte or
// two of memory.
GLuint Renderer::Impl::meshProgram(int taps, MaterialKind material, int detail) {
    if (material == MaterialKind::Glass) material = MaterialKind::Plain;
    if (material == MaterialKind::Paint) material = MaterialKind::Asphalt;
    int key = (int(material) * 32 + taps) * 4 + detail;
    if (auto it = meshPrograms.find(key); it != meshPrograms.end()) return it->second;
    std::string error;
    std::string h = header + "#define SHADOW_TAPS " + std::to_string(taps) + "\n#define MATERIAL " +
                    std::to_string(int(material)) + "\n#define DETAIL " + std::to_string(detail) +
                    "\n#define CONTACT_SHADE " + (detail >= 2 ? "1" : "0") + "\n";
    GLuint p = link(h, shaders::kMeshVertex, shaders::kMeshFragment, error, true);
    if (!p) BL_ERROR("renderer: ", error);
    meshPrograms[key] = p;
    return p;
}

// The compiler's built-in functions go back once the programs a frame needs are
// built: the memory is then free for the frame's triangles. A later new program
// costs the driver a few milliseconds to make them again.
void Renderer::Impl::releaseCompiler() {
    if (g_compiles == compilesReleased) return;
    compilesReleased = g_compiles;
    if (canReleaseCompiler) glReleaseShaderCompiler();
}

GLuint Renderer::Impl::skyProgram(int clouds) {
    GLuint& p = skyPrograms[size_t(std::clamp(clouds, 0, 2))];
    if (p) return p;
    std::string error;
    p = link(header + "#define CLOUDS " + std::to_string(std::clamp(clouds, 0, 2)) + "\n",
             shaders::kSkyVertex, shaders::kSkyFragment, error, true);
    if (!p) BL_ERROR("renderer: ", error);
    return p;
}

Renderer::Impl::~Impl() {
    freeTargets();
    for (ShadowMap* m : {&stillMaps[0], &stillMaps[1], &movingMap}) {
        if (m->fbo) glDeleteFramebuffers(1, &m->fbo);
        if (m->tex) glDeleteTextures(1, &m->tex);
    }
    for (auto& m : meshes) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    if (instanceVbo.id) glDeleteBuffers(1, &instanceVbo.id);
    for (auto& [key, p] : meshPrograms)
        if (p) glDeleteProgram(p);
    for (GLuint p : skyPrograms)
        if (p) glDeleteProgram(p);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (depthProgram) glDeleteProgram(depthProgram);
    if (smoothProgram) glDeleteProgram(smoothProgram);
    if (uiProgram) glDeleteProgram(uiProgram);
    if (uiVao) glDeleteVertexArrays(1, &uiVao);
    if (uiVbo.id) glDeleteBuffers(1, &uiVbo.id);
    if (atlas) glDeleteTextures(1, &atlas);
    if (blankShadow) glDeleteTextures(1, &blankShadow);
    if (timers && queries[0]) glDeleteQueries(GLsizei(queries.size()), queries.data());
    if (lastFrameDone) glDeleteSync(lastFrameDone);
}

// ---------------------------------------------------------------- targets

void Renderer::Impl::freeTargets() {
    GLuint fbos[] = {msFbo, fbo, sceneFbo};
    GLuint rbs[] = {msColor, msDepth, color, depth, sceneDepth};
    for (GLuint f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    msFbo = msColor = msDepth = fbo = color = depth = sceneFbo = sceneColor = sceneDepth = 0;
    width = height = samples = 0;
    pass = image = false;
    actualSamples = 1;
}

void Renderer::Impl::ensureTargets(int w, int h, int want, bool byPass, bool needImage) {
    // A device without multisampling smooths by the pass too; a level without
    // smoothing has neither.
    byPass = passFor(want, byPass);
    want = byPass ? 1 : std::clamp(want, 1, maxSamples);
    needImage = needImage || !byPass;
    if (w == width && h == height && want == samples && byPass == pass && needImage == image) return;
    freeTargets();
    width = w;
    height = h;
    samples = want;
    pass = byPass;
    image = needImage;

    auto storage = [&](GLuint rb, int n, GLenum format) {
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (n > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    };
    // (The driver may clear a new image's memory, so one that is not drawn into
    // still costs its size.)
    if (needImage) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        storage(color, 1, GL_RGBA8);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (!byPass) {
            glGenRenderbuffers(1, &depth);
            storage(depth, 1, GL_DEPTH24_STENCIL8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            BL_ERROR("renderer: offscreen image incomplete");
    }
    if (byPass) {
        glGenTextures(1, &sceneColor);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &sceneDepth);
        storage(sceneDepth, 1, GL_DEPTH24_STENCIL8);
        glGenFramebuffers(1, &sceneFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            BL_ERROR("renderer: offscreen image for edge smoothing incomplete");
    }

    if (want > 1) {
        glGenFramebuffers(1, &msFbo);
        glGenRenderbuffers(1, &msColor);
        glGenRenderbuffers(1, &msDepth);
        storage(msColor, want, GL_RGBA8);
        storage(msDepth, want, GL_DEPTH24_STENCIL8);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        GLint got = 1;
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            BL_WARN("renderer: no ", want, "x multisampling here; drawing without");
            glDeleteFramebuffers(1, &msFbo);
            glDeleteRenderbuffers(1, &msColor);
            glDeleteRenderbuffers(1, &msDepth);
            msFbo = msColor = msDepth = 0;
        } else {
            actualSamples = std::max(got, 1);
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLuint Renderer::Impl::smoothingProgram() {
    if (!smoothProgram) {
        std::string error;
        smoothProgram = link(header, shaders::kSmoothVertex, shaders::kSmoothFragment, error);
        if (!smoothProgram) {
            BL_ERROR("renderer: ", error);
            smoothProgram = GLuint(-1);
        }
    }
    return smoothProgram;
}

void Renderer::Impl::smoothEdges(int w, int h) {
    smoothingProgram();
    const GLuint out = passToWindow ? 0 : fbo;
    if (smoothProgram == GLuint(-1)) {
        // No pass on this device: the view goes across as it is.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, out);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(smoothProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glUniform1i(loc(smoothProgram, "uScene"), 0);
    glUniform2f(loc(smoothProgram, "uTexel"), 1.0f / float(w), 1.0f / float(h));
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    ++stats.drawCalls;
    ++stats.triangles;
}

void Renderer::Impl::ensureShadowMap(ShadowMap& map, int size) {
    if (size == map.size) return;
    if (!map.fbo) glGenFramebuffers(1, &map.fbo);
    if (map.tex) glDeleteTextures(1, &map.tex);
    glGenTextures(1, &map.tex);
    glBindTexture(GL_TEXTURE_2D, map.tex);
    // 16 bits of depth: a step of a few millimetres over the map's depth, far finer
    // than the comparison's bias, at half the memory of 24 bits.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    // Linear filtering on a comparison texture blends four comparisons per tap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        BL_ERROR("renderer: shadow map incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    map.size = size;
    map.valid = false;
}

// ---------------------------------------------------------------- the 3D view

void Renderer::Impl::gather(World& world) {
    static std::set<std::string> warned;
    std::swap(items, lastItems);
    items.clear();
    size_t next = 0; // the first shape of the last frame not yet found again
    world.findObjectsOfType<MeshRenderer>(meshRenderers);
    for (MeshRenderer* mr : meshRenderers) {
        if (!mr->enabled()) continue;
        auto kind = mr->kind();
        if (!kind) {
            if (warned.insert(mr->mesh).second)
                BL_WARN("MeshRenderer on '", mr->object().name, "': no shape '", mr->mesh, "'");
            continue;
        }
        Item it;
        it.kind = *kind;
        it.model = mr->modelMatrix();
        glm::mat3 m3(it.model);
        if (std::abs(glm::determinant(m3)) < 1e-12f) continue; // flattened to nothing
        it.normal = glm::inverseTranspose(m3);
        it.color = mr->color.vec();
        it.cast = mr->castShadows;
        it.receive = mr->receiveShadows;
        it.unlit = mr->unlit;
        auto material = mr->materialKind();
        if (!material && warned.insert("material " + mr->material).second)
            BL_WARN("MeshRenderer on '", mr->object().name, "': no material '", mr->material,
                    "', drawn plain");
        it.material = material.value_or(MaterialKind::Plain);
        it.roughness = std::isfinite(mr->roughness) ? std::clamp(mr->roughness, 0.0f, 1.0f) : 0.6f;
        it.center = Vec3(it.model[3]);
        it.radius = 0.5f * (glm::length(m3[0]) + glm::length(m3[1]) + glm::length(m3[2]));
        it.source = mr;
        // The same shape in the last frame: shapes keep their order from frame to
        // frame, so it is next in line unless some before it went away (passed
        // over: a short look ahead) or it is new.
        const Item* before = nullptr;
        for (size_t k = next, end = std::min(lastItems.size(), next + kLookAhead); k < end; ++k)
            if (lastItems[k].source == mr) {
                for (size_t gone = next; gone < k; ++gone)
                    if (inStillScene(lastItems[gone])) ++stillEpoch;
                before = &lastItems[k];
                next = k + 1;
                break;
            }
        // A shape seen for the first time counts as still; one that moved since the
        // last frame does not, until it has stayed put a while.
        if (!before)
            it.still = kStillFrames;
        else if (before->model == it.model)
            it.still = std::min(before->still + 1, kStillFrames);
        else
            it.still = 0;
        // The still scene's shadows change when a caster joins it, leaves it or goes.
        if (before ? inStillScene(it) != inStillScene(*before) : inStillScene(it)) ++stillEpoch;
        items.push_back(it);
    }
    for (size_t gone = next; gone < lastItems.size(); ++gone)
        if (inStillScene(lastItems[gone])) ++stillEpoch;
}

template <typename Setup>
void Renderer::Impl::drawBatches(const Batches& batches, bool depthOnly, Setup&& setup) {
    size_t total = 0;
    for (auto& b : batches)
        total += b.size();
    if (!total) return;
    instances.resize(total);
    size_t at = 0;
    for (auto& b : batches)
        for (const Item* it : b)
            fillInstance(instances[at++], *it);
    instanceVbo.fill(instances.data(), GLsizeiptr(total * sizeof(Instance)));
    at = 0;
    int material = -1;
    bool ready = true;
    for (int key = 0; key < kBatchCount; ++key) {
        const auto& b = batches[size_t(key)];
        if (b.empty()) continue;
        int k = key % kShapeCount;
        if (!depthOnly && int(materialOfBatch(key)) != material) {
            material = int(materialOfBatch(key));
            ready = setup(MaterialKind(material));
        }
        if (!ready) {
            at += b.size();
            continue;
        }
        const GpuMesh& m = meshes[size_t(k)];
        glBindVertexArray(m.vao);
        const char* base = reinterpret_cast<const char*>(at * sizeof(Instance));
        constexpr GLsizei stride = sizeof(Instance);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(Instance, model) + i * 16);
        for (GLuint i = 0; i < 3; ++i)
            glVertexAttribPointer(6 + i, 3, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(Instance, normal) + i * 12);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(Instance, color));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(Instance, flags));
        glDrawElementsInstanced(GL_TRIANGLES, m.indices, GL_UNSIGNED_INT, nullptr, GLsizei(b.size()));
        ++stats.drawCalls;
        stats.triangles += int(b.size() * shapeData(k).triangleCount());
        if (depthOnly)
            stats.shadowCasters += int(b.size());
        else
            stats.meshesDrawn += int(b.size());
        at += b.size();
    }
    glBindVertexArray(0);
}

void Renderer::Impl::drawDepth(ShadowMap& map, const Batches& batches) {
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, map.size, map.size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    GLuint casterProgram = shadowDepthProgram();
    glUseProgram(casterProgram);
    glUniformMatrix4fv(loc(casterProgram, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(map.lightViewProj));
    drawBatches(batches, true, [](MaterialKind) { return true; });
    glDisable(GL_POLYGON_OFFSET_FILL);
}

namespace {
// Light space round a sphere, moved in whole texels only, so edges do not crawl.
glm::mat4 lightBox(Vec3 centre, float radius, Vec3 l, int size) {
    Vec3 up = std::abs(l.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(centre - l * (radius + kShadowReach), centre, up);
    glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2 * radius + kShadowReach);
    glm::mat4 lvp = lightProj * lightView;
    glm::vec4 o = lvp * glm::vec4(0, 0, 0, 1);
    Vec2 texel = Vec2(o) * (float(size) * 0.5f);
    Vec2 shift = (glm::round(texel) - texel) * (2.0f / float(size));
    lvp[3][0] += shift.x;
    lvp[3][1] += shift.y;
    return lvp;
}
} // namespace

void Renderer::Impl::drawShadows(const View& v, Vec3 l) {
    int size = Quality::shadowMapSize();
    ensureShadowMap(movingMap, Quality::movingShadowMapSize());
    // A sphere round the near part of the view.
    float far = std::min(Quality::shadowDistance(), v.farClip);
    float th = std::tan(0.5f * v.fovY);
    std::array<Vec3, 8> corners;
    int n = 0;
    for (float z : {v.nearClip, far}) {
        float hh = z * th, hw = hh * v.aspect;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[size_t(n++)] = v.position + v.forward * z + v.right * (sx * hw) + v.up * (sy * hh);
    }
    Vec3 centre(0);
    for (auto& c : corners)
        centre += c / 8.0f;
    float radius = 0;
    for (auto& c : corners)
        radius = std::max(radius, glm::length(c - centre));
    // The still map's box is larger by a step and its centre keeps to a grid of that
    // step, so it stays where it is while the view moves about inside it.
    float step = std::ceil(radius / 4.0f);
    float stillRadius = std::ceil(radius) + step * 0.9f;
    Vec3 snapped = glm::round(centre / step) * step;
    ShadowMap* kept = nullptr;
    for (ShadowMap& m : stillMaps)
        if (m.valid && m.epoch == stillEpoch && m.size == size && m.centre == snapped && m.radius == stillRadius &&
            m.lightDir == l) {
            kept = &m;
            break;
        }
    if (!kept) {
        // The first map no camera has used this frame (the last when all have).
        kept = &stillMaps.back();
        for (ShadowMap& m : stillMaps)
            if (m.usedFrame != frameNumber) {
                kept = &m;
                break;
            }
        ShadowMap& map = *kept;
        ensureShadowMap(map, size);
        map.centre = snapped;
        map.radius = stillRadius;
        map.lightDir = l;
        map.lightViewProj = lightBox(snapped, stillRadius, l, size);
        map.texelWorld = 2.0f * stillRadius / float(size);
        Frustum f = Frustum::of(map.lightViewProj);
        clear(casters);
        // The depth pass ignores materials: one batch a shape kind.
        for (const Item* it : all)
            if (inStillScene(*it) && f.touches(it->center, it->radius))
                casters[size_t(casterShape(*it))].push_back(it);
        drawDepth(map, casters);
        map.valid = true;
        map.epoch = stillEpoch;
        ++stats.shadowRedraws;
    }
    kept->usedFrame = frameNumber;
    stillMap = kept;

    // The moving shapes, in a box round the nearest part of the view.
    Vec3 near = v.position + v.forward * (kMovingShadowRadius * 0.6f);
    movingMap.lightViewProj = lightBox(near, kMovingShadowRadius, l, movingMap.size);
    movingMap.texelWorld = 2.0f * kMovingShadowRadius / float(movingMap.size);
    Frustum f = Frustum::of(movingMap.lightViewProj);
    clear(casters);
    for (const Item* it : all)
        if (it->cast && !inStillScene(*it) && f.touches(it->center, it->radius))
            casters[size_t(casterShape(*it))].push_back(it);
    drawDepth(movingMap, casters);
    usedShadowSize = size;
}

void Renderer::Impl::drawCamera(const Camera& cam, const Light* light, int w, int h) {
    View v(cam, float(w) / float(h));
    ensureMeshes();

    Vec3 lightDir = light ? light->direction() : glm::normalize(Vec3(-0.35f, -1.0f, 0.45f));
    Color lightColor = light ? light->color : Color{1, 1, 1, 1};
    float intensity = light ? light->intensity : 0.65f;
    float ambient = light ? light->ambient : 0.5f;
    float fogStart = light ? std::clamp(light->fogStart, 0.0f, 1.0f) : 0.4f;
    Color zenith = light ? light->zenithColor : kDefaultZenith;
    Color ground = light ? light->groundColor : kDefaultGround;
    float clouds = light && std::isfinite(light->clouds) ? std::clamp(light->clouds, 0.0f, 1.0f) : 0.45f;
    // The sun's disc and glow take the light's colour, dimmed when it is weak.
    float glow = std::clamp(intensity, 0.0f, 1.0f);
    Vec3 sunGlow = Vec3(lightColor.r, lightColor.g, lightColor.b) * glow;
    // The light of sun, sky and ground in linear terms, as the shading sums it. The
    // sky lights with half its tint, so paint in the shade keeps its hue.
    auto linear = [](Color c) {
        Vec3 v = glm::clamp(Vec3(c.r, c.g, c.b), Vec3(0), Vec3(1));
        return v * (v * (v * 0.305306011f + 0.682171111f) + 0.012522878f);
    };
    auto halfTint = [](Vec3 c) {
        return glm::mix(Vec3(glm::dot(c, Vec3(0.2126f, 0.7152f, 0.0722f))), c, 0.5f);
    };
    Vec3 sunLight = linear(lightColor) * intensity;
    Color skyTint{1 + (zenith.r - 1) * 0.25f, 1 + (zenith.g - 1) * 0.25f, 1 + (zenith.b - 1) * 0.25f, 1};
    Vec3 skyLight = linear(skyTint), groundLight = linear(ground);
    skyLight = halfTint(skyLight) * (ambient * 1.25f);
    groundLight = halfTint(groundLight) * (ambient * 1.25f);

    all.clear();
    for (const Item& it : items)
        all.push_back(&it);
    // Nearest first, so the depth test spares the shading of what they hide: by the
    // distance to the shape's box (every shape fills its unit cube), which ranks a
    // long building beside the street far better than its bounding sphere does.
    nearKey.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const Vec3 d = v.position - it.center;
        float out2 = 0; // squared distance outside the box
        for (int k = 0; k < 3; ++k) {
            const Vec3 axis(it.model[k]);
            const float len = glm::length(axis);
            if (len <= 0) continue;
            const float t = std::abs(glm::dot(d, axis)) / len - 0.5f * len;
            if (t > 0) out2 += t * t;
        }
        nearKey[i] = out2;
    }
    const Item* first = items.data();
    std::sort(all.begin(), all.end(), [&](const Item* a, const Item* b) {
        const float ka = nearKey[size_t(a - first)], kb = nearKey[size_t(b - first)];
        return ka != kb ? ka < kb : a < b; // equals (the camera inside both) in scene order
    });

    Frustum f = Frustum::of(v.viewProj);
    clear(visible);
    float props = Quality::propDistance();
    float props2 = props > 0 ? props * props : 1e30f;
    float pixelsPerMetre = float(h) * 0.5f / std::tan(0.5f * v.fovY); // at a metre's distance
    for (const Item* it : all) {
        float d2 = glm::dot(it->center - v.position, it->center - v.position);
        bool tooFar = it->radius < Quality::kPropRadius && d2 > props2;
        if (tooFar || !f.touches(it->center, it->radius)) {
            ++stats.meshesCulled;
            continue;
        }
        int shape = int(it->kind);
        if (it->kind == MeshKind::Sphere) {
            float r = 0.5f * std::max({glm::length(glm::vec3(it->model[0])), glm::length(glm::vec3(it->model[1])),
                                       glm::length(glm::vec3(it->model[2]))});
            if (d2 > r * r && r * pixelsPerMetre < kCoarseSpherePixels * std::sqrt(d2)) shape = kCoarseSphere;
        }
        visible[size_t(batchOf(*it, shape))].push_back(it);
    }

    bool shadows = light && light->shadows && Quality::shadows();
    int taps = shadows ? Quality::shadowFilterTaps() : 0;
    int detail = Quality::level();
    const int skyClouds = clouds <= 0 ? 0 : detail == 0 ? 1 : 2;
    // Every program this view is drawn with is built before any of it is drawn, and
    // the compiler lets go of its memory before the triangles are binned.
    if (shadows) shadowDepthProgram();
    for (int key = 0; key < kBatchCount; ++key)
        if (!visible[size_t(key)].empty()) meshProgram(taps, materialOfBatch(key), detail);
    skyProgram(skyClouds);
    if (smoothedThisFrame) smoothingProgram();
    releaseCompiler();

    if (shadows)
        drawShadows(v, lightDir);
    else
        for (ShadowMap& m : stillMaps)
            m.valid = false;

    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, w, h);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Shapes wind counter-clockwise in scene space; the mirror from scene space to
    // the view's (z forward to z back) turns that clockwise on screen.
    glFrontFace(GL_CW);

    usedTaps = std::max(usedTaps, taps);
    auto skyUniforms = [&](GLuint p) {
        glUniform3f(loc(p, "uHorizon"), sky.r, sky.g, sky.b);
        glUniform3f(loc(p, "uZenith"), zenith.r, zenith.g, zenith.b);
        glUniform3fv(loc(p, "uSunDir"), 1, glm::value_ptr(-lightDir));
        glUniform3fv(loc(p, "uSunGlow"), 1, glm::value_ptr(sunGlow));
        glUniform1f(loc(p, "uTime"), time);
    };
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? stillMap->tex : blankShadow);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? movingMap.tex : blankShadow);
    glActiveTexture(GL_TEXTURE0);
    auto setup = [&](MaterialKind material) {
        GLuint p = meshProgram(taps, material, detail);
        if (!p) return false;
        glUseProgram(p);
        if (material == MaterialKind::Plain || material == MaterialKind::Glass)
            glUniform1f(loc(p, "uRoughnessCap"), material == MaterialKind::Glass ? 0.1f : 1.0f);
        if (material == MaterialKind::Asphalt || material == MaterialKind::Paint) {
            const bool paint = material == MaterialKind::Paint;
            glUniform1f(loc(p, "uWear.tint"), paint ? 0.86f : 0.82f);
            glUniform1f(loc(p, "uWear.spread"), paint ? 0.14f : 0.36f);
            glUniform1f(loc(p, "uWear.patchScale"), paint ? 2.3f : 0.35f);
            glUniform1f(loc(p, "uWear.patches"), paint ? 1.0f : 0.5f);
            glUniform1f(loc(p, "uWear.grain"), paint ? 0.0f : 1.0f);
        }
        glUniformMatrix4fv(loc(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
        glUniformMatrix4fv(loc(p, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(stillMap->lightViewProj));
        glUniformMatrix4fv(loc(p, "uMovingViewProj"), 1, GL_FALSE, glm::value_ptr(movingMap.lightViewProj));
        glUniform1f(loc(p, "uNormalOffset"), shadows ? stillMap->texelWorld : 0.0f);
        glUniform1f(loc(p, "uMovingNormalOffset"), shadows ? movingMap.texelWorld : 0.0f);
        glUniform3fv(loc(p, "uLightDir"), 1, glm::value_ptr(lightDir));
        glUniform3fv(loc(p, "uSunLight"), 1, glm::value_ptr(sunLight));
        glUniform3fv(loc(p, "uSkyLight"), 1, glm::value_ptr(skyLight));
        glUniform3fv(loc(p, "uGroundLight"), 1, glm::value_ptr(groundLight));
        glUniform3fv(loc(p, "uCamera"), 1, glm::value_ptr(v.position));
        glUniform1f(loc(p, "uFogStart"), v.farClip * fogStart);
        glUniform1f(loc(p, "uFogEnd"), v.farClip);
        glUniform1f(loc(p, "uShadowTexel"), shadows ? 1.0f / float(usedShadowSize) : 0.0f);
        glUniform1f(loc(p, "uShadowBias"), 0.0005f);
        glUniform1i(loc(p, "uShadowMap"), 0);
        glUniform1i(loc(p, "uMovingShadowMap"), 1);
        skyUniforms(p);
        return true;
    };
    drawBatches(visible, false, setup);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The sky last, at the far plane, where no shape covers it.
    if (GLuint p = skyProgram(skyClouds)) {
        glUseProgram(p);
        skyUniforms(p);
        float th = std::tan(0.5f * v.fovY);
        Vec3 rightSpan = v.right * (th * v.aspect), upSpan = v.up * th;
        glUniform3fv(loc(p, "uForward"), 1, glm::value_ptr(v.forward));
        glUniform3fv(loc(p, "uRightSpan"), 1, glm::value_ptr(rightSpan));
        glUniform3fv(loc(p, "uUpSpan"), 1, glm::value_ptr(upSpan));
        glUniform1f(loc(p, "uClouds"), clouds);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        ++stats.drawCalls;
        ++stats.triangles;
    }
    ++stats.cameras;
}

// ---------------------------------------------------------------- interface

// The atlas texture, before the interface's draw: on the first frame drawn with
// the interface, a small texture of that frame's glyphs alone (the start's first
// frame waits for nothing more); from the next, the whole atlas, once.
void Renderer::Impl::readyAtlas() {
    if (atlasWhole) return;
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool first = !atlasFirstDone;
    atlasFirstDone = true;
    if (first && font && firstFrameGlyphs()) return;
    static const uint8_t kEmpty = 0;
    if (font) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->atlasWidth(), font->atlasHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font->atlas().data());
        font->releaseAtlas(); // the device has its own copy
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &kEmpty);
    }
    atlasWhole = true;
}

// The glyphs the draw list samples, each with the texels its filtered lookups
// reach, copied into a small texture, and the list's texture coordinates moved to
// the copies. The lookups land at the same offsets within the same texels, so the
// frame looks as it would with the whole atlas; only megabytes fewer are cleared
// and copied by the driver before it is seen. False (nothing changed) when the
// glyphs would not save much, or a lookup would reach past the atlas's edge.
bool Renderer::Impl::firstFrameGlyphs() {
    const int aw = font->atlasWidth(), ah = font->atlasHeight();
    const std::vector<uint8_t>& src = font->atlas();
    if (aw <= 0 || ah <= 0 || src.size() < size_t(aw) * size_t(ah)) return false;
    struct Box {
        int x0, y0, x1, y1; // texels of the atlas, x1 and y1 past the end
        int x = 0, y = 0;   // where the copy goes
    };
    std::vector<Box> boxes;
    std::map<std::array<int, 4>, int> known;
    std::vector<int> boxOf(ui.vertices.size() / 3, -1);
    for (size_t t = 0; t < boxOf.size(); ++t) {
        const UiVertex* v = &ui.vertices[t * 3];
        const int textured = int(v[0].uv.x >= 0) + int(v[1].uv.x >= 0) + int(v[2].uv.x >= 0);
        if (textured == 0) continue;
        if (textured != 3) return false;
        float u0 = v[0].uv.x, u1 = u0, w0 = v[0].uv.y, w1 = w0;
        for (int i = 1; i < 3; ++i) {
            u0 = std::min(u0, v[i].uv.x);
            u1 = std::max(u1, v[i].uv.x);
            w0 = std::min(w0, v[i].uv.y);
            w1 = std::max(w1, v[i].uv.y);
        }
        // A filtered lookup at t reads texels floor(t - 0.5) and the next; one
        // more on each side for the pixel centres at a triangle's very edge.
        std::array<int, 4> r{
            int(std::floor(u0 * float(aw) - 0.5f)) - 1, int(std::floor(w0 * float(ah) - 0.5f)) - 1,
            int(std::floor(u1 * float(aw) - 0.5f)) + 3, int(std::floor(w1 * float(ah) - 0.5f)) + 3};
        if (r[0] < -1 || r[1] < -1 || r[2] > aw + 1 || r[3] > ah + 1) return false; // clamped at the edge
        r = {std::max(r[0], 0), std::max(r[1], 0), std::min(r[2], aw), std::min(r[3], ah)};
        auto [it, added] = known.try_emplace(r, int(boxes.size()));
        if (added) boxes.push_back({r[0], r[1], r[2], r[3]});
        boxOf[t] = it->second;
    }
    if (boxes.empty()) return false;
    // Shelves, tallest boxes first.
    const int cw = std::min(aw, 1024);
    std::vector<int> order(boxes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return boxes[size_t(a)].y1 - boxes[size_t(a)].y0 > boxes[size_t(b)].y1 - boxes[size_t(b)].y0;
    });
    int x = 0, y = 0, shelf = 0;
    for (int i : order) {
        Box& b = boxes[size_t(i)];
        const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
        if (bw > cw) return false;
        if (x + bw > cw) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        b.x = x;
        b.y = y;
        x += bw;
        shelf = std::max(shelf, bh);
    }
    const int ch = y + shelf;
    if (size_t(cw) * size_t(ch) * 4 > size_t(aw) * size_t(ah)) return false; // not worth a second upload
    std::vector<uint8_t> copy(size_t(cw) * size_t(ch), 0);
    for (const Box& b : boxes)
        for (int row = b.y0; row < b.y1; ++row)
            std::copy_n(src.data() + size_t(row) * size_t(aw) + size_t(b.x0), size_t(b.x1 - b.x0),
                        copy.data() + size_t(b.y + row - b.y0) * size_t(cw) + size_t(b.x));
    for (size_t t = 0; t < boxOf.size(); ++t) {
        if (boxOf[t] < 0) continue;
        const Box& b = boxes[size_t(boxOf[t])];
        for (int i = 0; i < 3; ++i) {
            Vec2& uv = ui.vertices[t * 3 + size_t(i)].uv;
            uv.x = (uv.x * float(aw) - float(b.x0 - b.x)) / float(cw);
            uv.y = (uv.y * float(ah) - float(b.y0 - b.y)) / float(ch);
        }
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, cw, ch, 0, GL_RED, GL_UNSIGNED_BYTE, copy.data());
    return true;
}

void Renderer::Impl::drawUi(World& world, int w, int h) {
    ui.clear();
    buildUiDrawList(world, w, h, font, ui);
    if (fps) {
        // Readable in small windows too.
        float s = std::max(ui::canvasScale({float(w), float(h)}, {1280, 720}, 0.5f), 1.0f);
        char line[96];
        double ms = frameMs > 0 ? frameMs : stats.cpuMs;
        std::snprintf(line, sizeof line, "%.0f fps  %.1f ms  %d draws", ms > 0 ? 1000.0 / ms : 0.0, ms,
                      stats.drawCalls);
        float px = 16 * s;
        float tw = font ? font->measure(line, px) : 0;
        UiRect box{{6 * s, float(h) - 6 * s - 26 * s}, {6 * s + tw + 16 * s, float(h) - 6 * s}};
        ui.rect(box, {0, 0, 0, 0.55f});
        if (font) ui.text(*font, line, box, px, Text::TextAlign::Center, {1, 1, 0.6f, 1});
    }
    if (ui.vertices.empty()) return;
    readyAtlas();
    glBindFramebuffer(GL_FRAMEBUFFER, direct || passToWindow ? 0 : fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(loc(uiProgram, "uScreen"), float(w), float(h));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glUniform1i(loc(uiProgram, "uAtlas"), 0);
    glBindVertexArray(uiVao);
    uiVbo.fill(ui.vertices.data(), GLsizeiptr(ui.vertices.size() * sizeof(UiVertex)));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(ui.vertices.size()));
    ++stats.drawCalls;
    stats.triangles += int(ui.vertices.size() / 3);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->impl_->init(error)) return nullptr;
    return r;
}

float Renderer::drawDistance(const Camera& camera) {
    return camera.farClip * Quality::drawDistanceScale();
}
glm::mat4 Renderer::viewProjection(const Camera& camera, float aspect) {
    return View(camera, aspect).viewProj;
}

void Renderer::render(World& world, int w, int h) {
    if (w <= 0 || h <= 0) return;
    Impl& im = *impl_;
    auto started = SteadyClock::now();
    if (im.lastFrame != SteadyClock::time_point{}) {
        double ms = std::chrono::duration<double, std::milli>(started - im.lastFrame).count();
        im.frameMs = im.frameMs > 0 ? im.frameMs * 0.9 + ms * 0.1 : ms;
    }
    im.lastFrame = started;
    double gpu = im.stats.gpuMs;
    im.stats = {};
    im.stats.gpuMs = gpu;
    im.usedShadowSize = 0;
    im.usedTaps = 0;
    UiInput::setScreenSize(w, h);

    if (im.timers) {
        int qi = im.queryIndex;
        if (im.queryPending[size_t(qi)]) {
            GLuint available = 0;
            glGetQueryObjectuiv(im.queries[size_t(qi)], GL_QUERY_RESULT_AVAILABLE, &available);
            if (available) {
                GLuint64 ns = 0;
                glGetQueryObjectui64v(im.queries[size_t(qi)], GL_QUERY_RESULT, &ns);
                im.stats.gpuMs = double(ns) / 1e6;
            }
        }
        glBeginQuery(GL_TIME_ELAPSED, im.queries[size_t(qi)]);
    }

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const Light* light = nullptr;
    world.findObjectsOfType<Light>(im.lights);
    for (Light* l : im.lights)
        if (l->enabled()) {
            light = l;
            break;
        }
    im.sky = light ? light->skyColor : kDefaultSky;

    std::vector<Camera*>& cams = im.cameras;
    world.findObjectsOfType<Camera>(cams);
    std::erase_if(cams, [](Camera* c) { return !c->enabled(); });
    // Lowest depth first, equal depths in scene order (an insertion sort: a few
    // cameras, and no scratch storage).
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j)
            std::swap(cams[j], cams[j - 1]);

    const bool byPass = im.smoothByPass();
    const int want = Quality::msaaSamples();
    // A frame the window's size can be finished in the window itself.
    bool windowSized = false;
    if (im.windowIs8Bit)
        if (SDL_Window* win = SDL_GL_GetCurrentWindow()) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(win, &dw, &dh);
            windowSized = dw == w && dh == h;
        }
    // Interface alone needs no offscreen image: it is blended after any resolve.
    im.direct = cams.empty() && im.windowIs8Bit && (want <= 1 || windowSized);
    const bool passToWindow = !cams.empty() && im.passFor(want, byPass) && windowSized;
    if (!im.direct) im.ensureTargets(w, h, want, byPass, !passToWindow);
    im.smoothedThisFrame = !im.direct && im.pass && !cams.empty();
    im.passToWindow = im.smoothedThisFrame && passToWindow; // not when the targets could not be made
    im.directW = w;
    im.directH = h;
    if (cams.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, im.target());
        glViewport(0, 0, w, h);
        glClearColor(im.sky.r, im.sky.g, im.sky.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // The whole atlas, when it is still to go to the device, goes before the 3D
        // view: its bytes here are given back before the view's triangles are binned.
        if (im.atlasFirstDone && !im.atlasWhole) im.readyAtlas();
        im.gather(world);
        im.time = float(std::fmod(world.clock().time, 3600.0));
        for (Camera* c : cams)
            im.drawCamera(*c, light, w, h);
    }
    // A second still map no camera needed this frame gives its memory back.
    for (size_t i = 1; i < im.stillMaps.size(); ++i) {
        auto& m = im.stillMaps[i];
        if (m.tex && m.usedFrame != im.frameNumber) {
            glDeleteTextures(1, &m.tex);
            m.tex = 0;
            m.size = 0;
            m.valid = false;
        }
    }
    ++im.frameNumber;
    im.stats.cpuMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
    // The 3D view is resolved first; the interface, whose edges need no samples of
    // their own, is blended once a pixel into the resolved image.
    if (!im.direct && im.msFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, im.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else if (im.smoothedThisFrame) {
        im.smoothEdges(w, h);
    }
    im.drawUi(world, w, h);

    if (!im.direct && !im.passToWindow) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glUseProgram(0);

    if (im.timers) {
        glEndQuery(GL_TIME_ELAPSED);
        im.queryPending[size_t(im.queryIndex)] = true;
        im.queryIndex = (im.queryIndex + 1) % int(im.queries.size());
    }
#ifndef __EMSCRIPTEN__ // a page's frames are paced by the browser, which cannot wait here
    // One frame in flight on a software rasteriser: this one is queued, the last
    // one must be finished. A GPU's swap chain bounds its own queue. A device that
    // hangs is not waited on for long.
    constexpr GLuint64 kFrameWaitNs = 250'000'000;
    if (im.software) {
        if (im.lastFrameDone) {
            glClientWaitSync(im.lastFrameDone, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
            glDeleteSync(im.lastFrameDone);
        }
        im.lastFrameDone = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
#endif
    // The interface's program is built before the first frame; the compiler lets go
    // of its memory after the second (the first frame waits for nothing).
    if (im.frameNumber > 1) im.releaseCompiler();
    im.stats.cpuMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    Impl& im = *impl_;
    const bool window = im.direct || im.passToWindow;
    if (window) {
        w = im.directW;
        h = im.directH;
    } else {
        if (!im.fbo || im.width <= 0 || im.height <= 0) return false;
        w = im.width;
        h = im.height;
    }
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> up(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window ? 0 : im.fbo);
    if (window) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(up.size());
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(up.data() + size_t(h - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    return glGetError() == GL_NO_ERROR;
}

void Renderer::finish() {
    glFinish();
}
void Renderer::setFpsOverlay(bool on) {
    impl_->fps = on;
}
bool Renderer::fpsOverlay() const {
    return impl_->fps;
}
const Renderer::Stats& Renderer::stats() const {
    return impl_->stats;
}
int Renderer::shadowMapSize() const {
    return impl_->usedShadowSize;
}
int Renderer::shadowFilterTaps() const {
    return impl_->usedTaps;
}
int Renderer::msaaSamples() const {
    return impl_->actualSamples;
}
bool Renderer::smoothingPass() const {
    return impl_->smoothedThisFrame;
}
void Renderer::setEdgeSmoothing(EdgeSmoothing how) {
    impl_->smoothing = how;
}
bool Renderer::softwareDevice() const {
    return impl_->software;
}
Color Renderer::skyColor() const {
    return impl_->sky;
}

} // namespace bl
