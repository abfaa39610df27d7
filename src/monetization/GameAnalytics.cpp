/*
 * Turns each game event into one call on the installed analytics service, looked up afresh every
 * time, so nothing is kept here between events. Level and task events become progressions, button
 * and shop events become design events, and coin movements become resource events. Level scores
 * travel as whole numbers, task scores as text.
 */
#include "monetization/GameAnalytics.h"

#include <cmath>
#include <limits>

#include "platform/core/Numbers.h"
#include "platform/core/ParseNumber.h"
#include "platform/services/Analytics.h"

namespace bl::GameAnalytics {

int truncateScore(float s) { return truncateToInt(s); }

// The special values are settled first, so shortestText gets only finite, non-zero numbers. The
// zero test also catches -0, which would otherwise carry its sign into the text.
std::string scoreText(float s) {
    if (std::isnan(s)) return "NaN";
    if (std::isinf(s)) return s > 0 ? "Infinity" : "-Infinity";
    if (s == 0) return "0"; // also -0
    return shortestText(s);
}

namespace {
// A score left out stays an empty optional, so an event without a score differs from one that
// scored 0. The third name is always empty.
void progression(ProgressionStatus status, const std::string& p1, const std::string& p2 = {},
                 std::optional<int> score = {}) {
    analytics::get().progression(status, p1, p2, {}, score);
}
void design(const char* name) { analytics::get().design(name); }
} // namespace

// The start and the end of a level share no first name: level 3 starts as "Selected_Mission3" and
// ends as "Mission_Complete3" or "Mode1_Env1_Mission_Fail3". Reports can pair them only by the
// number.
void LogLevelStart(int levelNumber) {
    progression(ProgressionStatus::Start, "Selected_Mission" + std::to_string(levelNumber));
}

void LogLevelCompleteSuccessful(int levelNumber, float levelScore) {
    progression(ProgressionStatus::Complete, "Mission_Complete" + std::to_string(levelNumber), {},
                truncateScore(levelScore));
}

void LogLevelCompleteFailed(int levelNumber, float levelScore) {
    progression(ProgressionStatus::Fail, "Mode1_Env1_Mission_Fail" + std::to_string(levelNumber), {},
                truncateScore(levelScore));
}

void LogGarageEvent() { progression(ProgressionStatus::Start, "Play_Button"); }
void LogTaskStart(const std::string& taskName) { progression(ProgressionStatus::Start, taskName); }
// The score goes in as the second name, not as the numeric score, so 12.5 keeps its fraction and
// each different score makes a different event name.
void LogTaskSuccessful(const std::string& taskName, float taskScore) {
    progression(ProgressionStatus::Complete, taskName, scoreText(taskScore));
}
void LogTaskFailed(const std::string& taskName, float taskScore) {
    progression(ProgressionStatus::Fail, taskName, scoreText(taskScore));
}

void LogGamePause() { design("GamePaused"); }
void LogPauseRestart() { design("PauseRestart"); }
void LogPauseHome() { design("PauseHome"); }
void LogGameOverHome() { design("Game_Complete_Home"); }
void LogGameOverRestart() { design("Game_Complete_Restart"); }
void LogGameOverNext() { design("Game_Complete_Next"); }
void LogShopOpen() { design("Shop_Open"); }
void LogShopClose() { design("Shop_Exit"); }
void LogCustomEvent(const std::string& eventName) { analytics::get().design(eventName); }

// The direction comes from isAdd alone and the amount is passed on unchanged: a negative amount
// with isAdd true is still reported as a Source.
void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType) {
    analytics::get().resource(isAdd ? ResourceFlow::Source : ResourceFlow::Sink, "Coins", Ammount, ItemType, "");
}

} // namespace bl::GameAnalytics
