// The town is solid: buses stop at buildings and trees, the camera stays out of
// them, nothing drives off the edge of the world, and the camera shows the bay the
// bus slows down for. All on the real "Game Play" scene.
#include <algorithm>
#include <array>
#include <cmath>

#include "LevelFixture.h"
#include "level/BayFinder.h"
#include "level/BusCameraConfig.h"
#include "level/SmoothFollowVista1.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/vehicle/BusController.h"

namespace bl::test {
namespace {

// A static box of the town, in world space (the town's boxes are not turned).
struct Solid {
    Vec3 min, max;
    std::string name;
    bool holds(Vec3 p, float inset = 0) const {
        return p.x > min.x + inset && p.x < max.x - inset && p.z > min.z + inset && p.z < max.z - inset &&
               p.y > min.y && p.y < max.y;
    }
    float groundDistance(Vec3 p) const {
        float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
        float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
        return std::sqrt(dx * dx + dz * dz);
    }
};

class SolidTown : public LevelFixture {
protected:
    SceneObject& bus() { return *manager().Vehicle; }
    RigidBody& body() { return *bus().getComponent<RigidBody>(); }
    Transform& camera() { return world->find("Main Camera")->transform; }

    // The buildings and tree trunks of every block.
    std::vector<Solid> solids() {
        std::vector<Solid> out;
        for (Transform* block : world->find("Blocks")->transform.children())
            for (Transform* part : block->children())
                if (auto* box = part->object().getComponent<BoxCollider>()) {
                    Vec3 c = part->position() + box->center();
                    out.push_back({c - box->size() * 0.5f, c + box->size() * 0.5f, part->object().name});
                }
        return out;
    }
    // The corners and edge middles of the bus body's box, on the ground plane, at mid height.
    std::vector<Vec3> busOutline() {
        auto* box = bus().getComponent<BoxCollider>();
        std::vector<Vec3> pts;
        for (float x : {-0.5f, 0.0f, 0.5f})
            for (float z : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f})
                pts.push_back(
                    bus().transform.transformPoint(box->center() + Vec3(x * box->size().x, 0, z * box->size().z)));
        return pts;
    }
    void place(Vec3 at, float heading) {
        body().setVelocity({0, 0, 0});
        body().setAngularVelocity({0, 0, 0});
        body().movePosition(at);
        body().moveRotation(glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0)));
    }
    // Hazards and bays would end or hold the drive; this is about walls.
    void quietTown() {
        for (const char* name : {"Pedestrians", "Lake", "Parking Points", "Airfield"})
            if (SceneObject* o = world->find(name)) o->setActive(false);
    }
};

TEST_F(SolidTown, FullThrottleIntoTheBuildingsAroundThreeSpawnsNeverEntersOneNorDoesTheCamera) {
    int runs = 0, touched = 0;
    // Levels 13 to 15 start at crossings inside the town, with blocks all round.
    for (int level : {13, 14, 15}) {
        SCOPED_TRACE(level);
        startLevel(level, 1);
        quietTown();
        std::vector<Solid> town = solids();
        ASSERT_GT(town.size(), 100u);
        Transform& spawn = manager().spawnPoints[size_t(level - 1)]->transform;
        Vec3 start = spawn.position();
        float spawnHeading = spawn.eulerAngles().y;
        for (int turn = 0; turn < 360; turn += 45)
            for (float steer : {-1.0f, 0.0f, 1.0f}) {
                place(start, spawnHeading + float(turn));
                frame(2);
                bus().getComponent<BusController>()->setInput(1, 0, steer);
                float closest = 1e9f;
                for (int f = 0; f < 60 * 9; ++f) {
                    frame();
                    for (Vec3 p : busOutline())
                        for (const Solid& s : town) {
                            // A few centimetres of contact depth are the solver's; more is driving in.
                            ASSERT_FALSE(s.holds(Vec3(p.x, 1.0f, p.z), 0.15f))
                                << "bus inside " << s.name << " heading " << turn << " steer " << steer;
                            closest = std::min(closest, s.groundDistance(p));
                        }
                    Vec3 cam = camera().position();
                    for (const Solid& s : town)
                        ASSERT_FALSE(s.holds(cam)) << "camera inside " << s.name << " heading " << turn;
                }
                bus().getComponent<BusController>()->setInput(0, 0, 0);
                ++runs;
                if (closest < 0.3f) ++touched;
            }
    }
    EXPECT_EQ(runs, 72);
    EXPECT_GE(touched, 12) << "too few drives reached a wall to show anything";
}

