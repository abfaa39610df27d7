// Handles to objects and components: valid until the end of the frame of the
// destroy, empty after it, and never aliasing a newer object, not even in a new world.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "WorldFixture.h"

namespace bl::testing {
namespace {

class HandleTest : public WorldFixture {};

TEST_F(HandleTest, RefsStayValidUntilTheEndOfTheFrameOfTheDestroyAndReadEmptyAfter) {
    SceneObject& a = spawn("A");
    SceneObject& kid = spawn("Kid", {}, &a.transform);
    Ref<SceneObject> obj = a;
    Ref<SceneObject> child = kid;
    Ref<Recorder> comp = &rec(a);
    Ref<Component> base = comp;
    Ref<Recorder> childComp = &rec(kid);
    world.frame(kFrame);

    world.destroy(a);
    EXPECT_EQ(obj.get(), &a);
    EXPECT_EQ(comp.get(), &rec(a));
    EXPECT_EQ(base.get(), static_cast<Component*>(&rec(a)));
    EXPECT_TRUE(child);
    EXPECT_TRUE(childComp);

    world.frame(kFrame);
    for (bool alive : {bool(obj), bool(child), bool(comp), bool(base), bool(childComp)}) EXPECT_FALSE(alive);
    EXPECT_TRUE(obj == nullptr);
    EXPECT_EQ(comp.get(), nullptr);
    EXPECT_EQ(comp.operator->(), nullptr);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(HandleTest, DestroyImmediateEmptiesRefsAtOnce) {
    SceneObject& a = spawn("A");
    Ref<SceneObject> child = spawn("Kid", {}, &a.transform);
    Ref<SceneObject> obj = a;
    Ref<Recorder> comp = &rec(a);
    world.destroyImmediate(a);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(child);
    EXPECT_FALSE(comp);
}

TEST_F(HandleTest, AComponentRefEmptiesWhileItsObjectRefStays) {
    SceneObject& a = spawn("A");
    Ref<SceneObject> obj = a;
    Ref<Recorder> comp = &rec(a);
    world.destroy(rec(a));
    EXPECT_TRUE(comp);
    world.frame(kFrame);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(obj);
    EXPECT_EQ(a.getComponent<Recorder>(), nullptr);
}

// Freed slots are reused; an old handle to the slot must not reach the new tenant.
TEST_F(HandleTest, AReusedSlotDoesNotReviveOldRefs) {
    std::vector<Ref<SceneObject>> oldObjs;
    std::vector<Ref<Recorder>> oldComps;
    bool reused = false;
    for (int round = 0; round < 5; ++round) {
        SceneObject& o = spawn("O");
        for (auto& r : oldObjs) {
            EXPECT_FALSE(r) << "round " << round;
            reused |= r.handle().index == o.handle().index;
        }
        for (auto& r : oldComps) EXPECT_FALSE(r) << "round " << round;
        oldObjs.push_back(o);
        oldComps.push_back(&rec(o));
        world.destroy(o);
        world.frame(kFrame);
    }
    EXPECT_TRUE(reused) << "the slots were meant to be reused";
    Ref<SceneObject> fresh = spawn("Fresh");
    EXPECT_TRUE(fresh);
    for (auto& r : oldObjs) EXPECT_NE(r.get(), fresh.get());
}

TEST_F(HandleTest, NullAndForgedHandlesResolveToNothing) {
    SceneObject& a = spawn("A");
    Handle h = a.handle();
    EXPECT_FALSE(Ref<SceneObject>());
    EXPECT_FALSE(Ref<SceneObject>(nullptr));
    EXPECT_FALSE(Ref<SceneObject>::fromHandle({h.index, 0}));
    EXPECT_FALSE(Ref<SceneObject>::fromHandle({h.index, h.gen + 1}));
    EXPECT_FALSE(Ref<SceneObject>::fromHandle({h.index + 1000, h.gen}));
    EXPECT_EQ(Ref<SceneObject>::fromHandle(h).get(), &a);
    EXPECT_FALSE(Ref<Recorder>::fromHandle(h)) << "an object handle is not a component handle";
}

// The class-wide instance fields game code keeps outlive worlds.
TEST(HandleAcrossWorlds, ARefFromAWorldThatIsGoneNeverResolvesInANewOne) {
    Ref<SceneObject> kept;
    Ref<Recorder> keptComp;
    {
        World first;
        for (int i = 0; i < 4; ++i) {
            SceneObject& o = first.createObject("O");
            keptComp = o.addComponent<Recorder>();
            kept = o;
        }
        ASSERT_TRUE(kept);
    }
    EXPECT_FALSE(World::exists());
    EXPECT_FALSE(kept);
    World second;
    std::vector<SceneObject*> made;
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = second.createObject("O");
        o.addComponent<Recorder>();
        made.push_back(&o);
    }
    EXPECT_EQ(made.back()->handle().index, kept.handle().index) << "same slot, new generation";
    EXPECT_FALSE(kept);
    EXPECT_FALSE(keptComp);
}

Routine waitOneSecond(bool& done) {
    co_await WaitForSeconds{1};
    done = true;
}

// Replacing a world in place builds the new one before the old one goes.
TEST(HandleAcrossWorlds, AWorldReplacedInPlaceIsTheCurrentOne) {
    auto w = std::make_unique<World>();
    Ref<SceneObject> kept = w->createObject("Old");
    w = std::make_unique<World>();
    ASSERT_TRUE(World::exists());
    EXPECT_EQ(&World::current(), w.get());
    EXPECT_FALSE(kept);

    Registry::get().add<Recorder>("Recorder");
    auto* r = w->createObject("New").addComponent<Recorder>();
    bool done = false;
    r->startRoutine(waitOneSecond(done));
    for (int i = 0; i < 61; ++i) w->frame(kFrame);
    EXPECT_TRUE(done);
    w.reset();
    EXPECT_FALSE(World::exists());
}

TEST(HandleAcrossWorlds, WorldsEndingInAnyOrderLeaveTheRightOneCurrent) {
    {
        World outer;
        {
            World inner;
            EXPECT_EQ(&World::current(), &inner);
        }
        EXPECT_EQ(&World::current(), &outer);
    }
    EXPECT_FALSE(World::exists());

    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    auto c = std::make_unique<World>();
    b.reset(); // from the middle
    EXPECT_EQ(&World::current(), c.get());
    c.reset();
    EXPECT_EQ(&World::current(), a.get());
    a.reset();
    EXPECT_FALSE(World::exists());
}

} // namespace
} // namespace bl::testing

