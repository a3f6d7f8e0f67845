#pragma once
// Fills the flattened outline of a glyph into its picture: antialiased, by
// FreeType's coverage rasteriser, which computes the area of every pixel the
// outline covers as the paint engine's own rasteriser does, on the same
// 1/64-pixel grid, in a fraction of the time the paint engine takes per
// glyph (most of a first draw at a new zoom).

#include "platform/Graphics.h"

#include <QImage>
#include <QPointF>

#include <vector>

class GlyphRasteriser {
public:
    // Closed polygons in device pixels: the points of all of them in turn,
    // and the index of each one's last point.
    struct Polygons {
        std::vector<QPointF> points;
        std::vector<int> ends;
    };

    // Fills the polygons, moved by offset, in a colour into a transparent
    // premultiplied image, with the fill rule. False when the rasteriser
    // cannot take them (more points than it numbers, no rasteriser) or
    // fails: clear the image and fill them with a painter then.
    static bool Fill(const Polygons& polygons, QPointF offset, Qt::FillRule rule, Argb color, QImage& image);
};
