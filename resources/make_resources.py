#!/usr/bin/env python3
"""Draws the program's own images as SVG: the tool-bar strip (16 x 16 cells), the cursors,
the logo and the small bitmaps. Run it from this folder; it rewrites the .svg files beside it.
Every shape here was drawn for Vexlora.

The glyphs share one style: a 16 x 16 grid with 1-pixel ink outlines on half-pixel lines, the
part drawn as a blue box, red for cutting, removing and warnings, green for adding and going
on, yellow for notes and highlights. Commands of the view show a screen frame or the view cube;
the display modes of the whole view are drawn inside a screen frame, the shade modes of single
elements without one. The program loads the strip at 16 and at 32 pixels (200 % screens)."""

import math
import os

CELLS = 168
INK = "#1f2d3d"
BLUE = "#2f6fd0"
RED = "#d03030"
GREEN = "#2a9d4a"
YELLOW = "#e8b400"
GREY = "#8a96a3"
LIGHT = "#c3ccd6"   # hidden edges, frames
PAPER = "#ffffff"
NOTE = "#fff1a8"
WOOD = "#b07840"
FOLDER = "#f2c14e"
FOLDER_DARK = "#d49a1e"

# The part's faces: top, left (or front), right; lighter and darker for the shaded display.
TOP, LEFT, RIGHT = "#d6e6fa", "#9fc3ef", "#6f9fd8"
S_TOP, S_LEFT, S_RIGHT = "#bcd5f5", "#7faee6", "#4f82c6"
VIEW_FACE = "#3f7fe0"


# ---- Shapes -------------------------------------------------------------------------------

def pts(points):
    return " ".join(f"{x:g},{y:g}" for x, y in points)


def line(x1, y1, x2, y2, c=INK, w=1.5, cap="round", dash=None):
    d = f' stroke-dasharray="{dash}"' if dash else ""
    return (f'<line x1="{x1:g}" y1="{y1:g}" x2="{x2:g}" y2="{y2:g}" stroke="{c}" stroke-width="{w:g}" '
            f'stroke-linecap="{cap}"{d}/>')


def poly(points, fill=INK, stroke="none", w=1, opacity=None, dash=None):
    o = f' fill-opacity="{opacity:g}"' if opacity is not None else ""
    d = f' stroke-dasharray="{dash}"' if dash else ""
    return (f'<polygon points="{pts(points)}" fill="{fill}"{o} stroke="{stroke}" stroke-width="{w:g}" '
            f'stroke-linejoin="round"{d}/>')


def polyline(points, c=INK, w=1, dash=None):
    d = f' stroke-dasharray="{dash}"' if dash else ""
    return (f'<polyline points="{pts(points)}" fill="none" stroke="{c}" stroke-width="{w:g}" '
            f'stroke-linejoin="round" stroke-linecap="round"{d}/>')


def rect(x, y, w, h, fill="none", stroke=INK, sw=1, r=0, dash=None, opacity=None):
    d = f' stroke-dasharray="{dash}"' if dash else ""
    o = f' fill-opacity="{opacity:g}"' if opacity is not None else ""
    return (f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="{fill}"{o} '
            f'stroke="{stroke}" stroke-width="{sw:g}"{d}/>')


def circle(cx, cy, r, fill="none", stroke=INK, sw=1):
    return f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{fill}" stroke="{stroke}" stroke-width="{sw:g}"/>'


def path(d, stroke=INK, fill="none", sw=1.5):
    return (f'<path d="{d}" stroke="{stroke}" fill="{fill}" stroke-width="{sw:g}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')


def text(s, x=8, y=12.5, size=10, c=INK, weight="bold"):
    return (f'<text x="{x:g}" y="{y:g}" font-family="DejaVu Sans, sans-serif" font-weight="{weight}" '
            f'font-size="{size:g}" text-anchor="middle" fill="{c}">{s}</text>')


def group(body, dx=0, dy=0, s=1):
    return f'<g transform="translate({dx:g},{dy:g}) scale({s:g})">{body}</g>'


def arrow_head(x, y, dx, dy, c=INK, size=1.0):
    # a triangle with its tip at (x, y) pointing along the unit vector (dx, dy)
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    px, py = -dy, dx
    b = 3.2 * size
    h = 2.0 * size
    return poly([(x, y), (x - b * dx + h * px, y - b * dy + h * py), (x - b * dx - h * px, y - b * dy - h * py)], fill=c)


def arrow(x1, y1, x2, y2, c=INK, w=1.4, size=1.0):
    n = math.hypot(x2 - x1, y2 - y1)
    ux, uy = (x2 - x1) / n, (y2 - y1) / n
    return line(x1, y1, x2 - 2.2 * size * ux, y2 - 2.2 * size * uy, c=c, w=w, cap="butt") + arrow_head(x2, y2, ux, uy, c, size)


def arc_arrow(cx, cy, rx, ry, a0, a1, c=BLUE, w=1.5, size=0.95):
    """An elliptic arc from angle a0 to a1 (degrees, y up) with a head at a1."""
    def at(a):
        t = math.radians(a)
        return cx + rx * math.cos(t), cy - ry * math.sin(t)
    steps = max(6, int(abs(a1 - a0) / 8))
    # stop the stroke short of the head
    a_end = a1 - math.copysign(min(abs(a1 - a0) * 0.25, 40 * 3.0 / max(rx, ry)), a1 - a0)
    p = [at(a0 + (a_end - a0) * i / steps) for i in range(steps + 1)]
    x1, y1 = at(a1)
    x0, y0 = at(a_end)
    return polyline(p, c=c, w=w) + arrow_head(x1, y1, x1 - x0, y1 - y0, c, size)


# ---- The part: an isometric box ------------------------------------------------------------

def iso(x0=8, y0=2, k=6):
    """Corners of an isometric box: top T, right R, centre C, left L, lower left L2, bottom C2,
    lower right R2 (the hidden back corner falls on C)."""
    return {"T": (x0, y0), "R": (x0 + k, y0 + k / 2), "C": (x0, y0 + k), "L": (x0 - k, y0 + k / 2),
            "L2": (x0 - k, y0 + 1.5 * k), "C2": (x0, y0 + 2 * k), "R2": (x0 + k, y0 + 1.5 * k)}


def part(x0=8, y0=2, k=6, faces=(TOP, LEFT, RIGHT), edges=INK, w=1):
    v = iso(x0, y0, k)
    s = poly([v["T"], v["R"], v["C"], v["L"]], fill=faces[0])
    s += poly([v["L"], v["C"], v["C2"], v["L2"]], fill=faces[1])
    s += poly([v["C"], v["R"], v["R2"], v["C2"]], fill=faces[2])
    if edges:
        s += poly([v["T"], v["R"], v["R2"], v["C2"], v["L2"], v["L"]], fill="none", stroke=edges, w=w)
        s += polyline([v["L"], v["C"], v["R"]], c=edges, w=w) + line(*v["C"], *v["C2"], c=edges, w=w)
    return s


def part_grey(x0=8, y0=2, k=6):
    return part(x0, y0, k, faces=("#e6eaee", "#c9d0d8", "#a9b3be"))


def cube(fill=LEFT, edges=True):
    # the part as the logo and the 3D kind bitmap draw it
    return part(faces=("#cfe0f7", fill, RIGHT), edges=INK if edges else None)


def wire_cube():
    return path("M8 2 L14 5 L14 11 L8 14 L2 11 L2 5 Z M2 5 L8 8 L14 5 M8 8 L8 14", sw=1)


