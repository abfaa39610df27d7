// Town doors that open for the bus, and the waiting-passenger controllers.
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "LevelFixture.h"
#include "level/Passengers.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/spline/SplineFollower.h"

namespace bl::test {
namespace {

// Runs on a real level. SetUp's half second of frames lets the level settle before a test reads
// where the doors stand.
class DoorTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        startLevel(2, 1);
        frame(30);
    }
    // A name that is not found gives a null pointer, dereferenced here without a check, so use it
    // just for objects sure to be in the level.
    SceneObject& named(const char* n) { return *world->find(n); }
    // A leaf counts as open once its Animator is enabled. This tells that the swing was started,
    // not how far it has got, so the test measures the angle separately.
    bool open(const char* leaf) { return named(leaf).getComponent<Animator>()->enabled(); }
};

TEST_F(DoorTest, TheBusOpensBothLeavesAndOthersDoNot) {
    Vec3 at = named("Door Trigger").transform.position();
    // Taken before anything enters the trigger, as the zero from which the swing is measured.
    Quat closed = named("Left Door").transform.localRotation();
    // A pedestrian walking in first leaves the doors shut.
    SceneObject& walker = named("Pedestrian 0");
    // With the follower still on, the pedestrian would be carried along the walk and might not
    // stay in the trigger.
    walker.getComponent<SplineFollower>()->setEnabled(false);
    walker.getComponent<RigidBody>()->movePosition(at);
    // Half a second inside the trigger, far longer than the five frames the bus gets below, so a
    // late opening would still be caught.
    frame(30);
    EXPECT_FALSE(open("Left Door"));
    EXPECT_FALSE(open("Right Door"));
    walker.getComponent<RigidBody>()->movePosition(at + Vec3(0, 0, -40)); // out of the bus's way
    frame(5);

    manager().Vehicle->getComponent<RigidBody>()->movePosition(at);
    frame(5);
    EXPECT_TRUE(open("Left Door"));
    EXPECT_TRUE(open("Right Door"));
    // The Animators are enabled by now; two more seconds let the swing play to its end.
    frame(60 * 2);
    // Multiplying by the inverse of the closed rotation leaves just the turn made since. The angle
    // has no sign, so this checks how far the leaf went, not which way.
    float turned = glm::degrees(glm::angle(named("Left Door").transform.localRotation() * glm::inverse(closed)));
    EXPECT_NEAR(turned, 100, 1) << "the leaf swings open";
    EXPECT_EQ(prefs::getString(keys::GameOver), "");
}

// Builds a small scene by hand, so that each controller flag can be set alone, without a bus or a
// cut-scene. Two passengers have a controller each and share one sign to turn to.
class PassengerTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        auto& scenes = world->scenes();
        scenes.setBuildOrder({"Kerb"});
        // The pieces stand far enough apart that nothing touches at the start: the entrance covers
        // z from -41.5 to -38.5 and the back door waits at -60. A's temporaryPosition differs from
        // where A starts, (1, 0, 2) against (0, 0, 0), so a reset to it can be seen.
        scenes.addSceneSource("Kerb", nlohmann::json::parse(R"({ "objects": [
          { "name": "Sign", "position": [10, 0, 0] },
          { "name": "Group A", "children": [ { "name": "A", "position": [0, 0, 0],
              "components": [ { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                              { "type": "BoxCollider", "size": [0.5, 1.8, 0.5] }, { "type": "Animator" } ] } ] },
          { "name": "Group B", "children": [ { "name": "B", "position": [0, 0, 30],
              "components": [ { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                              { "type": "BoxCollider", "size": [0.5, 1.8, 0.5] }, { "type": "Animator" } ] } ] },
          { "name": "Control A", "components": [ { "type": "PassengerControllerScript", "passenger": "Group A/A",
              "m_animatorObj": "Group A/A", "targettowardsHardle": "Sign", "temporaryPosition": [1, 0, 2] } ] },
          { "name": "Control B", "components": [ { "type": "PassengerControllerScript", "passenger": "Group B/B",
              "m_animatorObj": "Group B/B", "targettowardsHardle": "Sign", "temporaryPosition": [0, 0, 30] } ] },
          { "name": "Entrance", "position": [0, 0, -40],
            "components": [ { "type": "BoxCollider", "size": [3, 3, 3], "isTrigger": true },
                            { "type": "PassengerEntrance" } ] },
          { "name": "Back Door", "tag": "Back Door", "position": [0, 0, -60],
            "components": [ { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                            { "type": "BoxCollider", "size": [1, 2, 1] } ] } ] })"));
        ASSERT_TRUE(scenes.loadNow("Kerb")) << scenes.lastError();
        // The controllers start in this frame; the back door test needs that, because it reads
        // PassengerControllerScript::instance.
        frame();
    }
    PassengerControllerScript& control(const char* n) {
        return *world->find(n)->getComponent<PassengerControllerScript>();
    }
    SceneObject& named(const char* n) { return *world->find(n); }
};

