#!/bin/sh
# A copy started with SIGHUP ignored (nohup, so that it outlives its terminal) keeps it
# ignored: the terminal's closing neither ends it nor stops its export, which makes its dump.
# Only the starter's choice is kept; a copy started plainly ends by SIGHUP (see
# run_ends_with_program.sh).
# Usage: hangup_ignored_by_starter.sh SAFESTOW
set -u
exe=$1
dir=$(mktemp -d)
cleanup() {
  [ -f "$dir/bin/exp.pids" ] && for p in $(cat "$dir/bin/exp.pids"); do kill -KILL "$p" 2>/dev/null; done
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }
. "$(dirname "$0")/wait_for.sh"

mkdir "$dir/install" "$dir/dumps" "$dir/bin" "$dir/run"
chmod 700 "$dir/run"
cp "$exe" "$dir/install/safestow"
printf '[PARAMETERS]\nPathBackup=%s/dumps/\nSizeDIRBackup=100000\nUserID=VALMERIS/QUENTARO\nSizeDAYBackup=3\nTypeSizeBackup=0\n' \
  "$dir" > "$dir/install/Safestow.ini"
printf '#!/bin/sh\necho active\n' > "$dir/bin/systemctl"
# Writes part of a dump, holds until released, then completes it.
cat > "$dir/bin/exp" <<'STANDIN'
#!/bin/sh
here=$(dirname "$0")
echo $$ >> "$here/exp.pids"
for a in "$@"; do case "$a" in file=*) f="${a#file=}";; esac; done
printf 'partial' > "$f.DMP"
i=0; while [ ! -e "$here/exp.release" ] && [ $i -lt 60000 ]; do sleep 0.01; i=$((i+1)); done
printf 'dump of %s\n' "$1" > "$f.DMP"
STANDIN
chmod +x "$dir/bin/systemctl" "$dir/bin/exp"
# Entries due this minute and in each of the next four, so that a run comes however long a
# loaded machine takes to start the program.
{
  printf '[Global Options]\nAlarmCount=5\n'
  for k in 0 1 2 3 4; do
    printf '[Alarm%s]\nMessage=entry %s\nTime=%s\nRecurring=0\n' "$((k + 1))" "$k" "$(date -d "+$k minute" +%H:%M)"
  done
} > "$dir/install/Alarms.ini"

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