# Display modes, drawn as the part looks in them: a box turned a little to the left and seen a
# little from above, so that its hidden corner shows in the wire frame.
BOX_FACES = {"front": (4, 5, 7, 6), "right": (5, 1, 3, 7), "top": (6, 7, 3, 2), "back": (2, 3, 1, 0),
             "left": (0, 4, 6, 2), "bottom": (0, 1, 5, 4)}
BOX_EDGES = [(0, 1), (2, 3), (4, 5), (6, 7), (0, 2), (1, 3), (4, 6), (5, 7), (0, 4), (1, 5), (2, 6), (3, 7)]
BOX_NORMALS = {"front": (0, 0, 1), "right": (1, 0, 0), "top": (0, 1, 0), "back": (0, 0, -1), "left": (-1, 0, 0),
               "bottom": (0, -1, 0)}
BOX_TONES = {"top": S_TOP, "front": S_LEFT, "right": S_RIGHT}


def _turn(p, yaw=-32, pitch=24):
    a, b = math.radians(yaw), math.radians(pitch)
    x, y, z = p
    x1, z1 = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
    y2, z2 = y * math.cos(b) - z1 * math.sin(b), y * math.sin(b) + z1 * math.cos(b)
    return x1, y2, z2


def box3d(x0, y0, x1, y1):
    """The eight corners (index bits: x, y, z) of a box fitted into the rectangle, on pixel
    centres, and the faces that face the viewer."""
    corners = [_turn(((i & 1) * 2 - 1, ((i >> 1) & 1) * 2 - 1, ((i >> 2) & 1) * 2 - 1)) for i in range(8)]
    xs = [c[0] for c in corners]
    ys = [-c[1] for c in corners]
    s = min((x1 - x0) / (max(xs) - min(xs)), (y1 - y0) / (max(ys) - min(ys)))
    cx = (x0 + x1) / 2 - s * (max(xs) + min(xs)) / 2
    cy = (y0 + y1) / 2 - s * (max(ys) + min(ys)) / 2
    # on pixel centres, the upright edges stay sharp at 16 pixels
    p = [(math.floor(cx + s * x) + 0.5, math.floor(cy + s * y) + 0.5) for x, y in zip(xs, ys)]
    visible = {f for f, n in BOX_NORMALS.items() if _turn(n)[2] > 1e-6}
    return p, visible


def box_edges(p, visible, which):
    s = ""
    for a, b in BOX_EDGES:
        faces = [f for f, q in BOX_FACES.items() if a in q and b in q]
        seen = any(f in visible for f in faces)
        if which == "visible" and seen or which == "hidden" and not seen:
            s += line(*p[a], *p[b], c=INK, w=1 if seen else 0.7, cap="round")
    return s


def box_faces(p, visible, tones):
    return "".join(poly([p[i] for i in BOX_FACES[f]], fill=tones[f]) for f in ("top", "front", "right") if f in visible)


def mode_shade(*box):
    p, v = box3d(*box)
    return box_faces(p, v, BOX_TONES)


def mode_edges(*box):
    p, v = box3d(*box)
    return box_faces(p, v, BOX_TONES) + box_edges(p, v, "visible")


def mode_triangles(*box):
    p, v = box3d(*box)
    s = box_faces(p, v, BOX_TONES)
    for f in ("top", "front", "right"):
        q = BOX_FACES[f]
        s += line(*p[q[0]], *p[q[2]], c=INK, w=0.7)
    return s + box_edges(p, v, "visible")


def mode_hidden_line(*box):
    p, v = box3d(*box)
    return box_faces(p, v, {f: PAPER for f in BOX_TONES}) + box_edges(p, v, "visible")


def mode_wire(*box):
    p, v = box3d(*box)
    return box_edges(p, v, "hidden") + box_edges(p, v, "visible")


def mode_points(*box):
    p, v = box3d(*box)
    s = ""
    for x, y in p:
        s += circle(x, y, 1.4, fill=BLUE, stroke="none")
    for a, b in BOX_EDGES:
        if any(f in v for f, q in BOX_FACES.items() if a in q and b in q):
            s += circle((p[a][0] + p[b][0]) / 2, (p[a][1] + p[b][1]) / 2, 0.8, fill=BLUE, stroke="none")
    return s


def screen_frame():
    # the view: a thin frame around the cell
    return rect(0.5, 0.5, 15, 15, fill="#f6f9fd", stroke=GREY, sw=1, r=1.5)


def view_mode(draw):
    return screen_frame() + draw(2.5, 2.5, 13.5, 13.5)


def element_mode(draw):
    return draw(1.5, 1.5, 14.5, 14.5)


# ---- The view cube: the part seen from the front, a little from the right and from above --

VF = {"TL": (1.5, 5.5), "TR": (10.5, 5.5), "BR": (10.5, 14.5), "BL": (1.5, 14.5)}
VB = {k: (x + 4, y - 4) for k, (x, y) in VF.items()}
VIEW_FACES = {
    "front": [VF["TL"], VF["TR"], VF["BR"], VF["BL"]],
    "back": [VB["TL"], VB["TR"], VB["BR"], VB["BL"]],
    "top": [VF["TL"], VF["TR"], VB["TR"], VB["TL"]],
    "bottom": [VF["BL"], VF["BR"], VB["BR"], VB["BL"]],
    "left": [VF["TL"], VB["TL"], VB["BL"], VF["BL"]],
    "right": [VF["TR"], VB["TR"], VB["BR"], VF["BR"]],
}
VISIBLE_EDGES = [(VF["TL"], VF["TR"]), (VF["TR"], VF["BR"]), (VF["BR"], VF["BL"]), (VF["BL"], VF["TL"]),
                 (VF["TL"], VB["TL"]), (VB["TL"], VB["TR"]), (VF["TR"], VB["TR"]), (VB["TR"], VB["BR"]),
                 (VF["BR"], VB["BR"])]
HIDDEN_EDGES = [(VB["BL"], VB["TL"]), (VB["BL"], VB["BR"]), (VB["BL"], VF["BL"])]


def view_cube(faces=(), shaded=False):
    s = ""
    if shaded:
        s += poly(VIEW_FACES["front"], fill=LEFT) + poly(VIEW_FACES["top"], fill=TOP) + poly(VIEW_FACES["right"], fill=RIGHT)
    hidden = any(f in ("back", "left", "bottom") for f in faces)
    for a, b in HIDDEN_EDGES if not shaded else ():
        s += line(*a, *b, c=INK if hidden else LIGHT, w=0.8, cap="butt")
    for f in faces:
        s += poly(VIEW_FACES[f], fill=VIEW_FACE, opacity=0.85)
    for a, b in VISIBLE_EDGES:
        s += line(*a, *b, c=INK, w=1, cap="square")
    return s


# ---- Documents, folders, screens ------------------------------------------------------------

def page(x=2.5, y=1.5, w=10, h=13, fold=3, fill=PAPER):
    d = f"M{x} {y} H{x + w - fold} L{x + w} {y + fold} V{y + h} H{x} Z"
    return path(d, fill=fill, sw=1) + path(f"M{x + w - fold} {y} V{y + fold} H{x + w}", sw=1)


def folder_back():
    return path("M1.5 4.5 V13.5 H13.5 V5.5 H7.5 L6 3.5 H2.5 Z", fill=FOLDER_DARK, sw=1)


def folder_front():
    return path("M1.5 13.5 L3.5 7.5 H15 L13.5 13.5 Z", fill=FOLDER, sw=1)


def floppy(x=0, y=0, s=1):
    body = (rect(2.5, 2.5, 11, 11, fill="#4f78b0", stroke=INK, r=1) + rect(5, 2.5, 6, 4, fill=PAPER, stroke="none")
            + rect(9, 3.2, 1.2, 2.4, fill="#4f78b0", stroke="none") + rect(4.5, 9, 7, 4.5, fill="#e8eef5", stroke="none")
            + rect(2.5, 2.5, 11, 11, fill="none", stroke=INK, r=1))
    return group(body, x, y, s)


