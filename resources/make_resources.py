#!/usr/bin/env python3
"""Draws the program's own images as SVG: the tool-bar strip (16 x 16 cells), the cursors,
the logo and the small bitmaps. Run it from this folder; it rewrites the .svg files beside it.
Every shape here was drawn for Vexlora."""

import colorsys
import os

CELLS = 168
INK = "#1f2d3d"
BLUE = "#2f6fd0"
RED = "#d03030"
GREEN = "#2a9d4a"
YELLOW = "#e8b400"
GREY = "#8a96a3"


def line(x1, y1, x2, y2, c=INK, w=1.5):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" stroke-width="{w}" stroke-linecap="round"/>'


def poly(points, fill=INK, stroke="none", w=1):
    pts = " ".join(f"{x},{y}" for x, y in points)
    return f'<polygon points="{pts}" fill="{fill}" stroke="{stroke}" stroke-width="{w}" stroke-linejoin="round"/>'


def rect(x, y, w, h, fill="none", stroke=INK, sw=1.2, r=0):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>'


def circle(cx, cy, r, fill="none", stroke=INK, sw=1.2):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>'


def path(d, stroke=INK, fill="none", sw=1.5):
    return f'<path d="{d}" stroke="{stroke}" fill="{fill}" stroke-width="{sw}" stroke-linecap="round" stroke-linejoin="round"/>'


def text(s, x=8, y=12.5, size=10, c=INK):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans, sans-serif" font-weight="bold" '
            f'font-size="{size}" text-anchor="middle" fill="{c}">{s}</text>')


def cube(fill="#9fc3ef", edges=True):
    s = poly([(8, 2), (14, 5), (8, 8), (2, 5)], fill="#cfe0f7", stroke=INK if edges else "none")
    s += poly([(2, 5), (8, 8), (8, 14), (2, 11)], fill=fill, stroke=INK if edges else "none")
    s += poly([(8, 8), (14, 5), (14, 11), (8, 14)], fill="#6f9fd8", stroke=INK if edges else "none")
    return s


def wire_cube():
    return path("M8 2 L14 5 L14 11 L8 14 L2 11 L2 5 Z M2 5 L8 8 L14 5 M8 8 L8 14", sw=1)


def arrow_head(x, y, dx, dy, c=INK):
    # a small triangle pointing along (dx, dy)
    px, py = -dy, dx
    return poly([(x + 3 * dx, y + 3 * dy), (x + 2 * px, y + 2 * py), (x - 2 * px, y - 2 * py)], fill=c)


def move4():
    s = line(8, 3, 8, 13) + line(3, 8, 13, 8)
    s += arrow_head(8, 3, 0, -1) + arrow_head(8, 13, 0, 1) + arrow_head(3, 8, -1, 0) + arrow_head(13, 8, 1, 0)
    return s


def rotate(c=INK):
    return path("M12.5 9 A5 5 0 1 1 10 3.7", stroke=c) + poly([(9, 1.5), (12.5, 3.8), (9, 6)], fill=c)


def undo():
    return path("M4 6 H10 A3.5 3.5 0 0 1 10 13 H6", stroke=BLUE, sw=1.8) + poly([(1.5, 6), (5, 3), (5, 9)], fill=BLUE)


def scale():
    return rect(2, 8, 6, 6, fill="#cfe0f7") + rect(2, 2, 12, 12, stroke=INK, sw=1) + line(7, 9, 12, 4) + arrow_head(12, 4, 0.7, -0.7)


def mirror():
    return (line(8, 1.5, 8, 14.5, c=GREY, w=1) + poly([(7, 3), (7, 13), (2, 13)], fill="#9fc3ef", stroke=INK)
            + poly([(9, 3), (9, 13), (14, 13)], fill="none", stroke=INK))


def eye(open_=True):
    s = path("M1.5 8 Q8 1.5 14.5 8 Q8 14.5 1.5 8 Z", fill="#ffffff")
    if open_:
        s += circle(8, 8, 2.4, fill=BLUE, stroke="none")
    else:
        s += line(2, 14, 14, 2, c=RED, w=1.8)
    return s


