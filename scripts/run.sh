#!/bin/sh
# Installs what is needed, builds helper and the programs it starts (not the
# tests or the benchmarks) and starts helper on the current display. With no
# display set it starts a virtual one (Xvfb) first, which ends with helper.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
# helper's target brings its siblings along (it starts them from its folder).
cmake --build "$root/build" --target helper -j"$(nproc)"
if [ -n "${DISPLAY:-}" ]; then
    exec "$root/build/helper/helper"
fi

. "$root/scripts/xvfb-display.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumo-run.XXXXXX")
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start_xvfb "$tmp" 1920x1080x24
echo "No display was set: helper runs on the virtual display $DISPLAY, which ends with it"
status=0
"$root/build/helper/helper" || status=$?
exit "$status"
