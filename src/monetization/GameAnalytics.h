#pragma once
// The game's analytics operations: the names and scores each screen reports.
// They go to whatever analytics service the app installed.
#include <string>

namespace bl::GameAnalytics {

// progression Start "Selected_Mission<level>"
void LogLevelStart(int levelNumber);
// progression Complete "Mission_Complete<level>", score truncated toward zero
void LogLevelCompleteSuccessful(int levelNumber, float levelScore);
// progression Fail "Mode1_Env1_Mission_Fail<level>", score truncated toward zero
void LogLevelCompleteFailed(int levelNumber, float levelScore);

} // namespace bl::GameAnalytics
