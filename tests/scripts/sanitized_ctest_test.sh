#!/usr/bin/env bash
# The sanitizer run's wrapper (scripts/sanitized-ctest.sh) on a small ctest project whose tests
# fail as a row of the table below says: only a failure that is LeakSanitizer's tracer fault and
# nothing else is run again, and the run passes only if that second run does.
set -uo pipefail
wrapper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fake.sh NAME: behaves as $SCENARIO asks for the test NAME; $work/runs/NAME counts its runs.
cat >"$work/fake.sh" <<'FAKE'
#!/usr/bin/env bash
name=$1
mkdir -p "$RUNS"
n=$(($(cat "$RUNS/$name" 2>/dev/null || echo 0) + 1))
echo "$n" >"$RUNS/$name"
tracer() {
  echo "[  PASSED  ] 1 test."
  echo "Tracer caught signal 11: addr=0xaf0 pc=0x7f2ab66e80f0 sp=0x7f2a97fe1d10"
  echo "==1228==LeakSanitizer has encountered a fatal error."
  exit 1
}
[ "$name" = other ] && exit 0
case "$SCENARIO" in
  pass) exit 0 ;;
  tracer_once) [ "$n" -eq 1 ] && tracer; exit 0 ;;
  tracer_always) tracer ;;
  leak)
    echo "ERROR: LeakSanitizer: detected memory leaks"
    tracer ;;
  gtest_failure)
    echo "[  FAILED  ] Suite.Case"
    tracer ;;
esac
FAKE
cat >"$work/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.20)
project(wrapper_check NONE)
enable_testing()
add_test(NAME flaky COMMAND bash $work/fake.sh flaky)
add_test(NAME other COMMAND bash $work/fake.sh other)
CM
cmake -S "$work" -B "$work/build" >/dev/null || exit 1

# scenario, expected exit status (0 or "fail"), runs of the flaky test, rerun announced (yes/no)
failures=0
while read -r scenario expected runs announced; do
  rm -rf "$work/runs" "$work/build/Testing"
  out=$(cd "$work/build" && SCENARIO=$scenario RUNS=$work/runs bash "$wrapper" 2>&1)
  status=$?
  got_runs=$(cat "$work/runs/flaky")
  got_announced=no
  grep -q "running them once more" <<<"$out" && got_announced=yes
  ok=yes
  if [ "$expected" = 0 ]; then [ "$status" -eq 0 ] || ok=no; else [ "$status" -ne 0 ] || ok=no; fi
  [ "$got_runs" = "$runs" ] || ok=no
  [ "$got_announced" = "$announced" ] || ok=no
  if [ "$ok" = no ]; then
    echo "FAILED $scenario: status $status, flaky ran $got_runs times, rerun announced: $got_announced"
    echo "$out"
    failures=$((failures + 1))
  fi
done <<'TABLE'
pass          0    1 no
tracer_once   0    2 yes
tracer_always fail 2 yes
leak          fail 1 no
gtest_failure fail 1 no
TABLE
[ "$failures" -eq 0 ] && echo "all rows passed"
exit "$failures"
