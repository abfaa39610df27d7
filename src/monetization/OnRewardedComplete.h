#pragma once
// Pays the reward of a rewarded video watched to the end. The video itself carries
// nothing: before asking for it a screen writes reward flags ("FreeCash" = 1, and
// "MissionCompletDouble" or "DoubleDailyReward"), and whichever network reports the
// reward calls GiveReward, which pays the one reward the flags select and clears
// them. A second report for the same video finds "FreeCash" cleared and pays nothing.
//
// The results doubling: the results screen registers itself when it is created,
//   OnRewardedComplete::registerResultsScreen(*this);   // in GameOver::awake()
// (its public `void DoubleFinalCounter()` adds twice the level's total to
// "TotalEarning" and shows the doubled figure), and GiveReward calls it while that
// screen is live. With no live results screen (the player left it before the video
// ended) the doubling is dropped and its flags are cleared.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <functional>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class OnRewardedComplete : public Component {
public:
    static inline Ref<OnRewardedComplete> instance;

    // Doubles the results of the live results screen; false (nothing done) when
    // none is live. Set by registerResultsScreen; tests may set it directly.
    static inline std::function<bool()> resultsDoubling;

    template <typename Screen> static void registerResultsScreen(Screen& screen) {
        Ref<Screen> ref(screen);
        resultsDoubling = [ref] {
            Screen* s = ref.get(); // empty once that screen's scene is gone
            if (!s) return false;
            s->DoubleFinalCounter();
            return true;
        };
    }

    void awake() override;
    void GiveReward();

    static void reflect(Reflection<OnRewardedComplete>& r);
};

} // namespace bl
