#!/usr/bin/env python3
"""Writes a keyboard-only (or, with --mouse, mouse-only) QA script that plays
level 1 from the garage to a completed level, for the end-to-end runs in
tests/e2e/ManualPlayTest.cpp.

The headless game is deterministic to the frame, so a script of timed key presses
replays the same drive every time. This tool finds one: it lets the autopilot
drive level 1 to learn the route, then drives the route itself in 0.2 s steps,
each step chosen from where the bus stands after replaying every step so far
(follow the route, hold a speed, line up in the bays and stop). The result is
written with the steps merged into plain `key` and `wait` lines.

The mouse has one pointer, so it holds one on-screen control at a time: the gas,
the brake or a steering arrow, moving between them as the drive needs.

Run it again after changing level 1, the buses, the HUD's controls or the
driving physics:
    tools/key_route.py --exe build/release/bayline
    tools/key_route.py --exe build/release/bayline --mouse
    tools/key_route.py --exe build/release/bayline --mouse --window 720x1280

With --window WxH the game lays out its screens for a screen of that size (a phone
held upright: 720x1280) and the mouse presses where the game itself reports its
buttons there; that drive is written as level1-mouse-WxH.script.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

STEP = 0.2
PICKUP, DROPOFF = "pick", "drop"
HEAD = ["set-int On 1", "until-scene Vehicle Selection 30", "call CarChange.NextBtnFun",
        "until-scene Level Selection 20", "call LevelSelection.LoadLevel 1", "until-scene Game Play 30", "wait 1"]
# The same by mouse, in window pixels of the 1280 x 720 headless screen: the
# first day's prize calendar closed, the garage's Continue, level 1, and the
# tutorial's Skip.
MOUSE_HEAD = ["until-scene Vehicle Selection 30", "wait 0.5", "pointer down 1218 62", "pointer up 1218 62",
              "pointer down 1138 666", "pointer up 1138 666",
              "until-scene Level Selection 20", "pointer down 140 340", "pointer up 140 340",
              "until-scene Game Play 30", "wait 1", "pointer down 1190 120", "pointer up 1190 120", "wait 1"]
# The HUD's controls.
PEDALS = {"up": "1170 380", "space": "1030 420", "left": "110 340", "right": "270 340"}


# Game options of every run (--window for a drive on another shape of screen).
GAME_ARGS = []


def run(exe, lines, extra=()):
    with tempfile.TemporaryDirectory(prefix="keyroute") as d:
        f = os.path.join(d, "s.script")
        with open(f, "w") as out:
            out.write("\n".join(lines + ["dump-prefs", "quit"]) + "\n")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        # The recorded drives replay under --seed 1 (tests/e2e/ManualPlayTest.cpp).
        r = subprocess.run([exe, "--headless", "--seed", "1", *GAME_ARGS, "--data-dir", d, "--script", f, *extra],
                           capture_output=True, text=True, env=env)
    poses, prefs = [], None
    for line in r.stdout.splitlines():
        try:
            j = json.loads(line)
        except ValueError:
            continue
        if j.get("tag") == "Player" and "position" in j:
            poses.append((j["position"][0], j["position"][2], j["euler"][1]))
        elif "Level" in j:
            prefs = j
    return poses, prefs


def autopilot_route(exe):
    """The autopilot's drive, a pose a second, and its two stops (the bays)."""
    lines = HEAD[:-1] + ["autopilot on"] + ["wait 1", "dump-tagged Player"] * 200
    poses, _ = run(exe, lines)
    stops = []
    for a, b in zip(poses, poses[1:]):
        if math.hypot(b[0] - a[0], b[1] - a[1]) < 0.05 and (not stops or math.hypot(
                b[0] - stops[-1][0], b[1] - stops[-1][1]) > 5):
            stops.append(b)
    if len(stops) < 2:
        sys.exit("the autopilot did not stop at two bays")
    pick, drop = stops[0], stops[1]
    first = next(i for i, p in enumerate(poses) if p is pick or p == pick)
    moving = next(i for i in range(first, len(poses)) if math.hypot(poses[i][0] - pick[0], poses[i][1] - pick[1]) > 0.5)
    end = next(i for i in range(moving, len(poses)) if poses[i] == drop)
    return pick, drop, [(p[0], p[1]) for p in poses[moving:end + 1]]


def angdiff(a, b):
    return (a - b + 540) % 360 - 180


