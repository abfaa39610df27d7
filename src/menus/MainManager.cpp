/*
 * Runs the title menu by keeping one flag per panel next to the panel's visibility, so that the
 * back key can tell what to close. The button methods set a flag and show or hide its object
 * together, and `update` polls the back key and refreshes the wallet captions each frame. Consent
 * and the used-up hint live in the prefs store: the button methods write them and `start` reads
 * them on the next visit. Code that shows or hides a panel must keep its flag in step, because
 * `onBackKey` looks only at the flags.
 */
#include "menus/MainManager.h"

#include <string>

#include "menus/MenuLinks.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/services/Application.h"
#include "platform/services/OpenUrl.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace bl {

namespace {
// Knocks the panel's box (its first child) bigger for a moment as the panel opens.
void punch(const Ref<SceneObject>& panel) {
    SceneObject* p = panel.get();
    // A missing panel or one without children gives null here, and the panel then simply opens
    // without the effect.
    Transform* box = p ? p->transform.child(0) : nullptr;
    if (!box) return;
    // A second press while the first punch still runs must not add up.
    tween::cancelTarget(*box, true);
    tween::punchScale(*box, Vec3(MainManager::kPunch, MainManager::kPunch, 0), MainManager::kPunchSeconds)
        .target(box->object());
}
} // namespace

void MainManager::start() {
    // Anything but a stored 1 counts as not yet accepted, so the policy returns on each start
    // until `OnPrivacyPolicyAccept` has written it. The hand hint follows the same rule with its
    // own key.
    show(privacyPolicyPanel, prefs::getInt(keys::FirstTime) != 1);
    show(hand, prefs::getInt(keys::hand) != 1);
    // The time scale is global, so a value left behind by an earlier scene would otherwise still
    // hold here.
    Time::setTimeScale(1);
}

void MainManager::update() {
    // Read afresh every frame, so a payment made by other code shows up without having to notify
    // this menu.
    const std::string wallet = std::to_string(prefs::getInt(keys::TotalEarning)) + " xp";
    if (Text* t = totalCoin.get()) t->text = wallet;
    if (Text* t = shopCoin.get()) t->text = wallet;
    if (Input::backKeyDown()) onBackKey();
}

void MainManager::onBackKey() {
    // Counts the open panels by their flags. Opening free cash from the shop swaps the flags
    // instead of adding one, so the count stays 1 although both panels are visible.
    const int open = int(isExit) + int(isSetting) + int(isPrivacyPolicy) + int(isShop) + int(isFreeCash);
    if (open == 0) {
        isExit = true;
        show(exitpanel, true);
    } else if (open > 1) {
        // Which of two panels is on top is not known here; closing neither is safer
        // than closing the wrong one.
    } else if (isExit) {
        show(exitpanel, false);
        isExit = false;
    } else if (isSetting) {
        show(settingPanel, false);
        isSetting = false;
    } else if (isPrivacyPolicy) {
        show(privacyPolicyPanel, false);
        isPrivacyPolicy = false;
    } else if (isShop) {
        show(shopPanel, false);
        isShop = false;
    } else {
        // Steps back one level only: the shop becomes the open panel again, and a second press of
        // the back key then closes it.
        show(freeCashPanel, false);
        isFreeCash = false;
        isShop = true;
    }
}

void MainManager::OnHand() {
    prefs::setInt(keys::hand, 1);
    show(hand, false);
}

void MainManager::OnExit() {
    isExit = true;
    show(exitpanel, true);
    punch(exitpanel);
}
void MainManager::OnExitNo() {
    isExit = false;
    show(exitpanel, false);
}
void MainManager::OnExitYes() { Application::quit(); }

void MainManager::OnSetting() {
    isSetting = true;
    show(settingPanel, true);
    punch(settingPanel);
}
void MainManager::OnSettingNo() {
    isSetting = false;
    show(settingPanel, false);
}

void MainManager::OnPlay() {
    // The loading picture goes up before the scene change is requested.
    show(loading, true);
    loadScene(scenes::VehicleSelection);
}

void MainManager::OnPrivacyPolicy() {
    isPrivacyPolicy = true;
    show(privacyPolicyPanel, true);
}
void MainManager::OnPrivacyPolicyAccept() {
    isPrivacyPolicy = false;
    show(privacyPolicyPanel, false);
    // `start` looks for this 1. Closing the panel with the back key writes nothing, so the policy
    // is shown again next time.
    prefs::setInt(keys::FirstTime, 1);
}

void MainManager::OnShop() {
    isShop = true;
    show(shopPanel, true);
}
void MainManager::OnShopBack() {
    isShop = false;
    show(shopPanel, false);
}

// The free-cash panel opens over the shop, which stays visible underneath.
void MainManager::OnFreeCashPanel() {
    // Cleared although the shop is still visible: with both flags set, `onBackKey` would count two
    // open panels and close neither.
    isShop = false;
    isFreeCash = true;
    show(freeCashPanel, true);
    punch(freeCashPanel);
}
void MainManager::OnFreeCashBack() {
    isShop = true;
    isFreeCash = false;
    show(freeCashPanel, false);
}

void MainManager::OnWatchVideo() {
    if (Application::internetReachable()) OnFreeCashBack();
}

void MainManager::OnRateUS() { OpenUrl::open(menuLinks::storePage()); }
void MainManager::OnMoreGame() { OpenUrl::open(menuLinks::kDeveloperPage); }

void MainManager::reflect(Reflection<MainManager>& r) {
    // The panel flags are not registered here; they begin at false and only the methods above
    // change them.
    r.field("hand", &MainManager::hand);
    r.field("totalCoin", &MainManager::totalCoin);
    r.field("shopCoin", &MainManager::shopCoin);
    r.field("settingPanel", &MainManager::settingPanel);
    r.field("privacyPolicyPanel", &MainManager::privacyPolicyPanel);
    r.field("exitpanel", &MainManager::exitpanel);
    r.field("shopPanel", &MainManager::shopPanel);
    r.field("freeCashPanel", &MainManager::freeCashPanel);
    r.field("loading", &MainManager::loading);
    r.method("OnHand", &MainManager::OnHand);
    r.method("OnExit", &MainManager::OnExit);
    r.method("OnExitYes", &MainManager::OnExitYes);
    r.method("OnExitNo", &MainManager::OnExitNo);
    r.method("OnSetting", &MainManager::OnSetting);
    r.method("OnSettingNo", &MainManager::OnSettingNo);
    r.method("OnPlay", &MainManager::OnPlay);
    r.method("OnPrivacyPolicy", &MainManager::OnPrivacyPolicy);
    r.method("OnPrivacyPolicyAccept", &MainManager::OnPrivacyPolicyAccept);
    r.method("OnShop", &MainManager::OnShop);
    r.method("OnShopBack", &MainManager::OnShopBack);
    r.method("OnFreeCashPanel", &MainManager::OnFreeCashPanel);
    r.method("OnFreeCashBack", &MainManager::OnFreeCashBack);
    r.method("OnWatchVideo", &MainManager::OnWatchVideo);
    r.method("OnRateUS", &MainManager::OnRateUS);
    r.method("OnMoreGame", &MainManager::OnMoreGame);
}

} // namespace bl
