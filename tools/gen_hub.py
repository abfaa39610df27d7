"""The main menu of "Vehicle Selection", laid over the garage: the wallet and a
caption at the top left, shop, settings and exit at the top right, the daily
double with privacy and rate-us at the bottom left, and the privacy, exit and shop
panels. Everything stays clear of the garage's own title, stats, arrows, price and
continue button. Pulled in by tools/gen_menus.py."""
from uikit import *  # noqa: F401,F403
import gen_settings

PRIVACY_URL = "https://bayline.example.org/privacy"
HUB = "#mainMenu"


def _ids(objs):
    for o in objs:
        if "id" in o:
            yield o["id"]
        yield from _ids(o.get("children", []))


def _settings_ref(object_id):
    """A reference into the settings panel, or None while that panel does not have
    the object (the menu then leaves that field empty)."""
    return "#" + object_id if object_id in set(_ids(gen_settings.objects())) else None


def hub(method, arg=None):
    return [call(HUB, "MainMenuManager", method, arg)]


def pill(name, pos, size, anchor, children, color=DARK):
    return rect(name, pos, size, anchor, comps=[image(color)], children=children)


def modal(name, id_, box_size, children):
    """A panel over the whole screen: a dim backdrop that swallows presses and a box
    that shrinks to fit a small screen."""
    return fill_parent(name, active=False, id_=id_, comps=[image((0, 0, 0, 0.72))], children=[
        rect("Box", (0, 0), box_size, comps=[skin_panel(), fit()], children=children)])


def wallet_row(text_id):
    return [
        rect("Coin", (-100, 0), (44, 44), comps=[image(ACCENT)],
             children=[label("Label", "$", size=(44, 44), font=30, color=(0.3, 0.2, 0, 1))]),
        rect("Amount", (30, 0), (180, 50), id_=text_id, comps=[text("0", 32, ACCENT)]),
    ]


# The top corners share the screen's width half and half; each wraps its row below
# itself when a tall phone leaves it too little room.
TOP_BAND = 150


def top_bar():
    left = band("Top Left", (0, 1), (0.5, 1), (0, 1), (12, -12), (-18, TOP_BAND),
                comps=[group("Horizontal", align=(0, 1), spacing=(14, 8))], children=[
        pill("Wallet", (0, 0), (280, 62), (0, 1), wallet_row("menuWallet")),
        rect("Caption", (0, 0), (300, 30), anchor=(0, 1), comps=[
            text("", 20, GREY, 0),
            {"type": "Typing", "message": "Pick your bus, driver!", "startdelay": 0.8, "typingDelay": 0.05,
             "typeOnStart": True}]),
    ])
    right = band("Top Right", (0.5, 1), (1, 1), (1, 1), (-12, -12), (-18, TOP_BAND),
                 comps=[group("Horizontal", align=(1, 1), spacing=(10, 8))], children=[
        button("Shop", "SHOP", hub("OnShop"), size=(130, 58), color=ACCENT, font=26),
        button("Settings", "SETTINGS", hub("OnSetting"), size=(160, 58), color=BLUE, font=26),
        button("Exit", "EXIT", hub("OnExit"), size=(110, 58), color=RED, font=26, back=True),
    ])
    return [left, right]


def side_strip():
    """The bottom-left corner: the daily double (its hint bobbing above it) and the
    privacy, rate-us and calendar buttons, stacked; the garage's stats sit above."""
    looks = [
        fill_parent("Look A", comps=[image(GREEN)], children=[
            label("Label", "DOUBLE TODAY'S PRIZE", size=(300, 84), font=24)]),
        fill_parent("Look B", active=False, comps=[image((0.2, 0.72, 0.36, 1))], children=[
            label("Label", "DOUBLE TODAY'S PRIZE", size=(300, 84), font=24, color=ACCENT)]),
    ]
    hint = label("Double Hint", "watch a video", (0, 57), (300, 22), 18, GREY,
                 comps=[{"type": "VerticalMovement", "axis": "y", "value": 63, "time": 0.6, "delay": 0.2,
                         "easeType": "InOutSine"}])
    double = button("Daily Double", None, hub("OnDoubelDailyRewardToAD"), size=(300, 84), color=GREEN,
                    children=looks + [hint])
    video_offer(double)["components"] += [
        {"type": "ButtonEffect", "B1": "Main Menu/Bottom Left/Daily Double/Look A",
         "B2": "Main Menu/Bottom Left/Daily Double/Look B"},
        {"type": "BubbleFast"}]
    links = rect("Links", (0, 0), (440, 46), comps=[group("Horizontal", spacing=(10, 8), align=(0, 0.5))],
                 children=[
        button("Privacy", "PRIVACY", hub("OnPrivacy"), size=(140, 46), color=GREY, font=20),
        button("Rate Us", "RATE US", hub("OnRateUs"), size=(140, 46), color=BLUE, font=20),
        button("Daily Prizes", "DAILY", [call("#daily", "DailyRewardsInterface", "OnOpenPanel")],
               size=(130, 46), color=ACCENT, font=20),
    ])
    return [band("Bottom Left", (0, 0), (0.5, 0), (0, 0), (12, 12), (-18, 172),
                 comps=[group("Vertical", align=(0, 0), spacing=(10, 10), wrap=False)],
                 children=[double, links])]


