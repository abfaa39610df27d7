// The order of the engine hooks for one object and across objects, including
// objects made, destroyed, deactivated and reactivated in the middle of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "WorldFixture.h"

namespace bl::testing {
namespace {

using Log = HookLog;

// Adds nothing to the fixture. The parameterized suites below derive from it so that they share
// its world, its spawn() and its hook log.
class LifecycleTest : public WorldFixture {};

// Waits before it notes, so starting it logs nothing by itself; the first entry comes when a later
// frame resumes it. The loop has no end of its own and keeps a reference to the recorder, so it
// may only be resumed while that recorder exists.
Routine noteEveryFrame(Recorder& r) {
    for (;;) {
        co_await NextFrame{};
        r.note("routine");
    }
}

// Each take() hands over what was logged since the one before, so every comparison covers exactly
// one stretch of time. The start entry belongs to the first frame only; the second frame has the
// three ticks alone.
TEST_F(LifecycleTest, OneObjectFromCreationToDestruction) {
    SceneObject& a = spawn("A");
    EXPECT_EQ(take(), (Log{"A:awake", "A:onEnable"})); // creation step runs at once

    world.frame(kStepFrame); // frames one physics step long: one fixedUpdate each
    EXPECT_EQ(take(), (Log{"A:start", "A:fixedUpdate", "A:update", "A:lateUpdate"}));
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:fixedUpdate", "A:update", "A:lateUpdate"}));

    // Asked for between frames, the destruction waits for the end of the next frame, but the ticks
    // stop at the call: that frame logs only the two closing hooks.
    world.destroy(a);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:onDisable", "A:onDestroy"}));
    // One more frame would show a hook that ran twice or a tick that still reached the freed
    // object.
    world.frame(kStepFrame);
    EXPECT_EQ(take(), Log{});
}

// Every slot of a frame: hooks, routines, delayed calls and systems, and the
// destruction at its end.
TEST_F(LifecycleTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
    // The world belongs to the fixture and outlives this local, so the system has to be taken out
    // again before the test returns.
    RecordingSystem sys;
    world.addSystem(&sys);
    // Captured by reference all the way into the lateUpdate hook, which reads the value of the
    // moment: it does nothing in frame 1 and destroys the object in frame 2.
    int frame = 0;
    // The callback gets the recorder before the object wakes. Hooks for awake have to be set here,
    // because after spawn() returns awake has already run.
    spawn("A", [&](Recorder& r) {
        r.on["awake"] = [](Recorder& self) {
            self.startRoutine(noteEveryFrame(self));
            // The first call is due after 0.01 s and the next ones a fixed step apart. With frames
            // one step long, both frames are expected to log exactly one Ping.
            self.invokeRepeating("Ping", 0.01f, Clock::kFixedStep);
        };
        r.on["lateUpdate"] = [&](Recorder& self) {
            if (frame == 2) self.world().destroy(self.object());
        };
    });
    take();

    frame = 1;
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:start", "A:fixedUpdate", "system:fixedStep", "A:update", "A:routine", "A:Ping",
                           "system:frameStep", "A:lateUpdate", "system:lateStep"}));
    frame = 2;
    // The object is destroyed in its own lateUpdate, yet system:lateStep still comes before
    // onDisable and onDestroy: the destruction waits until every step of the frame is done.
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:fixedUpdate", "system:fixedStep", "A:update", "A:routine", "A:Ping",
                           "system:frameStep", "A:lateUpdate", "system:lateStep", "A:onDisable", "A:onDestroy"}));
    world.removeSystem(&sys);
}

