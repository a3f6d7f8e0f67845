"""The signs of the music fonts and where they sit in the em.

Placement model of the drawing surface, which the metrics are made for: a
sign is drawn in a rectangle of height h with an em of 4.2 h, centred on the
rectangle's centre: the advance width is centred horizontally and the line
box (ascent + descent) vertically. Ascent equals descent here, so the
baseline (font y = 0) lies on the rectangle's centre line and the middle of
the advance on its centre column.

The score code draws each kind of sign in a rectangle whose height and
centre are fixed in stave gaps relative to the stave lines. So every sign is
designed in gaps around the point where it must sit (a note head on its
line, the treble clef's curl on the G line, ...), and that point is placed
at the offset from the rectangle's centre that the drawing rules give.

Note code takes the measured width / 2.4 (/ 3.5 for code 33) as the width of
the drawn head; the measured width is the advance plus MEASURE_PAD em (the
surface's definition), so note advances follow from their head widths.
"""

from collections import namedtuple

from outline import (EMMENTALER_SPACE, Outline, extreme_point, incircle, inset,
                     regular_polygon, source_bounds)

UPM = 1000
EM_PER_HEIGHT = 4.2
# Measured width = advance + MEASURE_PAD * em, as the drawing surface defines it.
MEASURE_PAD = 1.0 / 3.0

Glyph = namedtuple("Glyph", "name code outline advance")


def units_per_gap(rect_height):
    """Font units per stave gap for a sign drawn in a rectangle `rect_height` gaps high."""
    return UPM / (EM_PER_HEIGHT * rect_height)


def advance_for_head(head_width, divisor):
    """The advance whose measured width / divisor is the head width (font units)."""
    return divisor * head_width - MEASURE_PAD * UPM


# --- Stave geometry, in gaps below the stave's top ---------------------------
# The stave is 19 rows high, two rows to a gap; its lines lie on rows 5, 7, 9,
# 11 and 13.
def row(r):
    return r / 2.0


STAVE_HEIGHT = row(19)

# --- Note heads ----------------------------------------------------------------
# A note on stave position p is drawn in a rectangle one gap high whose top is
# a quarter gap above row p: the rectangle's centre lies a quarter gap below
# the note's line.
NOTE_K = units_per_gap(1.0)
NOTE_LINE = 0.25

# Movement heads (33, 75): the small rectangle is 0.75 gap high with its top
# 0.6 gap above the note's line (centre 0.225 gap above it); the palette's
# large one 1.3 gap high with its top one gap above the line (centre 0.35 gap
# above). One offset serves both within a few hundredths of a gap.
MOVE_K = units_per_gap(0.75)
MOVE_LINE_Y = (-0.225 * units_per_gap(0.75) - 0.35 * units_per_gap(1.3)) / 2.0

STEM = 32 / EMMENTALER_SPACE   # stem thickness, as Emmentaler's flags expect
GRACE = 0.65                   # gracenote size relative to a melody note
# Stem lengths from the head's centre, by number of flags.
STEM_LENGTH = {0: 3.5, 1: 3.5, 2: 3.5, 3: 4.25}
GRACE_STEM_UP = 3.3
GRACE_STEM_DOWN = 2.8
LEDGER_OVERHANG = 0.2          # a ledger reaches this far past a gracenote head


def _head(src, name, scale=1.0):
    """Width of a head, and the shift that centres it on the local origin
    (Emmentaler's heads are centred on their baseline already)."""
    x0, _, x1, _ = source_bounds(src[name], scale)
    return x1 - x0, -(x0 + x1) / 2.0


def _stem_down(o, src, head, scale, length, dx):
    """A stem on the head's left edge, down to `length` below its centre."""
    xa, ya = extreme_point(src[head], -1, scale)
    xa += dx
    t = STEM * scale
    o.rect(xa, -length, xa + t, ya)
    return xa + t / 2.0


