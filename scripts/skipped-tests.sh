#!/bin/sh
# Prints what the tests of a run skipped, one line each, as
# "<test>: <function(row)> <reason>", from the log of scripts/run-tests.sh:
#   sh scripts/skipped-tests.sh <log>
set -u
awk '
/^ *Start +[0-9]+: / { number = $2; sub(/:$/, "", number); name[number] = $3 }
/^[0-9]+: SKIP +: / {
    number = $1; sub(/:$/, "", number)
    text = $0; sub(/^[0-9]+: SKIP +: /, "", text)
    sub(/^[A-Za-z0-9_]+::/, "", text)
    count++; at[count] = number; what[count] = text
}
END { for (i = 1; i <= count; i++) print name[at[i]] ": " what[i] }
' "$1"