TEST_F(LifecycleTest, ObjectsRunEachStepInCreationOrder) {
    spawn("A");
    spawn("B");
    spawn("C");
    EXPECT_EQ(take(), (Log{"A:awake", "A:onEnable", "B:awake", "B:onEnable", "C:awake", "C:onEnable"}));
    // The order is step by step, not object by object: all three starts come before the first
    // fixedUpdate, and so on. Code in one object's update can rely on every other object's
    // fixedUpdate of that frame being over.
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:start", "B:start", "C:start", "A:fixedUpdate", "B:fixedUpdate", "C:fixedUpdate",
                           "A:update", "B:update", "C:update", "A:lateUpdate", "B:lateUpdate", "C:lateUpdate"}));
}

// An object made during a step wakes at once, but gets no tick of any kind until
// its first-frame step at the start of the next frame.
class LifecycleCreatedDuringStep : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LifecycleCreatedDuringStep, StartsNextFrameAndIsNotTickedInTheSamePass) {
    const std::string step = GetParam();
    spawn("A", [&](Recorder& r) {
        r.on[step] = [step](Recorder& self) {
            // The hook takes itself out so that it makes one B only. Left in place, an update hook
            // would make another B in the second frame and spoil the entries checked there.
            self.on.erase(step);
            self.world().createObject("B").addComponent<Recorder>();
        };
    });
    take();

    world.frame(kStepFrame);
    Log first = take();
    EXPECT_EQ(entriesOf(first, "B"), (Log{"awake", "onEnable"}));
    // The entry right after A's step has to be B's awake, which shows that B wakes inside the call
    // that makes it. A wake put off to the end of the pass would leave other entries in between or
    // come later. Both asserts keep the iterator from being read at the end of the log.
    auto at = std::find(first.begin(), first.end(), "A:" + step);
    ASSERT_NE(at, first.end());
    ASSERT_NE(at + 1, first.end());
    EXPECT_EQ(*(at + 1), "B:awake") << "B wakes during A's " << step;

    world.frame(kStepFrame);
    Log second = take();
    EXPECT_EQ(entriesOf(second, "B"), (Log{"start", "fixedUpdate", "update", "lateUpdate"}));
    ASSERT_FALSE(second.empty());
    // B's start comes before anything A does in the second frame, since the start step runs ahead
    // of the physics tick for all objects.
    EXPECT_EQ(second.front(), "B:start");
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleCreatedDuringStep, ::testing::Values("start", "fixedUpdate", "update", "lateUpdate"));

