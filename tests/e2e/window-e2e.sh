#!/usr/bin/env bash
# Drives the real lumetra in a real X server (Xvfb): the sample opens, a query is typed into the
# search field, a page is turned, value labels and dates are shown by their shortcuts, a
# screenshot is taken, and Ctrl+Q ends the program cleanly;
# then a file named on the command line opens the same way.
#   window-e2e.sh BIN_FOLDER SCREENSHOT_FOLDER FILE
set -euo pipefail
bin=$1
shots=$2
file=$3
mkdir -p "$shots"

run_in_x() { # run_in_x NAME ARGUMENTS…: one session of the window, ending with Ctrl+Q
  local name=$1
  shift
  xvfb-run -a -s "-screen 0 1400x900x24" bash -s -- "$bin" "$shots/$name.png" "$@" <<'SESSION'
set -euo pipefail
bin=$1
shot=$2
shift 2
"$bin/lumetra" "$@" &
program=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Lumetra$' | head -n 1)
# There is no window manager: give the window the keyboard directly, and type through XTEST.
xdotool windowfocus "$window"
# Let the file open (it is not an assertion: the keys below work either way).
sleep 3
xdotool key ctrl+f
xdotool type --delay 50 "age"
xdotool key Tab Tab Page_Down
xdotool key ctrl+l ctrl+shift+d
sleep 1
scrot --overwrite "$shot"
kill -0 "$program" # still running after all that
xdotool key ctrl+q
timeout 20 tail --pid="$program" -f /dev/null # ends by itself after Ctrl+Q
wait "$program"
SESSION
  test -s "$shots/$name.png"
}

run_in_x sample --sample
run_in_x file "$file"
echo "e2e: both sessions ended cleanly; screenshots in $shots"
