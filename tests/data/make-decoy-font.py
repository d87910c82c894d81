#!/usr/bin/python3
"""Writes DecoySymbols.ttf: a font that, like some fonts installed on users' desktops,
has glyphs of its own at U+E000-U+E003 (solid squares and diamonds). The tests use it to
check that the grade symbols always come from the bundled font.

Run by hand (needs fontTools: apt-get install python3-fonttools); the output is committed.

    tests/data/make-decoy-font.py [OUTPUT_FOLDER]
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "DecoySymbols"
EM = 1000


def polygon(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()
    return pen.glyph()


def build(path):
    square = [(100, -100), (100, 800), (900, 800), (900, -100)]  # clockwise
    diamond = [(500, -100), (100, 350), (500, 800), (900, 350)]
    glyphs = {
        ".notdef": polygon([(100, 0), (100, 700), (800, 700), (800, 0)]),
        "uniE000": polygon(square),
        "uniE001": polygon(diamond),
        "uniE002": polygon(diamond),
        "uniE003": polygon(square),
    }
    order = list(glyphs)
    fb = FontBuilder(EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0xE000 + i: name for i, name in enumerate(order[1:])})
    fb.setupGlyf(glyphs)
    metrics = {}
    for name in order:
        glyphs[name].recalcBounds(fb.font["glyf"])
        metrics[name] = (EM, glyphs[name].xMin)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    head = fb.font["head"]
    head.created = head.modified = 3786825600
    fb.save(path)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    build(os.path.join(folder, "DecoySymbols.ttf"))
