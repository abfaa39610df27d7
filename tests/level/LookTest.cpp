// How the level looks, drawn from the real scene: the sky lights the faces of the
// bus turned from the sun, and the quality levels differ visibly in the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/GlContext.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "support/Image.h"
#include "support/RequireGl.h"
#include "support/SuiteGl.h"

namespace bl::test {
namespace {

double luma(Rgb p) {
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}

class LevelLook : public LevelFixture, protected SuiteGl<LevelLook> {
protected:
    static void SetUpTestSuite() {
        openGl(64, 64);
    }
    static void TearDownTestSuite() { closeGl(); }
    void SetUp() override {
        if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error;
        LevelFixture::SetUp();
        context->makeCurrent();
        Quality::setLevel(Quality::MEDIUM);
        Quality::setShadows(true);
    }
    void TearDown() override {
        Quality::setLevel(Quality::MEDIUM);
        if (renderer) LevelFixture::TearDown();
    }

    Image draw(int w, int h) {
        Image img;
        renderer->render(*world, w, h);
        EXPECT_TRUE(renderer->readPixels(img.rgba, img.width, img.height));
        return img;
    }
    Camera& mainCamera() {
        SceneObject* o = world->find("Main Camera");
        EXPECT_NE(o, nullptr);
        return *o->getComponent<Camera>();
    }
};

// The bus's body shell: the largest shape of the player's bus.
MeshRenderer* bodyOf(World& world) {
    auto players = world.findWithTag("Player");
    if (players.empty()) return nullptr;
    MeshRenderer* body = nullptr;
    float biggest = 0;
    for (MeshRenderer* m : players[0]->getComponentsInChildren<MeshRenderer>()) {
        float v = m->size.x * m->size.y * m->size.z;
        if (v > biggest) biggest = v, body = m;
    }
    return body;
}

// The median brightness of the pixels round where a point of the shape shows.
double brightnessAt(const Image& img, const glm::mat4& viewProj, const MeshRenderer& shape, Vec3 local) {
    glm::vec4 clip = viewProj * shape.modelMatrix() * glm::vec4(local, 1);
    EXPECT_GT(clip.w, 0) << "in front of the camera";
    int cx = int((clip.x / clip.w * 0.5f + 0.5f) * float(img.width));
    int cy = int((0.5f - clip.y / clip.w * 0.5f) * float(img.height));
    std::vector<double> l;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x)
            if (x >= 0 && y >= 0 && x < img.width && y < img.height) l.push_back(luma(img.at(x, y)));
    if (l.empty()) return -1;
    std::nth_element(l.begin(), l.begin() + long(l.size() / 2), l.end());
    return l[l.size() / 2];
}

// In the chase view the player looks at the bus's back; the sun is high and ahead,
// so the back is lit by the sky alone and must not be a black slab under a bright
// roof.
TEST_F(LevelLook, ChaseViewShowsTheBusBackLitByTheSky) {
    startLevel(1, 1);
    frame(90);
    MeshRenderer* body = bodyOf(*world);
    ASSERT_NE(body, nullptr);
    for (int level : {Quality::LOW, Quality::HIGH}) {
        Quality::setLevel(level);
        Image img = draw(1280, 720);
        glm::mat4 vp = Renderer::viewProjection(mainCamera(), 1280.0f / 720.0f);
        // Below the back window and clear of the lights; the roof towards the back.
        double back = brightnessAt(img, vp, *body, {0.25f, -0.05f, -0.5f});
        double roof = brightnessAt(img, vp, *body, {0.38f, 0.5f, -0.4f});
        EXPECT_GT(roof, 120) << "the roof is in the sun, level " << level;
        EXPECT_GE(back, 0.4 * roof) << "back " << back << " roof " << roof << ", level " << level;
    }
}

// The quality levels are a choice a player can see: besides shadow edges, LOW's
// shorter draw distance and plainer surfaces change much of the picture.
TEST_F(LevelLook, HighAndLowDifferInAGoodPartOfTheFrame) {
    startLevel(1, 1);
    frame(90);
    Quality::setLevel(Quality::LOW);
    Image low = draw(1280, 720);
    Quality::setLevel(Quality::HIGH);
    Image high = draw(1280, 720);
    PixelRect all{0, 0, 1280, 720};
    int differ = high.countDifferent(low, all, 8);
    EXPECT_GE(differ, all.area() * 15 / 100) << differ << " of " << all.area() << " pixels differ";
    // Not two unrelated pictures: the same view.
    EXPECT_LT(differ, all.area() * 80 / 100);
}

} // namespace
} // namespace bl::test