def cross():
    return line(3.5, 3.5, 12.5, 12.5, c=RED, w=2.4) + line(12.5, 3.5, 3.5, 12.5, c=RED, w=2.4)


def check():
    return path("M2.5 8.5 L6.5 12.5 L13.5 3.5", stroke=GREEN, sw=2.4)


def floppy():
    return rect(2, 2, 12, 12, fill="#5a7fb0", stroke=INK, r=1) + rect(5, 2.5, 6, 4, fill="#ffffff", stroke="none") + rect(4, 9, 8, 5, fill="#e8eef5", stroke="none")


def star(c=YELLOW):
    import math
    pts = []
    for i in range(10):
        r = 6.5 if i % 2 == 0 else 2.8
        a = math.pi / 2 + i * math.pi / 5
        pts.append((round(8 + r * math.cos(a), 2), round(8.5 - r * math.sin(a), 2)))
    return poly(pts, fill=c, stroke=INK, w=0.8)


def camera():
    return rect(1.5, 5, 10, 8, fill="#c8d3df", r=1) + poly([(11.5, 7.5), (14.5, 5.5), (14.5, 12.5), (11.5, 10.5)], fill=GREY) + circle(6.5, 9, 2)


def film():
    s = rect(1.5, 3, 13, 10, fill="#404a55", stroke=INK)
    for x in (3, 6, 9, 12):
        s += rect(x, 4, 1.5, 1.5, fill="#ffffff", stroke="none") + rect(x, 10.5, 1.5, 1.5, fill="#ffffff", stroke="none")
    return s


def play():
    return poly([(4, 2.5), (13.5, 8), (4, 13.5)], fill=GREEN, stroke=INK)


def up_down(up=True):
    if up:
        return poly([(8, 2), (14, 9), (10.5, 9), (10.5, 14), (5.5, 14), (5.5, 9), (2, 9)], fill=BLUE, stroke=INK, w=0.8)
    return poly([(8, 14), (14, 7), (10.5, 7), (10.5, 2), (5.5, 2), (5.5, 7), (2, 7)], fill=BLUE, stroke=INK, w=0.8)


def pencil():
    return poly([(3, 13), (4, 10), (11.5, 2.5), (13.5, 4.5), (6, 12)], fill=YELLOW, stroke=INK, w=0.8) + line(3, 14, 13, 14, w=1)


def copy():
    return rect(2, 2, 8, 9, fill="#ffffff") + rect(6, 5, 8, 9, fill="#e0e8f2")


def palette():
    return (circle(5, 6, 3.2, fill=RED, stroke="none") + circle(11, 6, 3.2, fill=GREEN, stroke="none")
            + circle(8, 11, 3.2, fill=BLUE, stroke="none"))


def magnifier():
    return circle(6.5, 6.5, 4, fill="#e8f1fb") + line(9.5, 9.5, 14, 14, w=2.2)


def plus():
    return line(8, 3, 8, 13, c=GREEN, w=2.6) + line(3, 8, 13, 8, c=GREEN, w=2.6)


def minus():
    return line(3, 8, 13, 8, c=RED, w=2.6)


def new_doc():
    return path("M3 1.5 H10 L13 4.5 V14.5 H3 Z", fill="#ffffff", sw=1.1) + path("M10 1.5 V4.5 H13", sw=1)


def transparency(on=True):
    s = rect(2, 2, 8, 8, fill="#6f9fd8", stroke=INK)
    s += rect(6, 6, 8, 8, fill="#f0c0c0" if on else "#d03030", stroke=INK)
    if on:
        s = s.replace('fill="#f0c0c0"', 'fill="#d03030" fill-opacity="0.45"')
    return s


