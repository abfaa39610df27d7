#include "monetization/GameAnalytics.h"

#include <cmath>
#include <limits>

#include "platform/services/Analytics.h"

namespace bl::GameAnalytics {

namespace {
int truncateScore(float s) {
    if (!std::isfinite(s)) return 0;
    double t = std::trunc(double(s));
    if (t > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (t < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(t);
}
} // namespace

void LogLevelStart(int levelNumber) {
    analytics::get().progression(ProgressionStatus::Start, "Selected_Mission" + std::to_string(levelNumber));
}

void LogLevelCompleteSuccessful(int levelNumber, float levelScore) {
    analytics::get().progression(ProgressionStatus::Complete, "Mission_Complete" + std::to_string(levelNumber), {},
                                 {}, truncateScore(levelScore));
}

void LogLevelCompleteFailed(int levelNumber, float levelScore) {
    analytics::get().progression(ProgressionStatus::Fail, "Mode1_Env1_Mission_Fail" + std::to_string(levelNumber),
                                 {}, {}, truncateScore(levelScore));
}

} // namespace bl::GameAnalytics