def _stem_up(o, src, head, scale, length, dx):
    """A stem on the head's right edge, up to `length` above its centre."""
    xa, ya = extreme_point(src[head], 1, scale)
    xa += dx
    t = STEM * scale
    o.rect(xa - t, ya, xa, length)
    return xa - t / 2.0


def melody_note(src, code, name, head, flags=0, stem=True):
    """A stand-alone melody note: stem down on the left, as pipe music has it."""
    width, dx = _head(src, head)
    advance = advance_for_head(width * NOTE_K, 2.4)
    o = Outline(NOTE_K, advance / 2.0, NOTE_K * NOTE_LINE)
    o.source(src[head], 1.0, dx)
    if stem:
        length = STEM_LENGTH[flags]
        xs = _stem_down(o, src, head, 1.0, length, dx)
        if flags:
            o.source(src["flags.d%d" % (flags + 2)], 1.0, xs, -length)
    return Glyph(name, code, o.merged(), advance)


def grace_note(src, code, name, kind):
    """Single gracenotes drawn by a note in a bar (one-gap rectangle)."""
    head, dx = _head(src, "noteheads.s2", GRACE)
    if kind == "single":
        # Stem up with three flags. Its ledger runs from 0.75 m left of the
        # rectangle's centre to 0.25 m right of it (m = measured / 2.4), so the
        # head sits a quarter of m left of the centre, m reaching past it.
        m = head + 2 * LEDGER_OVERHANG
        centre = -0.25 * m
    else:
        m = head
        centre = 0.0
    advance = advance_for_head(m * NOTE_K, 2.4)
    o = Outline(NOTE_K, advance / 2.0 + centre * NOTE_K, NOTE_K * NOTE_LINE)
    o.source(src["noteheads.s2"], GRACE, dx)
    if kind == "single":
        xs = _stem_up(o, src, "noteheads.s2", GRACE, GRACE_STEM_UP, dx)
        o.source(src["flags.u5"], GRACE, xs, GRACE_STEM_UP)
    elif kind == "slashed":  # a further gracenote kind: one flag, crossed
        xs = _stem_up(o, src, "noteheads.s2", GRACE, GRACE_STEM_UP, dx)
        o.source(src["flags.u3"], GRACE, xs, GRACE_STEM_UP)
        o.source(src["flags.ugrace"], GRACE, xs, GRACE_STEM_UP)
    else:  # a small demisemiquaver, stem down
        xs = _stem_down(o, src, "noteheads.s2", GRACE, GRACE_STEM_DOWN, dx)
        o.source(src["flags.d5"], GRACE, xs, -GRACE_STEM_DOWN)
    return Glyph(name, code, o.merged(), advance)


def movement_head(src, code, name, divisor):
    """A gracenote head of a movement; the movement draws stems and beams."""
    width, dx = _head(src, "noteheads.s2", GRACE)
    advance = advance_for_head(width * MOVE_K, divisor)
    o = Outline(MOVE_K, advance / 2.0, MOVE_LINE_Y)
    o.source(src["noteheads.s2"], GRACE, dx)
    return Glyph(name, code, o.merged(), advance)


# --- Stave symbols -------------------------------------------------------------
SIDE = 0.15  # side bearing of the stave symbols, in gaps


def _symbol(src, code, name, source, rect_height, above, shift=0.0, centre_y=None, scale=1.0):
    """An Emmentaler sign, `scale` gaps to its staff space, drawn in a
    rectangle `rect_height` gaps high; its reference point (its origin, or
    `centre_y` spaces above it) must lie `above` gaps above the rectangle's
    centre; `shift` moves the ink right of the rectangle's centre."""
    k = units_per_gap(rect_height)
    x0, y0, x1, y1 = source_bounds(src[source], scale)
    advance = (x1 - x0 + 2 * SIDE) * k
    o = Outline(k, advance / 2.0 + shift * k, above * k)
    dy = 0.0 if centre_y is None else -centre_y * scale
    o.source(src[source], scale, -(x0 + x1) / 2.0, dy)
    return Glyph(name, code, o.merged(), advance)