// Six seconds outlast the five-second reset, so a reset that ran without its flag would move A to
// (1, 0, 2) and fail the exact comparison.
TEST_F(PassengerTest, ClearFlagsLeaveThePassengerAlone) {
    Vec3 before = named("A").transform.position();
    frame(60 * 6);
    EXPECT_EQ(named("A").transform.position(), before);
    EXPECT_FALSE(named("A").getComponent<Animator>()->getBool("IsParked"));
}

// The checks fall on both sides of the reset: at 0.5 s the turn is done, at 4.5 s the group still
// shows, and at 6.5 s it is hidden and everything is back.
TEST_F(PassengerTest, ParkedTurnsTowardTheSignAndResetsFiveSecondsLater) {
    PassengerControllerScript& a = control("Control A");
    a.isvehicleParked = true;
    frame(30);
    // Keep this reference from before the reset: once the group is hidden, a search by name no
    // longer finds it, while the object itself can still be read.
    SceneObject& body = named("A");
    EXPECT_TRUE(body.getComponent<Animator>()->getBool("IsParked"));
    Vec3 toSign = glm::normalize(named("Sign").transform.position() - body.transform.position());
    // A dot product above 0.99 means facing within about 8 degrees of the sign.
    EXPECT_GT(glm::dot(body.transform.forward(), toSign), 0.99f);
    frame(60 * 4);
    EXPECT_TRUE(named("Group A").activeSelf());
    frame(60 * 2);
    EXPECT_FALSE(a.isvehicleParked);
    // Calls find directly, since null is the expected answer and named() would dereference it.
    SceneObject* group = world->find("Group A");
    EXPECT_EQ(group, nullptr) << "the group is hidden";
    EXPECT_EQ(body.transform.localPosition(), Vec3(1, 0, 2));
    EXPECT_TRUE(body.getComponent<RigidBody>()->isKinematic);
    EXPECT_FALSE(body.getComponent<Animator>()->getBool("IsParked"));
}

// Both controllers get the same flag, so the only thing that can tell them apart is which one the
// static instance points to.
TEST_F(PassengerTest, BackDoorTakesOnlyTheLastStartedPassenger) {
    control("Control A").isVehicleArrive = true;
    control("Control B").isVehicleArrive = true;
    PassengerControllerScript* last = PassengerControllerScript::instance.get();
    ASSERT_NE(last, nullptr);
    // Here the door is brought to the entrance, not the passenger: moving its body into the
    // trigger is what sets off the pick-up.
    named("Back Door").getComponent<RigidBody>()->movePosition(named("Entrance").transform.position());
    frame(30);
    EXPECT_FALSE(last->passenger->activeSelf());
    EXPECT_FALSE(last->isVehicleArrive);
    // Which controller started last is left open, so the other one is worked out by comparing
    // addresses.
    PassengerControllerScript& other = last == &control("Control A") ? control("Control B") : control("Control A");
    EXPECT_TRUE(other.passenger->activeSelf());
    EXPECT_TRUE(other.isVehicleArrive);
}

} // namespace
} // namespace bl::test

