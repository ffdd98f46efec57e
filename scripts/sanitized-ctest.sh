#!/usr/bin/env bash
# Runs ctest (with the given arguments) in a sanitizer build folder.
#
# LeakSanitizer stops every thread of a program when the program ends, to scan their stacks. Now
# and then its own tracer crashes while doing so ("Tracer caught signal 11", then "LeakSanitizer
# has encountered a fatal error"), after the test itself has passed and without any leak report.
# A failed test whose output shows that fault and nothing else that fails a test is run once
# more; a test that fails in any other way, or fails again, fails the run.
set -uo pipefail

ctest "$@"
status=$?
[ "$status" -eq 0 ] && exit 0

failed=Testing/Temporary/LastTestsFailed.log
log=Testing/Temporary/LastTest.log
[ -s "$failed" ] && [ -f "$log" ] || exit "$status"

# Failed tests whose every run in the log shows the tracer fault and no failure of their own.
retry=$(awk -F: 'NR == FNR { failed[$2] = 1; next }
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
  name == "" { next }
  /LeakSanitizer has encountered a fatal error/ { tracer[name] = 1 }
  /\[  FAILED  \]|ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected|runtime error:|Timeout/ {
    other[name] = 1 }
  END {
    for (t in failed) if (!tracer[t] || other[t]) { print "no"; exit }
    print "yes" }' "$failed" "$log")
[ "$retry" = yes ] || exit "$status"

echo "LeakSanitizer's tracer crashed at the end of these tests; running them once more:"
cut -d: -f2 "$failed" | sed 's/^/  /'
ctest "$@" --rerun-failed
