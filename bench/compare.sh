#!/usr/bin/env bash
# Load speed against tools that do comparable work, measured as whole processes:
#   torus.stl (file order) and torus_shuffled.stl (random facet order): vx_loadbench (the whole
#   File > Load) against `admesh --exact` (reads, matches every edge exactly, one thread);
#   torus.obj (the same mesh as OBJ text): vx_loadbench against `assimp info -r` (parses the OBJ).
# Each pair runs in turn (A B A B ...) RUNS times after one warm-up of each; the medians of wall
# time, CPU time (user + sys) and peak memory (largest resident set) are printed with A/B.
#
#   bench/compare.sh [BUILD_DIR] [OUT_DIR] [TRIANGLES]
#   RUNS=5 (default) sets the count; CPUS=0-7 runs every command under `taskset -c 0-7`.
# admesh, assimp-utils and GNU time are installed when missing (as root, with apt-get).
set -euo pipefail
build=${1:-build}
out=${2:-/tmp/vexlora-bench}
triangles=${3:-2000000}
runs=${RUNS:-5}

# shellcheck source=bench/install_missing.sh
source "$(dirname "$0")/install_missing.sh"
install_missing admesh assimp-utils time util-linux

loadbench="$build/bench/vx_loadbench"
[ -x "$loadbench" ] || { echo "$loadbench not found: run 'make build' first." >&2; exit 1; }
mkdir -p "$out"
[ -f "$out/torus.stl" ] && [ -f "$out/torus_shuffled.stl" ] ||
  bash "$(dirname "$0")/make_torus.sh" "$build" "$out" "$triangles" >/dev/null
[ -f "$out/torus.obj" ] || "$build/bench/vx_make_torus" "$triangles" "$out/torus.obj" --obj >/dev/null

pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

# One run: prints "wall cpu peak_mb".
measure() {
  local f
  f=$(mktemp)
  "${pin[@]}" /usr/bin/time -f '%e %U %S %M' -o "$f" "$@" >/dev/null 2>&1 || true
  awk '{printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024}' "$f"
  rm -f "$f"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# compare TITLE "A COMMAND" "B COMMAND"
compare() {
  local title=$1 a=$2 b=$3 ra rb
  ra=$(mktemp)
  rb=$(mktemp)
  # shellcheck disable=SC2086  # the commands are word lists
  measure $a >/dev/null
  # shellcheck disable=SC2086
  measure $b >/dev/null
  for ((i = 0; i < runs; ++i)); do
    # shellcheck disable=SC2086
    measure $a >>"$ra"
    # shellcheck disable=SC2086
    measure $b >>"$rb"
  done
  local aw ac am bw bc bm
  aw=$(cut -d' ' -f1 "$ra" | median)
  ac=$(cut -d' ' -f2 "$ra" | median)
  am=$(cut -d' ' -f3 "$ra" | median)
  bw=$(cut -d' ' -f1 "$rb" | median)
  bc=$(cut -d' ' -f2 "$rb" | median)
  bm=$(cut -d' ' -f3 "$rb" | median)
  echo "$title (median of $runs${CPUS:+, CPUs $CPUS})"
  printf '  %-44s %8s %8s %9s\n' "command" "wall s" "cpu s" "peak MB"
  printf '  %-44s %8.3f %8.3f %9.0f\n' "A: $(short "$a")" "$aw" "$ac" "$am"
  printf '  %-44s %8.3f %8.3f %9.0f\n' "B: $(short "$b")" "$bw" "$bc" "$bm"
  awk -v aw="$aw" -v ac="$ac" -v am="$am" -v bw="$bw" -v bc="$bc" -v bm="$bm" \
    'BEGIN {printf "  %-44s %8.2f %8.2f %9.2f\n", "A/B", aw / bw, ac / bc, am / bm}'
  if [ -n "${reference_wall:-}" ]; then
    awk -v aw="$aw" -v rw="$reference_wall" \
      'BEGIN {printf "  %-44s %8.2f\n", "A/(admesh, file order)", aw / rw}'
  fi
  last_b_wall=$bw
  rm -f "$ra" "$rb"
}

# A command with the build and output folders left out of its words.
short() {
  local s=${1//"$build/bench/"/}
  echo "${s//"$out/"/}"
}

compare "torus.stl, file order" "$loadbench $out/torus.stl" "admesh --exact $out/torus.stl"
reference_wall=$last_b_wall
compare "torus_shuffled.stl, random order" "$loadbench $out/torus_shuffled.stl" \
  "admesh --exact $out/torus_shuffled.stl"
reference_wall=
compare "torus.obj" "$loadbench $out/torus.obj" "assimp info $out/torus.obj -r"
