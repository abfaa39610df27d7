#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers)
# and runs every one of them at once for SECONDS (default 10) on a copy of its seeds
# in fuzz/corpus/<name>/, so a run never writes into the source tree.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 600 scene_file
# A crash, leak, hang or broken check fails the run; its input is kept under the
# printed work directory as crash-*, leak-*, timeout-* or oom-*. Replay one with
#   build/fuzz/fuzz_<name> <that file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac

build_jobs=${BAYLINE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$build_jobs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bayline-fuzz-XXXXXX")
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

pids=()
for t in "${targets[@]}"; do
  exe=build/fuzz/fuzz_$t
  if [ ! -x "$exe" ]; then echo "fuzz: no target $t" >&2; exit 2; fi
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp -r "fuzz/corpus/$t/." "$work/$t/corpus/"
  # Words of the format help the fuzzer past the JSON syntax into the loader.
  extra=()
  dict=fuzz/$t.dict
  case "$t" in scene_file | template_file) dict=fuzz/scene.dict ;; esac
  if [ -f "$dict" ]; then extra=(-dict="$dict"); fi
  # -timeout: one input running past 10 s counts as a hang.
  "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" >"$work/$t/log.txt" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t/log.txt" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz: $t ok ($runs inputs in ${seconds}s)"
  else
    failed+=("$t")
    echo "fuzz: $t FAILED; log $work/$t/log.txt, inputs in $work/$t/artifacts/" >&2
    tail -n 40 "$work/$t/log.txt" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]} (work directory $work kept)" >&2
  exit 1
fi
rm -rf "$work"
