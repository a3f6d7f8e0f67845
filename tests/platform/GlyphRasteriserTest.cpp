#include "platform/GlyphRasteriser.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// A polygon filled by the rasteriser and by a painter into transparent
// images: the pictures agree to a level of 255 at every pixel.
int WorstDifference(const GlyphRasteriser::Polygons& polygons, QPointF offset, Qt::FillRule rule, Argb color)
{
    QImage ours(24, 24, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::transparent);
    EXPECT_TRUE(GlyphRasteriser::Fill(polygons, offset, rule, color, ours));
    QImage theirs(24, 24, QImage::Format_ARGB32_Premultiplied);
    theirs.fill(Qt::transparent);
    QPainterPath path;
    path.setFillRule(rule);
    size_t first = 0;
    for (int end : polygons.ends) {
        path.addPolygon(QPolygonF(QList<QPointF>(polygons.points.begin() + first, polygons.points.begin() + end + 1)));
        path.closeSubpath();
        first = size_t(end) + 1;
    }
    QPainter painter(&theirs);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    painter.fillPath(path, QColor::fromRgba(color));
    painter.end();
    int worst = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    }
    return worst;
}

GlyphRasteriser::Polygons Square(QPointF at, qreal side, bool turnedBack)
{
    GlyphRasteriser::Polygons square;
    QPointF corners[] = {at, at + QPointF(side, 0), at + QPointF(side, side), at + QPointF(0, side)};
    if (turnedBack)
        std::swap(corners[1], corners[3]);
    square.points.assign(std::begin(corners), std::end(corners));
    square.ends = {3};
    return square;
}
}  // namespace

// Pictures of glyphs are filled by the rasteriser where the painter filled
// them before: edges at any position within a pixel, both turns of an
// outline, a slanted edge, a hole and both fill rules come out as the
// painter fills them.
TEST(GlyphRasteriser, FillsPolygonsAsThePainterFillsThem)
{
    GlyphRasteriser::Polygons slanted;
    slanted.points = {{2.3, 3.1}, {17.9, 5.7}, {9.4, 19.2}};
    slanted.ends = {2};
    GlyphRasteriser::Polygons framed = Square({2.2, 2.7}, 16.0, false);
    const GlyphRasteriser::Polygons hole = Square({6.6, 7.1}, 6.5, true);
    framed.points.insert(framed.points.end(), hole.points.begin(), hole.points.end());
    framed.ends.push_back(7);
    // Two squares over each other: the alternate rule leaves where they meet empty.
    GlyphRasteriser::Polygons crossing = Square({2.5, 2.5}, 10.0, false);
    crossing.points.insert(crossing.points.end(), {{8.25, 8.75}, {19.5, 8.75}, {19.5, 19.5}, {8.25, 19.5}});
    crossing.ends.push_back(7);

    const struct {
        const char* what;
        GlyphRasteriser::Polygons polygons;
    } cases[] = {
        {"square", Square({3.3, 4.6}, 11.7, false)},
        {"square turned back", Square({3.3, 4.6}, 11.7, true)},
        {"slanted", slanted},
        {"with a hole", framed},
        {"crossing", crossing},
    };
    for (const auto& c : cases) {
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            for (QPointF offset : {QPointF(0, 0), QPointF(0.37, 0.81), QPointF(1.013, 0.5)}) {
                for (Argb color : {Argb(0xFF000000), Argb(0xFF203040), Argb(0x80FF0000)})
                    EXPECT_LE(WorstDifference(c.polygons, offset, rule, color), 1)
                        << c.what << " " << int(rule) << " " << offset.x() << "," << offset.y() << " " << color;
            }
        }
    }
}

// Points past what an outline numbers are left to the painter.
TEST(GlyphRasteriser, RefusesMorePointsThanItNumbers)
{
    GlyphRasteriser::Polygons many;
    for (int i = 0; i < 40000; ++i)
        many.points.push_back({10.0 + 5.0 * std::cos(i * 0.0001), 10.0 + 5.0 * std::sin(i * 0.0001)});
    many.ends = {39999};
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    EXPECT_FALSE(GlyphRasteriser::Fill(many, {}, Qt::OddEvenFill, 0xFF000000, image));
    many.points.resize(400);
    many.ends = {399};
    EXPECT_TRUE(GlyphRasteriser::Fill(many, {}, Qt::OddEvenFill, 0xFF000000, image));
}
