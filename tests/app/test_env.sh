# Set-up shared by the whole-process tests, sourced by them after `set -euo pipefail`:
#   make_work_dir                 a scratch directory in $work, removed on exit with the
#                                 application ($app_pid) and the X server ($xvfb_pid) still running
#   end_app_and_xvfb              the first half of that clean-up, for a script with its own trap
#   use_private_dirs DIR          private XDG_RUNTIME/STATE/DATA and TMPDIR directories under DIR
#   fail MESSAGE                  prints "FAIL: MESSAGE", then each ("label" file) pair of
#                                 $failure_logs, and exits 1
#   wait_for FILE TEXT [TENTHS]   waits (300 tenths of a second unless told) for a fixed text in a
#                                 file while the application runs
#   wait_until WHAT COMMAND...    polls COMMAND for up to 60 s while the application runs
#   stop_app                      SIGTERM to the application, which must end with status 0
#   start_xvfb                    a private Xvfb on a free display, with DISPLAY and GTK set to it
#   copy_bundle_with_fixture APP BUNDLE
#                                 $work/Talvorin.app: APP with its resources, BUNDLE as its
#                                 main.jsbundle
#   make_desktop_work_dir APP BUNDLE
#                                 all of the above for a test on its own X server: the work
#                                 directory, Xvfb, the bundle with its fixture, private directories
#   find_window                   sets window to the X window named "Talvorin", if there is one

failure_logs=()

make_work_dir() {
  work="$(mktemp -d)"
  app_pid=""
  xvfb_pid=""
  trap 'end_app_and_xvfb; rm -rf "$work"' EXIT
}

end_app_and_xvfb() {
  if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" || true; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}

use_private_dirs() {
  mkdir -m 700 "$1/runtime" "$1/state" "$1/data" "$1/tmp"
  export XDG_RUNTIME_DIR="$1/runtime" XDG_STATE_HOME="$1/state" XDG_DATA_HOME="$1/data"
  export TMPDIR="$1/tmp"
}

fail() {
  echo "FAIL: $*" >&2
  local i
  for ((i = 0; i + 1 < ${#failure_logs[@]}; i += 2)); do
    echo "--- ${failure_logs[i]}" >&2; cat "${failure_logs[i + 1]}" >&2 || true
  done
  exit 1
}

# The process runs on its own clock: the wait is in real time, generous for a loaded machine.
wait_for() {
  local file="$1" text="$2" tenths="${3:-300}"
  for _ in $(seq 1 "$tenths"); do
    grep -qF -- "$text" "$file" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for: $text"
    sleep 0.1
  done
  fail "never printed: $text"
}

# A loaded machine is slow, never wrong.
wait_until() {
  local what="$1"
  shift
  for _ in $(seq 1 600); do
    "$@" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for $what"
    sleep 0.1
  done
  fail "timed out waiting for $what"
}

stop_app() {
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [[ "$status" == 0 ]] || fail "the application ended with status $status after SIGTERM"
}

# The X server picks a free display and writes its number to the descriptor.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [[ -s "$work/display" ]] || { echo "FAIL: Xvfb named no display" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY TALVORIN_HEADLESS TALVORIN_SCREEN_SIZE
  export GDK_BACKEND=x11 NO_AT_BRIDGE=1
}

# The bundle keeps the application's Info resource, which the prompt and the window read.
copy_bundle_with_fixture() {
  mkdir -p "$work/Talvorin.app"
  cp "$1" "$work/Talvorin.app/Talvorin"
  cp -r "$(dirname "$1")/Resources" "$work/Talvorin.app/Resources"
  cp "$2" "$work/Talvorin.app/Resources/main.jsbundle"
}

make_desktop_work_dir() {
  make_work_dir
  failure_logs=("application stderr" "$work/err")
  start_xvfb
  copy_bundle_with_fixture "$1" "$2"
  use_private_dirs "$work"
}

window=""
find_window() { window="$(xdotool search --name '^Talvorin$' 2>/dev/null | head -n1)"; [[ -n "$window" ]]; }
