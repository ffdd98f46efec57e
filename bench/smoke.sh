#!/usr/bin/env bash
# usage: smoke.sh MAKE_TORUS LOADBENCH SAVEBENCH LISTBENCH DIR
# Makes a small torus as STL and OBJ, loads both, saves the STL as a scene and loads that back;
# runs the element list's work on a small generated assembly.
set -euo pipefail
make_torus=$1 loadbench=$2 savebench=$3 listbench=$4 dir=$5
mkdir -p "$dir"
"$make_torus" 2000 "$dir/t.stl"
"$make_torus" 2000 "$dir/t.obj" --obj
"$loadbench" --phases "$dir/t.stl" "$dir/t.obj"
"$savebench" "$dir/t.stl" "$dir/t.vxl"
"$listbench" 200
facets() { "$loadbench" "$1" | sed -n 's/.* facets=\([0-9]*\) .*/\1/p'; }
stl=$(facets "$dir/t.stl")
vxl=$(facets "$dir/t.vxl")
echo "stl facets=$stl vxl facets=$vxl"
[[ -n $stl && $stl == "$vxl" ]]
