#pragma once
// One day's tile of the daily prize calendar: the day's prize, a claim button whose
// first child carries its caption, a claimed tick and a countdown caption. Refresh()
// shows the tile's state. The tile's pulse is whatever component named "BubbleFast"
// sits on the tile's object (the menus' pulse effect): switched on while the day
// can be claimed and off once it is claimed; a tile without one simply does not pulse.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <string>
#include <vector>

#include "menus/Reward.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace bl {

enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

class DailyRewardUI : public Component {
public:
    static inline Ref<DailyRewardUI> _instance; // the last tile created

    Ref<Image> checkIn;      // claimed tick
    Ref<Image> claimImageBG;
    std::vector<std::string> claimStatusImages;
    Ref<Text> dailyRewardText;
    Ref<Button> GetButton;
    Ref<SceneObject> TimeText;
    int32_t day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    bool isUnclaimunavialable = false;

    static constexpr const char* kPulseType = "BubbleFast";

    void awake() override;
    void Refresh();

    // The claim button's caption (the Text of its first child), or nullptr.
    Text* buttonCaption() const;
    // The pulse component on the tile, or nullptr.
    Component* pulse() const;

    static void reflect(Reflection<DailyRewardUI>& r);

private:
    void keepLockedCaption();

    std::string lockedCaption_; // the caption the scene gives a tile not yet due
    bool lockedCaptionKept_ = false;
};

} // namespace bl
