#include "app/Game.h"
#include "level/AutopilotDriver.h"
#include "level/BusCameraConfig.h"
#include "level/Fading.h"
#include "level/GameManager.h"
#include "level/HoodScript.h"
#include "level/RayCastControllerScript.h"
#include "level/SmoothFollowVista1.h"
#include "level/bubbleEffect.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/spline/SplinePath.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/BusController.h"
#include "state/Splash.h"

namespace bl::app {

void registerAllTypes() {
    registerUiTypes();
    registerAudioTypes();
    registerAnimTypes();
    registerCameraTypes();
    registerPhysicsTypes();
    registerVehicleTypes();
    registerSplineTypes();
    registerRenderTypes();

    auto& r = Registry::get();
    r.add<Splash>("Splash");

    r.add<GameManager>("GameManager");
    r.add<HoodScript>("HoodScript");
    r.add<RayCastControllerScript>("RayCastControllerScript");
    r.add<bubbleEffect>("bubbleEffect");
    r.add<BusCameraConfig>("BusCameraConfig");
    r.add<Fading>("Fading");
    r.add<Fading1>("Fading1");
    r.add<FadingDrop1>("FadingDrop1");
    r.add<FadingDrop2>("FadingDrop2");
    r.add<SmoothFollowVista1>("SmoothFollowVista1");
    r.add<AutopilotDriver>("AutopilotDriver");

}

} // namespace bl::app
