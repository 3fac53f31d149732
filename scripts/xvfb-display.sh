# Sourced by the scripts that start a virtual display (tests, benchmarks,
# run.sh): start_xvfb <folder> <WIDTHxHEIGHTxDEPTH> starts Xvfb and, once it
# takes clients, sets DISPLAY (exported) and xvfb_pid; its log is
# <folder>/xvfb.log. Fails, with the log on stderr, when no server starts.
#
# The display number is one that no server holds, tried upward from a
# random start between 1000 and 31000: never the lowest free one, which the
# server that just gave it up may still have clients coming to (a program
# started late from a finished test, say), and which a desktop session
# expects for itself. A number another server holds makes Xvfb exit at once;
# the next one is tried.
start_xvfb() {
    xvfb_dir=$1
    xvfb_number=$(($(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 + 1000))
    xvfb_tries=0
    while [ "$xvfb_tries" -lt 100 ]; do
        : >"$xvfb_dir/display"
        # -displayfd: the number is written, with a newline, once the server
        # takes clients.
        Xvfb ":$xvfb_number" -displayfd 3 -noreset -nolisten tcp -screen 0 "$2" \
            3>"$xvfb_dir/display" 2>"$xvfb_dir/xvfb.log" &
        xvfb_pid=$!
        xvfb_waited=0
        while ! grep -q . "$xvfb_dir/display" && kill -0 "$xvfb_pid" 2>/dev/null; do
            xvfb_waited=$((xvfb_waited + 1))
            if [ "$xvfb_waited" -gt 1200 ]; then
                kill "$xvfb_pid" 2>/dev/null || true
                break
            fi
            sleep 0.05
        done
        if grep -q . "$xvfb_dir/display" && kill -0 "$xvfb_pid" 2>/dev/null; then
            DISPLAY=":$xvfb_number"
            export DISPLAY
            return 0
        fi
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
        xvfb_number=$((xvfb_number + 1))
        xvfb_tries=$((xvfb_tries + 1))
        # Only a number in use is worth another try.
        grep -q -e "already active" -e "Cannot establish any listening sockets" "$xvfb_dir/xvfb.log" || break
    done
    echo "Xvfb did not start:" >&2
    cat "$xvfb_dir/xvfb.log" >&2
    return 1
}
