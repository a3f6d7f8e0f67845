#include "platform/Graphics.h"

#include "platform/Fonts.h"
#include "platform/GlyphOutlines.h"

#include <QFontMetricsF>

#include <cmath>

void GraphicsPath::Reset()
{
    m_path = QPainterPath();
    m_glyphs.clear();
    m_other = QPainterPath();
}

bool GraphicsPath::IsEmpty() const
{
    return m_path.isEmpty();
}

void GraphicsPath::StartFigure()
{
}

void GraphicsPath::CloseFigure()
{
    m_path.closeSubpath();
    m_other.closeSubpath();
}

void GraphicsPath::AddLine(PointF a, PointF b)
{
    m_path.moveTo(a.toQt());
    m_path.lineTo(b.toQt());
    m_other.moveTo(a.toQt());
    m_other.lineTo(b.toQt());
}

void GraphicsPath::AddRectangle(const RectF& r)
{
    m_path.addRect(r.toQt());
    m_other.addRect(r.toQt());
}

void GraphicsPath::AddEllipse(const RectF& r)
{
    m_path.addEllipse(r.toQt());
    m_other.addEllipse(r.toQt());
}

void GraphicsPath::AddBezier(PointF p1, PointF c1, PointF c2, PointF p2)
{
    m_path.moveTo(p1.toQt());
    m_path.cubicTo(c1.toQt(), c2.toQt(), p2.toQt());
    m_other.moveTo(p1.toQt());
    m_other.cubicTo(c1.toQt(), c2.toQt(), p2.toQt());
}

void GraphicsPath::AddPath(const GraphicsPath& other)
{
    m_path.addPath(other.m_path);
    m_glyphs.insert(m_glyphs.end(), other.m_glyphs.begin(), other.m_glyphs.end());
    if (!other.m_other.isEmpty())
        m_other.addPath(other.m_other);
}

void GraphicsPath::Transform(const QTransform& matrix)
{
    m_path = matrix.map(m_path);
    for (PlacedGlyph& glyph : m_glyphs)
        glyph.toPage *= matrix;
    if (!m_other.isEmpty())
        m_other = matrix.map(m_other);
}

RectF GraphicsPath::GetBounds() const
{
    return RectF::fromQt(m_path.boundingRect());
}

bool GraphicsPath::IsVisible(PointF p) const
{
    return m_path.contains(p.toQt());
}

bool GraphicsPath::AddGlyph(const QString& family, char16_t code, float emInches, PointF centre)
{
    GlyphOutlines::Glyph glyph;
    if (!(emInches > 0.0f) || !std::isfinite(emInches) || !GlyphOutlines::Find(family, code, glyph))
        return false;
    const qreal k = emInches / GlyphOutlines::kReferenceSize;
    const qreal originX = centre.x - k * glyph.advance / 2.0;
    const qreal baseline = centre.y + k * (glyph.ascent - glyph.descent) / 2.0;
    const QTransform toPage(k, 0, 0, k, originX, baseline);
    m_path.addPath(toPage.map(glyph.outline));
    m_glyphs.push_back({family, code, toPage});
    return true;
}

bool GraphicsPath::AddString(const QString& family, const QString& text, float emInches, PointF origin)
{
    const QString installed = Fonts::InstalledName(family);
    if (installed.isEmpty() || !(emInches > 0.0f) || !std::isfinite(emInches))
        return false;
    QFont font(installed);
    font.setPixelSize(int(GlyphOutlines::kReferenceSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath text1000;
    text1000.addText(QPointF(0.0, QFontMetricsF(font).ascent()), font, text);
    const qreal k = emInches / GlyphOutlines::kReferenceSize;
    const QPainterPath placed = QTransform(k, 0, 0, k, origin.x, origin.y).map(text1000);
    m_path.addPath(placed);
    m_other.addPath(placed);
    return true;
}
