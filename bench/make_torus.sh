#!/usr/bin/env bash
# Writes the benchmark meshes (never committed): a 2,000,000-triangle closed bumpy torus in file
# order and in random order, and as OBJ with the surface's normal at every vertex (every facet
# carries corner normals).   bench/make_torus.sh [BUILD_DIR] [OUT_DIR] [TRIANGLES]
set -euo pipefail
build=${1:-build}
out=${2:-/tmp/vexlora-bench}
n=${3:-2000000}
mkdir -p "$out"
"$build/bench/vx_make_torus" "$n" "$out/torus.stl"
"$build/bench/vx_make_torus" "$n" "$out/torus_shuffled.stl" --shuffle
"$build/bench/vx_make_torus" "$n" "$out/torus_normals.obj" --obj --normals
