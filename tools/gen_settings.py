"""The settings panel of "Vehicle Selection": graphics level, shadows, steering style
and sensitivity, effects and music volumes, SAVE and CANCEL. The main menu opens it
(its `settingPanel` is "#settingPanel"). Pulled in by tools/gen_menus.py."""
from uikit import *  # noqa: F401,F403

PANEL = "#settingPanel"
GSM = "GameSettingsManager"
ROW_Y = [190, 120, 50, -20, -90, -160]  # graphics, shadows, steering, sensitivity, sound, music
CONTROL_X = 130                          # centre of the controls column
TRACK = (0.2, 0.22, 0.26, 1)
KNOB = (0.95, 0.95, 0.97, 1)


def gsm(method):
    return [call(PANEL, GSM, method)]


def close_calls():
    """The main menu closes the panel, so it knows the panel is shut."""
    return [call("#mainMenu", "MainMenuManager", "OnSettingBack")]


def row_label(title, y):
    return label("%s Label" % title.title(), title, (-300, y), (260, 50), 28, GREY, align=0)


def chooser(name, y, left, right, value, id_):
    """Two arrows around the current choice's name."""
    return [
        button("%s Left" % name, "<", gsm(left), (CONTROL_X - 170, y), (64, 56), font=36, id_=id_ + "Left"),
        rect("%s Value" % name, (CONTROL_X, y), (250, 56), comps=[image(TRACK)],
             children=[fill_parent("Label", comps=[text(value, 30, ACCENT)], id_=id_ + "Txt")]),
        button("%s Right" % name, ">", gsm(right), (CONTROL_X + 170, y), (64, 56), font=36, id_=id_ + "Right"),
    ]


def slider(name, pos, width, value, id_, changed=None, interactable=True):
    comps = [image(TRACK), {"type": "Slider", "value": value, "minValue": 0, "maxValue": 1,
                            "interactable": interactable, "fillRect": "#%sFill" % id_,
                            "handleRect": "#%sHandle" % id_, "onValueChanged": changed or []}]
    return rect(name, pos, (width, 22), comps=comps, id_=id_, children=[
        fill_parent("Fill", comps=[image(ACCENT, fillAmount=value, fillMethod=0)], id_=id_ + "Fill"),
        rect("Handle", (0, 0), (34, 46), anchor=(value, 0.5), comps=[image(KNOB)], id_=id_ + "Handle"),
    ])


def hold_button(name, caption, pos, down, up, id_):
    """A button that steps while it is held."""
    b = button(name, caption, [], pos, (56, 56), font=40, id_=id_)
    b["components"].append({"type": "PointerCalls", "onPointerDown": gsm(down), "onPointerUp": gsm(up)})
    return b


def shadow_switch(y):
    """One switch: the ON face turns shadows off when tapped, the OFF face on."""
    on = button("Shadow On", None, gsm("ShadowOff"), (CONTROL_X, y), (150, 56), color=GREEN, id_="setShadowOn",
                children=[label("Label", "ON", (-30, 0), (80, 40), 26),
                          rect("Knob", (45, 0), (48, 48), comps=[image(KNOB)])])
    off = button("Shadow Off", None, gsm("ShadowOn"), (CONTROL_X, y), (150, 56), color=GREY, active=False,
                 id_="setShadowOff", children=[label("Label", "OFF", (30, 0), (80, 40), 26),
                                               rect("Knob", (-45, 0), (48, 48), comps=[image(KNOB)])])
    return [on, off]


