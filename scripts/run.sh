#!/bin/sh
# Installs what is needed, builds, and starts helper on the current display;
# with no display it starts a virtual one (Xvfb :99) first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:99
    if ! xdpyinfo >/dev/null 2>&1; then
        Xvfb :99 -noreset -screen 0 1920x1080x24 >/dev/null 2>&1 &
        sleep 1
    fi
    echo "No display was set: helper runs on the virtual display $DISPLAY"
fi
exec "$root/build/helper/helper"
