// A world that is never drawn (a headless run) leaves the birds' flight, the
// walkers' limb swings, the clouds' drift, the bus's wheels and door leaves and the puffs of smoke
// unposed; nothing else in the game may tell: a
// level played by the autopilot poses every other object exactly as a drawn world does, frame by frame, and
// ends the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "LevelFixture.h"
#include "level/BusLooks.h"
#include "level/TownLife.h"
#include "level/WalkCycle.h"
#include "platform/core/Random.h"

namespace bl::test {
namespace {

struct Fingerprint {
    uint64_t value = 1469598103934665603ull;
    void add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        value = (value ^ bits) * 1099511628211ull;
    }
};

class Undrawn : public LevelFixture {
protected:
    struct Run {
        std::vector<uint64_t> frames; // every other object's pose, each frame
        std::string gameOver;
        float skyMoved = 0, limbTurned = 0;
        bool wheelTurned = false;
    };

    // Whatever is only posed for the eye: the circling objects, what they flap, the limbs.
    static void onlySeen(World& w, std::set<const Transform*>& out) {
        auto subtree = [&](const SceneObject* o, auto& self) -> void {
            if (!o) return;
            out.insert(&o->transform);
            for (const Transform* ch : o->transform.children())
                self(&ch->object(), self);
        };
        for (Drift* c : w.findObjectsOfType<Drift>(true))
            subtree(&c->object(), subtree);
        for (Circle* c : w.findObjectsOfType<Circle>(true)) {
            subtree(&c->object(), subtree);
            subtree(c->flap.get(), subtree);
        }
        for (WalkCycle* c : w.findObjectsOfType<WalkCycle>(true))
            for (auto* limb : {&c->leftLeg, &c->rightLeg, &c->leftArm, &c->rightArm})
                subtree(limb->get(), subtree);
        // The smoke, dust and spray puffs (the effects' own pools).
        for (SceneObject* root : w.rootObjects())
            if (root->name == "Puff" || root->name == "Spray" || root->name == "Ripple")
                subtree(root, subtree);
        for (BusLooks* c : w.findObjectsOfType<BusLooks>(true)) {
            for (auto& wheel : c->wheels)
                subtree(wheel.get(), subtree);
            for (auto& leaf : c->doorLeaves)
                subtree(leaf.get(), subtree);
        }
    }

    Run play(bool drawn) {
        Run run;
        world.reset();
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        world = std::make_unique<World>();
        world->setDrawn(drawn);
        EXPECT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        Random::seed(1);
        startLevel(3, 1);
        Autopilot::setEnabled(true);
        std::vector<std::pair<const Transform*, Quat>> limbsAtStart;
        for (WalkCycle* c : world->findObjectsOfType<WalkCycle>(true))
            if (SceneObject* o = c->leftLeg.get())
                limbsAtStart.emplace_back(&o->transform, o->transform.localRotation());
        const Transform* wheel = nullptr;
        Quat wheelAtStart(1, 0, 0, 0);
        for (BusLooks* c : world->findObjectsOfType<BusLooks>())
            if (!c->wheels.empty() && c->wheels[0].get()) {
                wheel = &c->wheels[0].get()->transform;
                wheelAtStart = wheel->localRotation();
            }
        std::vector<std::pair<const Transform*, Vec3>> skyAtStart;
        for (Circle* c : world->findObjectsOfType<Circle>(true))
            skyAtStart.emplace_back(&c->transform(), c->transform().localPosition());
        for (Drift* c : world->findObjectsOfType<Drift>(true))
            skyAtStart.emplace_back(&c->transform(), c->transform().localPosition());
        std::set<const Transform*> skip;
        for (int f = 0; f < 2500 && world->scenes().activeSceneName() == "Game Play"; ++f) {
            frame();
            skip.clear();
            onlySeen(*world, skip);
            Fingerprint print;
            auto walk = [&](const Transform& t, auto& self) -> void {
                if (!skip.count(&t) && t.object().activeInHierarchy()) {
                    Vec3 p = t.position();
                    Quat q = t.rotation();
                    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
                        print.add(v);
                }
                for (const Transform* ch : t.children())
                    self(*ch, self);
            };
            for (SceneObject* root : world->rootObjects())
                walk(root->transform, walk);
            run.frames.push_back(print.value);
        }
        for (auto& [t, q] : limbsAtStart)
            run.limbTurned =
                std::max(run.limbTurned,
                         glm::length(glm::vec4(t->localRotation().x - q.x, t->localRotation().y - q.y,
                                               t->localRotation().z - q.z, t->localRotation().w - q.w)));
        for (auto& [t, p] : skyAtStart)
            run.skyMoved = std::max(run.skyMoved, glm::length(t->localPosition() - p));
        run.wheelTurned = wheel && wheel->localRotation() != wheelAtStart;
        run.gameOver = prefs::getString(keys::GameOver);
        Autopilot::setEnabled(false);
        return run;
    }
};

TEST_F(Undrawn, ALevelPlaysAsInADrawnWorldWithoutPosingWhatIsOnlySeen) {
    Run drawn = play(true);
    Run undrawn = play(false);
    ASSERT_GT(drawn.frames.size(), 2000u);
    ASSERT_EQ(drawn.frames.size(), undrawn.frames.size());
    for (size_t i = 0; i < drawn.frames.size(); ++i)
        ASSERT_EQ(drawn.frames[i], undrawn.frames[i]) << "frame " << i;
    EXPECT_EQ(drawn.gameOver, undrawn.gameOver);
    // It was a real test: drawn, the birds flew, the clouds drifted and the walkers swung their legs.
    EXPECT_GT(drawn.skyMoved, 1.0f);
    EXPECT_GT(drawn.limbTurned, 0.01f);
    EXPECT_EQ(undrawn.skyMoved, 0.0f);
    EXPECT_EQ(undrawn.limbTurned, 0.0f);
    EXPECT_TRUE(drawn.wheelTurned);
    EXPECT_FALSE(undrawn.wheelTurned);
}

} // namespace
} // namespace bl::test