# Clef: rectangle from 4 rows below the stave top, 0.7 stave high, so its own
# gap is 0.7 gap; the glyph's rectangle starts offset x gap / 2.1 lower and
# is one (clef) gap high.
CLEF_GAP = 0.7


def _clef_rect_centre(offset):
    return row(4) + offset * CLEF_GAP / 2.1 + CLEF_GAP / 2.0


# Key signature: rectangle at the stave top, 1.7 stave high (its gap 1.7
# gaps); sharps 0.65 of that gap high, the first from 2 gaps / 1.9 + gap / 5,
# the second from 4 gaps / 1.9. One glyph serves both; its offset is the mean
# of the two it would need (F line, C space).
KEY_GAP = 2 * 1.7 * STAVE_HEIGHT / 19
SHARP_HEIGHT = 0.65 * KEY_GAP
SHARP_FIRST = 2 * KEY_GAP / 1.9 + KEY_GAP / 5 + SHARP_HEIGHT / 2
SHARP_SECOND = 4 * KEY_GAP / 1.9 + SHARP_HEIGHT / 2
SHARP_ABOVE = ((SHARP_FIRST - row(5)) + (SHARP_SECOND - row(8))) / 2.0

# Time signature with its stave: glyphs gap / 1.8 high from row 7 (numerator)
# or row 11 (denominator) plus a quarter gap; the digits fill the upper and
# lower halves of the stave. The sign (common, cut) is 1.2 times as high,
# e / 2.5 lower, and centred on the middle line.
DIGIT_HEIGHT = 1 / 1.8
DIGIT_CENTRE = row(7) + 0.25 + DIGIT_HEIGHT / 2
SIGN_HEIGHT = 1.2 * DIGIT_HEIGHT
SIGN_CENTRE = row(7) + 0.25 + DIGIT_HEIGHT / 2.5 + SIGN_HEIGHT / 2

DIGIT_NAMES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def stave_symbols(src):
    glyphs = [
        # Emmentaler's clefs have their origin on the line they name.
        _symbol(src, 48, "clef.treble", "clefs.G", CLEF_GAP, _clef_rect_centre(9) - row(11),
                shift=0.1),
        # (The bass clef's rectangle is also moved right by a tenth of its width.)
        _symbol(src, 204, "clef.bass", "clefs.F", CLEF_GAP, _clef_rect_centre(2) - row(7)),
        # Slightly small, so that the two sharps stand clear of each other
        # in the narrow key signature.
        _symbol(src, 64, "sharp", "accidentals.sharp", SHARP_HEIGHT, SHARP_ABOVE, scale=0.9),
        _symbol(src, 47, "time.common", "timesig.C44", SIGN_HEIGHT, SIGN_CENTRE - row(9)),
        _symbol(src, 46, "time.cut", "timesig.C22", SIGN_HEIGHT, SIGN_CENTRE - row(9)),
    ]
    for d, digit in enumerate(DIGIT_NAMES):
        # Emmentaler digits stand two spaces high on their baseline.
        glyphs.append(_symbol(src, 49 + d, "time." + digit, digit, DIGIT_HEIGHT,
                              DIGIT_CENTRE - (row(5) + row(9)) / 2, centre_y=1.0))
    return glyphs


# --- Abbreviation signs ------------------------------------------------------------
# Thirteen plain shapes, drawn in a unit box, that stay distinct when small.
# In the music face the box hangs from the top of the sign's rectangle (the
# rectangle's top edge is the line the sign is placed by); in the text face
# it stands on the baseline.
ABBREVIATION_CODES = [0x0178] + list(range(0x00A0, 0x00AC))
ABBREVIATION_SIZE = 0.55   # em
ABBREVIATION_SIDE = 0.08   # em
STROKE = 0.16              # of the box


