/*
 * Drives the ad test panel: its buttons load scenes, call sequencer operations by name, and force
 * the outcome of the next ad. Scene loads go through one check that the scene is in the build, and
 * sequencer calls go through a reflection lookup, so a wrong name ends in a warning.
 */
#include "monetization/TestCalling.h"

#include "monetization/AdsLoader.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/ads/AdRuntime.h"

namespace bl {

void TestCalling::ClearLog() {
    // With no text area bound there is nothing to clear.
    if (Text* t = DebugText.get()) t->text.clear();
}

// A negative build index means the scene is absent; the panel then stays where it is.
void TestCalling::load(const char* scene) {
    // The test set-up's scenes are not all part of every build.
    if (World::current().scenes().buildIndexOf(scene) < 0) {
        BL_WARN("ad test panel: scene '", scene, "' is not in this build");
        return;
    }
    loadScene(scene);
}

void TestCalling::LoadTestScene() { load("Test"); }
void TestCalling::LoadGameOver() { load("GameOver"); }
void TestCalling::LoadMainMenu() { load("MainMenu"); }
void TestCalling::LoadPause() { load("Pause"); }

void TestCalling::AdManagerCall(const std::string& method) {
    // The sequencer is looked up on each press, so the panel needs no reference to it in its scene
    // data.
    AdsLoader* a = AdsLoader::instance.get();
    if (!a) {
        BL_WARN("ad test panel: no ad manager is running");
        return;
    }
    const MethodInfo* m = a->type().findMethod(method);
    // The call below passes an empty argument, so an operation that expects one is refused just
    // like an unknown name.
    if (!m || m->arg != ArgKind::None) {
        BL_WARN("ad test panel: AdsLoader has no operation '", method, "'");
        return;
    }
    m->call(*a, {});
}

void TestCalling::NextAdSkipped() { ads::nextShowSkipped(); }
void TestCalling::NextAdFails() { ads::nextShowFails(); }

void TestCalling::reflect(Reflection<TestCalling>& r) {
    r.field("DebugText", &TestCalling::DebugText);
    // The operations with empty bodies are registered too, so scene data that names them still
    // finds a method.
    r.method("ClearLog", &TestCalling::ClearLog)
        .method("LoadTestScene", &TestCalling::LoadTestScene)
        .method("LoadGameOver", &TestCalling::LoadGameOver)
        .method("LoadMainMenu", &TestCalling::LoadMainMenu)
        .method("LoadPause", &TestCalling::LoadPause)
        .method("MainMenu_Ads", &TestCalling::MainMenu_Ads)
        .method("PauseMenuAds", &TestCalling::PauseMenuAds)
        .method("Pause_RestartAds", &TestCalling::Pause_RestartAds)
        .method("Pause_HomeAds", &TestCalling::Pause_HomeAds)
        .method("GameOver_HomeAds", &TestCalling::GameOver_HomeAds)
        .method("GameOver_NextAds", &TestCalling::GameOver_NextAds)
        .method("GameOver_RestartAds", &TestCalling::GameOver_RestartAds)
        .method("FreeCash", &TestCalling::FreeCash)
        .method("LoadLevel", &TestCalling::LoadLevel)
        .method("LoadLevel2", &TestCalling::LoadLevel2)
        .method("AdManagerCall", &TestCalling::AdManagerCall)
        .method("NextAdSkipped", &TestCalling::NextAdSkipped)
        .method("NextAdFails", &TestCalling::NextAdFails);
}

} // namespace bl
