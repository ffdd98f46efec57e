# Writes the DXF fixtures of the 2D import tests with ezdxf and, for each, what ezdxf reads from
# it: the layers that hold entities (in table order, with their on state), the entities counted
# by the drawing's seven kinds, and the bounds of the drawn geometry.
#
#   dxf_fixtures.py FOLDER        writes FOLDER/NAME.dxf and FOLDER/NAME.txt for every fixture
import math
import sys

import ezdxf
from ezdxf import bbox, disassemble
from ezdxf.render import hatching


def every_kind(doc, modern):
    msp = doc.modelspace()
    doc.layers.add("Walls", color=1)
    doc.layers.add("Hidden", color=3).off()
    doc.layers.add("Dashed", color=5, linetype="DASHED")
    doc.layers.add("Unused", color=4)
    msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "Walls"})
    msp.add_line((0, 0), (0, 80), dxfattribs={"layer": "Hidden"})
    msp.add_line((5, 5), (95, 5), dxfattribs={"layer": "Dashed"})
    msp.add_line((5, 10), (95, 10), dxfattribs={"linetype": "DASHED", "ltscale": 2.0})
    msp.add_line((10, 70), (10, 70))  # one point
    msp.add_line((20, 20), (30, 25), dxfattribs={"color": 7})  # white
    msp.add_point((50, 50))
    msp.add_circle((20, 40), 5)
    msp.add_arc((60, 40), 8, 30, 200)
    msp.add_solid([(70, 60), (80, 60), (70, 70), (80, 70)])
    msp.add_3dface([(5, 60), (15, 60), (15, 66), (5, 66)], dxfattribs={"invisible": 2})
    msp.add_text("Plan A", dxfattribs={"height": 2.5}).set_pos((30, 30))
    msp.add_polyline2d([(40, 60), (50, 60), (50, 68)], dxfattribs={"closed": True})
    blk = doc.blocks.new("Bolt")
    blk.add_circle((0, 0), 1)
    blk.add_line((-1, 0), (1, 0))
    outer = doc.blocks.new("Row")
    outer.add_blockref("Bolt", (0, 0))
    outer.add_blockref("Bolt", (3, 0), dxfattribs={"xscale": 0.5, "yscale": 0.5})
    msp.add_blockref("Row", (40, 10), dxfattribs={"rotation": 90, "layer": "Walls"})
    ref = msp.add_blockref("Row", (70, 12))
    ref.dxf.column_count = 3
    ref.dxf.row_count = 2
    ref.dxf.column_spacing = 8
    ref.dxf.row_spacing = 4
    if modern:
        msp.add_lwpolyline([(60, 70, 0, 0, 0.5), (70, 70, 0, 0, 0), (70, 76, 0, 0, -1)],
                           format="xyseb", dxfattribs={"const_width": 0.3})
        msp.add_ellipse((30, 60), major_axis=(6, 0), ratio=0.5, start_param=0,
                        end_param=math.pi)
        msp.add_ellipse((80, 30), major_axis=(4, 3), ratio=0.4)
        msp.add_spline(fit_points=[(10, 45), (15, 50), (20, 44), (25, 48)])
        msp.add_open_spline([(60, 20), (64, 26), (68, 18), (72, 24), (76, 20)])
        msp.add_mtext("Two\\Plines", dxfattribs={"char_height": 2, "insert": (40, 40)})
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path([(85, 40), (98, 40), (98, 55), (85, 55)], is_closed=True)
        hatch.paths.add_polyline_path([(89, 44), (94, 44), (94, 50), (89, 50)], is_closed=True)
        pattern = msp.add_hatch(color=6)
        pattern.set_pattern_fill("ANSI31", scale=0.5)
        pattern.paths.add_polyline_path([(2, 20), (12, 20), (12, 30), (2, 30)], is_closed=True)
        dim = msp.add_linear_dim(base=(0, 90), p1=(0, 85), p2=(40, 85))
        dim.render()


def expanded(msp):
    for e in disassemble.recursive_decompose(msp):
        yield e


def summary(doc):
    msp = doc.modelspace()
    counts = {"polylines": 0, "splines": 0, "arcs": 0, "solids": 0, "areas": 0, "points": 0,
              "texts": 0}
    used = set()
    shown = []
    for e in expanded(msp):
        t = e.dxftype()
        if t in ("INSERT", "DIMENSION", "ATTDEF", "SEQEND", "VERTEX"):
            continue
        used.add(e.dxf.layer)
        if t == "LINE":
            same = e.dxf.start.isclose(e.dxf.end, abs_tol=0)
            counts["points" if same else "polylines"] += 1
        elif t in ("LWPOLYLINE", "POLYLINE"):
            counts["polylines"] += 1
        elif t == "3DFACE":
            counts["polylines"] += 4 - bin(e.dxf.invisible & 15).count("1")
        elif t in ("CIRCLE", "ARC"):
            counts["arcs"] += 1
        elif t == "ELLIPSE":
            axis = e.dxf.major_axis
            aligned = abs(axis.x) < 1e-12 or abs(axis.y) < 1e-12
            counts["arcs" if aligned else "polylines"] += 1
        elif t == "SPLINE":
            more_fit = e.fit_point_count() > e.control_point_count()
            counts["polylines" if more_fit else "splines"] += 1
        elif t in ("SOLID", "TRACE"):
            counts["solids"] += 1
        elif t == "POINT":
            counts["points"] += 1
        elif t in ("TEXT", "MTEXT", "ATTRIB"):
            counts["texts"] += 1
        elif t == "HATCH":
            if e.dxf.solid_fill:
                counts["areas"] += 1
            else:
                counts["polylines"] += sum(1 for _ in hatching.hatch_entity(e))
        shown.append(e)
    layers = [(l.dxf.name, 1 if (l.is_on() and not l.is_frozen()) else 0)
              for l in doc.layers if l.dxf.name in used]
    box = bbox.extents(e for e in shown if e.dxftype() not in ("TEXT", "MTEXT", "POINT"))
    lt = doc.linetypes.get("DASHED")
    dashes = [t.value for t in lt.pattern_tags.tags if t.code == 49]
    out = ["dashes " + " ".join("%g" % v for v in dashes),
           "layers " + " ".join("%s:%d" % l for l in layers),
           "counts %(polylines)d %(splines)d %(arcs)d %(solids)d %(areas)d %(points)d %(texts)d"
           % counts,
           "bounds %.6f %.6f %.6f %.6f" % (box.extmin.x, box.extmin.y, box.extmax.x,
                                           box.extmax.y)]
    return "\n".join(out) + "\n"


def main(folder):
    fixtures = [("every_kind_r2018", "R2018", True, "asc"),
                ("every_kind_r12", "R12", False, "asc"),
                ("every_kind_binary", "R2018", True, "bin"),
                ("every_kind_r12_binary", "R12", False, "bin")]
    for name, version, modern, fmt in fixtures:
        doc = ezdxf.new(version, setup=True)
        doc.header["$LTSCALE"] = 1.5
        every_kind(doc, modern)
        path = "%s/%s.dxf" % (folder, name)
        doc.saveas(path, fmt=fmt)
        # What is read back from the file, not what was made.
        with open("%s/%s.txt" % (folder, name), "w") as f:
            f.write(summary(ezdxf.readfile(path)))


if __name__ == "__main__":
    main(sys.argv[1])
