#!/usr/bin/env python3
"""Writes two tiny fonts with exactly known metrics for the platform tests:
FixtureFace.ttf (family "Tvq Fixture Face") and FolderFace.ttf (family
"Tvq Folder Face", only ever installed by the folder registration test).
Both have 1000 units per em, ascent 800 and descent 200 in every metrics
table, and the same glyphs:

  'A' (U+0041): advance 600, a filled rectangle from x 100 to 500, y 0 to 700
  'B' (U+0042): advance 400, an empty advance (no outline)

Run it again only when the fixture has to change; the TTF is committed.
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FONTS = {"FixtureFace.ttf": "Tvq Fixture Face", "FolderFace.ttf": "Tvq Folder Face"}


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def build(file_name, family):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A", "B"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B"})
    fb.setupGlyf({".notdef": empty(), "A": box(100, 0, 500, 700), "B": empty()})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (600, 100), "B": (400, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=0)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0,
                usWinAscent=800, usWinDescent=200, fsSelection=0x40)
    fb.setupPost()
    fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), file_name))


def main():
    for file_name, family in FONTS.items():
        build(file_name, family)


if __name__ == "__main__":
    main()
