#!/bin/sh
# A copy of safestow that can hold no lock at all: its install folder's lock file cannot be
# opened (a link into a folder that is not there, which even root cannot open) and there is
# no runtime directory to lock in instead. It must say why and end at once with status 1; one
# that ran on without a lock would be cut off by the timeout (status 124).
# Usage: no_lock_no_backups.sh SAFESTOW
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/install"
cp "$exe" "$dir/install/safestow"
ln -s "$dir/gone/Safestow.lock" "$dir/install/Safestow.lock"
out=$(cd "$dir" && env -u XDG_RUNTIME_DIR INVOCATION_ID=no-lock-test QT_QPA_PLATFORM=offscreen \
  timeout 60 "$dir/install/safestow" 2>&1)
status=$?
echo "$out"
if [ "$status" -ne 1 ]; then
  echo "the copy without a lock ended with status $status instead of 1" >&2
  exit 1
fi
case "$out" in
  *"Service does not run from $dir/install: "*"Safestow.lock"*"no runtime directory"*) ;;
  *) echo "the copy without a lock did not say why" >&2; exit 1 ;;
esac
