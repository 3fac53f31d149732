#!/bin/sh
# Reads the log of a sanitizer-build test run (scripts/run-tests.sh) and the
# folder of its sanitizer reports, and decides for each failed test whether
# the leak checker's own tracer crashing at its exit ("LeakSanitizer has
# encountered a fatal error") is all that went wrong: the test failed by
# its exit status alone (no time-out, no crash of its own), finished every
# check with none failed (its "Totals: ... 0 failed" line), and left no
# sanitizer report. Prints the names of those tests, one a line, and
# succeeds only when every failed test is one of them:
#   sh scripts/only-leak-tracer-crashed.sh <log> <sanitizer report folder>
set -u
log=$1
reports=$2
failed=$(sed -n -E 's/^ *[0-9]+\/[0-9]+ Test +#([0-9]+): ([^ ]+) .*(\*\*\*|Not Run).*/\1 \2/p' "$log")
[ -n "$failed" ] || exit 1
names=""
for number_name in $(echo "$failed" | tr ' ' ':'); do
    number=${number_name%%:*}
    name=${number_name#*:}
    grep -q -E "^ *[0-9]+/[0-9]+ Test +#$number: $name \.+\*\*\*Failed" "$log" || exit 1
    output=$(sed -n "s/^$number: //p" "$log"; cat "$reports/$name".* 2>/dev/null)
    printf '%s\n' "$output" | grep -q 'LeakSanitizer has encountered a fatal error' || exit 1
    printf '%s\n' "$output" | grep -q -E '^Totals: [0-9]+ passed, 0 failed' || exit 1
    ! printf '%s\n' "$output" | grep -q -E '^FAIL! |ERROR: [A-Za-z]+Sanitizer|runtime error:' || exit 1
    names="$names$name
"
done
printf '%s' "$names"
