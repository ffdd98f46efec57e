#!/usr/bin/env bash
# usage: section_smoke.sh MAKE_TORUS SECTIONBENCH DIR
# Makes a small torus, runs the section benchmark on it and checks that the cut through its
# middle gives closed contours only (two rings of a torus lying flat).
set -euo pipefail
make_torus=$1 sectionbench=$2 dir=$3
mkdir -p "$dir"
"$make_torus" 2000 "$dir/t.stl"
line=$("$sectionbench" "$dir/t.stl")
echo "$line"
contours=$(sed -n 's/.* contours=\([0-9]*\) .*/\1/p' <<<"$line")
closed=$(sed -n 's/.* closed=\([0-9]*\) .*/\1/p' <<<"$line")
[[ -n $contours && $contours -ge 1 && $contours == "$closed" ]]