// One way of destroying an object in the middle of a pass: the killer's hook for the step destroys
// the victim, which may be the killer itself. The last field is the whole log expected for that
// frame, in order.
struct DestroyCase {
    const char* name;
    const char* killer;
    const char* step;
    const char* victim;
    Log frame;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the bytes of the struct.
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class LifecycleDestroyedDuringPass : public LifecycleTest, public ::testing::WithParamInterface<DestroyCase> {};

// The victim is skipped for the rest of the frame, stays until its end and gets
// onDisable and onDestroy after every other object's late tick.
TEST_P(LifecycleDestroyedDuringPass, IsSkippedForTheRestOfTheFrameAndDestroyedAtItsEnd) {
    const DestroyCase& c = GetParam();
    // Three objects leave room for a victim that comes before, at or after the killer in creation
    // order.
    for (const char* n : {"A", "B", "C"}) spawn(n);
    Ref<SceneObject> victim = world.find(c.victim);
    // Starts as true so that the test also fails if the killer's hook does not run at all.
    bool foundAfterCall = true;
    // Set after spawning, which is early enough: awake and onEnable are over, and the steps named
    // in the cases all belong to the frame that follows.
    rec(*world.find(c.killer)).on[c.step] = [&](Recorder& self) {
        self.world().destroy(*victim);
        foundAfterCall = self.world().find(c.victim) != nullptr;
    };
    take();

    world.frame(kStepFrame);
    EXPECT_EQ(take(), c.frame);
    EXPECT_FALSE(foundAfterCall) << "find() must not see an object being destroyed";
    // The reference reads as empty once the object is really gone, which has to be the case by the
    // time frame() returns.
    EXPECT_FALSE(victim);
}

// What the victim did before the call stays in the log. When C destroys A in update, A has already
// had its own update and loses only lateUpdate; when A destroys B in start, B has not started yet
// and logs nothing but onDisable and onDestroy.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, LifecycleDestroyedDuringPass,
    ::testing::Values(
        DestroyCase{"LaterObjectInUpdate", "A", "update", "B",
                    {"A:start", "B:start", "C:start", "A:fixedUpdate", "B:fixedUpdate", "C:fixedUpdate", "A:update",
                     "C:update", "A:lateUpdate", "C:lateUpdate", "B:onDisable", "B:onDestroy"}},
        DestroyCase{"EarlierObjectInUpdate", "C", "update", "A",
                    {"A:start", "B:start", "C:start", "A:fixedUpdate", "B:fixedUpdate", "C:fixedUpdate", "A:update",
                     "B:update", "C:update", "B:lateUpdate", "C:lateUpdate", "A:onDisable", "A:onDestroy"}},
        DestroyCase{"ItselfInFixedUpdate", "B", "fixedUpdate", "B",
                    {"A:start", "B:start", "C:start", "A:fixedUpdate", "B:fixedUpdate", "C:fixedUpdate", "A:update",
                     "C:update", "A:lateUpdate", "C:lateUpdate", "B:onDisable", "B:onDestroy"}},
        DestroyCase{"LaterObjectBeforeItsStart", "A", "start", "B",
                    {"A:start", "C:start", "A:fixedUpdate", "C:fixedUpdate", "A:update", "C:update", "A:lateUpdate",
                     "C:lateUpdate", "B:onDisable", "B:onDestroy"}},
        DestroyCase{"ItselfInLateUpdate", "A", "lateUpdate", "A",
                    {"A:start", "B:start", "C:start", "A:fixedUpdate", "B:fixedUpdate", "C:fixedUpdate", "A:update",
                     "B:update", "C:update", "A:lateUpdate", "B:lateUpdate", "C:lateUpdate", "A:onDisable",
                     "A:onDestroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Destroying a parent destroys its children: they are skipped from the call on too.
TEST_F(LifecycleTest, DestroyingAParentDuringAPassSkipsItsChildren) {
    // A is made first, so its update runs before those of P and K. Both have had start and
    // fixedUpdate by then and miss update and lateUpdate.
    SceneObject& a = spawn("A");
    SceneObject& p = spawn("P");
    spawn("K", {}, &p.transform);
    bool childFound = true;
    rec(a).on["update"] = [&](Recorder& self) {
        self.world().destroy(p);
        childFound = self.world().find("K") != nullptr;
    };
    take();

    world.frame(kStepFrame);
    Log l = take();
    EXPECT_EQ(entriesOf(l, "K"), (Log{"start", "fixedUpdate", "onDisable", "onDestroy"}));
    EXPECT_EQ(entriesOf(l, "P"), (Log{"start", "fixedUpdate", "onDisable", "onDestroy"}));
    EXPECT_FALSE(childFound);
    // Only A is left: the child has been freed together with its parent.
    EXPECT_EQ(world.objectCount(), 1u);
}

// The common guard in awake: an object that removes itself before it ever runs.
class LifecycleDestroyInAwake : public LifecycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LifecycleDestroyInAwake, NeverStartsOrTicksAndIsGoneAtTheEndOfTheFrame) {
    const bool duringUpdate = GetParam();
    Ref<SceneObject> made;
    auto make = [&] {
        // D wakes inside spawn(), so the destruction has been asked for before spawn() returns.
        // The object itself lasts until the end of the frame, which is why a reference to it can
        // still be taken here.
        made = spawn("D", [](Recorder& r) { r.on["awake"] = [](Recorder& s) { s.world().destroy(s.object()); }; });
    };
    if (duringUpdate) {
        spawn("A", [&](Recorder& r) {
            r.on["update"] = [&](Recorder& self) {
                // Without this the second frame below would make another D, and the count of
                // onDestroy would no longer be 1.
                self.on.erase("update");
                make();
                EXPECT_EQ(self.world().find("D"), nullptr);
            };
        });
        world.frame(kStepFrame);
    } else {
        make();
        EXPECT_EQ(world.find("D"), nullptr);
        world.frame(kStepFrame);
    }
    EXPECT_FALSE(made) << "destroyed at the end of the frame of the call";
    // A further frame gives a late start, a stray tick or a second onDestroy the chance to show up
    // in the log.
    world.frame(kStepFrame);
    Log d = entriesOf(take(), "D");
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front(), "awake");
    EXPECT_EQ(d.back(), "onDestroy");
    EXPECT_EQ(countOf(d, "onDestroy"), 1);
    // Leaves open whether an object destroyed in awake is still enabled; it only asks that the two
    // hooks pair up, so none of each passes as well as one of each.
    EXPECT_EQ(countOf(d, "onEnable"), countOf(d, "onDisable"));
    for (const char* never : {"start", "fixedUpdate", "update", "lateUpdate"}) EXPECT_EQ(countOf(d, never), 0) << never;
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleDestroyInAwake, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MadeDuringUpdate" : "MadeBetweenFrames"; });

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsDescendantsAndReactivationOnlyEnables) {
    SceneObject& p = spawn("P");
    SceneObject& k = spawn("K", {}, &p.transform);
    spawn("G", {}, &k.transform);
    // Switched off before it wakes, so it logs nothing in the whole test. That keeps the expected
    // logs to P, K and G.
    SceneObject& off = spawn("Off", [](Recorder& r) { r.object().setActive(false); }, &p.transform);
    world.frame(kStepFrame);
    take();

    p.setActive(false);
    // Checked before any frame runs: the hooks are called inside setActive, parent first and then
    // down the hierarchy.
    EXPECT_EQ(take(), (Log{"P:onDisable", "K:onDisable", "G:onDisable"}));
    // The child's own switch is untouched; only its state in the hierarchy follows the parent.
    // This is what lets it come back by itself when the parent does.
    EXPECT_TRUE(k.activeSelf());
    EXPECT_FALSE(k.activeInHierarchy());
    EXPECT_FALSE(rec(k).isActiveAndEnabled());
    frames(3, kStepFrame);
    EXPECT_EQ(take(), Log{});

    p.setActive(true);
    // No awake and no start here or in the frame after: both happen once in an object's life.
    EXPECT_EQ(take(), (Log{"P:onEnable", "K:onEnable", "G:onEnable"}));
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"P:fixedUpdate", "K:fixedUpdate", "G:fixedUpdate", "P:update", "K:update", "G:update",
                           "P:lateUpdate", "K:lateUpdate", "G:lateUpdate"}));
    EXPECT_FALSE(off.activeInHierarchy()) << "a child switched off itself stays off";
}

