#pragma once
// A short history of the bus's pose that can be played backwards: every physics
// tick records the bus's world pose; while rewinding, the ticks move the bus back
// through the history, newest first, one pose per tick. Holding Z rewinds; the
// rewind button of the save-me offer starts one that runs until the history ends.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <deque>

#include "platform/reflect/Reflection.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace bl {

class RigidBody;

struct PointInTime {
    Vec3 position;
    Quat rotation;
    PointInTime(Vec3 p, Quat r) : position(p), rotation(r) {}
};

class TimeBody : public Component {
public:
    static inline Ref<TimeBody> instance;

    bool isRewinding = false;
    float recordTime = 5;               // seconds of game time kept
    std::deque<PointInTime> pointsInTime; // newest first
    Ref<RigidBody> rb;

    // recordTime / step to the nearest whole number, halves to even.
    static int capacityFor(float recordTime, float step);

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    void StartRewind();   // keyboard: also starts EnableWaterCollider
    void StartRewindGP(); // the rewind button
    void StopRewind();
    Routine EnableWaterCollider();

    static void reflect(Reflection<TimeBody>& r);

private:
    void record();
    void rewind();
};

} // namespace bl
