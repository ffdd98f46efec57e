#!/usr/bin/env bash
# usage: smoke.sh CASE BIN_DIR DIR
# Runs one benchmark program of BIN_DIR once on a small input made in DIR and checks its output
# line, so that no program of bench/ rots between measurements. One case per program:
#   make_torus    a small torus as STL (file order, shuffled and damaged), as OBJ and as OBJ with
#                 normals
#   loadbench     loads the torus files (with --phases): one line each, the same facet count
#   savebench     saves the STL as a scene, which loads back with the same facet count
#   exportbench   writes the torus as VRML, 3DS, POV-Ray and UDO files beside assimp's 3DS
#   listbench     the element list's work on a small generated assembly
#   hoverbench    the measuring tool's hover over the torus
#   sectionbench  the cut through the torus's middle gives closed contours only (two rings)
#   renderbench   frames of the torus painted off-screen
#   pick_bench    the first pick after a load of a small grid, and the pick benchmarks, each run
#                 a few times
#   make_cad      the STEP and IGES files of the CAD benchmark, loaded by loadbench
#   u3dbench      the torus's IDTF text and U3D stream, beside its packed STL
#   pdfbench      the torus as a 3D-PDF, which qpdf checks, beside its packed STL
#   avibench      small films of the torus in both codecs, and ffmpeg's encoder on their frames
#   repairbench   the damaged torus repaired: the seam closed, the holes left open, the reversed
#                 facets turned; admesh's line beside it
#   2dbench       a generated DXF drawing of 500 entities imported, beside ezdxf's read
#   publishbench  the torus published as a viewer and zipped, beside 7-Zip's archive of it
#   view2dbench   frames of a small generated 2D drawing painted off-screen
#   wallbench     both wall-thickness calculations on a small tube, every facet checked by the
#                 direct rule; the wall reads 2
set -euo pipefail
case=$1 bin=$2 dir=$3
mkdir -p "$dir"

# The output of a program, shown, and the one line of it that matches a pattern (the check).
run() {
  out=$("$@")
  echo "$out"
}
expect() {
  local pattern=$1
  if ! grep -Eq "$pattern" <<<"$out"; then
    echo "no output line matches: $pattern" >&2
    exit 1
  fi
}
field() { sed -n "s/.* $2=\([0-9.]*\).*/\1/p" <<<"$1" | head -n 1; }
torus() { [ -f "$dir/t.stl" ] || "$bin/vx_make_torus" 2000 "$dir/t.stl" >/dev/null; }

