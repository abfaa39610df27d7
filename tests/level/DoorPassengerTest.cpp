// Town doors that open for the bus, and the waiting-passenger controllers.
#include "LevelFixture.h"
#include "level/Passengers.h"
#include "platform/anim/Animator.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/spline/SplineFollower.h"

namespace bl::test {
namespace {

class DoorTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        startLevel(2, 1);
        frame(30);
    }
    SceneObject& named(const char* n) { return *world->find(n); }
    bool open(const char* leaf) { return named(leaf).getComponent<Animator>()->enabled(); }
};

TEST_F(DoorTest, TheBusOpensBothLeavesAndOthersDoNot) {
    Vec3 at = named("Door Trigger").transform.position();
    Quat closed = named("Left Door").transform.localRotation;
    // A pedestrian walking in first leaves the doors shut.
    SceneObject& walker = named("Pedestrian 0");
    walker.getComponent<SplineFollower>()->setEnabled(false);
    walker.getComponent<RigidBody>()->movePosition(at);
    frame(30);
    EXPECT_FALSE(open("Left Door"));
    EXPECT_FALSE(open("Right Door"));
    walker.getComponent<RigidBody>()->movePosition(at + Vec3(0, 0, -40)); // out of the bus's way
    frame(5);

    manager().Vehicle->getComponent<RigidBody>()->movePosition(at);
    frame(5);
    EXPECT_TRUE(open("Left Door"));
    EXPECT_TRUE(open("Right Door"));
    frame(60 * 2);
    float turned = glm::degrees(glm::angle(named("Left Door").transform.localRotation * glm::inverse(closed)));
    EXPECT_NEAR(turned, 100, 1) << "the leaf swings open";
    EXPECT_EQ(prefs::getString(keys::GameOver), "");
}

class PassengerTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        auto& scenes = world->scenes();
        scenes.setBuildOrder({"Kerb"});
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
        frame();
    }
    PassengerControllerScript& control(const char* n) {
        return *world->find(n)->getComponent<PassengerControllerScript>();
    }
    SceneObject& named(const char* n) { return *world->find(n); }
};

TEST_F(PassengerTest, ClearFlagsLeaveThePassengerAlone) {
    Vec3 before = named("A").transform.position();
    frame(60 * 6);
    EXPECT_EQ(named("A").transform.position(), before);
    EXPECT_FALSE(named("A").getComponent<Animator>()->getBool("IsParked"));
}

TEST_F(PassengerTest, ParkedTurnsTowardTheSignAndResetsFiveSecondsLater) {
    PassengerControllerScript& a = control("Control A");
    a.isvehicleParked = true;
    frame(30);
    SceneObject& body = named("A");
    EXPECT_TRUE(body.getComponent<Animator>()->getBool("IsParked"));
    Vec3 toSign = glm::normalize(named("Sign").transform.position() - body.transform.position());
    EXPECT_GT(glm::dot(body.transform.forward(), toSign), 0.99f);
    frame(60 * 4);
    EXPECT_TRUE(named("Group A").activeSelf());
    frame(60 * 2);
    EXPECT_FALSE(a.isvehicleParked);
    SceneObject* group = world->find("Group A");
    EXPECT_EQ(group, nullptr) << "the group is hidden";
    EXPECT_EQ(body.transform.localPosition, Vec3(1, 0, 2));
    EXPECT_TRUE(body.getComponent<RigidBody>()->isKinematic);
    EXPECT_FALSE(body.getComponent<Animator>()->getBool("IsParked"));
}

TEST_F(PassengerTest, BackDoorTakesOnlyTheLastStartedPassenger) {
    control("Control A").isVehicleArrive = true;
    control("Control B").isVehicleArrive = true;
    PassengerControllerScript* last = PassengerControllerScript::instance.get();
    ASSERT_NE(last, nullptr);
    named("Back Door").getComponent<RigidBody>()->movePosition(named("Entrance").transform.position());
    frame(30);
    EXPECT_FALSE(last->passenger->activeSelf());
    EXPECT_FALSE(last->isVehicleArrive);
    PassengerControllerScript& other = last == &control("Control A") ? control("Control B") : control("Control A");
    EXPECT_TRUE(other.passenger->activeSelf());
    EXPECT_TRUE(other.isVehicleArrive);
}

} // namespace
} // namespace bl::test
