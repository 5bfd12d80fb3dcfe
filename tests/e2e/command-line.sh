#!/usr/bin/env bash
# lumetra's options answer without any window system: --help and --version print and exit 0, an
# unknown option is a usage error (exit 2).
#   command-line.sh LUMETRA
set -uo pipefail
lumetra=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "command-line: $*" >&2; exit 1; }

out=$("$lumetra" --help) || fail "--help exited $?"
grep -q '^Usage: lumetra \[options\] \[FILE' <<<"$out" || fail "--help printed: $out"
out=$("$lumetra" --version) || fail "--version exited $?"
[[ "$out" =~ ^lumetra\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $out"
err=$("$lumetra" --no-such-option 2>&1 >/dev/null)
status=$?
((status == 2)) || fail "an unknown option exited $status"
grep -q "Unknown option 'no-such-option'" <<<"$err" || fail "an unknown option said: $err"
err=$("$lumetra" --sample 2>&1 >/dev/null)
status=$?
((status == 1)) || fail "without a display the window exited $status"
grep -q "no display" <<<"$err" || fail "without a display it said: $err"
# A display that is named but not there: a sentence, not Qt's abort.
for stale in "DISPLAY=:77" "WAYLAND_DISPLAY=lumetra-nowhere-$$"; do
  err=$(env "$stale" XDG_RUNTIME_DIR="${TMPDIR:-/tmp}" "$lumetra" --sample 2>&1 >/dev/null)
  status=$?
  ((status == 1)) || fail "with $stale the window exited $status: $err"
  [[ "$err" == "lumetra: the display to show the window on cannot be reached ($stale)"* ]] ||
    fail "with $stale it said: $err"
done
echo "command-line: --help, --version, an unknown option and a missing or stale display answer in a sentence"
