// Transforms: world pose through parents, reparenting that keeps the world pose,
// children by index and lookup by path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WorldFixture.h"

namespace bl::testing {
namespace {

using Log = HookLog;

::testing::AssertionResult near(Vec3 got, Vec3 want, float eps = 1e-4f) {
    // A NaN in either vector makes the comparison false, so it ends in a failure and not in a
    // pass.
    if (glm::length(got - want) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// Same rotation (q and -q are the same).
::testing::AssertionResult sameRotation(Quat got, Quat want) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so a
    // slack of 1e-4 lets through a difference of about 1.6 degrees. It means nothing for
    // quaternions of another length.
    if (std::fabs(std::fabs(glm::dot(got, want)) - 1.0f) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: (" << got.w << ", " << got.x << ", " << got.y << ", "
                                         << got.z << ") vs (" << want.w << ", " << want.x << ", " << want.y << ", "
                                         << want.z << ")";
}

class TransformTest : public WorldFixture {
protected:
    Transform& make(const char* name, Transform* parent = nullptr) { return world.createObject(name, parent).transform; }
};

// One parent pose and one child position, with angles in degrees. The reparenting cases leave
// childWorld empty, as that test compares with the pose measured beforehand.
struct PoseCase {
    const char* name;
    Vec3 parentPos, parentEuler, parentScale, childLocal, childWorld;
};

// gtest finds this by argument type and prints the case's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class TransformWorldPosition : public TransformTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(TransformWorldPosition, FollowsTheParentsPositionRotationAndScale) {
    const PoseCase& c = GetParam();
    Transform& p = make("P");
    p.setLocalPosition(c.parentPos);
    p.setLocalEulerAngles(c.parentEuler);
    p.setLocalScale(c.parentScale);
    Transform& k = make("K", &p);
    k.setLocalPosition(c.childLocal);
    EXPECT_TRUE(near(k.position(), c.childWorld));
    // transformPoint has to agree with where the child really is, and inverseTransformPoint has to
    // undo it. The inverse exists because no case has a zero in its scale.
    EXPECT_TRUE(near(p.transformPoint(c.childLocal), c.childWorld));
    EXPECT_TRUE(near(p.inverseTransformPoint(c.childWorld), c.childLocal));

    k.setPosition({5, 6, 7}); // world space in, local derived
    EXPECT_TRUE(near(k.position(), {5, 6, 7}));
}

// A yaw of +90 turns +x to -z and +z to +x; a pitch of +90 turns +z to -y.
INSTANTIATE_TEST_SUITE_P(
    Transform, TransformWorldPosition,
    ::testing::Values(PoseCase{"Translated", {10, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {11, 2, 3}},
                      PoseCase{"Yawed", {10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {10, 0, -1}},
                      PoseCase{"YawedForward", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 2}, {2, 0, 0}},
                      PoseCase{"Pitched", {0, 5, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 4, 0}},
                      PoseCase{"Scaled", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
                      PoseCase{"YawedAndScaled", {1, 0, 0}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {1, 0, -2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, RotationComposesThroughEveryAncestor) {
    Transform& g = make("G");
    g.setLocalPosition({0, 0, 10});
    g.setLocalEulerAngles({0, 90, 0});
    Transform& p = make("P", &g);
    p.setLocalPosition({0, 0, 1});
    p.setLocalEulerAngles({0, 90, 0});
    Transform& k = make("K", &p);
    k.setLocalPosition({0, 0, 1});
    k.setLocalEulerAngles({0, -45, 0});

    // G's yaw of 90 turns P's local +z into world +x, so P sits one unit along x from (0, 0, 10).
    EXPECT_TRUE(near(p.position(), {1, 0, 10}));
    // G and P together make a yaw of 180, so K's local +z points along world -z: from z = 10 to z
    // = 9.
    EXPECT_TRUE(near(k.position(), {1, 0, 9}));
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(near(k.forward(), {h, 0, -h})) << "yaw 90 + 90 - 45 = 135";
    EXPECT_TRUE(near(k.up(), {0, 1, 0}));
    EXPECT_NEAR(k.eulerAngles().y, 135.0f, 1e-3f);

    Quat want = eulerDegrees({0, 30, 0});
    k.setRotation(want);
    EXPECT_TRUE(sameRotation(k.rotation(), want));
    // The parents already turn by 180, so a world yaw of 30 leaves 30 - 180 = -150 for the local
    // rotation.
    EXPECT_TRUE(sameRotation(k.localRotation(), eulerDegrees({0, -150, 0})));
}

// The parent scales in these cases are uniform. A non-uniform one over a turned child would need a
// shear, which a position, a rotation and a scale cannot hold.
class TransformKeepsWorldPose : public TransformTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(TransformKeepsWorldPose, WhenReparentedAndUnparented) {
    const PoseCase& c = GetParam();
    Transform& p = make("P");
    p.setLocalPosition(c.parentPos);
    p.setLocalEulerAngles(c.parentEuler);
    p.setLocalScale(c.parentScale);
    Transform& k = make("K");
    k.setLocalPosition(c.childLocal);
    k.setLocalEulerAngles({10, 20, 30});
    // Taken while K is a root. Forward and up together pin down the whole rotation, since forward
    // alone would miss a roll.
    const Vec3 pos = k.position(), fwd = k.forward(), up = k.up();

    k.setParent(&p);
    EXPECT_EQ(k.parent(), &p);
    EXPECT_TRUE(near(k.position(), pos));
    EXPECT_TRUE(near(k.forward(), fwd));
    EXPECT_TRUE(near(k.up(), up));

    k.setParent(nullptr);
    EXPECT_EQ(k.parent(), nullptr);
    EXPECT_EQ(p.childCount(), 0);
    EXPECT_TRUE(near(k.position(), pos));
    EXPECT_TRUE(near(k.forward(), fwd));

    // Without keeping the world pose the local pose stays as it was.
    const Vec3 local = k.localPosition();
    // With false only the parent changes, so K jumps in the world: in the Translated case local
    // (1, 2, 3) ends up at (11, 2, 3).
    k.setParent(&p, false);
    EXPECT_TRUE(near(k.localPosition(), local));
    EXPECT_TRUE(near(k.position(), p.transformPoint(local)));
}

INSTANTIATE_TEST_SUITE_P(
    Transform, TransformKeepsWorldPose,
    ::testing::Values(PoseCase{"Translated", {10, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {}},
                      PoseCase{"Rotated", {-3, 2, 5}, {30, 60, 10}, {1, 1, 1}, {1, 2, 3}, {}},
                      PoseCase{"UniformlyScaled", {0, 1, 0}, {0, 45, 0}, {2, 2, 2}, {4, 0, -1}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, ChildrenAreAddressedByIndexInOrder) {
    Transform& p = make("P");
    Transform& a = make("A", &p);
    Transform& b = make("B", &p);
    Transform& c = make("C", &p);
    ASSERT_EQ(p.childCount(), 3);
    EXPECT_EQ(p.child(0), &a);
    EXPECT_EQ(p.child(1), &b);
    EXPECT_EQ(p.child(2), &c);
    // An index past the end or below zero gives null, so a caller may probe without checking
    // childCount first.
    EXPECT_EQ(p.child(3), nullptr);
    EXPECT_EQ(p.child(-1), nullptr);
    EXPECT_EQ(c.siblingIndex(), 2);

    // Taking B out closes the gap, and C moves from index 2 to 1.
    b.setParent(nullptr);
    EXPECT_EQ(p.childCount(), 2);
    EXPECT_EQ(p.child(1), &c);
    EXPECT_EQ(c.siblingIndex(), 1);
    b.setParent(&p);
    EXPECT_EQ(p.child(2), &b) << "a new child goes last";

    // Before this the order is A, C, B, so with A gone C has to become the first child.
    world.destroyImmediate(a.object());
    EXPECT_EQ(p.childCount(), 2);
    EXPECT_EQ(p.child(0), &c);
    EXPECT_TRUE(c.isChildOf(p));
    EXPECT_EQ(c.root(), &p);
}

TEST_F(TransformTest, FindsDescendantsByPath) {
    Transform& root = make("Root");
    Transform& a = make("A", &root);
    Transform& b = make("B", &a);
    Transform& c = make("C", &b);
    Transform& sameName = make("B", &root);
    // Each part of a path goes down exactly one level by name. So "C" finds nothing from Root
    // although a C lies deeper, "B" means Root's own child and not the one under A, an empty path
    // is the transform itself, and the leading slash of "/A" matches no child.
    struct Case {
        const char* path;
        Transform* want;
    } cases[] = {
        {"A", &a}, {"A/B", &b}, {"A/B/C", &c}, {"B", &sameName}, {"", &root},
        {"C", nullptr}, {"A/C", nullptr}, {"A/B/C/D", nullptr}, {"X/B", nullptr}, {"/A", nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(root.find(k.path), k.want) << "'" << k.path << "'";
    EXPECT_EQ(a.find("B/C"), &c) << "relative to the transform asked";
}

TEST_F(TransformTest, ReparentingThatWouldMakeACycleIsRefused) {
    Transform& a = make("A");
    Transform& b = make("B", &a);
    Transform& c = make("C", &b);
    // C is a grandchild of A, so accepting this would close a ring A, B, C, and a walk up the
    // parents would not end. The call is refused without touching A's parent, and the same goes
    // for a transform made its own parent.
    a.setParent(&c);
    EXPECT_EQ(a.parent(), nullptr);
    a.setParent(&a);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(c.root(), &a);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
    Transform& p = make("P");
    // The parent is turned and moved, so lookAt has to turn a world direction into a local
    // rotation. With an unturned parent a mix-up of the two would go unseen.
    p.setLocalEulerAngles({0, 70, 20});
    p.setLocalPosition({4, 0, 0});
    Transform& k = make("K", &p);
    k.setLocalPosition({0, 1, 0});
    // Straight up and straight down included: the up hint is then useless.
    for (Vec3 offset : {Vec3(0, 0, 10), Vec3(-5, 3, 2), Vec3(10, 1, -3), Vec3(0, 5, 0), Vec3(0, -5, 0)}) {
        Vec3 want = glm::normalize(offset);
        // The target is given relative to K's world position, so the wanted forward is just the
        // normalised offset.
        k.lookAt(k.position() + offset);
        EXPECT_TRUE(near(k.forward(), want)) << "towards " << offset.x << ", " << offset.y << ", " << offset.z;
        // A unit length also rules out NaN, which crossing a vertical direction with a vertical up
        // hint and normalising the zero result would give.
        EXPECT_NEAR(glm::length(k.rotation()), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(k.forward(), k.up()), 0.0f, 1e-4f);
    }
    Transform& top = make("Top");
    // The same without a parent and from the origin. (0, 0, -5) is straight behind the default
    // forward of +z, a half turn.
    for (Vec3 target : {Vec3(0, 5, 0), Vec3(0, -5, 0), Vec3(0, 0, -5)}) {
        top.lookAt(target);
        EXPECT_TRUE(near(top.forward(), glm::normalize(target))) << "from the origin to " << target.y << ", " << target.z;
        EXPECT_NEAR(glm::length(top.rotation()), 1.0f, 1e-4f);
    }
}

TEST_F(TransformTest, LocalEulerAnglesRoundTrip) {
    // The angles are expected back between 0 and 360, so 270 may not return as -90. The pitches
    // stay clear of 90, where yaw and roll describe the same turn and could not be told apart.
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(350, 45, 5), Vec3(80, 100, 0), Vec3(0, 0, 359)}) {
        Transform& t = make("T");
        t.setLocalEulerAngles(e);
        EXPECT_TRUE(near(t.localEulerAngles(), e, 1e-2f));
        EXPECT_TRUE(sameRotation(eulerDegrees(t.localEulerAngles()), t.localRotation()));
    }
}

// Reparenting changes whether an object is active in the hierarchy and which
// scene it belongs to.
TEST_F(TransformTest, ReparentingFollowsTheNewParentsActivityAndScene) {
    SceneObject& off = spawn("Off");
    off.setActive(false);
    SceneObject& on = spawn("On");
    world.dontDestroyOnLoad(on);
    SceneObject& k = spawn("K");
    // Empties the hook log, so that the lists compared below hold only what the reparenting
    // caused.
    take();

    // K's own active flag is not touched. It goes inactive because of the parent above it, and its
    // onDisable has to run once.
    k.transform.setParent(&off.transform);
    EXPECT_FALSE(k.activeInHierarchy());
    EXPECT_EQ(take(), (Log{"K:onDisable"}));
    // Under an active parent K comes alive again, and it also moves into the scene that On was put
    // in by dontDestroyOnLoad.
    k.transform.setParent(&on.transform);
    EXPECT_TRUE(k.activeInHierarchy());
    EXPECT_EQ(take(), (Log{"K:onEnable"}));
    EXPECT_EQ(k.sceneId(), kSurvivingScene);
}

// The local matrix is remembered between asks: every change of position, rotation
// or scale, through a parent too, gives what a fresh transform with the same values
// gives, bit for bit (0 and -0 are different bits and may give different matrices).
TEST_F(TransformTest, RememberedMatricesFollowEveryChange) {
    Transform& root = make("Root");
    Transform& child = make("Child", &root);
    // A new object has nothing remembered, so its matrix can only come from the values copied into
    // it.
    auto fresh = [&](const Transform& t) {
        Transform& f = make("Fresh");
        f.setLocalPosition(t.localPosition());
        f.setLocalRotation(t.localRotation());
        f.setLocalScale(t.localScale());
        return f.localMatrix();
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes are applied in this order and pile up, so each one starts from the pose the ones
    // before it left.
    const Change changes[] = {
        {"position", [&] { root.setLocalPosition({1, 2, 3}); }},
        {"rotation", [&] { root.setLocalEulerAngles({0, 90, 0}); }},
        {"scale", [&] { root.setLocalScale({2, 2, 2}); }},
        {"child position", [&] { child.setLocalPosition({0, 0, 4}); }},
        {"child set in world", [&] { child.setPosition({5, 5, 5}); }},
        {"negative zero", [&] { child.setLocalPosition({-0.0f, 0, 4}); }},
        {"back to zero", [&] { child.setLocalPosition({0, 0, 4}); }},
        {"child rotated", [&] { child.rotate({1, 0, 0}, 30); }},
    };
    for (const Change& c : changes) {
        (void)root.worldMatrix(), (void)child.worldMatrix(); // remembered before the change
        c.apply();
        EXPECT_EQ(root.localMatrix(), fresh(root)) << c.what;
        EXPECT_EQ(child.localMatrix(), fresh(child)) << c.what;
        EXPECT_EQ(child.worldMatrix(), fresh(root) * fresh(child)) << c.what;
        EXPECT_TRUE(near(child.position(), Vec3(fresh(root) * glm::vec4(child.localPosition(), 1)))) << c.what;
    }
}


// World matrices, their inverses and world rotations are kept between asks: after
// every kind of change anywhere in the chain they are what working them out afresh
// from the local poses gives, to the bit.
TEST_F(TransformTest, KeptWorldPosesFollowEveryChangeInTheChain) {
    Transform& root = make("Root");
    Transform& mid = make("Mid", &root);
    Transform& leaf = make("Leaf", &mid);
    Transform& other = make("Other");
    root.setLocalPosition({1, 2, 3});
    mid.setLocalEulerAngles({0, 30, 10});
    mid.setLocalScale({2, 1, 0.5f});
    leaf.setLocalPosition({0, 1, 4});
    other.setLocalEulerAngles({20, 0, 0});
    // The chain's product from its root down, as the transforms did it before they kept anything.
    auto worldOf = [](const Transform& t) {
        // Collected from the leaf up and multiplied from the root down. Float products depend on
        // how they are grouped, so any other order could differ in the last bits and fail the
        // exact comparison.
        std::vector<const Transform*> chain;
        for (const Transform* x = &t; x; x = x->parent()) chain.push_back(x);
        glm::mat4 m = chain.back()->localMatrix();
        Quat q = chain.back()->localRotation();
        // The test lowers i before the body runs: a chain of three visits 1 and then 0, and a lone
        // root visits nothing, with no unsigned wrap inside the body.
        for (size_t i = chain.size() - 1; i-- > 0;) {
            m = m * chain[i]->localMatrix();
            q = q * chain[i]->localRotation();
        }
        return std::make_pair(m, q);
    };
    // Compares bytes, so 0 and -0 differ here. Both arguments have to be of one type, since sizeof
    // a bytes are read from each.
    auto bits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters, as later entries rely on earlier ones: "that root turned" only reaches
    // Mid and Leaf because the entry before hung Mid under Other.
    const Change changes[] = {
        {"nothing", [] {}},
        {"root moved", [&] { root.setLocalPosition({-4, 0, 2}); }},
        {"root turned", [&] { root.setLocalEulerAngles({0, 45, 0}); }},
        {"middle scaled", [&] { mid.setLocalScale({1, 3, 1}); }},
        {"leaf set in world", [&] { leaf.setPosition({7, 1, -2}); }},
        {"leaf turned in world", [&] { leaf.setRotation(eulerDegrees({5, 60, 0})); }},
        {"middle under another root, world kept", [&] { mid.setParent(&other, true); }},
        {"that root turned", [&] { other.setLocalEulerAngles({0, 0, 35}); }},
        {"middle back, local kept", [&] { mid.setParent(&root, false); }},
        {"leaf straight under the root", [&] { leaf.setParent(&root, true); }},
        {"leaf on its own", [&] { leaf.setParent(nullptr, true); }},
        {"leaf under the middle again", [&] { leaf.setParent(&mid, false); }},
        {"root written with the same pose", [&] { root.setLocalPosition(root.localPosition()); }},
        {"middle looks at a point", [&] { mid.lookAt({10, 0, 10}); }},
    };
    for (const Change& c : changes) {
        // Asks all four for everything first, so that each has a kept value that could go stale.
        // Without this an update that forgets to drop a value would go unnoticed.
        for (Transform* t : {&root, &mid, &leaf, &other}) // kept from before the change
            (void)t->worldMatrix(), (void)t->rotation(), (void)t->inverseTransformPoint({1, 1, 1});
        c.apply();
        for (Transform* t : {&root, &mid, &leaf, &other}) {
            auto [m, q] = worldOf(*t);
            SCOPED_TRACE(std::string(c.what) + ": " + t->object().name);
            EXPECT_TRUE(bits(t->worldMatrix(), m));
            EXPECT_TRUE(bits(t->rotation(), q));
            EXPECT_TRUE(bits(t->inverseTransformPoint({1, 2, 3}), Vec3(glm::inverse(m) * glm::vec4(1, 2, 3, 1))));
            if (t->parent()) {
                auto [pm, pq] = worldOf(*t->parent());
                // With a parent, the position is the parent's world matrix applied to the local
                // position, which need not equal the last column of the product bit for bit.
                EXPECT_TRUE(bits(t->position(), Vec3(pm * glm::vec4(t->localPosition(), 1))));
            }
        }
    }
    // A parent taken away with its world: what hung on it is on its own again.
    world.destroyImmediate(mid.object());
    (void)root.worldMatrix();
    // Written after Mid was destroyed from under it. Root has no parent, so its world matrix has
    // to be its new local one.
    root.setLocalPosition({0, 9, 0});
    EXPECT_TRUE(bits(root.worldMatrix(), root.localMatrix()));
}

// eulerDegrees skips the sine and cosine of zero turns: every result is still the
// one glm's three turns give, bit for bit (signs of zero included).
TEST(MathTest, EulerDegreesIsExactlyTheProductOfThreeTurns) {
    // Roll is applied first, then pitch, then yaw, as the rightmost factor acts first.
    auto reference = [](Vec3 d) {
        Vec3 r = glm::radians(d);
        return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
               glm::angleAxis(r.z, Vec3(0, 0, 1));
    };
    // Both zeros, and values so small that they are nearly zero but may not be taken for it, then
    // right angles, full turns and large angles. With four rolls that is 17 * 17 * 4 = 1156
    // combinations.
    const float values[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.5f, -7.25f, 45, 90, -90, 180, 181, 270, 359.9f, 360,
                            -360, 720.5f, 1e6f};
    for (float x : values)
        for (float y : values)
            for (float z : {0.0f, -0.0f, 30.0f, -200.0f}) {
                Vec3 d(x, y, z);
                Quat got = eulerDegrees(d), want = reference(d);
                // memcmp and not ==, since == would let 0 pass for -0. ASSERT stops at the first
                // mismatch instead of printing hundreds.
                ASSERT_EQ(std::memcmp(&got, &want, sizeof(Quat)), 0)
                    << "(" << x << ", " << y << ", " << z << "): got " << got.w << " " << got.x << " " << got.y
                    << " " << got.z << ", want " << want.w << " " << want.x << " " << want.y << " " << want.z;
            }
}

// What a watcher hears: each kind of write that changes the pose (or the parent),
// once until it rearms; writes that leave the pose equal (-0 is 0) are not news,
// though the number written is kept as written.
struct Watcher : TransformWatcher {
    // The pointers are for comparing only: an entry in gone must not be followed once its
    // transform has been destroyed.
    std::vector<const Transform*> moved, gone;
    void transformMoved(Transform& t) override { moved.push_back(&t); }
    void transformGone(Transform& t) override { gone.push_back(&t); }
};

TEST_F(TransformTest, WatchersHearOfEveryMoveOnceUntilTheyRearm) {
    Transform& root = make("Root");
    Transform& other = make("Other");
    Transform& t = make("T", &root);
    Watcher w;
    t.watch(&w);
    struct Write {
        const char* what;
        std::function<void()> apply;
        // Whether the watcher is to be told of this write.
        bool news;
    };
    // Run in order on one transform, so "the same position again" is only the same because of the
    // entry before it.
    const Write writes[] = {
        {"local position", [&] { t.setLocalPosition({1, 2, 3}); }, true},
        {"the same position again", [&] { t.setLocalPosition({1, 2, 3}); }, false},
        {"local rotation", [&] { t.setLocalRotation(eulerDegrees({0, 90, 0})); }, true},
        {"the same rotation again", [&] { t.setLocalEulerAngles({0, 90, 0}); }, false},
        {"local scale", [&] { t.setLocalScale({2, 1, 1}); }, true},
        {"x to zero", [&] { t.setLocalPosition({0, 2, 3}); }, true},
        {"x to negative zero", [&] { t.setLocalPosition({-0.0f, 2, 3}); }, false},
        {"world position", [&] { t.setPosition({7, 7, 7}); }, true},
        {"world rotation", [&] { t.setRotation(eulerDegrees({10, 0, 0})); }, true},
        {"translated", [&] { t.translate({0, 1, 0}); }, true},
        {"rotated", [&] { t.rotate({0, 1, 0}, 15); }, true},
        {"turned to look", [&] { t.lookAt({100, 0, 0}); }, true},
        {"local euler angles", [&] { t.setLocalEulerAngles({0, 0, 30}); }, true},
        {"another parent, local pose kept", [&] { t.setParent(&other, false); }, true},
        {"another parent, world pose kept", [&] { t.setParent(&root, true); }, true},
        {"the same parent again", [&] { t.setParent(&root, true); }, false},
        {"a parent moves (its own watchers hear)", [&] { root.setLocalPosition({0, 9, 0}); }, false},
        {"told by hand", [&] { t.markMoved(); }, true},
    };
    for (const Write& x : writes) {
        w.moved.clear();
        x.apply();
        // Exactly one call, also for writes such as lookAt or setPosition that work out a local
        // value from a world one.
        EXPECT_EQ(w.moved.size(), x.news ? 1u : 0u) << x.what;
        // A write that was no news leaves the watcher armed, so there is nothing to rearm.
        if (!x.news) continue;
        Vec3 was = t.localPosition(); // moves away and back, not rearmed
        t.setLocalPosition(was + Vec3(1, 0, 0));
        t.setLocalPosition(was);
        EXPECT_EQ(w.moved.size(), 1u) << x.what << ": told again before rearming";
        // From here the next real change is told again. Without it the remaining entries that
        // expect news would see none.
        t.rearm();
    }
    t.setLocalPosition({-0.0f, 0, 0});
    EXPECT_TRUE(std::signbit(t.localPosition().x)) << "the number written is kept";

    Transform& doomed = make("Doomed");
    doomed.watch(&w);
    world.destroyImmediate(doomed.object());
    // One watcher can serve several transforms: w still watches T while it hears of the end of
    // Doomed.
    ASSERT_EQ(w.gone.size(), 1u);
    EXPECT_EQ(w.gone[0], &doomed);
    // w is a local and goes before the fixture's world does. Left attached, T would tell a dead
    // watcher when the world is torn down.
    t.watch(nullptr);
}

} // namespace
} // namespace bl::testing
