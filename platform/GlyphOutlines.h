#pragma once
// Outlines and metrics of single characters of an installed font family,
// read once at a large reference size and kept for the life of the set of
// installed fonts. Small em sizes are made by scaling these outlines, so
// glyphs keep their exact shapes at any zoom.

#include <QPainterPath>
#include <QRawFont>
#include <QString>

class GlyphOutlines {
public:
    // Pixels per em of the outlines and metrics below.
    static constexpr qreal kReferenceSize = 1000.0;

    struct Glyph {
        QPainterPath outline;  // origin on the baseline at the start of the advance, y down
        qreal advance = 0;     // unhinted advance width
        qreal ascent = 0;      // the font's ascent and descent: its line box
        qreal descent = 0;
        QRawFont font;         // the face at the reference size, and the glyph in it:
        quint32 index = 0;     // drawn as text, it shows the outline above
    };

    // Finds a character of the family. False when the family is not
    // installed (no other family stands in for it) or has no glyph for the
    // code; code 0 is never a glyph.
    static bool Find(const QString& family, char16_t code, Glyph& glyph);
};