def camera(x=0, y=0, s=1):
    body = (rect(1.5, 5.5, 10, 7, fill="#c8d3df", r=1) + poly([(11.5, 7.5), (14.5, 5.5), (14.5, 12.5), (11.5, 10.5)], fill=GREY, stroke=INK)
            + circle(6.5, 9, 2, fill="#5a6a7c") + rect(3, 3.5, 3, 2, fill=GREY, stroke=INK))
    return group(body, x, y, s)


def magnifier(cx=6.5, cy=6.5, r=4, sign=None, lens="#e8f1fb"):
    end = min(cx + r * 0.72 + 4, 14.2)  # the handle stays inside the cell
    s = line(cx + r * 0.72, cy + r * 0.72, end, end - cx + cy, c=INK, w=2.4)
    s += circle(cx, cy, r, fill=lens, sw=1.3)
    if sign in ("+", "-"):
        s += line(cx - 2, cy, cx + 2, cy, c=INK, w=1.3, cap="butt")
    if sign == "+":
        s += line(cx, cy - 2, cx, cy + 2, c=INK, w=1.3, cap="butt")
    return s


def corners(m=1.5, n=4, c=INK, w=1.2):
    a, b = m, 16 - m
    return (polyline([(a, a + n), (a, a), (a + n, a)], c=c, w=w) + polyline([(b - n, a), (b, a), (b, a + n)], c=c, w=w)
            + polyline([(a, b - n), (a, b), (a + n, b)], c=c, w=w) + polyline([(b - n, b), (b, b), (b, b - n)], c=c, w=w))


def eye(open_=True, iris=BLUE):
    s = path("M1.5 8 Q8 1.5 14.5 8 Q8 14.5 1.5 8 Z", fill=PAPER, sw=1.2)
    if open_:
        s += circle(8, 8, 2.6, fill=iris, stroke="none") + circle(8, 8, 1, fill=INK, stroke="none")
    else:
        s += path("M3 8.5 Q8 12 13 8.5", sw=1.2) + line(2.5, 13.5, 13.5, 2.5, c=RED, w=1.8)
    return s


def badge_plus(x=12, y=12, c=GREEN):
    return circle(x, y, 3.5, fill=c, stroke=PAPER, sw=1) + line(x - 2, y, x + 2, y, c=PAPER, w=1.4, cap="butt") + line(x, y - 2, x, y + 2, c=PAPER, w=1.4, cap="butt")


def badge_cross(x=12, y=12):
    return (circle(x, y, 3.5, fill=RED, stroke=PAPER, sw=1) + line(x - 1.6, y - 1.6, x + 1.6, y + 1.6, c=PAPER, w=1.3)
            + line(x + 1.6, y - 1.6, x - 1.6, y + 1.6, c=PAPER, w=1.3))


def badge_undo(x=11.5, y=11.5, c=BLUE):
    return circle(x, y, 4, fill=PAPER, stroke=c, sw=1) + group(undo_arrow(c, 1.4), x - 4.2, y - 4.4, 0.55)


def undo_arrow(c=BLUE, w=1.8):
    return path("M4.5 6 H10 A3.5 3.5 0 0 1 10 13 H6", stroke=c, sw=w) + poly([(1.5, 6), (5.5, 2.8), (5.5, 9.2)], fill=c)


def back_arrow(c=BLUE, w=1.6):
    # a turn-back arrow: up and round to the left
    return path("M12 12.5 V8 A3.5 3.5 0 0 0 8.5 4.5 H6", stroke=c, sw=w) + poly([(2.5, 4.5), (6.5, 1.5), (6.5, 7.5)], fill=c)


def star(cx=8, cy=8.5, r1=6.5, r2=2.8, c=YELLOW, w=0.8):
    p = []
    for i in range(10):
        r = r1 if i % 2 == 0 else r2
        a = math.pi / 2 + i * math.pi / 5
        p.append((round(cx + r * math.cos(a), 2), round(cy - r * math.sin(a), 2)))
    return poly(p, fill=c, stroke=INK, w=w)


def pencil(x=0, y=0, s=1):
    body = (poly([(3, 13), (4, 10), (11.5, 2.5), (13.5, 4.5), (6, 12)], fill=YELLOW, stroke=INK, w=0.9)
            + poly([(3, 13), (4, 10), (6, 12)], fill="#f3d9b0", stroke=INK, w=0.9) + line(10, 4, 12, 6, c=INK, w=0.9))
    return group(body, x, y, s)


def list_rows(x=1.5, y=2.5, w=13, n=4, step=3.5):
    s = ""
    for i in range(n):
        yy = y + i * step
        s += line(x + 0.5, yy, x + 1.5, yy, c=INK, w=1.2, cap="butt") + line(x + 3, yy, x + w - 1 - (i % 2) * 3, yy, c="#5a6a7c", w=1.2, cap="butt")
    return s


# ---- The glyphs, one per cell -----------------------------------------------------------------

def g_new_scene():
    return page() + star(11.5, 11.5, 3.8, 1.6)


def g_load_3d():
    return folder_back() + part(9, 2.5, 4) + folder_front()


def g_load_2d():
    return folder_back() + rect(5.5, 2.5, 7, 7, fill=PAPER) + polyline([(6.5, 7.5), (8, 4.5), (9.5, 6.5), (11, 3.5)], c=BLUE, w=1) + folder_front()


def g_save():
    return floppy()


def g_publish():
    return page(1.5, 1.5, 10, 13) + part(6.5, 5.5, 3.5) + arrow(8.5, 11.5, 15, 11.5, c=GREEN, w=1.6)


def g_publish_pdf():
    return (page(2.5, 1.5, 11, 13) + rect(2.5, 1.5, 5, 4.5, fill=RED, stroke=INK)
            + text("3D", 5, 5, 3.6, c=PAPER) + part(8, 6.5, 3.6))


def g_print():
    return (rect(4.5, 1.5, 7, 5, fill=PAPER) + rect(1.5, 5.5, 13, 6, fill="#aeb8c4", r=1)
            + rect(4.5, 9.5, 7, 5, fill=PAPER) + line(6, 11.5, 10, 11.5, c=GREY, w=1, cap="butt")
            + line(6, 13, 9, 13, c=GREY, w=1, cap="butt") + circle(12.5, 7.5, 0.7, fill=GREEN, stroke="none"))


def g_create_picture():
    return (rect(1.5, 2.5, 13, 11, fill="#dff0ff") + poly([(2, 13), (6.5, 7), (9, 10), (11, 8), (14, 13)], fill=GREEN)
            + circle(11, 5.5, 1.6, fill=YELLOW, stroke="none") + rect(1.5, 2.5, 13, 11, fill="none"))


def g_exit():
    return (rect(2.5, 1.5, 7, 13, fill="#e9edf1") + poly([(2.5, 1.5), (7.5, 3), (7.5, 15.5), (2.5, 14.5)], fill=WOOD, stroke=INK)
            + circle(6.3, 8.5, 0.7, fill=YELLOW, stroke="none") + arrow(9, 8.5, 15.5, 8.5, c=RED, w=1.8))


def g_bw_lines():
    return (rect(1.5, 1.5, 13, 13, fill=PAPER) + polyline([(3, 11), (6, 5), (9, 9), (12.5, 3.5)], c=INK, w=1.5)
            + path("M9 13.5 A3 3 0 0 1 15 13.5 Z", fill=INK, sw=0.8) + path("M9 13.5 A3 3 0 0 0 15 13.5 Z", fill=PAPER, sw=0.8))


