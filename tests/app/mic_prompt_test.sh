#!/usr/bin/env bash
# Whole-process test of the microphone prompt on a real X server: starts its own Xvfb (on a free
# display), runs the built application with a fixture JavaScript application that requests the
# microphone whenever the test opens "talvorin://request-mic", and answers the prompt as a person
# does, with real key presses and pointer clicks (XTest, through xdotool):
#   - two requests share one modal prompt over the window "Talvorin", which names the application
#     and gives the bundle's reason; Return answers OK: both promises resolve true, granted stored;
#   - a stored answer resolves the next request at once, with no prompt;
#   - after `talvorinctl mic reset`, a click on "Don't Allow" resolves false, denied stored;
#   - Escape closes the prompt without an answer: the request stays pending, the next request
#     prompts again, and its answer resolves both;
#   - `talvorinctl mic allow` while the prompt is up closes it and resolves true.
# Arguments: the application executable, talvorinctl, the fixture bundle.
# With TALVORIN_TEST_CAPTURES naming a directory, a capture of the prompt is kept there as PNG.
set -euo pipefail

app="$1"
ctl="$2"
fixture_bundle="$3"

source "$(dirname "$0")/test_env.sh"
# On its own X server: the application's bundle (with its Info resource), the fixture as its
# JavaScript application.
make_desktop_work_dir "$app" "$fixture_bundle"

"$work/Talvorin.app/Talvorin" >"$work/out" 2>"$work/err" &
app_pid=$!

printed() { grep -qF -- "$1" "$work/err"; }

wait_until 'the window "Talvorin"' find_window
wait_until "the fixture" printed "Microphone fixture is running"

prompt_name="would like to access the microphone"
prompts() { xdotool search --onlyvisible --name "$prompt_name" 2>/dev/null || true; }
prompt=""
prompt_up() { prompt="$(prompts | head -n1)"; [[ -n "$prompt" ]]; }
prompt_gone() { [[ -z "$(prompts)" ]]; }
stored() { [[ "$("$ctl" mic)" == "$1" ]]; }

request=0
request_mic() {
  request=$((request + 1))
  "$ctl" open "talvorin://request-mic" >/dev/null || fail "talvorinctl open failed"
  wait_until "request $request" printed "Microphone request $request made"
}
wait_resolved() { wait_until "request $1 to resolve $2" printed "Microphone request $1 resolved $2"; }
not_resolved() { ! grep -qF "Microphone request $1 resolved" "$work/err"; }

# A key press goes where the keyboard focus is: on the prompt.
press() {
  xdotool windowfocus --sync "$prompt" || fail "the prompt could not take the focus"
  xdotool key "$@"
}

# The colour at a point of the screen, as "r,g,b".
colour_at() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -format \
    "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:
}

# 1. Two requests, one prompt over the main window; Return answers OK for both.
"$ctl" mic | grep -qx undetermined || fail "the permission is not undetermined at first"
request_mic
request_mic
wait_until "the prompt" prompt_up
sleep 0.5  # Time for a second prompt to show, were the requests not sharing the first.
[[ "$(prompts | wc -l)" == 1 ]] || fail "two requests put up $(prompts | wc -l) prompts"
xprop -id "$prompt" WM_NAME | grep -qF "“Talvorin” would like to access the microphone." ||
  fail "the prompt does not name the application: $(xprop -id "$prompt" WM_NAME)"
[[ "$(xprop -id "$prompt" WM_TRANSIENT_FOR)" == *"window id # $(printf '0x%x' "$window")" ]] ||
  fail "the prompt is not over the main window: $(xprop -id "$prompt" WM_TRANSIENT_FOR)"
xprop -id "$prompt" _NET_WM_STATE | grep -qF _NET_WM_STATE_MODAL || fail "the prompt is not modal"

geometry="$(xdotool getwindowgeometry "$prompt" | sed -n 's/.*Geometry: //p')"
position="$(xdotool getwindowgeometry "$prompt" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')"
width="${geometry%x*}" height="${geometry#*x}" left="${position%,*}" top="${position#*,}"
# The buttons share the bottom row, 20 pixels above the prompt's edge: "Don't Allow" on the left,
# the default "OK" on the right, drawn apart (the default is highlighted).
button_y=$((height - 32))
dont_allow_x=$((width / 4))
ok_x=$((width * 3 / 4))
# The window is mapped before its first frame is drawn: wait for the frame.
buttons_drawn_apart() {
  [[ "$(colour_at $((left + ok_x)) $((top + button_y)))" != "$(colour_at $((left + dont_allow_x)) $((top + button_y)))" ]]
}
wait_until "the prompt drawn with its default button highlighted" buttons_drawn_apart
if [[ -n "${TALVORIN_TEST_CAPTURES:-}" ]]; then
  convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" "png:${TALVORIN_TEST_CAPTURES}/mic-prompt.png"
fi
not_resolved 1 || fail "request 1 resolved before the prompt was answered"

# Return is the default button's, wherever the focus is (here on "Don't Allow").
press shift+Tab
press Return
wait_resolved 1 true
wait_resolved 2 true
wait_until "the prompt to go" prompt_gone
stored granted || fail "the stored answer reads $("$ctl" mic), not granted"

# 2. A stored answer answers at once, without a prompt.
request_mic
wait_resolved 3 true
prompt_gone || fail "a prompt appeared although an answer is stored"

# 3. After a reset, a click on "Don't Allow".
"$ctl" mic reset >/dev/null || fail "talvorinctl mic reset failed"
request_mic
wait_until "the prompt after the reset" prompt_up
xdotool mousemove --window "$prompt" "$dont_allow_x" "$button_y" click 1
wait_resolved 4 false
wait_until "the prompt to go after the click" prompt_gone
stored denied || fail "the stored answer reads $("$ctl" mic), not denied"

# 4. Escape closes it unanswered; the next request asks again and both hear the answer.
"$ctl" mic reset >/dev/null || fail "talvorinctl mic reset failed"
request_mic
wait_until "the prompt before Escape" prompt_up
press Escape
wait_until "the prompt to go on Escape" prompt_gone
stored undetermined || fail "closing the prompt stored $("$ctl" mic)"
not_resolved 5 || fail "closing the prompt answered request 5"
request_mic
wait_until "the prompt for the next request" prompt_up
press Return
wait_resolved 5 true
wait_resolved 6 true

# 5. `talvorinctl mic allow` while the prompt is up closes it.
"$ctl" mic reset >/dev/null || fail "talvorinctl mic reset failed"
request_mic
wait_until "the prompt before the command" prompt_up
"$ctl" mic allow >/dev/null || fail "talvorinctl mic allow failed"
wait_resolved 7 true
wait_until "the prompt to go on the command's answer" prompt_gone

stop_app
echo "PASS"
