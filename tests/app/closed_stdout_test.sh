#!/usr/bin/env bash
# Whole-process test: the application's standard output is a pipe whose reader has gone (as with
# `Talvorin | grep -m1 ...` once grep has its line). An opened URL must not end the process: its
# line on standard output is lost, the URL still reaches the JavaScript application, and SIGTERM
# still ends the process with status 0. Arguments: the application executable and talvorinctl.
set -euo pipefail

app="$1"
ctl="$2"

work="$(mktemp -d)"
app_pid=""
cleanup() {
  if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime" "$work/state" "$work/data" "$work/tmp"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
export TMPDIR="$work/tmp"

fail() {
  echo "FAIL: $*" >&2
  echo "--- stderr" >&2; cat "$work/err" >&2 || true
  exit 1
}

wait_for() {
  local file="$1" text="$2"
  for _ in $(seq 1 300); do
    grep -qF -- "$text" "$file" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for: $text"
    sleep 0.1
  done
  fail "never printed: $text"
}

# The reader of the pipe ends at once, before the application writes anything to it.
"$app" > >(exit 0) 2>"$work/err" &
app_pid=$!
wait_for "$work/err" "Talvorin is running"

for url in "talvorin://first" "talvorin://second"; do
  "$ctl" open "$url" || fail "talvorinctl open $url failed"
  wait_for "$work/err" "Opened $url"
done

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ "$status" == 0 ]] || fail "the application ended with status $status after SIGTERM"
echo "PASS"