TEST_F(SolidTown, DrivingStraightFromEverySpawnNeverLeavesTheWorld) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        startLevel(level, 1);
        bus().getComponent<BusController>()->setInput(1, 0, 0);
        float lowest = 1e9f;
        int f = 0;
        for (; f < 60 * 90 && world->scenes().activeSceneName() == "Game Play"; ++f) {
            frame();
            if (world->scenes().activeSceneName() == "Game Play" && manager().Vehicle)
                lowest = std::min(lowest, bus().transform.position().y);
        }
        // Either the bus stayed on the road for the whole drive, or the level ended (a
        // hazard on the way).
        if (f == 60 * 90)
            EXPECT_GT(lowest, -1.0f);
        else
            EXPECT_NE(prefs::getString(keys::GameOver), "");
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        prefs::setString(keys::GameOver, "");
    }
}

TEST_F(SolidTown, ABusThatFallsBelowTheRoadEndsTheLevelAsACrashWithItsOwnText) {
    startLevel(2, 1);
    frame(30);
    // Off the ground's edge (past the walls): nothing below.
    place({400, 5, 400}, 0);
    int toFail = frameUntil([&] { return hood().stage() != HoodScript::Stage::Playing; }, 60 * 5);
    ASSERT_LT(toFail, 60 * 5) << "the fall went unnoticed";
    EXPECT_EQ(hood().gameFailedText()->text, BusCameraConfig::instance->fallText);
    frameUntil([&] { return world->scenes().activeSceneName() != "Game Play"; }, 60 * 10);
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
}

TEST_F(SolidTown, TheCameraShowsTheBayTheBusSlowsDownFor) {
    startLevel(1, 1);
    Transform& bay = *manager().currentParkingPoint()->transform.child(0)->child(0);
    SmoothFollowVista1& follow = *world->find("Main Camera")->getComponent<SmoothFollowVista1>();
    // Stands 15 m short of the bay, facing it, and lets the camera settle.
    auto bayInSight = [&] {
        place(bay.position() - bay.forward() * 15.0f + Vec3(0, 0.3f, 0), bay.eulerAngles().y);
        frame(60 * 6);
        Vec3 from = camera().position(), to = bay.position(); // the middle of the bay's box
        RaycastHit hit;
        bool seen = Physics::raycast(from, to - from, hit, glm::length(to - from) + 1, kAllLayers, true) &&
                    hit.object == &bay.object();
        float off = glm::degrees(std::acos(glm::dot(camera().forward(), glm::normalize(to - from))));
        return seen && off < 25.0f; // inside the 60-degree view
    };
    float rise = follow.bayRise, back = follow.bayPullBack, ahead = follow.bayLookAhead;
    follow.bayRise = follow.bayPullBack = follow.bayLookAhead = 0;
    EXPECT_FALSE(bayInSight()) << "a plain chase view sees the bay anyway: the test shows nothing";
    follow.bayRise = rise;
    follow.bayPullBack = back;
    follow.bayLookAhead = ahead;
    EXPECT_TRUE(bayInSight());
    EXPECT_GT(follow.bayBlend(), 0.95f);

    // Driving off fast, the chase view comes back.
    bus().getComponent<BusController>()->setInput(1, 0, 0);
    frameUntil([&] { return glm::length(body().velocity()) * 3.6f > 30; }, 60 * 10);
    frame(60 * 2);
    EXPECT_LT(follow.bayBlend(), 0.3f);
}

TEST(SphereCast, StopsTheBallAtTheWallItsRadiusAway) {
    log::setStderr(false);
    World world;
    SceneObject& wall = world.createObject("Wall");
    wall.transform.setLocalPosition({0, 0, 10});
    wall.addComponent<BoxCollider>()->setSize({4, 4, 2}); // faces at z = 9 and 11
    SceneObject& gate = world.createObject("Gate");
    gate.transform.setLocalPosition({0, 0, 5});
    auto* trigger = gate.addComponent<BoxCollider>();
    trigger->setTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.object, &wall) << "triggers are not walls";
    EXPECT_NEAR(hit.point.z, 8.5f, 1e-4);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4);
    // Passing beside the wall within the radius still touches it.
    EXPECT_TRUE(Physics::sphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    EXPECT_FALSE(Physics::sphereCast({2.6f, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    // Short of the wall, or starting inside it: nothing.
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 8));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 10}, 0.5f, {0, 0, 1}, hit, 20));
    log::setStderr(true);
}

} // namespace
} // namespace bl::test
