// The 3D view: shapes through cameras, lighting, shadows, draw distance, the quality
// levels' real settings, and the frame reaching the window for screenshots. The
// drawing tests need an OpenGL context (SDL_VIDEODRIVER=offscreen gives one without
// a display) and skip without one; the shape tests need none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "WorldFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/GlContext.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"
#include "platform/window/Window.h"
#include "support/RequireGl.h"
#include "support/SuiteGl.h"

namespace bl::testing {
namespace {

constexpr int kW = 320, kH = 180;

// ---------------------------------------------------------------- shapes (no context)

struct ShapeCase {
    const char* name;
    Vec3 extent;  // size of the bounding box
    bool closed;  // encloses a volume
    float volume; // of the ideal shape; the faceted one is a little smaller
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

constexpr float kPi = 3.14159265f;

INSTANTIATE_TEST_SUITE_P(Render, MeshShapes,
                         ::testing::Values(ShapeCase{"box", {1, 1, 1}, true, 1.0f},
                                           ShapeCase{"cylinder", {1, 1, 1}, true, kPi / 4},
                                           ShapeCase{"sphere", {1, 1, 1}, true, kPi / 6},
                                           ShapeCase{"plane", {1, 0, 1}, false, 0},
                                           ShapeCase{"wheel", {1, 1, 1}, true, kPi / 4},
                                           ShapeCase{"cone", {1, 1, 1}, true, kPi / 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MeshShapes, FillTheUnitCubeAndFaceOutwards) {
    const ShapeCase& c = GetParam();
    auto kind = meshKindFromName(c.name);
    ASSERT_TRUE(kind);
    EXPECT_STREQ(meshKindName(*kind), c.name);
    const MeshData& m = meshData(*kind);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    EXPECT_EQ(&m, &meshData(*kind)) << "made once and shared";

    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(hi[a] - lo[a], c.extent[a], 1e-4f) << "axis " << a;
        EXPECT_NEAR(hi[a] + lo[a], 0.0f, 1e-4f) << "centred on axis " << a;
    }

    double volume = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &d = m.vertices[m.indices[i + 2]];
        Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
        // The winding agrees with the normals the shape is lit by.
        EXPECT_GT(glm::dot(glm::normalize(face), a.normal + b.normal + d.normal), 0.0f)
            << "triangle " << i / 3;
        volume += glm::dot(a.position, glm::cross(b.position, d.position)) / 6.0;
    }
    if (c.closed) {
        // Outward winding of a closed surface encloses a positive volume.
        EXPECT_GT(volume, 0.95 * c.volume);
        EXPECT_LE(volume, 1.0001 * c.volume);
    }
}

TEST(Render, WheelAxleRunsAlongX) {
    const MeshData& m = meshData(MeshKind::Wheel);
    // Every rim point is half a metre from the x axis; the flat sides face along x.
    int sides = 0;
    for (const auto& v : m.vertices) {
        float r = std::hypot(v.position.y, v.position.z);
        if (std::abs(std::abs(v.normal.x) - 1) < 1e-5f)
            ++sides;
        else
            EXPECT_NEAR(r, 0.5f, 1e-4f);
    }
    EXPECT_GT(sides, 0);
    EXPECT_FALSE(meshKindFromName("teapot"));
}

// A camera's minAspect: views narrower than it see as far to the sides as a view of
// that shape; views at least that wide keep the camera's own vertical angle.
struct NarrowViewCase {
    const char* name;
    float minAspect, aspect;
};

void PrintTo(const NarrowViewCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderNarrowViews : public ::testing::TestWithParam<NarrowViewCase> {};

INSTANTIATE_TEST_SUITE_P(Render, RenderNarrowViews,
                         ::testing::Values(NarrowViewCase{"TallWindow", 1.5f, 720.0f / 1280.0f},
                                           NarrowViewCase{"Square", 1.5f, 1.0f},
                                           NarrowViewCase{"VeryTall", 1.5f, 0.3f},
                                           NarrowViewCase{"AsWideAsTheLimit", 1.5f, 1.5f},
                                           NarrowViewCase{"Wider", 1.5f, 16.0f / 9.0f},
                                           NarrowViewCase{"Off", 0.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RenderNarrowViews, SeeAsFarSidewaysAsTheirMinimumShape) {
    const NarrowViewCase& c = GetParam();
    World world;
    Camera& cam = *world.createObject("Camera").addComponent<Camera>();
    cam.fieldOfView = 50;
    cam.minAspect = c.minAspect;
    Camera& plain = *world.createObject("Plain").addComponent<Camera>();
    plain.fieldOfView = 50;
    auto ndc = [](const glm::mat4& vp, Vec3 p) {
        glm::vec4 q = vp * glm::vec4(p, 1);
        return Vec2(q.x, q.y) / q.w;
    };
    // A point ahead, off to the right and up.
    const Vec3 p(3, 2, 10);
    Vec2 seen = ndc(Renderer::viewProjection(cam, c.aspect), p);
    Vec2 asPlain = ndc(Renderer::viewProjection(plain, c.aspect), p);
    if (c.minAspect > 0 && c.aspect < c.minAspect) {
        // As far across the view as in a view of the limiting shape; higher up is
        // nearer the middle than the camera's own angle would put it.
        EXPECT_NEAR(seen.x, ndc(Renderer::viewProjection(plain, c.minAspect), p).x, 1e-4f);
        EXPECT_LT(std::abs(seen.y), std::abs(asPlain.y));
    } else {
        EXPECT_NEAR(seen.x, asPlain.x, 1e-5f);
        EXPECT_NEAR(seen.y, asPlain.y, 1e-5f);
    }
}

// ---------------------------------------------------------------- drawing

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // (x, y) from the top-left corner.
    glm::ivec3 at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    int count(const std::function<bool(glm::ivec3)>& pred) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
    // Mean position of the pixels that match.
    Vec2 centroid(const std::function<bool(glm::ivec3)>& pred) const {
        Vec2 s(0);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pred(at(x, y))) {
                    s += Vec2(float(x), float(y));
                    ++n;
                }
        return n ? s / float(n) : Vec2(-1);
    }
};

glm::ivec3 bytes(Color c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}
bool near(glm::ivec3 a, glm::ivec3 b, int tol = 3) {
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol;
}
bool reddish(glm::ivec3 p) {
    return p.x > 120 && p.x > 2 * p.y && p.x > 2 * p.z;
}
bool bluish(glm::ivec3 p) {
    return p.z > 120 && p.z > 2 * p.x && p.z > 2 * p.y;
}
bool greenish(glm::ivec3 p) {
    return p.y > 120 && p.y > 2 * p.x && p.y > 2 * p.z;
}

const Color kSky{0.45f, 0.62f, 0.80f, 1};

class RenderTest : public WorldFixture, protected test::SuiteGl<RenderTest> {
protected:
    static void SetUpTestSuite() {
        registerRenderTypes();
        openGl(kW, kH);
    }
    static void TearDownTestSuite() { closeGl(); }
    void SetUp() override {
        if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error;
        context->makeCurrent();
        Quality::setLevel(Quality::LOW);
        Quality::setShadows(true);
    }
    void TearDown() override {
        Quality::setLevel(Quality::MEDIUM);
        Quality::setShadows(true);
        if (renderer) renderer->setEdgeSmoothing(Renderer::EdgeSmoothing::Auto);
    }

    Camera& camera(const char* name, Vec3 pos, Vec3 euler = {0, 0, 0}) {
        SceneObject& o = world.createObject(name);
        o.transform.setLocalPosition(pos);
        o.transform.setLocalEulerAngles(euler);
        return *o.addComponent<Camera>();
    }
    // Shines along its forward direction; the default looks along +z, the same way
    // as a default camera, so it lights the faces a camera sees. Its sky is one flat
    // colour without clouds, so every pixel of sky reads kSky (the sun's glow is
    // behind the camera unless a test turns the light).
    Light& light(Vec3 euler = {0, 0, 0}) {
        SceneObject& o = world.createObject("Sun");
        o.transform.setLocalEulerAngles(euler);
        Light* l = o.addComponent<Light>();
        l->skyColor = kSky;
        l->zenithColor = kSky;
        l->clouds = 0;
        l->fogStart = 1; // no fog unless a test asks for it
        return *l;
    }
    MeshRenderer& shape(const char* mesh, Vec3 pos, Vec3 size, Color color) {
        SceneObject& o = world.createObject(std::string(mesh) + " " + std::to_string(++shapes_));
        o.transform.setLocalPosition(pos);
        MeshRenderer* m = o.addComponent<MeshRenderer>();
        m->mesh = mesh;
        m->size = size;
        m->color = color;
        return *m;
    }
    Pixels draw(int w = kW, int h = kH) {
        Pixels p;
        renderer->render(world, w, h);
        EXPECT_TRUE(renderer->readPixels(p.rgba, p.w, p.h));
        EXPECT_EQ(p.w, w);
        EXPECT_EQ(p.h, h);
        return p;
    }

private:
    int shapes_ = 0;
};

TEST_F(RenderTest, BoxInFrontOfTheCameraIsLitRedOverTheSky) {
    camera("Camera", {0, 0, 0});
    light();
    shape("box", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    Pixels p = draw();
    glm::ivec3 centre = p.at(kW / 2, kH / 2);
    // The face towards the camera and the light: fully lit. The far face (what shows
    // if faces were culled the wrong way) would only get the light of the sky. Green
    // and blue are the white highlight of the light straight behind the camera and
    // a faint gloss of the (grey-blue) sky.
    EXPECT_GT(centre.x, 200);
    EXPECT_GT(centre.x - centre.y, 150);
    EXPECT_NEAR(centre.y, centre.z, 3);
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        EXPECT_TRUE(near(p.at(x, y), bytes(kSky))) << x << "," << y;
    EXPECT_EQ(renderer->skyColor(), kSky);
    // A 1 m box 5 m away under a 60 degree view is about 0.19 of the image height.
    int rows = 0;
    for (int y = 0; y < kH; ++y)
        rows += reddish(p.at(kW / 2, y)) ? 1 : 0;
    EXPECT_NEAR(rows, 0.5 / (5 * std::tan(kPi / 6)) * kH, 3);
}

TEST_F(RenderTest, SceneRightAndUpAreScreenRightAndUp) {
    camera("Camera", {0, 0, 0});
    light();
    shape("box", {1.5f, 0, 6}, {0.6f, 0.6f, 0.6f}, {0, 0, 1, 1});
    shape("sphere", {0, 1.2f, 6}, {0.6f, 0.6f, 0.6f}, {0, 1, 0, 1});
    Pixels p = draw();
    Vec2 blue = p.centroid(bluish), green = p.centroid(greenish);
    ASSERT_GE(blue.x, 0);
    ASSERT_GE(green.x, 0);
    EXPECT_GT(blue.x, kW / 2 + 20);
    EXPECT_NEAR(blue.y, kH / 2, 3);
    EXPECT_LT(green.y, kH / 2 - 15);
    EXPECT_NEAR(green.x, kW / 2, 3);
}

// The main camera looks at a red box ahead; the side camera, at the same spot,
// looks back at a blue one.
struct CameraCase {
    const char* name;
    bool mainEnabled, mainActive, sideEnabled;
    int sideDepth;
    char expect; // 'r' red, 'b' blue, 's' sky
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderCameras : public RenderTest, public ::testing::WithParamInterface<CameraCase> {};

INSTANTIATE_TEST_SUITE_P(
    Render, RenderCameras,
    ::testing::Values(CameraCase{"MainOnly", true, true, false, 1, 'r'},
                      CameraCase{"MainDisabled", false, true, false, 1, 's'},
                      CameraCase{"MainObjectInactive", true, false, false, 1, 's'},
                      CameraCase{"SideDrawsLastWithHigherDepth", true, true, true, 1, 'b'},
                      CameraCase{"MainDrawsLastWithHigherDepth", true, true, true, -1, 'r'},
                      CameraCase{"CutSceneSwitchesToSide", false, true, true, 0, 'b'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(RenderCameras, DrawEnabledCamerasOnActiveObjectsLowestDepthFirst) {
    const CameraCase& c = GetParam();
    Camera& main = camera("Main Camera", {0, 0, 0});
    Camera& side = camera("Side Camera", {0, 0, 0}, {0, 180, 0});
    light({0, 90, 0}).ambient = 0.8f;
    shape("box", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    shape("box", {0, 0, -5}, {1, 1, 1}, {0, 0, 1, 1});
    main.setEnabled(c.mainEnabled);
    main.object().setActive(c.mainActive);
    side.setEnabled(c.sideEnabled);
    side.depth = c.sideDepth;
    Pixels p = draw();
    glm::ivec3 centre = p.at(kW / 2, kH / 2);
    switch (c.expect) {
    case 'r':
        EXPECT_TRUE(reddish(centre)) << centre.x << "," << centre.y << "," << centre.z;
        break;
    case 'b':
        EXPECT_TRUE(bluish(centre)) << centre.x << "," << centre.y << "," << centre.z;
        break;
    default:
        EXPECT_EQ(p.count([](glm::ivec3 q) { return !near(q, bytes(kSky)); }), 0);
        break;
    }
    EXPECT_EQ(renderer->stats().cameras, int(c.mainEnabled && c.mainActive) + int(c.sideEnabled));
}

// A box floating over the ground with the sun straight overhead: the ground under it
// is in shadow only when everything involved allows shadows.
struct ShadowCase {
    const char* name;
    bool quality, light, receive, cast;
};

void PrintTo(const ShadowCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderShadows : public RenderTest, public ::testing::WithParamInterface<ShadowCase> {
protected:
    // Pixels of the grey ground that get no sun: clearly darker than the sunlit
    // ground at the bottom of the view (the sky lights them a little, bluish).
    int shadowed(const Pixels& p) {
        glm::ivec3 sunlit = p.at(kW / 2, kH - 2);
        return p.count([&](glm::ivec3 q) {
            return std::abs(q.x - q.y) < 24 && std::abs(q.y - q.z) < 24 && q.x < sunlit.x * 4 / 5 &&
                   !near(q, bytes(kSky), 10);
        });
    }
};

INSTANTIATE_TEST_SUITE_P(Render, RenderShadows,
                         ::testing::Values(ShadowCase{"On", true, true, true, true},
                                           ShadowCase{"QualitySwitchOff", false, true, true, true},
                                           ShadowCase{"LightWithoutShadows", true, false, true, true},
                                           ShadowCase{"GroundReceivesNone", true, true, false, true},
                                           ShadowCase{"BoxCastsNone", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RenderShadows, FallUnderTheBoxOnlyWhenAllowed) {
    const ShadowCase& c = GetParam();
    camera("Camera", {0, 4, 0}, {30, 0, 0});
    Light& sun = light({90, 0, 0});
    sun.shadows = c.light;
    Quality::setShadows(c.quality);
    MeshRenderer& ground = shape("plane", {0, 0, 8}, {30, 1, 30}, {0.8f, 0.8f, 0.8f, 1});
    ground.receiveShadows = c.receive;
    MeshRenderer& box = shape("box", {0, 2.0f, 8}, {1.5f, 1, 1.5f}, {1, 0, 0, 1});
    box.castShadows = c.cast;
    Pixels p = draw();
    bool expected = c.quality && c.light && c.receive && c.cast;
    int n = shadowed(p);
    if (expected) {
        EXPECT_GT(n, 150) << "a shadow of about the box's footprint";
        EXPECT_GT(renderer->shadowMapSize(), 0);
    } else {
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(renderer->shadowMapSize() > 0, c.quality && c.light);
}

TEST_F(RenderTest, QualityLevelsChangeShadowMapFilterAndSamples) {
    camera("Camera", {0, 4, 0}, {30, 0, 0});
    light({90, 0, 0});
    shape("plane", {0, 0, 8}, {30, 1, 30}, {0.8f, 0.8f, 0.8f, 1});
    shape("box", {0, 2.0f, 8}, {1.5f, 1, 1.5f}, {1, 0, 0, 1});
    int lastSize = 0, lastTaps = 0, lastSamples = 0;
    for (int level : {Quality::LOW, Quality::MEDIUM, Quality::HIGH}) {
        Quality::setLevel(level);
        draw();
        EXPECT_EQ(renderer->shadowMapSize(), Quality::shadowMapSizeFor(level)) << level;
        EXPECT_EQ(renderer->shadowFilterTaps(), Quality::shadowFilterTapsFor(level)) << level;
        EXPECT_GT(renderer->shadowMapSize(), lastSize) << level;
        EXPECT_GT(renderer->shadowFilterTaps(), lastTaps) << level;
        // Edges are smoothed above LOW: multisampled (devices may round a sample count
        // up: software rasterisers often offer only 4), or by a pass over the view.
        bool multisampled = renderer->msaaSamples() > 1;
        EXPECT_EQ(multisampled || renderer->smoothingPass(), level != Quality::LOW) << level;
        EXPECT_FALSE(multisampled && renderer->smoothingPass()) << level;
        if (multisampled) {
            EXPECT_GE(renderer->msaaSamples(), Quality::msaaSamplesFor(level)) << level;
            EXPECT_GE(renderer->msaaSamples(), lastSamples) << level;
        }
        lastSize = renderer->shadowMapSize();
        lastTaps = renderer->shadowFilterTaps();
        lastSamples = renderer->msaaSamples();
    }
    EXPECT_EQ(Quality::shadowMapSizeFor(Quality::LOW), 1024);
    EXPECT_EQ(Quality::shadowMapSizeFor(Quality::HIGH), 2048);
    Quality::setShadows(false);
    draw();
    EXPECT_EQ(renderer->shadowMapSize(), 0);
    EXPECT_EQ(renderer->shadowFilterTaps(), 0);
}

TEST_F(RenderTest, MultisamplingSoftensEdgesOnlyWhenOn) {
    camera("Camera", {0, 0, 0});
    light();
    MeshRenderer& box = shape("box", {0, 0, 4}, {1, 1, 1}, {1, 0, 0, 1});
    box.unlit = true;
    box.object().transform.setLocalEulerAngles({0, 0, 30});
    // Pixels that are neither sky nor box: the blend along the slanted edges.
    auto blended = [](const Pixels& p) {
        return p.count([](glm::ivec3 q) { return !near(q, bytes(kSky), 2) && !near(q, {255, 0, 0}, 2); });
    };
    // Both ways of smoothing, whichever this device picks by itself.
    for (auto how : {Renderer::EdgeSmoothing::Multisample, Renderer::EdgeSmoothing::Pass}) {
        SCOPED_TRACE(how == Renderer::EdgeSmoothing::Pass ? "pass" : "multisample");
        renderer->setEdgeSmoothing(how);
        Quality::setLevel(Quality::LOW);
        Pixels hard = draw();
        EXPECT_EQ(blended(hard), 0);
        EXPECT_FALSE(renderer->smoothingPass());
        Quality::setLevel(Quality::HIGH);
        Pixels soft = draw();
        EXPECT_GT(blended(soft), 40);
        EXPECT_EQ(renderer->smoothingPass(), how == Renderer::EdgeSmoothing::Pass);
        // Only the edges change: every pixel that differs from the hard-edged picture
        // lies within two pixels of a place where box meets sky.
        auto isBox = [&](int x, int y) {
            x = std::clamp(x, 0, hard.w - 1);
            y = std::clamp(y, 0, hard.h - 1);
            return near(hard.at(x, y), {255, 0, 0}, 2);
        };
        int away = 0;
        for (int y = 0; y < hard.h; ++y)
            for (int x = 0; x < hard.w; ++x) {
                if (near(hard.at(x, y), soft.at(x, y), 1)) continue;
                bool edge = false;
                for (int dy = -2; dy <= 2 && !edge; ++dy)
                    for (int dx = -2; dx <= 2 && !edge; ++dx)
                        edge = isBox(x + dx, y + dy) != isBox(x, y);
                away += edge ? 0 : 1;
            }
        EXPECT_EQ(away, 0) << "pixels changed away from the edges";
    }
    renderer->setEdgeSmoothing(Renderer::EdgeSmoothing::Auto);
}

TEST_F(RenderTest, DrawDistanceFollowsQuality) {
    Camera& cam = camera("Camera", {0, 0, 0});
    cam.farClip = 100;
    light();
    shape("box", {0, 0, 60}, {4, 4, 4}, {1, 0, 0, 1});
    const float scale[] = {0.5f, 0.75f, 1.0f};
    for (int level : {Quality::LOW, Quality::MEDIUM, Quality::HIGH}) {
        Quality::setLevel(level);
        EXPECT_FLOAT_EQ(Renderer::drawDistance(cam), 100 * scale[level]);
        Pixels p = draw();
        bool seen = reddish(p.at(kW / 2, kH / 2));
        EXPECT_EQ(seen, level != Quality::LOW) << "level " << level;
        EXPECT_EQ(renderer->stats().meshesCulled, level == Quality::LOW ? 1 : 0) << "level " << level;
    }
}

TEST_F(RenderTest, FogFadesDistantShapesIntoTheSky) {
    Camera& cam = camera("Camera", {0, 0, 0});
    cam.farClip = 100;
    Light& sun = light();
    shape("box", {0, 0, 54}, {8, 8, 8}, {1, 0, 0, 1}).unlit = true;
    Quality::setLevel(Quality::HIGH);
    glm::ivec3 clear = draw().at(kW / 2, kH / 2);
    sun.fogStart = 0; // fog from the camera to the draw distance: half way at 50 m
    glm::ivec3 fogged = draw().at(kW / 2, kH / 2);
    EXPECT_TRUE(near(clear, {255, 0, 0}, 2));
    glm::ivec3 halfway = (glm::ivec3(255, 0, 0) + bytes(kSky)) / 2;
    EXPECT_TRUE(near(fogged, halfway, 12)) << fogged.x << "," << fogged.y << "," << fogged.z;
}

TEST_F(RenderTest, SmallPropsAreLeftOutSoonerOnLowerLevels) {
    Camera& cam = camera("Camera", {0, 0, 0});
    cam.farClip = 400;
    light().shadows = false;
    shape("box", {-1, 0, 100}, {1, 1, 1}, {1, 0, 0, 1}); // a prop
    shape("box", {12, 0, 100}, {6, 6, 6}, {0, 0, 1, 1}); // a building
    for (int level : {Quality::LOW, Quality::MEDIUM, Quality::HIGH}) {
        Quality::setLevel(level);
        draw();
        EXPECT_EQ(renderer->stats().meshesDrawn, level == Quality::LOW ? 1 : 2) << "level " << level;
        EXPECT_EQ(renderer->stats().meshesCulled, level == Quality::LOW ? 1 : 0) << "level " << level;
    }
}

// The still scene's shadows are drawn once and kept; a shape that starts moving
// casts from the small map that is drawn each frame, and the still map is drawn
// again only when a shape joins or leaves the still scene.
TEST_F(RenderTest, StillShadowsAreKeptUntilSomethingMoves) {
    camera("Camera", {0, 4, 0}, {30, 0, 0});
    light({90, 0, 0});
    shape("plane", {0, 0, 8}, {30, 1, 30}, {0.8f, 0.8f, 0.8f, 1});
    MeshRenderer& box = shape("box", {0, 2.0f, 8}, {1.5f, 1, 1.5f}, {1, 0, 0, 1});
    auto darkBelow = [](const Pixels& p, int x0, int x1) {
        glm::ivec3 sunlit = p.at(kW / 2, kH - 2);
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = x0; x < x1; ++x) {
                glm::ivec3 q = p.at(x, y);
                n += std::abs(q.x - q.y) < 24 && std::abs(q.y - q.z) < 24 && q.x < sunlit.x * 4 / 5 ? 1 : 0;
            }
        return n;
    };
    Pixels first = draw();
    EXPECT_EQ(renderer->stats().shadowRedraws, 1);
    int shadow = darkBelow(first, 0, kW);
    EXPECT_GT(shadow, 150);
    for (int i = 0; i < 3; ++i) {
        Pixels again = draw();
        EXPECT_EQ(renderer->stats().shadowRedraws, 0) << "nothing moved";
        EXPECT_EQ(again.rgba, first.rgba);
    }
    // Moved to the right: the box leaves the still scene (one redraw) and its
    // shadow follows it from the moving shapes' map.
    box.object().transform.setLocalPosition({2.5f, 2.0f, 8});
    Pixels moved = draw();
    EXPECT_EQ(renderer->stats().shadowRedraws, 1);
    EXPECT_GT(renderer->stats().shadowCasters, 0);
    EXPECT_GT(darkBelow(moved, kW / 2 + 10, kW), shadow * 2 / 3) << "the shadow is under the box's new place";
    EXPECT_LT(darkBelow(moved, 0, kW / 2 - 10), shadow / 10) << "and gone from the old one";
    int redraws = 0;
    for (int i = 0; i < 40; ++i) {
        Pixels settled = draw();
        redraws += renderer->stats().shadowRedraws;
        EXPECT_GT(darkBelow(settled, kW / 2 + 10, kW), shadow * 2 / 3) << "frame " << i;
    }
    EXPECT_EQ(redraws, 1) << "once, when the box has stood still long enough to join the still scene";
}

// A cut-scene camera drawn over the chase camera: each keeps its own still map, so
// a still scene's shadows are drawn once for each and then kept, not drawn again
// for both every frame.
TEST_F(RenderTest, TwoCamerasEachKeepTheirStillShadows) {
    camera("Chase", {0, 4, 0}, {30, 0, 0});
    Camera& side = camera("Side", {30, 6, 8}, {10, -90, 0});
    side.depth = 1;
    light({90, 0, 0});
    shape("plane", {0, 0, 8}, {30, 1, 30}, {0.8f, 0.8f, 0.8f, 1});
    shape("box", {0, 2.0f, 8}, {1.5f, 1, 1.5f}, {1, 0, 0, 1});
    Pixels first = draw();
    EXPECT_EQ(renderer->stats().cameras, 2);
    EXPECT_EQ(renderer->stats().shadowRedraws, 2) << "one still map for each camera";
    for (int i = 0; i < 3; ++i) {
        Pixels again = draw();
        EXPECT_EQ(renderer->stats().shadowRedraws, 0) << "nothing moved, frame " << i;
        EXPECT_EQ(again.rgba, first.rgba);
    }
    // The cut-scene ends; the chase camera's map is still the one it had.
    side.setEnabled(false);
    draw();
    EXPECT_EQ(renderer->stats().shadowRedraws, 0);
    // And when it comes back, its map is drawn once more and the picture is as before.
    side.setEnabled(true);
    draw();
    EXPECT_EQ(renderer->stats().shadowRedraws, 1);
    EXPECT_EQ(draw().rgba, first.rgba);
    EXPECT_EQ(renderer->stats().shadowRedraws, 0);
}

TEST_F(RenderTest, StatsCountInstancedBatchesAndCulling) {
    camera("Camera", {0, 0, 0});
    light().shadows = false;
    shape("box", {-1, 0, 6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    shape("box", {0, 0, 6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    shape("box", {1, 0, 6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    shape("sphere", {0, 1, 6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    shape("box", {0, 0, -6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1}); // behind the camera
    MeshRenderer& off = shape("cone", {0, -1, 6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    off.setEnabled(false);
    MeshRenderer& odd = shape("box", {0, -1, 6}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    odd.mesh = "teapot";
    draw();
    const auto& s = renderer->stats();
    EXPECT_EQ(s.drawCalls, 3) << "one batch per shape kind, and the sky";
    EXPECT_EQ(s.meshesDrawn, 4);
    EXPECT_EQ(s.meshesCulled, 1);
    EXPECT_EQ(s.shadowCasters, 0);
    // The sphere is a few pixels across: drawn with the coarse sphere.
    EXPECT_EQ(size_t(s.triangles),
              3 * meshData(MeshKind::Box).triangleCount() + coarseSphereData().triangleCount() + 1);
    EXPECT_TRUE(logged("teapot"));
}

// Spheres small on screen are drawn with fewer facets; up close with all of them, and
// the two look alike.
TEST_F(RenderTest, SmallSpheresTakeTheCoarseSphere) {
    camera("Camera", {0, 0, 0});
    light().shadows = false;
    MeshRenderer& ball = shape("sphere", {0, 0, 4}, {1, 1, 1}, {1, 0, 0, 1});
    ball.unlit = true;
    const size_t fine = meshData(MeshKind::Sphere).triangleCount(), coarse = coarseSphereData().triangleCount();
    ASSERT_LT(coarse, fine / 2);
    struct Case {
        float distance;
        size_t triangles;
    };
    // 0.5 m radius, 156 pixels a metre at a metre's distance: 19 px at 4 m, 39 px at 2 m.
    for (Case c : {Case{2, fine}, Case{4, coarse}, Case{40, coarse}}) {
        ball.object().transform.setLocalPosition({0, 0, c.distance});
        Pixels p = draw();
        EXPECT_EQ(size_t(renderer->stats().triangles), c.triangles + 1) << c.distance;
        EXPECT_GT(p.count(reddish), 0) << c.distance;
    }
    // Just inside the coarse range (23.6 px), and 2 % larger just outside it: the
    // outlines match but for a ring of edge pixels.
    ball.object().transform.setLocalPosition({0, 0, 3.3f});
    Pixels coarsePicture = draw();
    ASSERT_EQ(size_t(renderer->stats().triangles), coarse + 1);
    ball.size = {1.02f, 1.02f, 1.02f};
    Pixels finePicture = draw();
    ASSERT_EQ(size_t(renderer->stats().triangles), fine + 1);
    int differ = 0, red = coarsePicture.count(reddish);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            differ += reddish(coarsePicture.at(x, y)) != reddish(finePicture.at(x, y)) ? 1 : 0;
    EXPECT_GT(red, 1500);
    EXPECT_LT(differ, red / 10) << differ << " of " << red;
}

TEST_F(RenderTest, ShapePlacementInsideItsObject) {
    // The object sits left of the view; offset and size put the shape in the middle.
    camera("Camera", {0, 0, 0});
    light();
    MeshRenderer& m = shape("box", {-3, 0, 6}, {0.2f, 0.2f, 0.2f}, {1, 0, 0, 1});
    m.offset = {3, 0, 0};
    m.size = {1, 1, 1};
    Pixels p = draw();
    Vec2 c = p.centroid(reddish);
    EXPECT_NEAR(c.x, kW / 2, 2);
    EXPECT_NEAR(c.y, kH / 2, 2);
    // A quarter turn of a long bar about the view axis stands it upright.
    m.size = {3, 0.3f, 0.3f};
    Pixels lying = draw();
    m.rotation = {0, 0, 90};
    Pixels standing = draw();
    auto extent = [](const Pixels& q, bool across) {
        int n = 0;
        for (int i = 0; i < (across ? q.w : q.h); ++i)
            n += reddish(across ? q.at(i, q.h / 2) : q.at(q.w / 2, i)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(extent(lying, true), 3 * extent(lying, false));
    EXPECT_GT(extent(standing, false), 3 * extent(standing, true));
}

TEST_F(RenderTest, ReadPixelsFollowsTheWindowSize) {
    camera("Camera", {0, 0, 0});
    shape("box", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    for (auto [w, h] : {std::pair{200, 100}, {kW, kH}, {90, 160}}) {
        Pixels p = draw(w, h);
        EXPECT_TRUE(reddish(p.at(w / 2, h / 2))) << w << "x" << h;
        EXPECT_FALSE(reddish(p.at(0, 0))) << w << "x" << h;
    }
}

TEST_F(RenderTest, FrameRateOverlaySitsInTheTopLeftCorner) {
    auto cornerInk = [](const Pixels& p) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x)
                n += near(p.at(x, y), bytes(kSky), 6) ? 0 : 1;
        return n;
    };
    EXPECT_EQ(cornerInk(draw()), 0);
    renderer->setFpsOverlay(true);
    int on = cornerInk(draw());
    renderer->setFpsOverlay(false);
    EXPECT_GT(on, 200);
    EXPECT_FALSE(renderer->fpsOverlay());
}

// A renderer's first frame with text samples a small texture of that frame's
// glyphs alone (the whole atlas goes up with the next): it must look the same as
// the next frame, glyph for glyph, at every size and in both faces.
TEST_F(RenderTest, FirstFrameOfTextLooksAsTheNext) {
    registerUiTypes();
    if (!Font::shared()) GTEST_SKIP() << "no font";
    SceneObject& root = world.createObject("UI");
    root.addComponent<Canvas>()->referenceResolution = {kW, kH};
    auto element = [&](const char* name, Vec2 pos, Vec2 size) -> SceneObject& {
        SceneObject& o = world.createObject(name, &root.transform);
        RectTransform* rt = o.addComponent<RectTransform>();
        rt->anchoredPosition = {pos.x, pos.y, 0};
        rt->sizeDelta = size;
        return o;
    };
    element("Card", {0, 0}, {float(kW), float(kH)}).addComponent<Image>()->color = {0.1f, 0.12f, 0.17f, 1};
    struct Line {
        const char* words;
        float y, size;
        const char* font;
    };
    for (const Line& l :
         {Line{"BAYLINE", 55, 44, "title"}, Line{"pick them up, park it right", 10, 17, ""},
          Line{"Level 12 - 3,450 coins", -25, 11, ""}, Line{"Quick Brown Fox", -60, 26, "title"}}) {
        Text* t = element(l.words, {0, l.y}, {310, 50}).addComponent<Text>();
        t->text = l.words;
        t->fontSize = l.size;
        t->font = l.font;
        t->color = {0.98f, 0.72f, 0.12f, 1};
    }
    std::string err;
    auto own = Renderer::create(err);
    ASSERT_TRUE(own) << err;
    auto frame = [&] {
        Pixels p;
        own->render(world, kW, kH);
        EXPECT_TRUE(own->readPixels(p.rgba, p.w, p.h));
        return p;
    };
    const Pixels first = frame(), next = frame();
    ASSERT_EQ(first.rgba.size(), next.rgba.size());
    const glm::ivec3 card = next.at(2, 2);
    const int ink = next.count([&](glm::ivec3 p) { return !near(p, card, 8); });
    EXPECT_GT(ink, 3000); // the words are there
    int off = 0, worst = 0;
    for (size_t i = 0; i < first.rgba.size(); ++i) {
        const int d = std::abs(int(first.rgba[i]) - int(next.rgba[i]));
        off += d > 0 ? 1 : 0;
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 1); // a rounding of the filter's weights at most
    EXPECT_LE(off, ink / 50) << ink;
    own.reset();
    context->makeCurrent();
}

// The runner takes screenshots from the window after render(): the finished frame
// must be there, not only in the renderer's own image.
TEST_F(RenderTest, WindowScreenshotShowsTheFrame) {
    std::string err;
    auto window = Window::open("render test", kW, kH, err);
    if (!window) BL_SKIP_WITHOUT_GL() << err;
    auto own = Renderer::create(err);
    ASSERT_TRUE(own) << err;
    camera("Camera", {0, 0, 0});
    light();
    shape("box", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    own->render(world, window->width(), window->height());
    std::string file = ::testing::TempDir() + "bayline_render_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(window->saveScreenshot(file));
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    auto px = [&](int x, int y) {
        const unsigned char* q = png + (size_t(y) * size_t(w) + size_t(x)) * 4;
        return glm::ivec3(q[0], q[1], q[2]);
    };
    EXPECT_TRUE(reddish(px(w / 2, h / 2)));
    EXPECT_TRUE(near(px(0, 0), bytes(kSky)));
    stbi_image_free(png);
    std::filesystem::remove(file);
    own.reset();
    window.reset();
    context->makeCurrent();
}

// ---------------------------------------------------------------- fixed views
// A small town made of every material, seen from a few fixed places at each
// quality level and compared with pictures stored when the look last changed on
// purpose: a change meant only to make drawing faster must not alter the picture.
// After a deliberate change of the look, make the pictures anew by running this
// test with BAYLINE_WRITE_LOOKS=1 (they go to tests/fixtures/looks/) and look at them.
class RenderLooks : public RenderTest {
protected:
    MeshRenderer& part(const char* mesh, Vec3 pos, Vec3 size, Color color, const char* material,
                       float roughness = 0.6f) {
        MeshRenderer& m = shape(mesh, pos, size, color);
        m.material = material;
        m.roughness = roughness;
        return m;
    }
    void buildTown() {
        SceneObject& sun = world.createObject("Sun");
        sun.transform.setLocalEulerAngles({50, -35, 0});
        Light* l = sun.addComponent<Light>();
        l->intensity = 1.05f;
        l->ambient = 0.38f;
        part("box", {0, -0.5f, 0}, {400, 1, 400}, {0.33f, 0.55f, 0.27f, 1}, "grass", 0.95f);
        part("box", {0, 0.01f, 0}, {14, 0.02f, 300}, {0.22f, 0.22f, 0.24f, 1}, "asphalt", 0.9f);
        for (int i = 0; i < 12; ++i)
            part("box", {0, 0.03f, -60 + 10.0f * float(i)}, {0.25f, 0.01f, 3}, {0.95f, 0.95f, 0.9f, 1},
                 "paint")
                .unlit = true;
        part("box", {-13, 0.075f, 0}, {12, 0.15f, 300}, {0.62f, 0.62f, 0.6f, 1}, "paving", 0.85f);
        part("box", {-7.15f, 0.09f, 0}, {0.3f, 0.18f, 300}, {0.78f, 0.77f, 0.74f, 1}, "kerb");
        for (int i = 0; i < 4; ++i) {
            float h = 10 + 6 * float(i % 3);
            Color c{0.6f + 0.08f * float(i), 0.55f, 0.5f, 1};
            part("box", {-30, h / 2 + 0.2f, -30 + 24.0f * float(i)}, {18, h, 18}, c, "facade", 0.8f);
            part("box", {-30, h + 0.5f, -30 + 24.0f * float(i)}, {18.4f, 0.6f, 18.4f},
                 {0.4f, 0.38f, 0.35f, 1}, "roof", 0.9f);
        }
        part("box", {40, 0.03f, 20}, {40, 0.04f, 60}, {0.12f, 0.35f, 0.6f, 1}, "water", 0.1f).castShadows =
            false;
        part("box", {40, 0.01f, 20}, {46, 0.02f, 66}, {0.76f, 0.7f, 0.5f, 1}, "sand", 0.95f);
        part("box", {12, 2, 30}, {3, 3, 6}, {0.1f, 0.12f, 0.15f, 1}, "glass", 0.05f);
        for (int i = 0; i < 6; ++i) {
            float z = -40 + 15.0f * float(i);
            part("cylinder", {-9, 1.65f, z}, {0.35f, 3, 0.35f}, {0.4f, 0.27f, 0.15f, 1}, "plain");
            part("sphere", {-9, 4.4f, z}, {3.2f, 3.2f, 3.2f}, {0.2f, 0.55f, 0.2f, 1}, "plain");
        }
        part("box", {3, 1.8f, -10}, {2.5f, 3, 11}, {0.96f, 0.73f, 0.09f, 1}, "plain", 0.4f);
    }
};

struct Pose {
    const char* name;
    Vec3 position;
    Vec3 euler; // degrees
};

TEST_F(RenderLooks, FixedViewsMatchTheStoredPictures) {
    buildTown();
    Camera& cam = camera("Camera", {0, 0, 0});
    cam.farClip = 400;
    const Pose poses[] = {
        {"street", {3, 5, -28}, {10, 0, 0}},
        {"crossing", {-2, 22, -20}, {40, 30, 0}},
        {"lake", {10, 6, -10}, {14, 50, 0}},
    };
    const char* levels[] = {"low", "medium", "high"};
    bool write = std::getenv("BAYLINE_WRITE_LOOKS") != nullptr;
    std::string dir = std::string(BAYLINE_TEST_FIXTURES) + "/looks/";
    constexpr int w = 320, h = 180;
    for (const Pose& pose : poses)
        for (int level : {Quality::LOW, Quality::MEDIUM, Quality::HIGH}) {
            std::string file = dir + pose.name + "-" + levels[level] + ".png";
            SCOPED_TRACE(file);
            Quality::setLevel(level);
            cam.object().transform.setLocalPosition(pose.position);
            cam.object().transform.setLocalEulerAngles(pose.euler);
            Pixels p = draw(w, h);
            if (write) {
                std::filesystem::create_directories(dir);
                ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, p.rgba.data(), w * 4));
                continue;
            }
            int rw = 0, rh = 0, n = 0;
            unsigned char* ref = stbi_load(file.c_str(), &rw, &rh, &n, 4);
            ASSERT_TRUE(ref) << "no stored picture; make them with BAYLINE_WRITE_LOOKS=1";
            EXPECT_EQ(rw, w);
            EXPECT_EQ(rh, h);
            // Rounding may differ a little; a changed surface, shadow or missing shape may not.
            int differ = 0;
            double sum = 0;
            if (rw == w && rh == h)
                for (size_t i = 0; i < p.rgba.size(); i += 4) {
                    int most = 0;
                    for (size_t c = 0; c < 3; ++c) {
                        int d = std::abs(int(p.rgba[i + c]) - int(ref[i + c]));
                        most = std::max(most, d);
                        sum += d;
                    }
                    differ += most > 12 ? 1 : 0;
                }
            stbi_image_free(ref);
            EXPECT_LE(differ, w * h / 200) << differ << " pixels differ by more than 12";
            EXPECT_LT(sum / double(w * h * 3), 1.0) << "mean difference per channel";
        }
}

} // namespace
} // namespace bl::testing