def steering_icons(y):
    """A picture per steering style beside its name: touch arrows, a wheel, a tilted phone."""
    x = CONTROL_X + 275
    arrows = rect("Icon Buttons", (x, y), (80, 56), comps=[image(TRACK)], id_="setIcon0", children=[
        rect("Left", (-18, 0), (30, 40), comps=[image(BLUE)], children=[label("L", "<", size=(30, 40), font=24)]),
        rect("Right", (18, 0), (30, 40), comps=[image(BLUE)], children=[label("R", ">", size=(30, 40), font=24)]),
    ])
    wheel = rect("Icon Wheel", (x, y), (80, 56), active=False, comps=[image(TRACK)], id_="setIcon1", children=[
        rect("Rim", (0, 0), (46, 46), comps=[image(KNOB)], children=[
            rect("Hub", (0, 0), (30, 30), comps=[image(TRACK)]),
            rect("Spoke", (0, 0), (46, 6), comps=[image(KNOB)])]),
    ])
    phone = rect("Icon Tilt", (x, y), (80, 56), active=False, comps=[image(TRACK)], id_="setIcon2", children=[
        {"name": "Phone", "rotation": [0, 0, -20], "components": [
            {"type": "RectTransform", "sizeDelta": [26, 44]}, image(KNOB)],
         "children": [rect("Screen", (0, 2), (20, 32), comps=[image(BLUE)])]},
    ])
    return [arrows, wheel, phone]


def objects():
    """Root objects added to "Vehicle Selection"."""
    g, sh, st, se, so, mu = ROW_Y
    window = rect("Window", (0, 0), (980, 680), comps=[image((0.09, 0.11, 0.15, 1)), fit(12)], children=[
        rect("Header", (0, 290), (980, 100), comps=[image(BLUE)], children=[
            title_label("Title", "SETTINGS", (0, 0), (500, 70), 48, color=WHITE),
            label("Cash", "CASH", (-400, 0), (100, 40), 20, WHITE, align=0),
            label("Wallet", "0", (-290, 0), (200, 50), 30, ACCENT, align=0, id_="settingWallet"),
        ]),
        button("Close", "X", close_calls(), (445, 290), (72, 72), color=RED, font=36, id_="settingClose", back=True),
        row_label("GRAPHICS", g), *chooser("Graphics", g, "SetGfxLeft", "SetGfxRight", "LOW", "setGfx"),
        row_label("SHADOWS", sh), *shadow_switch(sh),
        row_label("STEERING", st), *chooser("Steering", st, "SetCrtLeft", "SetCrtRight", "BUTTON", "setCrt"),
        *steering_icons(st),
        row_label("SENSITIVITY", se),
        hold_button("Steer Minus", "-", (CONTROL_X - 220, se), "SteerLeftDown", "SteerLeftUp", "setSteerLeft"),
        slider("Sensitivity", (CONTROL_X, se), 340, 0.4, "setSteer", interactable=False),
        hold_button("Steer Plus", "+", (CONTROL_X + 220, se), "SteerRightDown", "SteerRightUp", "setSteerRight"),
        row_label("SOUND", so), slider("Sound", (CONTROL_X, so), 440, 1, "setSound", gsm("OnSoundSlider")),
        row_label("MUSIC", mu), slider("Music", (CONTROL_X, mu), 440, 1, "setMusic", gsm("OnMusicSlider")),
        button("Cancel", "CANCEL", gsm("CancelSettings"), (-150, -265), (250, 80), color=GREY, id_="setCancel"),
        # Saving says so and closes the panel.
        button("Save", "SAVE", gsm("SaveSettings") + close_calls(), (150, -265), (250, 80), color=GREEN,
               id_="setSave"),
    ])
    manager = {
        "type": GSM,
        "soundSlider": "#setSound", "sound": "#settingPanel",
        "musicSlider": "#setMusic",
        "leftGfxButton": "#setGfxLeft", "rightGfxButton": "#setGfxRight", "gfxTXT": "#setGfxTxt",
        "ShadowOffObj": "#setShadowOff", "ShadowOnObj": "#setShadowOn",
        "leftCrtButton": "#setCrtLeft", "rightCrtButton": "#setCrtRight", "crtTXT": "#setCrtTxt",
        "crtIcons": ["#setIcon0", "#setIcon1", "#setIcon2"],
        "SteeringFill": "#setSteer", "SteerLeft": "#setSteerLeft", "SteerRight": "#setSteerRight",
    }
    # The panel's own effects source: its volume is the effects volume being set.
    click = {"type": "AudioSource", "clip": "click"}
    root = {"name": "Settings Panel", "id": "settingPanel", "active": False,
            "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                           *canvas_scaler(30),
                           click, manager],
            # The first child is what the main menu punch-scales when it opens the panel.
            "children": [fill_parent("Backdrop", comps=[image((0, 0, 0, 0.72))], children=[window])]}
    return [root]
