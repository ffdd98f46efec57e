#!/usr/bin/env bash
# usage: smoke.sh MAKE_TORUS LOADBENCH SAVEBENCH DIR
# Makes a small torus as STL and OBJ, loads both, saves the STL as a scene and loads that back.
set -euo pipefail
make_torus=$1 loadbench=$2 savebench=$3 dir=$4
mkdir -p "$dir"
"$make_torus" 2000 "$dir/t.stl"
"$make_torus" 2000 "$dir/t.obj" --obj
"$loadbench" --phases "$dir/t.stl" "$dir/t.obj"
"$savebench" "$dir/t.stl" "$dir/t.vxl"
facets() { "$loadbench" "$1" | sed -n 's/.* facets=\([0-9]*\) .*/\1/p'; }
stl=$(facets "$dir/t.stl")
vxl=$(facets "$dir/t.vxl")
echo "stl facets=$stl vxl facets=$vxl"
[[ -n $stl && $stl == "$vxl" ]]