def one_control(want, v):
    """The one control a single pointer holds for what the drive wants."""
    if "space" in want:
        return "space"
    steer = want & {"left", "right"}
    if steer and (v > 3 or "up" not in want):
        return next(iter(steer))
    return "up" if "up" in want else None


def plan(exe, mouse):
    pick, drop, route = autopilot_route(exe)
    lines, held = list(MOUSE_HEAD if mouse else HEAD), set()
    phase, ri, waited = PICKUP, 0, 0.0
    for step in range(3000):
        # Where the bus stood a step ago and stands now: its place and its speed.
        probe = lines[:-1] + ["dump-tagged Player", lines[-1]] if lines[-1].startswith("wait ") else list(lines)
        poses, prefs = run(exe, probe + ["dump-tagged Player"])
        if prefs and prefs.get("GameOver"):
            return lines, prefs
        x, z, yaw = poses[-1]
        px, pz, _ = poses[-2] if len(poses) > 1 else poses[-1]
        fwd = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
        v = ((x - px) * fwd[0] + (z - pz) * fwd[1]) / STEP if len(poses) > 1 else 0.0
        want = set()
        if phase in (PICKUP, DROPOFF):
            tx, tz, bay_yaw = pick if phase == PICKUP else drop
            dist = (tx - x) * fwd[0] + (tz - z) * fwd[1]
            target = min(8.0 if phase == PICKUP else 5.0, max(0.0, dist * 0.5))
            if dist < 1.2 and abs(v) < 0.3:
                phase, waited = ("wait " + phase), 0.0
            elif v > target + 0.5:
                want = {"space"}
            elif v < target - 0.3 and dist > 0.4:
                want = {"up"}
            # Line up with the bay: aim 6 m ahead on the line through it.
            hx, hz = math.sin(math.radians(bay_yaw)), math.cos(math.radians(bay_yaw))
            ahead = (x - tx) * hx + (z - tz) * hz + 6
            e = angdiff(math.degrees(math.atan2(tx + hx * ahead - x, tz + hz * ahead - z)), yaw)
            want |= {"right"} if e > 1.5 else {"left"} if e < -1.5 else set()
        elif phase == "wait " + PICKUP:
            waited += STEP
            if waited > 15:  # the passengers board
                phase = "route"
        elif phase == "route":
            while ri + 1 < len(route) and math.hypot(route[ri][0] - x, route[ri][1] - z) < 10:
                ri += 1
            tx, tz = route[ri]
            e = angdiff(math.degrees(math.atan2(tx - x, tz - z)), yaw)
            want |= {"right"} if e > 3 else {"left"} if e < -3 else set()
            speed = 10 if abs(e) < 15 else 6
            if ri >= len(route) - 16 and math.hypot(drop[0] - x, drop[1] - z) < 40:
                phase = DROPOFF
            if v < speed - 0.5:
                want |= {"up"}
            elif v > speed + 2:
                want |= {"space"}
        if mouse:
            c = one_control(want, v)
            want = {c} if c else set()
            lines += ["pointer up " + PEDALS[k] for k in held - want] + ["pointer down " + PEDALS[k] for k in want - held]
        else:
            lines += ["key up " + k for k in sorted(held - want)] + ["key down " + k for k in sorted(want - held)]
        held = want
        lines.append("wait %.1f" % STEP)
        if step % 25 == 0:
            print("step %d %s at %.1f %.1f heading %.0f, %.1f m/s" % (step, phase, x, z, yaw, v), flush=True)
    sys.exit("no outcome after 3000 steps")


