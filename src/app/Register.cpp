/*
 * Fills the component registry with pairs of a class and the string that stands for it. The
 * platform's groups of types go in first through their own register functions; the game's classes
 * follow one by one, each with an include above for its header. run calls this once, ahead of
 * reading the QA script and building the World, so the names are in place when the first scene
 * loads. A new game component needs its include and its own add line here.
 */
#include "app/Runner.h"
#include "level/AutopilotDriver.h"
#include "level/BayFinder.h"
#include "level/BusLooks.h"
#include "level/BusCameraConfig.h"
#include "level/CameraShake.h"
#include "level/CameraSwitch.h"
#include "level/Effects.h"
#include "level/ExplosionEffect.h"
#include "level/Feel.h"
#include "level/Fading.h"
#include "level/GameManager.h"
#include "level/Hazards.h"
#include "level/HoodScript.h"
#include "level/MiniMap.h"
#include "level/PassengerCue.h"
#include "level/Passengers.h"
#include "level/RayCastControllerScript.h"
#include "level/SmoothFollowVista1.h"
#include "level/TimeBody.h"
#include "level/TownLife.h"
#include "level/Tutorial.h"
#include "level/WalkCycle.h"
#include "level/bubbleEffect.h"
#include "menus/AudioController.h"
#include "menus/BubbleFast.h"
#include "menus/ButtonEffect.h"
#include "menus/CamLerp.h"
#include "menus/CarChange.h"
#include "menus/CheckQualitySettingsOnGamePlay.h"
#include "menus/DailyRewardUI.h"
#include "menus/DailyRewards.h"
#include "menus/DailyRewardsInterface.h"
#include "menus/FadeIn.h"
#include "menus/FadeOut.h"
#include "menus/GameSettingsManager.h"
#include "menus/HorizontalMovement.h"
#include "menus/HorizontalRotation.h"
#include "menus/Turntable.h"
#include "menus/MainManager.h"
#include "menus/MainMenuManager.h"
#include "menus/MainMenuScript.h"
#include "menus/Temporary.h"
#include "menus/Typing.h"
#include "menus/Typing1.h"
#include "menus/VerticalMovement.h"
#include "menus/VerticalRotation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/EngineSound.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "monetization/MonetizationTypes.h"
#include "platform/spline/SplinePath.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/BusController.h"
#include "results/GameOver.h"
#include "results/LevelScrollbar.h"
#include "results/LevelSelection.h"
#include "results/starFxController.h"
#include "state/Splash.h"

namespace bl::app {

void registerAllTypes() {
    // None of these calls depends on the options: a headless run registers the interface, audio,
    // camera and render types as well, although it opens no window, renderer or mixer, because it
    // loads the same scenes.
    registerUiTypes();
    registerAudioTypes();
    registerMixerTypes();
    registerAnimTypes();
    registerCameraTypes();
    registerPhysicsTypes();
    registerVehicleTypes();
    registerSplineTypes();
    registerRenderTypes();
    registerMonetizationTypes();

    // Held by reference so that the adds below reach the shared registry and not a local copy.
    auto& r = Registry::get();
    r.add<Splash>("Splash");

    r.add<GameManager>("GameManager");
    // The frame loop also reaches this class directly, through HoodScript::instance, to pause on
    // escape or when the window loses focus; with no instance it skips the pause.
    r.add<HoodScript>("HoodScript");
    r.add<RayCastControllerScript>("RayCastControllerScript");
    r.add<bubbleEffect>("bubbleEffect");
    r.add<BusCameraConfig>("BusCameraConfig");
    r.add<Fading>("Fading");
    // "Fading" and "Fading1" are separate entries for separate classes, as are the two FadingDrop
    // ones. The string is a plain literal that nothing here checks against the class, so a
    // mismatched pair is easy to miss.
    r.add<Fading1>("Fading1");
    r.add<FadingDrop1>("FadingDrop1");
    r.add<FadingDrop2>("FadingDrop2");
    r.add<SmoothFollowVista1>("SmoothFollowVista1");
    r.add<AutopilotDriver>("AutopilotDriver");
    r.add<MiniMap>("MiniMap");
    r.add<OnBlast>("OnBlast");
    r.add<BlastScript>("BlastScript");
    r.add<End>("End");
    r.add<Planeland>("Planeland");
    r.add<TimeBody>("TimeBody");
    r.add<Tutorial>("Tutorial");
    r.add<PassengerControllerScript>("PassengerControllerScript");
    r.add<PassengerEntrance>("PassengerEntrance");
    r.add<DoorAnim>("DoorAnim");
    r.add<DoorSwing>("DoorSwing");
    r.add<CameraShaker>("CameraShaker");
    r.add<CameraShakerOnGas>("CameraShakerOnGas");
    r.add<PassengerCue>("PassengerCue");
    r.add<WalkCycle>("WalkCycle");
    r.add<BusLooks>("BusLooks");
    r.add<Drift>("Drift");
    r.add<BusEffects>("BusEffects");
    r.add<WaterSplash>("WaterSplash");
    r.add<ParkingGauge>("ParkingGauge");
    r.add<CameraEase>("CameraEase");
    r.add<HornListener>("HornListener");
    r.add<KnockBack>("KnockBack");
    r.add<Circle>("Circle");
    r.add<ExplosionEffect>("ExplosionEffect");
    r.add<CameraSwitch>("CameraSwitch");
    r.add<BayFinder>("BayFinder");

    r.add<GameOver>("GameOver");
    // The string keeps the class's lower-case first letter, as "bubbleEffect" does above. Renaming
    // a class leaves its string as it was, and scene files that use the name depend on that
    // string.
    r.add<starFxController>("starFxController");
    r.add<LevelSelection>("LevelSelection");
    r.add<LevelScrollbar>("LevelScrollbar");
    r.add<CarChange>("CarChange");
    // run calls this class's applyStoredSettings right after registration, before any scene
    // exists, so that call cannot count on a component of this type being there.
    r.add<GameSettingsManager>("GameSettingsManager");
    r.add<CheckQualitySettingsOnGamePlay>("CheckQualitySettingsOnGamePlay");
    r.add<AudioController>("AudioController");
    r.add<MainMenuManager>("MainMenuManager");
    r.add<MainManager>("MainManager");
    r.add<MainMenuScript>("MainMenuScript");
    r.add<CamLerp>("CamLerp");
    r.add<VerticalMovement>("VerticalMovement");
    r.add<VerticalRotation>("VerticalRotation");
    r.add<HorizontalMovement>("HorizontalMovement");
    r.add<HorizontalRotation>("HorizontalRotation");
    r.add<Turntable>("Turntable");
    r.add<ButtonEffect>("ButtonEffect");
    r.add<BubbleFast>("BubbleFast");
    r.add<Typing>("Typing");
    r.add<Typing1>("Typing1");
    r.add<FadeIn>("FadeIn");
    r.add<FadeOut>("FadeOut");
    r.add<Temporary>("Temporary");
    r.add<DailyRewards>("DailyRewards");
    r.add<DailyRewardsInterface>("DailyRewardsInterface");
    r.add<DailyRewardUI>("DailyRewardUI");
}

} // namespace bl::app
