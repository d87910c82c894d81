#!/usr/bin/python3
"""Draws the grade-symbol font and writes data/fonts/MCEUDC.TTE and MCEUDC.EUF.

Run by hand after changing the glyphs (needs fontTools: apt-get install python3-fonttools);
the build only copies the files it writes, so they are committed.

    tools/make-grade-font.py [OUTPUT_FOLDER]

The font has four glyphs at U+E000-U+E003, one per bar grade:
    U+E000  circle, one vertical stroke through it
    U+E001  as U+E000, with a foot at the bottom end of the stroke
    U+E002  circle, two close strokes joined by a bar at the bottom
    U+E003  circle, two close strokes with bars at top and bottom
Outlines do not overlap, so every rasteriser fills them alike whatever its fill rule.

MCEUDC.EUF is a fontconfig configuration: it appends the MCEUDC family to the Chinese
families and the generic ones, so text in those fonts finds the symbols there.
"""

import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable

FAMILY = "MCEUDC"
VERSION = "1.000"

# Metrics in font units: the ideographic em box of CJK fonts, a full-width advance.
EM = 1000
ASCENT = 880
DESCENT = 120
ADVANCE = 1000

# The symbol, centred in the em box.
CX = ADVANCE / 2
CY = (ASCENT - DESCENT) / 2
DIAMETER = 0.70 * EM
RADIUS = DIAMETER / 2
RING = 76  # thickness of the circle, about the stem of a regular CJK face
STEM = 76  # width of a vertical stroke
OVERSHOOT = 0.15 * DIAMETER  # strokes reach this far beyond the circle, top and bottom
STEM_GAP = 0.18 * DIAMETER  # clear space between two strokes
BAR_WIDTH = 0.45 * DIAMETER
BAR = 70  # thickness of a horizontal bar

STEM_TOP = CY + RADIUS + OVERSHOOT
STEM_BOTTOM = CY - RADIUS - OVERSHOOT


def point(x, y):
    return (round(x), round(y))


def on_circle(radius, angle):
    return point(CX + radius * math.cos(angle), CY + radius * math.sin(angle))


def angle_at(radius, x, upper):
    """Angle of the point of the circle above (or below) the vertical line at x."""
    dy = math.sqrt(radius * radius - (x - CX) ** 2)
    return math.atan2(dy if upper else -dy, x - CX)


class Contour:
    """A closed outline built from lines and circle arcs (quadratic segments)."""

    def __init__(self, start):
        self.points = [(start, True)]

    def line(self, x, y):
        self.points.append((point(x, y), True))

    def arc(self, radius, start, end):
        """From the point at angle `start` to the one at `end` along the circle; angles grow
        counter-clockwise. The current point must lie at `start`.

        The arc is cut at every multiple of 45 degrees, so on-curve points sit at the
        extremes of the circle and no control point lies outside the outline's box."""
        eighth = math.pi / 4
        low, high = sorted((start, end))
        cuts = [k * eighth for k in range(math.floor(low / eighth) + 1, math.ceil(high / eighth))]
        if end < start:
            cuts.reverse()
        stops = [a for a in cuts if abs(a - start) > 1e-6 and abs(a - end) > 1e-6] + [end]
        a = start
        for b in stops:
            control = radius / math.cos((b - a) / 2)
            self.points.append((on_circle(control, (a + b) / 2), False))
            self.points.append((on_circle(radius, b), True))
            a = b

    def area(self):
        """Signed area of the polygon through all points: negative when clockwise."""
        pts = [p for p, _ in self.points]
        return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1])) / 2

    def draw(self, pen):
        pen.moveTo(self.points[0][0])
        pending = []
        for p, on in self.points[1:]:
            if on:
                if pending:
                    pen.qCurveTo(*pending, p)
                    pending = []
                else:
                    pen.lineTo(p)
            else:
                pending.append(p)
        if pending:  # the last curve ends at the first point
            pen.qCurveTo(*pending, self.points[0][0])
        pen.closePath()


def clockwise(start, end):
    """`end` moved by whole turns so that it lies at or below `start`."""
    while end > start:
        end -= 2 * math.pi
    return end


def stems_of(count):
    """Left and right edges of the vertical strokes."""
    if count == 1:
        return [(CX - STEM / 2, CX + STEM / 2)]
    half = STEM_GAP / 2
    return [(CX - half - STEM, CX - half), (CX + half, CX + half + STEM)]


