#!/usr/bin/env python3
"""Generates the scenes around the driving level: the garage of "Vehicle Selection",
"Level Selection" and the results screen "Game Over". The output is committed; a
test runs this script again and checks that the committed files are its current
output.

The garage's prices and stats are not made up: they are read from the buses the
level drives (data/prefabs/Bus1.json .. Bus10.json, their BusController), so the
showroom always describes the real thing. Change a bus there (or in
tools/gen_gameplay.py, which writes them) and run this script.

    tools/gen_menus.py            write the scene files under data/scenes/
    tools/gen_menus.py --check    exit 1 if a committed file differs
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genout import dump_compact, write_or_check  # noqa: E402
from uikit import *  # noqa: E402,F401,F403
import gen_hub  # noqa: E402
import gen_settings  # noqa: E402
import gen_daily  # noqa: E402
import gen_gameplay  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
BUS_COUNT = 10
LEVELS = 15

# ---------------------------------------------------------------- the buses

def bus_controller(n):
    with open(os.path.join(DATA, "prefabs", "Bus%d.json" % n), encoding="utf-8") as f:
        bus = json.load(f)
    for c in bus.get("components", []):
        if c.get("type") == "BusController":
            return c
    raise SystemExit("prefabs/Bus%d.json has no BusController" % n)


# The stats the garage shows, from the controller's own numbers. Rear axles drive
# (both rear axles of a three-axle bus, two wheels each), so the pull off the line
# is motorForce x driven wheels / mass.
SPEED_FULL = 120.0        # km/h at a full bar
ACCEL_FULL = 3.5          # m/s^2
GRIP_FULL = 3.0           # tyre friction
HANDLING_FULL = 40.0      # degrees of steering lock
SUSPENSION_FULL_KG = 16000.0  # a heavier bus sits steadier on its springs


def stats(c):
    top = float(c["topSpeed"])
    axles = int(c.get("axles", 2))
    driven = 2 * (axles - 1)
    accel = float(c["motorForce"]) * driven / float(c["mass"])
    grip = float(c["frictionSlip"])
    steer = float(c["maxSteerAngle"])
    ride = 10.0 * float(c["mass"]) / SUSPENSION_FULL_KG
    return {
        # value shown by the number, fill of the bar
        "speed": (round(top, 2), fill(top / SPEED_FULL)),
        "acceleration": (round(accel, 2), fill(accel / ACCEL_FULL)),
        "grip": (round(grip, 2), fill(grip / GRIP_FULL)),
        "handling": (round(steer, 2), fill(steer / HANDLING_FULL)),
        "suspension": (round(ride, 2), fill(ride / 10.0)),
    }, top, accel


def fill(x):
    return round(min(1.0, max(0.0, x)), 3)


def price(n, top, accel):
    """The first bus comes with the game. The others cost more the faster they go,
    and a little more the harder they pull."""
    if n == 1:
        return 0
    raw = 50.0 * max(0.0, top - 60.0) ** 1.5 + 500.0 * accel
    return int(round(raw / 100.0)) * 100


def line_up():
    out = []
    for n in range(1, BUS_COUNT + 1):
        s, top, accel = stats(bus_controller(n))
        out.append({"stats": s, "price": price(n, top, accel)})
    return out


# ---------------------------------------------------------------- the garage

STAT_ROWS = [
    # label, bar field, fills field, number field, values field, stat key, unit
    ("SPEED", "speed", "spedFill", "speedTXT", "speedValue", "speed", "km/h"),
    ("ACCELERATION", "acce", "accFill", "acceTXT", "acceValue", "acceleration", "m/s\u00b2"),
    ("GRIP", "grip", "gripFill", "gripTXT", "gripValue", "grip", "tyre"),
    ("HANDLING", "handling", "handlingFill", "handlingTXT", "handlingValue", "handling", "\u00b0 lock"),
    ("SUSPENSION", "suspension", "suspensionFill", "suspensionTXT", "suspensionValue", "suspension", "/ 10"),
]


def stat_row(i, title, unit):
    y = 110 - i * 58
    return rect("Stat %s" % title.title(), (0, y), (380, 54), children=[
        label("Title", title, (-110, 12), (160, 26), 18, GREY),
        label("Unit", unit, (-110, -12), (160, 22), 15, GREY),
        rect("Bar", (40, 0), (150, 16), comps=[image((0.2, 0.22, 0.26, 1))], children=[
            fill_parent("Fill", comps=[image(ACCENT, fillAmount=0, fillMethod=0)])]),
        label("Value", "0.00", (150, 0), (80, 30), 22),
    ])


def turntable():
    """The showroom's plinth: a raised disc with a bright rim, a ring of floor lamps
    around it and a backdrop of light panels."""
    parts = [shape("cylinder", [17, 0.3, 17], (0.42, 0.44, 0.48, 1), (0, 0.15, 0)),
             shape("cylinder", [17.3, 0.06, 17.3], (0.95, 0.85, 0.55, 1), (0, 0.27, 0), unlit=True),
             shape("cylinder", [16.4, 0.08, 16.4], (0.5, 0.52, 0.57, 1), (0, 0.3, 0))]
    for k in range(16):
        a = math.radians(k * 22.5)
        parts.append(shape("box", [0.5, 0.1, 0.5], (1, 0.95, 0.8, 1), (round(10 * math.cos(a), 3), 0.05,
                                                                     round(10 * math.sin(a), 3)), unlit=True))
    # Behind the bus as the showcase camera sees it, facing the plinth.
    for k in range(7):
        a = math.radians(233 + (k - 3) * 17)
        yaw = math.degrees(math.atan2(-math.cos(a), -math.sin(a)))
        parts.append(shape("box", [3.6, 10, 0.3], (0.82, 0.86, 0.95, 1) if k % 2 == 0 else (0.2, 0.22, 0.27, 1),
                           (round(18 * math.cos(a), 3), 5, round(18 * math.sin(a), 3)),
                           unlit=k % 2 == 0, rotation=(0, round(yaw, 3), 0)))
    return {"name": "Turntable", "components": parts}


def shape(kind, size, color, offset, unlit=False, rotation=None):
    m = {"type": "MeshRenderer", "mesh": kind, "size": list(size), "offset": list(offset), "color": list(color)}
    if rotation:
        m["rotation"] = list(rotation)
    if unlit:
        m["unlit"] = True
        m["castShadows"] = False
    return m


def garage(buses):
    models = []
    for n in range(1, BUS_COUNT + 1):
        models.append({"prefab": "BusModel%d" % n, "name": "BusModel%d" % n, "active": n == 1,
                       "position": [0, 0.3, 0], "rotation": [0, 30, 0],
                       "components": [{"type": "Turntable", "speed": 14}]})
    # The stats stand above the hub's bottom-left corner; the browsing controls,
    # the lock, the price and continue stack up from the bottom-right corner.
    ui = [
        title_label("Title", "GARAGE", (0, -168), (400, 56), 44, anchor=(0.5, 1)),
        rect("Stats", (12, 186), (400, 330), anchor=(0, 0), pivot=(0, 0), comps=[skin_panel()],
             children=[stat_row(i, r[0], r[6]) for i, r in enumerate(STAT_ROWS)]),
        band("Right Column", (0.5, 0), (1, 0), (1, 0), (-12, 12), (-18, 500),
             comps=[group("Vertical", align=(1, 0), spacing=(10, 10), wrap=False)], children=[
            # The lock overlay lets presses through to the arrows below it.
            rect("Lock", (0, 0), (300, 110), active=False, comps=[
                image((0, 0, 0, 0.55)), {"type": "CanvasGroup", "blocksRaycasts": False}],
                children=[title_label("Label", "LOCKED", (0, 14), (280, 50), 44),
                          label("Hint", "Buy it with your cash", (0, -28), (280, 30), 20, GREY)]),
            video_offer(button("Watch To Unlock", "WATCH TO UNLOCK",
                               [call("#garage", "CarChange", "OnWatchToUnlockBus")], size=(260, 70), color=BLUE,
                               active=False, id_="watchBtn", font=22)),
            rect("Browse", (0, 0), (260, 80), comps=[group("Horizontal", spacing=(20, 0), wrap=False)], children=[
                button("Left Arrow", "<", [call("#garage", "CarChange", "LeftFun")], size=(120, 80), font=56,
                       id_="leftArrow"),
                button("Right Arrow", ">", [call("#garage", "CarChange", "RightFun")], size=(120, 80), font=56,
                       id_="rightArrow"),
            ]),
            rect("Price", (0, 0), (260, 90), comps=[skin_panel()], children=[
                label("Title", "PRICE", (0, 22), (240, 30), 20, GREY),
                label("Amount", str(buses[0]["price"]), (0, -14), (240, 44), 36, ACCENT),
            ]),
            button("Continue", "CONTINUE", [call("#garage", "CarChange", "NextBtnFun")], size=(260, 84),
                   color=GREEN, id_="playBtn"),
            button("Buy", "BUY", [call("#garage", "CarChange", "UnlockBus")], size=(260, 84), color=ACCENT,
                   active=False, id_="buybtn"),
        ]),
    ]
    # Over the hub menu too: a dialog that is open blocks every button behind it.
    dialogs = {"name": "Garage Dialogs", "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                                                        *canvas_scaler(40)], "children": [
        fill_parent("Insufficient Cash", active=False, id_="insufficient", comps=[image((0, 0, 0, 0.7))], children=[
            rect("Box", (0, 0), (560, 260), comps=[skin_panel(), fit()], children=[
                title_label("Label", "Not enough cash!", (0, 60), (520, 60), 40),
                label("Hint", "Play levels to earn more.", (0, 10), (520, 40), 24, GREY),
                button("OK", "OK", [call("#garage", "CarChange", "OnInsufCash")], (0, -70), (200, 70), back=True),
            ])]),
        loading_overlay(),
    ]}
    car = {"type": "CarChange",
           "buybtn": "#buybtn", "playBtn": "#playBtn", "lockimage": "Garage/Right Column/Lock",
           "InSufficientCashPanel": "#insufficient",
           "leftButton": "#leftArrow", "rightButton": "#rightArrow",
           "carList": ["Garage/Showroom/BusModel%d" % n for n in range(1, BUS_COUNT + 1)],
           "vehiclesPrices": [b["price"] for b in buses],
           "busPriceTXT": "Garage/Right Column/Price/Amount",
           "loading": "#loading",
           "watchToUnlockBtn": "#watchBtn",
           "multiplery": 2.5}
    for title, bar, fills, number, values, key, _ in STAT_ROWS:
        row = "Garage/Stats/Stat %s" % title.title()
        car[bar] = row + "/Bar/Fill"
        car[number] = row + "/Value"
        car[fills] = [b["stats"][key][1] for b in buses]
        car[values] = [b["stats"][key][0] for b in buses]
    return {
        "_comment": "Generated by tools/gen_menus.py from the buses in data/prefabs; edit the generator, not "
                    "this file.",
        "objects": [canvas("Garage", [
                # The camera glides in from further out to its showcase point as the
                # garage opens. In windows narrower than 3:2 it sees as wide as 3:2 does,
                # so the longest bus stays in frame on a tall phone.
                {"name": "Garage Camera", "position": [15.5, 7.5, 20.5], "rotation": [16, 217, 0],
                 "components": [{"type": "Camera", "fieldOfView": 50, "farClip": 300, "minAspect": 1.5},
                                {"type": "CamLerp", "parent": "Garage/Camera Points"}]},
                {"name": "Camera Points", "children": [
                    {"name": "Showcase", "position": [9.5, 4.2, 12.5], "rotation": [11, 217, 0]}]},
                {"name": "Sun", "rotation": [45, -30, 0],
                 "components": [{"type": "Light", "color": [1, 0.97, 0.9, 1], "intensity": 1.05, "ambient": 0.42,
                                 "skyColor": [0.16, 0.18, 0.23, 1], "zenithColor": [0.07, 0.08, 0.11, 1],
                                 "groundColor": [0.36, 0.36, 0.38, 1], "clouds": 0}]},
                {"name": "Floor", "components": [
                    {"type": "MeshRenderer", "mesh": "cylinder", "size": [26, 0.2, 26], "offset": [0, -0.1, 0],
                     "color": [0.3, 0.32, 0.36, 1]}]},
                turntable(),
                # The turntable swings the bus round to face the player as the garage opens.
                {"name": "Showroom", "rotation": [0, -80, 0], "children": models,
                 "components": [{"type": "HorizontalRotation", "value": 0}]},
            ] + ui, car, "garage"), dialogs] + gen_hub.objects() + gen_settings.objects() + gen_daily.objects(),
    }


# ---------------------------------------------------------------- level selection

BUTTON_STEP = 200
ROW_START = 140
VISIBLE = 1280


# ---------------------------------------------------------------- level cards' maps

MAP_SIDE = 96.0          # pixels the town's streets span on a card


def street_ends(p):
    """The two crossings at the ends of the street a point lies on."""
    g = gen_gameplay
    i, j = (p[0] - g.ORIGIN) / g.BLOCK, (p[2] - g.ORIGIN) / g.BLOCK
    ri, rj = round(i), round(j)
    if abs(j - rj) < abs(i - ri):      # on a street along x
        lo = max(0, min(g.GRID - 2, int(i)))
        return [(lo, rj), (lo + 1, rj)]
    lo = max(0, min(g.GRID - 2, int(j)))
    return [(ri, lo), (ri, lo + 1)]


def route(a, b):
    """Crossing to crossing and street to street: the short way from a to b, as points."""
    g = gen_gameplay
    node = lambda ij: [g.ORIGIN + ij[0] * g.BLOCK, 0, g.ORIGIN + ij[1] * g.BLOCK]
    ea, eb = street_ends(a), street_ends(b)
    if sorted(ea) == sorted(eb):
        return [a, b]
    best = None
    for na in ea:
        for nb in eb:
            pa, pb = node(na), node(nb)
            d = abs(a[0] - pa[0]) + abs(a[2] - pa[2]) + abs(pa[0] - pb[0]) + abs(pa[2] - pb[2]) + \
                abs(pb[0] - b[0]) + abs(pb[2] - b[2])
            if best is None or d < best[0]:
                best = (d, pa, pb)
    _, pa, pb = best
    return [a, pa, [pb[0], 0, pa[2]], pb, b]


def route_map(n):
    """The town's streets on the card, the level's drive from its start to the pick-up
    bay and on to the drop-off drawn over them, and the two bays."""
    g = gen_gameplay
    bays = g.parking_bays()
    spawn = g.spawn_points(bays)[n - 1]["position"]
    (pick, _, _), (drop, _, _) = bays[n - 1]
    span = g.BLOCK * (g.GRID - 1)
    # North (+z) up, as the level's own map has it.
    to_px = lambda p: (round(p[0] / span * MAP_SIDE, 2), round(p[2] / span * MAP_SIDE, 2))
    kids = []
    for k in range(g.GRID):
        c = round((g.ORIGIN + k * g.BLOCK) / span * MAP_SIDE, 2)
        kids.append(rect("Street X %d" % k, (0, c), (MAP_SIDE + 3, 2), comps=[image((0.42, 0.52, 0.7, 1))]))
        kids.append(rect("Street Z %d" % k, (c, 0), (2, MAP_SIDE + 3), comps=[image((0.42, 0.52, 0.7, 1))]))
    path = route(spawn, pick) + route(pick, drop)[1:]
    for k in range(len(path) - 1):
        (x0, y0), (x1, y1) = to_px(path[k]), to_px(path[k + 1])
        if abs(x1 - x0) < 0.01 and abs(y1 - y0) < 0.01:
            continue
        w, h = max(abs(x1 - x0), 0) + 4, max(abs(y1 - y0), 0) + 4
        kids.append(rect("Route %d" % k, ((x0 + x1) / 2, (y0 + y1) / 2), (round(w, 2), round(h, 2)),
                         comps=[image((1.0, 0.85, 0.35, 1), cornerRadius=2)]))
    for name, p, colour in (("Start", spawn, WHITE), ("Pick-up", pick, ACCENT), ("Drop-off", drop, (0.3, 0.9, 0.45, 1))):
        kids.append(rect(name, to_px(p), (12, 12), comps=[image(colour, cornerRadius=6, shadow=3)]))
    return kids


def level_button(n):
    slots = []
    for s in range(3):
        slots.append(rect("Slot %d" % (s + 1), ((s - 1) * 46, 0), (40, 40), comps=[image((0.22, 0.24, 0.28, 1), shape="star")],
                          children=[fill_parent("Star", active=False, comps=[image(ACCENT, shape="star")])]))
    return rect("Level %d" % n, (ROW_START + (n - 1) * BUTTON_STEP, 0), (180, 230), anchor=(0, 0.5), comps=[
        image((0.2, 0.36, 0.62, 1)),
        {"type": "Button", "enabled": False, "onClick": [call("#levels", "LevelSelection", "LoadLevel", n)]},
    ], children=[
        # 0 marker, 1 art, 2 lock, 3 number, 4 stars
        rect("Marker", (0, 100), (150, 34), active=False, comps=[image(ACCENT)],
             children=[label("Label", "PLAY", size=(150, 34), font=22, color=(0.1, 0.1, 0.1, 1))]),
        # Light enough for the black number of an unlocked level.
        rect("Art", (0, 10), (150, 110), comps=[image((0.62, 0.76, 0.92, 1), cornerRadius=10)],
             children=route_map(n)),
        rect("Lock", (0, 10), (150, 110), comps=[image((0, 0, 0, 0.6))],
             children=[label("Label", "LOCKED", (0, -36), (150, 30), 18, GREY)]),
        label("Number", str(n), (0, 24), (150, 70), 60, (0.75, 0.77, 0.8, 1)),
        rect("Stars", (0, -82), (150, 44), children=slots),
    ])


def level_selection():
    row_width = ROW_START * 2 + (LEVELS - 1) * BUTTON_STEP
    scroll = VISIBLE - row_width  # the row's x when scrolled to its right end in a 1280-unit window
    ui = [
        fill_parent("Background", comps=[image((0.1, 0.12, 0.17, 1))]),
        # Clear of BACK at the left (and as far from the right edge), shrinking on a narrow window.
        band("Title", (0, 1), (1, 1), (0.5, 0.5), (0, -56), (-2 * 204, 60), comps=[title_text("CHOOSE A LEVEL", 44)]),
        # The row scrolls inside the window: cards cut by its edges are pressed on what shows.
        band("Viewport", (0, 0.5), (1, 0.5), (0.5, 0.5), (0, 20), (0, 270),
             comps=[image((0, 0, 0, 0)), {"type": "RectMask"}, {"type": "SwipeScroll"}],
             children=[
            rect("Row", (0, 0), (row_width, 260), anchor=(0, 0.5), pivot=(0, 0.5),
                 children=[level_button(n) for n in range(1, LEVELS + 1)])]),
        band("Scroller", (0, 0), (1, 0), (0.5, 0), (0, 80), (-24, 60),
             comps=[group("Horizontal", spacing=(16, 0), wrap=False)], children=[
            button("Scroll Left", "<", [call("Level Selection/Scroller/Scroll Bar", "LevelScrollbar", "ScrollLeft")],
                   size=(60, 60), font=40),
            rect("Scroll Bar", (0, 0), (520, 24), comps=[
                image((0.22, 0.24, 0.28, 1)),
                {"type": "Scrollbar", "handleRect": "Level Selection/Scroller/Scroll Bar/Handle", "size": 0.15},
                {"type": "LevelScrollbar", "content": "Level Selection/Viewport/Row", "contentFrom": 0,
                 "contentTo": scroll, "fitToViewport": True, "scrollbar": "Level Selection/Scroller/Scroll Bar",
                 "swipe": "Level Selection/Viewport",
                 "step": round(BUTTON_STEP / -scroll, 4)},
            ], children=[rect("Handle", (0, 0), (0, 0), comps=[image(ACCENT)])]),
            button("Scroll Right", ">", [call("Level Selection/Scroller/Scroll Bar", "LevelScrollbar", "ScrollRight")],
                   size=(60, 60), font=40),
        ]),
        button("Back", "BACK", [call("#levels", "LevelSelection", "BackButton")], (102, -44), (180, 64),
               anchor=(0, 1), color=GREY, back=True),
        loading_overlay(),
    ]
    return {
        "_comment": "Generated by tools/gen_menus.py; edit the generator, not this file.",
        "objects": [canvas("Level Selection", ui, {
            "type": "LevelSelection", "loading": "#loading",
            "levelsHolder": ["Level Selection/Viewport/Row/Level %d" % n for n in range(1, LEVELS + 1)],
            "horizontalscr": "Level Selection/Scroller/Scroll Bar"}, "levels")],
    }


# ---------------------------------------------------------------- results

def figure_row(name, caption, pos, text_id, clip=None, active=True, extra=None):
    comps = [text("0", 36, ACCENT)]
    if clip:
        comps.append(counting_sound(clip))
    return rect(name, pos, (520, 50), active=active, children=[
        label("Caption", caption, (-110, 0), (300, 50), 28, GREY),
        rect("Figure", (170, 0), (180, 50), comps=comps, id_=text_id),
    ] + (extra or []))


def game_over():
    stars = [rect("Star %d" % (i + 1), ((i - 1) * 90, 0), (74, 74), active=False, comps=[image(ACCENT, shape="star")])
             for i in range(3)]
    slots = [rect("Slot %d" % (i + 1), ((i - 1) * 90, 0), (80, 80), comps=[image((0.22, 0.24, 0.28, 1), shape="star")])
             for i in range(3)]
    # Everything stacks down the middle; the buttons share the bottom edge and the
    # double-it offer stands just above them.
    complete_things = fill_parent("Level Complete Things", active=False, id_="completeThings", children=[
        title_label("Title", "LEVEL COMPLETE!", (0, 280), (800, 70), 54, comps=[fit(12)]),
        rect("Stars", (0, 190), (300, 90), children=slots + stars,
             comps=[{"type": "starFxController", "starFX": ["#star1", "#star2", "#star3"], "delay": 0.4,
                     "currentDelay": 0.6}]),
        figure_row("Star Cash", "Star cash", (0, 125), "earningTxt", clip="cash"),
        button("Double", "DOUBLE IT", [call("#results", "GameOver", "OnDoubelRewardToAD")], (0, 190), (300, 76),
               anchor=(0.5, 0), color=GREEN, font=28, id_="doubleBtn",
               children=[label("Hint", "watch a video", (0, -54), (230, 28), 18, GREY)]),
    ])
    video_offer(complete_things["children"][-1])
    # The stars are addressed by id from the star display.
    for i, s in enumerate(stars):
        s["id"] = "star%d" % (i + 1)
    ui = [
        fill_parent("Background", comps=[image((0.09, 0.11, 0.16, 1))]),
        rect("Crash", (0, 280), (800, 90), active=False, id_="crash", comps=[image(RED), fit(12)],
             children=[title_label("Label", "YOU CRASHED!", size=(800, 90), font=52, color=WHITE)]),
        rect("Time Up", (0, 280), (800, 90), active=False, id_="timeUp", comps=[image(RED), fit(12)],
             children=[title_label("Label", "TIME'S UP!", size=(800, 90), font=52, color=WHITE)]),
        complete_things,
        rect("Level Complete", (0, -88), (600, 44), active=False, id_="levelComplete",
             children=[label("Label", "On to the next route!", size=(600, 44), font=26, color=GREEN)]),
        figure_row("Time Reward", "Time reward", (0, 70), "timeTxt", clip="click"),
        figure_row("Level Total", "Level total", (0, 15), "totalNet", clip="cash"),
        figure_row("Wallet", "Wallet", (0, -40), "HtotalNet", extra=[
            rect("Coins", (290, 0), (44, 44), active=False, id_="coinAnim", comps=[image(ACCENT)],
                 children=[label("Label", "$", size=(44, 44), font=30, color=(0.3, 0.2, 0, 1))])]),
        band("Buttons", (0, 0), (1, 0), (0.5, 0), (0, 24), (-24, 180),
             comps=[group("Horizontal", spacing=(16, 10), align=(0.5, 0))], children=[
            button("Restart", "RESTART", [call("#results", "GameOver", "Restart")], size=(210, 80), color=GREY),
            button("Home", "HOME", [call("#results", "GameOver", "MainMenu")], size=(210, 80), color=GREY, back=True),
            button("Next", "NEXT", [call("#results", "GameOver", "NextButton")], size=(210, 80), color=GREEN,
                   active=False, id_="nextButton"),
        ]),
        loading_overlay(),
    ]
    return {
        "_comment": "Generated by tools/gen_menus.py; edit the generator, not this file.",
        "objects": [canvas("Results", ui, {
            "type": "GameOver", "crash": "#crash", "timeUp": "#timeUp", "levelComplete": "#levelComplete",
            "nextButton": "#nextButton", "loading": "#loading", "earningTxt": "#earningTxt", "timeTxt": "#timeTxt",
            "totalNet": "#totalNet", "HtotalNet": "#HtotalNet", "LevelCompleteThings": "#completeThings",
            "coinAnim": "#coinAnim"}, "results")],
    }


# ---------------------------------------------------------------- output

def outputs():
    out = {
        os.path.join("scenes", "Vehicle Selection.json"): garage(line_up()),
        os.path.join("scenes", "Level Selection.json"): level_selection(),
        os.path.join("scenes", "Game Over.json"): game_over(),
    }
    return {k: dump_compact(v, ensure_ascii=False) + "\n" for k, v in out.items()}


def main():
    return write_or_check(outputs(), DATA, "gen_menus.py")


if __name__ == "__main__":
    sys.exit(main())
