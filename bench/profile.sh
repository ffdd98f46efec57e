#!/usr/bin/env bash
# Profiles the load of one benchmark mesh: the phase times of vx_loadbench --phases, a perf
# profile of where the processor time goes (all threads, with call graphs) and a heaptrack
# profile of the memory (peak and the allocations behind it).
#
#   bench/profile.sh [BUILD_DIR] [FILE] [OUT_DIR]
# FILE defaults to /tmp/vexlora-bench/torus.stl (made by bench/make_torus.sh); the profiles are
# written to OUT_DIR (default /tmp/vexlora-profile). linux-perf and heaptrack are installed when
# missing (as root, with apt-get).
set -euo pipefail
build=${1:-build}
file=${2:-/tmp/vexlora-bench/torus.stl}
out=${3:-/tmp/vexlora-profile}

# shellcheck source=bench/install_missing.sh
source "$(dirname "$0")/install_missing.sh"
install_missing linux-perf heaptrack
[ -f "$file" ] || bash "$(dirname "$0")/make_torus.sh" "$build" "$(dirname "$file")" >/dev/null
mkdir -p "$out"
loadbench="$build/bench/vx_loadbench"

echo "== phases"
"$loadbench" --phases "$file"

echo "== processor time by function (perf, all threads; $out/perf.data)"
perf record -q -g -o "$out/perf.data" "$loadbench" "$file" >/dev/null 2>&1
perf report -i "$out/perf.data" --no-children --sort symbol --stdio 2>/dev/null |
  grep -E '^ +[0-9.]+%' | head -25 | cut -c1-120

echo "== memory (heaptrack; $out/heaptrack.*)"
rm -f "$out"/heaptrack.*
heaptrack -o "$out/heaptrack" "$loadbench" "$file" >/dev/null 2>&1
heaptrack_print "$(ls "$out"/heaptrack.* | head -1)" 2>/dev/null |
  grep -E '^(peak heap memory consumption|peak RSS|total memory leaked)|^PEAK MEMORY' -A0 || true
heaptrack_print --print-peaks 1 --print-allocators 0 --print-leaks 0 --print-temporary 0 \
  "$(ls "$out"/heaptrack.* | head -1)" 2>/dev/null | sed -n '/PEAK MEMORY CONSUMERS/,$p' |
  grep -E '^[0-9.]+[KMG]?B? peak memory consumed' -A2 | head -40
