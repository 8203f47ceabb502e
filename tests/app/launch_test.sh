#!/usr/bin/env bash
# Whole-process test: starts the built application on its bundled JavaScript application in
# private XDG and temporary directories, drives it from the command line as a person would (open
# a URL, drop an image, answer the microphone prompt), reads what it printed, and ends it with
# SIGTERM. Arguments: the application executable, talvorinctl, and a PNG file to drop.
set -euo pipefail

app="$1"
ctl="$2"
image="$3"

source "$(dirname "$0")/test_env.sh"
make_work_dir
use_private_dirs "$work"

# The desktop the application sees has one link handler, for its own scheme and https, which
# notes every URL it is handed: the application must never open a link by itself.
# The system's MIME database stays visible (dropped files are typed by it); its applications do not.
mkdir -p "$work/data/applications" "$work/config" "$work/system"
ln -s /usr/share/mime "$work/system/mime"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$work/links-opened" >"$work/open-link"
chmod +x "$work/open-link"
printf '[Desktop Entry]\nType=Application\nName=Link notes\nExec=%s %%u\nMimeType=x-scheme-handler/talvorin;x-scheme-handler/https;\n' \
  "$work/open-link" >"$work/data/applications/link-notes.desktop"
printf '[Default Applications]\nx-scheme-handler/talvorin=link-notes.desktop\nx-scheme-handler/https=link-notes.desktop\n' \
  >"$work/config/mimeapps.list"
export XDG_DATA_DIRS="$work/system" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/system"

failure_logs=(stdout "$work/out" stderr "$work/err")

"$app" "talvorin://launched" >"$work/out" 2>"$work/err" &
app_pid=$!

wait_for "$work/err" "Talvorin is running"
wait_for "$work/err" "Opened with talvorin://launched"
wait_for "$work/out" "🔗 AppDelegate openURL fired: talvorin://launched"
wait_for "$work/err" "Microphone permission: undetermined"
wait_for "$work/err" "Splash Screen Hidden with fade"

# Once the splash has faded, the main window is the one window, key and visible.
"$ctl" windows >"$work/windows" || fail "talvorinctl windows failed"
[[ "$(wc -l <"$work/windows")" == 1 ]] || fail "expected one window: $(cat "$work/windows")"
grep -qF "frame (0, 0, 1440, 900) level 0 key visible alpha 1 scene foregroundActive" "$work/windows" ||
  fail "the main window is not as expected: $(cat "$work/windows")"

# A second start hands its URL to the running instance and ends at once.
"$app" "talvorin://second" >"$work/second.out" 2>&1 || fail "the second start failed"
wait_for "$work/out" "🔗 AppDelegate openURL fired: talvorin://second"
wait_for "$work/err" "Opened talvorin://second"

"$ctl" open "talvorin://item/7?x=1" || fail "talvorinctl open failed"
wait_for "$work/out" "🔗 AppDelegate openURL fired: talvorin://item/7?x=1"
wait_for "$work/err" "Opened talvorin://item/7?x=1"
"$ctl" open "https://talvorin.example/page" || fail "talvorinctl open of an https link failed"
wait_for "$work/err" "Opened https://talvorin.example/page"

cp "$image" "$work/dropped image.png"
cp "$image" "$work/second.png"
"$ctl" drop "$work/dropped image.png" "$work/second.png" || fail "talvorinctl drop failed"
wait_for "$work/err" "second.png 64x48"
grep -F "Dropped image" "$work/err" | grep -qF "dropped%20image.png 64x48" ||
  fail "the drop event did not carry the copy and its size"
"$ctl" drop "$work/not there.png" 2>/dev/null && fail "a missing file was dropped"

"$ctl" mic allow >/dev/null || fail "talvorinctl mic allow failed"
wait_for "$work/err" "Microphone granted: true"

# The application writes the payload after each drop; the widget sees the last one.
for _ in $(seq 1 300); do
  "$ctl" widget >"$work/widget" || fail "talvorinctl widget failed"
  grep -qF '"droppedImages":2' "$work/widget" && break
  sleep 0.1
done
grep -qF '"droppedImages":2' "$work/widget" || fail "the widget payload does not count the drops: $(cat "$work/widget")"

stop_app
[[ "$(grep -c "AppDelegate openURL fired" "$work/out")" == 3 ]] || fail "unexpected URL lines"
[[ ! -e "$work/links-opened" ]] || fail "the application opened links by itself: $(cat "$work/links-opened")"
echo "PASS"