TEST_F(LifecycleTest, AnObjectInactiveFromTheStartWakesOnItsFirstActivation) {
    SceneObject& x = spawn("X", [](Recorder& r) { r.object().setActive(false); });
    // Even awake is held back while the object is inactive, so two whole frames leave the log
    // empty.
    frames(2, kStepFrame);
    EXPECT_EQ(take(), Log{});

    x.setActive(true);
    EXPECT_EQ(take(), (Log{"X:awake", "X:onEnable"}));
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"X:start", "X:fixedUpdate", "X:update", "X:lateUpdate"}));
    // Switching off and on between two frames is not cancelled out: both hooks run, and start does
    // not come again.
    x.setActive(false);
    x.setActive(true);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"X:onDisable", "X:onEnable", "X:fixedUpdate", "X:update", "X:lateUpdate"}));
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsTicksAndEnablingDoesNotStartItAgain) {
    Recorder& r = rec(spawn("A"));
    world.frame(kStepFrame);
    take();
    r.setEnabled(false);
    frames(2, kStepFrame);
    EXPECT_EQ(take(), (Log{"A:onDisable"}));
    r.setEnabled(true);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:onEnable", "A:fixedUpdate", "A:update", "A:lateUpdate"}));
}

TEST_F(LifecycleTest, AComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    Recorder& r = rec(spawn("A"));
    // The object is awake by now, so only start is still owed. It is not lost but waits for the
    // first frame in which the component is enabled.
    r.setEnabled(false);
    frames(2, kStepFrame);
    EXPECT_EQ(take(), (Log{"A:awake", "A:onEnable", "A:onDisable"}));
    EXPECT_FALSE(r.started());
    r.setEnabled(true);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"A:onEnable", "A:start", "A:fixedUpdate", "A:update", "A:lateUpdate"}));
}

