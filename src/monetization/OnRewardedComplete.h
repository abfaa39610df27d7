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
#include <cstdint>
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
    // Told the number of a bus a watch-to-unlock video has just given (the garage
    // shows it unlocked). Tests may set it.
    static inline std::function<void(int32_t)> vehicleUnlocked;

    // What a requested video pays.
    enum class Reward { FreeCash, DoubleResults, DoubleDaily, UnlockVehicle };
    // Asks for a rewarded video that pays `what` (`vehicle`: the bus number for
    // UnlockVehicle). Offline: the toast "No Internet"; no network with a video ready:
    // "No video available right now". No flag is left written unless a video shows.
    // True when a video is on its way.
    static bool RequestReward(Reward what, int32_t vehicle = 0);

    template <typename Screen> static void registerResultsScreen(Screen& screen) {
        Ref<Screen> ref(screen);
        resultsDoubling = [ref] {
            Screen* s = ref.get(); // empty once that screen's scene is gone
            if (!s || s->doubled()) return false;
            s->DoubleFinalCounter(); // pays and clears the flags in one commit
            return true;
        };
    }

    // What an ad network reports, passed to the live instance: a video watched to its end
    // (GiveReward; `network` names the reporter when no instance is there to pay), and a video's
    // end of any kind (VideoClosed).
    static void rewardEarned(const char* network);
    static void videoEnded(bool failed);

    void awake() override;
    void GiveReward();
    // A rewarded video has ended (`failed`: it could not be played). A reward still
    // pending then was not earned: its flags are cleared and the player is told.
    // Ignored while a video is still on screen (the report was about a load).
    void VideoClosed(bool failed);

    static void reflect(Reflection<OnRewardedComplete>& r);
};

} // namespace bl
