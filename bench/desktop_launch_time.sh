#!/usr/bin/env bash
# Whole-process timings on a desktop (its own Xvfb, on a free display):
#  - a cold launch, from starting the built application until its first frame is on screen,
#    beside the floor of a bare GTK 4 program that opens a window, creates a JavaScriptCore
#    context and evaluates the same bundle (median of the runs, taken in turns);
#  - the CPU time the application takes in 10 s of idling once its splash has gone.
# Usage: bench/desktop_launch_time.sh [build directory] [runs]
set -euo pipefail
build="${1:-build/default}"
runs="${2:-10}"
app="$build/Talvorin.app/Talvorin"
bare="$build/bench/bare_gtk_launch"
bundle="$build/Talvorin.app/Resources/main.jsbundle"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
until [[ -s "$work/display" ]]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" GDK_BACKEND=x11 NO_AT_BRIDGE=1
# Extra settings for the runs come from the caller's environment (GSK_RENDERER=cairo, say).
unset WAYLAND_DISPLAY TALVORIN_HEADLESS

start_in_private_directories() {
  rm -rf "$work/xdg" && mkdir -p -m 700 "$work/xdg/runtime"
  XDG_RUNTIME_DIR="$work/xdg/runtime" XDG_STATE_HOME="$work/xdg/state" \
    XDG_DATA_HOME="$work/xdg/data" TMPDIR="$work/xdg" TALVORIN_REPORT_FIRST_FRAME=1 \
    "$@" 2>"$work/err" >/dev/null &
  pid=$!
}

# Microseconds from start until the first frame is on screen; the process is ended afterwards.
time_until_first_frame() {
  local start end
  start=$(date +%s%N)
  start_in_private_directories "$@"
  until grep -qF "First frame on screen" "$work/err"; do sleep 0.001; done
  end=$(date +%s%N)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(( (end - start) / 1000 ))
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

app_times=() bare_times=()
for _ in $(seq 1 "$runs"); do
  app_times+=("$(time_until_first_frame "$app")")
  bare_times+=("$(time_until_first_frame "$bare" "$bundle")")
done
app_median=$(printf '%s\n' "${app_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
echo "application, launch to first frame: median ${app_median} us over $runs runs (${app_times[*]})"
echo "bare GTK 4 + JavaScriptCore: median ${bare_median} us over $runs runs (${bare_times[*]})"
awk -v a="$app_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2fx\n", a / b }'

# Idle: CPU time (user + system, from /proc) over 10 s once the splash has gone.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
start_in_private_directories "$app"
until grep -qF "Splash Screen Hidden with fade" "$work/err"; do sleep 0.05; done
sleep 1
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
kill -TERM "$pid"
wait "$pid" || true
ticks_per_second=$(getconf CLK_TCK)
echo "idle CPU over 10 s: $(( (after - before) * 1000 / ticks_per_second )) ms"
