#!/bin/sh
# Runs the capture benchmark on a private 3840x2160 display:
#   sh bench/kvshot/run-bench.sh <build dir> [benchmark arguments]
set -u
build=${1:?build directory}
shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvshot-bench.XXXXXX")
mkdir -p "$tmp/home" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=xcb
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 3840x2160x24 3>"$tmp/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT INT TERM
while [ ! -s "$tmp/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$tmp/display")"
"$build/bench/kvshot/kvshot_bench" "$@"
