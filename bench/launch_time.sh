#!/usr/bin/env bash
# Whole-process timing: from starting the built application until its JavaScript application
# reports that it runs, over several launches in private XDG directories. Usage:
#   bench/launch_time.sh [build/default/Talvorin.app/Talvorin] [runs]
set -euo pipefail
app="${1:-build/default/Talvorin.app/Talvorin}"
runs="${2:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
total=0
for run in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  "$app" 2>"$work/err" >/dev/null &
  pid=$!
  until grep -qF "Talvorin is running" "$work/err"; do sleep 0.005; done
  end=$(date +%s%N)
  kill -TERM "$pid"; wait "$pid" || true
  ms=$(( (end - start) / 1000000 ))
  total=$(( total + ms ))
  echo "launch $run: ${ms} ms"
done
echo "mean: $(( total / runs )) ms over $runs launches"