namespace bl::testing {
namespace {

// getComponent keeps its last answers until a component comes or goes: every answer
// is still the one a walk over the components gives, through adds, destroys (at the
// end of the frame and at once), lookups of a base type, of a type not there, and
// of more types than it keeps.
struct Base : Component {};
struct Left : Base {};
struct Right : Base {};
struct Lone : Component {};

TEST_F(HandleTest, KeptComponentLookUpsAreTheWalksAnswers) {
    auto walk = [](const SceneObject& o, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return static_cast<T*>(nullptr);
    };
    // Each type asked twice running (the second answer is a kept one).
    auto same = [&](const SceneObject& o, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(o.getComponent<T>(), walk(o, tag)) << typeid(T).name();
    };
    auto check = [&](const SceneObject& o) {
        same(o, static_cast<Base*>(nullptr));
        same(o, static_cast<Left*>(nullptr));
        same(o, static_cast<Right*>(nullptr));
        same(o, static_cast<Lone*>(nullptr));
        same(o, static_cast<Recorder*>(nullptr));
        same(o, static_cast<Component*>(nullptr));
    };
    // The two kept answers made just before a change are asked for right after it.
    auto around = [&](const SceneObject& o, const char* what, const std::function<void()>& change) {
        SCOPED_TRACE(what);
        (void)o.getComponent<Base>();
        (void)o.getComponent<Right>();
        change();
        same(o, static_cast<Right*>(nullptr));
        same(o, static_cast<Base*>(nullptr));
        check(o);
    };
    SceneObject& a = spawn("A");
    check(a);
    Right* r = nullptr;
    Left* l = nullptr;
    around(a, "a right one added", [&] { r = a.addComponent<Right>(); });
    around(a, "a left one after it", [&] { l = a.addComponent<Left>(); });
    around(a, "the right one to go at the end of the frame", [&] { world.destroy(*r); });
    around(a, "the right one gone", [&] { world.frame(kFrame); });
    around(a, "two more", [&] {
        a.addComponent<Lone>();
        a.addComponent<Right>();
    });
    around(a, "the left one gone", [&] {
        world.destroy(*l);
        world.frame(kFrame);
    });
    // Another object, perhaps in the freed one's place, asks afresh.
    world.destroyImmediate(a);
    SceneObject& b = spawn("B");
    check(b);
    around(b, "a left one on the new object", [&] { b.addComponent<Left>(); });
}

} // namespace
} // namespace bl::testing
