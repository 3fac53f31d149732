#!/bin/sh
# Runs one command on a private Xvfb display with a private home and XDG
# folders, inside a session bus of its own (as every desktop session has
# one: Qt talks to accessibility, the tray and the theme over it), then
# tears all down. Used for every test, so that tests which move the pointer,
# own the clipboard or write settings never meet.
set -u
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
trap cleanup EXIT INT TERM

# LUMO_XVFB_SCREEN asks for another screen, as WIDTHxHEIGHTxDEPTH.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${LUMO_XVFB_SCREEN:-1920x1080x24}" 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
i=0
while [ ! -s "$tmp/display" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "with-xvfb: Xvfb did not start" >&2
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$tmp/display")"
dbus-run-session -- "$@"
