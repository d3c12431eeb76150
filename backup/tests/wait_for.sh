# What the scripts that drive the real program share; sourced, after they define fail().
# Waits for a condition, polling; the bound only stops a program that never gets there.
wait_for() {
  i=0
  until eval "$1"; do
    i=$((i + 1))
    [ $i -gt 3000 ] && fail "never came: $2"
    sleep 0.1
  done
}
# A process that runs: neither gone nor an unreaped corpse.
alive() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
