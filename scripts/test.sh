#!/bin/sh
# Installs what is needed, builds everything twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in
# both, then builds the document reader's fuzz target with clang and fuzzes
# it for 60 s. Each test starts its own Xvfb display (scripts/with-xvfb.sh).
#
# Every test skipped in either run is named at the end with its reason. Run
# as root, a skip fails the run: root may mount the small file systems that
# the full-disk tests need, so a skip there means a data-loss guard (or any
# other check) was left undone. CI runs this script as root.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build"
"$root/scripts/run-tests.sh" "$root/build" "$root/build/tests.log"

"$root/scripts/build.sh" "$root/build-asan" -DLUMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
asanlog="$root/build-asan/tests.log"
rerunlog="$root/build-asan/tests-rerun.log"
# Every sanitizer report of a test, and of the programs it starts, is also
# kept here in a file named after the test (scripts/with-xvfb.sh).
reports="$root/build-asan/sanitizer-reports"
rm -rf "$reports" "$rerunlog"
mkdir -p "$reports"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LUMO_SANITIZER_LOGS="$reports"
if ! "$root/scripts/run-tests.sh" "$root/build-asan" "$asanlog"; then
    # The leak checker's own tracer can crash at a test's exit ("LeakSanitizer
    # has encountered a fatal error") after every check passed. Tests for
    # which that is all that went wrong are run once more; any other failure
    # fails the run at once.
    if rerun=$("$root/scripts/only-leak-tracer-crashed.sh" "$asanlog" "$reports"); then
        echo "The leak checker's tracer crashed in:" $rerun "; running those tests again"
        "$root/scripts/run-tests.sh" "$root/build-asan" "$rerunlog" -R "^($(echo $rerun | tr ' ' '|'))\$"
    else
        exit 1
    fi
fi
unset ASAN_OPTIONS UBSAN_OPTIONS LUMO_SANITIZER_LOGS
# A report fails the run even where its test passed (a program the test
# started, whose exit status it does not look at, say).
logs=$asanlog
[ -f "$rerunlog" ] && logs="$logs $rerunlog"
# shellcheck disable=SC2086
found=$(grep -l -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:' $logs "$reports"/* 2>/dev/null || true)
if [ -n "$found" ]; then
    echo "Sanitizer reports were found in:" >&2
    for f in $found; do
        echo "== $f" >&2
        grep -E -A30 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$f" | head -60 >&2
    done
    exit 1
fi

skipped=$(
    "$root/scripts/skipped-tests.sh" "$root/build/tests.log" | sed 's/^/plain build: /'
    "$root/scripts/skipped-tests.sh" "$asanlog" | sed 's/^/sanitizer build: /'
)
if [ -z "$skipped" ]; then
    echo "No test was skipped."
else
    echo "$(echo "$skipped" | wc -l) tests or cases were skipped:"
    echo "$skipped" | sed 's/^/  /'
    if [ "$(id -u)" -eq 0 ]; then
        echo "Run as root, every test must run: a skip fails the run." >&2
        exit 1
    fi
fi

# The document reader under libFuzzer: a clang build of the fuzz target
# alone, run for a bounded time on a copy of the seed corpus. A crash,
# leak, hang or sanitizer report fails the run; the input is kept in
# build-fuzz/findings/.
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DLUMO_FUZZ=ON -DLUMO_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-fuzz" --target fuzz_document -j"$jobs"
fuzzdir=$(mktemp -d "${TMPDIR:-/tmp}/lumo-fuzz.XXXXXX")
cp -r "$root/fuzz/corpus" "$fuzzdir/corpus"
mkdir -p "$root/build-fuzz/findings"
echo "Fuzzing the document reader for 60 s"
if (cd "$fuzzdir" && QT_QPA_PLATFORM=offscreen HOME="$fuzzdir" XDG_RUNTIME_DIR="$fuzzdir" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    "$root/build-fuzz/fuzz/fuzz_document" -max_total_time=60 -rss_limit_mb=2048 -timeout=10 \
        -dict="$root/fuzz/lumo.dict" -artifact_prefix="$root/build-fuzz/findings/" -print_final_stats=1 \
        corpus >"$fuzzdir/fuzz.log" 2>&1); then
    grep -E '^(Done|stat::number_of_executed_units)' "$fuzzdir/fuzz.log" || true
    rm -rf "$fuzzdir"
else
    cat "$fuzzdir/fuzz.log" >&2
    echo "The document fuzzer found a fault; the input is in $root/build-fuzz/findings/" >&2
    rm -rf "$fuzzdir"
    exit 1
fi
