// The garage's showcase camera keeps the whole bus in frame, whichever bus is shown,
// however far the turntable has turned it and whatever the window's shape: the
// player sees the bus they are buying from nose to tail on a wide screen and on a
// tall phone alike.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "results/MenuSceneFixture.h"

namespace bl::test {
namespace {

struct Window {
    const char* name;
    int width, height;
};

void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name;
}

class ShowroomView : public MenuSceneFixture, public ::testing::WithParamInterface<Window> {};

INSTANTIATE_TEST_SUITE_P(Garage, ShowroomView,
                         ::testing::Values(Window{"Wide", 1280, 720}, Window{"Tall", 720, 1280},
                                           Window{"TallerPhone", 1080, 2400}, Window{"Square", 900, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

// How far outside the view (in view widths or heights from its centre, 1 = the
// edge) the bus reaches at worst over a whole turn.
float worstReach(SceneObject& bus, const glm::mat4& viewProj) {
    float worst = 0;
    for (int deg = 0; deg < 360; deg += 10) {
        bus.transform.setLocalEulerAngles({0, float(deg), 0});
        for (MeshRenderer* mr : bus.getComponentsInChildren<MeshRenderer>(true)) {
            auto kind = mr->kind();
            if (!kind) continue;
            glm::mat4 m = viewProj * mr->modelMatrix();
            for (const MeshVertex& v : meshData(*kind).vertices) {
                glm::vec4 c = m * glm::vec4(v.position, 1);
                if (c.w <= 0) return 1e9f; // behind the camera
                worst = std::max({worst, std::abs(c.x / c.w), std::abs(c.y / c.w)});
            }
        }
    }
    return worst;
}

TEST_P(ShowroomView, EveryBusStaysInFrameThroughAWholeTurn) {
    const Window& win = GetParam();
    open("Vehicle Selection");
    SceneObject* camObject = at("Garage/Garage Camera");
    SceneObject* showcase = at("Garage/Camera Points/Showcase");
    ASSERT_NE(camObject, nullptr);
    ASSERT_NE(showcase, nullptr);
    Camera* cam = camObject->getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    // Where the camera's glide settles.
    camObject->transform.setPosition(showcase->transform.position());
    camObject->transform.setRotation(showcase->transform.rotation());
    glm::mat4 viewProj = Renderer::viewProjection(*cam, float(win.width) / float(win.height));
    for (int n = 1; n <= 10; ++n) {
        SceneObject* bus = at("Garage/Showroom/BusModel" + std::to_string(n));
        ASSERT_NE(bus, nullptr) << n;
        EXPECT_LT(worstReach(*bus, viewProj), 1.0f) << "BusModel" << n << " leaves the " << win.name << " view";
    }
}

} // namespace
} // namespace bl::test
