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
cleanup() {
  [ -f "$dir/bin/exp.pids" ] && for p in $(cat "$dir/bin/exp.pids"); do kill -KILL "$p" 2>/dev/null; done
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "[$kind] $*" >&2; [ -f "$dir/out" ] && cat "$dir/out" >&2; ls -lA "$dir/dumps" >&2; exit 1; }
. "$(dirname "$0")/wait_for.sh"

mkdir "$dir/install" "$dir/dumps" "$dir/bin" "$dir/run"
chmod 700 "$dir/run"
cp "$exe" "$dir/install/safestow"
printf '[PARAMETERS]\nPathBackup=%s/dumps/\nSizeDIRBackup=100000\nUserID=VALMERIS/QUENTARO\nSizeDAYBackup=3\nTypeSizeBackup=0\n' \
  "$dir" > "$dir/install/Safestow.ini"
# A dump beside what was planted, as if it were the dump it marks: it is never judged, so it stays.
printf 'planted dump\n' > "$dir/dumps/planted.DMP"
case "$kind" in
  fifo) mkfifo "$dir/dumps/.planted.unfinished" ;;
  fifo-link) mkfifo "$dir/fifo" && ln -s ../fifo "$dir/dumps/.planted.unfinished" ;;
  *) fail "nothing to plant of kind $kind" ;;
esac
# The database runs; the export writes a good dump when exp.good is there (taking it),
# otherwise part of one, then holds until the program stops it.
printf '#!/bin/sh\necho active\n' > "$dir/bin/systemctl"
cat > "$dir/bin/exp" <<'EOF'
#!/bin/sh
here=$(dirname "$0")
echo $$ >> "$here/exp.pids"
printf '%s\n' "$*" >> "$here/exp.log"
for a in "$@"; do case "$a" in file=*) f="${a#file=}";; esac; done
if [ -e "$here/exp.good" ]; then rm -f "$here/exp.good"; printf 'dump of %s\n' "$1" > "$f.DMP"; exit 0; fi
printf 'partial' > "$f.DMP"
i=0; while [ $i -lt 60000 ]; do sleep 0.01; i=$((i+1)); done
exit 1
EOF
chmod +x "$dir/bin/systemctl" "$dir/bin/exp"
touch "$dir/bin/exp.good"
calls() { [ -f "$dir/bin/exp.log" ] && wc -l < "$dir/bin/exp.log" || echo 0; }

# Two entries due this minute and two in each of the next four, so that two runs come however
# long a loaded machine takes to start the program.
{
  printf '[Global Options]\nAlarmCount=10\n'
  n=0
  for k in 0 0 1 1 2 2 3 3 4 4; do
    n=$((n + 1))
    printf '[Alarm%s]\nMessage=entry %s\nTime=%s\nRecurring=0\n' "$n" "$n" "$(date -d "+$k minute" +%H:%M)"
  done
} > "$dir/install/Alarms.ini"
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
