#!/usr/bin/env bash
# The demo window end to end: runs pinwork-demo on the simulated Pi 2 in a private X
# server, clicks its buttons with xdotool and checks what the program writes.
#   demo_window.sh PINWORK_DEMO CLOSE_WINDOW_TOOL
set -euo pipefail
demo=$1
close_window=$2

work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  if [[ -n $demo_pid ]]; then kill "$demo_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- demo standard output" >&2
  cat "$work/out" >&2 2>/dev/null || true
  echo "--- demo standard error" >&2
  cat "$work/err" >&2 2>/dev/null || true
  exit 1
}

# Waits until the command succeeds; gives up after 30 seconds.
wait_for() {
  local deadline=$((SECONDS + 30))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# How many whole lines of the demo's output equal the text.
count() { grep -cxF -- "$1" "$work/out" || true; }
count_is() { [[ $(count "$1") -eq $2 ]]; }
demo_ended() { ! kill -0 "$demo_pid" 2>/dev/null; }

export NO_AT_BRIDGE=1 PINWORK_SIM=pi2b
# In the sanitizer builds, findings inside the toolkit's own libraries are not ours.
here=$(dirname "$0")
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$here/tsan.supp"

# Without a display: a clear line and a plain failure, not a crash.
set +e
env -u DISPLAY "$demo" >"$work/out" 2>"$work/err" </dev/null
status=$?
set -e
((status != 0 && status < 128)) || fail "without a display the demo ended with status $status"
grep -q "pinwork-demo: cannot open display" "$work/err" || fail "no display error line"

# A private server; it picks a free display number and reports it when it is ready.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

"$demo" >"$work/out" 2>"$work/err" </dev/null &
demo_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
  fail "the window did not appear"
[[ -n $window ]] || fail "the window did not appear"
wait_for count_is "isr_handler running for GPIO21" 1 || fail "the interrupts were not installed"

# No window manager runs, so the geometry is the window's own: its place and client size.
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $WIDTH -eq 224 && $HEIGHT -eq 115 ]] || fail "client size ${WIDTH}x${HEIGHT}, not 224x115"
[[ $X -eq 287 && $Y -eq 248 ]] || fail "window at $X,$Y, not 287,248"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
line20="my_isr fired for GPIO20 servicetime: 1ms"
line21="my_isr fired for GPIO21 servicetime: 1ms"

# Clicks just outside both buttons (ToggleBox1 spans x 8..103, ToggleBox2 x 120..215,
# both y 8..95) hit nothing. A hit would check a button and flip every later result.
for point in "7 50" "104 50" "119 50" "216 50" "56 7" "56 96" "168 7" "168 96"; do
  click $point
done

# Each button by its opposite inner corners: the first checks it (one line for its
# rising edge), the second unchecks it (no line), so the next check gives the second
# line only if both corners hit the button.
click 9 9
wait_for count_is "$line20" 1 || fail "checking ToggleBox1 gave no GPIO20 line"
click 103 95
click 56 52
wait_for count_is "$line20" 2 || fail "ToggleBox1 did not toggle at its corners"
click 56 52
click 121 9
wait_for count_is "$line21" 1 || fail "checking ToggleBox2 gave no GPIO21 line"
click 215 95
click 168 52
wait_for count_is "$line21" 2 || fail "ToggleBox2 did not toggle at its corners"
click 168 52

"$close_window" "$window" || fail "could not ask the window to close"
wait_for demo_ended || fail "the demo did not end after its window was closed"
set +e
wait "$demo_pid"
status=$?
set -e
demo_pid=""
((status == 0)) || fail "the demo ended with status $status"

# Released threads run nothing late: exactly one line per check, none per uncheck,
# and ToggleBox2 never reached GPIO 20.
count_is "$line20" 2 || fail "$(count "$line20") GPIO20 lines, not 2"
count_is "$line21" 2 || fail "$(count "$line21") GPIO21 lines, not 2"
[[ $(grep -c "^my_isr fired" "$work/out") -eq 4 ]] || fail "unexpected routine lines"
[[ $(head -n 1 "$work/out") == "Show CPU-Info, RPI-HW-Info and Registers:" ]] || fail "first line"
disable20=$(grep -nxF "int Disable 20" "$work/out" | cut -d: -f1)
disable21=$(grep -nxF "int Disable 21" "$work/out" | cut -d: -f1)
last_isr=$(grep -n "^my_isr fired" "$work/out" | tail -n 1 | cut -d: -f1)
[[ -n $disable20 && -n $disable21 ]] || fail "closing did not disable both interrupts"
((last_isr < disable20 && disable20 < disable21)) || fail "disable lines out of order"
count_is "exiting isr_handler (timeout)" 2 || fail "the service threads did not end"
echo "demo window: all checks passed"
