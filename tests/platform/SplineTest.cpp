/*
 * Checks a spline path by distance along it and a follower that walks such a path one fixed step
 * at a time. The fixture builds a fresh world for each test, and its helpers add a path or a
 * walker to it. Most checks advance the world by a number of ticks and compare the follower's
 * distance, facing and position with speed times time, or with what the path gives for that
 * distance. The last part rebuilds a path's arc length arithmetic by hand and asks for bit-for-bit
 * agreement.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <glm/gtx/spline.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"

namespace bl {
namespace {

constexpr float kStep = Clock::kFixedStep;
constexpr float kPi = 3.14159265358979f;

::testing::AssertionResult near(Vec3 a, Vec3 b, float tol) {
    // A NaN distance fails this comparison, so a position that is not a number is reported as a
    // failure.
    if (glm::distance(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Googletest makes a new fixture for each test, so objects, followers and elapsed time do not
// carry over from one test to the next.
class SplineTest : public ::testing::Test {
protected:
    // The references that path() and walker() hand out point into this world and must not be used
    // after this.
    void TearDown() override { world.reset(); }

    // Points are in the object's own space. Without a parent the object stays where it was
    // created, so local and world positions agree unless a test moves it.
    SplinePath& path(std::vector<Vec3> points, bool closed = false, Transform* parent = nullptr) {
        SceneObject& o = world->createObject("Path", parent);
        auto* p = o.addComponent<SplinePath>();
        p->points = std::move(points);
        p->closed = closed;
        return *p;
    }

    // Points round a circle of radius r in the XZ plane.
    static std::vector<Vec3> circle(float r, int n) {
        std::vector<Vec3> pts;
        // Starts at (0, 0, r) and heads toward +X: with r = 5 and n = 12 the second point is (2.5,
        // 0, 4.33). The first point is not repeated at the end, because a closed path adds the
        // joining segment itself.
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * float(i) / float(n);
            pts.push_back({r * std::sin(a), 0, r * std::cos(a)});
        }
        return pts;
    }

    // A null path is allowed, for the test of a follower that has nowhere to go.
    SplineFollower& walker(SplinePath* p, const std::string& name = "Passenger") {
        SceneObject& o = world->createObject(name);
        auto* f = o.addComponent<SplineFollower>();
        f->setPath(p);
        return *f;
    }

    // Each frame is given exactly one fixed step, which is what lets tests predict distance as
    // speed * kStep * n.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(kStep);
    }

    std::unique_ptr<World> world = std::make_unique<World>();
};

// ---------------------------------------------------------------- the path

TEST_F(SplineTest, EvenlySpacedPointsOnALineGiveThatLine) {
    SplinePath& p = path({{0, 0, 0}, {0, 0, 2.5f}, {0, 0, 5}, {0, 0, 7.5f}, {0, 0, 10}});
    EXPECT_NEAR(p.length(), 10, 1e-4f);
    // With equal gaps the curve runs along the line at an even rate, so a distance d should land
    // at z = d.
    for (float d : {0.0f, 1.0f, 3.3f, 6.25f, 9.9f, 10.0f}) EXPECT_TRUE(near(p.evaluate(d), {0, 0, d}, 1e-4f)) << d;
    EXPECT_TRUE(near(p.tangent(4), {0, 0, 1}, 1e-5f));
    // Open ends hold.
    EXPECT_TRUE(near(p.evaluate(-3), {0, 0, 0}, 1e-6f));
    EXPECT_TRUE(near(p.evaluate(25), {0, 0, 10}, 1e-5f));
}

TEST_F(SplineTest, PassesThroughItsPointsAndIsMeasuredByArcLength) {
    std::vector<Vec3> pts = {{0, 0, 0}, {3, 0, 4}, {3, 1, 9}, {-2, 1, 12}, {-6, 0, 10}};
    SplinePath& p = path(pts);
    const float L = p.length();
    EXPECT_TRUE(near(p.evaluate(0), pts.front(), 1e-5f));
    EXPECT_TRUE(near(p.evaluate(L), pts.back(), 1e-4f));
    // Longer than the straight legs between the points, not much longer.
    float legs = 0;
    for (size_t i = 1; i < pts.size(); ++i) legs += glm::distance(pts[i - 1], pts[i]);
    // The curve bends between its points, so it has to be longer than the straight legs; the upper
    // limit catches loops and overshoot.
    EXPECT_GT(L, legs);
    EXPECT_LT(L, 1.2f * legs);

    // Walk it in equal steps: each step covers the same distance, and the walk goes
    // through every point.
    const int n = 2000;
    const float step = L / n;
    // Closest approach to each point so far, starting from a value larger than any distance on
    // this path.
    std::vector<float> closest(pts.size(), 1e9f);
    Vec3 prev = p.evaluate(0);
    for (int i = 1; i <= n; ++i) {
        Vec3 q = p.evaluate(step * float(i));
        // This is the straight distance between neighbours, which at 2000 steps is almost the arc
        // itself. Stepping by curve parameter instead would fail here, since the points are
        // unevenly spaced.
        EXPECT_NEAR(glm::distance(prev, q), step, 0.005f * step) << "step " << i;
        for (size_t k = 0; k < pts.size(); ++k) closest[k] = std::min(closest[k], glm::distance(q, pts[k]));
        // The tangent points where it goes.
        if (i % 100 == 0) {
            EXPECT_GT(glm::dot(p.tangent(step * float(i)), glm::normalize(q - prev)), 0.999f);
        }
        prev = q;
    }
    // Some step lands within about half a step of every point passed. Point 0 is left out because
    // the walk's first sample is already a whole step away from it; the check on evaluate(0)
    // covers it.
    for (size_t k = 1; k < pts.size(); ++k) EXPECT_LT(closest[k], step) << "point " << k;
}

TEST_F(SplineTest, ClosedPathGoesRoundAndWraps) {
    const float r = 5;
    SplinePath& p = path(circle(r, 12), true);
    const float L = p.length();
    // The curve only approximates a circle, so its length is compared with 2 * pi * 5 = 31.4 to
    // within one percent.
    EXPECT_NEAR(L, 2 * kPi * r, 0.01f * 2 * kPi * r);
    for (float d : {0.0f, 1.5f, 7.0f, 20.0f}) {
        // A whole lap more or less is the same place, and d - L also covers negative distances.
        EXPECT_TRUE(near(p.evaluate(d + L), p.evaluate(d), 1e-3f)) << d;
        EXPECT_TRUE(near(p.evaluate(d - L), p.evaluate(d), 1e-3f)) << d;
        EXPECT_NEAR(glm::length(p.evaluate(d)), r, 0.02f) << "stays on the circle";
    }
    EXPECT_TRUE(near(p.evaluate(L), p.evaluate(0), 1e-3f)) << "joins up";
    // Round the circle from its top (0, 0, r) toward +X.
    EXPECT_TRUE(near(p.tangent(0), {1, 0, 0}, 1e-3f));
}

TEST_F(SplineTest, LivesInItsObjectsSpace) {
    std::vector<Vec3> pts = {{0, 0, 0}, {0, 0, 5}, {2, 0, 8}};
    // This path sits in an unmoved object, so its results are the local ones that the holder's
    // transform is then applied to.
    SplinePath& plain = path(pts);
    SceneObject& holder = world->createObject("Bus");
    SplinePath& carried = path(pts, false, &holder.transform);
    holder.transform.setPosition({10, 1, -4});
    holder.transform.setEulerAngles({0, 90, 0});
    EXPECT_NEAR(carried.length(), plain.length(), 1e-4f);
    for (float d : {0.0f, 2.0f, 6.5f}) {
        EXPECT_TRUE(near(carried.evaluate(d), holder.transform.transformPoint(plain.evaluate(d)), 1e-4f)) << d;
        EXPECT_TRUE(near(carried.tangent(d), holder.transform.rotation() * plain.tangent(d), 1e-4f)) << d;
    }
    // Scaled, it is longer in the world.
    holder.transform.setLocalScale({2, 2, 2});
    // The length was already asked for before the scaling, so a length kept from then without
    // regard to scale would fail here.
    EXPECT_NEAR(carried.length(), 2 * plain.length(), 1e-3f);
    EXPECT_TRUE(near(carried.evaluate(carried.length()), holder.transform.transformPoint(pts.back()), 1e-3f));
}

TEST_F(SplineTest, WithoutEnoughPointsStaysPut) {
    SplinePath& none = path({});
    none.transform().setPosition({1, 2, 3});
    EXPECT_EQ(none.length(), 0.0f);
    // With no points the path answers with its object's position, whatever the distance.
    EXPECT_TRUE(near(none.evaluate(4), {1, 2, 3}, 1e-6f));
    SplinePath& one = path({{5, 0, 0}});
    EXPECT_EQ(one.length(), 0.0f);
    EXPECT_TRUE(near(one.evaluate(4), {5, 0, 0}, 1e-6f));
}

// ---------------------------------------------------------------- the follower

TEST_F(SplineTest, FollowerWalksAtItsSpeedAndStopsAtTheEnd) {
    SplinePath& p = path({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    SplineFollower& f = walker(&p);
    EXPECT_EQ(f.speed, 1.4f) << "a walking pace";
    const float perTick = f.speed * kStep;
    // At 0.028 m a tick, 10 m takes 357.14 ticks, rounded up to 358. The checks below therefore
    // look at tick 348 (9.744 m), tick 357 (9.996 m, still walking) and tick 359 (arrived).
    const int toEnd = int(std::ceil(10 / perTick));
    tick(toEnd - 10);
    EXPECT_FALSE(f.finished());
    EXPECT_NEAR(f.distance, perTick * float(toEnd - 10), 1e-3f);
    EXPECT_TRUE(near(f.transform().position(), {0, 0, f.distance}, 1e-4f));
    EXPECT_TRUE(near(f.transform().forward(), {0, 0, 1}, 1e-5f));
    tick(9);
    EXPECT_FALSE(f.finished());
    tick(2);
    EXPECT_TRUE(f.finished());
    // Compared exactly: the follower must land on the end itself, where 359 unclamped ticks would
    // give 10.052.
    EXPECT_EQ(f.distance, 10.0f);
    EXPECT_TRUE(near(f.transform().position(), {0, 0, 10}, 1e-4f));
    tick(50);
    EXPECT_TRUE(near(f.transform().position(), {0, 0, 10}, 1e-4f)) << "stays at the end";
}

TEST_F(SplineTest, FollowerPingPongsBackAndForth) {
    SplinePath& p = path({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    SplineFollower& f = walker(&p);
    f.endBehavior = SplineFollower::EndBehavior::PingPong;
    const float perTick = f.speed * kStep;
    // 357 ticks, the nearest whole number to one length of the path.
    const int leg = int(std::round(10 / perTick));
    tick(leg + 50);
    EXPECT_FALSE(f.finished());
    EXPECT_EQ(f.direction(), -1);
    // 407 ticks cover 11.396 m, and folding that back at the 10 m end leaves 20 - 11.396 = 8.604
    // m.
    EXPECT_NEAR(f.distance, 2 * 10 - perTick * float(leg + 50), 1e-3f);
    EXPECT_TRUE(near(f.transform().forward(), {0, 0, -1}, 1e-5f)) << "faces the way back";
    tick(leg);
    EXPECT_EQ(f.direction(), 1) << "and turned again at the start";
    // 764 ticks cover 21.392 m, which is there, back, and 1.392 m out again. What is left over at
    // a turn has to be carried into the new direction, or these sums drift.
    EXPECT_NEAR(f.distance, perTick * float(2 * leg + 50) - 2 * 10, 1e-3f);
    EXPECT_TRUE(near(f.transform().forward(), {0, 0, 1}, 1e-5f));
}

TEST_F(SplineTest, StoppedFollowerSwitchedToPingPongWalksBack) {
    SplinePath& p = path({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    SplineFollower& f = walker(&p);
    const float perTick = f.speed * kStep;
    // Arrives at tick 358 and then waits 20 ticks at the end.
    tick(int(std::ceil(10 / perTick)) + 20);
    ASSERT_TRUE(f.finished());
    f.endBehavior = SplineFollower::EndBehavior::PingPong; // the passengers get off again
    tick(10);
    EXPECT_FALSE(f.finished());
    EXPECT_EQ(f.direction(), -1);
    // Only the ten ticks since the switch count: 10 - 0.28 = 9.72 m. Time spent waiting at the end
    // must not be walked off at once.
    EXPECT_NEAR(f.distance, 10 - perTick * 10, 1e-3f);
    EXPECT_TRUE(near(f.transform().forward(), {0, 0, -1}, 1e-5f));
}

TEST_F(SplineTest, FollowerGoesRoundAClosedPath) {
    SplinePath& p = path(circle(3, 8), true);
    SplineFollower& f = walker(&p);
    const float L = p.length();
    // Whole ticks that fit in one lap, so the 20 more below carry the follower past the seam,
    // where its distance has to wrap back below L.
    const int round = int(L / (f.speed * kStep));
    tick(round + 20);
    EXPECT_FALSE(f.finished());
    EXPECT_GE(f.distance, 0.0f);
    EXPECT_LT(f.distance, L);
    EXPECT_TRUE(near(f.transform().position(), p.evaluate(f.distance), 1e-4f));
}

TEST_F(SplineTest, FollowerKeepsAConstantSpeedOnCurves) {
    SplinePath& p = path({{0, 0, 0}, {4, 0, 3}, {4, 0, 8}, {0, 0, 12}, {-5, 0, 12}});
    SplineFollower& f = walker(&p);
    // Takes one step first, so that prev is a place the follower reached by walking. The 301 ticks
    // cover about 8.4 m, well short of the end, so no step is cut short by arrival.
    tick();
    Vec3 prev = f.transform().position();
    const float perTick = f.speed * kStep;
    for (int i = 0; i < 300; ++i) {
        tick();
        Vec3 now = f.transform().position();
        ASSERT_NEAR(glm::distance(prev, now), perTick, 0.005f * perTick) << "tick " << i;
        prev = now;
    }
}

// One run of the Facing test: whether the follower may only turn about the vertical axis.
struct UprightCase {
    const char* name;
    bool rotateYOnly;
};

class Facing : public SplineTest, public ::testing::WithParamInterface<UprightCase> {};

TEST_P(Facing, FollowsTheHeadingAndPitchesOnlyWhenAllowed) {
    // Up a ramp while turning.
    SplinePath& p = path({{0, 0, 0}, {0, 1, 4}, {2, 2, 8}, {6, 3, 10}});
    SplineFollower& f = walker(&p);
    f.rotateYOnly = GetParam().rotateYOnly;
    for (int i = 0; i < 200; ++i) {
        tick();
        Transform& t = f.transform();
        // Read after the tick, since the facing belongs to the distance the follower has just
        // reached.
        Vec3 along = p.tangent(f.distance);
        if (f.rotateYOnly) {
            EXPECT_NEAR(t.up().y, 1, 1e-5f) << "upright, tick " << i;
            // The expected heading is the tangent with its climb removed and brought back to unit
            // length. The path keeps moving sideways, so this is not a zero vector.
            Vec3 flat = glm::normalize(Vec3(along.x, 0, along.z));
            ASSERT_TRUE(near(t.forward(), flat, 1e-4f)) << "tick " << i;
        } else {
            ASSERT_TRUE(near(t.forward(), along, 1e-4f)) << "tick " << i;
            // Guards against a follower that stays upright in this mode too.
            EXPECT_LT(t.up().y, 0.999f) << "leans up the ramp, tick " << i;
        }
    }
}

// The last argument names each run after its case; googletest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Spline, Facing,
                         ::testing::Values(UprightCase{"HeadingOnly", true}, UprightCase{"Pitching", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One run of the Carried test: whether the walker also has a kinematic rigid body.
struct CarriedCase {
    const char* name;
    bool withBody;
};

class Carried : public SplineTest, public ::testing::WithParamInterface<CarriedCase> {};

TEST_P(Carried, FollowsAPathThatIsAChildOfAMovingObject) {
    SceneObject& bus = world->createObject("Bus");
    SplinePath& p = path({{1.5f, 0, 3}, {3, 0, 3}, {5, 0, 1}}, false, &bus.transform);
    SplineFollower& f = walker(&p);
    if (GetParam().withBody) {
        auto* rb = f.object().addComponent<RigidBody>();
        rb->isKinematic = true;
    }
    float last = 0;
    for (int i = 0; i < 100; ++i) {
        // The bus drives off and turns while the passenger walks.
        bus.transform.setPosition({0.1f * float(i), 0, 0.05f * float(i)});
        bus.transform.setEulerAngles({0, float(i), 0});
        tick();
        // The bus's own motion must not count as walking: progress is measured along the path.
        EXPECT_NEAR(f.distance - last, f.speed * kStep, 1e-4f);
        last = f.distance;
        ASSERT_TRUE(near(f.transform().position(), p.evaluate(f.distance), 1e-4f)) << "tick " << i;
    }
    // It went with the bus, not where the path was at the start.
    Vec3 unmoved = Vec3(1.5f, 0, 3) + glm::normalize(Vec3(1.5f, 0, 0)) * f.distance;
    EXPECT_GT(glm::distance(f.transform().position(), unmoved), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Spline, Carried,
                         ::testing::Values(CarriedCase{"ByTransform", false}, CarriedCase{"ByKinematicBody", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplineTest, FollowerWithoutAPathDoesNothing) {
    SplineFollower& f = walker(nullptr);
    f.transform().setPosition({1, 2, 3});
    tick(20);
    EXPECT_EQ(f.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(f.distance, 0.0f);
    // The path goes away under a walking follower: it stops where it is.
    SplinePath& p = path({{0, 0, 0}, {0, 0, 10}});
    f.setPath(&p);
    tick(20);
    // 20 ticks cover 0.56 m, which shows it was walking before the path goes.
    EXPECT_GT(f.transform().position().z, 0.5f);
    world->destroy(p.object());
    tick(); // gone at the end of this frame
    // Taken after the tick that removes the path, since the follower may still have moved during
    // it.
    Vec3 at = f.transform().position();
    tick(20);
    EXPECT_EQ(f.transform().position(), at);
}

TEST_F(SplineTest, DestroyingTheFollowerStopsIt) {
    SplinePath& p = path({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& f = walker(&p);
    // Kept before the component is destroyed, because f must not be used afterwards while its
    // object lives on.
    SceneObject& walkerObj = f.object();
    tick(30);
    world->destroy(f);
    tick();
    Vec3 at = walkerObj.transform.position();
    EXPECT_EQ(walkerObj.getComponent<SplineFollower>(), nullptr);
    tick(30);
    EXPECT_EQ(walkerObj.transform.position(), at);
}

TEST_F(SplineTest, SetPathStartsAgainFromTheBeginning) {
    SplinePath& a = path({{0, 0, 0}, {0, 0, 1}});
    SplinePath& b = path({{5, 0, 0}, {5, 0, 10}});
    SplineFollower& f = walker(&a);
    // 2.8 m of walking on a path of 1 m, so the follower has reached the end.
    tick(100);
    ASSERT_TRUE(f.finished());
    f.setPath(&b);
    EXPECT_FALSE(f.finished());
    EXPECT_EQ(f.distance, 0.0f);
    tick();
    EXPECT_TRUE(near(f.transform().position(), {5, 0, f.speed * kStep}, 1e-4f));
}

TEST_F(SplineTest, PathsAndWalkersComeFromSceneData) {
    // The loader has to know the type names "SplinePath" and "SplineFollower" before it reads the
    // scene below.
    registerSplineTypes();
    auto& scenes = world->scenes();
    scenes.setBuildOrder({"Stop"});
    scenes.addSceneSource("Stop", nlohmann::json::parse(R"({ "objects": [
        { "name": "Kerb", "id": "kerb", "position": [2, 0, 0],
          "components": [ { "type": "SplinePath", "points": [[0, 0, 0], [0, 0, 4], [0, 0, 8]], "closed": false } ] },
        { "name": "Walker", "components": [
            { "type": "SplineFollower", "spline": "#kerb", "speed": 2, "endBehavior": 1,
              "rotateYOnly": false, "useRigidBody": false, "distance": 7 } ] } ] })"));
    ASSERT_TRUE(scenes.loadNow("Stop")) << scenes.lastError();
    auto* f = world->find("Walker")->getComponent<SplineFollower>();
    ASSERT_NE(f, nullptr);
    auto* kerb = world->find("Kerb")->getComponent<SplinePath>();
    // "#kerb" refers to the object by its id, and the reference ends up at that object's path
    // component.
    EXPECT_EQ(f->spline.get(), kerb);
    EXPECT_EQ(kerb->points.size(), 3u);
    EXPECT_FALSE(kerb->closed);
    EXPECT_EQ(f->speed, 2.0f);
    EXPECT_EQ(f->endBehavior, SplineFollower::EndBehavior::PingPong);
    EXPECT_FALSE(f->rotateYOnly);
    EXPECT_FALSE(f->useRigidBody);
    // The starting distance from the data must survive the linking of the path, unlike setPath(),
    // which goes back to 0.
    EXPECT_EQ(f->distance, 7.0f);
    tick(75); // 2 m/s for 1.5 s from 7 m: to the end at 8 m and back to 6 m
    EXPECT_EQ(f->direction(), -1);
    EXPECT_NEAR(f->distance, 6, 1e-3f);
    // The walker has no position in the data; x = 2 comes from the kerb object that holds the
    // path.
    EXPECT_TRUE(near(f->transform().position(), {2, 0, 6}, 1e-3f));
}

// pose() is evaluate() and tangent() at once: the same numbers to the last bit, on
// open and closed paths, in a moved, turned and scaled parent, past the ends, on a
// straight leg, a cusp and paths too short to have a direction.
TEST_F(SplineTest, PoseIsExactlyEvaluateAndTangent) {
    SceneObject& parent = world->createObject("Parent");
    parent.transform.setLocalPosition({3, -1, 7});
    // Turned on all three axes and scaled unevenly, so a direction handled differently by pose()
    // and tangent() would show.
    parent.transform.setLocalEulerAngles({10, 35, -5});
    parent.transform.setLocalScale({2, 1, 0.5f});
    struct Case {
        const char* what;
        SplinePath* p;
    };
    const Case cases[] = {
        {"open", &path({{0, 0, 0}, {4, 0, 1}, {6, 2, 5}, {2, 0, 9}})},
        {"closed", &path(circle(5, 8), true)},
        {"in a parent", &path({{0, 0, 0}, {3, 1, 4}, {8, 0, 4}}, false, &parent.transform)},
        {"straight", &path({{0, 0, 0}, {0, 0, 10}})},
        {"cusp", &path({{0, 0, 0}, {5, 0, 0}, {0, 0, 0}})},
        {"one point", &path({{1, 2, 3}})},
        {"no points", &path({})},
    };
    for (const Case& c : cases) {
        float len = c.p->length();
        // Covers before the start, both ends and just inside them, the middle, where the cusp
        // turns back, and past the end. For paths of zero length several of these fall together at
        // or near 0.
        for (float d : {-3.0f, 0.0f, 0.01f, 0.37f * len, 0.5f * len, len - 0.01f, len, len + 4}) {
            Vec3 pos, dir;
            c.p->pose(d, pos, dir);
            EXPECT_EQ(pos, c.p->evaluate(d)) << c.what << " at " << d;
            EXPECT_EQ(dir, c.p->tangent(d)) << c.what << " at " << d;
        }
    }
}


// Where a path puts something, worked out from scratch the slow way: the arc length
// table (64 samples a segment), the sample a distance falls in, one Newton step in
// it, the curve at the parameter found.
Vec3 placeFromScratch(const std::vector<Vec3>& p, bool closed, float d, std::vector<float>* sampleDistances) {
    // Needs at least two points. If sampleDistances is given, it receives the arc length at each
    // sample. Results are compared for exact equality, so regrouping the sums in here can change
    // the last bit and fail the test.
    int n = int(p.size()), segs = closed ? n : n - 1;
    // Control points beyond the ends: a closed path wraps, so -1 with 8 points is point 7, and an
    // open one mirrors its neighbour, so (1, 0, 1) followed by (1, 0, 7) gets (1, 0, -5) before
    // it.
    auto ctrl = [&](int i) {
        if (closed) return p[size_t(((i % n) + n) % n)];
        if (i < 0) return 2.0f * p[0] - p[1];
        if (i >= n) return 2.0f * p[size_t(n - 1)] - p[size_t(n - 2)];
        return p[size_t(i)];
    };
    // Splits a curve parameter into a segment and the fraction s within it. The very end, u =
    // segs, belongs to the last segment with s = 1 and not to a segment past it.
    auto piece = [&](float u, float& s) {
        u = std::clamp(u, 0.0f, float(segs));
        int i = std::min(int(std::floor(u)), segs - 1);
        s = u - float(i);
        return i;
    };
    auto at = [&](float u) {
        float s;
        int i = piece(u, s);
        return glm::catmullRom(ctrl(i - 1), ctrl(i), ctrl(i + 1), ctrl(i + 2), s);
    };
    // Derivative of the Catmull-Rom curve with respect to u, whose length is the distance covered
    // per unit of u.
    auto slope = [&](float u) {
        float s;
        int i = piece(u, s);
        Vec3 p0 = ctrl(i - 1), p1 = ctrl(i), p2 = ctrl(i + 1), p3 = ctrl(i + 2);
        return 0.5f * ((p2 - p0) + 2.0f * s * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                       3.0f * s * s * (-p0 + 3.0f * p1 - 3.0f * p2 + p3));
    };
    std::vector<float> len{0};
    Vec3 prev = at(0);
    for (int j = 1; j <= segs * 64; ++j) {
        // Dividing by 64 is exact in binary, so sample parameters carry no rounding error.
        Vec3 q = at(float(j) / 64);
        len.push_back(len.back() + glm::length(q - prev));
        prev = q;
    }
    if (sampleDistances) *sampleDistances = len;
    float total = len.back();
    if (closed) {
        // fmod keeps the sign of d, so a negative distance needs one lap added to land in range.
        d = std::fmod(d, total);
        if (d < 0) d += total;
    } else {
        d = std::clamp(d, 0.0f, total);
    }
    size_t idx = size_t(std::upper_bound(len.begin(), len.end(), d) - len.begin());
    // upper_bound finds the first sample beyond d, and the one before it starts the interval. The
    // clamp keeps d = total in the last interval, where no sample lies beyond it.
    idx = std::clamp<size_t>(idx, 1, len.size() - 1) - 1;
    float a = len[idx], b = len[idx + 1];
    // Two samples at the same distance, as on a stretch of no length, would otherwise divide by
    // zero.
    float t = b > a ? (d - a) / (b - a) : 0.0f;
    float u0 = float(idx) / 64, u = (float(idx) + std::clamp(t, 0.0f, 1.0f)) / 64;
    // Distance reached by the first guess, taking the straight line from the interval's start as
    // the arc.
    float along = a + glm::length(at(u) - at(u0));
    float speed = glm::length(slope(u));
    // Moves the guess by the distance still missing over the speed there. The step is skipped
    // where the curve all but stops, and is held inside the interval so it cannot jump to another
    // sample.
    if (speed > 1e-6f) u = std::clamp(u + (d - along) / speed, u0, float(idx + 1) / 64);
    return at(u);
}

// The path keeps its curve's pieces and the points of its samples between asks;
// what it gives is what working it all out afresh gives, to the last bit, at every
// sample's distance and either side of it, past the ends and round a closed path.
TEST_F(SplineTest, PlacesAreThoseWorkedOutFromScratch) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        bool closed;
    };
    const Case cases[] = {
        {"open", {{0, 0, 0}, {4, 0, 1}, {6, 2, 5}, {2, 0, 9}, {-3, 1, 12}}, false},
        {"closed", circle(5, 8), true},
        {"two points", {{1, 0, 1}, {1, 0, 7}}, false},
        {"uneven", {{0, 0, 0}, {0.2f, 0, 0}, {9, 0, 0.5f}, {9.1f, 3, 0.5f}}, false},
    };
    for (const Case& c : cases) {
        SplinePath& p = path(c.points, c.closed);
        std::vector<float> samples;
        // Called only for its table of sample distances; the place it returns is not used.
        placeFromScratch(c.points, c.closed, 0, &samples);
        // Before the start, past the end, and two laps and 0.7 m on, which an open path clamps and
        // a closed one wraps.
        std::vector<float> ds{-2, samples.back() + 3, 2 * samples.back() + 0.7f};
        // The neighbouring floats check which interval is chosen at a boundary: just below a
        // sample belongs to the interval before it, the sample itself to the one after. The extra
        // 0.013 gives a place away from the boundary.
        for (float s : samples)
            for (float d : {s, std::nextafter(s, -1e9f), std::nextafter(s, 1e9f), s + 0.013f}) ds.push_back(d);
        for (float d : ds) {
            Vec3 want = placeFromScratch(c.points, c.closed, d, nullptr);
            Vec3 pos, dir;
            p.pose(d, pos, dir);
            // Stops at the first mismatch, as one wrong table entry could otherwise report
            // hundreds of distances.
            ASSERT_EQ(pos, want) << c.what << " at " << d;
            ASSERT_EQ(p.evaluate(d), want) << c.what << " at " << d;
        }
    }
}

} // namespace
} // namespace bl
