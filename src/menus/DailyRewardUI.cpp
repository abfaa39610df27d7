#include "menus/DailyRewardUI.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"

namespace bl {

namespace {
template <typename T> SceneObject* objectOf(const Ref<T>& r) { return r ? &r->object() : nullptr; }
} // namespace

void DailyRewardUI::awake() {
    _instance = Ref<DailyRewardUI>(this);
    keepLockedCaption();
}

// The calendar may refresh a tile whose panel has not been shown yet (its awake still
// to come), so whichever comes first keeps the scene's caption before anything writes it.
void DailyRewardUI::keepLockedCaption() {
    if (lockedCaptionKept_) return;
    if (Text* t = buttonCaption()) {
        lockedCaption_ = t->text;
        lockedCaptionKept_ = true;
    }
}

Text* DailyRewardUI::buttonCaption() const {
    Button* b = GetButton.get();
    if (!b) return nullptr;
    Transform* first = b->object().transform.child(0);
    return first ? first->object().getComponent<Text>() : nullptr;
}

Component* DailyRewardUI::pulse() const { return object().findComponent(kPulseType); }

void DailyRewardUI::Refresh() {
    keepLockedCaption();
    auto setPulse = [&](bool on) {
        if (Component* p = pulse()) p->setEnabled(on);
    };
    auto setCaption = [&](const char* text) {
        if (Text* t = buttonCaption()) t->text = text;
    };
    switch (state) {
    case DailyRewardState::CLAIMED:
        show(objectOf(checkIn), true);
        setPulse(false);
        show(objectOf(GetButton), true);
        if (Button* b = GetButton.get()) b->interactable = false;
        show(TimeText.get(), false);
        setCaption("CLAIMED");
        break;
    case DailyRewardState::UNCLAIMED_UNAVAILABLE:
        show(objectOf(checkIn), false);
        if (Button* b = GetButton.get()) b->interactable = false;
        isUnclaimunavialable = true;
        // A tile claimed earlier in this visit whose series has started again (after the
        // seventh day, or a missed day) looks as it did before it was claimed.
        show(TimeText.get(), true);
        setPulse(false);
        setCaption(lockedCaption_.c_str());
        break;
    case DailyRewardState::UNCLAIMED_AVAILABLE:
        show(objectOf(checkIn), false);
        show(objectOf(GetButton), true);
        if (Button* b = GetButton.get()) b->interactable = true;
        setPulse(true);
        show(TimeText.get(), false);
        setCaption("GET IT NOW");
        break;
    }
}

void DailyRewardUI::reflect(Reflection<DailyRewardUI>& r) {
    r.field("checkIn", &DailyRewardUI::checkIn);
    r.field("claimImageBG", &DailyRewardUI::claimImageBG);
    r.field("claimStatusImages", &DailyRewardUI::claimStatusImages);
    r.field("dailyRewardText", &DailyRewardUI::dailyRewardText);
    r.field("GetButton", &DailyRewardUI::GetButton);
    r.field("TimeText", &DailyRewardUI::TimeText);
    r.method("Refresh", &DailyRewardUI::Refresh);
}

} // namespace bl
