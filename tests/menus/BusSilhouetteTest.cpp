// The garage's ten buses are ten shapes, not one shape in ten paints: each display
// model, drawn from the side and from the front quarter the showroom shows, has an
// outline (the pixels it covers) unlike every other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/GlContext.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "results/MenuSceneFixture.h"
#include "support/RequireGl.h"
#include "support/SuiteGl.h"

namespace bl::test {
namespace {

constexpr int kW = 320, kH = 240;

// The pixels a bus covers in the views, one flag per pixel.
using Mask = std::vector<uint8_t>;

struct View {
    Vec3 position;
    Vec3 euler;
};
// Broadside from the bus's right, and the front quarter the showcase camera sees.
const View kViews[] = {{{19, 2.2f, 0}, {0, -90, 0}}, {{11, 4.5f, 13}, {12, -140, 0}}};

class BusSilhouette : public MenuSceneFixture, protected SuiteGl<BusSilhouette> {
protected:
    static void SetUpTestSuite() {
        openGl(kW, kH);
    }
    static void TearDownTestSuite() { closeGl(); }
    void SetUp() override {
        MenuSceneFixture::SetUp();
        if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error;
        context->makeCurrent();
        SceneObject& sun = world->createObject("Sun");
        sun.transform.setLocalEulerAngles({45, -30, 0});
        sun.addComponent<Light>();
        cam = &world->createObject("Camera");
        cam->addComponent<Camera>()->fieldOfView = 50;
        for (const View& v : kViews)
            empty.push_back(draw(v));
    }

    std::vector<uint8_t> draw(const View& v) {
        cam->transform.setLocalPosition(v.position);
        cam->transform.setLocalEulerAngles(v.euler);
        renderer->render(*world, kW, kH);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(rgba, w, h));
        EXPECT_EQ(w * h, kW * kH);
        return rgba;
    }

    // Everything in the views that differs from the empty scene.
    Mask outline(SceneObject& bus) {
        bus.setActive(true);
        frame();
        Mask m;
        for (size_t i = 0; i < std::size(kViews); ++i) {
            std::vector<uint8_t> rgba = draw(kViews[i]);
            for (size_t p = 0; p + 3 < rgba.size(); p += 4) {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d = std::max(d, std::abs(int(rgba[p + c]) - int(empty[i][p + c])));
                m.push_back(d > 6);
            }
        }
        bus.setActive(false);
        return m;
    }

    SceneObject& model(int n) {
        SceneObject* o = world->scenes().instantiate("BusModel" + std::to_string(n));
        EXPECT_NE(o, nullptr) << world->scenes().lastError();
        o->setActive(false);
        return *o;
    }

    SceneObject* cam = nullptr;
    std::vector<std::vector<uint8_t>> empty;
};

int covered(const Mask& m) {
    return int(std::count(m.begin(), m.end(), uint8_t(1)));
}

// Pixels covered by one outline and not the other, as a share of those either covers.
double unlike(const Mask& a, const Mask& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(either - both) / either : 0.0;
}

// Enough of an outline changed that a player sees another shape of bus: more than a
// recolouring or a nudge of a light could do.
constexpr double kOtherShape = 0.08;

TEST_F(BusSilhouette, EveryGarageBusHasAnOutlineOfItsOwn) {
    std::vector<Mask> masks;
    for (int n = 1; n <= 10; ++n) {
        masks.push_back(outline(model(n)));
        EXPECT_GT(covered(masks.back()), kW * kH / 20) << "BusModel" << n << " is in view";
    }
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b)
            EXPECT_GT(unlike(masks[a], masks[b]), kOtherShape)
                << "BusModel" << a + 1 << " and BusModel" << b + 1 << " share an outline";
}

TEST_F(BusSilhouette, RepaintingABusKeepsItsOutline) {
    SceneObject& bus = model(1);
    Mask before = outline(bus);
    for (MeshRenderer* m : bus.getComponentsInChildren<MeshRenderer>(true))
        m->color = {0.9f, 0.1f, 0.6f, 1};
    Mask after = outline(bus);
    EXPECT_GT(covered(after), kW * kH / 20);
    EXPECT_LT(unlike(before, after), 0.02) << "the outline sees shape, not paint";
}

} // namespace
} // namespace bl::test
