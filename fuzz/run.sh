#!/usr/bin/env bash
# Runs every fuzz target of FUZZ_BUILD for SECONDS, JOBS targets side by side, with the limits
# that are part of the readers' correctness: at most 2048 MB resident and 10 s an input (a
# single allocation above the memory limit is a finding too). Each target starts from its working
# corpus (kept between runs), its seeds and its regression inputs (tests/data/fuzz/<target>/), with
# its dictionary (fuzz/dict/<target>.dict) when there is one. Findings (crash-, leak-, timeout-,
# oom- files) land in FUZZ_BUILD/fuzz/findings/<target>/, logs in FUZZ_BUILD/fuzz/logs/.
# Prints a line per target (executions, coverage, findings of this run) and fails when any target
# found something or did not end normally.
# FUZZ_TARGETS (names separated by blanks) runs only those targets.
#   fuzz/run.sh [FUZZ_BUILD] [SECONDS] [JOBS] [libFuzzer flags...]
set -euo pipefail
fuzz_build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-4}
shift $(($# < 3 ? $# : 3))
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$fuzz_build" && pwd)/fuzz
list=$dir/targets.txt
[ -f "$list" ] || { echo "run.sh: $list is missing (build $fuzz_build first)" >&2; exit 1; }
mkdir -p "$dir/corpus" "$dir/findings" "$dir/logs" "$dir/seeds" "$dir/tmp"

run_one() {
  local name=$1 seconds=$2 root=$3 dir=$4
  shift 4
  local corpus=$dir/corpus/$name findings=$dir/findings/$name seeds=$dir/seeds/$name
  mkdir -p "$corpus" "$findings" "$seeds"
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536
    -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  local dirs=("$corpus" "$seeds")
  [ -d "$root/tests/data/fuzz/$name" ] && dirs+=("$root/tests/data/fuzz/$name")
  local rc=0
  # The input files live in TMPDIR, which the run removes at its end: a process that a finding
  # ends leaves its folder behind.
  (cd "$findings" && TMPDIR=$dir/tmp UBSAN_OPTIONS=print_stacktrace=1 "$dir/vx_fuzz_$name" \
    "${args[@]}" "$@" "${dirs[@]}") >"$dir/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$dir/logs/$name.rc"
}
export -f run_one

names=$(cut -f1 "$list")
if [ -n "${FUZZ_TARGETS:-}" ]; then
  for t in $FUZZ_TARGETS; do
    echo "$names" | grep -qx "$t" || { echo "run.sh: no fuzz target $t" >&2; exit 1; }
  done
  names=$FUZZ_TARGETS
fi

start=$(date +%s)
printf '%s\n' $names | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$dir" "$@"
rm -rf "$dir/tmp"

failed=0
printf '%-12s %12s %8s %9s\n' target executions coverage findings
for name in $names; do
  log=$dir/logs/$name.log
  stats=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  execs=$(grep -oE '^stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || true)
  [ -n "$execs" ] || execs=$(echo "$stats" | grep -oE '^#[0-9]+' | tr -d '#' || true)
  cov=$(echo "$stats" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+' || true)
  new=$(find "$dir/findings/$name" -maxdepth 1 -type f -newermt "@$start" \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  count=$(echo -n "$new" | grep -c . || true)
  rc=$(cat "$dir/logs/$name.rc" 2>/dev/null || echo missing)
  printf '%-12s %12s %8s %9s\n' "$name" "${execs:-?}" "${cov:-?}" "$count"
  if [ "$count" != 0 ] || [ "$rc" != 0 ]; then
    failed=1
    echo "  $name: status $rc, findings in $dir/findings/$name/, log $log"
  fi
done
exit $failed
