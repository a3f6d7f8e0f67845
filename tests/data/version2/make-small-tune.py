#!/usr/bin/env python3
"""Writes small-tune.tqa, a version-2 score built byte by byte from the record
layouts of the version-2 format, not by the program's own code: a header with
three header texts, two bars of one line with five notes and a beam group,
one part and one tie. Every value is chosen so that the reader's fix-ups
show (margins moved, alignment and style of old texts, sequences renumbered,
record versions 1 without their trailing double).

The object tags follow the archive's shared index: each new class and each
new object takes the next index from 1. Classes here: CBar 1, CNote 3,
CNoteGroup 7, CPart 12, CTie 14.

Run it again only when the fixture has to change; the file is committed.
"""
import os
import struct

out = bytearray()


def i32(v):
    out.extend(struct.pack("<i", v))


def u16(v):
    out.extend(struct.pack("<H", v))


def f64(v):
    out.extend(struct.pack("<d", v))


def narrow(s):
    """A narrow string: a length byte, then Windows-1252 bytes."""
    data = s.encode("cp1252")
    assert len(data) < 0xFF
    out.append(len(data))
    out.extend(data)


def count(n):
    u16(n)


def new_class(name):
    u16(0xFFFF)
    u16(1)  # schema
    u16(len(name))
    out.extend(name.encode("ascii"))


def old_class(index):
    u16(0x8000 | index)


def text(left, top, right, bottom, points, face, words, alignment, word3, style):
    for v in (left, top, right, bottom):
        i32(v)
    f64(points)
    i32(1)  # word1
    i32(0)  # word2
    narrow(face)
    narrow(words)
    i32(alignment)
    i32(word3)
    i32(style)
    i32(0)  # word4


def note(ident, sequence, pitch, type_id, x, dot_cut, record_version, weighting=None):
    for v in (ident, sequence, pitch, type_id, x, dot_cut, record_version, 0, 0, 0):
        i32(v)
    if record_version >= 2:
        f64(weighting)


def bar_head(x, y, width, height, font_base, end_line, start_line, line, bar_in_line, record_version, scale=None):
    for v in (x, y, width, height):
        i32(v)
    f64(font_base)
    i32(3)  # reserved1
    i32(4)  # reserved2
    i32(end_line)  # the closing line comes before the opening one
    i32(start_line)
    i32(line)
    i32(bar_in_line)
    i32(1)  # active
    i32(record_version)
    i32(0)
    i32(0)
    i32(0)  # reserved3 to reserved5
    if record_version > 1:
        f64(scale)


# ---- Header --------------------------------------------------------------
f64(8.5)    # page width
f64(11.0)   # page height
f64(0.75)   # left margin
f64(0.6)    # right margin
f64(0.8)    # top margin
f64(0.7)    # bottom margin
f64(1.1)    # title height
i32(4)      # bars per line
i32(10)     # lines per page
i32(2)      # next line
i32(3)      # next bar in line
f64(2.5)    # reserved value
i32(0)      # layout style
narrow("&")  # time signature: six-eight
i32(1)      # group id counter
i32(5)      # note id counter
i32(3)      # version
i32(120)    # extra value (read from version 3 on)
i32(0)      # option flag
i32(7)      # stored word
text(500, 300, 8000, 900, 18.0, "Times New Roman", "The Brown Haired Maiden", 1, 5, 1)
text(500, 900, 2500, 1200, 12.0, "Arial", "Jig", 4, 0, 2)
text(6000, 900, 8000, 1200, 12.0, "Arial", "Trad.", 3, 0, 5)

# ---- Bars ----------------------------------------------------------------
count(2)
new_class("CBar")                     # class 1, bar object 2
bar_head(500, 1900, 1800, 990, 82.0, 1, 12, 1, 1, 2, 1.25)
count(3)
new_class("CNote")                    # class 3, note object 4
note(1, 9, 20, 2, 300, 0, 2, 1.0)     # Low A crotchet
old_class(3)                          # note object 5
note(2, 1, 20, 3, 800, 1, 2, 0.8)     # dotted Low A quaver, weighted
old_class(3)                          # note object 6
note(3, 1, 23, 3, 1200, 0, 1)         # D quaver of the older record
count(1)
new_class("CNoteGroup")               # class 7, group object 8
for v in (2, 23, 20, 1200, 800, 1, 1, 1, 0, 1, 0, 0, 0):
    i32(v)  # count, pitches, x extent, id, link id, flag, reserved1 to reserved5
count(2)
i32(2)
i32(3)

old_class(1)                          # bar object 9
bar_head(2300, 1900, 1800, 990, 82.0, 2, 11, 1, 2, 1)
count(2)
old_class(3)                          # note object 10
note(4, 3, 20, 2, 300, 0, 2, 1.0)     # Low A crotchet, tied from the first bar
old_class(3)                          # note object 11
note(5, 2, 26, 30, 100, 0, 2, 1.0)    # High G gracenote
count(0)

# ---- Parts ---------------------------------------------------------------
count(1)
new_class("CPart")                    # class 12, part object 13
for v in (1, 0, 1, 0, 2, 2, 2, 0, 1):
    i32(v)  # number, old shape, repeat at end, old ending, bars, kind, shape, endings, note id

# ---- Ties ----------------------------------------------------------------
count(1)
new_class("CTie")                     # class 14, tie object 15
for v in (1, 0, 4, 0, 1, 0, 0, 0):
    i32(v)  # first, middle, last, kind, flag, reserved1 to reserved3

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "small-tune.tqa"), "wb") as f:
    f.write(out)