def g_switch_2d():
    return rect(1.5, 2.5, 13, 11, fill=PAPER) + text("2D", 8, 11.2, 7.5)


def g_switch_3d():
    return part(8, 1.5, 6.5, edges=INK) + text("3D", 8, 11.8, 6.2, c=INK)


def g_zoom_window():
    return rect(1.5, 1.5, 9, 7, stroke=INK, sw=1, dash="2 1") + magnifier(9, 9, 3.5, "+")


def g_zoom_out():
    return magnifier(6.5, 6.5, 4.5, "-")


def g_find_in_list():
    return list_rows(1.5, 2.5, 13, 4, 3.5) + magnifier(9, 8.5, 3.5)


def g_fit():
    return corners() + part(8, 3.5, 4.5)


def g_previous_view():
    return corners() + group(back_arrow(BLUE, 1.8), 1, 1.5, 0.85)


def open_box(inside):
    # a box without its lid and with a low front wall: the inner sides of its back and left
    # walls, which face away from the viewer, show the back faces
    ft = 10.5  # top of the front wall
    inner = [(1.5, ft), (10.5, ft), VB["TR"], VB["TL"]]
    s = ""
    if inside:
        s += poly(inner, fill=inside) + line(VB["TL"][0], VB["TL"][1], VB["TL"][0], ft - 1.5, c=INK, w=0.8)
        s += line(VB["TL"][0], ft - 1.5, 1.5, ft, c=INK, w=0.8)
    else:
        s += polyline([(1.5, ft), VB["TL"], VB["TR"]], c=GREY, w=1, dash="1.5 1")
        s += line(VB["TL"][0], VB["TL"][1], VB["TL"][0], ft - 1.5, c=GREY, w=1, dash="1.5 1")
    s += poly([(1.5, ft), (10.5, ft), (10.5, 14.5), (1.5, 14.5)], fill=LEFT, stroke=INK)
    s += poly([(10.5, ft), VB["TR"], VB["BR"], (10.5, 14.5)], fill=RIGHT, stroke=INK)
    if inside:
        s += polyline([(1.5, ft), VB["TL"], VB["TR"]], c=INK, w=1)
    return s


def g_backfaces_same():
    return open_box(S_LEFT)


def g_backfaces_red():
    return open_box("#e04848")


def g_backfaces_none():
    return open_box(None)


def g_show_annotations():
    return (line(2.5, 3, 2.5, 8, c=INK, w=1) + line(13.5, 3, 13.5, 8, c=INK, w=1) + arrow(8, 5.5, 3, 5.5, c=RED, w=1.2, size=0.8)
            + arrow(8, 5.5, 13, 5.5, c=RED, w=1.2, size=0.8)
            + rect(4.5, 9.5, 10, 5, fill=NOTE, r=1) + line(6.5, 12, 12.5, 12, c=INK, w=1, cap="butt")
            + line(4.5, 12.5, 1.5, 14.5, c=INK, w=1))


def monitor():
    return (rect(1.5, 1.5, 13, 10, fill="#dfe8f3", stroke=INK, r=1) + line(8, 11.5, 8, 14, c=INK, w=1.2, cap="butt")
            + line(4.5, 14.5, 11.5, 14.5, c=INK, w=1.2))


def g_fullscreen():
    # the view grows to the whole screen
    return monitor() + arrow(6.5, 7.5, 2.5, 3, c=BLUE, w=1.6, size=0.9) + arrow(9.5, 7.5, 13.5, 3, c=BLUE, w=1.6, size=0.9)


def g_exit_fullscreen():
    return monitor() + arrow(2.5, 2.5, 7, 8, c=BLUE, w=1.6, size=0.9) + arrow(13.5, 2.5, 9, 8, c=BLUE, w=1.6, size=0.9)


def g_section():
    # the part cut in half: the back half stays, its cut face red
    v = iso(8, 2, 6)
    sx, sy = -3, -1.5
    cut = [(v["C"][0] + sx, v["C"][1] + sy), (v["R"][0] + sx, v["R"][1] + sy), (v["R2"][0] + sx, v["R2"][1] + sy),
           (v["C2"][0] + sx, v["C2"][1] + sy)]
    s = poly([v["T"], v["R"], v["R2"], v["C2"], v["L2"], v["L"]], fill="none", stroke=LIGHT, w=0.8)
    s += poly([v["T"], cut[1], cut[0], v["L"]], fill=TOP, stroke=INK)
    s += poly([v["L"], cut[0], cut[3], v["L2"]], fill=LEFT, stroke=INK)
    s += poly(cut, fill="#e04848", stroke=INK)
    for i in range(1, 3):
        t = i / 3
        a = (cut[0][0] + (cut[1][0] - cut[0][0]) * t, cut[0][1] + (cut[1][1] - cut[0][1]) * t)
        s += line(a[0], a[1], a[0], a[1] + 6, c="#f4a0a0", w=0.7)
    return s


def g_section_on_off():
    s = part(8, 2, 6)
    s += poly([(1, 9.5), (9.5, 5.5), (15, 7.5), (6.5, 11.5)], fill="#e04040", opacity=0.6, stroke=RED, w=0.8)
    return s


def g_measure_tool():
    s = poly([(1, 11), (11, 1), (15, 5), (5, 15)], fill=YELLOW, stroke=INK)
    for i in range(1, 6):
        x, y = 1 + i * 1.7, 11 - i * 1.7
        ln = 2.6 if i % 2 == 0 else 1.6
        s += line(x, y, x + ln * 0.7071, y + ln * 0.7071, c=INK, w=0.8, cap="butt")
    return s


def g_information():
    return part(7, 1.5, 5.5) + circle(11.5, 11.5, 4, fill=BLUE, stroke=PAPER) + text("i", 11.5, 14, 6.5, c=PAPER)


def g_help():
    return circle(8, 8, 7, fill=BLUE, stroke=INK) + text("?", 8, 12.3, 11, c=PAPER)


def g_painter():
    return (poly([(8.5, 9.5), (13.5, 1.5), (15, 2.5), (10.5, 10.5)], fill=WOOD, stroke=INK, w=0.8)
            + poly([(7, 8.5), (10, 10.5), (9, 12), (6, 10)], fill="#aeb8c4", stroke=INK, w=0.8)
            + path("M6 10 L9 12 C8 14.5 5 15.5 1.5 15 C3.5 13.5 3.5 11 6 10 Z", fill=RED, sw=0.9))


def g_palette():
    return (path("M8 1.5 C3.5 1.5 1.5 4.5 1.5 8 C1.5 12 4.5 14.5 8 14.5 C9.5 14.5 10 13.5 9.5 12.3 C9 11 9.7 10 11 10 "
                 "H12.5 C14 10 14.5 9 14.5 7.5 C14.5 4 11.5 1.5 8 1.5 Z", fill="#f4e6cc", sw=1)
            + circle(5, 5.5, 1.5, fill=RED, stroke="none") + circle(8.5, 4.2, 1.5, fill=YELLOW, stroke="none")
            + circle(11.8, 6, 1.5, fill=GREEN, stroke="none") + circle(4.5, 9.5, 1.5, fill=BLUE, stroke="none"))


def g_placement():
    return (poly([(0.5, 12.5), (8, 9), (15.5, 12.5), (8, 16)], fill="#c8d0d8", stroke=INK, w=0.8)
            + part(8, 1, 4) + arrow(8, 10, 8, 12.8, c=GREEN, w=1.4, size=0.8))


