#!/usr/bin/env bash
# Makes the seed corpus of every fuzz target from what the project itself has: the fixtures of
# the reader and native-file tests (the tests run once with VX_FUZZ_SEEDS, see
# tests/support/fixture_seeds.h), the outputs of the generators (the sample gear, small tori in
# file and random order) and the packaged sample models that the tests load (assimp-testmodels).
# No file is taken from anywhere else.
#
# A target's seeds are the files with one of its seed extensions (and, when it gives one, its seed
# head as their first bytes); for targets whose inputs carry side files, the files of the same
# folder that the main file names come along (fuzz_load.h). Seeds above 64 KB are left out so
# that mutations stay fast. They land in FUZZ_BUILD/fuzz/seeds/<target>/, one per content.
#   fuzz/make_seeds.sh [BUILD] [FUZZ_BUILD]
set -euo pipefail
build=${1:-build}
fuzz_build=${2:-build-fuzz}
list=$fuzz_build/fuzz/targets.txt
out=$fuzz_build/fuzz/seeds
samples=/usr/share/assimp/models
max=65536

[ -f "$list" ] || { echo "make_seeds.sh: $list is missing (configure $fuzz_build first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fixtures of the tests. A failing test still leaves its fixtures, so the status is ignored
# here: the suite itself reports failures.
mkdir -p "$work/fixtures"
for suite in vx_import_tests vx_publish_tests vx_elements_tests; do
  VX_FUZZ_SEEDS="$work/fixtures" "$build/tests/$suite" >"$work/$suite.log" 2>&1 || true
done

# The generators.
mkdir -p "$work/generated/gear" "$work/generated/torus" "$work/generated/shuffled"
"$build/src/app/vx_make_sample" "$work/generated/gear/gear.stl" >/dev/null
"$build/bench/vx_make_torus" 400 "$work/generated/torus/torus.stl" >/dev/null
"$build/bench/vx_make_torus" 400 "$work/generated/shuffled/torus.stl" --shuffle >/dev/null

sources=("$work/fixtures" "$work/generated")
[ -d "$samples" ] && sources+=("$samples")

valid_name='^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$'
find "${sources[@]}" -type f -size -$((max + 1))c -print0 >"$work/files"
rm -rf "$out"
mkdir -p "$out"
# copy_unique DIR: copies the files named (NUL-separated) on stdin into DIR, one per content
# (files of one name are numbered).
copy_unique() {
  xargs -0 -r sha1sum | sort -u -k1,1 | cut -c43- | tr '\n' '\0' |
    xargs -0 -r cp --backup=numbered -t "$1"
}

while IFS=$'\t' read -r name file side offset exts head; do
  dir=$out/$name
  mkdir -p "$dir"
  grep -zEi "\.(${exts//,/|})\$" "$work/files" | grep -zEvi '\.exe$' >"$work/chosen" || true
  if [ "$offset" != 0 ]; then
    # Scene data behind a program: the part of a published file after the offset.
    find "${sources[@]}" -type f -iname '*.exe' -size -$((max + offset + 1))c -print0 |
      while IFS= read -r -d '' f; do
        tail -c +$((offset + 1)) "$f" >"$work/data"
        cp --backup=numbered "$work/data" "$dir/data.exe"
      done
  fi
  if [ "$side" = 0 ] && [ -z "$head" ]; then
    copy_unique "$dir" <"$work/chosen"
  else
    rm -rf "$work/packed"
    mkdir -p "$work/packed"
    n=0
    while IFS= read -r -d '' f; do
      if [ -n "$head" ] && [ "$(head -c ${#head} "$f" | tr -d '\0')" != "$head" ]; then continue; fi
      siblings=("${f%/*}"/*)
      if [ "$side" = 0 ] || [ ${#siblings[@]} = 1 ]; then
        printf '%s\0' "$f" >>"$work/plain"
        continue
      fi
      n=$((n + 1))
      seed=$work/packed/$n
      cat "$f" >"$seed"
      sides=0
      for s in "${siblings[@]}"; do
        base=${s##*/}
        [ -f "$s" ] && [ "$s" != "$f" ] && [ $sides -lt 8 ] || continue
        [[ $base =~ $valid_name ]] && grep -qF "$base" "$f" || continue
        printf '\n#vx-file %s\n' "$base" >>"$seed"
        cat "$s" >>"$seed"
        sides=$((sides + 1))
      done
      [ "$(stat -c %s "$seed")" -le $max ] || rm "$seed"
    done <"$work/chosen"
    [ -f "$work/plain" ] && copy_unique "$dir" <"$work/plain" && rm "$work/plain"
    find "$work/packed" -type f -print0 | copy_unique "$dir"
  fi
  echo "$name: $(find "$dir" -type f | wc -l) seeds"
done <"$list"
