#!/usr/bin/env bash
# Whole-process test: the small state files (the record-permission answer that `talvorinctl mic`
# writes, the badge that the application resets when it starts) are replaced so that a power cut
# leaves the old content or the new one. Each process runs under strace, and the log must show,
# in this order: a new file beside the target written and synced, renamed over the target, and the
# directory synced. Arguments: the application executable and talvorinctl.
set -euo pipefail

app="$1"
ctl="$2"
check="$(dirname "$0")/durable_write_order.awk"
calls=openat,write,close,fsync,fdatasync,rename,renameat,renameat2
# The leak checker of a sanitizer build cannot run under ptrace; the runs under strace go without.
traced_asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

source "$(dirname "$0")/test_env.sh"
make_work_dir
use_private_dirs "$work"

failure_logs=(stderr "$work/err")

# The calls of the log $1 that name the state directory or act on a descriptor, for a failure.
show_trace() {
  echo "--- the state file calls in $1" >&2
  grep -E '"'"$work"'/state|fsync|fdatasync|rename' "$1" | grep -vF /proc/ | head -60 >&2 || true
}

# Exactly one file named $1 under the state directory, holding $2, and nothing left beside it;
# sets target to its path.
expect_state_file() {
  local files=("$work"/state/*/"$1")
  [[ ${#files[@]} == 1 && -f "${files[0]}" ]] || fail "no single $1 file: ${files[*]}"
  [[ "$(cat "${files[0]}")" == "$2" ]] || fail "$1 holds '$(cat "${files[0]}")', not '$2'"
  local leftovers=("${files[0]}".*)
  [[ ! -e "${leftovers[0]}" ]] || fail "left beside $1: ${leftovers[*]}"
  target="${files[0]}"
}

# The record-permission answer, written by talvorinctl. An answer already on record is replaced.
"$ctl" mic deny >/dev/null 2>"$work/err" || fail "talvorinctl mic deny failed"
ASAN_OPTIONS="$traced_asan_options" strace -f -qq -o "$work/mic.trace" -e trace="$calls" \
  "$ctl" mic allow >/dev/null 2>"$work/err" || fail "talvorinctl mic allow failed"
expect_state_file record-permission grnt
awk -v target="$target" -f "$check" "$work/mic.trace" || { show_trace "$work/mic.trace"; fail "mic allow"; }

# The badge, reset to 0 by the application as it starts; a number already on record is replaced.
directory="$(dirname "$target")"
echo 7 >"$directory/badge"
TALVORIN_HEADLESS=1 ASAN_OPTIONS="$traced_asan_options" \
  strace -f -qq -o "$work/app.trace" -e trace="$calls" "$app" >/dev/null 2>"$work/err" &
strace_pid=$!
for _ in $(seq 1 600); do
  grep -qF "Talvorin is running" "$work/err" && break
  kill -0 "$strace_pid" 2>/dev/null || fail "the application ended before it was running"
  sleep 0.1
done
grep -qF "Talvorin is running" "$work/err" || fail "the application never said it was running"
# SIGTERM goes to the application itself (strace's child); strace ends with its status.
app_pid="$(pgrep -P "$strace_pid")" || fail "no application process under strace"
kill -TERM "$app_pid"
status=0
wait "$strace_pid" || status=$?
app_pid=""
[[ "$status" == 0 ]] || fail "the application ended with status $status after SIGTERM"
expect_state_file badge 0
awk -v target="$target" -f "$check" "$work/app.trace" || { show_trace "$work/app.trace"; fail "badge"; }
echo "PASS"