def g_draft_angle():
    s = poly([(5, 6.5), (11, 6.5), (14, 14.5), (2, 14.5)], fill=YELLOW, stroke="none")
    s += poly([(5, 6.5), (6.5, 6.5), (5, 14.5), (2, 14.5)], fill=GREEN, stroke="none")
    s += poly([(9.5, 6.5), (11, 6.5), (14, 14.5), (11, 14.5)], fill=RED, stroke="none")
    s += poly([(5, 6.5), (11, 6.5), (14, 14.5), (2, 14.5)], fill="none", stroke=INK)
    s += arrow(8, 5.5, 8, 0.5, c=BLUE, w=1.5, size=0.85)
    return s


def g_wall_thickness():
    bands = ["#2a9d4a", "#8cc43c", "#e8b400", "#e07020", "#d03030"]
    s = ""
    for i, c in enumerate(bands):
        x0, x1 = 1.5 + i * 2.6, 1.5 + (i + 1) * 2.6
        y0, y1 = 3 + i * 1.7, 3 + (i + 1) * 1.7
        s += poly([(x0, y0), (x1, y1), (x1, 14.5), (x0, 14.5)], fill=c, stroke="none")
    s += poly([(1.5, 3), (14.5, 11.5), (14.5, 14.5), (1.5, 14.5)], fill="none", stroke=INK)
    return s


def move4(c=INK):
    s = line(8, 3, 8, 13, c=c) + line(3, 8, 13, 8, c=c)
    return s + arrow_head(8, 1, 0, -1, c) + arrow_head(8, 15, 0, 1, c) + arrow_head(1, 8, -1, 0, c) + arrow_head(15, 8, 1, 0, c)


def g_move():
    return move4()


def g_rotate():
    return path("M12.5 10 A5 5 0 1 1 10.5 3.9", stroke=INK, sw=1.5) + poly([(8.5, 1.3), (13, 3.6), (9.2, 6.6)], fill=INK)


def g_scale():
    return (rect(1.5, 8.5, 6, 6, fill=LEFT) + rect(1.5, 1.5, 13, 13, stroke=INK, sw=1, dash="2 1")
            + arrow(6.5, 9.5, 13.5, 2.5, c=INK, w=1.4))


def g_mirror():
    return (line(8, 0.5, 8, 15.5, c=RED, w=1, dash="2 1") + poly([(6.5, 3), (6.5, 13.5), (1.5, 13.5)], fill=LEFT, stroke=INK)
            + poly([(9.5, 3), (9.5, 13.5), (14.5, 13.5)], fill="none", stroke=INK))


def g_drag():
    return move4(BLUE)


def g_dont_move():
    return move4(GREY) + line(2.5, 13.5, 13.5, 2.5, c=RED, w=2)


def g_copy_position():
    return part(4.5, 1.5, 3.5) + group(part_grey(), 6.5, 6.5, 0.55) + arrow(6, 10.5, 3.5, 8, c=GREEN, w=1.3, size=0.7)


def g_reset_position():
    return (poly([(3, 3), (8, 0.5), (13, 3), (8, 5.5)], fill="none", stroke=GREY, dash="1 1", w=0.8)
            + part(8, 6.5, 4) + arc_arrow(8, 6.5, 6.5, 4.5, -10, 115, c=BLUE, w=1.3, size=0.75))


def g_explode_tool():
    s = part(8, 5, 3)
    for dx, dy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        s += arrow(8 + dx * 3.5, 8.2 + dy * 3.5, 8 + dx * 7, 8.2 + dy * 6.8, c=RED, w=1.4, size=0.75)
    return s


def g_show_explosion():
    # the parts of an assembly drawn apart along their explosion lines
    s = line(8, 12, 4, 5, c=INK, w=1, dash="1 1") + line(8, 12, 12, 5, c=INK, w=1, dash="1 1")
    return s + part(8, 9, 3.2) + part(4, 0.5, 3.2) + part(12, 0.5, 3.2)


def g_animation_tool():
    # a clapperboard
    s = rect(1.5, 6.5, 13, 8, fill="#3a4654")
    s += poly([(1.5, 6.5), (14.5, 6.5), (14.5, 3.5), (1.5, 3.5)], fill=PAPER, stroke=INK)
    for x in (3, 7, 11):
        s += poly([(x, 3.5), (x + 2, 3.5), (x + 1, 6.5), (x - 1, 6.5)], fill="#3a4654")
    s += poly([(1.5, 3.5), (13, 0.5), (13.6, 2.4), (2.1, 5.4)], fill=PAPER, stroke=INK, w=0.8)
    s += poly([(5.5, 8.5), (10.5, 10.5), (5.5, 12.5)], fill=GREEN)
    return s


def g_film():
    s = rect(1.5, 2.5, 13, 11, fill="#404a55")
    for x in (2.5, 5.5, 8.5, 11.5):
        s += rect(x, 3.5, 1.6, 1.5, fill=PAPER, stroke="none") + rect(x, 11, 1.6, 1.5, fill=PAPER, stroke="none")
    s += rect(3, 6, 10, 4, fill="#9fc3ef", stroke="none")
    return s


def g_custom_view_editor():
    return camera(0, -1) + pencil(6.5, 6.5, 0.62)


def g_property_editor():
    s = rect(1.5, 1.5, 12, 12, fill=PAPER)
    for i, c in enumerate((RED, BLUE, GREEN)):
        y = 3.5 + i * 3.5
        s += rect(3, y - 0.5, 2.5, 2.5, fill=c, stroke="none") + line(7, y + 0.8, 11.5, y + 0.8, c=GREY, w=1.2, cap="butt")
    return s + pencil(6.5, 6.5, 0.62)


def stored_view():
    # the view, kept in a drawer below the screen
    return (rect(1.5, 1.5, 10, 8, fill="#f6f9fd", stroke=INK) + mode_edges(4, 2.5, 9, 8.5)
            + rect(1.5, 12.5, 13, 2.5, fill="#aeb8c4", stroke=INK))


def g_load_view():
    return stored_view() + arrow(13.5, 11.5, 13.5, 1.5, c=GREEN, w=1.6, size=0.85)


def g_save_view():
    return stored_view() + arrow(13.5, 1.5, 13.5, 11.5, c=BLUE, w=1.6, size=0.85)


def g_view(face):
    return view_cube((face,))


def g_view_3d():
    return view_cube(shaded=True)


def g_align_view():
    return (poly([(1.5, 11.5), (6.5, 14.5), (14.5, 9.5), (9.5, 6.5)], fill=VIEW_FACE, opacity=0.85, stroke=INK)
            + arrow(8, 10.5, 4, 1.5, c=RED, w=1.5, size=0.9))


def rot_part():
    return mode_edges(4.5, 4.5, 11.5, 11.5)


def g_rot_horizontal():
    # half a turn about the vertical axis of the screen
    return (line(8, 0.5, 8, 15.5, c=GREY, w=1) + rot_part()
            + arc_arrow(8, 8, 6.3, 4.5, 180, 360, c=BLUE, w=1.6))


def g_rot_vertical():
    # half a turn about the horizontal axis of the screen
    return (line(0.5, 8, 15.5, 8, c=GREY, w=1) + rot_part()
            + arc_arrow(8, 8, 4.5, 6.3, 90, -90, c=BLUE, w=1.6))


def g_rot_normal_180():
    # half a turn about the line of sight
    return rot_part() + arc_arrow(8, 8.5, 6.5, 6.5, 180, 0, c=BLUE, w=1.6)


def g_rot_normal_90():
    return rot_part() + arc_arrow(8, 8.5, 6.5, 6.5, 180, 90, c=BLUE, w=1.6)


def g_show():
    return eye(True)