def laid_out_controls(exe):
    """Where the game lays out the buttons the mouse drive presses, for GAME_ARGS'
    screen: each button's middle by its path, screen by screen."""
    probe = ["until-scene Vehicle Selection 30", "wait 0.5", "text screen-calendar", "buttons",
             "call DailyRewardsInterface.OnClosePanel", "wait 1", "text screen-garage", "buttons",
             "call CarChange.NextBtnFun", "until-scene Level Selection 20", "wait 0.5", "text screen-levels", "buttons",
             "call LevelSelection.LoadLevel 1", "until-scene Game Play 30", "wait 1", "text screen-tutorial", "buttons",
             "call Tutorial.OnSkip", "wait 1", "text screen-driving", "buttons", "quit"]
    with tempfile.TemporaryDirectory(prefix="keyroute") as d:
        f = os.path.join(d, "s.script")
        with open(f, "w") as out:
            out.write("\n".join(probe) + "\n")
        r = subprocess.run([exe, "--headless", "--seed", "1", *GAME_ARGS, "--data-dir", d, "--script", f],
                           capture_output=True, text=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    screens, screen = {}, None
    for line in r.stdout.splitlines():
        if line.startswith("text screen-"):
            screen = line.split()[1][len("screen-"):]
            screens[screen] = {}
            continue
        try:
            j = json.loads(line)
        except ValueError:
            continue
        if screen and "button" in j:
            x0, y0, x1, y1 = j["rect"]
            screens[screen][j["button"]] = "%d %d" % ((x0 + x1) / 2, (y0 + y1) / 2)
    return screens


def mouse_controls(exe):
    """MOUSE_HEAD and PEDALS for GAME_ARGS' screen, from where the game puts them."""
    s = laid_out_controls(exe)
    try:
        close = s["calendar"]["Daily Rewards/Reward Panel/Box/Close"]
        cont = s["garage"]["Garage/Right Column/Continue"]
        level = s["levels"]["Level Selection/Viewport/Row/Level 1"]
        skip = s["tutorial"]["HUD/Tutorial/Skip"]
        d = s["driving"]
        pedals = {"up": d["HUD/Controls/Accelerator"], "space": d["HUD/Controls/Brake"],
                  "left": d["HUD/Controls/Steer Buttons/Left"], "right": d["HUD/Controls/Steer Buttons/Right"]}
    except KeyError as e:
        sys.exit("the game does not show %s where the drive needs it" % e)
    head = ["until-scene Vehicle Selection 30", "wait 0.5", "pointer down " + close, "pointer up " + close,
            "pointer down " + cont, "pointer up " + cont,
            "until-scene Level Selection 20", "pointer down " + level, "pointer up " + level,
            "until-scene Game Play 30", "wait 1", "pointer down " + skip, "pointer up " + skip, "wait 1"]
    return head, pedals


def merged(lines, head):
    out, acc = [], 0.0
    for line in lines:
        if line.startswith("wait ") and len(out) >= len(head) - 1:
            acc += float(line.split()[1])
            continue
        if acc > 0:
            out.append("wait " + ("%.1f" % acc).rstrip("0").rstrip("."))
            acc = 0.0
        out.append(line)
    if acc > 0:
        out.append("wait " + ("%.1f" % acc).rstrip("0").rstrip("."))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", default="build/release/bayline")
    ap.add_argument("--mouse", action="store_true", help="the on-screen controls by mouse instead of the keys")
    ap.add_argument("--window", help="WxH: the screen the game lays out for (the mouse drive only)")
    ap.add_argument("--out", help="default tests/e2e/scripts/level1-keyboard.script (or level1-mouse.script, "
                                  "level1-mouse-WxH.script)")
    args = ap.parse_args()
    global MOUSE_HEAD, PEDALS
    if args.window:
        if not args.mouse:
            sys.exit("--window is for the mouse drive")
        GAME_ARGS.extend(["--window", args.window])
        MOUSE_HEAD, PEDALS = mouse_controls(args.exe)
    if not args.out:
        name = "level1-keyboard.script"
        if args.mouse:
            name = "level1-mouse-%s.script" % args.window if args.window else "level1-mouse.script"
        args.out = os.path.join(os.path.dirname(__file__), "..", "tests", "e2e", "scripts", name)
    lines, prefs = plan(args.exe, args.mouse)
    if prefs.get("GameOver") != "LevelComplete":
        sys.exit("the drive ended in " + str(prefs.get("GameOver")))
    body = merged(lines, MOUSE_HEAD if args.mouse else HEAD)
    _, check = run(args.exe, body + ["until-scene Game Over 60"])
    if not check or check.get("GameOver") != "LevelComplete":
        sys.exit("the merged script does not replay the drive")
    with open(args.out, "w") as f:
        f.write("# Level 1 from the garage to a completed level with the %s alone%s.\n" % (
                    "mouse" if args.mouse else "keyboard", " on a %s screen" % args.window if args.window else "") +
                "# Written by tools/key_route.py; run it again after changing level 1, the buses,\n"
                "# the HUD's controls or the driving physics.\n")
        f.write("\n".join(body + ["until-scene Game Over 60", "dump-prefs", "quit"]) + "\n")
    print("wrote", args.out)


if __name__ == "__main__":
    main()
