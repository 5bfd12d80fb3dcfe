#!/usr/bin/env bash
# Drives the real lumetra in a real X server (Xvfb), as a user at the keyboard would:
#   1. the sample and a file named on the command line: a query is typed into the search field,
#      Tab and Shift+Tab go round the panes, pages are turned, value labels and dates are shown by
#      their shortcuts, a screenshot is taken, and Ctrl+Q ends the program cleanly;
#   2. Escape during an open (a reader that never finishes) cancels it and keeps the window;
#   3. SIGTERM during an XLSX export ends the program with 143 and leaves nothing in its private
#      TMPDIR, where a start has also swept the work folder of a program killed earlier;
#   4. a condition typed into the rows' field and two clicks on a header (descending) choose and
#      order the rows, whose CSV export is the command line's for the same --where and --sort;
#   5. SIGTERM while a file panel is open ends the program with 143, not a crash.
#   window-e2e.sh BIN_FOLDER SCREENSHOT_FOLDER FILE FAKE_READER FIXTURES_TOOL
set -euo pipefail
bin=$1
shots=$2
file=$3
fake_reader=$4
fixtures=$5
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

in_x() { # in_x SCRIPT ARGUMENTS…: runs a bash script in a fresh X server
  local script=$1
  shift
  # -noreset: the server would otherwise reset whenever its last client leaves, and a window
  # that connects at that moment is refused (Qt then aborts).
  xvfb-run -a -s "-screen 0 1400x900x24 -noreset" bash -c "$script" e2e "$@"
}

# Shared by every session: find the window, give it the keyboard (there is no window manager).
common='
set -euo pipefail
find_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "Lumetra\$" | head -n 1
}
ends_cleanly() { # ends_cleanly PID: Ctrl+Q, then the program ends by itself with 0
  xdotool key ctrl+q
  timeout 20 tail --pid="$1" -f /dev/null
  wait "$1"
}
'

browse="$common"'
bin=$1; shot=$2; shift 2
"$bin/lumetra" "$@" &
program=$!
window=$(find_window)
xdotool windowfocus "$window"
sleep 3 # let the file open (the keys below work either way)
xdotool key ctrl+f
xdotool type --delay 50 "age"
xdotool key Tab Tab Tab Tab Tab Tab Tab shift+Tab shift+Tab shift+Tab
xdotool key ctrl+f BackSpace BackSpace BackSpace Tab Tab Page_Down Page_Down Next Prior alt+Right
xdotool key ctrl+l ctrl+shift+d
sleep 1
scrot --overwrite "$shot"
kill -0 "$program" # still running after all that
ends_cleanly "$program"
'
in_x "$browse" "$bin" "$shots/sample.png" --sample
in_x "$browse" "$bin" "$shots/file.png" "$file"
test -s "$shots/sample.png" && test -s "$shots/file.png"

# A copy of the program beside a reader that reports a quarter and then nothing, ever.
mkdir "$work/bin"
cp "$bin/lumetra" "$work/bin/lumetra"
ln -s "$fake_reader" "$work/bin/lumetra-helper"
escape="$common"'
bin=$1; file=$2
LUMETRA_FAKE_READER=stalls "$bin/lumetra" "$file" &
program=$!
window=$(find_window)
xdotool windowfocus "$window"
sleep 2
xdotool key Escape
sleep 1
title=$(xdotool getwindowname "$window")
[[ "$title" == "Lumetra" ]] || { echo "e2e: after Escape the window shows \"$title\"" >&2; exit 1; }
kill -0 "$program"
ends_cleanly "$program"
'
in_x "$escape" "$work/bin" "$file"

# A file whose XLSX export takes a few seconds, and a private temporary folder holding what an
# earlier, killed program left.
"$fixtures" --large "$work/large.sav" 300000
mkdir -m 700 "$work/tmp" "$work/runtime"
ended=$(sh -c 'echo $$')
mkdir "$work/tmp/lumetra-work-$ended-ABANDONED"
terminate="$common"'
bin=$1; file=$2; destination=$3
"$bin/lumetra" "$file" &
program=$!
window=$(find_window)
xdotool windowfocus "$window"
timeout 60 bash -c "until xdotool getwindowname $window | grep -q large.sav; do sleep 0.2; done"
! ls "$TMPDIR" | grep -q ABANDONED || { echo "e2e: the abandoned work folder was not swept" >&2; exit 1; }
xdotool key alt+f x x # File ▸ Export ▸ Export XLSX…
sleep 2
xdotool key ctrl+a
xdotool type --delay 20 "$destination"
xdotool key Return
timeout 30 bash -c "until ls \"$TMPDIR\" | grep -q lumetra-work-; do sleep 0.05; done"
kill -TERM "$program"
status=0
wait "$program" || status=$?
[[ $status -eq 143 ]] || { echo "e2e: SIGTERM during the export ended with $status" >&2; exit 1; }
'
TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" in_x "$terminate" "$bin" "$work/large.sav" "$work/large.xlsx"
left=$(ls -A "$work/tmp")
[[ -z "$left" ]] || { echo "e2e: left in TMPDIR after SIGTERM: $left" >&2; exit 1; }
[[ ! -e "$work/large.xlsx" ]] || { echo "e2e: a half export reached its destination" >&2; exit 1; }
rows="$common"'
bin=$1; file=$2; destination=$3; shot=$4
"$bin/lumetra" "$file" &
program=$!
window=$(find_window)
xdotool windowfocus "$window"
timeout 30 bash -c "until xdotool getwindowname $window | grep -q mixed-plain; do sleep 0.2; done"
xdotool key ctrl+r
xdotool type --delay 20 "q1 != 1"
xdotool key Return
sleep 2 # on a loaded machine the rows take a moment to be chosen
# The header of the first variable, "id": the window is laid out the same on this screen size.
xdotool mousemove --window "$window" 278 145 click 1
sleep 2
xdotool mousemove --window "$window" 278 145 click 1
sleep 2
scrot --overwrite "$shot"
xdotool key alt+f x c # File ▸ Export ▸ Export CSV…
sleep 2
xdotool key ctrl+a
xdotool type --delay 20 "$destination"
xdotool key Return
timeout 30 bash -c "until [[ -s \"$destination\" ]]; do sleep 0.1; done"
xdotool windowfocus "$window" # without a window manager the closed panel takes the focus along
ends_cleanly "$program"
'
in_x "$rows" "$bin" "$file" "$work/rows.csv" "$shots/rows.png"
"$bin/lumetra-cli" convert "$file" -o "$work/expected.csv" --where "q1 != 1" --sort=-id
cmp "$work/rows.csv" "$work/expected.csv" || {
  echo "e2e: the window's filtered, sorted export differs from the command line's" >&2
  exit 1
}

panel="$common"'
bin=$1; file=$2
"$bin/lumetra" "$file" &
program=$!
window=$(find_window)
xdotool windowfocus "$window"
timeout 30 bash -c "until xdotool getwindowname $window | grep -q mixed-plain; do sleep 0.2; done"
xdotool key alt+f x c # the export panel, left open
sleep 2
kill -TERM "$program"
status=0
wait "$program" || status=$?
[[ $status -eq 143 ]] || { echo "e2e: SIGTERM with a panel open ended with $status" >&2; exit 1; }
'
in_x "$panel" "$bin" "$file"

echo "e2e: the sessions ended cleanly; Escape cancelled an open; SIGTERM left nothing behind;" \
  "a filter typed and a header clicked exported the command line's rows"