def dim(kind):
    base = line(2, 13, 14, 13, c=GREY, w=1)
    if kind == "distance":
        return base + line(3, 5, 3, 12, w=1) + line(13, 5, 13, 12, w=1) + line(4, 8, 12, 8) + arrow_head(4, 8, -1, 0) + arrow_head(12, 8, 1, 0)
    if kind == "angle":
        return line(2, 13, 14, 13) + line(2, 13, 11, 3) + path("M9 13 A7 7 0 0 0 7.3 8", stroke=RED, sw=1.2)
    if kind == "radius":
        return circle(8, 8, 6) + line(8, 8, 12.2, 3.8, c=RED) + circle(8, 8, 0.8, fill=INK, stroke="none")
    if kind == "thickness":
        return rect(2, 5, 12, 6, fill="#cfe0f7") + line(8, 1, 8, 15, c=RED, w=1.2) + arrow_head(8, 5, 0, 1, RED) + arrow_head(8, 11, 0, -1, RED)
    if kind == "vertex":
        return wire_cube() + circle(14, 5, 1.8, fill=RED, stroke="none")
    if kind == "point":
        return line(2, 8, 14, 8, c=GREY, w=1) + line(8, 2, 8, 14, c=GREY, w=1) + circle(8, 8, 2.5, fill=RED, stroke="none")
    if kind == "edge":
        return wire_cube() + line(8, 8, 8, 14, c=RED, w=2.2)
    if kind == "box":
        return wire_cube() + rect(1, 1, 14, 14, stroke=RED, sw=1)
    if kind == "note":
        return rect(2, 2, 12, 9, fill="#fff6c0", r=1) + poly([(4, 11), (4, 15), (8, 11)], fill="#fff6c0", stroke=INK) + line(4, 5, 12, 5, w=1) + line(4, 8, 10, 8, w=1)
    if kind == "background":
        return rect(1.5, 1.5, 13, 13, fill="#dfe8f3") + text("B", size=9)
    return base


def funnel(c):
    return poly([(2, 3), (14, 3), (9.5, 8.5), (9.5, 14), (6.5, 12.5), (6.5, 8.5)], fill=c, stroke=INK, w=0.8)


def section(on=True):
    s = cube()
    s += poly([(1, 9), (10, 5), (15, 7), (6, 11)], fill="#e04040" if on else "#c0c0c0", stroke=INK, w=0.8)
    if on:
        s = s.replace('fill="#e04040"', 'fill="#e04040" fill-opacity="0.6"')
    return s


def align(n):
    s = rect(3, 6, 10, 8, fill="#cfe0f7")
    s += line(1, 4 if n == 1 else 15, 15, 4 if n == 1 else 15, c=RED, w=1.8)
    return s


def angle_dir(n):
    dirs = {1: (1, 0), 2: (0, -1), 3: (0.7, -0.7)}
    dx, dy = dirs[n]
    return line(2, 14, 14, 14, c=GREY, w=1) + line(2, 14, 2 + 10 * dx if dx else 2, 14 + 10 * dy) + arrow_head(2 + 10 * dx, 14 + 10 * dy, dx, dy)


def repair(n):
    fills = [RED, YELLOW, BLUE, GREEN, "#a050c0", GREY]
    return poly([(2, 13), (8, 3), (14, 13)], fill=fills[(n - 1) % 6], stroke=INK) + text(str(n), y=12.3, size=7, c="#ffffff")


def shaded(with_edges):
    return cube(edges=with_edges)


def hsl(h, s, l):
    r, g, b = colorsys.hls_to_rgb(h / 360.0, l, s)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def generic(k):
    # A part with a cell-specific mark, for tool-bar cells the main window assigns.
    hue = (k * 47) % 360
    s = cube(fill=hsl(hue, 0.55, 0.62))
    s += circle(12.5, 12.5, 2.6, fill=hsl((hue + 180) % 360, 0.6, 0.45), stroke="#ffffff", sw=0.8)
    return s


