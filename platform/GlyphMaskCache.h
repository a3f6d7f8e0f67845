#pragma once
// Pictures of single glyphs as the raster engine fills them, kept so a page
// that is drawn again (a redraw, an edit, a scroll) blends small images in
// place of flattening and rasterising every outline anew.
//
// A picture is made by filling the glyph's outline as a direct fill would:
// with the same linear transform, fill rule, colour and antialiasing, and at
// the same position within a device pixel. Moving an outline by whole pixels
// does not change how it is rasterised, so blending the picture at the
// whole-pixel part of the position gives the pixels a direct fill gives. The
// outline is flattened once for each size on the device, far within a pixel,
// and that polygon filled at every position within a pixel it is drawn at:
// antialiased by GlyphRasteriser, which computes each pixel's coverage as
// the paint engine does at a fraction of its cost, otherwise by a painter.
//
// Screen and image devices only: printing stays vector output.

#include "platform/Graphics.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTransform>

class GlyphMaskCache {
public:
    struct Mask {
        QImage image;     // premultiplied colour, transparent outside the glyph
        QPoint topLeft;   // device pixel of the image's top-left corner
    };

    // The picture of a glyph of a family placed on the page by toPage (from
    // the glyph's reference outline, GlyphOutlines, to page units) on a
    // page that world scales and moves onto the device (no rotation). False
    // when there is no such glyph or when its picture would be too large to
    // be worth keeping: fill the outline then.
    static bool Find(const QString& family, char16_t code, const QTransform& toPage, const QTransform& world,
                     Argb color, Qt::FillRule rule, bool antialias, Mask& mask);

    // Forgets every picture (also done when the installed fonts change or
    // the pictures outgrow their memory budget).
    static void Clear();
};
