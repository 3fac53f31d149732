#!/bin/sh
# Runs the capture benchmark on a private display, 3840x2160 unless
# KVSHOT_BENCH_SCREEN names another size, in a D-Bus session of its own
# (Flameshot talks to its daemon over D-Bus):
#   sh bench/kvshot/run-bench.sh <build dir> [benchmark arguments]
#   KVSHOT_BENCH_SCREEN=1920x1080 sh bench/kvshot/run-bench.sh build --benchmark_filter=Idle
set -u
build=${1:?build directory}
shift
screen=${KVSHOT_BENCH_SCREEN:-3840x2160}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvshot-bench.XXXXXX")
mkdir -p "$tmp/home" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
# A display number no other server holds, and not the lowest free one.
. "$(dirname "$0")/../../scripts/xvfb-display.sh"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null && wait $xvfb_pid 2>/dev/null; rm -rf "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start_xvfb "$tmp" "${screen}x24" || exit 1
if command -v dbus-run-session >/dev/null; then
    dbus-run-session -- "$build/bench/kvshot/kvshot_bench" "$@"
else
    "$build/bench/kvshot/kvshot_bench" "$@"
fi
