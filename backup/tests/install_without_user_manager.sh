#!/bin/sh
# /INSTALL while the user's service manager cannot be reached (no desktop session): the
# program must end with a failure status, say why on stderr, and leave no unit file behind; a
# later /INSTALL with the manager there must work. systemctl is a stand-in first on PATH.
# Usage: install_without_user_manager.sh SAFESTOW
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
export XDG_CONFIG_HOME="$work/config" PATH="$work/bin:$PATH" QT_QPA_PLATFORM=offscreen
unit="$XDG_CONFIG_HOME/systemd/user/SafestowService.service"
fail() { echo "$*" >&2; exit 1; }

cat > "$work/bin/systemctl" <<'STANDIN'
#!/bin/sh
echo "$*" >> "$(dirname "$0")/systemctl.log"
if [ -f "$(dirname "$0")/no-manager" ]; then
  echo "Failed to connect to bus: No medium found" >&2
  exit 1
fi
exit 0
STANDIN
chmod +x "$work/bin/systemctl"

touch "$work/bin/no-manager"
for switches in "/INSTALL /SILENT" "-install -silent"; do
  # shellcheck disable=SC2086
  err=$(timeout 60 "$exe" $switches 2>&1 >/dev/null)
  status=$?
  echo "$err"
  [ "$status" -eq 1 ] || fail "$switches without a user manager ended with status $status instead of 1"
  case "$err" in
    *"Service could not be installed: "*"Failed to connect to bus"*"the unit file was removed"*) ;;
    *) fail "$switches without a user manager did not say why on stderr" ;;
  esac
  [ ! -e "$unit" ] || fail "$switches without a user manager left $unit behind"
done

rm "$work/bin/no-manager" "$work/bin/systemctl.log"
timeout 60 "$exe" /INSTALL /SILENT || fail "/INSTALL with the user manager there failed"
[ -f "$unit" ] || fail "/INSTALL with the user manager there wrote no $unit"
grep -q "^--user enable SafestowService.service$" "$work/bin/systemctl.log" || fail "/INSTALL did not enable the unit"
echo "installed after the failed attempts"
