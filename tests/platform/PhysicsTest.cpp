#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"

namespace bl {
namespace {

constexpr float kStep = Clock::kFixedStep;
constexpr float kG = 9.81f;

// Writes down every contact its object hears, with what the world looked like then.
class ContactLog : public Component {
public:
    struct Entry {
        std::string other;
        uint64_t step = 0;
        bool duringStep = false;
        Vec3 position{0};
    };
    std::vector<Entry> triggers, collisions;

    void onTriggerEnter(SceneObject& other) override { triggers.push_back(entry(other)); }
    void onCollisionEnter(SceneObject& other) override { collisions.push_back(entry(other)); }

    int triggersWith(const std::string& name) const { return count(triggers, name); }
    int collisionsWith(const std::string& name) const { return count(collisions, name); }

private:
    Entry entry(SceneObject& other) {
        PhysicsWorld& p = PhysicsWorld::get();
        return {other.name, p.stepCount(), p.stepping(), transform().position()};
    }
    static int count(const std::vector<Entry>& v, const std::string& name) {
        int n = 0;
        for (auto& e : v) n += e.other == name ? 1 : 0;
        return n;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void TearDown() override { world.reset(); }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(kStep);
    }

    SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false, Transform* parent = nullptr) {
        SceneObject& o = world->createObject(name, parent);
        if (parent) o.transform.setLocalPosition(pos);
        else o.transform.setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }

    SceneObject& crate(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), float mass = 1) {
        SceneObject& o = box(name, pos, size);
        o.addComponent<RigidBody>()->mass = mass;
        return o;
    }

    // Ground whose top is at y = 0.
    SceneObject& ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

    static ContactLog& log(SceneObject& o) {
        auto* l = o.getComponent<ContactLog>();
        return l ? *l : *o.addComponent<ContactLog>();
    }

    std::unique_ptr<World> world = std::make_unique<World>();
};

// ---------------------------------------------------------------- falling and resting

TEST_F(PhysicsTest, BodyFallsUnderGravityAndComesToRestOnAStaticBoxWithOneContact) {
    SceneObject& g = ground();
    SceneObject& c = crate("Crate", {0, 5, 0});
    ContactLog& groundLog = log(g);
    ContactLog& crateLog = log(c);
    auto* rb = c.getComponent<RigidBody>();

    // Free fall, step by step as the integrator does it: v += g h, then y += v h.
    const int kFree = 20;
    tick(kFree);
    float expectedY = 5 - kG * kStep * kStep * kFree * (kFree + 1) / 2;
    EXPECT_NEAR(c.transform.position().y, expectedY, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -kG * kStep * kFree, 1e-3f);
    EXPECT_TRUE(crateLog.collisions.empty());

    tick(400);
    EXPECT_NEAR(c.transform.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(c.transform.position().x, 0, 1e-3f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);

    // One contact began, heard by both sides, not one per step of resting.
    ASSERT_EQ(crateLog.collisions.size(), 1u);
    ASSERT_EQ(groundLog.collisions.size(), 1u);
    EXPECT_EQ(crateLog.collisions[0].other, "Ground");
    EXPECT_EQ(groundLog.collisions[0].other, "Crate");
    EXPECT_FALSE(crateLog.collisions[0].duringStep);
    // It arrived when the crate had reached the ground.
    EXPECT_LT(crateLog.collisions[0].position.y, 0.5f + 0.2f);
    EXPECT_TRUE(crateLog.triggers.empty());
}

TEST_F(PhysicsTest, ABodyTakenOffAndPutBackTouchesAgain) {
    ground();
    SceneObject& c = crate("Crate", {0, 0.5f, 0});
    ContactLog& l = log(c);
    tick(30);
    ASSERT_EQ(l.collisionsWith("Ground"), 1);
    // Lifted clear of the ground by code, then dropped: a new contact.
    c.transform.setPosition({0, 3, 0});
    tick(1);
    EXPECT_GT(c.transform.position().y, 2.5f);
    tick(120);
    EXPECT_EQ(l.collisionsWith("Ground"), 2);
}

TEST_F(PhysicsTest, BodyUnderAParentFallsInWorldSpaceAndMovesWithThePlace) {
    ground();
    SceneObject& holder = world->createObject("Shelf");
    holder.transform.setPosition({3, 2, -1});
    holder.transform.setEulerAngles({0, 40, 0});
    SceneObject& c = crate("Crate", {0, 3, 0});
    c.transform.setParent(&holder.transform, false);
    c.transform.setLocalPosition({0, 3, 0});
    ASSERT_NEAR(c.transform.position().y, 5, 1e-5f);
    tick(300);
    // Fell straight down in the world, whatever the parent's turn.
    EXPECT_NEAR(c.transform.position().x, 3, 1e-3f);
    EXPECT_NEAR(c.transform.position().z, -1, 1e-3f);
    EXPECT_NEAR(c.transform.position().y, 0.5f, 0.02f);
    EXPECT_EQ(holder.transform.position(), Vec3(3, 2, -1)) << "the parent stays";
    EXPECT_NEAR(c.transform.localPosition().y, -1.5f, 0.02f);
    // Moving the parent by code carries the resting crate (a teleport).
    holder.transform.setPosition({-4, 2, -1});
    tick();
    EXPECT_NEAR(c.transform.position().x, -4, 1e-3f);
}

// ---------------------------------------------------------------- triggers

struct TriggerCase {
    const char* name;
    bool triggerOnTheBody; // else the bay is the trigger
};

class TriggerEnter : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerEnter, IsReportedOnceToBothObjectsAfterTheStep) {
    ground();
    SceneObject* bay = nullptr;
    SceneObject* sensor = nullptr;
    SceneObject& c = crate("Crate", {0, 5, 0});
    if (GetParam().triggerOnTheBody) {
        // A solid box in the way, and a trigger riding on the falling crate just below it.
        bay = &box("Bay", {0, 2, 0}, {4, 0.2f, 4});
        bay->transform.setPosition({3, 2, 0});
        sensor = &box("Sensor", {3, -0.6f, 0}, {0.5f, 0.2f, 0.5f}, true, &c.transform);
    } else {
        bay = &box("Bay", {0, 2, 0}, {4, 1, 4}, true);
        bay->tag = "StartPoint";
    }
    SceneObject& touched = sensor ? *sensor : c;
    ContactLog& bayLog = log(*bay);
    ContactLog& touchLog = log(touched);
    ContactLog& crateLog = log(c);

