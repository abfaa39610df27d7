#!/usr/bin/env python3
"""Prints the benchmark table from bayline_bench's JSON output (--benchmark_format=json).

Usage: tools/bench_table.py RESULTS.json

Known benchmarks get a row each with the figure that matters and the goal beside
it; any other benchmark (a new one) is listed after them with its time and every
counter it reports, so a benchmark added later shows up without touching this file.
The header gives the machine and its load average when the run started.
"""
import json
import sys


def fmt(value, unit=""):
    if value is None:
        return "-"
    if abs(value) >= 1000:
        text = f"{value:,.0f}"
    elif abs(value) >= 100:
        text = f"{value:.0f}"
    elif abs(value) >= 10:
        text = f"{value:.1f}"
    else:
        text = f"{value:.3g}"
    return f"{text} {unit}".rstrip()


def to_ms(b):
    """A benchmark's real time per iteration in milliseconds."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


QUALITY = {"0": "LOW", "1": "MEDIUM", "2": "HIGH"}
SCENES = {"Splash": "Splash", "VehicleSelection": "Vehicle Selection", "LevelSelection": "Level Selection",
          "GamePlay": "Game Play", "GameOver": "Game Over"}


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1]) as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        print(f"bench_table: cannot read {argv[1]}: {e}", file=sys.stderr)
        return 1
    runs = [b for b in data.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    by_name = {b["name"]: b for b in runs}
    used = set()
    rows = []  # (measure, result, goal, filter)

    def take(name):
        b = by_name.get(name)
        if b is not None:
            used.add(name)
            if b.get("error_occurred"):
                rows.append((name, "skipped: " + b.get("error_message", "error"), "", ""))
                return None
        return b

    def counter(b, key):
        return None if b is None else b.get(key)

    def family(prefix):
        return [n for n in by_name if n == prefix or n.startswith(prefix + "/")]

    def flt(name):
        """A --benchmark_filter that runs this row alone."""
        base = name
        for cut in ("/iterations:", "/min_time:", "/real_time", "/manual_time"):
            base = base.split(cut)[0]
        return "^" + base + "(/|$)"

    for name in family("BM_FirstFrame"):
        b = take(name)
        if b:
            rows.append(("Start to first presented frame through the splash, with sound (disk device)",
                         f"{fmt(counter(b, 'sound_ms'), 'ms')} = {fmt(counter(b, 'sound_ratio'), 'x')} floor",
                         "<= 1.5x floor", flt(name)))
            rows.append(("Start to first presented frame through the splash, no sound card",
                         f"{fmt(counter(b, 'silent_ms'), 'ms')} = {fmt(counter(b, 'silent_ratio'), 'x')} floor",
                         "<= 1.5x floor", flt(name)))
            rows.append(("Start to first presented frame, very first start (fresh data directory), with sound",
                         f"{fmt(counter(b, 'cold_ms'), 'ms')} = {fmt(counter(b, 'cold_ratio'), 'x')} floor",
                         "-", flt(name)))
            rows.append(("Floor: bare SDL window, same GL context, one cleared frame presented",
                         fmt(counter(b, "floor_ms"), "ms"), "-", flt(name)))
    for name in sorted(family("BM_AutopilotProcess")):
        b = take(name)
        if b:
            level = name.split("/")[1]
            rows.append((f"Level {level} by autopilot, headless process (wall clock, with start-up)",
                         fmt(counter(b, "game_s_per_wall_s"), "x real time"), ">= 3,000x", flt(name)))
    for name in sorted(family("BM_AutopilotLevel")):
        b = take(name)
        if b:
            level = name.split("/")[1]
            rows.append((f"Level {level} by autopilot in-process (wall clock, no start-up)",
                         fmt(counter(b, "game_s_per_wall_s"), "x real time"), "-", flt(name)))
            rows.append((f"Level {level}: logic and physics frame, median / 99th percentile",
                         f"{fmt(counter(b, 'frame_median_ms'), 'ms')} / {fmt(counter(b, 'frame_p99_ms'), 'ms')}",
                         "-", flt(name)))
    for name in family("BM_LoadSceneDrawn"):
        b = take(name)
        if b:
            scene = SCENES.get(name.split("/")[1], name.split("/")[1])
            rows.append((f"Load {scene} to its first presented frame in a window, first / mean",
                         f"{fmt(counter(b, 'first_ms'), 'ms')} / {fmt(to_ms(b), 'ms')}", "-", flt(name)))
    for name in family("BM_LoadScene"):
        b = take(name)
        if b:
            scene = SCENES.get(name.split("/")[1], name.split("/")[1])
            rows.append((f"Load {scene} to its first game frame, no renderer", fmt(to_ms(b), "ms"), "-", flt(name)))
    for name in family("BM_PeakMemoryMenu"):
        b = take(name)
        if b:
            rows.append(("Peak memory, splash and garage in a window, with sound", fmt(counter(b, "peak_rss_MB"), "MB"),
                         "<= 90 MB", flt(name)))
    for name in sorted(family("BM_PeakMemoryLevel")):
        b = take(name)
        if b:
            q = b.get("label") or QUALITY.get(name.split("/")[1], name.split("/")[1])
            rows.append((f"Peak memory, 10 s of level 1 in a window with sound, {q}",
                         fmt(counter(b, "peak_rss_MB"), "MB"), "<= 120 MB", flt(name)))
    for name in family("BM_PeakMemoryHeadless"):
        b = take(name)
        if b:
            rows.append(("Peak memory, 30 s of level 1 headless", fmt(counter(b, "peak_rss_MB"), "MB"), "<= 18 MB",
                         flt(name)))
    for name in sorted(family("BM_GameFrameAtPresent")):
        b = take(name)
        if b:
            q = b.get("label") or QUALITY.get(name.split("/")[1], name.split("/")[1])
            rows.append((f"Level 1 in a window, game running, present to present, {q}: median / p99",
                         f"{fmt(counter(b, 'frame_median_ms'), 'ms')} / {fmt(counter(b, 'frame_p99_ms'), 'ms')}",
                         "<= 16.7 / 25 ms", flt(name)))
    for name in sorted(family("BM_LevelFrame")):
        b = take(name)
        if b:
            q = b.get("label") or QUALITY.get(name.split("/")[1], name.split("/")[1])
            rows.append((f"Level 1 drawn alone (render and finish, no present), {q}: median / p99",
                         f"{fmt(counter(b, 'frame_median_ms'), 'ms')} / {fmt(counter(b, 'frame_p99_ms'), 'ms')}",
                         "<= 16.7 / 25 ms", flt(name)))
    for name in family("BM_PrefsSetIntDurable"):
        b = take(name)
        if b:
            rows.append(("One durable prefs write", fmt(to_ms(b) * 1000, "us"), "-", flt(name)))
    for name in family("BM_PrefsFiveKeys"):
        b = take(name)
        if b:
            what = "one batch of five keys" if name.split("/")[1:2] == ["1"] else "five single durable writes"
            rows.append((f"Five prefs keys: {what}", fmt(to_ms(b) * 1000, "us"), "-", flt(name)))
    for name in family("BM_SoakResidentMemory"):
        b = take(name)
        if b:
            rows.append(("Resident memory after 10 / 200 levels (growth)",
                         f"{fmt(counter(b, 'rss_10_mb'), 'MB')} / {fmt(counter(b, 'rss_200_mb'), 'MB')} "
                         f"({fmt(counter(b, 'growth_mb'), 'MB')})", "-", flt(name)))

    for name, b in by_name.items():
        if name in used:
            continue
        if b.get("error_occurred"):
            rows.append((name, "skipped: " + b.get("error_message", "error"), "", flt(name)))
            continue
        extra = ", ".join(f"{k} {fmt(v)}" for k, v in b.items() if is_counter(k, v))
        label = f" [{b['label']}]" if b.get("label") else ""
        rows.append((name + label, fmt(b["real_time"], b.get("time_unit", "ns")) + (", " + extra if extra else ""),
                     "-", flt(name)))

    ctx = data.get("context", {})
    load = ctx.get("load_avg")
    load_text = ", ".join(f"{x:.2f}" for x in load) if isinstance(load, list) and load else "?"
    print(f"bayline_bench on {ctx.get('host_name', '?')}, {ctx.get('num_cpus', '?')} CPUs, "
          f"load average {load_text} (1, 5, 15 min) at the start, {ctx.get('date', '')}")
    header = ("Measure", "Result", "Goal", "Run alone: --benchmark_filter=")
    widths = [max([len(header[i])] + [len(r[i]) for r in rows]) for i in range(4)]
    print("| " + " | ".join(f"{header[i]:<{widths[i]}}" for i in range(4)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print("| " + " | ".join(f"{r[i]:<{widths[i]}}" for i in range(4)) + " |")
    return 0


# Fields Google Benchmark writes for every run; the rest are the benchmark's counters.
STANDARD = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
            "error_occurred", "error_message", "aggregate_name", "aggregate_unit", "items_per_second",
            "bytes_per_second"}


def is_counter(key, value):
    return key not in STANDARD and isinstance(value, (int, float)) and not isinstance(value, bool)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
