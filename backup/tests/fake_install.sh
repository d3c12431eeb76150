# What the scripts that run the program on a stand-in database share; sourced, after they
# define fail() and set dir to a fresh temporary folder. The program's pid goes in pid.
# Kills the exports the stand-in started and the program, if they still run.
stop_program_and_exports() {
  [ -f "$dir/bin/exp.pids" ] && for p in $(cat "$dir/bin/exp.pids"); do kill -KILL "$p" 2>/dev/null; done
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
}
# For the EXIT trap: nothing started is left running, nothing written is left behind.
cleanup() {
  stop_program_and_exports
  rm -rf "$dir"
}
# The program copied to $dir/install with its Safestow.ini, which sends its dumps to $dir/dumps;
# $dir/bin for the stand-ins and $dir/run, private, for its runtime directory.
make_install() {
  mkdir "$dir/install" "$dir/dumps" "$dir/bin" "$dir/run"
  chmod 700 "$dir/run"
  cp "$1" "$dir/install/safestow"
  printf '[PARAMETERS]\nPathBackup=%s/dumps/\nSizeDIRBackup=100000\nUserID=VALMERIS/QUENTARO\nSizeDAYBackup=3\nTypeSizeBackup=0\n' \
    "$dir" > "$dir/install/Safestow.ini"
}
# Stand-ins in $dir/bin: systemctl says the database runs; exp, the export, notes its pid in
# exp.pids and its arguments in exp.log, writes a good dump when exp.good is there (taking it),
# otherwise part of one, then holds until exp.release is there. Released, it either
#   completes: writes the whole dump, and succeeds;
#   fails:     notes its pid in exp.outlived, and fails.
fake_database() {
  printf '#!/bin/sh\necho active\n' > "$dir/bin/systemctl"
  cat > "$dir/bin/exp" <<'EOF'
#!/bin/sh
here=$(dirname "$0")
echo $$ >> "$here/exp.pids"
printf '%s\n' "$*" >> "$here/exp.log"
for a in "$@"; do case "$a" in file=*) f="${a#file=}";; esac; done
if [ -e "$here/exp.good" ]; then rm -f "$here/exp.good"; printf 'dump of %s\n' "$1" > "$f.DMP"; exit 0; fi
printf 'partial' > "$f.DMP"
i=0; while [ ! -e "$here/exp.release" ] && [ $i -lt 60000 ]; do sleep 0.01; i=$((i+1)); done
EOF
  case "$1" in
    completes) cat >> "$dir/bin/exp" <<'EOF'
printf 'dump of %s\n' "$1" > "$f.DMP"
EOF
      ;;
    fails) cat >> "$dir/bin/exp" <<'EOF'
echo $$ >> "$here/exp.outlived"
exit 1
EOF
      ;;
    *) fail "no such end of a released export: $1" ;;
  esac
  chmod +x "$dir/bin/systemctl" "$dir/bin/exp"
}
# Export calls so far.
calls() { [ -f "$dir/bin/exp.log" ] && wc -l < "$dir/bin/exp.log" || echo 0; }
# Alarms.ini with one entry due at each given minute from now (0 for this one), so that runs
# come however long a loaded machine takes to start the program.
due_entries() {
  {
    printf '[Global Options]\nAlarmCount=%s\n' "$#"
    n=0
    for k in "$@"; do
      n=$((n + 1))
      printf '[Alarm%s]\nMessage=entry %s\nTime=%s\nRecurring=0\n' "$n" "$n" "$(date -d "+$k minute" +%H:%M)"
    done
  } > "$dir/install/Alarms.ini"
}