namespace bl::test {
namespace {

// The waiting passengers of the real level, through a boarding and a drop-off.
class BoardingTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        startLevel(3, 1);
        frame(); // the parking point's controllers start
        point = manager().currentParkingPoint();
        ASSERT_NE(point, nullptr);
        // Found by position, not by name: reordering the parking point's children in the level
        // data would hand the tests another object.
        group = point->transform.child(2);
        ASSERT_NE(group, nullptr);
        controllers = point->getComponents<PassengerControllerScript>();
        ASSERT_EQ(controllers.size(), 3u);
        backDoor = manager().Vehicle->transform.find("Back Door");
        ASSERT_NE(backDoor, nullptr);
    }
    SceneObject& passenger(int i) { return group->child(i)->object(); }
    // Matches by the passenger each controller points to, because the order of the components need
    // not follow the order of the group's children.
    PassengerControllerScript& controllerOf(int i) {
        for (auto* c : controllers)
            if (c->passenger.get() == &passenger(i)) return *c;
        ADD_FAILURE() << "no controller for passenger " << i;
        // A reference has to be returned even after the failure is recorded; SetUp has made sure
        // that there is a first controller.
        return *controllers[0];
    }
    // Measured on the ground plane, so a difference in height between the door's origin and the
    // passenger's does not count.
    float toBackDoor(int i) {
        Vec3 d = passenger(i).transform.position() - backDoor->position();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
    // Degrees away from the unrotated pose, without a sign: enough to tell swinging from standing,
    // but not forward from back.
    float legAngle(int i) {
        Transform* leg = passenger(i).transform.find("Left Leg");
        return glm::degrees(glm::angle(leg->localRotation()));
    }

    SceneObject* point = nullptr;
    Transform* group = nullptr;
    std::vector<PassengerControllerScript*> controllers;
    Transform* backDoor = nullptr;
};

TEST_F(BoardingTest, ControllersCarryTheirPassengersAndTheBusHasABackDoor) {
    EXPECT_TRUE(backDoor->object().compareTag("Back Door"));
    auto* box = backDoor->object().getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    for (int i = 0; i < 3; ++i) {
        PassengerControllerScript& c = controllerOf(i);
        EXPECT_EQ(c.m_animatorObj.get(), passenger(i).getComponent<Animator>());
        // The reset position equals the starting one, so a reset puts the passengers back where
        // they waited.
        EXPECT_EQ(c.temporaryPosition, passenger(i).transform.localPosition());
        ASSERT_NE(c.targettowardsHardle.get(), nullptr);
        EXPECT_FALSE(c.isVehicleArrive);
        EXPECT_FALSE(c.isvehicleParked);
    }
    // The one the back door takes is the passenger who waits nearest the door.
    EXPECT_EQ(PassengerControllerScript::instance.get(), &controllerOf(2));
}

// One ride from start to end, in an order that matters: the drop-off has to bring back passengers
// whom the boarding hid, in two different ways.
TEST_F(BoardingTest, PassengersBoardThroughTheBackDoorAndStepOffAtTheDropOff) {
    // Showing this panel is what sets the boarding going; the test sets no controller flags
    // itself.
    hood().passengerpicPanel1->setActive(true);
    frame(int(2.6f * 60));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(controllerOf(i).isVehicleArrive) << i;
        EXPECT_FALSE(passenger(i).getComponent<RigidBody>()->isKinematic) << "physics takes the passenger";
    }
    // Passenger 2 goes in at the back door, while the others are still on their way.
    int frames = frameUntil([&] { return !passenger(2).activeSelf(); }, 60 * 12);
    ASSERT_FALSE(passenger(2).activeSelf()) << "the back door never took passenger 2";
    EXPECT_LT(toBackDoor(2), 1.5f) << "taken away from the door";
    EXPECT_FALSE(controllerOf(2).isVehicleArrive);
    // Rules out the other explanation for a hidden passenger, the tidying up at the end of the
    // cut-scene.
    EXPECT_FALSE(hood().picDone) << "vanished only when the cut-scene ended";
    EXPECT_TRUE(passenger(0).activeSelf());
    EXPECT_TRUE(passenger(1).activeSelf());
    EXPECT_GT(frames, 60) << "should have walked there first";

