// Physics costs: one physics tick of a bus driving round a town of static boxes, and
// the ray the bay check casts under the bus every frame. Rows /1 take the physics'
// shortcuts round the static town as the game does (a grid of its boxes for rays,
// steps that leave it out where nothing about it can change), rows /0 Bullet's own
// ways (the same results, for comparison).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/World.h"
#include "platform/vehicle/BusController.h"

namespace {

using namespace bl;

struct Town {
    std::unique_ptr<World> world = std::make_unique<World>();
    BusController* bus = nullptr;
    int boxes = 0;

    // A road with blocks of houses (about 200 boxes) round an open square; the bus
    // circles the square.
    explicit Town(bool withBus) {
        SceneObject& road = world->createObject("Road");
        road.transform.setPosition({0, -0.5f, 0});
        road.addComponent<BoxCollider>()->setSize({400, 1, 400});
        ++boxes;
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                float x = (float(i) - 7.5f) * 12, z = (float(j) - 7.5f) * 12;
                if (x * x + z * z < 45 * 45) continue;
                float h = 4 + float((i * 7 + j * 3) % 9);
                SceneObject& house = world->createObject("House");
                house.transform.setPosition({x, h / 2, z});
                house.transform.setEulerAngles({0, float((i + j) % 4) * 10, 0});
                house.addComponent<BoxCollider>()->setSize({8, h, 8});
                ++boxes;
            }
        if (!withBus) return;
        SceneObject& b = world->createObject("Bus");
        b.setLayer(2);
        b.transform.setPosition({-19, 0, 0}); // turning right round the square's middle
        b.addComponent<RigidBody>();
        auto* body = b.addComponent<BoxCollider>();
        body->setCenter({0, 1.75f, 0});
        body->setSize({2.5f, 2.5f, 11});
        bus = b.addComponent<BusController>();
        bus->setInput(0.5f, 0, 0.5f);
        for (int i = 0; i < 300; ++i) world->frame(Clock::kFixedStep); // up to speed, turning
    }
};

void BM_PhysicsTickBusInTown(benchmark::State& state) {
    Town town(true);
    PhysicsWorld::of(*town.world).setStaticShortcuts(state.range(0) != 0);
    for (auto _ : state) town.world->frame(Clock::kFixedStep);
    state.counters["boxes"] = double(town.boxes);
    state.counters["busKmh"] = double(town.bus->speedKmh());
    benchmark::DoNotOptimize(town.bus->transform().position());
}
BENCHMARK(BM_PhysicsTickBusInTown)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PhysicsTickEmptyTown(benchmark::State& state) {
    Town town(false);
    for (auto _ : state) town.world->frame(Clock::kFixedStep);
    state.counters["boxes"] = double(town.boxes);
}
BENCHMARK(BM_PhysicsTickEmptyTown)->Unit(benchmark::kMicrosecond);

void BM_RayUnderTheBus(benchmark::State& state) {
    Town town(true);
    PhysicsWorld::of(*town.world).setStaticShortcuts(state.range(0) != 0);
    RaycastHit hit;
    Vec3 from = town.bus->transform().position() + Vec3(0, 1, 0);
    for (auto _ : state) benchmark::DoNotOptimize(Physics::raycast(from, {0, -1, 0}, hit));
}
BENCHMARK(BM_RayUnderTheBus)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
