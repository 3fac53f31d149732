#!/bin/sh
# Runs the tests of a build with CTest and keeps every test's whole output
# (passed ones too) in a log, each line led by the test's number ("12: ..."):
#   sh scripts/run-tests.sh <build dir> <log> [more ctest arguments]
# Shows one line per finished test, then the output of each test that
# failed. Fails when a test failed.
set -u
dir=$1
log=$2
shift 2
status=$(mktemp "${TMPDIR:-/tmp}/lumo-ctest.XXXXXX")
{
    ctest --test-dir "$dir" -V -j"$(nproc)" "$@" 2>&1
    echo $? >"$status"
} | tee "$log" | grep --line-buffered -E '^ *[0-9]+/[0-9]+ Test +#|^[0-9]+% tests passed|^Total Test time|^No tests were found'
code=$(cat "$status")
rm -f "$status"
[ "$code" -eq 0 ] && exit 0

# The failed tests: "  5/110 Test  #38: name .....***Failed  3.2 sec".
sed -n -E 's/^ *[0-9]+\/[0-9]+ Test +#([0-9]+): ([^ ]+) .*(\*\*\*|Not Run).*/\1 \2/p' "$log" |
    while read -r number name; do
        echo
        echo "==== $name failed; its output:"
        sed -n "s/^$number: //p" "$log"
    done
grep -A100 '^The following tests FAILED' "$log"
exit 1
