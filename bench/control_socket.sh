#!/usr/bin/env bash
# The control socket under load, measured on the whole process:
#  1. `talvorinctl windows` latency (median of RUNS) with no and with ten idle clients connected;
#  2. the process's CPU time over 10 s while it is out of file descriptors (its limit lowered to
#     what it has open, prlimit) and one client has connected once and given up.
# Usage: bench/control_socket.sh [APP] [TALVORINCTL] [HOLD_IDLE_CONNECTIONS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
app="${1:-build/default/Talvorin.app/Talvorin}"
ctl="${2:-build/default/tools/talvorinctl}"
hold="${3:-build/default/bench/hold_idle_connections}"
runs="${4:-5}"

work="$(mktemp -d)"
app_pid=""
holder_pid=""
cleanup() {
  [[ -n "$holder_pid" ]] && kill "$holder_pid" 2>/dev/null || true
  [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/state" "$work/data" "$work/tmp"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
export TMPDIR="$work/tmp"
socket="$work/runtime/com.talvorin.Talvorin.control"

start_app() {
  "$app" >/dev/null 2>"$work/err" &
  app_pid=$!
  for _ in $(seq 1 300); do grep -qF "Talvorin is running" "$work/err" && break; sleep 0.1; done
}
stop_app() {
  kill -KILL "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

start_app

median_windows_ms() {
  local times=()
  for _ in $(seq 1 "$runs"); do
    local start end
    start=$(date +%s%N)
    "$ctl" windows >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

echo "talvorinctl windows, no idle client: $(median_windows_ms) ms (median of $runs)"
exec {hold_in}> >("$hold" "$socket" 10 >"$work/hold.out")
holder_pid=$!
for _ in $(seq 1 100); do grep -q connected "$work/hold.out" 2>/dev/null && break; sleep 0.1; done
echo "talvorinctl windows, ten idle clients: $(median_windows_ms) ms (median of $runs)"
exec {hold_in}>&-
holder_pid=""
stop_app

start_app

cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
# The lowest free descriptor number becomes the limit: nothing more can be opened.
lowest_free=0
while [[ -e "/proc/$app_pid/fd/$lowest_free" ]]; do lowest_free=$((lowest_free + 1)); done
prlimit --pid "$app_pid" --nofile="$lowest_free:$lowest_free"
"$ctl" windows >/dev/null 2>&1 || true # connects, finds no answer, gives up
sleep 1
before=$(cpu_ticks)
sleep 10
after=$(cpu_ticks)
echo "CPU time over 10 s out of descriptors: $(((after - before) * 1000 / $(getconf CLK_TCK))) ms"
stop_app
