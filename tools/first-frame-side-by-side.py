#!/usr/bin/env python3
"""Start to the first frame on an X server, Bayline beside the bare-window floor and,
when they are installed, other OpenGL programs (TORCS from Debian's `torcs`).

Every program runs under the same preloaded probe (bench/floor/first_present_probe.c),
which notes when the first finished frame reaches the X server and then ends the
program, so the figures are measured the same way whoever draws. Runs are interleaved
(one of each per round) and the medians printed with the machine's load.

    tools/first-frame-side-by-side.py [--rounds 7] [--display :N]

Without --display (and without DISPLAY) an Xvfb server is started for the run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit("no free X display number")


def start_xvfb(display):
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sys.exit("Xvfb is not installed (tools/setup.sh installs it)")
    proc = subprocess.Popen([xvfb, display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sock = f"/tmp/.X11-unix/X{display[1:]}"
    for _ in range(100):
        if os.path.exists(sock):
            return proc
        time.sleep(0.05)
    proc.kill()
    sys.exit("Xvfb did not start")


def time_once(argv, env, cwd=None):
    """Milliseconds from the start of the process to its first frame on the server."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        out = f.name
    run_env = dict(env)
    run_env["LD_PRELOAD"] = os.path.join(BUILD, "libfirst_present_probe.so")
    run_env["FIRST_PRESENT_OUT"] = out
    run_env["FIRST_PRESENT_EXIT"] = "1"
    try:
        t0 = time.monotonic_ns()
        subprocess.run(argv, env=run_env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        with open(out) as f:
            text = f.read().strip()
        return (int(text) - t0) / 1e6 if text else None
    except (subprocess.TimeoutExpired, ValueError, OSError):
        return None
    finally:
        os.unlink(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--display")
    args = ap.parse_args()

    probe = os.path.join(BUILD, "libfirst_present_probe.so")
    for need in (probe, os.path.join(BUILD, "bayline"), os.path.join(BUILD, "first_frame_floor")):
        if not os.path.exists(need):
            sys.exit(f"{need} is missing: build the release preset first")

    display = args.display or os.environ.get("DISPLAY")
    xvfb = None
    if not display:
        display = free_display()
        xvfb = start_xvfb(display)

    base = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    base["DISPLAY"] = display
    base.pop("WAYLAND_DISPLAY", None)
    work = tempfile.mkdtemp(prefix="first-frame-")
    data = os.path.join(work, "bayline")
    os.makedirs(data)
    home = os.path.join(work, "home")
    os.makedirs(home)

    sound = dict(base, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
    silent = dict(base, SDL_AUDIODRIVER="dummy")
    rows = [
        ("Floor: bare SDL window, same GL context, one cleared frame", [os.path.join(BUILD, "first_frame_floor")],
         silent),
        ("Bayline through the splash, with sound", [os.path.join(BUILD, "bayline"), "--data-dir", data], sound),
        ("Bayline through the splash, no sound card", [os.path.join(BUILD, "bayline"), "--data-dir", data], silent),
    ]
    torcs = shutil.which("torcs") or ("/usr/games/torcs" if os.path.exists("/usr/games/torcs") else None)
    if torcs:
        rows.append(("TORCS (Debian's torcs), its first frame", [torcs], dict(base, HOME=home)))

    # One run of each first, so that kept files (Bayline's font bake, prefs and
    # launch picture, TORCS's settings in its home) exist as they would on a
    # player's second start. Bayline's runs a few frames without the probe: a start
    # ended at its first frame has no later frame to keep its launch picture from.
    for _, argv, env in rows:
        if argv[0].endswith("bayline"):
            subprocess.run(argv + ["--frames", "10"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        else:
            time_once(argv, env)

    results = {name: [] for name, _, _ in rows}
    for _ in range(args.rounds):
        for name, argv, env in rows:
            ms = time_once(argv, env)
            if ms is not None:
                results[name].append(ms)

    load = os.getloadavg()
    print(f"first frame on an X server ({display}), {os.cpu_count()} CPUs, load average "
          f"{load[0]:.2f}, {load[1]:.2f}, {load[2]:.2f}, medians of {args.rounds} interleaved rounds")
    floor = statistics.median(results[rows[0][0]]) if results[rows[0][0]] else None
    for name, _, _ in rows:
        ts = results[name]
        if not ts:
            print(f"  {name}: no frame seen")
            continue
        med = statistics.median(ts)
        ratio = f" = {med / floor:.2f} x floor" if floor else ""
        print(f"  {name}: {med:.1f} ms{ratio} (min {min(ts):.1f}, max {max(ts):.1f})")

    shutil.rmtree(work, ignore_errors=True)
    if xvfb:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
