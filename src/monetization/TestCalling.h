#pragma once
// The ad test panel (scene "Test"): the text area that receives the sequencer's and
// the adapters' debug lines (AdsLoader.Log, while AdsLoader.DebugPackage is on), a
// clear button, and scene loads of the test set-up.
//
// Its own placement operations do nothing. Its buttons reach the surviving ad
// manager through AdManagerCall, whose argument names an AdsLoader operation
// ("MainMenu_Ads", "ShowApplovinRewarded", ...), since a button calls only objects of
// its own scene file.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace bl {

class TestCalling : public Component {
public:
    Ref<Text> DebugText;

    void ClearLog();
    void LoadTestScene();
    void LoadGameOver();
    void LoadMainMenu();
    void LoadPause();

    void MainMenu_Ads() {}
    void PauseMenuAds() {}
    void Pause_RestartAds() {}
    void Pause_HomeAds() {}
    void GameOver_HomeAds() {}
    void GameOver_NextAds() {}
    void GameOver_RestartAds() {}
    void FreeCash() {}
    void LoadLevel() {}
    void LoadLevel2() {}

    // Calls the named operation (no argument) of the surviving AdsLoader.
    void AdManagerCall(const std::string& method);
    // The next ad shown, by any network, is closed at once / fails to play.
    void NextAdSkipped();
    void NextAdFails();

    static void reflect(Reflection<TestCalling>& r);

private:
    static void load(const char* scene);
};

} // namespace bl
