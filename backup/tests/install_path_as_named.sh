#!/bin/sh
# /INSTALL from folders whose names systemd reads specially: a unit that names the program
# as it is ('$', '%', blanks taken literally), and where no unit line can name it (a quote, a
# line feed) a failure status with the reason and no unit. systemctl is a stand-in first on
# PATH; the unit is checked by systemd-analyze when it can run here.
# Usage: install_path_as_named.sh SAFESTOW
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/run"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/config" PATH="$work/bin:$PATH" QT_QPA_PLATFORM=offscreen
unit="$XDG_CONFIG_HOME/systemd/user/SafestowService.service"
fail() { echo "$*" >&2; exit 1; }

cat > "$work/bin/systemctl" <<'STANDIN'
#!/bin/sh
echo "$*" >> "$(dirname "$0")/systemctl.log"
exit 0
STANDIN
chmod +x "$work/bin/systemctl"

# Copies the program into a folder of that name and installs it from there.
install_from() {
  rm -f "$unit" "$work/bin/systemctl.log"
  mkdir -p "$work/programs/$1"
  cp "$exe" "$work/programs/$1/safestow"
  err=$(timeout 60 "$work/programs/$1/safestow" /INSTALL /SILENT 2>&1 >/dev/null)
  status=$?
}

for folder in 'a$b 100%' 'a${HOME}b' '%h$$'; do
  install_from "$folder"
  [ "$status" -eq 0 ] || fail "/INSTALL from '$folder' ended with status $status: $err"
  [ -f "$unit" ] || fail "/INSTALL from '$folder' wrote no unit"
  grep -q "^--user enable SafestowService.service$" "$work/bin/systemctl.log" || fail "'$folder': not enabled"
  if command -v systemd-analyze >/dev/null 2>&1 &&
    out=$(XDG_RUNTIME_DIR="$work/run" systemd-analyze --user verify --man=no "$unit" 2>&1) &&
    [ -z "$out" ]; then
    echo "'$folder': systemd-analyze takes the unit"
  else
    case "${out:-}" in
      *"Failed to initialize manager"*|"")
        # No systemd to ask: the line must read back, by systemd's rules, as the path.
        want=$(printf '%s' "$work/programs/$folder/safestow" | sed 's/%/%%/g')
        grep -qxF "ExecStart=:\"$want\"" "$unit" || fail "'$folder': $(grep ExecStart "$unit")" ;;
      *) fail "'$folder': systemd-analyze refuses the unit: $out" ;;
    esac
  fi
done

quote='a"b'
feed='a
b'
for folder in "$quote" "$feed"; do
  install_from "$folder"
  echo "$err"
  [ "$status" -eq 1 ] || fail "/INSTALL from a folder no unit can name ended with status $status"
  case "$err" in
    *"Service could not be installed: no unit can start the program: its path holds a"*) ;;
    *) fail "/INSTALL from a folder no unit can name did not say why: $err" ;;
  esac
  case "$err" in *"installed successfully"*) fail "/INSTALL said installed: $err" ;; esac
  [ ! -e "$unit" ] || fail "/INSTALL from a folder no unit can name left $unit"
  [ ! -e "$work/bin/systemctl.log" ] || fail "/INSTALL from a folder no unit can name asked the manager"
done
echo "every folder named as it is, or refused with the reason"
