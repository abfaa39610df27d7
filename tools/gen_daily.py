"""The daily prize calendar of "Vehicle Selection": its panel of seven day tiles, the
two prize popups (cash, and cash with a bus), the status line and a debug panel.
Pulled in by tools/gen_menus.py.

The panel is its own canvas above the garage (0) and the hub menu (10). It opens by
itself when a prize is due and closes again once the prize popup is closed."""
from uikit import *  # noqa: F401,F403

SORT_ORDER = 20
# Cash of each day, rising over the week; days 2 to 7 also give a bus.
CASH = [100, 150, 200, 250, 300, 400, 500]
# The bus each day gives ("Vehicle<n>"), as the calendar itself hands them out.
BUS_OF_DAY = {2: 3, 3: 5, 4: 6, 5: 7, 6: 8, 7: 10}
TILE_W, TILE_H, TILE_STEP = 136, 230, 148
CLAIMED_TINT = (0.2, 0.5, 0.28, 1)


def prize(day):
    bus = BUS_OF_DAY.get(day)
    return {"unit": "CASH + BUS" if bus else "CASH", "reward": CASH[day - 1],
            "sprite": "bus%d" % bus if bus else "cash"}


def tile(day):
    bus = BUS_OF_DAY.get(day)
    get = button("Get", "SOON", [], (0, -82), (120, 48), color=GREEN, font=16, id_="dailyGet%d" % day)
    for c in get["components"]:
        if c["type"] == "Button":
            c["interactable"] = False
    return rect("Day %d" % day, (0, 0), (TILE_W, TILE_H), id_="dailyTile%d" % day, comps=[
        image((0.14, 0.26, 0.46, 1)),
        {"type": "DailyRewardUI", "checkIn": "#dailyCheck%d" % day, "claimImageBG": "#dailyTile%d" % day,
         "claimStatusImages": ["tile-open", "tile-locked", "tile-claimed"],
         "dailyRewardText": "#dailyPrize%d" % day, "GetButton": "#dailyGet%d" % day,
         "TimeText": "#dailyTime%d" % day},
        # The tile that can be claimed pulses; DailyRewardUI switches this on and off.
        {"type": "BubbleFast", "enabled": False},
    ], children=[
        label("Day", "DAY %d" % day, (0, 92), (TILE_W, 34), 22, ACCENT),
        label("Prize", str(CASH[day - 1]), (0, 44), (TILE_W, 40), 30, id_="dailyPrize%d" % day),
        label("Bus", "+ BUS %d" % bus if bus else "", (0, 10), (TILE_W, 28), 18, GREY),
        label("Time", "24:00:00", (0, -34), (TILE_W, 28), 18, GREY, id_="dailyTime%d" % day),
        get,
        rect("Check", (0, 30), (TILE_W - 16, 120), active=False, id_="dailyCheck%d" % day,
             comps=[image(CLAIMED_TINT)], children=[label("Label", "CLAIMED", size=(TILE_W, 40), font=20)]),
    ])


def popup(name, id_, children):
    return fill_parent(name, active=False, id_=id_, comps=[image((0, 0, 0, 0.72))], children=[
        rect("Box", (0, 0), (620, 380), comps=[skin_panel(), fit()], children=children)])


def cash_popup():
    # A rewarded video pays the prize once more; the main menu asks for it.
    double = button("Double", "WATCH VIDEO", [call("#mainMenu", "MainMenuManager", "OnDoubelDailyRewardToAD")],
                    (150, -130), (240, 64), color=BLUE, id_="dailyDouble", font=22)
    video_offer(double)
    return popup("Reward Popup", "dailyCashPopup", [
        title_label("Day", "DAY 1", (0, 140), (600, 50), 40, id_="dailyCashDay"),
        label("Caption", "YOU GOT", (0, 80), (600, 36), 24, GREY),
        label("Amount", "0", (0, 30), (600, 60), 52, id_="dailyCashAmount"),
        label("Double Caption", "A VIDEO MAKES IT", (0, -30), (600, 30), 20, GREY),
        label("Double Amount", "0", (0, -66), (600, 40), 32, ACCENT, id_="dailyCashDouble"),
        button("OK", "OK", [], (-150, -130), (200, 64), color=GREEN, id_="dailyCashClose", back=True),
        double,
    ])