    std::vector<float> heights;
    PhysicsWorld& physics = PhysicsWorld::get();
    for (int i = 0; i < 300; ++i) {
        tick();
        heights.push_back((sensor ? sensor->transform.position().y - 0.1f : c.transform.position().y - 0.5f));
    }
    ASSERT_EQ(bayLog.triggers.size(), 1u);
    ASSERT_EQ(touchLog.triggersWith("Bay"), 1);
    EXPECT_EQ(bayLog.triggers[0].other, touched.name);
    if (sensor) {
        // The body the trigger rides on hears it too, naming what the trigger touched.
        EXPECT_EQ(crateLog.triggersWith("Bay"), 1);
        EXPECT_EQ(crateLog.triggersWith("Ground"), 1) << "the sensor reaches into the ground at rest";
        EXPECT_EQ(touchLog.triggersWith("Ground"), 1);
    }
    const ContactLog::Entry* mine = nullptr;
    for (auto& e : touchLog.triggers)
        if (e.other == "Bay") mine = &e;
    ASSERT_NE(mine, nullptr);
    for (const ContactLog::Entry* e : {static_cast<const ContactLog::Entry*>(&bayLog.triggers[0]), mine}) {
        EXPECT_FALSE(e->duringStep);
        ASSERT_GE(e->step, 2u);
        ASSERT_LE(e->step, heights.size());
        // At most one step after the falling box first reached into the bay.
        const float bayTop = sensor ? 2.1f : 2.5f;
        EXPECT_LT(heights[e->step - 1], bayTop + 0.01f);
        EXPECT_GT(heights[e->step - 2], bayTop - 0.25f);
    }
    EXPECT_EQ(crateLog.collisionsWith("Bay"), 0) << "a trigger never collides";
    EXPECT_EQ(physics.stepCount(), 300u);
    // The crate passed through the trigger bay and lies on the ground.
    if (!sensor) {
        EXPECT_NEAR(c.transform.position().y, 0.5f, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerEnter,
                         ::testing::Values(TriggerCase{"TriggerBay", false}, TriggerCase{"TriggerOnBody", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SwitchingAColliderToTriggerAtRunTime) {
    ground();
    SceneObject& shelf = box("Shelf", {0, 2, 0}, {4, 0.5f, 4});
    SceneObject& c = crate("Crate", {0, 3, 0});
    ContactLog& l = log(c);
    auto* shelfBox = shelf.getComponent<BoxCollider>();

    tick(150); // long enough for the crate to fall asleep on the shelf
    EXPECT_NEAR(c.transform.position().y, 2.75f, 0.03f);
    EXPECT_EQ(l.collisionsWith("Shelf"), 1);
    EXPECT_EQ(l.triggersWith("Shelf"), 0);

    shelfBox->setTrigger(true);
    tick(150);
    EXPECT_NEAR(c.transform.position().y, 0.5f, 0.03f) << "fell through the shelf onto the ground";
    EXPECT_EQ(l.triggersWith("Shelf"), 1) << "it was inside the shelf when it became a trigger";
    EXPECT_EQ(l.collisionsWith("Shelf"), 1);
    EXPECT_EQ(l.collisionsWith("Ground"), 1);

    // Back to solid, with the crate lifted above it again: it lands on it once more.
    shelfBox->setTrigger(false);
    c.transform.setPosition({0, 3.5f, 0});
    tick(150);
    EXPECT_NEAR(c.transform.position().y, 2.75f, 0.03f);
    EXPECT_EQ(l.collisionsWith("Shelf"), 2);
    EXPECT_EQ(l.triggersWith("Shelf"), 1);
}

// ---------------------------------------------------------------- rays

struct RayCase {
    const char* name;
    uint32_t mask;
    bool hitTriggers;
    float maxDistance;
    const char* expected; // nullptr: nothing hit
};

class RayCast : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
protected:
    // A column of boxes under a ray cast straight down from y = 10:
    //   y 5..6  a trigger bay (layer 0)
    //   y 3..4  the bus body (layer 2)
    //   y 1..2  a crate (layer 5)
    //   y  ..0  the road (layer 0)
    void SetUp() override {
        box("Road", {0, -0.5f, 0}, {10, 1, 10}).tag = "Road";
        SceneObject& crateObj = box("Crate", {0, 1.5f, 0}, {1, 1, 1});
        crateObj.setLayer(5);
        crateObj.tag = "Cargo";
        box("Body", {0, 3.5f, 0}, {1, 1, 1}).setLayer(2);
        box("Bay", {0, 5.5f, 0}, {1, 1, 1}, true).tag = "EndPoint";
    }
};

TEST_P(RayCast, HitsTheClosestColliderItMaySee) {
    // No step has run: the boxes were made this frame.
    const RayCase& rc = GetParam();
    RaycastHit hit;
    hit.distance = -1;
    bool got = Physics::raycast({0.2f, 10, 0.1f}, {0, -2, 0}, hit, rc.maxDistance, rc.mask, rc.hitTriggers);
    if (!rc.expected) {
        EXPECT_FALSE(got);
        EXPECT_EQ(hit.object, nullptr);
        return;
    }
    ASSERT_TRUE(got);
    ASSERT_NE(hit.object, nullptr);
    EXPECT_EQ(hit.object->name, rc.expected);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(&hit.collider->object(), hit.object);
    float top = hit.object->transform.position().y + 0.5f;
    EXPECT_NEAR(hit.distance, 10 - top, 1e-3f);
    EXPECT_NEAR(hit.point.y, top, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RayCast,
    ::testing::Values(RayCase{"DefaultSeesTheBay", kDefaultRaycastLayers, true, INFINITY, "Bay"},
                      RayCase{"WithoutTriggersSkipsTheBayAndTheBus", kDefaultRaycastLayers, false, INFINITY, "Crate"},
                      RayCase{"AllLayersSeeTheBus", kAllLayers, false, INFINITY, "Body"},
                      RayCase{"OnlyLayerZero", layerBit(0), false, INFINITY, "Road"},
                      RayCase{"OnlyTheBusLayer", layerBit(2), true, INFINITY, "Body"},
                      RayCase{"TooShortToReachTheCrate", kDefaultRaycastLayers, false, 7.9f, nullptr},
                      RayCase{"JustLongEnough", kDefaultRaycastLayers, false, 8.1f, "Crate"},
                      RayCase{"NoLayers", 0u, true, INFINITY, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RayReportsTheTagOfWhatItHits) {
    box("Bay", {0, 0, 0}, {3, 0.1f, 6}, true).tag = "StartPoint";
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 2, 0}, {0, -1, 0}, hit, 5));
    EXPECT_TRUE(hit.object->compareTag("StartPoint"));
    EXPECT_FALSE(Physics::raycast({0, 2, 0}, {0, 1, 0}, hit, 5)) << "nothing above";
    EXPECT_FALSE(Physics::raycast({0, 2, 0}, {0, 0, 0}, hit, 5)) << "no direction";
}

TEST_F(PhysicsTest, RaysFollowCollidersMovedByCodeAndScaled) {
    SceneObject& b = box("Crate", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);

    b.transform.setPosition({4, 2, 0});
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit)) << "moved away, same frame";
    ASSERT_TRUE(Physics::raycast({4, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);

    b.transform.setLocalScale({1, 3, 1});
    tick();
    ASSERT_TRUE(Physics::raycast({4, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f) << "size is scaled by the object's scale";

    // A child box moves with its parent.
    SceneObject& parent = world->createObject("Parent");
    SceneObject& child = box("Child", {0, 1, 0}, {1, 1, 1}, false, &parent.transform);
    child.getComponent<BoxCollider>()->setCenter({0, 0.5f, 0});
    parent.transform.setPosition({-5, 0, 0});
    ASSERT_TRUE(Physics::raycast({-5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, &child);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
}

// Boxes under one parent and grandparent, the way a town groups its walls: every
// move of any link in the chain, and every change of a box, is seen by the next
// query (a ray, a swept ball), for each box, and by the next tick.
TEST_F(PhysicsTest, BoxesSharingAncestorsFollowEveryChangeBetweenQueries) {
    SceneObject& town = world->createObject("Town");
    SceneObject& away = world->createObject("Away");
    away.transform.setLocalPosition({0, 0, -30});
    SceneObject& block = world->createObject("Block", &town.transform);
    std::vector<SceneObject*> walls;
    for (int i = 0; i < 3; ++i)
        walls.push_back(
            &box("Wall " + std::to_string(i), {float(i) * 4, 0, 0}, {1, 1, 1}, false, &block.transform));
    auto boxOf = [&](int i) { return walls[size_t(i)]->getComponent<BoxCollider>(); };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"grandparent", [&] { town.transform.setLocalPosition({0, 0, 10}); }},
        {"parent", [&] { block.transform.setLocalPosition({-20, 1, 0}); }},
        {"parent turned", [&] { block.transform.setLocalEulerAngles({0, 90, 0}); }},
        {"grandparent scaled", [&] { town.transform.setLocalScale({1, 2, 1}); }},
        {"one wall", [&] { walls[1]->transform.setLocalPosition({4, 3, 0}); }},
        {"grandparent moved and moved back", [&] {
             town.transform.setLocalPosition({50, 0, 0});
             town.transform.setLocalPosition({0, 0, 10});
         }},
        {"grandparent back home", [&] { town.transform.setLocalPosition({0, 0, 0}); }},
        {"parent elsewhere, local pose kept", [&] { block.transform.setParent(&away.transform, false); }},
        {"moved by its new grandparent", [&] { away.transform.setLocalPosition({30, -2, 0}); }},
        {"parent back, world pose kept", [&] { block.transform.setParent(&town.transform, true); }},
        {"a box grown", [&] { boxOf(2)->setSize({1, 3, 1}); }},
        {"a box's centre raised", [&] { boxOf(0)->setCenter({0, 1.5f, 0}); }},
        {"a wall moved in the world", [&] { walls[0]->transform.setPosition({3, 4, 5}); }},
    };
    RaycastHit hit;
    for (const Change& m : changes) {
        m.apply();
        for (int round = 0; round < 3; ++round) { // a query, one more with nothing moved, then after a tick
            for (size_t i = 0; i < walls.size(); ++i) {
                SceneObject* w = walls[i];
                BoxCollider* b = boxOf(int(i));
                Vec3 at = w->transform.transformPoint(b->center());
                float top = at.y + 0.5f * b->size().y * w->transform.lossyScale().y;
                ASSERT_TRUE(Physics::raycast(at + Vec3(0, 20, 0), {0, -1, 0}, hit))
                    << m.what << ", " << w->name;
                EXPECT_EQ(hit.object, w) << m.what;
                EXPECT_NEAR(hit.point.y, top, 1e-3f) << m.what << ", " << w->name;
                ASSERT_TRUE(Physics::sphereCast(at + Vec3(0, 20, 0), 0.25f, {0, -1, 0}, hit, 100))
                    << m.what << ", " << w->name;
                EXPECT_EQ(hit.object, w) << m.what;
                EXPECT_NEAR(hit.point.y, top + 0.25f, 1e-3f) << m.what << ", " << w->name;
            }
            if (round == 1) tick();
        }
    }
}

// A kinematic body of two boxes under a holder: every move in its chain and every
// change of its boxes is seen by the next query and the next tick.
TEST_F(PhysicsTest, BodiesFollowEveryChangeBetweenQueries) {
    SceneObject& holder = world->createObject("Holder");
    SceneObject& away = world->createObject("Away");
    away.transform.setLocalPosition({0, 3, 0});
    SceneObject& cart = world->createObject("Cart", &holder.transform);
    cart.addComponent<RigidBody>()->isKinematic = true;
    SceneObject* parts[2] = {&box("Front", {0, 0, 0}, {1, 1, 1}, false, &cart.transform),
                             &box("Back", {4, 0, 0}, {1, 1, 1}, false, &cart.transform)};
    auto boxOf = [&](int i) { return parts[i]->getComponent<BoxCollider>(); };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"holder moved", [&] { holder.transform.setLocalPosition({0, 1, 10}); }},
        {"body moved in the world", [&] { cart.transform.setPosition({-6, 2, 10}); }},
        {"body turned half round", [&] { cart.transform.setLocalEulerAngles({0, 180, 0}); }},
        {"holder scaled", [&] { holder.transform.setLocalScale({1, 2, 1}); }},
        {"a box moved on the body", [&] { parts[1]->transform.setLocalPosition({4, 1, 0}); }},
        {"a box grown", [&] { boxOf(0)->setSize({1, 2, 1}); }},
        {"a box's centre raised", [&] { boxOf(1)->setCenter({0, 0.5f, 0}); }},
        {"a box taken off the body", [&] { parts[1]->transform.setParent(&away.transform, true); }},
        {"its new parent moved", [&] { away.transform.setLocalPosition({1, 4, 0}); }},
        {"the box back on the body", [&] { parts[1]->transform.setParent(&cart.transform, false); }},
    };
    RaycastHit hit;
    for (const Change& m : changes) {
        m.apply();
        for (int round = 0; round < 3; ++round) { // a query, one more with nothing moved, then after a tick
            for (int i = 0; i < 2; ++i) {
                BoxCollider* b = boxOf(i);
                Vec3 at = parts[i]->transform.transformPoint(b->center());
                float top = at.y + 0.5f * b->size().y * parts[i]->transform.lossyScale().y;
                ASSERT_TRUE(Physics::raycast(at + Vec3(0, 20, 0), {0, -1, 0}, hit))
                    << m.what << ", " << parts[i]->name;
                EXPECT_EQ(hit.object, parts[i]) << m.what;
                EXPECT_NEAR(hit.point.y, top, 1e-3f) << m.what << ", " << parts[i]->name;
            }
            if (round == 1) tick();
        }
    }
    // Moved to a layer the rays leave out, then a box turned into a trigger.
    Vec3 front = parts[0]->transform.position();
    parts[0]->setLayer(2);
    EXPECT_FALSE(Physics::raycast(front + Vec3(0, 20, 0), {0, -1, 0}, hit)) << "layer 2";
    parts[0]->setLayer(0);
    boxOf(0)->setTrigger(true);
    ASSERT_TRUE(Physics::raycast(front + Vec3(0, 20, 0), {0, -1, 0}, hit)) << "a trigger";
    EXPECT_FALSE(Physics::raycast(front + Vec3(0, 20, 0), {0, -1, 0}, hit, 100, kDefaultRaycastLayers, false))
        << "a trigger, triggers left out";
}

// A box turned into a trigger, or moved to another layer, between two queries.
TEST_F(PhysicsTest, RaysSeeTriggersAndLayersChangedBetweenQueries) {
    SceneObject& town = world->createObject("Town");
    SceneObject& wall = box("Wall", {0, 0, 0}, {1, 1, 1}, false, &town.transform);
    auto* b = wall.getComponent<BoxCollider>();
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool seenByDefault, seenWithoutTriggers;
    };
    const Change changes[] = {
        {"solid", [] {}, true, true},
        {"turned into a trigger", [&] { b->setTrigger(true); }, true, false},
        {"moved to layer 2", [&] { wall.setLayer(2); }, false, false},
        {"solid again", [&] { b->setTrigger(false); }, false, false},
        {"back on layer 0", [&] { wall.setLayer(0); }, true, true},
    };
    RaycastHit hit;
    for (const Change& c : changes) {
        c.apply();
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit), c.seenByDefault) << c.what;
            EXPECT_EQ(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit, 100, kDefaultRaycastLayers, false),
                      c.seenWithoutTriggers)
                << c.what;
            EXPECT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit, 100, kAllLayers)) << c.what;
            tick();
        }
    }
}

