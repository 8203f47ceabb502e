#!/usr/bin/env bash
# Whole-process timing of a cold launch: from starting the built application until its JavaScript
# application reports that it runs, beside the floor of a bare program that creates a
# JavaScriptCore context and evaluates the same bundle. Private XDG directories for each run.
# Usage: bench/launch_time.sh [build directory] [runs]
set -euo pipefail
build="${1:-build/default}"
runs="${2:-10}"
app="$build/Talvorin.app/Talvorin"
bare="$build/bench/bare_jsc_launch"
bundle="$build/Talvorin.app/Resources/main.jsbundle"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Milliseconds from start until the line appears on stderr; the process is ended afterwards.
time_until_running() {
  rm -rf "$work/xdg" && mkdir -p -m 700 "$work/xdg/runtime"
  XDG_RUNTIME_DIR="$work/xdg/runtime" XDG_STATE_HOME="$work/xdg/state" \
    XDG_DATA_HOME="$work/xdg/data" TMPDIR="$work/xdg" "$@" 2>"$work/err" >/dev/null &
  local pid=$! start end
  start=$(date +%s%N)
  until grep -qF "Talvorin is running" "$work/err"; do sleep 0.001; done
  end=$(date +%s%N)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(( (end - start) / 1000 ))
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

app_times=() bare_times=()
for _ in $(seq 1 "$runs"); do
  app_times+=("$(time_until_running "$app")")
  bare_times+=("$(time_until_running "$bare" "$bundle")")
done
app_median=$(printf '%s\n' "${app_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
echo "application launch: median ${app_median} us over $runs runs"
echo "bare JavaScriptCore: median ${bare_median} us over $runs runs"
awk -v a="$app_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2fx\n", a / b }'
