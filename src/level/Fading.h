#pragma once
// The boarding and drop-off cut-scenes. Each half is a component on one of the
// HUD's four full-screen fade panels and starts when its panel is activated:
// fade the panel in, wait 2.5 s of game time, act, fade it out.
//   Fading       boarding, first half: side camera, door opens, passengers walk in
//   Fading1      boarding, second half: passenger timer starts, bus released
//   FadingDrop1  drop-off, first half: passengers walk out, the fare is paid
//   FadingDrop2  drop-off, second half: next parking point, bus released
// The HUD is held from the start of Fading to the end of Fading1's action and from
// the start of FadingDrop1 to the end of FadingDrop2's action.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Graphic.h"

namespace bl {

class HoodScript;
class GameManager;
class SceneObject;

class FadeSequence : public Component {
public:
    static constexpr float kActionDelay = 2.5f; // game seconds between fade-in and action

    Ref<Image> splashImage;
    float timeforfadeIn = 0.5f;
    float timeforfadeOut = 0.5f;

    void onEnable() override;

protected:
    template <typename T> static void reflectFade(Reflection<T>& r) {
        r.field("splashImage", static_cast<Ref<Image> T::*>(&T::splashImage));
        r.field("timeforfadeIn", static_cast<float T::*>(&T::timeforfadeIn));
        r.field("timeforfadeOut", static_cast<float T::*>(&T::timeforfadeOut));
    }
    enum class Hold { None, BeforeFade, AfterFade };
    virtual Hold hold() const { return Hold::None; }
    virtual void action() = 0;
    void fadeOut();
    // Runs a named method after real seconds, whatever the time scale.
    void afterRealSeconds(float seconds, void (FadeSequence::*fn)());

    static HoodScript* hood();
    static GameManager* manager();
    // The three passengers of a parking point's passenger group.
    static std::vector<SceneObject*> passengersOf(SceneObject* point);
    static void setMainCamera(bool enabled);
    static void setSideCamera(bool active);
    static void setDoor(bool open);
    static void setBusTrigger(bool trigger);
    static void releaseBus();
    static void showControls();

private:
    Routine run();
};

class Fading : public FadeSequence {
public:
    void EnableSecondFadePanel();
    static void reflect(Reflection<Fading>& r);

protected:
    Hold hold() const override { return Hold::BeforeFade; }
    void action() override;
};

class Fading1 : public FadeSequence {
public:
    void DisablePassengers();
    static void reflect(Reflection<Fading1>& r);

protected:
    void action() override;
};

class FadingDrop1 : public FadeSequence {
public:
    void EnableSecondFadePanel();
    static void reflect(Reflection<FadingDrop1>& r);

protected:
    Hold hold() const override { return Hold::AfterFade; }
    void action() override;
};

class FadingDrop2 : public FadeSequence {
public:
    void EnableSecondFadePanel();
    static void reflect(Reflection<FadingDrop2>& r);

protected:
    void action() override;
};

} // namespace bl
