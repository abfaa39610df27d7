// The level's life and feel: the bus's wheels and door move with the bus, people
// hop at the horn and are thrown by a hit, the cut-scene camera eases in, clouds
// drift round and birds circle.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "level/BusLooks.h"
#include "level/Feel.h"
#include "level/TownLife.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/spline/SplineFollower.h"
#include "platform/vehicle/BusController.h"

namespace bl::test {
namespace {

// Which way a wheel's axle points, as a turn from straight across the bus; the
// wheel's roll about the axle does not change it.
float steerOf(const Quat& q) {
    // Rolling turns the wheel about this same x axis and so leaves it alone. A steer of 30 degrees
    // about y takes it to (0.87, 0, -0.5), and atan2(0.5, 0.87) gives 30 back; hence the minus on
    // z.
    Vec3 axle = q * Vec3(1, 0, 0);
    return glm::degrees(std::atan2(-axle.z, axle.x));
}

// The helpers reach through the level's bus, so a test must call startLevel before using them.
class LevelLooks : public LevelFixture {
protected:
    SceneObject& bus() { return *manager().Vehicle; }
    BusLooks& looks() { return *bus().getComponent<BusLooks>(); }
    Transform& part(const std::string& path) {
        Transform* t = bus().transform.find(path);
        // Reports the missing path by name before the dereference below would crash on it.
        EXPECT_NE(t, nullptr) << path;
        return *t;
    }
};

TEST_F(LevelLooks, WheelsRollWithTheBusAndTheFrontPairSteers) {
    startLevel(1, 1);
    hood().hideControls();
    BusController& car = *bus().getComponent<BusController>();
    ASSERT_EQ(looks().wheels.size(), size_t(car.wheelCount()));
    car.setInput(1, 0, 1);
    frameUntil([&] { return car.speedKmh() > 15; }, 600);
    float rolled = 0, last = looks().rollDegrees();
    for (int i = 0; i < 30; ++i) {
        frame();
        float now = looks().rollDegrees();
        // Adding 360 before the remainder copes with a reading that wraps: from 350 to 10 gives
        // 20, not -340. It holds while a wheel rolls forward less than a full turn per frame; at
        // 15 km/h and a radius of 0.5 that is about 8 degrees.
        rolled += std::fmod(now - last + 360.0f, 360.0f);
        last = now;
    }
    // Half a second at the speed the bus goes, on wheels of half a metre.
    float expected = glm::degrees(car.forwardSpeed() * 0.5f / looks().wheelRadius);
    // The expected roll uses the speed at the end of the half second, though the bus may still be
    // gaining speed during it, hence the wide 20 percent.
    EXPECT_NEAR(rolled, expected, expected * 0.2f);
    EXPECT_GT(car.currentSteerAngle(), 5);
    EXPECT_NEAR(steerOf(part("Body/Wheel 0").localRotation()), car.currentSteerAngle(), 0.5f);
    EXPECT_NEAR(steerOf(part("Body/Wheel 1").localRotation()), car.currentSteerAngle(), 0.5f);
    EXPECT_NEAR(steerOf(part("Body/Wheel 2").localRotation()), 0, 0.01f) << "rear wheels do not steer";
}

TEST_F(LevelLooks, DoorLeavesSwingOutWhileTheDoorIsOpenAndBackWhenItCloses) {
    startLevel(1, 1);
    Animator& door = *part("Door").object().getComponent<Animator>();
    Transform& rear = part("Door/Rear Leaf");
    Transform& front = part("Door/Front Leaf");
    // Where each leaf's free edge is, across the bus (+x is out of the door).
    auto edgeOut = [&](Transform& leaf, float along) {
        // Goes out to world space and back into the bus's, so any movement of the bus itself
        // cancels out.
        return bus().transform.inverseTransformPoint(leaf.transformPoint({0, 0, along})).x;
    };
    // The leaves are measured at opposite ends, +0.58 and -0.58, since they swing from opposite
    // sides. This one shut value serves as the baseline for both.
    float shut = edgeOut(rear, 0.58f);
    door.setBool("DoorOpen", true);
    frame(60);
    EXPECT_NEAR(looks().doorDegrees(), looks().doorAngle, 1e-3);
    EXPECT_GT(edgeOut(rear, 0.58f), shut + 0.4f) << "the rear leaf swings out of the bus";
    EXPECT_GT(edgeOut(front, -0.58f), shut + 0.4f) << "the front leaf too";
    // Closing takes both flags: the open one is cleared and the close one set.
    door.setBool("DoorOpen", false);
    door.setBool("DoorClose", true);
    frame(60);
    EXPECT_EQ(looks().doorDegrees(), 0);
    EXPECT_NEAR(edgeOut(rear, 0.58f), shut, 1e-3);
}

TEST_F(LevelLooks, PedestriansNearTheBusHopAtTheHornAndFarOnesWalkOn) {
    startLevel(1, 1);
    std::vector<HornListener*> people = world->findObjectsOfType<HornListener>();
    ASSERT_GE(people.size(), 2u);
    // One brought beside the bus, the rest left where they walk, far off.
    HornListener& near = *people[0];
    // Otherwise the follower would walk this person away from the spot beside the bus.
    near.object().getComponent<SplineFollower>()->setEnabled(false);
    near.transform().setPosition(bus().transform.position() + Vec3(6, 0, 0));
    // Read after the move, because the new position also takes over the bus's height.
    float before = near.transform().position().y;
    hood().HornFun();
    // A sixth of a second catches the hop in the air; the 40 frames further on see it finished.
    frame(10);
    EXPECT_TRUE(near.reacting());
    EXPECT_GT(near.transform().position().y, before + 0.1f) << "up on their toes";
    for (size_t i = 1; i < people.size(); ++i) {
        // Someone's walk may happen to pass near the bus, so only people beyond their own hearing
        // distance must stay calm.
        if (glm::length(people[i]->transform().position() - bus().transform.position()) > people[i]->hearing) {
            EXPECT_FALSE(people[i]->reacting()) << people[i]->object().name;
        }
    }
    frame(40);
    EXPECT_FALSE(near.reacting());
    EXPECT_NEAR(near.transform().position().y, before, 0.05f) << "back down";
}

TEST_F(LevelLooks, APedestrianHitIsThrownClearAndLiesDown) {
    startLevel(1, 1);
    KnockBack& k = *world->findObjectOfType<KnockBack>();
    SceneObject& who = k.object();
    Vec3 from = who.transform.position();
    // The bus coming from the person's left.
    SceneObject& hitter = world->createObject("Hitter");
    hitter.tag = "Player";
    hitter.transform.setPosition(from - Vec3(3, 0, 0));
    k.onCollisionEnter(hitter);
    EXPECT_FALSE(who.getComponent<SplineFollower>()->enabled()) << "off the walk";
    EXPECT_FALSE(who.getComponent<BoxCollider>()->enabled()) << "out of the bus's way";
    frame(10);
    EXPECT_GT(who.transform.position().y, from.y + 0.2f) << "in the air";
    frame(120);
    Vec3 to = who.transform.position();
    EXPECT_GT(to.x - from.x, 3.0f) << "thrown away from the bus";
    EXPECT_NEAR(to.y, from.y, 1e-3) << "on the ground again";
    // The person's up axis must be level: 0.02 allows about one degree off flat.
    EXPECT_NEAR(glm::dot(who.transform.up(), Vec3(0, 1, 0)), 0, 0.02f) << "lying flat";
}

TEST_F(LevelLooks, TheCutSceneCameraEasesInFromTheChaseCamera) {
    startLevel(1, 1);
    SceneObject& side = part("Side Camera").object();
    CameraEase& ease = *side.getComponent<CameraEase>();
    // Read before the camera is switched on, since switching it on moves it to the chase camera's
    // place.
    Vec3 home = side.transform.localPosition();
    Vec3 chase = world->find("Main Camera")->transform.position();
    side.setActive(true);
    // No frame runs in between, so the jump has to happen during activation; otherwise the first
    // picture would show the wrong view.
    EXPECT_LT(glm::length(side.transform.position() - chase), 0.01f) << "starts where the chase camera is";
    frame(int(ease.seconds * 60 / 2));
    float half = glm::length(side.transform.localPosition() - home);
    EXPECT_GT(half, 0.1f);
    // Both distances are taken in the bus's space, so halfway through the camera must be nearer
    // home than where it began.
    EXPECT_LT(half, glm::length(bus().transform.inverseTransformPoint(chase) - home));
    // With the half already run this makes one and a half times the easing time, well past its
    // end.
    frame(int(ease.seconds * 60));
    EXPECT_LT(glm::length(side.transform.localPosition() - home), 1e-3) << "settles in its own place";
}

TEST(TownLife, CloudsWrapRoundAndBirdsFlyTheirCircleFacingAhead) {
    World world;
    SceneObject& cloud = world.createObject("Cloud");
    Drift* d = cloud.addComponent<Drift>();
    d->velocity = {100, 0, 0};
    // The range is 100 wide, and the cloud crosses its upper edge once during the test.
    d->wrapMin = -50;
    d->wrapMax = 50;
    cloud.transform.setLocalPosition({40, 100, 7});
    SceneObject& bird = world.createObject("Bird");
    SceneObject& wings = world.createObject("Wings", &bird.transform);
    Circle* c = bird.addComponent<Circle>();
    c->centre = {10, 30, -5};
    c->radius = 20;
    c->speed = 10;
    c->flap = &wings;
    float flapMin = 0, flapMax = 0;
    for (int i = 0; i < 30; ++i) {
        Vec3 before = bird.transform.localPosition();
        world.frame(1.0f / 60);
        Vec3 p = cloud.transform.localPosition();
        EXPECT_GE(p.x, -50);
        EXPECT_LE(p.x, 50);
        EXPECT_EQ(p.y, 100);
        Vec3 b = bird.transform.localPosition();
        // Distance from the centre on the ground plane: subtracting the centre's z of -5 becomes
        // b.z + 5.
        EXPECT_NEAR(glm::length(Vec3(b.x - 10, 0, b.z + 5)), 20, 1e-3);
        EXPECT_EQ(b.y, 30);
        // The bird is created at the origin, about 11 from the centre and not on the circle of 20,
        // so its first step is a jump onto the circle and says nothing about heading.
        if (i > 0) {
            Vec3 step = b - before;
            EXPECT_GT(glm::dot(glm::normalize(step), bird.transform.forward()), 0.99f) << "faces the way it flies";
        }
        float flap = wings.transform.localEulerAngles().z;
        // Euler angles can come back as 0 to 360; this turns 340 into -20, so that a downstroke
        // counts as negative.
        if (flap > 180) flap -= 360;
        flapMin = std::min(flapMin, flap);
        flapMax = std::max(flapMax, flap);
    }
    // Half a second at 100 m/s: 40 on to 90, past the edge, so round to -10.
    EXPECT_NEAR(cloud.transform.localPosition().x, -10, 0.01f);
    EXPECT_LT(flapMin, -20);
    EXPECT_GT(flapMax, 20);
}

} // namespace
} // namespace bl::test