def g_hide():
    return eye(False)


def g_show_only():
    return rect(1, 1, 14, 14, fill="#fff6c0", stroke=YELLOW, r=2) + eye(True)


def g_show_all():
    return group(eye(True), 0, -1.5, 1) + "".join(rect(x, 12.5, 3, 3, fill=LEFT, stroke=INK, sw=0.8) for x in (1.5, 6.5, 11.5))


def g_hide_all():
    return group(eye(False), 0, -1.5, 1) + "".join(rect(x, 12.5, 3, 3, fill="#e6eaee", stroke=GREY, sw=0.8) for x in (1.5, 6.5, 11.5))


def g_undo_show_hide():
    return group(eye(True), 0, -2, 0.85) + group(undo_arrow(BLUE, 1.8), 5, 5.5, 0.65)


def g_transparency(on):
    if on:
        return rect(1.5, 1.5, 9, 9, fill=RIGHT) + rect(5.5, 5.5, 9, 9, fill="#e04848", opacity=0.45, stroke=INK)
    return rect(1.5, 1.5, 9, 9, fill=RIGHT) + rect(5.5, 5.5, 9, 9, fill="#e04848", stroke=INK)


def g_delete():
    return line(3.5, 3.5, 12.5, 12.5, c=RED, w=2.6) + line(12.5, 3.5, 3.5, 12.5, c=RED, w=2.6)


def g_check():
    return path("M2.5 8.5 L6.5 12.5 L13.5 3.5", stroke=GREEN, sw=2.4)


def g_reset_mode():
    return part(7, 1, 5.5, faces=("#e6eaee", "#c9d0d8", "#a9b3be")) + group(undo_arrow(BLUE, 2.2), 5, 5.5, 0.68)


def g_file(active):
    fill = PAPER if active else "#eef1f4"
    s = page(2.5, 1.5, 11, 13, fill=fill)
    s += part(8, 5.5, 3.8) if active else part_grey(8, 5.5, 3.8)
    return s


def g_assembly():
    return part(5, 1, 3.4) + part(11, 4.5, 3.4) + part(6, 8, 3.4)


def g_expand_box(expanded):
    s = rect(3.5, 3.5, 9, 9, fill=PAPER, stroke=GREY) + line(5.5, 8, 10.5, 8, c=INK, w=1, cap="butt")
    if not expanded:
        s += line(8, 5.5, 8, 10.5, c=INK, w=1, cap="butt")
    return s


def g_split():
    return part(5, 3.5, 3.5) + part(11, 6.5, 3.5) + line(8, 1, 8, 15, c=RED, w=1, dash="2 1")


def g_combine():
    return (rect(1.5, 1.5, 6, 6, fill=LEFT) + rect(8.5, 8.5, 6, 6, fill=LEFT) + line(11.5, 2, 11.5, 7, c=GREEN, w=1.6, cap="butt")
            + line(9, 4.5, 14, 4.5, c=GREEN, w=1.6, cap="butt"))


def g_arrange():
    return "".join(rect(x, y, 5, 5, fill=LEFT) for x in (2.5, 8.5) for y in (2.5, 8.5))


def note_shape():
    return rect(1.5, 1.5, 13, 9, fill=NOTE, r=1) + poly([(4, 10.5), (4, 14.5), (8, 10.5)], fill=NOTE, stroke=INK) + \
        line(4.3, 10.5, 7.7, 10.5, c=NOTE, w=1.1, cap="butt") + line(4, 4.5, 12, 4.5, c=INK, w=1, cap="butt") + line(4, 7.5, 10, 7.5, c=INK, w=1, cap="butt")


def g_quick_note():
    return note_shape() + circle(4, 14.5, 1.4, fill=RED, stroke="none")


def g_sort():
    return (line(2, 3.5, 9, 3.5, c=INK, w=1.3, cap="butt") + line(2, 7, 7.5, 7, c=INK, w=1.3, cap="butt")
            + line(2, 10.5, 6, 10.5, c=INK, w=1.3, cap="butt") + line(2, 14, 4.5, 14, c=INK, w=1.3, cap="butt")
            + arrow(12, 2, 12, 14.5, c=BLUE, w=1.6, size=0.9))


def g_copy():
    return rect(1.5, 1.5, 8, 9, fill=PAPER) + rect(6.5, 5.5, 8, 9, fill="#e0e8f2")


def g_dim(kind):
    if kind == "distance":
        return (line(2.5, 4, 2.5, 13, c=INK, w=1) + line(13.5, 4, 13.5, 13, c=INK, w=1) + arrow(8, 8.5, 3, 8.5, c=RED, w=1.3, size=0.8)
                + arrow(8, 8.5, 13, 8.5, c=RED, w=1.3, size=0.8))
    if kind == "angle":
        return line(2, 13.5, 14.5, 13.5, w=1.3) + line(2, 13.5, 11, 2.5, w=1.3) + path("M9.5 13.5 A7.5 7.5 0 0 0 7 7.8", stroke=RED, sw=1.3)
    if kind == "radius":
        return circle(8, 8, 6.5, sw=1.2) + arrow(8, 8, 12.6, 3.4, c=RED, w=1.3, size=0.8) + circle(8, 8, 1, fill=INK, stroke="none")
    if kind == "thickness":
        return rect(1.5, 5.5, 13, 5, fill=LEFT) + line(8, 0.5, 8, 15.5, c=RED, w=1, dash="1 1") + arrow(8, 1, 8, 5.5, c=RED, w=1.2, size=0.7) + arrow(8, 15, 8, 10.5, c=RED, w=1.2, size=0.7)
    if kind == "vertex":
        return wire_cube() + circle(14, 5, 2, fill=RED, stroke="none")
    if kind == "point":
        return line(2, 8, 14, 8, c=GREY, w=1) + line(8, 2, 8, 14, c=GREY, w=1) + circle(8, 8, 2.5, fill=RED, stroke="none")
    if kind == "edge":
        return wire_cube() + line(8, 8, 8, 14, c=RED, w=2.2)
    if kind == "box":
        return wire_cube() + rect(0.5, 0.5, 15, 15, stroke=RED, sw=1)
    if kind == "note":
        return note_shape()
    if kind == "background":
        return rect(1.5, 1.5, 13, 13, fill="#dfe8f3") + text("B", size=9)
    raise ValueError(kind)


def g_funnel(c):
    return poly([(1.5, 2.5), (14.5, 2.5), (9.5, 8.5), (9.5, 14), (6.5, 12.5), (6.5, 8.5)], fill=c, stroke=INK, w=0.9)


def g_align(n):
    s = rect(3.5, 5.5, 9, 8, fill=LEFT) if n == 1 else rect(3.5, 2.5, 9, 8, fill=LEFT)
    y = 2.5 if n == 1 else 13.5
    return s + line(1, y, 15, y, c=RED, w=1.8, cap="butt")


def g_angle_dir(n):
    dirs = {1: (1, 0), 2: (0, -1), 3: (0.7071, -0.7071)}
    dx, dy = dirs[n]
    return line(2, 14, 14, 14, c=GREY, w=1) + arrow(2.5, 13.5, 2.5 + 11 * dx, 13.5 + 11 * dy, c=INK, w=1.5)


def g_repair(n):
    fills = [RED, YELLOW, BLUE, GREEN, "#a050c0", GREY]
    return poly([(1.5, 14), (8, 2), (14.5, 14)], fill=fills[(n - 1) % 6], stroke=INK) + text(str(n), y=13, size=7, c=PAPER)


def g_undo():
    return undo_arrow()


def g_master_view():
    return camera() + star(12, 4, 3.6, 1.5)


