#!/bin/sh
# Installs every Debian package the suite needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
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
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