TEST_F(LifecycleTest, AnObjectDeactivatedDuringAPassIsSkippedAtOnce) {
    spawn("A", [](Recorder& r) {
        // B is looked up when the hook runs, not when it is set, so it does not matter that B is
        // made after A.
        r.on["update"] = [](Recorder& self) { self.world().find("B")->setActive(false); };
    });
    spawn("B");
    spawn("C");
    take();
    world.frame(kStepFrame);
    Log l = take();
    // Three starts and three physics ticks make the first six entries; the size is checked before
    // the iterator is moved past them.
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(Log(l.begin() + 6, l.end()), // after the starts and physics ticks
              (Log{"A:update", "B:onDisable", "C:update", "A:lateUpdate", "C:lateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingOnlyAComponentKeepsTheObjectTicking) {
    // The object is staged so that both recorders can be labelled and hooked before it wakes; two
    // components on one object could not be told apart by the object's name.
    SceneObject& o = world.createStaged("O", world.scenes().activeSceneId());
    Recorder* first = o.addComponent<Recorder>();
    Recorder* second = o.addComponent<Recorder>();
    first->label = "R1";
    second->label = "R2";
    first->on["update"] = [second](Recorder& self) {
        // The second recorder is freed at the end of this frame. If the hook stayed, the next
        // update would pass a dead pointer to destroy().
        self.on.erase("update");
        self.world().destroy(*second);
    };
    world.activateStaged(o);
    Ref<Recorder> gone = second;
    take();

    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"R1:start", "R2:start", "R1:fixedUpdate", "R2:fixedUpdate", "R1:update", "R1:lateUpdate",
                           "R2:onDisable", "R2:onDestroy"}));
    EXPECT_FALSE(gone);
    EXPECT_EQ(o.getComponents<Recorder>().size(), 1u);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"R1:fixedUpdate", "R1:update", "R1:lateUpdate"}));
}

// onDestroy may destroy more; all of it goes at the end of the same frame.
TEST_F(LifecycleTest, DestroyCalledFromOnDestroyCompletesInTheSameFrame) {
    SceneObject& b = spawn("B");
    Ref<SceneObject> rb = b;
    // B gets all its ticks in that frame because its destruction is asked for only at the very
    // end, from A's onDestroy. The clean-up therefore has to pick up requests made while it is
    // running.
    SceneObject& a = spawn("A", [&](Recorder& r) { r.on["onDestroy"] = [&](Recorder& s) { s.world().destroy(b); }; });
    world.frame(kStepFrame);
    take();
    world.destroy(a);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"B:fixedUpdate", "B:update", "B:lateUpdate", "A:onDisable", "A:onDestroy", "B:onDisable",
                           "B:onDestroy"}));
    EXPECT_FALSE(rb);
}

