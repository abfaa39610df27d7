#pragma once
// A title menu in front of the hub: play, settings, shop with a free-cash panel,
// privacy policy, exit confirmation and the store links. It keeps track of which
// panel is open so that the back key closes the right one (or, with none open,
// asks whether to quit), punches the exit, settings and free-cash panels as they
// open, and shows a pointing-hand hint until the player has used it.
//
// The title menu's consent is kept under "FirstTime", apart from the hub's.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace bl {

class MainManager : public Component {
public:
    Ref<SceneObject> hand;
    Ref<Text> totalCoin, shopCoin; // the wallet on the menu and in the shop
    Ref<SceneObject> settingPanel, privacyPolicyPanel, exitpanel, shopPanel, freeCashPanel;
    Ref<SceneObject> loading;
    bool isExit = false, isSetting = false, isPrivacyPolicy = false, isShop = false, isFreeCash = false;

    static constexpr float kPunch = 1.5f;       // scale knock on x and y
    static constexpr float kPunchSeconds = 1.0f;

    void start() override;
    void update() override;

    // Buttons.
    void OnHand();
    void OnExit();
    void OnExitYes();
    void OnExitNo();
    void OnSetting();
    void OnSettingNo();
    void OnPlay();
    void OnPrivacyPolicy();
    void OnPrivacyPolicyAccept();
    void OnShop();
    void OnShopBack();
    void OnFreeCashPanel();
    void OnFreeCashBack();
    void OnWatchVideo();
    void OnRateUS();
    void OnMoreGame();

    static void reflect(Reflection<MainManager>& r);

private:
    void onBackKey();
};

} // namespace bl
