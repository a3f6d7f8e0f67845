#include "platform/Graphics.h"

#include "platform/Fonts.h"
#include "platform/GlyphMaskCache.h"
#include "platform/GlyphOutlines.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Text is laid out at this pixel size and scaled to its em in inches, so
// its metrics do not depend on hinting at small sizes.
constexpr qreal kTextReferenceSize = GlyphOutlines::kReferenceSize;

// Threshold of cell (x, y) in the 8 x 8 ordered-dither (Bayer) matrix, 0..63.
int DitherThreshold(int x, int y)
{
    int value = 0;
    for (int bit = 0; bit < 3; ++bit) {
        const int xb = (x >> bit) & 1;
        const int yb = (y >> bit) & 1;
        value = value * 4 + 2 * (xb ^ yb) + yb;
    }
    return value;
}

QImage HatchPattern(HatchStyle style, Argb fore, Argb back)
{
    int foregroundCells = 13;  // Percent20: 13 of 64 pixels
    switch (style) {
    case HatchStyle::Percent20:
        foregroundCells = 13;
        break;
    }
    QImage pattern(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, DitherThreshold(x, y) < foregroundCells ? fore : back);
    return pattern;
}

QFont ReferenceFont(const QFont& font)
{
    QFont f(font);
    QString family = Fonts::InstalledName(font.family());
    if (family.isEmpty())
        family = Fonts::GenericSansSerif();
    f.setFamily(family);
    f.setPixelSize(int(kTextReferenceSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int QtAlign(TextAlign horizontal, TextAlign vertical)
{
    int flags = 0;
    switch (horizontal) {
    case TextAlign::Near: flags |= Qt::AlignLeft; break;
    case TextAlign::Center: flags |= Qt::AlignHCenter; break;
    case TextAlign::Far: flags |= Qt::AlignRight; break;
    }
    switch (vertical) {
    case TextAlign::Near: flags |= Qt::AlignTop; break;
    case TextAlign::Center: flags |= Qt::AlignVCenter; break;
    case TextAlign::Far: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

bool Positive(float v)
{
    return v > 0.0f && std::isfinite(v);
}
}  // namespace

Graphics::Graphics(QPainter* painter, float dpiX, float dpiY, int mode)
    : m_painter(painter),
      m_dpiX(Positive(dpiX) ? dpiX : 96.0f),
      m_dpiY(Positive(dpiY) ? dpiY : 96.0f),
      m_mode(mode)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setClipping(false);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    applyTransform();
}

Graphics::~Graphics()
{
    if (!m_painter)
        return;
    while (!m_saved.empty())
        Restore();
    m_painter->restore();
}

// ---- transform ----

QTransform Graphics::PageToDeviceTransform() const
{
    const qreal sx = qreal(m_pageScale) * m_dpiX;
    const qreal sy = qreal(m_pageScale) * m_dpiY;
    return QTransform(sx, 0, 0, sy, m_originX * sx, m_originY * sy);
}

void Graphics::applyTransform()
{
    if (m_painter)
        m_painter->setWorldTransform(PageToDeviceTransform());
}

void Graphics::SetPageScale(float scale)
{
    if (!Positive(scale))
        return;
    m_pageScale = scale;
    applyTransform();
}

void Graphics::TranslateTransform(double dx, double dy)
{
    m_originX += dx;
    m_originY += dy;
    applyTransform();
}

void Graphics::ResetTransform()
{
    m_originX = 0.0;
    m_originY = 0.0;
    applyTransform();
}

float Graphics::PixelSizeInInches() const
{
    return 1.0f / (m_pageScale * m_dpiX);
}

PointF Graphics::DeviceToPage(QPointF device) const
{
    const QPointF p = PageToDeviceTransform().inverted().map(device);
    return {float(p.x()), float(p.y())};
}

QPointF Graphics::PageToDevice(PointF page) const
{
    return PageToDeviceTransform().map(page.toQt());
}

void Graphics::SetSmoothingMode(SmoothingMode mode)
{
    m_smoothing = mode;
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing,
                                 mode == SmoothingMode::HighQuality || mode == SmoothingMode::AntiAlias);
}

// ---- clip ----

QRectF Graphics::deviceBounds() const
{
    const QPaintDevice* device = m_painter ? m_painter->device() : nullptr;
    if (!device)
        return {};
    return QRectF(0, 0, device->width(), device->height());
}

void Graphics::applyClip()
{
    if (!m_painter)
        return;
    if (!m_hasClip) {
        m_painter->setClipping(false);
        return;
    }
    // The painter keeps a clip where it lands on the device, as we do.
    const QTransform world = m_painter->worldTransform();
    m_painter->resetTransform();
    m_painter->setClipRect(m_clipDevice, Qt::ReplaceClip);
    m_painter->setWorldTransform(world);
}

void Graphics::SetClip(const RectF& r)
{
    m_clipDevice = PageToDeviceTransform().mapRect(r.toQt()).normalized();
    m_hasClip = true;
    applyClip();
}

void Graphics::IntersectClip(const RectF& r)
{
    if (!m_hasClip) {
        SetClip(r);
        return;
    }
    m_clipDevice = m_clipDevice.intersected(PageToDeviceTransform().mapRect(r.toQt()).normalized());
    applyClip();
}

void Graphics::ResetClip()
{
    m_hasClip = false;
    m_clipDevice = QRectF();
    applyClip();
}

RectF Graphics::GetClipBounds() const
{
    QRectF visible = deviceBounds();
    if (m_hasClip)
        visible = visible.intersected(m_clipDevice);
    return RectF::fromQt(PageToDeviceTransform().inverted().mapRect(visible));
}

bool Graphics::IsVisible(const RectF& r) const
{
    if (r.isEmpty())
        return false;
    QRectF visible = deviceBounds();
    if (m_hasClip)
        visible = visible.intersected(m_clipDevice);
    return PageToDeviceTransform().mapRect(r.toQt()).intersects(visible);
}

// ---- pens and brushes ----

float Graphics::minPenWidth() const
{
    return std::max(1.0f / (m_pageScale * m_dpiX), 1.0f / (m_pageScale * m_dpiY));
}

QPen Graphics::qtPen(const Pen& pen) const
{
    QPen p(QColor::fromRgba(pen.color));
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    if (pen.width > minPenWidth() && std::isfinite(pen.width)) {
        p.setWidthF(pen.width);
    } else {
        // A one-pixel line drawn as such: a thinner one would come out grey.
        p.setCosmetic(true);
        p.setWidthF(1.0);
    }
    switch (pen.dash) {
    case DashStyle::Solid: break;
    case DashStyle::Dash: p.setDashPattern({3, 1}); break;
    case DashStyle::Dot: p.setDashPattern({1, 1}); break;
    case DashStyle::DashDot: p.setDashPattern({3, 1, 1, 1}); break;
    }
    return p;
}

void Graphics::strokePath(const Pen& pen, const QPainterPath& path)
{
    if (!m_painter)
        return;
    const QPen qt = qtPen(pen);
    if (qt.style() == Qt::SolidLine || qt.isCosmetic()) {
        m_painter->strokePath(path, qt);
        return;
    }
    // The painter lays dashes out from where its clip cuts the path, so a
    // repaint of part of a dashed frame would shift its dashes: the dashes
    // are laid out from the path's start and filled.
    QPainterPathStroker stroker(qt);
    m_painter->fillPath(stroker.createStroke(path), qt.brush());
}

void Graphics::fillPath(const Brush& brush, const QPainterPath& path)
{
    if (!m_painter)
        return;
    if (brush.kind == Brush::Solid) {
        m_painter->fillPath(path, QBrush(QColor::fromRgba(brush.color)));
        return;
    }
    // A hatch is a device-pixel pattern: fill in device coordinates so the
    // texture is neither scaled nor moved by the page transform.
    const QTransform world = m_painter->worldTransform();
    const QPainterPath device = world.map(path);
    m_painter->resetTransform();
    m_painter->fillPath(device, QBrush(HatchPattern(brush.hatch, brush.color, brush.background)));
    m_painter->setWorldTransform(world);
}

// ---- drawing ----

// A one-pixel line along a device row or column, not antialiased, inks the
// pixels whose centres its ends span, in the row or column holding it: one
// rectangle fill, where the line stroker would blend them a pixel at a time.
bool Graphics::fillPixelLine(const Pen& pen, PointF a, PointF b)
{
    if (!m_painter || m_mode == Printing || pen.dash != DashStyle::Solid || qAlpha(pen.color) != 255
        || (pen.width > minPenWidth() && std::isfinite(pen.width))
        || m_painter->testRenderHint(QPainter::Antialiasing) || (a.x != b.x && a.y != b.y))
        return false;
    const QPaintEngine* engine = m_painter->paintEngine();
    const QTransform world = m_painter->worldTransform();
    if (!engine || engine->type() != QPaintEngine::Raster || m_painter->viewTransformEnabled()
        || world.type() > QTransform::TxScale
        || m_painter->compositionMode() != QPainter::CompositionMode_SourceOver || m_painter->opacity() != 1.0)
        return false;
    const QPointF p = world.map(a.toQt());
    const QPointF q = world.map(b.toQt());
    const bool horizontal = a.y == b.y;
    const qreal from = horizontal ? std::min(p.x(), q.x()) : std::min(p.y(), q.y());
    const qreal to = horizontal ? std::max(p.x(), q.x()) : std::max(p.y(), q.y());
    const qreal across = std::floor(horizontal ? p.y() : p.x());
    const qreal first = std::floor(from + 0.5);
    const qreal end = std::floor(to + 0.5);
    constexpr qreal kLimit = 1 << 24;
    if (end <= first || std::abs(first) > kLimit || std::abs(end) > kLimit || std::abs(across) > kLimit)
        return false;
    const QRect pixels = horizontal ? QRect(int(first), int(across), int(end - first), 1)
                                    : QRect(int(across), int(first), 1, int(end - first));
    m_painter->setWorldTransform(QTransform());
    m_painter->fillRect(pixels, QColor::fromRgba(pen.color));
    m_painter->setWorldTransform(world);
    return true;
}

void Graphics::DrawLine(const Pen& pen, PointF a, PointF b)
{
    if (fillPixelLine(pen, a, b))
        return;
    QPainterPath path;
    path.moveTo(a.toQt());
    path.lineTo(b.toQt());
    strokePath(pen, path);
}

void Graphics::DrawRectangle(const Pen& pen, const RectF& r)
{
    QRectF rect = r.toQt();
    if (pen.inset) {
        const qreal half = std::max(pen.width, minPenWidth()) / 2.0;
        rect.adjust(half, half, -half, -half);
    }
    QPainterPath path;
    path.addRect(rect);
    strokePath(pen, path);
}

void Graphics::FillRectangle(const Brush& brush, const RectF& r)
{
    QPainterPath path;
    path.addRect(r.toQt());
    fillPath(brush, path);
}

void Graphics::DrawEllipse(const Pen& pen, const RectF& r)
{
    QPainterPath path;
    path.addEllipse(r.toQt());
    strokePath(pen, path);
}

void Graphics::FillEllipse(const Brush& brush, const RectF& r)
{
    QPainterPath path;
    path.addEllipse(r.toQt());
    fillPath(brush, path);
}

void Graphics::DrawPath(const Pen& pen, const GraphicsPath& path)
{
    strokePath(pen, path.qt());
}

void Graphics::FillPath(const Brush& brush, const GraphicsPath& path)
{
    if (!path.glyphs().empty() && (fillGlyphsFromPictures(brush, path) || fillGlyphsAsText(brush, path)))
        return;
    fillPath(brush, path.qt());
}

bool Graphics::canDrawGlyphPictures(const Brush& brush) const
{
    if (!m_painter || m_mode == Printing || brush.kind != Brush::Solid)
        return false;
    // Pictures only where the fill itself would be rasterised: never into
    // a PDF, a printer or a recorded picture.
    const QPaintEngine* engine = m_painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && !m_painter->viewTransformEnabled()
        && m_painter->worldTransform().type() <= QTransform::TxScale
        && m_painter->compositionMode() == QPainter::CompositionMode_SourceOver && m_painter->opacity() == 1.0;
}

// Starts the boxes of what one fill of a path inks in its parts, with the
// box of everything but its glyphs.
void Graphics::startGlyphBoxes(const QRectF& other)
{
    m_glyphBoxes.clear();
    if (!other.isEmpty())
        m_glyphBoxes.push_back(other);
}

// Adds a glyph's box; false when it meets a box already there, as one
// even-odd fill would cancel out where the two overlap.
bool Graphics::addGlyphBox(const QRectF& box)
{
    for (const QRectF& placed : m_glyphBoxes) {
        if (box.intersects(placed))
            return false;
    }
    m_glyphBoxes.push_back(box);
    return true;
}

// The glyphs blended from their pictures and the rest of the path filled,
// when that inks what one fill of the whole path would: no two of them may
// share a pixel.
bool Graphics::fillGlyphsFromPictures(const Brush& brush, const GraphicsPath& path)
{
    if (!canDrawGlyphPictures(brush))
        return false;
    const QTransform world = m_painter->worldTransform();
    const bool antialias = m_painter->testRenderHint(QPainter::Antialiasing);
    const Qt::FillRule rule = path.fillRule();
    startGlyphBoxes(path.other().isEmpty() ? QRectF()
                                           : QRectF(world.mapRect(path.other().controlPointRect()).toAlignedRect()));
    m_pictures.clear();
    for (const GraphicsPath::PlacedGlyph& glyph : path.glyphs()) {
        GlyphMaskCache::Mask mask;
        if (!GlyphMaskCache::Find(glyph.family, glyph.code, glyph.toPage, world, brush.color, rule, antialias,
                                  mask))
            return false;
        if (mask.image.isNull())
            continue;
        // A picture keeps a clear pixel on each side: its ink lies inside that.
        if (!addGlyphBox(QRectF(QRect(mask.topLeft, mask.image.size()).adjusted(1, 1, -1, -1))))
            return false;
        m_pictures.emplace_back(mask.image, mask.topLeft);
    }
    m_painter->setWorldTransform(QTransform());
    for (const auto& [image, topLeft] : m_pictures)
        m_painter->drawImage(topLeft, image);
    m_painter->setWorldTransform(world);
    m_pictures.clear();
    if (!path.other().isEmpty())
        fillPath(brush, path.other());
    return true;
}

// Glyphs into a PDF (a printout or a file) as characters of the font, which
// the document then holds once, instead of every outline written out in
// full: the same shapes, vector still, in a fraction of the size and the
// time. As with pictures, only where no two of them, nor a glyph and the
// rest of the path, share a point.
bool Graphics::fillGlyphsAsText(const Brush& brush, const GraphicsPath& path)
{
    const QPaintEngine* engine = m_painter ? m_painter->paintEngine() : nullptr;
    if (!engine || engine->type() != QPaintEngine::Pdf || brush.kind != Brush::Solid)
        return false;
    std::vector<std::pair<GlyphOutlines::Glyph, QTransform>> glyphs;
    startGlyphBoxes(path.other().isEmpty() ? QRectF() : path.other().controlPointRect());
    for (const GraphicsPath::PlacedGlyph& placed : path.glyphs()) {
        GlyphOutlines::Glyph glyph;
        if (!GlyphOutlines::Find(placed.family, placed.code, glyph) || !glyph.font.isValid()
            || !addGlyphBox(placed.toPage.mapRect(glyph.outline.controlPointRect())))
            return false;
        glyphs.emplace_back(glyph, placed.toPage);
    }
    const QTransform world = m_painter->worldTransform();
    const QPen pen = m_painter->pen();
    m_painter->setPen(QColor::fromRgba(brush.color));
    for (const auto& [glyph, toPage] : glyphs) {
        QGlyphRun run;
        run.setRawFont(glyph.font);
        run.setGlyphIndexes({glyph.index});
        run.setPositions({QPointF()});
        m_painter->setWorldTransform(toPage * world);
        m_painter->drawGlyphRun(QPointF(), run);
    }
    m_painter->setWorldTransform(world);
    m_painter->setPen(pen);
    if (!path.other().isEmpty())
        fillPath(brush, path.other());
    return true;
}

// ---- text and images ----

void Graphics::DrawString(const QString& text, const QFont& font, float emInches, Argb color,
                          const RectF& layout, TextAlign horizontal, TextAlign vertical)
{
    if (!m_painter || text.isEmpty() || !Positive(emInches))
        return;
    const qreal k = emInches / kTextReferenceSize;
    int flags = QtAlign(horizontal, vertical);
    const bool boundedX = layout.width > 0.0f;
    const bool boundedY = layout.height > 0.0f;
    if (boundedX)
        flags |= Qt::TextWordWrap;
    if (!boundedX || !boundedY)
        flags |= Qt::TextDontClip;
    const QRectF box(0, 0, boundedX ? layout.width / k : 0.0, boundedY ? layout.height / k : 0.0);

    m_painter->save();
    m_painter->translate(layout.x, layout.y);
    m_painter->scale(k, k);
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setFont(ReferenceFont(font));
    m_painter->setPen(QColor::fromRgba(color));
    m_painter->drawText(box, flags, text);
    m_painter->restore();
}

RectF Graphics::MeasureString(const QString& text, const QFont& font, float emInches)
{
    if (text.isEmpty() || !Positive(emInches))
        return {};
    const qreal k = emInches / kTextReferenceSize;
    const QSizeF size = QFontMetricsF(ReferenceFont(font)).size(0, text);
    return RectF(0.0f, 0.0f, float(size.width() * k), float(size.height() * k));
}

RectF Graphics::MeasureString(const QString& text, const QFont& font, float emInches, float wrapWidth)
{
    if (text.isEmpty() || !Positive(emInches) || !Positive(wrapWidth))
        return MeasureString(text, font, emInches);
    const qreal k = emInches / kTextReferenceSize;
    const QRectF size =
        QFontMetricsF(ReferenceFont(font)).boundingRect(QRectF(0, 0, wrapWidth / k, 0), Qt::TextWordWrap, text);
    return RectF(0.0f, 0.0f, float(size.width() * k), float(size.height() * k));
}

float Graphics::MeasureGlyphWidth(const QString& family, char16_t code, float emInches)
{
    GlyphOutlines::Glyph glyph;
    if (!Positive(emInches) || !GlyphOutlines::Find(family, code, glyph))
        return 0.0f;
    return float(emInches * (glyph.advance / GlyphOutlines::kReferenceSize + 1.0 / 3.0));
}

void Graphics::DrawImage(const QImage& image, const RectF& r)
{
    if (!m_painter || image.isNull() || r.isEmpty())
        return;
    m_painter->drawImage(r.toQt(), image);
}

// ---- state ----

void Graphics::Save()
{
    m_saved.push_back({m_pageScale, m_originX, m_originY, m_smoothing, m_hasClip, m_clipDevice});
    if (m_painter)
        m_painter->save();
}

void Graphics::Restore()
{
    if (m_saved.empty())
        return;
    const State s = m_saved.back();
    m_saved.pop_back();
    m_pageScale = s.pageScale;
    m_originX = s.originX;
    m_originY = s.originY;
    m_smoothing = s.smoothing;
    m_hasClip = s.hasClip;
    m_clipDevice = s.clipDevice;
    if (m_painter)
        m_painter->restore();
}