// A box whose parent moved and then went away before the physics looked.
TEST_F(PhysicsTest, ParentMovedAndDestroyedBeforeTheNextQuery) {
    SceneObject& holder = world->createObject("Holder");
    SceneObject& wall = box("Wall", {0, 0, 0}, {1, 1, 1}, false, &holder.transform);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, &wall);
    holder.transform.setLocalPosition({0, 0, 5});
    world->destroyImmediate(holder);
    EXPECT_FALSE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(Physics::raycast({0, 20, 5}, {0, -1, 0}, hit));
    tick();
    EXPECT_FALSE(Physics::raycast({0, 20, 5}, {0, -1, 0}, hit));
}

struct TakeOut {
    const char* name;
    std::function<void(SceneObject& box, SceneObject& holder, bool out)> apply;
};

class ColliderOutOfTheWorld : public PhysicsTest, public ::testing::WithParamInterface<TakeOut> {};

TEST_P(ColliderOutOfTheWorld, IsNotHitUntilItComesBack) {
    SceneObject& holder = world->createObject("Holder");
    SceneObject& b = box("Crate", {0, 1, 0}, {1, 1, 1}, false, &holder.transform);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));

    GetParam().apply(b, holder, true);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    tick(3);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));

    GetParam().apply(b, holder, false);
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, &b);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderOutOfTheWorld,
    ::testing::Values(TakeOut{"Disabled", [](SceneObject& b, SceneObject&, bool out) {
                                  b.getComponent<BoxCollider>()->setEnabled(!out);
                              }},
                      TakeOut{"ObjectInactive", [](SceneObject& b, SceneObject&, bool out) { b.setActive(!out); }},
                      TakeOut{"ParentInactive", [](SceneObject&, SceneObject& h, bool out) { h.setActive(!out); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DestroyedColliderIsGoneAtTheEndOfTheFrame) {
    SceneObject& b = box("Crate", {0, 1, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    world->destroy(*b.getComponent<BoxCollider>());
    tick();
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
}

// ---------------------------------------------------------------- bodies made of several boxes

TEST_F(PhysicsTest, BoxesOnChildrenOfABodyAreOneBodyAndContactsNameThePart) {
    ground();
    SceneObject& root = world->createObject("Cart");
    root.transform.setPosition({0, 3, 0});
    root.addComponent<RigidBody>()->mass = 10;
    box("Left", {-1, 0, 0}, {1, 1, 1}, false, &root.transform);
    box("Right", {1, -0.5f, 0}, {1, 1, 1}, false, &root.transform);
    ContactLog& rootLog = log(root);
    ContactLog& groundLog = log(*world->find("Ground"));

    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({-1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object->name, "Left");
    ASSERT_TRUE(Physics::raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object->name, "Right");
    EXPECT_EQ(PhysicsWorld::get().bodyCount(), 1);

    tick(45); // the lower part reaches the ground after about 32 steps
    // The parts move together (one body), and the lower part reached the ground first.
    Vec3 l = world->find("Left")->transform.position();
    Vec3 r = world->find("Right")->transform.position();
    EXPECT_NEAR(glm::distance(l, r), std::sqrt(4.0f + 0.25f), 1e-3f);
    ASSERT_FALSE(groundLog.collisions.empty());
    EXPECT_EQ(groundLog.collisions[0].other, "Right");
    ASSERT_FALSE(rootLog.collisions.empty());
    EXPECT_EQ(rootLog.collisions[0].other, "Ground") << "the body's object hears its parts' contacts";
    // Once it has rocked to rest on both parts, no contact begins again while it rests.
    tick(60);
    const size_t settled = groundLog.collisions.size();
    EXPECT_GE(groundLog.collisionsWith("Left"), 1);
    tick(400);
    EXPECT_EQ(groundLog.collisions.size(), settled);
}

// ---------------------------------------------------------------- constraints

struct FreezeCase {
    const char* name;
    RigidbodyConstraints constraints;
};

class Freeze : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freeze, FrozenAxesStopDeadAndStayExactlyPut) {
    using C = RigidbodyConstraints;
    SceneObject& c = crate("Crate", {0, 20, 0});
    auto* rb = c.getComponent<RigidBody>();
    rb->setVelocity({3, 4, -2});
    rb->setAngularVelocity({1, 2, 3});
    tick(5);
    const Vec3 p0 = c.transform.position();
    const Quat r0 = c.transform.rotation();

    C k = GetParam().constraints;
    rb->setConstraints(k);
    const Vec3 v = rb->velocity(), w = rb->angularVelocity();
    const bool fp[3] = {hasAll(k, C::FreezePositionX), hasAll(k, C::FreezePositionY), hasAll(k, C::FreezePositionZ)};
    const bool fr[3] = {hasAll(k, C::FreezeRotationX), hasAll(k, C::FreezeRotationY), hasAll(k, C::FreezeRotationZ)};
    for (int i = 0; i < 3; ++i) {
        if (fp[i]) {
            EXPECT_EQ(v[i], 0.0f) << "axis " << i;
        }
        if (fr[i]) {
            EXPECT_EQ(w[i], 0.0f) << "axis " << i;
        }
    }

    tick(50);
    const Vec3 p1 = c.transform.position();
    for (int i = 0; i < 3; ++i) {
        if (fp[i]) {
            EXPECT_EQ(p1[i], p0[i]) << "axis " << i;
        } else {
            EXPECT_NE(p1[i], p0[i]) << "axis " << i;
        }
    }
    if (hasAll(k, C::FreezeRotation)) {
        EXPECT_EQ(c.transform.rotation(), r0);
    } else {
        EXPECT_NE(c.transform.rotation(), r0);
    }
    // Thawed, it moves again.
    rb->setConstraints(C::None);
    rb->setVelocity({1, 1, 1});
    tick(2);
    EXPECT_NE(c.transform.position(), p1);
}

INSTANTIATE_TEST_SUITE_P(Physics, Freeze,
                         ::testing::Values(FreezeCase{"All", RigidbodyConstraints::FreezeAll},
                                           FreezeCase{"Position", RigidbodyConstraints::FreezePosition},
                                           FreezeCase{"Rotation", RigidbodyConstraints::FreezeRotation},
                                           FreezeCase{"HeightOnly", RigidbodyConstraints::FreezePositionY},
                                           FreezeCase{"XAndZ", RigidbodyConstraints::FreezePositionX |
                                                                   RigidbodyConstraints::FreezePositionZ}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- kinematic bodies and forces

TEST_F(PhysicsTest, KinematicBodyGoesWhereItIsMovedAtTheNextStep) {
    ground();
    SceneObject& k = crate("Door", {0, 0.5f, 0});
    auto* rb = k.getComponent<RigidBody>();
    rb->setKinematic(true);
    tick();
    rb->movePosition({2, 0.5f, 0});
    rb->moveRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
    EXPECT_EQ(k.transform.position(), Vec3(0, 0.5f, 0)) << "not before the step";
    tick();
    EXPECT_EQ(k.transform.position(), Vec3(2, 0.5f, 0));
    EXPECT_NEAR(glm::degrees(glm::angle(k.transform.rotation())), 30.0f, 1e-3f);
    tick(20);
    EXPECT_EQ(k.transform.position(), Vec3(2, 0.5f, 0)) << "no gravity on a kinematic body";

    // Pushing a crate out of the way as it moves.
    SceneObject& c = crate("Crate", {3.2f, 0.5f, 0});
    tick(10);
    for (int i = 1; i <= 30; ++i) {
        rb->movePosition({2 + 0.05f * float(i), 0.5f, 0});
        tick();
    }
    EXPECT_GT(c.transform.position().x, 3.2f + 1.0f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float amount;
    float expectedSpeed; // per unit of amount, on a body of 2 kg
};

class Force : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Force, ChangesTheVelocityByItsMode) {
    SceneObject& c = crate("Crate", {0, 10, 0}, Vec3(1), 2);
    auto* rb = c.getComponent<RigidBody>();
    rb->useGravity = false;
    tick();
    rb->addForce({GetParam().amount, 0, 0}, GetParam().mode);
    tick();
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed * GetParam().amount, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f) << "no gravity";
    // Spent: a force lasts one step, an impulse is not applied again.
    const float v = rb->velocity().x;
    tick(3);
    EXPECT_NEAR(rb->velocity().x, v, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Force,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10, kStep / 2},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10, kStep},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10, 0.5f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisabledBodyLeavesItsBoxesStaticAndKeepsItsVelocity) {
    SceneObject& c = crate("Crate", {0, 10, 0});
    auto* rb = c.getComponent<RigidBody>();
    tick(10);
    Vec3 v = rb->velocity();
    rb->setEnabled(false);
    Vec3 p = c.transform.position();
    tick(10);
    EXPECT_EQ(c.transform.position(), p);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit)) << "the box stays, static";
    rb->setEnabled(true);
    EXPECT_EQ(rb->velocity(), v);
    tick(1);
    EXPECT_LT(c.transform.position().y, p.y);
}

// ---------------------------------------------------------------- scene data

TEST_F(PhysicsTest, BodiesAndBoxesComeFromSceneData) {
    registerPhysicsTypes();
    auto& scenes = world->scenes();
    scenes.setBuildOrder({"Yard"});
    scenes.addSceneSource("Yard", nlohmann::json::parse(R"({ "objects": [
        { "name": "Road", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
        { "name": "Crate", "position": [0, 4, 0], "components": [
            { "type": "RigidBody", "mass": 3, "useGravity": false, "drag": 0.5, "angularDrag": 2,
              "centerOfMass": [0, -0.2, 0], "constraints": 112, "isKinematic": false },
            { "type": "BoxCollider", "center": [0, 0.5, 0], "size": [2, 1, 2] } ] },
        { "name": "Bay", "position": [5, 0, 0], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [3, 0.1, 6] } ] },
        { "name": "Gate", "position": [-5, 1, 0], "components": [
            { "type": "BoxCollider", "enabled": false } ] } ] })"));
    ASSERT_TRUE(scenes.loadNow("Yard")) << scenes.lastError();
    SceneObject* crateObj = world->find("Crate");
    ASSERT_NE(crateObj, nullptr);
    auto* rb = crateObj->getComponent<RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 3.0f);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_EQ(rb->angularDrag, 2.0f);
    EXPECT_EQ(rb->centerOfMass, Vec3(0, -0.2f, 0));
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    auto* box = crateObj->getComponent<BoxCollider>();
    EXPECT_EQ(box->center(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(box->size(), Vec3(2, 1, 2));
    EXPECT_TRUE(world->find("Bay")->getComponent<BoxCollider>()->isTrigger());

    tick(20);
    EXPECT_EQ(crateObj->transform.position(), Vec3(0, 4, 0)) << "no gravity";
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, crateObj);
    EXPECT_NEAR(hit.point.y, 5, 1e-4f) << "its box sits on its centre";
    ASSERT_TRUE(Physics::raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object->name, "Bay");
    ASSERT_TRUE(Physics::raycast({-5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object->name, "Road") << "the gate's box starts disabled";
}

// ---------------------------------------------------------------- the static grid

// Every query is asked twice, through the grid of static boxes and through Bullet's
// trees alone, in a small town as it changes: the same box, point, normal and
// distance, to the bit.
TEST_F(PhysicsTest, TheStaticGridAnswersEveryQueryAsBulletsTreesDo) {
    // Paving slabs 4 m square whose edges meet (every other edge on a border of the
    // grid's 8 m squares), houses of several heights, one turned, a road longer than
    // the grid bins, a post, a trigger, a box on layer 2, a kinematic cart of two
    // boxes and a crate that falls asleep on the paving.
    SceneObject* gone = nullptr; // taken away later
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            SceneObject& slab = box("Slab", {-22.0f + 4 * i, -0.5f, -22.0f + 4 * j}, {4, 1, 4});
            if (i == 5 && j == 5) gone = &slab;
        }
    SceneObject& house = box("House", {-12, 3, 4}, {6, 6, 8});
    box("Tall", {10, 7.5f, -10}, {8, 15, 8});
    SceneObject& turned = box("Turned", {4, 2, 14}, {5, 4, 3});
    turned.transform.setEulerAngles({0, 30, 0});
    box("Road", {0, -1.25f, 0}, {3000, 0.5f, 12});
    box("Post", {0.5f, 2, 8}, {0.2f, 4, 0.2f});
    box("Gate", {-4, 1, -4}, {3, 2, 0.5f}, true);
    box("Hidden", {16, 1, 16}, {2, 2, 2}).setLayer(2);
    SceneObject& cart = world->createObject("Cart");
    cart.transform.setPosition({-18, 1, -18});
    cart.addComponent<RigidBody>()->isKinematic = true;
    box("Bed", {0, 0, 0}, {2, 1, 3}, false, &cart.transform);
    box("Cab", {0, 1, 1}, {2, 1, 1}, false, &cart.transform);
    crate("Crate", {6, 0.5f, 2});

    struct Query {
        Vec3 from, dir;
        float dist, radius;
        uint32_t mask;
        bool flag; // rays: triggers seen; balls: static boxes only
        bool gridOnly = false; // no edge on its way: the grid must answer it alone
    };
    std::vector<Query> queries;
    // Straight down from far above and a wheel's short reach, on slab edges, the
    // grid's borders, either side of them and in between.
    const float xs[] = {-30, -24, -20, -16.0001f, -16, -12, -8, -6, -2.5f, 0, 0.0001f, 4, 7.9999f, 8, 10, 16, 24, 31};
    auto onEdge = [](float v) { return std::fmod(std::fabs(v), 4.0f) == 0; };
    for (float x : xs)
        for (float z : {-24.0f, -18.0f, -8.0f, 0.0f, 3.0f, 8.0f, 14.0f, 16.0f, 19.0f}) {
            bool inside = !onEdge(x) && !onEdge(z);
            queries.push_back({{x, 30, z}, {0, -1, 0}, 1e5f, 0, kDefaultRaycastLayers, true, inside});
            queries.push_back({{x, 0.8f, z}, {0, -1, 0}, 1.0f, 0, kAllLayers, false, inside});
        }
    // Level rays along the grid's borders and a slab's edge, slanted ones, one
    // starting inside a house, one upwards into nothing, one across the whole town.
    for (float y : {0.0f, 0.5f, 3.0f})
        for (Vec3 from : {Vec3(-30, y, 8), Vec3(-30, y, 0), Vec3(-30, y, -20), Vec3(8, y, -30)}) {
            Vec3 dir = from.x < 0 ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
            queries.push_back({from, dir, 60, 0, kDefaultRaycastLayers, true});
            queries.push_back({from, dir, 60, 0, kAllLayers, false});
        }
    queries.push_back({{-20, 12, -20}, {1, -0.5f, 1}, 40, 0, kAllLayers, true});
    queries.push_back({{14, 9, 6}, {-1, -0.3f, 0.2f}, 30, 0, kDefaultRaycastLayers, true});
    queries.push_back({{-12, 3, 4}, {1, 0, 0}, 20, 0, kAllLayers, true});
    queries.push_back({{0, 5, 0}, {0, 1, 0}, 1e5f, 0, kAllLayers, true});
    queries.push_back({{-400, 0.5f, 3}, {1, 0, 0}, 800, 0, kAllLayers, true});
    // A following camera's swept balls: from above the paving towards a house, a
    // post and the cart, static boxes only and everything.
    for (Vec3 to : {Vec3(-12, 3, 4), Vec3(0.5f, 2, 8), Vec3(-18, 1, -18), Vec3(6, 0.5f, 2), Vec3(20, 2, 20)})
        for (bool staticOnly : {true, false}) {
            Vec3 from(0, 3, -2);
            queries.push_back({from, to - from, glm::length(to - from), 0.3f, kDefaultRaycastLayers, staticOnly});
        }

    PhysicsWorld& phys = PhysicsWorld::get();
    auto ask = [&](const Query& q, RaycastHit& h) {
        return q.radius > 0 ? Physics::sphereCast(q.from, q.radius, q.dir, h, q.dist, q.mask, q.flag)
                            : Physics::raycast(q.from, q.dir, h, q.dist, q.mask, q.flag);
    };
    auto bitsEqual = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto compare = [&](const std::string& stage) {
        int hits = 0;
        for (size_t i = 0; i < queries.size(); ++i) {
            SCOPED_TRACE(stage + ", query " + std::to_string(i));
            RaycastHit a, b;
            phys.setStaticShortcuts(true);
            uint64_t tree = phys.treeQueries();
            bool hitA = ask(queries[i], a);
            if (queries[i].gridOnly) {
                EXPECT_EQ(phys.treeQueries(), tree);
            }
            phys.setStaticShortcuts(false);
            bool hitB = ask(queries[i], b);
            phys.setStaticShortcuts(true);
            EXPECT_EQ(hitA, hitB);
            if (!hitA || !hitB) continue;
            ++hits;
            EXPECT_EQ(a.collider, b.collider);
            EXPECT_EQ(a.object, b.object);
            EXPECT_TRUE(bitsEqual(a.distance, b.distance)) << a.distance << " vs " << b.distance;
            EXPECT_TRUE(bitsEqual(a.point, b.point));
            EXPECT_TRUE(bitsEqual(a.normal, b.normal));
        }
        return hits;
    };

    int hits = compare("as built, before a step");
    EXPECT_GT(hits, int(queries.size()) / 2);
    tick(120); // the town settles into Bullet's tree of still objects, the crate sleeps
    compare("settled");
    house.transform.setPosition({-8.5f, 3, 17.5f}); // across two of the grid's borders
    compare("a house moved, before a step");
    tick(3);
    compare("a house moved");
    turned.transform.setEulerAngles({0, 75, 0});
    box("New", {2, 1, -6}, {3, 2, 3});
    world->destroyImmediate(*gone);
    cart.transform.setPosition({-2, 1, -3});
    compare("a house turned, a box added, a slab taken away, the cart moved");
    tick(60);
    compare("after all that, settled");

    // Two slabs met at exactly the same distance: Bullet's own walk decides which.
    uint64_t tree = phys.treeQueries(), grid = phys.gridQueries();
    RaycastHit h;
    ASSERT_TRUE(Physics::raycast({-20, 30, -19}, {0, -1, 0}, h));
    EXPECT_EQ(phys.treeQueries(), tree + 1);
    ASSERT_TRUE(Physics::raycast({-19, 30, -19}, {0, -1, 0}, h));
    EXPECT_EQ(phys.gridQueries(), grid + 1);
    EXPECT_EQ(phys.treeQueries(), tree + 1);
}

// Two copies of one busy scene stepped side by side, one with the physics' static
// shortcuts and one with Bullet's own walks over every object: every body stays at
// the same place, to the bit, while bodies fall asleep, wake, are pushed, and static
// boxes come and go under them.
TEST(PhysicsShortcuts, StepsLeavingOutTheStaticTownSimulateAsBulletsOwnDo) {
    struct Scene {
        std::unique_ptr<World> world = std::make_unique<World>();
        std::vector<SceneObject*> bodies;
        SceneObject* pusher = nullptr;
        SceneObject* floorUnderTheLastCrate = nullptr;

        SceneObject& box(const std::string& name, Vec3 pos, Vec3 size) {
            SceneObject& o = world->createObject(name);
            o.transform.setPosition(pos);
            o.addComponent<BoxCollider>()->setSize(size);
            return o;
        }
        explicit Scene(bool shortcuts) {
            PhysicsWorld::of(*world).setStaticShortcuts(shortcuts);
            box("Ground", {0, -0.5f, 0}, {60, 1, 60});
            for (int i = 0; i < 30; ++i) box("Kerb", {-20.0f + 1.5f * i, 0.1f, 6}, {1, 0.2f, 0.4f});
            floorUnderTheLastCrate = &box("Plank", {12, 2, 0}, {3, 0.2f, 3});
            // A stack, crates side by side, one on the plank, one left spinning.
            float ys[] = {0.5f, 1.52f, 2.54f, 0.5f, 0.5f, 2.7f, 4};
            float xs[] = {0, 0.1f, -0.05f, 3, 4.2f, 12, -6};
            for (int i = 0; i < 7; ++i) {
                SceneObject& c = box("Crate", {xs[i], ys[i], 0}, Vec3(1));
                auto* rb = c.addComponent<RigidBody>();
                rb->mass = 1 + 0.5f * float(i);
                if (i == 6) rb->angularDrag = 0.05f;
                bodies.push_back(&c);
            }
            pusher = &box("Pusher", {-4, 0.6f, 0}, {1, 1.2f, 2});
            pusher->addComponent<RigidBody>()->isKinematic = true;
        }
    };
    Scene fast(true), plain(false);
    auto bits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int step = 0; step < 600; ++step) {
        for (Scene* s : {&fast, &plain}) {
            // The pusher sweeps through the stack and back; static boxes come and go.
            float x = -4 + 8 * std::sin(float(step) * 0.01f);
            s->pusher->transform.setPosition({x, 0.6f, 0});
            if (step == 200) s->world->destroyImmediate(*s->floorUnderTheLastCrate);
            if (step == 300) s->box("Late", {-6, 0.5f, 3}, {2, 1, 2});
            if (step == 420) s->bodies[6]->transform.setPosition({-6, 3, 3}); // dropped onto it
            s->world->frame(kStep);
        }
        for (size_t i = 0; i < fast.bodies.size(); ++i) {
            const Transform& a = fast.bodies[i]->transform;
            const Transform& b = plain.bodies[i]->transform;
            ASSERT_TRUE(bits(a.position(), b.position()) && bits(a.rotation(), b.rotation()))
                << "crate " << i << " at step " << step;
        }
    }
    // It was a busy scene: the crate on the plank fell when the plank went.
    EXPECT_LT(fast.bodies[5]->transform.position().y, 1.0f);
}

