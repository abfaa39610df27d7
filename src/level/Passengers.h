#pragma once
// Waiting passengers that turn to face a point and reset after a while, the bus's
// back door that takes a passenger in, and town doors that open for the bus.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/anim/Animator.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class PassengerControllerScript : public Component {
public:
    static inline Ref<PassengerControllerScript> instance;
    static constexpr float kResetDelay = 5.0f; // s of game time
    static constexpr float kTurnRate = 6.0f;   // fraction of the angle per second

    Ref<SceneObject> passenger; // the passenger's body (rigid body; parent = its group)
    bool isVehicleArrive = false;
    bool isvehicleParked = false;
    Ref<Animator> m_animatorObj;
    Ref<SceneObject> targettowardsHardle;
    Vec3 temporaryPosition{0, 0, 0};

    void start() override;
    void update() override;
    void DisableTarget();

    static void reflect(Reflection<PassengerControllerScript>& r);
};

// On the bus's back door trigger side: a collider tagged "Back Door" entering removes
// the passenger of the controller that started last.
class PassengerEntrance : public Component {
public:
    void onTriggerEnter(SceneObject& other) override;
    static void reflect(Reflection<PassengerEntrance>&) {}
};

// A trigger in front of a pair of doors: the bus ("Player") entering it enables the
// animators of both leaves, which then open.
class DoorAnim : public Component {
public:
    Ref<SceneObject> D1, D2;
    void onTriggerEnter(SceneObject& other) override;
    static void reflect(Reflection<DoorAnim>& r);
};

// A door leaf that swings open about its hinge while its animator is enabled.
class DoorSwing : public Component {
public:
    float openAngle = 90; // degrees about the vertical axis
    float speed = 120;    // degrees per second
    void update() override;
    static void reflect(Reflection<DoorSwing>& r);

private:
    float angle_ = 0;
    bool closedRotationRead_ = false;
    Quat closed_{1, 0, 0, 0};
};

} // namespace bl
