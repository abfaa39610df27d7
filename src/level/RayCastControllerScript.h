#pragma once
// Looks straight down from the bus every frame and decides whether it stands
// aligned in a pick-up or drop-off bay. An aligned bus fills the parking gauge;
// a full gauge freezes the bus and starts the boarding or drop-off cut-scene.
// After a drop-off it pays the passenger and tests the level's earning target.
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

    float angle = 0;
    // The ray found a pick-up or drop-off bay under the bus this frame.
    bool onBay = false;
    Ref<HoodScript> hoodObj;
    Ref<GameManager> gameManagerObj;

    void awake() override;
    void start() override;
    void update() override;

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
    Routine WaitForLevelComplete();
    RigidBody* busBody() const;
    void hideControls();
};

} // namespace bl