case $case in
  make_torus)
    run "$bin/vx_make_torus" 2000 "$dir/t.stl"
    expect "^$dir/t\.stl: 2048 triangles$"
    run "$bin/vx_make_torus" 2000 "$dir/s.stl" --shuffle
    expect "^$dir/s\.stl: 2048 triangles$"
    run "$bin/vx_make_torus" 2000 "$dir/d.stl" --damaged
    expect "^$dir/d\.stl: 1808 triangles open_edges=160 hole_edges=128 reversed=19$"
    run "$bin/vx_make_torus" 2000 "$dir/t.obj" --obj
    expect "^$dir/t\.obj: 2048 triangles$"
    run "$bin/vx_make_torus" 2000 "$dir/n.obj" --obj --normals
    expect "^$dir/n\.obj: 2048 triangles$"
    ;;
  2dbench)
    run "$bin/vx_2dbench" --make 500 "$dir/d.dxf"
    expect "^$dir/d\.dxf: 500 entities$"
    run "$bin/vx_2dbench" --peer "$dir/d.dxf"
    expect "^$dir/d\.dxf: entities=500 layers=10 import_ms=[0-9.]+ first_frame_ms=[0-9.]+ pan_frame_ms=[0-9.]+$"
    expect "^$dir/d\.dxf: ezdxf_readfile_ms=[0-9.]+$"
    ;;
  loadbench)
    torus
    "$bin/vx_make_torus" 2000 "$dir/t.obj" --obj >/dev/null
    "$bin/vx_make_torus" 2000 "$dir/n.obj" --obj --normals >/dev/null
    run "$bin/vx_loadbench" --phases "$dir/t.stl" "$dir/t.obj" "$dir/n.obj"
    line='facets=2048 vertices=1024 shells=1 bad_edges=0 seconds=[0-9.]+ peak_rss_mb=[0-9]+ import_rss_mb=0$'
    expect "^$dir/t\.stl: $line"
    expect "^$dir/t\.obj: $line"
    expect "^$dir/n\.obj: $line"
    expect '^phases:( [a-z_]+=[0-9.]+)+ other=[0-9.]+$'
    ;;
  savebench)
    torus
    run "$bin/vx_savebench" "$dir/t.stl" "$dir/t.vxl"
    expect "^$dir/t\.stl: facets=2048 save_seconds=[0-9.]+ bytes=[0-9]+$"
    run "$bin/vx_loadbench" "$dir/t.vxl"
    expect "^$dir/t\.vxl: facets=2048 "
    ;;
  exportbench)
    torus
    run "$bin/vx_exportbench" --smooth "$dir/t.stl" "$dir/export"
    expect "^$dir/t\.stl: facets=2048 wrl_ms=[0-9.]+ 3ds_ms=[0-9.]+ inc_ms=[0-9.]+ udo_ms=[0-9.]+ picture_ms=[0-9.]+ assimp_3ds_ms=-?[0-9.]+$"
    expect "^$dir/t\.stl: load_ms=[0-9.]+$"
    for ext in wrl 3ds inc udo jpg; do [ -s "$dir/export/t.$ext" ]; done
    ;;
  listbench)
    run "$bin/vx_listbench" 200
    expect '^shells=200 rebuild_ms=[0-9.]+ select_all_ms=[0-9.]+ hide_all_ms=[0-9.]+ sort_ms=[0-9.]+$'
    ;;
  hoverbench)
    torus
    run "$bin/vx_hoverbench" "$dir/t.stl"
    expect "^$dir/t\.stl: hovers=[1-9][0-9]* hover_ms=[0-9.]+ thickness_ms=[0-9.]+ brute_thickness_ms=[0-9.]+$"
    ;;
  sectionbench)
    torus
    run "$bin/vx_sectionbench" "$dir/t.stl"
    expect "^$dir/t\.stl: section_ms=[0-9.]+ contours=[0-9]+ closed=[0-9]+ move_ms=[0-9.]+$"
    contours=$(field "$out" contours)
    closed=$(field "$out" closed)
    [[ $contours -ge 1 && $contours == "$closed" ]]
    ;;
  u3dbench)
    torus
    run "$bin/vx_u3dbench" "$dir/t.stl"
    expect "^$dir/t\.stl: facets=2048 idtf_ms=[0-9.]+ u3d_ms=[0-9.]+ idtf_bytes=[0-9]+ u3d_bytes=[0-9]+ stl_gz_bytes=[0-9]+$"
    ;;
  wallbench)
    run "$bin/vx_wallbench" --facets 4000 --check 100000
    expect "^facets=4224 quick_ms=[0-9.]+ exact_ms=[0-9.]+ threads=[0-9]+ thick_min=1\.9[0-9]+ thick_max=100\.000$"
    expect "^checked=4224 mismatches=0$"
    ;;
  repairbench)
    "$bin/vx_make_torus" 2000 "$dir/d.stl" --damaged >/dev/null
    run "$bin/vx_repairbench" "$dir/d.stl"
    expect "^$dir/d\.stl: facets=1808 open_before=160 open_after=128 reversed=19 stitch_ms=[0-9.]+ orient_ms=[0-9.]+ rss_mb=[0-9]+$"
    expect "^$dir/d\.stl: admesh_ms=-?[0-9.]+ admesh_rss_mb=-?[0-9]+ edges_fixed=-?[0-9]+ facets_added=-?[0-9]+ facets_reversed=-?[0-9]+$"
    ;;
  pdfbench)
    torus
    run "$bin/vx_pdfbench" "$dir/t.stl" "$dir/t.pdf"
    expect "^$dir/t\.stl: facets=2048 idtf_ms=[0-9.]+ u3d_ms=[0-9.]+ pdf_ms=[0-9.]+ pdf_bytes=[0-9]+ stl_gz_bytes=[0-9]+$"
    qpdf --check "$dir/t.pdf" >/dev/null
    ;;
  avibench)
    torus
    run "$bin/vx_avibench" "$dir/t.stl" 160x120 --ffmpeg
    for codec in uncompressed mjpeg; do
      expect "^$dir/t\.stl: codec=$codec size=160x120 frames=101 frame_ms=[0-9.]+ render_ms=[0-9.]+ encode_ms=[0-9.]+ write_ms=[0-9.]+ film_mb=[0-9.]+$"
    done
    expect "^$dir/t\.stl: ffmpeg codec=mjpeg size=160x120 frames=101 encode_ms=[0-9.]+$"
    ;;
  publishbench)
    torus
    run "$bin/vx_publishbench" "$dir/t.stl" "$dir/viewer"
    expect "^$dir/t\.stl: facets=2048 program_bytes=[0-9]+ block_bytes=[0-9]+ publish_ms=[0-9.]+ zip_ms=[0-9.]+ zip_bytes=[0-9]+ load_ms=[0-9.]+ vxl_load_ms=[0-9.]+$"
    expect "^$dir/t\.stl: vxl_save_ms=[0-9.]+ 7z_zip_ms=[0-9.]+ 7z_zip_bytes=[0-9]+$"
    [ -x "$dir/viewer" ] && [ -s "$dir/viewer.zip" ]
    rm -f "$dir/viewer" "$dir/viewer.zip" "$dir/viewer.vxl"
    ;;
  renderbench)
    torus
    run "$bin/vx_renderbench" "$dir/t.stl" 160 100
    expect "^$dir/t\.stl: facets=2048 frames=30 ms_per_frame=[0-9.]+$"
    ;;
  view2dbench)
    run "$bin/vx_view2dbench" 500 160 100
    expect "^view2d: entities=500 first_frame_ms=[0-9.]+ pan_frame_ms=[0-9.]+$"
    ;;
  pick_bench)
    run "$bin/vx_pick_bench" --first-pick=20000 --benchmark_min_time=0.001
    expect "^first pick: triangles=20000 index_ms=[0-9.]+ pick_ms=[0-9.]+ cold_pick_ms=[0-9.]+$"
    for name in BM_PickIndexed BM_PickListWalk BM_BuildIndex; do
      expect "^$name[^ ]* +[0-9.]+ ms +[0-9.]+ ms +[0-9]+"
    done
    ;;
  make_cad)
    run "$bin/vx_make_cad" "$dir/cad" 2
    expect "^$dir/cad/grid\.stp \(2 parts, 12 B-spline faces\)$"
    expect "^$dir/cad/car\.igs$"
    run "$bin/vx_loadbench" "$dir/cad/grid.stp" "$dir/cad/car.igs"
    # The import program's peak counts in the peak; it holds OpenCASCADE, so it is never 0.
    expect "^$dir/cad/grid\.stp: facets=[1-9][0-9]* vertices=[0-9]+ shells=2 .* import_rss_mb=[1-9][0-9]*$"
    expect "^$dir/cad/car\.igs: facets=[1-9][0-9]* .* import_rss_mb=[1-9][0-9]*$"
    ;;
  *)
    echo "unknown case: $case" >&2
    exit 2
    ;;
esac
