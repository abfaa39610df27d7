#pragma once
// Looks straight down from the bus every frame and decides whether it stands
// aligned in a pick-up or drop-off bay. An aligned bus fills the parking gauge;
// a full gauge freezes the bus and starts the boarding or drop-off cut-scene.
// After a drop-off it pays the passenger and tests the level's earning target.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace bl {

class HoodScript;
class GameManager;
class RigidBody;

class RayCastControllerScript : public Component {
public:
    static inline Ref<RayCastControllerScript> instance;

    static constexpr float kMaxAngle = 5.0f;    // degrees between bus and bay
    static constexpr float kFillStep = 0.03f;   // gauge per aligned frame
    // A full gauge brakes the bus to rest over this many physics ticks before it
    // is frozen in the bay (a bus still rolling does not stop dead in one tick).
    static constexpr int kStopTicks = 15;

    float angle = 0;
    // The ray found a pick-up or drop-off bay under the bus this frame.
    bool onBay = false;
    Ref<HoodScript> hoodObj;
    Ref<GameManager> gameManagerObj;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    // True while a full gauge is bringing the bus to rest.
    bool stopping() const { return stopTicks_ > 0; }

    void ActivitiesOnPassengerDrop();
    void GoodJobFun();
    void MoveGoodJob();
    void LevelCompleteFun();
    void LeaveForNewPassenger();
    void LeaveForDestination();

    // 250, 200, 150 or 100 by the passenger timer at the drop-off.
    static int payFor(float passengerTime);

    static void reflect(Reflection<RayCastControllerScript>& r);

private:
    int stopTicks_ = 0;               // physics ticks left until the bus is frozen
    bool triggerWhenStopped_ = false; // a drop-off: the bus body becomes a trigger once frozen
    void stopBus();
    Routine WaitForLevelComplete();
    RigidBody* busBody() const;
    void hideControls();
};

} // namespace bl
