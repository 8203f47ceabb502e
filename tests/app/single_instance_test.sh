#!/usr/bin/env bash
# Whole-process test of the single instance: rounds of simultaneous starts, each with its own URL,
# every other round with a socket file left behind by an instance that was killed. Exactly one
# process may keep running; every other start must hand its URL over and end with 0; the instance
# must print every URL exactly once. Each listen() is slowed down (slow_listen.so), so that starts
# meet in the moment between the first one's bind() and listen().
# Arguments: the application, start_together, slow_listen.so, rounds, starts per round.
set -euo pipefail
source "$(dirname "$0")/test_env.sh"

app="$1"
start_together="$2"
slow_listen="$3"
rounds="${4:-6}"
starts="${5:-10}"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
for round in $(seq 1 "$rounds"); do
  dir="$work/$round"
  mkdir "$dir"
  use_private_dirs "$dir"
  stale=()
  if ((round % 2 == 0)); then stale=("$dir/runtime/com.talvorin.Talvorin.control"); fi
  LD_PRELOAD="$slow_listen${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$start_together" "$dir" "$starts" "$app" "talvorin://start/" "${stale[@]}" >"$dir/pids" &
  together=$!
  for _ in $(seq 1 300); do
    (($(wc -l <"$dir/pids") == starts)) && break
    sleep 0.1
  done
  mapfile -t pids <"$dir/pids"
  ((${#pids[@]} == starts)) || fail "could not start $starts at once"

  # Every start either ends or becomes the running instance (which says so) within 60 s.
  for i in $(seq 1 "$starts"); do
    for _ in $(seq 1 600); do
      [[ -s "$dir/status.$i" ]] && break
      grep -qF "Talvorin is running" "$dir/err.$i" && break
      sleep 0.1
    done
  done
  running=()
  for i in $(seq 1 "$starts"); do
    if [[ -s "$dir/status.$i" ]]; then
      status="$(cat "$dir/status.$i")"
      [[ "$status" == 0 ]] || {
        echo "round $round: start $i ended with $status: $(cat "$dir/err.$i")" >&2
        failures=$((failures + 1))
      }
    else
      running+=("$i")
    fi
  done
  if ((${#running[@]} != 1)); then
    echo "round $round: ${#running[@]} instances running (starts ${running[*]})" >&2
    failures=$((failures + 1))
  else
    # The one instance prints every start's URL, each once.
    instance="${running[0]}"
    for i in $(seq 1 "$starts"); do
      for _ in $(seq 1 300); do
        grep -qxF "🔗 AppDelegate openURL fired: talvorin://start/$i" "$dir/out.$instance" && break
        sleep 0.1
      done
      count="$(grep -cxF "🔗 AppDelegate openURL fired: talvorin://start/$i" "$dir/out.$instance" || true)"
      [[ "$count" == 1 ]] || { echo "round $round: talvorin://start/$i printed $count times" >&2; failures=$((failures + 1)); }
    done
  fi
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait "$together" || true
  pids=()
done
((failures == 0)) || fail "$failures faults in $rounds rounds of $starts simultaneous starts"
echo "PASS"