def g_cview_save():
    return camera() + badge_plus(12, 12)


def g_cview_delete():
    return camera() + badge_cross(12, 12)


def g_cview_undo():
    return camera() + badge_undo(11.5, 11.5)


def g_select():
    return poly([(3.5, 1.5), (12.5, 9), (8.5, 9.5), (10.5, 14), (8.5, 15), (6.5, 10.5), (3.5, 13.5)], fill=PAPER, stroke=INK)


def g_deselect():
    return g_select() + line(10, 1.5, 15, 6.5, c=RED, w=1.8)


def g_resolution():
    return path("M2 13 Q5 2 8 8 T14 3", sw=1.4) + circle(5, 6.3, 1.1, fill=RED, stroke="none") + circle(11, 8.2, 1.1, fill=RED, stroke="none")


def g_text():
    return text("T", size=14)


def g_auto_position():
    return (rect(0.5, 0.5, 15, 15, stroke=GREY, sw=1) + rect(2.5, 2.5, 5, 4, fill=LEFT) + rect(8.5, 2.5, 5, 6, fill=LEFT)
            + rect(2.5, 8, 5, 5.5, fill=LEFT))


def g_play():
    return poly([(4, 2.5), (13.5, 8), (4, 13.5)], fill=GREEN, stroke=INK)


def g_up_down(up):
    if up:
        return poly([(8, 1.5), (14.5, 8.5), (10.5, 8.5), (10.5, 14.5), (5.5, 14.5), (5.5, 8.5), (1.5, 8.5)], fill=BLUE, stroke=INK, w=0.8)
    return poly([(8, 14.5), (14.5, 7.5), (10.5, 7.5), (10.5, 1.5), (5.5, 1.5), (5.5, 7.5), (1.5, 7.5)], fill=BLUE, stroke=INK, w=0.8)


def g_plus():
    return line(8, 2.5, 8, 13.5, c=GREEN, w=2.6, cap="butt") + line(2.5, 8, 13.5, 8, c=GREEN, w=2.6, cap="butt")


def g_minus():
    return line(2.5, 8, 13.5, 8, c=RED, w=2.6, cap="butt")


# Cell -> (what it shows, drawing). A cell the program does not use stays empty.
GLYPHS = {
    0: ("New Scene, new animation", g_new_scene()),
    1: ("Load; a 3D file", g_load_3d()),
    2: ("Save", g_save()),
    3: ("Publish", g_publish()),
    4: ("Publish 3D-PDF", g_publish_pdf()),
    5: ("Print", g_print()),
    6: ("Exit Fullscreen", g_exit_fullscreen()),
    7: ("Black and White Lines", g_bw_lines()),
    8: ("element shade mode: Shade with Edges", element_mode(mode_edges)),
    9: ("display: Shade with Triangles", view_mode(mode_triangles)),
    10: ("element shade mode: Wire Frame", element_mode(mode_wire)),
    11: ("Zoom Out", g_zoom_out()),
    12: ("Fit to Screen", g_fit()),
    13: ("element shade mode: Points", element_mode(mode_points)),
    14: ("Back Faces red", g_backfaces_red()),
    15: ("No Back Faces", g_backfaces_none()),
    16: ("Show Annotations", g_show_annotations()),
    17: ("Full Screen", g_fullscreen()),
    18: ("Information", g_information()),
    19: ("Help", g_help()),
    20: ("display: Hidden Line", view_mode(mode_hidden_line)),
    21: ("Load View", g_load_view()),
    22: ("Section", g_section()),
    23: ("Front", g_view("front")),
    24: ("Back", g_view("back")),
    25: ("Left", g_view("left")),
    26: ("Right", g_view("right")),
    27: ("Top", g_view("top")),
    28: ("Bottom", g_view("bottom")),
    29: ("Align View", g_align_view()),
    30: ("Rotate horizontal 180", g_rot_horizontal()),
    31: ("Rotate vertical 180", g_rot_vertical()),
    32: ("Rotate normal 180", g_rot_normal_180()),
    33: ("Rotate normal 90", g_rot_normal_90()),
    34: ("Zoom Window", g_zoom_window()),
    35: ("3D View", g_view_3d()),
    36: ("Previous View", g_previous_view()),
    37: ("Create Picture", g_create_picture()),
    38: ("Exit", g_exit()),
    39: ("note text", note_shape()),
    40: ("Back Faces same Color", g_backfaces_same()),
    41: ("Show Explosion", g_show_explosion()),
    42: ("Measure and Annotate", g_measure_tool()),
    43: ("Painter", g_painter()),
    44: ("Placement", g_placement()),
    45: ("Draft Angle Analysis", g_draft_angle()),
    46: ("Wall Thickness Analysis", g_wall_thickness()),
    47: ("Explode Assembly", g_explode_tool()),
    48: ("Move", g_move()),
    49: ("Rotate", g_rotate()),
    50: ("Scale", g_scale()),
    51: ("Mirror", g_mirror()),
    52: ("drag and transform", g_drag()),
    53: ("Custom View Editor", g_custom_view_editor()),
    54: ("Property Editor", g_property_editor()),
    55: ("display: Shade", view_mode(mode_shade)),
    56: ("Don't Move/Rotate Parts", g_dont_move()),
    57: ("display: Shade with Edges", view_mode(mode_edges)),
    58: ("a 2D file", g_load_2d()),
    59: ("select 2D entities", g_select()),
    60: ("deselect 2D entities", g_deselect()),
    61: ("2D resolution", g_resolution()),
    62: ("2D text", g_text()),
    63: ("display: Wire Frame", view_mode(mode_wire)),
    64: ("Save View", g_save_view()),
    65: ("Animation", g_animation_tool()),
    67: ("element shade mode: Shade", element_mode(mode_shade)),
    73: ("sort the element list", g_sort()),
    74: ("animation, video", g_film()),
    76: ("Copy Position from another Part", g_copy_position()),
    77: ("Reset Position", g_reset_position()),
    79: ("copy", g_copy()),
    81: ("Switch to 2D; a 2D view", g_switch_2d()),
    82: ("Switch to 3D; a 3D view", g_switch_3d()),
    83: ("Show; a shown element", g_show()),
    84: ("Hide; a hidden element", g_hide()),
    85: ("Activate Part; the active file", g_file(True)),
    86: ("another file", g_file(False)),
    87: ("an assembly", g_assembly()),
    88: ("collapsed", g_expand_box(False)),
    89: ("expanded", g_expand_box(True)),
    90: ("OK", g_check()),
    92: ("Show only", g_show_only()),
    93: ("Show all", g_show_all()),
    94: ("Hide all", g_hide_all()),
    99: ("New Color", g_palette()),
    100: ("Transparency on", g_transparency(True)),
    101: ("Transparency off", g_transparency(False)),
    102: ("Delete", g_delete()),
    106: ("Split in Shells", g_split()),
    107: ("Combine selected Elements", g_combine()),
    108: ("(Re)Arrange selected Elements", g_arrange()),
    109: ("Find in List", g_find_in_list()),
    112: ("Quick Note", g_quick_note()),
    113: ("draft direction x", g_angle_dir(1)),
    114: ("draft direction y", g_angle_dir(2)),
    115: ("draft direction, free", g_angle_dir(3)),
    116: ("repair 1", g_repair(1)), 117: ("repair 2", g_repair(2)), 118: ("repair 3", g_repair(3)),
    119: ("repair 4", g_repair(4)), 120: ("repair 5", g_repair(5)), 121: ("repair 6", g_repair(6)),
    122: ("show/hide 2D", eye(True, GREEN)),
    123: ("undo the custom view", g_cview_undo()),
    124: ("a 2D view", g_switch_2d()),
    125: ("a 3D view", g_switch_3d()),
    126: ("Reset Shade Mode", g_reset_mode()),
    127: ("add", g_plus()),
    128: ("remove", g_minus()),
    129: ("play", g_play()),
    130: ("up", g_up_down(True)),
    131: ("down", g_up_down(False)),
    132: ("rename", pencil()),
    133: ("copy", g_copy()),
    144: ("undo", g_undo()),
    145: ("master view", g_master_view()),
    146: ("save the custom view", g_cview_save()),
    147: ("delete the custom view", g_cview_delete()),
    148: ("align to the top", g_align(1)),
    149: ("align to the bottom", g_align(2)),
    150: ("measure a distance", g_dim("distance")),
    151: ("measure an angle", g_dim("angle")),
    152: ("measure a radius", g_dim("radius")),
    153: ("measure a thickness", g_dim("thickness")),
    154: ("pick a vertex", g_dim("vertex")),
    155: ("pick a point", g_dim("point")),
    156: ("pick an edge", g_dim("edge")),
    157: ("bounding box", g_dim("box")),
    158: ("note", g_dim("note")),
    159: ("background", g_dim("background")),
    160: ("Auto Position", g_auto_position()),
    161: ("Undo Show/Hide", g_undo_show_hide()),
    162: ("Section On/Off", g_section_on_off()),
}
FILTER_COLOURS = [RED, YELLOW, GREEN, BLUE, "#a050c0", GREY, "#e07020", "#30b0b0", "#b03070", INK]
for i, cell in enumerate(range(134, 144)):
    GLYPHS[cell] = (f"annotation filter {i + 1}", g_funnel(FILTER_COLOURS[i]))


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}\n</svg>\n')