def _triangle(o, up, hole_too):
    pts = [(0, 0.06), (1, 0.06), (0.5, 0.96)] if up else [(0, 0.94), (1, 0.94), (0.5, 0.04)]
    o.polygon(pts)
    if hole_too:
        centre, r = incircle(pts)
        o.polygon(inset(pts, centre, r, STROKE), hole=True)


def _diamond(o, hole_too):
    pts = [(0.5, 0), (1, 0.5), (0.5, 1), (0, 0.5)]
    o.polygon(pts)
    if hole_too:
        o.polygon(inset(pts, (0.5, 0.5), 0.5 ** 1.5, STROKE), hole=True)


def _abbreviation_shapes():
    def disc(o):
        o.ellipse(0.5, 0.5, 0.5, 0.5)

    def ring(o):
        o.ellipse(0.5, 0.5, 0.5, 0.5)
        o.ellipse(0.5, 0.5, 0.5 - STROKE, 0.5 - STROKE, hole=True)

    def hourglass(o):
        o.polygon([(0, 0), (1, 0), (0.58, 0.5), (1, 1), (0, 1), (0.42, 0.5)])

    def frame(o):
        o.rect(0, 0, 1, 1)
        o.rect(STROKE, STROKE, 1 - STROKE, 1 - STROKE, hole=True)

    def star(o):
        pts = []
        outer = regular_polygon(0.5, 0.46, 0.54, 5, 90)
        inner = regular_polygon(0.5, 0.46, 0.22, 5, 126)
        for a, b in zip(outer, inner):
            pts += [a, b]
        o.polygon(pts)

    def plus(o):
        h = 0.11
        o.rect(0.5 - h, 0.0, 0.5 + h, 1.0)
        o.rect(0.0, 0.5 - h, 1.0, 0.5 + h)

    def cross(o):
        h = 0.11 * 2 ** 0.5
        o.polygon([(0, h), (h, 0), (1, 1 - h), (1 - h, 1)])
        o.polygon([(1 - h, 0), (1, h), (h, 1), (0, 1 - h)])

    return [disc, ring, hourglass, frame,
            lambda o: _triangle(o, True, False), lambda o: _triangle(o, True, True),
            lambda o: _diamond(o, False), lambda o: _diamond(o, True),
            star, plus, cross,
            lambda o: _triangle(o, False, False), lambda o: _triangle(o, False, True)]


def abbreviation_signs(for_text):
    size = ABBREVIATION_SIZE * UPM
    side = ABBREVIATION_SIDE * UPM
    advance = size + 2 * side
    if for_text:
        bottom = 0.0
    else:
        bottom = UPM / EM_PER_HEIGHT / 2.0 - size
    glyphs = []
    for code, draw in zip(ABBREVIATION_CODES, _abbreviation_shapes()):
        o = Outline(size, side, bottom)
        draw(o)
        glyphs.append(Glyph("abbreviation.%04X" % code, code, o.merged(), advance))
    return glyphs


# --- The faces ------------------------------------------------------------------------
def music_glyphs(src):
    glyphs = [
        melody_note(src, 36, "note.semibreve", "noteheads.s0", stem=False),
        melody_note(src, 37, "note.minim", "noteheads.s1"),
        melody_note(src, 38, "note.crotchet", "noteheads.s2"),
        melody_note(src, 39, "note.quaver", "noteheads.s2", flags=1),
        melody_note(src, 40, "note.semiquaver", "noteheads.s2", flags=2),
        melody_note(src, 41, "note.demisemiquaver", "noteheads.s2", flags=3),
        melody_note(src, 34, "note.head", "noteheads.s2", stem=False),
        grace_note(src, 43, "grace.single", "single"),
        grace_note(src, 74, "grace.slashed", "slashed"),
        grace_note(src, 120, "grace.demisemiquaver", "down"),
        movement_head(src, 33, "grace.movement", 3.5),
        movement_head(src, 75, "grace.movement.single", 2.4),
    ]
    return glyphs + stave_symbols(src) + abbreviation_signs(for_text=False)


def text_glyphs():
    return abbreviation_signs(for_text=True)
