/*
 * Drives the hub's panels: the button methods show and hide them directly, with no record of which
 * one is open. Consent passes through `isCheckBox`, which `start` loads from the prefs store, the
 * check box toggles and `showCheckBox` mirrors onto the tick and the accept button. Only
 * `OnPrivacyAccept` writes it back. The wallet captions are refreshed each frame, and doubling the
 * daily prize is handed to `OnRewardedComplete` after two checks.
 */
#include "menus/MainMenuManager.h"

#include "menus/MenuLinks.h"
#include "monetization/GameAnalytics.h"
#include "monetization/OnRewardedComplete.h"
#include "monetization/RemoteValues.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/services/Application.h"
#include "platform/services/OpenUrl.h"
#include "platform/ui/UiRenderer.h"
#include "state/Keys.h"

namespace bl {

// A player who has already accepted finds the box ticked and the accept button usable. Any stored
// value other than 1 leaves both off.
void MainMenuManager::start() {
    isCheckBox = prefs::getInt(keys::CheckBox) == 1;
    showCheckBox();
}

void MainMenuManager::update() {
    const std::string wallet = std::to_string(prefs::getInt(keys::TotalEarning));
    // The list holds pointers to the members, so the references themselves are not copied each
    // frame. A caption missing from the scene is skipped.
    for (const Ref<Text>* t : {&mainMenuTxt, &settingTxt, &shopTxt})
        if (Text* txt = t->get()) txt->text = wallet;
}

// Accepting is only possible with the box ticked.
void MainMenuManager::showCheckBox() {
    if (Image* tick = checkBoxTick.get()) tick->object().setActive(isCheckBox);
    if (Button* b = acceptbutton.get()) b->interactable = isCheckBox;
}

// Changes only the field and what is shown. A tick that is never accepted is not stored, so the
// next `start` goes back to the saved state.
void MainMenuManager::OnPrivacyCheckBox() {
    isCheckBox = !isCheckBox;
    showCheckBox();
}

void MainMenuManager::OnPrivacy() { show(privacyPolicyPanel, true); }

void MainMenuManager::OnPrivacyAccept() {
    // A press that reaches here with the box clear (the button is not interactable
    // then) must not record a consent the player did not give.
    if (!isCheckBox) return;
    show(privacyPolicyPanel, false);
    // The only place in this class that stores the consent; `start` compares against the same 1.
    prefs::setInt(keys::CheckBox, 1);
}

// Leaves `isCheckBox` as it is, so a tick made before going back is still there when the panel is
// reopened in this visit.
void MainMenuManager::OnPrivacyBack() { show(privacyPolicyPanel, false); }

void MainMenuManager::OnLink(const std::string& idLink) { OpenUrl::open(idLink); }

void MainMenuManager::OnExit() { show(exitPanel, true); }
void MainMenuManager::OnExitNO() { show(exitPanel, false); }
void MainMenuManager::OnExitYes() { Application::quit(); }

void MainMenuManager::OnSetting() { show(settingPanel, true); }
void MainMenuManager::OnSettingBack() { show(settingPanel, false); }

void MainMenuManager::OnShop() {
    show(shopPanel, true);
    GameAnalytics::LogShopOpen(); // what RemoteValues::LogShopOpen sends too
}

void MainMenuManager::OnShopBack() {
    show(shopPanel, false);
    GameAnalytics::LogShopClose(); // what RemoteValues::LogShopClose sends too
}

void MainMenuManager::OnRateUs() { OpenUrl::open(menuLinks::storePage()); }

void MainMenuManager::OnDoubelDailyRewardToAD() {
    // Checked first, so an offline player is told about the connection even when no prize is
    // waiting either.
    if (!Application::internetReachable()) {
        Toast::show("No Internet");
        return;
    }
    // One second payment per claimed prize, and none before a claim.
    if (prefs::getInt(keys::DailyDoubleOpen) != 1) {
        BL_INFO("main menu: no claimed daily prize is waiting to be doubled");
        Toast::show("No prize to double right now");
        return;
    }
    // This only asks for the reward. Nothing is paid here and `DailyDoubleOpen` is left as it was,
    // so the wallet caption changes once the stored total does.
    OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleDaily);
}

void MainMenuManager::reflect(Reflection<MainMenuManager>& r) {
    r.field("privacyPolicyPanel", &MainMenuManager::privacyPolicyPanel);
    r.field("exitPanel", &MainMenuManager::exitPanel);
    r.field("settingPanel", &MainMenuManager::settingPanel);
    r.field("shopPanel", &MainMenuManager::shopPanel);
    r.field("mainMenuTxt", &MainMenuManager::mainMenuTxt);
    r.field("settingTxt", &MainMenuManager::settingTxt);
    r.field("shopTxt", &MainMenuManager::shopTxt);
    r.field("acceptbutton", &MainMenuManager::acceptbutton);
    r.field("checkBoxTick", &MainMenuManager::checkBoxTick);
    r.method("OnPrivacyCheckBox", &MainMenuManager::OnPrivacyCheckBox);
    r.method("OnPrivacy", &MainMenuManager::OnPrivacy);
    r.method("OnPrivacyAccept", &MainMenuManager::OnPrivacyAccept);
    r.method("OnPrivacyBack", &MainMenuManager::OnPrivacyBack);
    r.method("OnLink", &MainMenuManager::OnLink);
    r.method("OnExit", &MainMenuManager::OnExit);
    r.method("OnExitNO", &MainMenuManager::OnExitNO);
    r.method("OnExitYes", &MainMenuManager::OnExitYes);
    r.method("OnSetting", &MainMenuManager::OnSetting);
    r.method("OnSettingBack", &MainMenuManager::OnSettingBack);
    r.method("OnShop", &MainMenuManager::OnShop);
    r.method("OnShopBack", &MainMenuManager::OnShopBack);
    r.method("OnRateUs", &MainMenuManager::OnRateUs);
    r.method("OnDoubelDailyRewardToAD", &MainMenuManager::OnDoubelDailyRewardToAD);
}

} // namespace bl
