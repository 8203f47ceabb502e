#!/usr/bin/env bash
# Whole-process test on a real X server: starts its own Xvfb (on a free display), runs the built
# application with a fixture JavaScript application that hides and shows the splash when told (by
# an opened URL), and checks what the X server shows, from captures of the X screen itself: the
# window "Talvorin" appears with the launch screen, its scene follows input focus, the main
# content after the splash has faded, a capture in the middle of the fade between the two; the
# window cannot be made smaller than 1024x768; closing it as a window manager does ends the
# process with status 0.
# Arguments: the application executable, talvorinctl, close_x11_window, the fixture bundle.
# With TALVORIN_TEST_CAPTURES naming a directory, the captures it judged are kept there as PNG.
set -euo pipefail

app="$1"
ctl="$2"
close_window="$3"
fixture_bundle="$4"

source "$(dirname "$0")/test_env.sh"
# On its own X server: the application's bundle, the fixture as its JavaScript application.
make_desktop_work_dir "$app" "$fixture_bundle"

# Animations at a tenth of their speed (the fade takes 3 s), so that captures land in the fade
# however slowly a loaded machine takes them.
TALVORIN_SLOW_ANIMATIONS=10 "$work/Talvorin.app/Talvorin" >"$work/out" 2>"$work/err" &
app_pid=$!

wait_until 'the window "Talvorin"' find_window

geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
size="$(geometry)"
width="${size%x*}"
height="${size#*x}"

# A capture of the X screen, and the colours at points of it as "r,g,b" lines.
capture() { xwd -root -silent >"$work/screen.xwd"; }
keep_capture() {
  if [[ -n "${TALVORIN_TEST_CAPTURES:-}" ]]; then
    convert "$work/screen.xwd" "png:${TALVORIN_TEST_CAPTURES}/$1.png"
  fi
}
colours_at() {
  local format=""
  for point in "$@"; do
    local x="${point%,*}" y="${point#*,}"
    format+="%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]\n"
  done
  convert "$work/screen.xwd" -format "$format" info:
}
# True when two "r,g,b" colours differ by at most 3 in every channel.
same_colour() {
  local IFS=,
  read -r r1 g1 b1 <<<"$1"
  read -r r2 g2 b2 <<<"$2"
  (( ${r1#-} - r2 <= 3 && r2 - r1 <= 3 && g1 - g2 <= 3 && g2 - g1 <= 3 && b1 - b2 <= 3 && b2 - b1 <= 3 ))
}

splash_background="16,24,38"   # the launch screen's #101826
icon_colour="242,181,68"       # the icon's #F2B544
main_background="238,241,245"  # the fixture's #EEF1F5
drop_zone="47,111,222"         # the fixture's #2F6FDE

probe="100,100"                            # inside the drop zone, on the splash's background
corner="$((width - 50)),$((height - 50))"  # the main background, the splash's background
# The icon is centred in the window with its launch-screen offset; this point is on its plate,
# off the letter.
icon="$((width / 2 - 40)),$((height / 2 - 80 + 30))"

drawn() { capture; [[ "$(colours_at "$probe")" != "0,0,0" ]]; }
wait_until "the first frame" drawn
keep_capture launch
read -r -d '' at_probe at_corner at_icon < <(colours_at "$probe" "$corner" "$icon"; printf '\0') || true
same_colour "$at_probe" "$splash_background" || fail "at launch the screen shows $at_probe, not the launch screen"
same_colour "$at_corner" "$splash_background" || fail "at launch the corner shows $at_corner, not the launch screen"
same_colour "$at_icon" "$icon_colour" || fail "at launch the icon's place shows $at_icon, not the icon"

# The application's own screenshot draws the same thing.
"$ctl" screenshot "$work/own.png" >/dev/null || fail "talvorinctl screenshot failed"
own="$(convert "$work/own.png" -format "%[fx:int(255*p{100,100}.r+0.5)],%[fx:int(255*p{100,100}.g+0.5)],%[fx:int(255*p{100,100}.b+0.5)]" info:)"
same_colour "$own" "$splash_background" || fail "the application's screenshot shows $own, not the launch screen"

# Input focus sets the scene's activation state. No window manager runs, so focus is given
# directly: to the window, to the root window with the pointer off the window (with the pointer
# over it, GTK still counts the window as focused), and back.
scene_is() { "$ctl" windows 2>/dev/null | head -n1 | grep -q " scene $1\$"; }
xdotool windowfocus "$window"
wait_until "the scene to be active once its window has focus" scene_is foregroundActive
root_window="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
xdotool mousemove 1590 990
xdotool windowfocus "$root_window"
wait_until "the scene to be inactive once its window lost focus" scene_is foregroundInactive
xdotool windowfocus "$window"
wait_until "the scene to be active once its window has focus again" scene_is foregroundActive

# Captures are taken as fast as the X server answers from the moment the splash is told to go, and
# one of them lands in the fade. On a machine too slow even for the slowed fade, the splash is
# shown again and the fade watched once more.
mid_fade=""
for attempt in 1 2 3 4 5 6 7 8; do
  "$ctl" open "talvorin://hide-splash" >/dev/null || fail "talvorinctl open failed"
  for _ in $(seq 1 600); do
    capture
    colour="$(colours_at "$probe")"
    if same_colour "$colour" "$drop_zone"; then break; fi
    if ! same_colour "$colour" "$splash_background"; then
      mid_fade="$colour"
      keep_capture fade
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended during the fade"
  done
  same_colour "$colour" "$drop_zone" || fail "the splash never went: the screen shows $colour"
  [[ -n "$mid_fade" ]] && break
  "$ctl" open "talvorin://show-splash" >/dev/null || fail "talvorinctl open failed"
  splash_back() { capture; same_colour "$(colours_at "$probe")" "$splash_background"; }
  wait_until "the splash to come back" splash_back
done
[[ -n "$mid_fade" ]] || fail "no capture was taken during the fade in 8 attempts"
echo "a capture during the fade shows $mid_fade"
capture
keep_capture main
read -r -d '' at_probe at_corner < <(colours_at "$probe" "$corner"; printf '\0') || true
same_colour "$at_probe" "$drop_zone" || fail "after the fade the drop zone shows $at_probe"
same_colour "$at_corner" "$main_background" || fail "after the fade the background shows $at_corner"

# The window follows a resize above its minimum, and stays at its minimum below it.
xdotool windowsize "$window" 1100 850
resized_to() { [[ "$(geometry)" == "$1" ]]; }
wait_until "the window to become 1100x850" resized_to 1100x850
xdotool windowsize "$window" 800 600
wait_until "the window to keep its minimum of 1024x768" resized_to 1024x768
for _ in 1 2 3 4 5; do
  [[ "$(geometry)" == "1024x768" ]] || fail "the window became $(geometry), below its minimum"
  sleep 0.2
done

# Closing the window ends the application with 0.
"$close_window" "$window" || fail "the close request could not be sent"
for _ in $(seq 1 600); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the application still runs after its window was closed"
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ "$status" == 0 ]] || fail "the application ended with $status after its window was closed"
echo "PASS"