def write(name, content):
    with open(name, "w") as f:
        f.write(content)


def toolbar():
    parts = []
    for k in range(CELLS):
        if k in GLYPHS:
            parts.append(f'<g transform="translate({16 * k},0)">{GLYPHS[k][1]}</g>')
    write("toolbar.svg", svg(16 * CELLS, 16, "\n".join(parts)))


def check():
    return g_check()


def film():
    return g_film()


# Cursors: 32 x 32, white-edged black shapes so they show on any background. The hot spots are
# listed in src/app/resource_images.cpp.
def outlined(body):
    return (f'<g stroke="#ffffff" stroke-width="3" fill="none">{body}</g>'
            f'<g stroke="#000000" stroke-width="1.4" fill="none">{body}</g>')


ARROW = '<path d="M2 2 L2 20 L7 15.5 L10.5 23 L13.5 21.5 L10 14.5 L16 14.5 Z" fill="#ffffff" stroke="#000000" stroke-width="1.2" stroke-linejoin="round"/>'


def cursors():
    c = {}
    c["move"] = outlined('<path d="M16 3 V29 M3 16 H29 M12 7 L16 3 L20 7 M12 25 L16 29 L20 25 M7 12 L3 16 L7 20 M25 12 L29 16 L25 20"/>')
    c["rotate"] = outlined('<path d="M25 16 A9 9 0 1 1 20.5 8.2 M17 4 L21.5 8.2 L16.5 11"/>') + '<circle cx="16" cy="16" r="1.6" fill="#000"/>'
    c["zoom"] = outlined('<circle cx="13" cy="13" r="8"/><path d="M19 19 L28 28 M9 13 H17 M13 9 V17"/>')
    c["measure_1"] = outlined('<path d="M16 2 V12 M16 20 V30 M2 16 H12 M20 16 H30"/>') + outlined('<path d="M21 27 H30 M21 24 V30 M30 24 V30"/>')
    c["zoomwin"] = outlined('<rect x="3" y="3" width="14" height="11" stroke-dasharray="2 2"/><circle cx="20" cy="20" r="6"/><path d="M24.5 24.5 L29 29"/>')
    c["pick1"] = ARROW + outlined('<circle cx="24" cy="24" r="4"/>')
    c["indicatesec"] = ARROW + outlined('<path d="M17 28 L30 22 M17 24 L30 18"/>')
    c["rpmove"] = outlined('<path d="M16 3 V29 M3 16 H29 M12 7 L16 3 L20 7 M12 25 L16 29 L20 25 M7 12 L3 16 L7 20 M25 12 L29 16 L25 20"/>') + '<rect x="12" y="12" width="8" height="8" fill="#2f6fd0" stroke="#000"/>'
    c["rprot"] = outlined('<path d="M25 16 A9 9 0 1 1 20.5 8.2 M17 4 L21.5 8.2 L16.5 11"/>') + '<rect x="12" y="12" width="8" height="8" fill="#2f6fd0" stroke="#000"/>'
    c["picktext"] = ARROW + '<text x="24" y="30" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="12" text-anchor="middle" fill="#000" stroke="#fff" stroke-width="0.6">T</text>'
    c["moveannotation"] = ARROW + '<rect x="17" y="18" width="13" height="10" fill="#fff6c0" stroke="#000"/>'
    for name, body in c.items():
        write(f"cursor_{name}.svg", svg(32, 32, body))


def small_images():
    write("logo.svg", svg(128, 48,
        '<rect width="128" height="48" rx="6" fill="#1f2d3d"/>'
        '<g transform="translate(6,6) scale(2.25)">' + cube() + '</g>'
        '<text x="84" y="31" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="17" '
        'text-anchor="middle" fill="#ffffff">Vexlora</text>'))
    write("checked.svg", svg(16, 16, rect(1.5, 1.5, 13, 13, fill="#ffffff", sw=1) + check()))
    write("unchecked.svg", svg(16, 16, rect(1.5, 1.5, 13, 13, fill="#ffffff", sw=1)))
    write("kind_2d.svg", svg(16, 16, rect(1.5, 1.5, 13, 13, fill="#ffffff", sw=1) + path("M4 11 L7 5 L9 9 L12 4", sw=1.2)))
    write("kind_3d.svg", svg(16, 16, cube()))
    write("kind_video.svg", svg(16, 16, film()))
    write("light_sun.svg", svg(32, 32, '<circle cx="16" cy="16" r="7" fill="#f5c400" stroke="#b08000"/>' + "".join(
        line(16 + 10 * dx, 16 + 10 * dy, 16 + 14 * dx, 16 + 14 * dy, c="#f5a000", w=2)
        for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7), (0.7, -0.7), (-0.7, -0.7)])))
    write("light_mask.svg", svg(32, 32, '<circle cx="16" cy="16" r="15" fill="#000000"/>'))
    write("tip_bulb.svg", svg(32, 32, circle(16, 12.5, 8.5, fill="#ffe680", stroke="#b08000", sw=1.5) +
        rect(11.5, 20, 9, 4, fill="#c8ced6", stroke=INK, sw=1) + rect(12.5, 24, 7, 3, fill="#c8ced6", stroke=INK, sw=1) +
        path("M13 16 L16 11 L19 16", stroke="#b08000", sw=1.2) + line(16, 27, 16, 29.5, w=1.5)))
    write("sl_pick_16.svg", svg(16, 16, poly([(3, 1.5), (3, 13), (6, 10.5), (8.5, 15), (10.5, 14), (8, 9.5), (12, 9.5)], fill="#ffffff", stroke=INK, w=1)))
    write("reset_shell_panel.svg", svg(16, 16, rect(1.5, 2.5, 13, 11, fill="#ffffff", sw=1) + line(10, 2.5, 10, 13.5, w=1) + arrow_head(9, 8, 1, 0, BLUE) + line(3, 8, 6, 8, c=BLUE)))


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    toolbar()
    cursors()
    small_images()
