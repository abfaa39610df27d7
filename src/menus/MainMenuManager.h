#pragma once
// The main menu panels that sit beside the garage in "Vehicle Selection": the
// wallet on the menu, settings and shop panels, the privacy-policy consent with its
// check box, the exit confirmation, the store links and the button that doubles
// the day's daily prize with a rewarded video. It has no play button of its own;
// the garage's continue button leads on.
//
// The hub's consent is kept under "CheckBox", apart from the title menu's.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace bl {

class MainMenuManager : public Component {
public:
    Ref<SceneObject> privacyPolicyPanel;
    Ref<SceneObject> exitPanel;
    Ref<SceneObject> settingPanel;
    Ref<SceneObject> shopPanel;
    Ref<Text> mainMenuTxt, settingTxt, shopTxt; // the wallet on the menu, settings and shop
    Ref<Button> acceptbutton;
    Ref<Image> checkBoxTick;
    bool isCheckBox = false;

    void start() override;
    void update() override;

    // Buttons.
    void OnPrivacyCheckBox();
    void OnPrivacy();
    void OnPrivacyAccept();
    // Closes the privacy panel without a consent, for a player who opened it only to
    // read; accepting stays possible the next time.
    void OnPrivacyBack();
    void OnLink(const std::string& idLink);
    void OnExit();
    void OnExitNO();
    void OnExitYes();
    void OnSetting();
    void OnSettingBack();
    void OnShop();
    void OnShopBack();
    void OnRateUs();
    void OnDoubelDailyRewardToAD();

    static void reflect(Reflection<MainMenuManager>& r);

private:
    void showCheckBox();
};

} // namespace bl
