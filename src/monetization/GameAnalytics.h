#pragma once
// The game's analytics operations: the names and scores each screen reports. They go
// to whatever analytics service the app installed, one event per call. RemoteValues
// offers the same operations to the screens.
//
// Level numbers are appended to their prefix as plain decimals (Mission_Complete12);
// scores are truncated toward zero (199.7 gives 199, -0.5 gives 0).
#include <string>

namespace bl::GameAnalytics {

// progression Start "Selected_Mission<level>"
void LogLevelStart(int levelNumber);
// progression Complete "Mission_Complete<level>", score truncated toward zero
void LogLevelCompleteSuccessful(int levelNumber, float levelScore);
// progression Fail "Mode1_Env1_Mission_Fail<level>", score truncated toward zero
void LogLevelCompleteFailed(int levelNumber, float levelScore);
// progression Start "Play_Button"
void LogGarageEvent();
// progression Start `taskName`
void LogTaskStart(const std::string& taskName);
// progression Complete / Fail: `taskName`, then the score as decimal text ("12.5")
void LogTaskSuccessful(const std::string& taskName, float taskScore);
void LogTaskFailed(const std::string& taskName, float taskScore);
// design events
void LogGamePause();       // "GamePaused"
void LogPauseRestart();    // "PauseRestart"
void LogPauseHome();       // "PauseHome"
void LogGameOverHome();    // "Game_Complete_Home"
void LogGameOverRestart(); // "Game_Complete_Restart"
void LogGameOverNext();    // "Game_Complete_Next"
void LogShopOpen();        // "Shop_Open"
void LogShopClose();       // "Shop_Exit"
void LogCustomEvent(const std::string& eventName);
// resource: Source when isAdd, else Sink; currency "Coins"; item id empty
void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType);

// The score of a progression event: truncated toward zero, clamped to the int range
// (not a number gives 0).
int truncateScore(float s);
// A float as the shortest decimal text that reads back as the same value ("12.5", "3").
std::string scoreText(float s);

} // namespace bl::GameAnalytics
