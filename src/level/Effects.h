#pragma once
// Puffs and splashes. Each effect owns a fixed pool of small shapes made when it
// starts, so nothing is made or freed while it plays; a puff rises, grows and
// shrinks away over its life.
//   BusEffects - on the bus: exhaust from its tail pipe, more as the throttle
//                opens, and dust thrown up behind the rear wheels at speed. The
//                number of puffs in the air follows the graphics quality.
//   WaterSplash - on the lake's water: a bus driving in throws up a splash of
//                spray where it meets the water and sends rings out across it.
//                It plays in real time, so it shows in the slow motion of a crash.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class BusController;
class MeshRenderer;

struct Puff {
    Ref<SceneObject> object; // gone with the scene, so held by handle
    Vec3 position{0}, velocity{0};
    float age = 0, life = 0, size = 1, grow = 1;
    bool live() const { return age < life; }
};

// Moves the live puffs on by dt: gravity (per second squared, negative up) and
// drag, grow, and a size that swells then shrinks to nothing at the end of life.
// `drawn` false (a world never drawn): the puffs move on and die as ever, but their
// objects (shapes only, which nothing in the game reads) are not posed.
void stepPuffs(std::vector<Puff>& puffs, float dt, float gravity, float drag, bool drawn = true);

class BusEffects : public Component {
public:
    Vec3 exhaust{-0.8f, 0.5f, -5.0f}; // the tail pipe, in the bus's space
    Color smokeColor{0.72f, 0.72f, 0.74f, 1};
    Color dustColor{0.62f, 0.55f, 0.42f, 1};
    float dustSpeed = 20; // km/h from which the wheels throw dust

    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    int livePuffs() const;
    int poolSize() const { return int(puffs_.size()); }
    // At most this many in the air at once at each quality level.
    static int budget(int quality);

    static void reflect(Reflection<BusEffects>& r);

private:
    void emit(Vec3 at, Vec3 velocity, float life, float size, float grow, const Color& colour);
    std::vector<Puff> puffs_;
    BusController* bus_ = nullptr;
    float smokeDue_ = 0, dustDue_ = 0;
    size_t next_ = 0;
    uint32_t dice_ = 0x9E3779B9u;
};

class WaterSplash : public Component {
public:
    Color sprayColor{0.85f, 0.93f, 1.0f, 1};
    Color ringColor{0.62f, 0.78f, 0.9f, 1};
    float surface = 0.06f; // height of the water's top above its object

    void start() override;
    void onTriggerEnter(SceneObject& other) override;
    void update() override;
    void onDestroy() override;

    int liveSpray() const;
    int liveRings() const;
    // Starts a splash at a point of the water's surface (a bus's entry).
    void splash(Vec3 where);

    static void reflect(Reflection<WaterSplash>& r);

private:
    std::vector<Puff> spray_, rings_;
    uint32_t dice_ = 0x85EBCA6Bu;
};

} // namespace bl