def outer_contour(stems, top_bar, bottom_bar):
    """The outside of the symbol, clockwise: strokes and bars round the outer circle."""
    left, right = stems[0][0], stems[-1][1]
    bar_left, bar_right = CX - BAR_WIDTH / 2, CX + BAR_WIDTH / 2
    c = Contour(on_circle(RADIUS, angle_at(RADIUS, left, True)))
    if top_bar:
        c.line(left, STEM_TOP - BAR)
        c.line(bar_left, STEM_TOP - BAR)
        c.line(bar_left, STEM_TOP)
        c.line(bar_right, STEM_TOP)
        c.line(bar_right, STEM_TOP - BAR)
        c.line(right, STEM_TOP - BAR)
    else:
        for i, (x0, x1) in enumerate(stems):
            c.line(x0, STEM_TOP)
            c.line(x1, STEM_TOP)
            if i + 1 < len(stems):
                a = angle_at(RADIUS, x1, True)
                c.line(*on_circle(RADIUS, a))
                c.arc(RADIUS, a, angle_at(RADIUS, stems[i + 1][0], True))
    a = angle_at(RADIUS, right, True)
    c.line(*on_circle(RADIUS, a))
    c.arc(RADIUS, a, angle_at(RADIUS, right, False))
    if bottom_bar:
        c.line(right, STEM_BOTTOM + BAR)
        c.line(bar_right, STEM_BOTTOM + BAR)
        c.line(bar_right, STEM_BOTTOM)
        c.line(bar_left, STEM_BOTTOM)
        c.line(bar_left, STEM_BOTTOM + BAR)
        c.line(left, STEM_BOTTOM + BAR)
    else:
        for i in reversed(range(len(stems))):
            x0, x1 = stems[i]
            c.line(x1, STEM_BOTTOM)
            c.line(x0, STEM_BOTTOM)
            if i > 0:
                a = angle_at(RADIUS, x0, False)
                c.line(*on_circle(RADIUS, a))
                c.arc(RADIUS, a, angle_at(RADIUS, stems[i - 1][1], False))
    a = angle_at(RADIUS, left, False)
    c.line(*on_circle(RADIUS, a))
    c.arc(RADIUS, a, clockwise(a, angle_at(RADIUS, left, True)))
    c.points.pop()  # back at the start
    return c


def inner_holes(stems):
    """The inside of the ring cut by the strokes, each piece counter-clockwise."""
    inner = RADIUS - RING
    holes = []
    left, right = stems[0][0], stems[-1][1]
    # Left of the strokes: up the stroke edge, then round the left of the circle.
    a = angle_at(inner, left, True)
    c = Contour(on_circle(inner, angle_at(inner, left, False) + 2 * math.pi))
    c.line(*on_circle(inner, a))
    c.arc(inner, a, angle_at(inner, left, False) + 2 * math.pi)
    c.points.pop()
    holes.append(c)
    # Between two strokes.
    for (_, x1), (x0, _) in zip(stems, stems[1:]):
        a = angle_at(inner, x1, False)
        c = Contour(on_circle(inner, a))
        c.arc(inner, a, angle_at(inner, x0, False))
        b = angle_at(inner, x0, True)
        c.line(*on_circle(inner, b))
        c.arc(inner, b, angle_at(inner, x1, True))
        holes.append(c)
    # Right of the strokes: down the stroke edge, then round the right of the circle.
    a = angle_at(inner, right, False)
    c = Contour(on_circle(inner, angle_at(inner, right, True)))
    c.line(*on_circle(inner, a))
    c.arc(inner, a, angle_at(inner, right, True))
    c.points.pop()
    holes.append(c)
    return holes


def bar_holes(stems, top_bar, bottom_bar):
    """Between two strokes a bar closes off the space outside the circle."""
    holes = []
    if len(stems) < 2:
        return holes
    x1, x0 = stems[0][1], stems[1][0]
    if top_bar:
        a = angle_at(RADIUS, x1, True)
        c = Contour(on_circle(RADIUS, a))
        c.arc(RADIUS, a, angle_at(RADIUS, x0, True))
        c.line(x0, STEM_TOP - BAR)
        c.line(x1, STEM_TOP - BAR)
        holes.append(c)
    if bottom_bar:
        c = Contour(point(x1, STEM_BOTTOM + BAR))
        c.line(x0, STEM_BOTTOM + BAR)
        a = angle_at(RADIUS, x0, False)
        c.line(*on_circle(RADIUS, a))
        c.arc(RADIUS, a, angle_at(RADIUS, x1, False))
        holes.append(c)
    return holes


