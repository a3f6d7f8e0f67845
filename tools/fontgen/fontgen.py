#!/usr/bin/env python3
"""Builds the music fonts of the program from the Emmentaler outlines.

  fontgen.py --source emmentaler-20.otf --out DIR

writes DIR/Brevand_TalvaskerrPro4.otf (every musical sign of a score, one
character each) and DIR/Brevand.otf (the abbreviation signs for text
controls). Both are derived from Emmentaler (SIL OFL 1.1) under names of
their own, as the licence's reserved font names require.
"""

import argparse
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs  # noqa: E402
from outline import bounds  # noqa: E402

VERSION = "Version 1.000"
COPYRIGHT = ("Copyright (c) 1996-2017 The LilyPond authors, with Reserved Font Names "
             "\"Emmentaler\" and \"Feta\"; derived glyphs Copyright (c) Brevand Software Ltd.")
LICENSE = "This Font Software is licensed under the SIL Open Font License, Version 1.1."

# Every code a score draws with the music face; the build fails if one is
# missing or has no outline.
MUSIC_CODES = ([33, 34] + list(range(36, 42)) + [43, 74, 75, 120, 46, 47, 48, 204, 64]
               + list(range(49, 59)) + glyphs.ABBREVIATION_CODES)


def build_font(path, family, glyph_list, ascent, descent):
    names = [".notdef"] + [g.name for g in glyph_list]
    fb = FontBuilder(glyphs.UPM, isTTF=False)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({g.code: g.name for g in glyph_list})

    notdef_width = 600
    charstrings = {".notdef": _notdef(notdef_width, ascent)}
    metrics = {".notdef": (notdef_width, 50)}
    for g in glyph_list:
        advance = int(round(g.advance))
        pen = T2CharStringPen(advance, None)
        g.outline.replay(pen)
        charstrings[g.name] = pen.getCharString()
        x0 = bounds(g.outline)[0]
        metrics[g.name] = (advance, int(round(x0)))

    ps_name = family.replace(" ", "")
    fb.setupCFF(ps_name, {"FullName": family, "FamilyName": family, "Weight": "Regular",
                          "version": "1.000", "Notice": COPYRIGHT},
                charstrings, {})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    fb.setupNameTable({
        "copyright": COPYRIGHT,
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": family + " " + VERSION,
        "fullName": family,
        "version": VERSION,
        "psName": ps_name,
        "licenseDescription": LICENSE,
    })
    # The same ascent and descent in every table, so that every renderer
    # finds the same line box.
    fb.setupOS2(version=4, sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent,
                fsSelection=(1 << 6) | (1 << 7),  # regular, use typographic metrics
                achVendID="BRVD", fsType=0,
                usFirstCharIndex=min(g.code for g in glyph_list),
                usLastCharIndex=max(g.code for g in glyph_list))
    fb.setupPost()
    fb.save(path)


def _notdef(width, height):
    pen = T2CharStringPen(width, None)
    for (x0, y0, x1, y1), clockwise in (((50, 0, width - 50, height), False),
                                        ((100, 50, width - 100, height - 50), True)):
        pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        if clockwise:
            pts.reverse()
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.getCharString()


def check_codes(path, codes):
    """Fails unless every code maps to a glyph with ink."""
    font = TTFont(path)
    cmap = font.getBestCmap()
    glyph_set = font.getGlyphSet()
    bad = []
    for code in codes:
        name = cmap.get(code)
        if name is None:
            bad.append("%d (no glyph)" % code)
            continue
        pen = BoundsPen(glyph_set)
        glyph_set[name].draw(pen)
        if pen.bounds is None:
            bad.append("%d (empty)" % code)
    if bad:
        raise SystemExit("%s: missing signs: %s" % (path, ", ".join(bad)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the Emmentaler OpenType font")
    parser.add_argument("--out", required=True, help="folder for the generated fonts")
    args = parser.parse_args()

    src = TTFont(args.source).getGlyphSet()
    os.makedirs(args.out, exist_ok=True)

    music = os.path.join(args.out, "Brevand_TalvaskerrPro4.otf")
    # Ascent = descent: the baseline lies on the centre of the line box.
    build_font(music, "Brevand_TalvaskerrPro4", glyphs.music_glyphs(src), 1000, 1000)
    check_codes(music, MUSIC_CODES)

    text = os.path.join(args.out, "Brevand.otf")
    build_font(text, "Brevand", glyphs.text_glyphs(), 800, 200)
    check_codes(text, glyphs.ABBREVIATION_CODES)


if __name__ == "__main__":
    main()
