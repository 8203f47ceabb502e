#!/usr/bin/env bash
# Whole-process test of the end of the process with work in flight: starts the built application
# on its bundled JavaScript application, opens URLs and drops files on it from the command line
# (each drop makes the JavaScript application write the widget payload), and ends it with a
# termination signal at a random moment. Every run must end with status 0, promptly, with no
# sanitizer report, no control socket and no staging left behind, and with every widget payload
# whose write the JavaScript application saw succeed in the store.
# Arguments: the application executable, talvorinctl, a PNG file to drop, the number of runs.
set -euo pipefail

app="$1"
ctl="$2"
image="$3"
runs="${4:-10}"

source "$(dirname "$0")/test_env.sh"
make_work_dir
cleanup() {
  end_app_and_xvfb
  jobs -p | xargs -r kill -KILL 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Files big enough that their copies take a while: the image, padded after its last chunk.
for n in 1 2 3 4; do
  cp "$image" "$work/drop-$n.png"
  head -c $((4 * 1024 * 1024)) /dev/zero >>"$work/drop-$n.png"
done

run_dir=""
fail() {
  echo "FAIL (run $run): $*" >&2
  if [[ -n "$run_dir" ]]; then
    echo "--- stderr" >&2
    tail -n 60 "$run_dir/err" >&2 || true
  fi
  exit 1
}

signals=(TERM INT HUP)
for run in $(seq 1 "$runs"); do
  run_dir="$work/run-$run"
  mkdir -m 700 "$run_dir"
  use_private_dirs "$run_dir"

  "$app" >"$run_dir/out" 2>"$run_dir/err" &
  app_pid=$!
  # Up to 60 s: sanitized builds start slowly.
  wait_for "$run_dir/err" "Talvorin is running" 600

  # The load: opens and 4-file drops at once, each drop followed by four widget writes.
  for i in $(seq 1 15); do "$ctl" open "talvorin://item/$i" >/dev/null 2>&1 & done
  for _ in 1 2; do
    "$ctl" drop "$work"/drop-{1,2,3,4}.png >/dev/null 2>&1 &
  done
  for i in $(seq 16 30); do "$ctl" open "talvorin://item/$i" >/dev/null 2>&1 & done

  # A random moment within the first 300 ms of that load.
  sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  signal="${signals[$((run % ${#signals[@]}))]}"
  kill "-$signal" "$app_pid"

  # Promptly: a hang is a failure, not a wait.
  for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "still running 30 s after SIG$signal"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  wait || true  # the clients, which the end of the application answers or cuts off

  [[ "$status" == 0 ]] || fail "ended with status $status after SIG$signal"
  if grep -qE "Sanitizer|runtime error:" "$run_dir/err"; then fail "a sanitizer report"; fi
  [[ -e "$XDG_RUNTIME_DIR/com.talvorin.Talvorin.control" ]] && fail "the control socket is left"
  left="$(find "$TMPDIR" -name '.NSItemProvider-*' -o -name '.partial-*' -o -name '.staging-*')"
  [[ -z "$left" ]] || fail "staging left behind: $left"

  # Payloads are written one after another and acknowledged in order: the store holds at least
  # the last one acknowledged (the first write, at launch, counts no image).
  acknowledged="$(grep -cF "Widget payload written" "$run_dir/err" || true)"
  if [[ "$acknowledged" -gt 0 ]]; then
    stored="$("$ctl" widget | grep -oE '"droppedImages":[0-9]+' | cut -d: -f2 || true)"
    [[ -n "$stored" && "$stored" -ge $((acknowledged - 1)) ]] ||
      fail "$acknowledged payloads acknowledged, the store holds one counting ${stored:-none}"
  fi
  rm -rf "$run_dir"
done
echo "PASS ($runs runs)"
