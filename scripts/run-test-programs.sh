#!/usr/bin/env bash
# Runs every test program of a build folder once, whole, without ctest: ctest gives each test a
# process of its own, so a test that leaves the program's state behind (a binding, a setting, a
# file) only shows when the tests of one program run one after the other in one process.
#
#   scripts/run-test-programs.sh BUILD_DIR [JOBS]
# Runs up to JOBS programs side by side (default: the number of processors); each program's
# output goes to BUILD_DIR/whole-programs/NAME.log, and the log of every failed program is
# printed. GL and window programs need a display: run under xvfb-run when there is none.
set -uo pipefail
build=${1:?usage: run-test-programs.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
build=$(cd "$build" && pwd)
logs=$build/whole-programs
mkdir -p "$logs"

mapfile -t programs < <(find "$build/tests" -maxdepth 1 -type f -executable -name 'vx_*_tests' |
  sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No test programs in $build/tests." >&2
  exit 1
fi

run_one() {
  local program=$1 logs=$2 name status
  name=$(basename "$program")
  # The programs find their fixtures relative to the folder ctest runs them in.
  (cd "$(dirname "$program")" && "$program" >"$logs/$name.log" 2>&1)
  status=$?
  echo "$status" >"$logs/$name.status"
  if [ "$status" -eq 0 ]; then
    echo "passed: $name ($(grep -c '^\[       OK \]' "$logs/$name.log") tests)"
  else
    echo "FAILED: $name (exit status $status)"
  fi
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"

failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" != 0 ]; then
    failed=$((failed + 1))
    echo "==== $name: the last 60 lines of $logs/$name.log"
    tail -n 60 "$logs/$name.log"
  fi
done
echo "${#programs[@]} test programs run whole, $failed failed."
[ "$failed" -eq 0 ]
