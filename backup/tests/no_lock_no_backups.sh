#!/bin/sh
# A copy of safestow that can hold no lock at all: its install folder's lock file cannot be
# opened (a link into a folder that is not there, which even root cannot open) and there is
# no runtime directory to lock in instead. It must say why and end with status 1, having
# started nothing: not even its windows, so it ends the same with a display that cannot be
# reached (the platform's start would end it otherwise, with another status) and it waits
# for nothing the platform loads (the fonts, on a fresh machine). The timeout only stops a
# copy that runs on; no load brings a refusal near it.
# Usage: no_lock_no_backups.sh SAFESTOW
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/install"
cp "$exe" "$dir/install/safestow"
ln -s "$dir/gone/Safestow.lock" "$dir/install/Safestow.lock"
failed=0
# platform, and the display it is given
for platform in "offscreen :" "xcb :no-such-display"; do
  set -- $platform
  out=$(cd "$dir" && env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY INVOCATION_ID=no-lock-test QT_QPA_PLATFORM=$1 \
    DISPLAY="${2#:}" timeout 300 "$dir/install/safestow" 2>&1)
  status=$?
  echo "[$1] $out"
  if [ "$status" -ne 1 ]; then
    echo "[$1] the copy without a lock ended with status $status instead of 1" >&2
    failed=1
  fi
  case "$out" in
    *"Service does not run from $dir/install: "*"Safestow.lock"*"no runtime directory"*) ;;
    *) echo "[$1] the copy without a lock did not say why" >&2; failed=1 ;;
  esac
done
exit $failed
