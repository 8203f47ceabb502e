#!/usr/bin/env bash
# Whole-process test: the application's standard output is a pipe whose reader has gone (as with
# `Talvorin | grep -m1 ...` once grep has its line). An opened URL must not end the process: its
# line on standard output is lost, the URL still reaches the JavaScript application, and SIGTERM
# still ends the process with status 0. Arguments: the application executable and talvorinctl.
set -euo pipefail

app="$1"
ctl="$2"

source "$(dirname "$0")/test_env.sh"
make_work_dir
use_private_dirs "$work"

failure_logs=(stderr "$work/err")

# The reader of the pipe ends at once, before the application writes anything to it.
"$app" > >(exit 0) 2>"$work/err" &
app_pid=$!
wait_for "$work/err" "Talvorin is running"

for url in "talvorin://first" "talvorin://second"; do
  "$ctl" open "$url" || fail "talvorinctl open $url failed"
  wait_for "$work/err" "Opened $url"
done

stop_app
echo "PASS"
