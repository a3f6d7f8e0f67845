#include "platform/GlyphMaskCache.h"

#include "platform/Fonts.h"
#include "platform/GlyphOutlines.h"
#include "platform/GlyphRasteriser.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// Positions within a pixel are told apart to this many steps a pixel: far
// finer than the 1/64 the rasteriser rounds outline points to, so a picture
// inks what a direct fill at the same position inks, yet coarse enough that
// rounding noise in the page transform does not make new pictures.
constexpr int kSubpixel = 65536;
// Larger glyphs (deep zoom) are filled directly: few of them fit a window.
constexpr qint64 kMaxMaskPixels = 256 * 256;
constexpr qint64 kBudgetBytes = 32 * 1024 * 1024;
// Pictures are placed in whole device pixels held in an int, with room for
// their size: a glyph placed farther out (a position no score has) is filled
// directly.
constexpr qreal kMaxDeviceCoordinate = 1 << 30;

bool Placeable(qreal v)
{
    return std::fabs(v) < kMaxDeviceCoordinate;  // false for NaN and infinity
}

// What a glyph's outline on the device depends on: the glyph, the linear
// part of its placement on the page, the page's scale to the device, and
// the fill rule.
struct ShapeKey {
    QString family;
    char16_t code;
    qreal m11, m12, m21, m22;
    qreal sx, sy;
    Qt::FillRule rule;

    bool operator==(const ShapeKey& o) const
    {
        return code == o.code && m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && sx == o.sx
            && sy == o.sy && rule == o.rule && family == o.family;
    }
};

size_t qHash(const ShapeKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.family, k.code, k.m11, k.m12, k.m21, k.m22, k.sx, k.sy, int(k.rule));
}

// A picture: that outline at a position within a pixel, in a colour.
struct Key {
    ShapeKey shape;
    int fx, fy;  // the position within a pixel, in 1/kSubpixel
    Argb color;
    bool antialias;

    bool operator==(const Key& o) const
    {
        return fx == o.fx && fy == o.fy && color == o.color && antialias == o.antialias && shape == o.shape;
    }
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.shape, k.fx, k.fy, k.color, k.antialias);
}

struct Entry {
    QImage image;  // null for a glyph that inks nothing
    QPoint offset;  // of the image's top-left from the whole-pixel position
};

QHash<Key, Entry> g_masks;
qint64 g_bytes = 0;
unsigned g_generation = 0;

// The whole-pixel part of a device coordinate and the rest in 1/kSubpixel.
void Split(qreal v, int& whole, int& steps)
{
    const qreal floor = std::floor(v);
    whole = int(floor);
    steps = int(std::lround((v - floor) * kSubpixel));
    if (steps == kSubpixel) {
        ++whole;
        steps = 0;
    }
}

// A glyph's outline as the device sees it at the origin: scaled onto the
// device and flattened into polygons once, then filled at every position
// within a pixel the glyph is drawn at. A fill of the curves at page scale
// flattens them into segments of an eighth of a pixel on every draw, which
// made most of the cost of a first draw; polygons within kFlatness of a
// pixel of the curves ink what that fill inks.
constexpr qreal kFlatness = 1.0 / 256;
// Flattening keeps a curve within half a unit of its polygon, so it is done
// at this multiple of the device's size.
constexpr qreal kFlatteningScale = 0.5 / kFlatness;

struct Shape {
    bool drawable = false;  // a glyph of the family, small enough for a picture
    QPainterPath polygons;
    GlyphRasteriser::Polygons points;  // the same polygons for the rasteriser
    QRectF box;  // of the polygons
};

QHash<ShapeKey, Shape> g_shapes;

