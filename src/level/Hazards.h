#pragma once
// Hazards and end triggers placed in the level: a jet plane that explodes when it
// hits the terrain, an explosion zone the bus must not enter, an end zone that a
// passenger must not fall into, and the plane landing zone that completes the level.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/scene/Prefab.h"
#include "platform/time/Routine.h"

namespace bl {

// Shared by OnBlast and BlastScript: remove the plane, make the explosion, show the
// failed panel and fail the level two real seconds later.
class ExplosionBase : public Component {
public:
    static constexpr float kFailDelay = 2.0f;

    Prefab _object;              // the explosion to create
    Ref<SceneObject> emit_object; // where it is created
    Ref<SceneObject> jetPlane;    // deactivated when the explosion starts
    float fors = 10;              // push along the explosion's forward direction

    void levelFail();

protected:
    void explode();
    template <typename T> static void reflectShared(Reflection<T>& r) {
        // Scene data skips keys that begin with "_", so the template goes in as "object".
        r.field("object", static_cast<Prefab T::*>(&T::_object));
        r.field("emit_object", static_cast<Ref<SceneObject> T::*>(&T::emit_object));
        r.field("jetPlane", static_cast<Ref<SceneObject> T::*>(&T::jetPlane));
        r.field("fors", static_cast<float T::*>(&T::fors));
        r.method("levelFail", static_cast<void (T::*)()>(&T::levelFail));
    }
};

// On the jet plane: explodes when it touches terrain tagged "Terr".
class OnBlast : public ExplosionBase {
public:
    void onCollisionEnter(SceneObject& other) override;
    static void reflect(Reflection<OnBlast>& r) { reflectShared(r); }
};

// An explosion zone: explodes when the bus ("Player") enters its trigger.
class BlastScript : public ExplosionBase {
public:
    void onTriggerEnter(SceneObject& other) override;
    static void reflect(Reflection<BlastScript>& r) { reflectShared(r); }
};

// An end zone: a passenger entering it fails the level three seconds of game time later.
class End : public Component {
public:
    static constexpr float kFailDelay = 3.0f;
    void onTriggerEnter(SceneObject& other) override;
    void gameover();
    static void reflect(Reflection<End>& r);
};

// The plane landing zone: the bus ("Player") entering it completes the level.
class Planeland : public Component {
public:
    static constexpr float kFrozenScale = 0.001f;
    Ref<SceneObject> temp; // the bus, remembered on entry

    void onTriggerEnter(SceneObject& other) override;
    Routine PlaneWait();
    static void reflect(Reflection<Planeland>& r);
};

} // namespace bl