// What a kept component look-up is checked against: every addition and every removal
// (once it happens, at the end of the frame) is a new number, never one another
// object of the process has had.
TEST_F(LifecycleTest, ComponentsVersionChangesWithEveryAdditionAndRemoval) {
    SceneObject& a = world.createObject("A");
    SceneObject& b = world.createObject("B");
    EXPECT_EQ(a.componentsVersion(), 0u) << "none yet";
    // Holds the numbers of both objects, so a number that b has had counts as used for a as well.
    std::vector<uint64_t> seen;
    struct Step {
        const char* what;
        std::function<void()> apply;
        bool changes;
    };
    // Filled in by the first step and used by later ones, so the steps only work in the order
    // listed. It stays valid until the last step ends the frame.
    Recorder* first = nullptr;
    const Step steps[] = {
        {"one added", [&] { first = a.addComponent<Recorder>(); }, true},
        {"another added", [&] { a.addComponent<Recorder>(); }, true},
        {"a frame with nothing new", [&] { frames(1); }, false},
        {"another object's addition", [&] { b.addComponent<Recorder>(); }, false},
        {"disabled", [&] { first->setEnabled(false); }, false},
        {"destroy asked", [&] { world.destroy(*first); }, false},
        {"the frame ends", [&] { frames(1); }, true},
    };
    for (const Step& s : steps) {
        uint64_t before = a.componentsVersion();
        s.apply();
        uint64_t after = a.componentsVersion();
        EXPECT_EQ(after != before, s.changes) << s.what;
        // A changed number has to be new. After the first step the list holds a's new number and
        // b's 0; the removal at the end must match neither those nor anything added since.
        if (after != before) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), after), 0) << s.what << ": a number seen before";
            seen.push_back(after);
        }
        seen.push_back(b.componentsVersion());
    }
    EXPECT_EQ(a.components().size(), 1u);
}

} // namespace
} // namespace bl::testing

namespace bl::testing {
namespace {

// A system the world makes and owns; it notes what is left when it is freed.
struct OwnedSystem : System {
    explicit OwnedSystem(World& w) : world(w) { ++alive; }
    // Reads the world while that is being torn down, which works only because the systems go after
    // the objects. The result goes into a static, as the system itself is gone when the test
    // looks.
    ~OwnedSystem() override {
        --alive;
        objectsLeftAtEnd = world.objectCount();
    }
    void frameStep() override { ++steps; }
    World& world;
    int steps = 0;
    static inline int alive = 0;
    // Starts at a value the test does not expect, so a destructor that did not run cannot pass for
    // a count of 0.
    static inline size_t objectsLeftAtEnd = 99;
};
// Only there to be a second type for the lookups.
struct OtherSystem : System {
    explicit OtherSystem(World&) {}
};

TEST(WorldSystems, TheWorldMakesOneOfEachTypeAndFreesThemAfterItsObjects) {
    // Held by pointer so that the test can end the world itself and still look at the statics
    // afterwards.
    auto w = std::make_unique<World>();
    EXPECT_EQ(w->findSystem<OwnedSystem>(), nullptr);
    OwnedSystem& s = w->system<OwnedSystem>();
    EXPECT_EQ(&w->system<OwnedSystem>(), &s);
    EXPECT_EQ(w->findSystem<OwnedSystem>(), &s);
    EXPECT_EQ(w->findSystem<OtherSystem>(), nullptr) << "a lookup by type, not the first system";
    w->system<OtherSystem>();
    EXPECT_EQ(w->findSystem<OwnedSystem>(), &s);
    {
        World second;
        EXPECT_EQ(second.findSystem<OwnedSystem>(), nullptr) << "each world has its own";
    }
    w->createObject("A");
    w->createObject("B");
    w->frame(1.0f / 60);
    // One step for one frame also shows that the repeated calls to system() did not add the system
    // twice.
    EXPECT_EQ(s.steps, 1);
    EXPECT_EQ(OwnedSystem::alive, 1);
    // The reference s is dead from here on, so the remaining checks read statics only.
    w.reset();
    EXPECT_EQ(OwnedSystem::alive, 0);
    EXPECT_EQ(OwnedSystem::objectsLeftAtEnd, 0u);
}

} // namespace
} // namespace bl::testing
