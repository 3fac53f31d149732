#!/bin/sh
# Installs what is needed, builds everything twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both.
# Each test starts its own Xvfb display (scripts/with-xvfb.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

"$root/scripts/build.sh" "$root/build-asan" -DLUMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asanlog="$root/build-asan/tests.log"
if ! ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" --output-log "$asanlog"; then
    # The leak checker's own tracer can crash at a test's exit ("LeakSanitizer
    # has encountered a fatal error") after every check passed. Only when
    # that is all that went wrong are the failed tests run once more; any
    # failed check, time-out or sanitizer finding fails the run at once.
    if "$root/scripts/only-leak-tracer-crashed.sh" "$asanlog"; then
        echo "The leak checker's tracer crashed; running those tests again"
        ctest --test-dir "$root/build-asan" --output-on-failure --rerun-failed
    else
        exit 1
    fi
fi
unset ASAN_OPTIONS UBSAN_OPTIONS

# The document reader under libFuzzer: a clang build of the fuzz target
# alone, run for a bounded time on a copy of the seed corpus. A crash,
# leak, hang or sanitizer report fails the run; the input is kept in
# build-fuzz/findings/.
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