def bus_popup():
    pictures = [rect("None", (0, 0), (10, 10), active=False, id_="dailyBusPic1")]
    for day in range(2, 8):
        pictures.append(rect("Bus %d" % BUS_OF_DAY[day], (0, 0), (260, 110), active=False,
                             id_="dailyBusPic%d" % day, comps=[image((0.2, 0.36, 0.62, 1))],
                             children=[label("Label", "BUS %d" % BUS_OF_DAY[day], size=(260, 110), font=40)]))
    return popup("Bus Popup", "dailyBusPopup", [
        title_label("Day", "DAY 2", (0, 140), (600, 50), 40, id_="dailyBusDay"),
        rect("Pictures", (0, 30), (300, 120), children=pictures),
        label("Caption", "", (0, -60), (600, 40), 28, id_="dailyBusCaption"),
        button("OK", "OK", [call("#daily", "DailyRewardsInterface", "OnCloseRewardCar")], (0, -130), (200, 64),
               color=GREEN, back=True),
    ])


def debug_panel():
    calls = [("+1 DAY", "dailyDebugDay"), ("+1 HOUR", "dailyDebugHour"), ("RESET", "dailyDebugReset"),
             ("RELOAD", "dailyDebugReload")]
    return rect("Debug", (0, 12), (760, 70), anchor=(0.5, 0), pivot=(0.5, 0), active=False, id_="dailyDebug",
                comps=[image((0.3, 0.05, 0.05, 0.9)), fit(12)],
                children=[button(name, name, [], ((i - 1.5) * 185, 0), (170, 54), color=RED, font=20, id_=id_)
                          for i, (name, id_) in enumerate(calls)])


def objects():
    """Root objects added to "Vehicle Selection"."""
    panel = fill_parent("Reward Panel", id_="dailyPanel", comps=[image((0, 0, 0, 0.6))], children=[
        # The box takes the screen less a margin; the days wrap into as many rows
        # as its width needs and shrink when even that is too tall.
        band("Box", (0, 0), (1, 1), (0.5, 0.5), (0, 0), (-32, -32), comps=[skin_panel()], children=[
            band("Title", (0, 1), (1, 1), (0.5, 1), (0, -16), (-200, 60), comps=[title_text("DAILY REWARDS", 44)]),
            band("Days", (0, 0), (1, 1), (0.5, 0.5), (0, 4), (-32, -180),
                 comps=[group("Grid", spacing=(12, 12), cell=(TILE_W, TILE_H))],
                 children=[tile(d) for d in range(1, 8)]),
            band("Status", (0, 0), (1, 0), (0.5, 0), (0, 24), (-48, 40), comps=[text("", 26)], id_="dailyStatus"),
            button("Close", "X", [call("#daily", "DailyRewardsInterface", "OnClosePanel")], (-46, -46), (60, 60),
                   anchor=(1, 1), color=RED, font=30, back=True),
        ]),
        debug_panel(),
        cash_popup(),
        bus_popup(),
    ])
    calendar = {"type": "DailyRewards", "rewards": [prize(d) for d in range(1, 8)], "keepOpen": False}
    face = {"type": "DailyRewardsInterface",
            "rewardPanel": "#dailyPanel", "isDebug": False, "panelDebug": "#dailyDebug",
            "buttonAdvanceDay": "#dailyDebugDay", "buttonAdvanceHour": "#dailyDebugHour",
            "buttonReset": "#dailyDebugReset", "buttonReloadScene": "#dailyDebugReload",
            "panelReward": "#dailyCashPopup", "PanelRewardCar": "#dailyBusPopup",
            "daynoText": "#dailyCashDay", "daynoTextCar": "#dailyBusDay", "CarText": "#dailyBusCaption",
            "textReward": "#dailyCashAmount", "RewardAmountText": "#dailyCashDouble",
            "buttonCloseReward": "#dailyCashClose", "buttonClaim": None, "textTimeDue": "#dailyStatus",
            "dailyRewardsListButtons": ["#dailyTile%d" % d for d in range(1, 8)],
            "busUnlocked": ["#dailyBusPic%d" % d for d in range(1, 8)],
            "dailyTimeText": ["#dailyTime%d" % d for d in range(1, 8)],
            "EveryThingPanel": None}
    root = {"name": "Daily Rewards", "id": "daily",
            "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                           *canvas_scaler(SORT_ORDER),
                           calendar, face],
            "children": [panel]}
    return [root]