KNOWN = {
    0: new_doc(), 1: cube(), 8: shaded(True), 10: wire_cube(), 48: move4(), 49: rotate(),
    50: scale(), 51: mirror(), 52: move4().replace(INK, BLUE), 56: path("M2 14 L14 2", stroke=GREY) + move4(),
    58: rect(2, 2, 12, 12, fill="#ffffff") + path("M4 11 L7 5 L9 9 L12 4", sw=1.2), 59: poly([(3, 2), (12, 9), (8, 9.5), (10, 14), (8.5, 14.5), (6.5, 10), (3, 13)], fill="#ffffff", stroke=INK),
    60: poly([(3, 2), (12, 9), (8, 9.5), (10, 14), (8.5, 14.5), (6.5, 10), (3, 13)], fill="#ffffff", stroke=INK) + line(9, 2, 15, 8, c=RED, w=1.6),
    61: path("M2 13 Q5 2 8 8 T14 3", sw=1.4) + circle(5, 6, 1, fill=RED, stroke="none") + circle(11, 8, 1, fill=RED, stroke="none"),
    62: text("T", size=13), 67: shaded(False), 74: film(), 76: cube() + line(14, 2, 15.5, 0.5, c=RED) + line(2, 14, 0.5, 15.5, c=RED),
    77: rect(1, 1, 5, 5, fill="#9fc3ef") + rect(10, 10, 5, 5, fill="#9fc3ef") + line(6, 6, 10, 10, c=RED), 81: text("2D", size=8), 82: text("3D", size=8),
    83: eye(True), 84: eye(False), 90: check(), 92: eye(True) + rect(0.5, 0.5, 15, 15, stroke=YELLOW, sw=1),
    93: eye(True) + plus().replace("2.6", "1.2"), 94: eye(False) + minus().replace("2.6", "1.2"),
    99: palette(), 100: transparency(True), 101: transparency(False), 102: cross(), 106: cube() + line(8, 0.5, 8, 15.5, c=RED, w=1.4),
    107: rect(2, 2, 6, 6, fill="#9fc3ef") + rect(8, 8, 6, 6, fill="#9fc3ef") + plus().replace("2.6", "1"), 109: magnifier(),
    113: angle_dir(1), 114: angle_dir(2), 115: angle_dir(3),
    116: repair(1), 117: repair(2), 118: repair(3), 119: repair(4), 120: repair(5), 121: repair(6),
    122: eye(True).replace(BLUE, GREEN), 123: camera() + arrow_head(3, 3, -1, 0), 126: cube() + undo().replace("1.8", "1.2"),
    127: plus(), 128: minus(), 129: play(), 130: up_down(True), 131: up_down(False), 132: pencil(), 133: copy(),
    144: undo(), 145: camera() + star().replace("6.5", "3"), 146: floppy(), 147: camera() + cross().replace("2.4", "1.5"),
    148: align(1), 149: align(2), 150: dim("distance"), 151: dim("angle"), 152: dim("radius"), 153: dim("thickness"),
    154: dim("vertex"), 155: dim("point"), 156: dim("edge"), 157: dim("box"), 158: dim("note"), 159: dim("background"),
    160: rect(1, 1, 14, 14, stroke=GREY, sw=1) + rect(2.5, 2.5, 5, 4, fill="#9fc3ef") + rect(8.5, 2.5, 5, 6, fill="#9fc3ef") + rect(2.5, 8, 5, 5.5, fill="#9fc3ef"),
    161: eye(True) + undo().replace("1.8", "1"), 162: section(True),
}
FILTER_COLOURS = [RED, YELLOW, GREEN, BLUE, "#a050c0", GREY, "#e07020", "#30b0b0", "#b03070", INK]
for i, cell in enumerate(range(134, 144)):
    KNOWN[cell] = funnel(FILTER_COLOURS[i])


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}\n</svg>\n')


def write(name, content):
    with open(name, "w") as f:
        f.write(content)


def toolbar():
    parts = []
    for k in range(CELLS):
        glyph = KNOWN.get(k, None) or generic(k)
        parts.append(f'<g transform="translate({16 * k},0)">{glyph}</g>')
    write("toolbar.svg", svg(16 * CELLS, 16, "\n".join(parts)))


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
    write("reset_shell_panel.svg", svg(16, 16, rect(1.5, 2.5, 13, 11, fill="#ffffff", sw=1) + line(10, 2.5, 10, 13.5, w=1) + arrow_head(6, 8, 1, 0, BLUE) + line(3, 8, 6, 8, c=BLUE)))


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    toolbar()
    cursors()
    small_images()
