"""Glyph outlines under construction.

An Outline collects filled shapes in a local unit (the stave gap, or a unit
box for the abbreviation signs) and maps them into font units. Overlapping
parts are merged at the end, so the glyph fills the same under the even-odd
and the non-zero rule.
"""

import math

from booleanOperations.booleanGlyph import BooleanGlyph
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen

# Emmentaler draws one staff space as 250 of its units.
EMMENTALER_SPACE = 250.0

# Control-point distance of a cubic Bezier quarter circle of radius 1.
_KAPPA = 0.5522847498


class Outline:
    """Shapes drawn in a local unit, scaled by `scale` font units per unit,
    with the local origin at (`dx`, `dy`) in font units."""

    def __init__(self, scale, dx=0.0, dy=0.0):
        self._glyph = BooleanGlyph()
        self._pen = TransformPen(self._glyph.getPen(), (scale, 0, 0, scale, dx, dy))

    # Filled shapes run counter-clockwise (as Emmentaler's outer contours do),
    # holes clockwise.

    def polygon(self, points, hole=False):
        pts = list(points)
        if (_signed_area(pts) < 0) != hole:
            pts.reverse()
        self._pen.moveTo(pts[0])
        for p in pts[1:]:
            self._pen.lineTo(p)
        self._pen.closePath()

    def rect(self, x0, y0, x1, y1, hole=False):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], hole)

    def ellipse(self, cx, cy, rx, ry, hole=False):
        kx, ky = rx * _KAPPA, ry * _KAPPA
        pen = self._pen
        pen.moveTo((cx + rx, cy))
        if hole:
            pen.curveTo((cx + rx, cy - ky), (cx + kx, cy - ry), (cx, cy - ry))
            pen.curveTo((cx - kx, cy - ry), (cx - rx, cy - ky), (cx - rx, cy))
            pen.curveTo((cx - rx, cy + ky), (cx - kx, cy + ry), (cx, cy + ry))
            pen.curveTo((cx + kx, cy + ry), (cx + rx, cy + ky), (cx + rx, cy))
        else:
            pen.curveTo((cx + rx, cy + ky), (cx + kx, cy + ry), (cx, cy + ry))
            pen.curveTo((cx - kx, cy + ry), (cx - rx, cy + ky), (cx - rx, cy))
            pen.curveTo((cx - rx, cy - ky), (cx - kx, cy - ry), (cx, cy - ry))
            pen.curveTo((cx + kx, cy - ry), (cx + rx, cy - ky), (cx + rx, cy))
        pen.closePath()

    def source(self, glyph, scale=1.0, dx=0.0, dy=0.0):
        """Adds an Emmentaler glyph, `scale` local units per staff space,
        with its origin at (dx, dy)."""
        s = scale / EMMENTALER_SPACE
        glyph.draw(TransformPen(self._pen, (s, 0, 0, s, dx, dy)))

    def merged(self):
        """The outline with overlaps removed, as a recording."""
        rec = RecordingPen()
        self._glyph.removeOverlap().draw(rec)
        return rec


def bounds(recording):
    pen = BoundsPen(None)
    recording.replay(pen)
    return pen.bounds


def source_bounds(glyph, scale=1.0):
    """Bounds of an Emmentaler glyph in local units (scale units per space)."""
    pen = BoundsPen(None)
    glyph.draw(pen)
    s = scale / EMMENTALER_SPACE
    x0, y0, x1, y1 = pen.bounds
    return x0 * s, y0 * s, x1 * s, y1 * s


class _FlatPen(BasePen):
    """Collects the points of an outline with its curves sampled."""

    def __init__(self):
        super().__init__(None)
        self.points = []

    def _moveTo(self, p):
        self.points.append(p)

    def _lineTo(self, p):
        self.points.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self._getCurrentPoint()
        for i in range(1, 33):
            t = i / 32.0
            u = 1.0 - t
            self.points.append((
                u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))


def extreme_point(glyph, side, scale=1.0):
    """The leftmost (side < 0) or rightmost (side > 0) point of an
    Emmentaler glyph in local units: where a stem meets a note head."""
    pen = _FlatPen()
    glyph.draw(pen)
    x, y = max(pen.points, key=lambda p: p[0] * side)
    s = scale / EMMENTALER_SPACE
    return x * s, y * s


def regular_polygon(cx, cy, radius, corners, start_deg):
    return [(cx + radius * math.cos(math.radians(start_deg + i * 360.0 / corners)),
             cy + radius * math.sin(math.radians(start_deg + i * 360.0 / corners)))
            for i in range(corners)]


def incircle(triangle):
    """Centre and radius of the circle touching the three sides."""
    (ax, ay), (bx, by), (cx, cy) = triangle
    a = math.dist((bx, by), (cx, cy))
    b = math.dist((ax, ay), (cx, cy))
    c = math.dist((ax, ay), (bx, by))
    p = a + b + c
    centre = ((a * ax + b * bx + c * cx) / p, (a * ay + b * by + c * cy) / p)
    return centre, 2.0 * abs(_signed_area(list(triangle))) / p


def inset(points, centre, inradius, width):
    """The inner edge of a stroke of the given width along a convex polygon
    whose sides all touch the circle of `inradius` round `centre`."""
    k = (inradius - width) / inradius
    cx, cy = centre
    return [(cx + (x - cx) * k, cy + (y - cy) * k) for x, y in points]


def _signed_area(pts):
    a = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        a += x0 * y1 - x1 * y0
    return a / 2.0
