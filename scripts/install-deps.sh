#!/bin/sh
# Installs every Debian package the suite needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
# Another package manager at work (the daily apt job just after boot, say)
# is waited for, up to ten minutes, instead of failing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# The package list: scripts/packages.txt, or the list file given as $1.
list=${1:-"$here/packages.txt"}
pkgs=$(grep -v '^#' "$list" | grep -v '^$' | tr '\n' ' ')
missing=""
for p in $pkgs; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -n "$missing" ] || exit 0

wait_s=600
export DEBIAN_FRONTEND=noninteractive LC_ALL=C
echo "Installing:$missing"
# apt waits for the dpkg lock itself (DPkg::Lock::Timeout); the lock of the
# package lists has no such option, so an update that found it held is
# tried again until it is free.
waited=0
while ! out=$(apt-get -o DPkg::Lock::Timeout="$wait_s" update -qq 2>&1); do
    case $out in
    *"Could not get lock"*)
        if [ "$waited" -ge "$wait_s" ]; then
            printf '%s\n' "$out" >&2
            exit 1
        fi
        [ "$waited" -eq 0 ] && echo "Another package manager is at work; waiting for it (up to $wait_s s)"
        sleep 5
        waited=$((waited + 5))
        ;;
    *)
        printf '%s\n' "$out" >&2
        exit 1
        ;;
    esac
done
# shellcheck disable=SC2086
apt-get -o DPkg::Lock::Timeout="$wait_s" install -y -qq --no-install-recommends $missing >/dev/null