    while (!hood().picDone) frame();
    // The other two walked on into the bus: inside its body, their walk over.
    Transform& bus = manager().Vehicle->transform;
    for (int i = 0; i < 2; ++i) {
        // In the bus's own space the door side is +x whichever way the bus is parked, so the
        // limits here and below hold for any heading.
        Vec3 local = bus.inverseTransformPoint(passenger(i).transform.position());
        EXPECT_LT(local.x, 1.25f) << i; // half the bus's width
        EXPECT_FALSE(controllerOf(i).isVehicleArrive) << i;
        EXPECT_TRUE(passenger(i).getComponent<RigidBody>()->isKinematic) << i;
    }
    // The group is hidden a little after picDone, not with it, hence just over a second of frames.
    frame(65);
    EXPECT_FALSE(group->object().activeSelf());

    // Drop-off: all three step out, the back door's one too, and walk away from the bus.
    hood().passengerdropPanel1->setActive(true);
    frame(int(2.6f * 60));
    // Needs the group and the passenger's own flag both on. Passenger 2 was switched off singly at
    // the door, so showing the group again would not be enough.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(passenger(i).activeInHierarchy()) << i;
    frame(60 * 3);
    for (int i = 0; i < 3; ++i) {
        Vec3 local = bus.inverseTransformPoint(passenger(i).transform.position());
        // The body ends at 1.25, so 2.0 leaves a clear gap of 0.75 beside it.
        EXPECT_GT(local.x, 2.0f) << "passenger " << i << " is not out of the bus";
    }
    // Waits for passenger 0 alone, for eight seconds at most; the loop then requires all three to
    // have arrived.
    frameUntil([&] { return controllerOf(0).isvehicleParked; }, 60 * 8);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(controllerOf(i).isvehicleParked);
        Vec3 local = bus.inverseTransformPoint(passenger(i).transform.position());
        EXPECT_GT(local.x, 6.0f) << "stopped short of the pavement";
    }
    // Standing, each turns toward its way off.
    frame(30);
    for (int i = 0; i < 3; ++i) {
        SceneObject& p = passenger(i);
        Vec3 to = controllerOf(i).targettowardsHardle->transform.position() - p.transform.position();
        // Flattened so that a target higher or lower than the passenger does not spoil the
        // comparison of headings.
        to.y = 0;
        EXPECT_GT(glm::dot(p.transform.forward(), glm::normalize(to)), 0.95f) << i;
    }
}

// Standing, walking and standing again are all measured, so limbs that never move fail as surely
// as limbs that never stop.
TEST_F(BoardingTest, LimbsSwingOnlyWhileWalking) {
    frame(60);
    EXPECT_LT(legAngle(0), 0.5f) << "a waiting passenger stands still";
    hood().passengerpicPanel1->setActive(true);
    frame(int(2.6f * 60));
    float widest = 0;
    bool forward = false, back = false;
    // Two seconds, sampled every frame, to catch the leg at both ends of its swing.
    for (int n = 0; n < 120; ++n) {
        frame();
        Transform* leg = passenger(0).transform.find("Left Leg");
        // Unlike legAngle, pitch keeps its sign, which shows the direction. It is in radians: 0.15
        // is about 8.6 degrees.
        float pitch = glm::pitch(leg->localRotation());
        widest = std::max(widest, legAngle(0));
        forward |= pitch > 0.15f;
        back |= pitch < -0.15f;
    }
    EXPECT_GT(widest, 15.0f) << "the legs do not swing";
    EXPECT_TRUE(forward && back) << "the legs swing one way only";
    // At the drop-off the passengers stop on the pavement and stand still again.
    while (!hood().picDone) frame();
    hood().passengerdropPanel1->setActive(true);
    frameUntil([&] { return controllerOf(0).isvehicleParked; }, 60 * 14);
    ASSERT_TRUE(controllerOf(0).isvehicleParked);
    // Gives the legs time to come back to rest after the last step.
    frame(40);
    EXPECT_LT(legAngle(0), 0.5f);
}

} // namespace
} // namespace bl::test
