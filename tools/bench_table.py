#!/usr/bin/env python3
"""Prints the benchmark table from bayline_bench's JSON output (--benchmark_format=json).

Usage: tools/bench_table.py RESULTS.json

Known benchmarks get a row each with the figure that matters; any other benchmark
(a new one) is listed after them with its time and every counter it reports, so a
benchmark added later shows up without touching this file.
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
    rows = []

    def take(name):
        b = by_name.get(name)
        if b is not None:
            used.add(name)
            if b.get("error_occurred"):
                rows.append((name, "skipped: " + b.get("error_message", "error")))
                return None
        return b

    def counter(b, key):
        return None if b is None else b.get(key)

    for name, b in sorted(by_name.items()):
        if name.startswith("BM_AutopilotLevel/"):
            b = take(name)
            if b:
                level = name.split("/")[1]
                rows.append((f"Level {level} by autopilot, headless: game seconds per wall second",
                             fmt(counter(b, "game_s_per_wall_s"), "x")))
                rows.append((f"Level {level}: logic and physics frame, median / 99th percentile",
                             f"{fmt(counter(b, 'frame_median_ms'), 'ms')} / {fmt(counter(b, 'frame_p99_ms'), 'ms')}"))
    for name in list(by_name):  # in the build order they are registered in
        if name.startswith("BM_LoadScene/"):
            b = take(name)
            if b:
                rows.append((f"Load scene {name.split('/', 1)[1]} (to its first frame)", fmt(to_ms(b), "ms")))
    for name in [n for n in by_name if n.startswith("BM_StartToFirstFrame")]:
        b = take(name)
        if b:
            rows.append(("Process start to first frame of the garage (window), mean / best",
                         f"{fmt(to_ms(b), 'ms')} / {fmt(counter(b, 'best_ms'), 'ms')}"))
    for name in [n for n in by_name if n.startswith("BM_PeakResidentMemory")]:
        b = take(name)
        if b:
            rows.append(("Peak resident memory, 10 s of level 1 in a window", fmt(counter(b, "peak_rss_MB"), "MB")))
    for name in [n for n in by_name if n.startswith("BM_PrefsSetIntDurable")]:
        b = take(name)
        if b:
            rows.append(("One durable prefs write", fmt(to_ms(b) * 1000, "us")))
    for name in [n for n in by_name if n.startswith("BM_SoakResidentMemory")]:
        b = take(name)
        if b:
            rows.append(("Resident memory after 10 / 200 levels (growth)",
                         f"{fmt(counter(b, 'rss_10_mb'), 'MB')} / {fmt(counter(b, 'rss_200_mb'), 'MB')} "
                         f"({fmt(counter(b, 'growth_mb'), 'MB')})"))
    for name in sorted(n for n in by_name if n.startswith("BM_LevelFrame/")):
        b = take(name)
        if b:
            label = b.get("label") or name.split("/")[1]
            rows.append((f"Software-rendered level 1280x720, {label}: fps / 99th percentile frame",
                         f"{fmt(counter(b, 'fps'), 'fps')} / {fmt(counter(b, 'frame_p99_ms'), 'ms')}"))

    for name, b in by_name.items():
        if name in used:
            continue
        if b.get("error_occurred"):
            rows.append((name, "skipped: " + b.get("error_message", "error")))
            continue
        extra = ", ".join(f"{k} {fmt(v)}" for k, v in b.items() if is_counter(k, v))
        label = f" [{b['label']}]" if b.get("label") else ""
        rows.append((name + label, fmt(b["real_time"], b.get("time_unit", "ns")) + (", " + extra if extra else "")))

    ctx = data.get("context", {})
    print(f"bayline_bench on {ctx.get('host_name', '?')}, {ctx.get('num_cpus', '?')} CPUs, "
          f"{ctx.get('library_build_type', '?')} benchmark library, {ctx.get('date', '')}")
    width = max((len(r[0]) for r in rows), default=10)
    print(f"| {'Measure':<{width}} | Result |")
    print(f"|{'-' * (width + 2)}|--------|")
    for what, value in rows:
        print(f"| {what:<{width}} | {value} |")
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