def symbol_glyph(stem_count, top_bar, bottom_bar):
    stems = stems_of(stem_count)
    assert BAR_WIDTH > stems[-1][1] - stems[0][0], "bars must reach past the strokes"
    assert stems[0][0] > CX - (RADIUS - RING), "strokes must lie inside the ring"
    contours = [outer_contour(stems, top_bar, bottom_bar)]
    contours += inner_holes(stems) + bar_holes(stems, top_bar, bottom_bar)
    assert contours[0].area() < 0, "outer contour must run clockwise"
    assert all(h.area() > 0 for h in contours[1:]), "holes must run counter-clockwise"
    pen = TTGlyphPen(None)
    for c in contours:
        c.draw(pen)
    return pen.glyph()


def notdef_glyph():
    """An empty box, as fonts draw a character they lack."""
    pen = TTGlyphPen(None)
    x0, x1, y0, y1, t = 100, ADVANCE - 100, -DESCENT + 50, ASCENT - 50, 50
    for ring in (((x0, y0), (x0, y1), (x1, y1), (x1, y0)),
                 ((x0 + t, y0 + t), (x1 - t, y0 + t), (x1 - t, y1 - t), (x0 + t, y1 - t))):
        pen.moveTo(ring[0])
        for p in ring[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def build_font(path):
    glyphs = {
        ".notdef": notdef_glyph(),
        "uniE000": symbol_glyph(1, False, False),
        "uniE001": symbol_glyph(1, False, True),
        "uniE002": symbol_glyph(2, False, True),
        "uniE003": symbol_glyph(2, True, True),
    }
    order = list(glyphs)
    fb = FontBuilder(EM, isTTF=True)
    fb.font.recalcTimestamp = False  # the same glyphs give the same bytes
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0xE000 + i: name for i, name in enumerate(order[1:])})
    fb.setupGlyf(glyphs)
    metrics = {}
    for name in order:
        glyph = glyphs[name]
        glyph.recalcBounds(fb.font["glyf"])
        metrics[name] = (ADVANCE, glyph.xMin)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{FAMILY} Regular {VERSION}",
        "fullName": FAMILY,
        "psName": FAMILY,
        "version": f"Version {VERSION}",
        "description": "Steel bar grade symbols at U+E000-U+E003",
    })
    fb.setupOS2(
        version=4,
        usWeightClass=400,
        usWidthClass=5,
        fsType=0,  # installable
        achVendID="NONE",
        sTypoAscender=ASCENT,
        sTypoDescender=-DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=DESCENT,
        sxHeight=round(CY + RADIUS),
        sCapHeight=round(CY + RADIUS),
        fsSelection=0x40 | 0x80,  # regular, line spacing from the typo metrics
        ulUnicodeRange2=1 << (60 - 32),  # private use area
        ulCodePageRange1=1 << 18,  # simplified Chinese, code page 936
    )
    fb.setupPost(isFixedPitch=1, underlinePosition=-DESCENT + 20, underlineThickness=50)
    gasp = newTable("gasp")
    gasp.gaspRange = {0xFFFF: 0x000F}  # unhinted outlines: smooth them at every size
    fb.font["gasp"] = gasp
    head = fb.font["head"]
    head.created = head.modified = 3786825600  # 2024-01-01, seconds since 1904
    head.fontRevision = float(VERSION)
    fb.save(path)


FAMILIES = ["宋体", "SimSun", "新宋体", "NSimSun", "Noto Sans CJK SC", "Noto Serif CJK SC",
            "sans-serif", "serif", "monospace"]


def companion_text():
    lines = [
        '<?xml version="1.0"?>',
        '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">',
        "<fontconfig>",
        f"  <description>{FAMILY}: steel bar grade symbols as the last fallback of the "
        "Chinese and the generic families</description>",
    ]
    for family in FAMILIES:
        lines += [
            "  <alias>",
            f"    <family>{family}</family>",
            f"    <default><family>{FAMILY}</family></default>",
            "  </alias>",
        ]
    lines.append("</fontconfig>")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "fonts")
    os.makedirs(folder, exist_ok=True)
    build_font(os.path.join(folder, f"{FAMILY}.TTE"))
    with open(os.path.join(folder, f"{FAMILY}.EUF"), "w", encoding="utf-8", newline="\n") as f:
        f.write(companion_text())


if __name__ == "__main__":
    main()
