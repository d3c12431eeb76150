#!/bin/sh
# Anyone who may write in the dump folder may leave there a FIFO, or a link to one, named as a
# run's marker. The next run's search for leftovers must pass it by: opened to read, it would
# wait for a writer that never comes on the thread of the schedule, the windows and the
# signals. The program makes its dump, takes a second run that it journals as cut short when
# SIGTERM comes during its export, and ends by that SIGTERM; what was planted is left alone.
# Usage: nothing_planted_stops_a_run.sh SAFESTOW fifo|fifo-link
set -u
exe=$1
kind=$2
dir=$(mktemp -d)
fail() { echo "[$kind] $*" >&2; [ -f "$dir/out" ] && cat "$dir/out" >&2; ls -lA "$dir/dumps" >&2; exit 1; }
. "$(dirname "$0")/wait_for.sh"
. "$(dirname "$0")/fake_install.sh"
trap cleanup EXIT

make_install "$exe"
# A dump beside what was planted, as if it were the dump it marks: it is never judged, so it stays.
printf 'planted dump\n' > "$dir/dumps/planted.DMP"
case "$kind" in
  fifo) mkfifo "$dir/dumps/.planted.unfinished" ;;
  fifo-link) mkfifo "$dir/fifo" && ln -s ../fifo "$dir/dumps/.planted.unfinished" ;;
  *) fail "nothing to plant of kind $kind" ;;
esac
# The database runs; the export writes a good dump when exp.good is there (taking it),
# otherwise part of one, then holds until the program stops it (exp.release is never there).
fake_database fails
touch "$dir/bin/exp.good"

# Two entries due this minute and two in each of the next four, so that two runs come however
# long a loaded machine takes to start the program.
due_entries 0 0 1 1 2 2 3 3 4 4
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY INVOCATION_ID=planted-test XDG_RUNTIME_DIR="$dir/run" \
  PATH="$dir/bin:$PATH" QT_QPA_PLATFORM=offscreen "$dir/install/safestow" > "$dir/out" 2>&1 &
pid=$!

wait_for '[ "$(calls)" -ge 2 ] && grep -lq partial "$dir/dumps/"*.DMP' "the second run's export"
[ "$(grep -l '^dump of' "$dir/dumps/"*.DMP | wc -l)" -eq 1 ] || fail "the first run made no dump"
kill -TERM "$pid"
wait_for '! alive "$pid"' "the end of the program on SIGTERM"
wait "$pid"
pid=
cat "$dir/out"
[ -p "$dir/dumps/.planted.unfinished" ] || fail "what was planted did not stay as it was"
[ "$kind" = fifo-link ] && { [ -h "$dir/dumps/.planted.unfinished" ] || fail "the link was not left alone"; }
[ -f "$dir/dumps/planted.DMP" ] || fail "the dump of the planted marker was judged and removed"
second=$(sed -n '2s/.*file=.*\/\([^/]*\)$/\1/p' "$dir/bin/exp.log")
[ -f "$dir/dumps/$second.DMP" ] && fail "the cut-short run's partial dump $second.DMP stayed"
if [ -e /dev/log ]; then
  echo "[$kind] the journal's lines go to the system log here: not checked"
else
  grep -q "exp остановлен: программа завершается: $second.DMP" "$dir/out" ||
    fail "the cut-short run $second was not said in the journal"
fi
exit 0