const Shape& ShapeOf(const ShapeKey& key)
{
    auto it = g_shapes.constFind(key);
    if (it != g_shapes.constEnd())
        return *it;
    Shape shape;
    GlyphOutlines::Glyph glyph;
    const QTransform onDevice(key.m11 * key.sx, key.m12 * key.sy, key.m21 * key.sx, key.m22 * key.sy, 0, 0);
    if (GlyphOutlines::Find(key.family, key.code, glyph)) {
        const QRectF box = onDevice.mapRect(glyph.outline.controlPointRect());
        shape.drawable = box.width() * box.height() <= kMaxMaskPixels;  // false for NaN too
    }
    if (shape.drawable) {
        const QTransform back = QTransform::fromScale(1.0 / kFlatteningScale, 1.0 / kFlatteningScale);
        const QTransform up = onDevice * QTransform::fromScale(kFlatteningScale, kFlatteningScale);
        for (const QPolygonF& polygon : glyph.outline.toSubpathPolygons(up)) {
            const QPolygonF onPixels = back.map(polygon);
            shape.polygons.addPolygon(onPixels);
            if (onPixels.isEmpty())
                continue;
            shape.points.points.insert(shape.points.points.end(), onPixels.begin(), onPixels.end());
            shape.points.ends.push_back(int(shape.points.points.size()) - 1);
        }
        shape.polygons.setFillRule(key.rule);
        shape.box = shape.polygons.controlPointRect();
    }
    g_bytes += qint64(shape.polygons.elementCount()) * qint64(sizeof(QPainterPath::Element) + sizeof(QPointF))
        + qint64(sizeof(Shape));
    return *g_shapes.insert(key, shape);
}

bool Render(const Key& key, Entry& entry)
{
    const Shape& shape = ShapeOf(key.shape);
    if (!shape.drawable)
        return false;
    const QPointF at(qreal(key.fx) / kSubpixel, qreal(key.fy) / kSubpixel);
    const QRectF box = shape.box.translated(at);
    if (shape.polygons.isEmpty() || box.isEmpty())
        return true;  // nothing to ink
    if (!Placeable(box.left()) || !Placeable(box.top()) || !Placeable(box.right()) || !Placeable(box.bottom()))
        return false;
    // One pixel spare on each side for antialiasing.
    const int x0 = int(std::floor(box.left())) - 1;
    const int y0 = int(std::floor(box.top())) - 1;
    const int width = int(std::ceil(box.right())) + 1 - x0;
    const int height = int(std::ceil(box.bottom())) + 1 - y0;
    if (qint64(width) * height > kMaxMaskPixels)
        return false;

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    const QPointF offset(at.x() - x0, at.y() - y0);
    if (!key.antialias || !GlyphRasteriser::Fill(shape.points, offset, key.shape.rule, key.color, image)) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, key.antialias);
        painter.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        painter.fillPath(shape.polygons, QBrush(QColor::fromRgba(key.color)));
    }
    entry.image = image;
    entry.offset = QPoint(x0, y0);
    return true;
}
}  // namespace

bool GlyphMaskCache::Find(const QString& family, char16_t code, const QTransform& toPage, const QTransform& world,
                          Argb color, Qt::FillRule rule, bool antialias, Mask& mask)
{
    if (g_generation != Fonts::Generation()) {
        Clear();
        g_generation = Fonts::Generation();
    }
    int x = 0, y = 0;
    Key key{{family, code, toPage.m11(), toPage.m12(), toPage.m21(), toPage.m22(), world.m11(), world.m22(), rule},
            0, 0, color, antialias};
    const QPointF origin = world.map(QPointF(toPage.dx(), toPage.dy()));
    if (!Placeable(origin.x()) || !Placeable(origin.y()))
        return false;
    Split(origin.x(), x, key.fx);
    Split(origin.y(), y, key.fy);

    auto it = g_masks.constFind(key);
    if (it == g_masks.constEnd()) {
        Entry entry;
        if (!Render(key, entry))
            return false;
        const qint64 bytes = entry.image.sizeInBytes() + qint64(sizeof(Entry) + sizeof(Key));
        if (g_bytes + bytes > kBudgetBytes)
            Clear();
        g_bytes += bytes;
        it = g_masks.insert(key, entry);
    }
    mask.image = it->image;
    mask.topLeft = QPoint(x, y) + it->offset;
    return true;
}

void GlyphMaskCache::Clear()
{
    g_masks.clear();
    g_shapes.clear();
    g_bytes = 0;
}