def privacy_panel():
    return modal("Privacy Panel", "privacyPanel", (680, 420), [
        title_label("Title", "PRIVACY POLICY", (0, 160), (640, 56), 40),
        label("Line 1", "We keep your progress on this device.", (0, 104), (640, 30), 22),
        label("Line 2", "Ads and game statistics help us keep Bayline free.", (0, 72), (640, 30), 22),
        button("Read", "READ THE POLICY", hub("OnLink", PRIVACY_URL), (0, 16), (280, 50), color=GREY, font=22),
        rect("Consent", (0, -50), (600, 56), children=[
            button("Check Box", None, hub("OnPrivacyCheckBox"), (-270, 0), (48, 48), color=(0.9, 0.9, 0.92, 1),
                   children=[rect("Tick", (0, 0), (30, 30), active=False, id_="privacyTick",
                                  comps=[image(GREEN)])]),
            label("Label", "I have read and accept the privacy policy", (30, 0), (520, 40), 20, align=0),
        ]),
        button("Accept", "ACCEPT", hub("OnPrivacyAccept"), (110, -150), (200, 64), color=GREEN,
               id_="privacyAccept"),
        button("Later", "LATER", hub("OnPrivacyBack"), (-110, -150), (200, 64), color=GREY, back=True),
    ])


def exit_panel():
    return modal("Exit Panel", "exitPanel", (560, 280), [
        title_label("Title", "Leave the depot?", (0, 80), (520, 56), 40),
        label("Hint", "Your buses and cash are saved.", (0, 28), (520, 32), 22, GREY),
        button("Yes", "YES", hub("OnExitYes"), (-120, -70), (200, 70), color=RED),
        button("No", "NO", hub("OnExitNO"), (120, -70), (200, 70), color=GREEN, back=True),
    ])


def shop_card(i, title, body, action=None):
    kids = [label("Title", title, (0, 50), (200, 36), 24, ACCENT),
            label("Body", body, (0, 10), (200, 28), 16, GREY)]
    if action:
        go = button("Go", action[0], action[1], (0, -56), (170, 52), color=GREEN, font=20)
        video_offer(go)
        kids.append(go)
    return rect("Card %d" % (i + 1), ((i - 1) * 220, -20), (206, 200), comps=[image((0.14, 0.17, 0.23, 1))],
                children=kids)


def shop_panel():
    return modal("Shop Panel", "shopPanel", (720, 440), [
        title_label("Title", "SHOP", (0, 180), (600, 56), 44),
        rect("Wallet", (0, 124), (280, 56), comps=[image((0.14, 0.17, 0.23, 1))], children=wallet_row("shopWallet")),
        shop_card(0, "ROUTES", "Every fare fills the wallet"),
        shop_card(1, "DAILY PRIZE", "Come back every day"),
        shop_card(2, "DOUBLE IT", "Watch a video, prize x2", ("WATCH", hub("OnDoubelDailyRewardToAD"))),
        button("Back", "BACK", hub("OnShopBack"), (0, -176), (200, 60), color=GREY, back=True),
    ])


def scene_fade():
    # Over everything while the hub opens; presses go through it to the menu.
    return fill_parent("Scene Fade", id_="sceneFade", comps=[
        image((0.02, 0.03, 0.05, 1)), {"type": "CanvasGroup", "blocksRaycasts": False},
        {"type": "FadeOut", "splashImage": "#sceneFade", "time": 0.8}])


def objects():
    """Root objects added to "Vehicle Selection"."""
    manager = {"type": "MainMenuManager",
               "privacyPolicyPanel": "#privacyPanel", "exitPanel": "#exitPanel",
               "settingPanel": _settings_ref("settingPanel"), "shopPanel": "#shopPanel",
               "mainMenuTxt": "#menuWallet", "settingTxt": _settings_ref("settingWallet"), "shopTxt": "#shopWallet",
               "acceptbutton": "#privacyAccept", "checkBoxTick": "#privacyTick"}
    root = {"name": "Main Menu", "id": "mainMenu",
            "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                           *canvas_scaler(10),
                           manager],
            "children": top_bar() + side_strip() + [privacy_panel(), exit_panel(), shop_panel(), scene_fade()]}
    return [root]
