#!/usr/bin/env bash
# Installs the build into scratch prefixes with scratch XDG directories, as a user's desktop would
# see it: the entry is valid, it is the default handler of talvorin: links, `gio open` starts
# Talvorin with the URL or hands the URL to the running one (printed once), and the uninstall
# leaves the prefix and the user's configuration exactly as they were.
# Arguments: cmake, the build directory.
set -euo pipefail

cmake="$1"
build="$2"
entry="com.talvorin.Talvorin.desktop"

work="$(mktemp -d)"
app_pid=""
cleanup() {
  if [[ -n "$app_pid" ]]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [[ -f "$f" ]] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}

# Every path under the directory with its type, mode and content, to compare before and after.
snapshot() {
  [[ -e "$1" ]] || { echo "absent"; return; }
  (cd "$1" && find . -printf '%p %y %m\n' | sort && find . -type f -exec md5sum {} + | sort)
}

wait_for() {
  local file="$1" text="$2"
  for _ in $(seq 1 300); do
    grep -qxF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "never printed: $text"
}

# Case 1: nothing there yet. Case 2: a prefix and a configuration in use, with another handler
# of talvorin: links chosen before.
for case in empty in-use; do
  root="$work/$case"
  prefix="$root/prefix"
  export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
  export XDG_DATA_DIRS="$prefix/share" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime"
  export TMPDIR="$root/tmp"
  mkdir -p -m 700 "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
  if [[ "$case" == in-use ]]; then
    mkdir -p "$prefix/bin" "$prefix/share/applications" "$XDG_CONFIG_HOME"
    echo "#!/bin/sh" >"$prefix/bin/other-tool"
    chmod 755 "$prefix/bin/other-tool"
    printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%u\nMimeType=x-scheme-handler/talvorin;\n' \
      >"$prefix/share/applications/other.desktop"
    update-desktop-database -q "$prefix/share/applications"
    printf '[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/talvorin=other.desktop\n' \
      >"$XDG_CONFIG_HOME/mimeapps.list"
  fi
  prefix_before="$(snapshot "$prefix")"
  config_before="$(snapshot "$XDG_CONFIG_HOME")"

  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 || fail "$case: install failed"
  for file in bin/talvorinctl lib/talvorin/Talvorin.app/Talvorin \
              lib/talvorin/Talvorin.app/Resources/main.jsbundle "share/applications/$entry" \
              share/icons/hicolor/scalable/apps/com.talvorin.Talvorin.svg; do
    [[ -f "$prefix/$file" ]] || fail "$case: $file was not installed"
  done
  [[ -x "$prefix/bin/talvorinctl" ]] || fail "$case: talvorinctl is not executable"
  desktop-file-validate "$prefix/share/applications/$entry" || fail "$case: the desktop entry is not valid"
  grep -qF "x-scheme-handler/talvorin=" "$prefix/share/applications/mimeinfo.cache" ||
    fail "$case: the desktop database does not list the entry"
  gio mime x-scheme-handler/talvorin >"$work/mime.out" 2>&1 || fail "$case: gio mime failed"
  grep -qF "Default application for “x-scheme-handler/talvorin”: $entry" "$work/mime.out" ||
    fail "$case: Talvorin is not the default handler: $(cat "$work/mime.out")"

  if [[ "$case" == empty ]]; then
    # Not running: the link starts Talvorin with it.
    gio open "talvorin://x" >"$work/app.out" 2>"$work/app.err" || fail "gio open failed"
    wait_for "$work/app.out" "🔗 AppDelegate openURL fired: talvorin://x"
    # Its log lines carry its process id: "Talvorin[<pid>:<thread>]".
    for _ in $(seq 1 300); do
      app_pid="$(sed -n 's/.* Talvorin\[\([0-9]*\):.*/\1/p' "$work/app.err" | head -n 1)"
      [[ -n "$app_pid" ]] && break
      sleep 0.1
    done
    [[ -n "$app_pid" ]] || fail "no process id in the log"
    # Running: the link reaches the running instance, once.
    gio open "talvorin://item/7" >"$work/second.out" 2>"$work/second.err" || fail "the second gio open failed"
    wait_for "$work/app.out" "🔗 AppDelegate openURL fired: talvorin://item/7"
    "$prefix/bin/talvorinctl" open "talvorin://last" || fail "talvorinctl open failed"
    wait_for "$work/app.out" "🔗 AppDelegate openURL fired: talvorin://last"
    [[ "$(grep -cxF "🔗 AppDelegate openURL fired: talvorin://item/7" "$work/app.out")" == 1 ]] ||
      fail "talvorin://item/7 was not delivered exactly once"
    [[ "$(grep -c "openURL fired" "$work/app.out")" == 3 ]] || fail "unexpected URL lines"
    kill -TERM "$app_pid"
    for _ in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "Talvorin did not end on SIGTERM"
    app_pid=""
  fi

  "$cmake" -P "$prefix/lib/talvorin/uninstall.cmake" >"$work/uninstall.out" 2>&1 ||
    fail "$case: uninstall failed"
  [[ "$(snapshot "$prefix")" == "$prefix_before" ]] ||
    fail "$case: the prefix differs after uninstall: $(diff <(echo "$prefix_before") <(snapshot "$prefix"))"
  [[ "$(snapshot "$XDG_CONFIG_HOME")" == "$config_before" ]] ||
    fail "$case: the configuration differs after uninstall: $(diff <(echo "$config_before") <(snapshot "$XDG_CONFIG_HOME"))"
done
echo "PASS"
