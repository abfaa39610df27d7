// Routines (coroutines resumed by the world) and delayed calls by method name:
// when they resume, how they nest, and that they end with their object.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "WorldFixture.h"

namespace bl::testing {
namespace {

using Log = HookLog;

// Drives a world frame by frame and compares what its objects log with the exact order expected of
// routines and delayed calls. The coroutines below write notes through a Recorder and hold a Guard
// whose flag shows when their frame is destroyed. Their locals live in that frame, so a set flag
// means the routine is gone for good. They take flags and counters by reference, so these must
// outlive the routine. Tests start a routine or call, advance frames, take the log, then check
// flags and counts. The same end cases serve routines and delayed calls alike.
class RoutineTest : public WorldFixture {
protected:
    Recorder& make(const char* name = "A") {
        Recorder& r = rec(spawn(name));
        // Drops what creating the object logged, so a test's first take() holds only what the test
        // caused.
        take();
        return r;
    }
    // The log so far without the physics ticks, which come in five frames of six.
    Log takeTicks() {
        Log l = take();
        // Matches by suffix, so the ticks of whichever object logged them go, and exact
        // comparisons don't depend on where in the physics cycle a frame falls.
        std::erase_if(l, [](const std::string& e) { return e.ends_with(":fixedUpdate"); });
        return l;
    }
};

// There is no wait after the last step, so "end" comes in the same resume: n = 2 gives begin at
// the start, step1 one frame later, then step2 and end together.
Routine steps(Recorder& r, int n) {
    r.note("begin");
    for (int i = 1; i <= n; ++i) {
        co_await NextFrame{};
        r.note("step" + std::to_string(i));
    }
    r.note("end");
}

// Never ends by itself, so gone can turn true only when something destroys the suspended frame.
// resumed counts the waits it got past.
Routine guarded(bool& gone, int& resumed) {
    Guard g(&gone);
    for (;;) {
        co_await NextFrame{};
        ++resumed;
    }
}

// With frames at 0 the loop body never runs, and the routine begins and ends without suspending.
Routine inner(Recorder& r, bool& innerGone, int frames) {
    Guard g(&innerGone);
    r.note("inner:begin");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    r.note("inner:end");
}

Routine outer(Recorder& r, bool& outerGone, bool& innerGone, int frames) {
    Guard g(&outerGone);
    r.note("outer:begin");
    // The inner routine is a temporary of this expression, and its flag is separate from the outer
    // one so that tests can tell which frame went first.
    co_await inner(r, innerGone, frames);
    r.note("outer:after");
    co_await NextFrame{};
    r.note("outer:end");
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOncePerFrameAfterTheUpdates) {
    Recorder& r = make();
    r.startRoutine(steps(r, 2));
    EXPECT_EQ(take(), (Log{"A:begin"}));
    world.frame(kFrame);
    // Routines resume between update and lateUpdate. The first frame also carries the object's
    // start.
    EXPECT_EQ(takeTicks(), (Log{"A:start", "A:update", "A:step1", "A:lateUpdate"}));
    world.frame(kFrame);
    EXPECT_EQ(takeTicks(), (Log{"A:update", "A:step2", "A:end", "A:lateUpdate"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineStartedDuringUpdateWaitsForTheNextFrame) {
    Recorder& r = make();
    r.on["update"] = [](Recorder& self) {
        // Without this the handler would start a further routine on the next update, and the
        // second frame would log another "begin".
        self.on.erase("update");
        // The start comes before this frame's routines are resumed, yet step1 must not appear
        // until the next frame. Only the part up to the first wait runs here.
        self.startRoutine(steps(self, 1));
    };
    world.frame(kFrame);
    EXPECT_EQ(takeTicks(), (Log{"A:start", "A:update", "A:begin", "A:lateUpdate"}));
    world.frame(kFrame);
    EXPECT_EQ(takeTicks(), (Log{"A:update", "A:step1", "A:end", "A:lateUpdate"}));
}

// The awaiting routine resumes in the same frame the awaited one ends.
TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    Recorder& r = make();
    r.on["update"] = [](Recorder& self) { self.note("tick"); };
    bool outerGone = false, innerGone = false;
    // With two frames of waiting, frame 1 only moves inner to its second wait and logs nothing.
    // Frame 2 ends inner, and outer goes on to its own wait. Frame 3 ends outer.
    r.startRoutine(outer(r, outerGone, innerGone, 2));
    EXPECT_EQ(take(), (Log{"A:outer:begin", "A:inner:begin"}));
    world.frame(kFrame);
    EXPECT_EQ(entriesOf(takeTicks(), "A"), (Log{"start", "update", "tick", "lateUpdate"}));
    world.frame(kFrame);
    EXPECT_EQ(entriesOf(takeTicks(), "A"), (Log{"update", "tick", "inner:end", "outer:after", "lateUpdate"}));
    EXPECT_TRUE(innerGone) << "the awaited routine's frame goes as soon as it has ended";
    EXPECT_FALSE(outerGone);
    world.frame(kFrame);
    EXPECT_EQ(entriesOf(takeTicks(), "A"), (Log{"update", "tick", "outer:end", "lateUpdate"}));
    EXPECT_TRUE(outerGone);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineThatNeverWaitsContinuesAtOnce) {
    Recorder& r = make();
    bool outerGone = false, innerGone = false;
    r.startRoutine(outer(r, outerGone, innerGone, 0));
    // Nothing suspends until outer's own wait, so both routines run this far inside startRoutine,
    // before a single frame has passed.
    EXPECT_EQ(take(), (Log{"A:outer:begin", "A:inner:begin", "A:inner:end", "A:outer:after"}));
    EXPECT_TRUE(innerGone);
    world.frame(kFrame);
    EXPECT_EQ(countOf(take(), "A:outer:end"), 1);
}

// Depths 0 to 3 each await the next one, and only the deepest waits for frames. depth indexes
// gone, so it must stay below the array's size.
Routine nest(Recorder& r, int depth, std::array<bool, 4>& gone) {
    Guard g(&gone[size_t(depth)]);
    if (depth + 1 < int(gone.size())) co_await nest(r, depth + 1, gone);
    else {
        co_await NextFrame{};
        co_await NextFrame{};
    }
    r.note("back" + std::to_string(depth));
}

TEST_F(RoutineTest, DeeplyNestedRoutinesUnwindInnermostFirstInOneFrame) {
    Recorder& r = make();
    std::array<bool, 4> gone{};
    r.startRoutine(nest(r, 0, gone));
    // Uses up the first of the two waits at depth 3. The take() after it drops the start entry, so
    // the next frame's log begins with update.
    frames(1);
    take();
    world.frame(kFrame);
    EXPECT_EQ(takeTicks(), (Log{"A:update", "A:back3", "A:back2", "A:back1", "A:back0", "A:lateUpdate"}));
    for (size_t i = 0; i < gone.size(); ++i) EXPECT_TRUE(gone[i]) << i;
}

// One way of ending an object's routines or calls. end receives the child "A"; the parent cases
// reach "P" through its transform.
struct EndCase {
    const char* name;
    std::function<void(World&, SceneObject& owner)> end;
    bool atOnce; // the routine's frame is gone right at the call
};

// GoogleTest finds this by argument lookup, so it must stay in EndCase's namespace. Without it a
// parameter would be printed as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RoutineEnds : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

// The routine's locals are destroyed (nested ones too) and it never resumes again,
// not even when the object comes back.
TEST_P(RoutineEnds, WithItsObject) {
    const EndCase& c = GetParam();
    SceneObject& parent = spawn("P");
    SceneObject& o = spawn("A", {}, &parent.transform);
    Recorder& r = rec(o);
    bool gone = false, outerGone = false, innerGone = false;
    int resumed = 0;
    r.startRoutine(guarded(gone, resumed));
    // A hundred waits keep inner suspended when the end comes after two frames, so the nested
    // frame has to be destroyed from its middle.
    r.startRoutine(outer(r, outerGone, innerGone, 100));
    frames(2);
    ASSERT_EQ(resumed, 2);

    // Tells later whether the object survived. It must be taken before the call, since o may refer
    // to a destroyed object afterwards.
    Ref<SceneObject> obj = o;
    c.end(world, o);
    // Deferred ways of ending are only checked after the next frame; the others must have
    // destroyed the frames before the call returned.
    if (c.atOnce) {
        EXPECT_TRUE(gone);
        EXPECT_TRUE(outerGone);
        EXPECT_TRUE(innerGone);
    }
    frames(1);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(outerGone);
    EXPECT_TRUE(innerGone);
    EXPECT_EQ(resumed, 2) << "no resume after the call";
    EXPECT_EQ(world.routineCount(), 0u);
    // True when only the component was destroyed or when the object or its parent was switched
    // off.
    if (obj) {
        // Either of the two may be the one switched off, so both are turned on again.
        parent.setActive(true);
        obj->setActive(true);
        frames(3);
        EXPECT_EQ(resumed, 2) << "reactivation does not bring routines back";
    }
}

// The last argument turns each case's name into the test's name suffix, so the names must be
// unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Routine, RoutineEnds,
    ::testing::Values(EndCase{"Destroy", [](World& w, SceneObject& o) { w.destroy(o); }, false},
                      EndCase{"DestroyParent", [](World& w, SceneObject& o) { w.destroy(o.transform.parent()->object()); },
                              false},
                      EndCase{"DestroyImmediate", [](World& w, SceneObject& o) { w.destroyImmediate(o); }, true},
                      EndCase{"DestroyComponent", [](World& w, SceneObject& o) { w.destroy(*o.getComponent<Recorder>()); },
                              false},
                      EndCase{"Deactivate", [](World&, SceneObject& o) { o.setActive(false); }, true},
                      EndCase{"DeactivateParent", [](World&, SceneObject& o) { o.transform.parent()->object().setActive(false); },
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

// Destroyed in update, in the very frame its wait is over: it must not resume.
TEST_F(RoutineTest, DoesNotResumeAfterItsObjectWasDestroyedEarlierInTheFrame) {
    Recorder& r = make();
    bool gone = false;
    int resumed = 0;
    r.startRoutine(guarded(gone, resumed));
    frames(1);
    ASSERT_EQ(resumed, 1);
    // Set only after one normal resume, so the destroy falls in a frame where the routine is due.
    // Update runs before the routines, hence the count must stay at 1.
    r.on["update"] = [](Recorder& self) { self.world().destroy(self.object()); };
    frames(1);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(gone);
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
    Recorder& r = make();
    bool goneA = false, goneB = false;
    int a = 0, b = 0;
    // Two routines of the same function on one component, told apart only by their ids.
    RoutineId ida = r.startRoutine(guarded(goneA, a));
    RoutineId idb = r.startRoutine(guarded(goneB, b));
    EXPECT_NE(ida, idb);
    frames(2);
    r.stopRoutine(ida);
    EXPECT_TRUE(goneA);
    EXPECT_FALSE(goneB);
    frames(2);
    // a stops at its two frames while b gets two more: 2 + 2 = 4.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(world.routineCount(), 1u);

    Recorder& other = make("B");
    // An id works only through the component that started the routine. The next frame proves the
    // call had no effect, as b goes on from 4 to 5.
    other.stopRoutine(idb); // not its routine
    frames(1);
    EXPECT_EQ(b, 5);
    r.stopAllRoutines();
    EXPECT_TRUE(goneB);
    frames(1);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(world.routineCount(), 0u);
}

// self is a reference because the id is known only once startRoutine has returned. It is read
// after the first wait, when the caller has stored it.
Routine stopsItself(Recorder& r, RoutineId& self, bool& gone, bool& pastStop) {
    Guard g(&gone);
    co_await NextFrame{};
    r.stopRoutine(self);
    co_await NextFrame{};
    pastStop = true;
}

TEST_F(RoutineTest, ARoutineCanStopItself) {
    Recorder& r = make();
    RoutineId id = 0;
    bool gone = false, pastStop = false;
    // startRoutine runs the body only to its first wait, so the initial 0 in id is never used for
    // the stop.
    id = r.startRoutine(stopsItself(r, id, gone, pastStop));
    frames(3);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(pastStop);
    EXPECT_EQ(world.routineCount(), 0u);
}

Routine deactivatesOwnObject(Recorder& r, bool& gone, bool& pastWait) {
    Guard g(&gone);
    co_await NextFrame{};
    r.object().setActive(false);
    // Logged after the switch-off, so its presence in the log shows that the running routine was
    // not cut short.
    r.note("after setActive");
    co_await NextFrame{};
    pastWait = true;
}

// Shares pastWait with the inner routine, so the flag catches either one getting further than it
// may.
Routine deactivatesFromInside(Recorder& r, bool& outerGone, bool& innerGone, bool& pastWait) {
    Guard g(&outerGone);
    co_await deactivatesOwnObject(r, innerGone, pastWait);
    pastWait = true;
}

// The routine that switches its own object off keeps running until its next wait,
// then its frame goes; nothing is freed under it while it runs.
TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsCleanly) {
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "top level");
        Recorder& r = make(nested ? "N" : "T");
        // gone follows the routine that makes the setActive call in both rounds; outerGone belongs
        // to the extra level around it.
        bool gone = false, outerGone = false, pastWait = false;
        if (nested) r.startRoutine(deactivatesFromInside(r, outerGone, gone, pastWait));
        else r.startRoutine(deactivatesOwnObject(r, gone, pastWait));
        frames(1);
        EXPECT_EQ(countOf(take(), r.who() + ":after setActive"), 1);
        EXPECT_TRUE(gone);
        // In the top level round no outer routine exists, so its flag must still be false.
        EXPECT_EQ(outerGone, nested);
        frames(2);
        EXPECT_FALSE(pastWait);
        EXPECT_EQ(world.routineCount(), 0u);
        // Turning the object on again must not revive the suspended rest of the routine.
        r.object().setActive(true);
        frames(2);
        EXPECT_FALSE(pastWait);
    }
}

Routine destroysOwnObject(Recorder& r, bool& gone, bool& pastWait) {
    Guard g(&gone);
    co_await NextFrame{};
    r.world().destroy(r.object());
    co_await NextFrame{};
    pastWait = true;
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnObjectEndsWithIt) {
    Recorder& r = make();
    // Used in place of r at the end, because r no longer refers to a live component once the
    // destroy has been carried out.
    Ref<Recorder> ref = r;
    bool gone = false, pastWait = false;
    r.startRoutine(destroysOwnObject(r, gone, pastWait));
    frames(3);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(pastWait);
    EXPECT_FALSE(ref);
}

TEST_F(RoutineTest, ARoutineOnAnInactiveObjectDoesNotStart) {
    Recorder& r = make();
    r.object().setActive(false);
    bool gone = false;
    int resumed = 0;
    // An id of 0 is the answer for a refused start.
    EXPECT_EQ(r.startRoutine(guarded(gone, resumed)), 0u);
    EXPECT_EQ(world.routineCount(), 0u);
    EXPECT_TRUE(logged("inactive"));
    r.object().setActive(true);
    frames(3);
    EXPECT_EQ(resumed, 0) << "not kept for later either";
}

// Reads the caller's flag afresh at each check through the reference, so the test can change it
// between frames.
Routine until(Recorder& r, const bool& flag) {
    co_await WaitUntil{[&flag] { return flag; }};
    r.note("until");
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFirstFrameItsConditionHolds) {
    Recorder& r = make();
    bool flag = false;
    r.startRoutine(until(r, flag));
    frames(5);
    EXPECT_EQ(countOf(take(), "A:until"), 0);
    flag = true;
    world.frame(kFrame);
    EXPECT_EQ(takeTicks(), (Log{"A:update", "A:until", "A:lateUpdate"}));

    // Here the whole routine runs inside startRoutine, so the note is there without a frame.
    bool already = true;
    r.startRoutine(until(r, already));
    EXPECT_EQ(take(), (Log{"A:until"})) << "a condition that holds already does not wait";
}

TEST_F(RoutineTest, EndingTheWorldDestroysRoutineLocals) {
    bool gone = false;
    int resumed = 0;
    {
        // The world lives in an inner block because its end makes the Guard write to gone, which
        // must still exist at that moment.
        World w;
        auto* r = w.createObject("A").addComponent<Recorder>();
        r->startRoutine(guarded(gone, resumed));
        w.frame(kFrame);
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(resumed, 1);
}

// ---------------------------------------------------------------- delayed calls

class InvokeTest : public RoutineTest {};

TEST_F(InvokeTest, CallsTheMethodOnceWhenItsGameTimeHasComeAfterTheRoutines) {
    Recorder& r = make();
    r.invoke("Ping", 0.5f);
    EXPECT_TRUE(r.isInvoking("Ping"));
    EXPECT_TRUE(r.isInvoking());
    EXPECT_FALSE(r.isInvoking("Pong"));
    int calledAt = 0;
    Log callFrame;
    // At 60 frames a second, 0.5 s is frame 30. Running on to 40 leaves room to notice a second
    // call.
    for (int f = 1; f <= 40; ++f) {
        world.frame(kFrame);
        Log l = takeTicks();
        if (countOf(l, "A:Ping")) {
            EXPECT_EQ(calledAt, 0) << "called twice";
            calledAt = f;
            callFrame = entriesOf(l, "A");
        }
    }
    // One frame of slack, since adding up float frame times may reach 0.5 s slightly early or
    // late.
    EXPECT_NEAR(calledAt, 30, 1);
    EXPECT_EQ(callFrame, (Log{"update", "Ping", "lateUpdate"}));
    EXPECT_FALSE(r.isInvoking("Ping"));
    EXPECT_FALSE(r.isInvoking());
}

TEST_F(InvokeTest, RepeatingCallsComeEveryIntervalUntilCancelled) {
    Recorder& r = make();
    r.invokeRepeating("Ping", 0.25f, 0.5f);
    frames(126); // 2.1 s: calls at 0.25, 0.75, 1.25 and 1.75
    EXPECT_EQ(countOf(take(), "A:Ping"), 4);
    EXPECT_TRUE(r.isInvoking("Ping"));
    r.cancelInvoke("Ping");
    EXPECT_FALSE(r.isInvoking("Ping"));
    // Another second, in which the calls at 2.25 and 2.75 s would have come without the cancel.
    frames(60);
    EXPECT_EQ(countOf(take(), "A:Ping"), 0);
}

TEST_F(InvokeTest, CancellingByNameLeavesTheOtherCalls) {
    Recorder& r = make();
    r.invoke("Ping", 0.1f);
    r.invoke("Pong", 0.1f);
    r.cancelInvoke("Ping");
    EXPECT_FALSE(r.isInvoking("Ping"));
    EXPECT_TRUE(r.isInvoking("Pong"));
    // Twelve frames are 0.2 s, well past the 0.1 s delay of both calls.
    frames(12);
    Log l = take();
    EXPECT_EQ(countOf(l, "A:Ping"), 0);
    EXPECT_EQ(countOf(l, "A:Pong"), 1);

    r.invoke("Ping", 0.1f);
    r.invokeRepeating("Pong", 0.1f, 0.1f);
    Recorder& other = make("B");
    other.invoke("Ping", 0.1f);
    // Without a name it drops single and repeating calls alike, but only those of this component.
    r.cancelInvoke();
    EXPECT_FALSE(r.isInvoking());
    EXPECT_TRUE(other.isInvoking("Ping")) << "cancelling all of one component leaves the others";
    frames(30);
    l = take();
    EXPECT_EQ(countOf(l, "A:Ping") + countOf(l, "A:Pong"), 0);
    EXPECT_EQ(countOf(l, "B:Ping"), 1);
}

TEST_F(InvokeTest, ARepeatingCallCanCancelItselfFromInside) {
    Recorder& r = make();
    // The cancel happens while the call itself is running. With 0.05 s between calls, 30 frames
    // would otherwise bring about ten of them.
    r.on["Ping"] = [](Recorder& self) { self.cancelInvoke("Ping"); };
    r.invokeRepeating("Ping", 0, 0.05f);
    frames(30);
    EXPECT_EQ(countOf(take(), "A:Ping"), 1);
    EXPECT_FALSE(r.isInvoking());
}

// A call that schedules itself again with no delay runs once per frame, not in a
// loop within one frame.
TEST_F(InvokeTest, ACallScheduledFromACallWaitsForTheNextFrame) {
    Recorder& r = make();
    r.on["Ping"] = [](Recorder& self) { self.invoke("Ping", 0); };
    r.invoke("Ping", 0);
    // Exactly one call in each frame rules out both a loop within the frame and a skipped frame.
    for (int f = 0; f < 10; ++f) {
        world.frame(kFrame);
        EXPECT_EQ(countOf(take(), "A:Ping"), 1) << "frame " << f;
    }
}

TEST_F(InvokeTest, AnUnknownMethodIsRefusedAndLogged) {
    Recorder& r = make();
    r.invoke("NoSuchMethod", 0);
    // A refused name leaves nothing pending, so the method is looked up when the call is
    // scheduled, not when it is due.
    EXPECT_FALSE(r.isInvoking());
    EXPECT_TRUE(logged("NoSuchMethod"));
    frames(2);
}

class InvokeEnds : public InvokeTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(InvokeEnds, WithItsObject) {
    const EndCase& c = GetParam();
    SceneObject& parent = spawn("P");
    SceneObject& o = spawn("A", {}, &parent.transform);
    Recorder& r = rec(o);
    // Lets the object go through its first frame before anything is scheduled, so the calls belong
    // to an object already running.
    frames(1);
    // Neither call is due when the end comes. Pong would follow after 0.1 s and Ping after 0.2 s,
    // both well within the 30 frames run afterwards.
    r.invoke("Ping", 0.2f);
    r.invokeRepeating("Pong", 0.1f, 0.1f);
    take();

    Ref<SceneObject> obj = o;
    // Kept apart from obj because destroying only the component leaves the object alive.
    Ref<Recorder> comp = r;
    c.end(world, o);
    // An immediate destroy leaves no component to ask, so this checks the two ways of switching
    // off.
    if (comp && c.atOnce) {
        EXPECT_FALSE(comp->isInvoking());
    }
    frames(30);
    Log l = take();
    EXPECT_EQ(countOf(l, "A:Ping") + countOf(l, "A:Pong"), 0);
    // Only the switched-off cases get here, and with the component alive its object is too, so obj
    // can be used without a check.
    if (comp) {
        EXPECT_FALSE(comp->isInvoking());
        parent.setActive(true);
        obj->setActive(true);
        frames(30);
        l = take();
        EXPECT_EQ(countOf(l, "A:Ping") + countOf(l, "A:Pong"), 0) << "reactivation does not bring them back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Invoke, InvokeEnds,
    ::testing::Values(EndCase{"Destroy", [](World& w, SceneObject& o) { w.destroy(o); }, false},
                      EndCase{"DestroyImmediate", [](World& w, SceneObject& o) { w.destroyImmediate(o); }, true},
                      EndCase{"DestroyComponent", [](World& w, SceneObject& o) { w.destroy(*o.getComponent<Recorder>()); },
                              false},
                      EndCase{"Deactivate", [](World&, SceneObject& o) { o.setActive(false); }, true},
                      EndCase{"DeactivateParent", [](World&, SceneObject& o) { o.transform.parent()->object().setActive(false); },
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, IsNotCalledAfterItsObjectWasDestroyedEarlierInTheFrame) {
    Recorder& r = make();
    // Due in the very first frame, but calls run after update, where the object is destroyed. The
    // second frame shows that the call was not merely put off.
    r.invoke("Ping", 0);
    r.on["update"] = [](Recorder& self) { self.world().destroy(self.object()); };
    frames(2);
    EXPECT_EQ(countOf(take(), "A:Ping"), 0);
}

} // namespace
} // namespace bl::testing
