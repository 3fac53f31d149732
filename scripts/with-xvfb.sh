#!/bin/sh
# Runs one command on a private Xvfb display with a private home and XDG
# folders, inside a session bus of its own (as every desktop session has
# one: Qt talks to accessibility, the tray and the theme over it), then
# tears all down. Used for every test, so that tests which move the pointer,
# own the clipboard or write settings never meet.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-display.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumo-test.XXXXXX")
mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" \
       QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# In a sanitizer run (scripts/test.sh names a folder in LUMO_SANITIZER_LOGS)
# the reports of the test and of every program it starts go to files named
# after the test (LUMO_TEST_NAME), also where the test does not pass a
# program's output on; they are shown at the end of the test's output.
name=${LUMO_TEST_NAME:-$(basename "$1")}
if [ -n "${LUMO_SANITIZER_LOGS:-}" ]; then
    log=log_path=$LUMO_SANITIZER_LOGS/$name
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$log" UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}$log"
fi

# LUMO_XVFB_SCREEN asks for another screen, as WIDTHxHEIGHTxDEPTH.
start_xvfb "$tmp" "${LUMO_XVFB_SCREEN:-1920x1080x24}" || exit 1
dbus-run-session -- "$@"
status=$?
if [ -n "${LUMO_SANITIZER_LOGS:-}" ]; then
    for report in "$LUMO_SANITIZER_LOGS/$name".*; do
        [ -f "$report" ] || continue
        echo "with-xvfb: sanitizer report $report:"
        cat "$report"
    done >&2
fi
exit "$status"
