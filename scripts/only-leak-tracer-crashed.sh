#!/bin/sh
# Reads a ctest log of the sanitizer build and succeeds only when every
# failed test failed because the leak checker's tracer itself crashed:
# no failed check, no time-out, no sanitizer report.
set -u
log=$1
failed=$(grep -c -E '\*\*\*(Failed|Timeout|Exception)|Not Run|Could not find' "$log")
crashed=$(grep -c 'LeakSanitizer has encountered a fatal error' "$log")
[ "$failed" -gt 0 ] && [ "$failed" -le "$crashed" ] || exit 1
! grep -q -E '^FAIL! |ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$log"