// Moving objects meeting a town of still boxes: the pairs found through the grid of
// still boxes come in the very order Bullet's walk of its tree gives them, so the
// pair cache and every body are the same, to the bit, at every step.
TEST(PhysicsShortcuts, StillBoxesMetThroughTheGridPairAsBulletsTreeDoes) {
    struct Scene {
        std::unique_ptr<World> world = std::make_unique<World>();
        std::vector<SceneObject*> crates, movers, slabs;
        SceneObject* shed = nullptr;

        SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, float turn = 0) {
            SceneObject& o = world->createObject(name);
            o.transform.setPosition(pos);
            o.transform.setRotation(glm::angleAxis(turn, Vec3(0, 1, 0)));
            o.addComponent<BoxCollider>()->setSize(size);
            return o;
        }
        explicit Scene(bool shortcuts) {
            PhysicsWorld::of(*world).setStaticShortcuts(shortcuts);
            box("Road", {0, -0.6f, 0}, {3000, 1, 6});
            // Paving slabs whose edges meet (every other edge on a square's border),
            // so a mover comes to meet several at once.
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j)
                    slabs.push_back(
                        &box("Slab", {-44.0f + 8 * float(i), -0.1f, -44.0f + 8 * float(j)}, {8, 0.2f, 8}));
            for (int i = 0; i < 10; ++i)
                box("House", {-40.0f + 9 * float(i), 2, 10.0f + 3 * float(i % 3)}, {5, 4, 5},
                    0.3f * float(i));
            shed = &box("Shed", {20, 1, -20}, {3, 2, 3});
            for (int i = 0; i < 6; ++i) {
                SceneObject& c = box("Crate", {-10.0f + 4 * float(i), 1.0f + 0.6f * float(i), -8}, Vec3(1));
                c.addComponent<RigidBody>()->mass = 1 + float(i);
                crates.push_back(&c);
            }
            for (int i = 0; i < 4; ++i) {
                SceneObject& m = box("Mover", {0, 0.6f, 0}, {2 + float(i), 1.2f, 4});
                m.addComponent<RigidBody>()->isKinematic = true;
                movers.push_back(&m);
            }
        }
        void move(int step) {
            for (size_t i = 0; i < movers.size(); ++i) {
                // Round the town at different speeds; the last one jumps now and then.
                float a = float(step) * (0.004f + 0.003f * float(i)) + float(i);
                Vec3 p{(20 + 6 * float(i)) * std::cos(a), 0.6f, (20 + 4 * float(i)) * std::sin(a)};
                if (i == 3 && step % 97 == 0) p.x += 30;
                movers[i]->transform.setPosition(p);
                movers[i]->transform.setRotation(glm::angleAxis(a, Vec3(0, 1, 0)));
            }
            if (step == 150) shed->transform.setPosition({-20, 1, -20}); // a still box moved
            if (step == 250) world->destroyImmediate(*slabs[30]);        // and one taken away
            if (step == 300) box("Late", {-12, 0.5f, -8}, {2, 1, 2});
            if (step == 400) crates[0]->transform.setPosition({-12, 3, -8}); // dropped onto it
            if (step == 500) crates[2]->getComponent<RigidBody>()->isKinematic = true;
        }
    };
    Scene fast(true), plain(false);
    auto bits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    size_t mostPairs = 0;
    for (int step = 0; step < 900; ++step) {
        for (Scene* s : {&fast, &plain}) {
            s->move(step);
            s->world->frame(kStep);
        }
        auto pairs = PhysicsWorld::of(*fast.world).broadphasePairs();
        ASSERT_EQ(pairs, PhysicsWorld::of(*plain.world).broadphasePairs()) << "at step " << step;
        mostPairs = std::max(mostPairs, pairs.size());
        for (size_t i = 0; i < fast.crates.size(); ++i) {
            const Transform& a = fast.crates[i]->transform;
            const Transform& b = plain.crates[i]->transform;
            ASSERT_TRUE(bits(a.position(), b.position()) && bits(a.rotation(), b.rotation()))
                << "crate " << i << " at step " << step;
        }
    }
    PhysicsWorld& f = PhysicsWorld::of(*fast.world);
    PhysicsWorld& p = PhysicsWorld::of(*plain.world);
    // Both ways were taken: moves answered by the grid alone, and moves meeting more
    // than one new still box, which Bullet's walk answered.
    EXPECT_GT(f.gridMoves(), 1000u);
    EXPECT_GT(f.treeMoves(), 20u);
    EXPECT_EQ(p.gridMoves(), 0u);
    EXPECT_GT(mostPairs, 20u);
}

// ---------------------------------------------------------------- lifetime

TEST(PhysicsWorldLife, DiesWithItsWorld) {
    int before = PhysicsWorld::liveCount();
    for (int round = 0; round < 5; ++round) {
        auto w = std::make_unique<World>();
        EXPECT_EQ(PhysicsWorld::find(*w), nullptr);
        SceneObject& o = w->createObject("Crate");
        o.addComponent<BoxCollider>();
        o.addComponent<RigidBody>();
        ASSERT_NE(PhysicsWorld::find(*w), nullptr);
        EXPECT_EQ(&PhysicsWorld::get(), PhysicsWorld::find(*w));
        for (int i = 0; i < 10; ++i) w->frame(kStep);
        EXPECT_EQ(PhysicsWorld::liveCount(), before + 1);
        w.reset();
        EXPECT_EQ(PhysicsWorld::liveCount(), before);
    }
}

} // namespace
} // namespace bl
