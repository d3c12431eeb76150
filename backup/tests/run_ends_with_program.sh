#!/bin/sh
# However the program ends while an export runs, that export does not outlive it and what it
# wrote never counts as a dump: the folder keeps 3 dumps and holds 3 good ones, and the export
# is made to fail only after the program has gone (as a full disk would fail it). A second
# start then makes one good dump; with a cut-short export counted as a dump, its retention
# would delete the oldest good one. The program ends by SIGHUP (its terminal closed), SIGINT,
# the loss of its X display (the session ended) or SIGKILL (no handler runs at all). Where no
# system log listens, the journal's lines come on stderr and are checked: the cut-short run
# (said by the program as it ends, or by the next run, which removes what a killed one left).
# Usage: run_ends_with_program.sh SAFESTOW hup|int|display|kill
set -u
exe=$1
way=$2
dir=$(mktemp -d)
xvfb=
fail() { echo "[$way] $*" >&2; exit 1; }
. "$(dirname "$0")/wait_for.sh"
. "$(dirname "$0")/fake_install.sh"
# The shared cleanup, with the private X display too.
cleanup() {
  stop_program_and_exports
  [ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

make_install "$exe"
now=$(date +%s)
for n in 1 2 3; do
  printf 'good dump %s\n' "$n" > "$dir/dumps/0$n-12-2026-02-00-00.DMP"
  touch -d "@$((now - (4 - n) * 86400))" "$dir/dumps/0$n-12-2026-02-00-00.DMP"
done
# The database runs; the export writes a good dump when exp.good is there (taking it),
# otherwise part of one, then holds until released and fails (noted in exp.outlived).
fake_database fails

# Starts the program with two entries due this minute and two in each of the next four, so
# that two runs come however long a loaded machine takes to start it: the second starts once
# the first has ended, and the later entries wait behind it.
start() {
  due_entries 0 0 1 1 2 2 3 3 4 4
  # SIGHUP as a terminal leaves it, whoever started the tests (nohup would have it ignored).
  env --default-signal=HUP -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY INVOCATION_ID=run-ends-test XDG_RUNTIME_DIR="$dir/run" \
    PATH="$dir/bin:$PATH" QT_QPA_PLATFORM="$1" DISPLAY="$2" "$dir/install/safestow" > "$dir/$3.out" 2>&1 &
  pid=$!
}

platform=offscreen
display=
if [ "$way" = display ]; then
  Xvfb -displayfd 3 -nolisten tcp 3> "$dir/display" > /dev/null 2>&1 &
  xvfb=$!
  wait_for '[ -s "$dir/display" ]' "a private X display"
  platform=xcb
  display=:$(cat "$dir/display")
fi

start "$platform" "$display" first
wait_for 'grep -lq partial "$dir/dumps/"*.DMP' "the first export"
case "$way" in
  hup) kill -HUP "$pid" ;;
  int) kill -INT "$pid" ;;
  display) kill -TERM "$xvfb"; wait "$xvfb"; xvfb= ;;
  kill) kill -KILL "$pid" ;;
  *) fail "no such way of ending: $way" ;;
esac
wait "$pid"
pid=
cat "$dir/first.out"
# The export fails only now, if it still runs.
touch "$dir/bin/exp.release"
for p in $(cat "$dir/bin/exp.pids"); do wait_for "! alive $p" "the end of export $p"; done
[ -e "$dir/bin/exp.outlived" ] && fail "the export ran on after the program had ended"
stamp=$(sed -n '1s/.*file=.*\/\([^/]*\)$/\1/p' "$dir/bin/exp.log")
logged=yes
[ -e /dev/log ] && logged= && echo "[$way] the journal's lines go to the system log here: not checked"
if [ -n "$logged" ] && [ "$way" != kill ]; then
  grep -q "exp остановлен: программа завершается: $stamp.DMP" "$dir/first.out" ||
    fail "the cut-short run $stamp was not said in the journal"
fi

# The next start: one good dump, then a second export that holds until the program ends.
rm -f "$dir/bin/exp.release"
touch "$dir/bin/exp.good"
before=$(calls)
start offscreen "" second
wait_for '[ "$(calls)" -ge $((before + 2)) ]' "the second start's two runs"
kill -TERM "$pid"
wait "$pid"
pid=
cat "$dir/second.out"
for n in 1 2 3; do
  [ -f "$dir/dumps/0$n-12-2026-02-00-00.DMP" ] || fail "good dump 0$n-12-2026-02-00-00.DMP was deleted"
done
ls -A "$dir/dumps"
[ "$(ls -A "$dir/dumps" | wc -l)" -eq 4 ] || fail "the folder holds other than the 3 good dumps and the new one"
[ "$(grep -l '^dump of' "$dir/dumps/"*.DMP | wc -l)" -eq 1 ] || fail "the second start made no good dump"
if [ -n "$logged" ] && [ "$way" = kill ]; then
  grep -q "$stamp.DMP" "$dir/second.out" || fail "the removal of the killed run's $stamp.DMP was not said in the journal"
fi
exit 0
