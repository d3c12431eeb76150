#!/bin/sh
# A copy started with SIGHUP ignored (nohup, so that it outlives its terminal) keeps it
# ignored: the terminal's closing neither ends it nor stops its export, which makes its dump.
# Only the starter's choice is kept; a copy started plainly ends by SIGHUP (see
# run_ends_with_program.sh).
# Usage: hangup_ignored_by_starter.sh SAFESTOW
set -u
exe=$1
dir=$(mktemp -d)
fail() { echo "$*" >&2; exit 1; }
. "$(dirname "$0")/wait_for.sh"
. "$(dirname "$0")/fake_install.sh"
trap cleanup EXIT

make_install "$exe"
# The export writes part of a dump (exp.good is never there), holds until released, then
# completes it.
fake_database completes
# Entries due this minute and in each of the next four, so that a run comes however long a
# loaded machine takes to start the program.
due_entries 0 1 2 3 4

env --ignore-signal=HUP -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY INVOCATION_ID=hangup-test \
  XDG_RUNTIME_DIR="$dir/run" PATH="$dir/bin:$PATH" QT_QPA_PLATFORM=offscreen \
  "$dir/install/safestow" > "$dir/out" 2>&1 &
pid=$!
wait_for 'grep -lq partial "$dir/dumps/"*.DMP 2>/dev/null' "the export"
# Its handlers are set by now: SIGHUP must still be ignored, so the kernel drops the one below.
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$pid/status")
[ $((0x$ignored & 1)) -eq 1 ] || fail "SIGHUP is no longer ignored (SigIgn $ignored)"
kill -HUP "$pid"
touch "$dir/bin/exp.release"
wait_for '[ -z "$(ls -A "$dir/dumps" | grep unfinished)" ]' "the end of the run"
alive "$pid" || { cat "$dir/out"; fail "the program ended by a SIGHUP its starter had it ignore"; }
grep -q '^dump of' "$dir/dumps/"*.DMP || { cat "$dir/out"; ls -A "$dir/dumps"; fail "the export made no dump"; }
kill -TERM "$pid"
wait "$pid"
pid=
cat "$dir/out"
echo "SIGHUP ignored by the starter stays ignored"
