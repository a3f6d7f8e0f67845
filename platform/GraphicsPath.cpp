#include "platform/Graphics.h"

#include "platform/Fonts.h"
#include "platform/GlyphOutlines.h"

#include <QFontMetricsF>

#include <cmath>

void GraphicsPath::Reset()
{
    m_path = QPainterPath();
    m_glyphsInPath = 0;
    m_glyphs.clear();
    m_other = QPainterPath();
}

QPainterPath& GraphicsPath::built() const
{
    for (; m_glyphsInPath < m_glyphs.size(); ++m_glyphsInPath) {
        const PlacedGlyph& placed = m_glyphs[m_glyphsInPath];
        GlyphOutlines::Glyph glyph;
        if (GlyphOutlines::Find(placed.family, placed.code, glyph))
            m_path.addPath(placed.toPage.map(glyph.outline));
    }
    return m_path;
}

const QPainterPath& GraphicsPath::qt() const
{
    return built();
}

bool GraphicsPath::IsEmpty() const
{
    return built().isEmpty();
}

void GraphicsPath::StartFigure()
{
}

void GraphicsPath::CloseFigure()
{
    built().closeSubpath();
    m_other.closeSubpath();
}

void GraphicsPath::AddLine(PointF a, PointF b)
{
    built().moveTo(a.toQt());
    m_path.lineTo(b.toQt());
    m_other.moveTo(a.toQt());
    m_other.lineTo(b.toQt());
}

void GraphicsPath::AddRectangle(const RectF& r)
{
    built().addRect(r.toQt());
    m_other.addRect(r.toQt());
}

void GraphicsPath::AddEllipse(const RectF& r)
{
    built().addEllipse(r.toQt());
    m_other.addEllipse(r.toQt());
}

void GraphicsPath::AddBezier(PointF p1, PointF c1, PointF c2, PointF p2)
{
    built().moveTo(p1.toQt());
    m_path.cubicTo(c1.toQt(), c2.toQt(), p2.toQt());
    m_other.moveTo(p1.toQt());
    m_other.cubicTo(c1.toQt(), c2.toQt(), p2.toQt());
}

void GraphicsPath::AddPath(const GraphicsPath& other)
{
    built().addPath(other.built());
    m_glyphs.insert(m_glyphs.end(), other.m_glyphs.begin(), other.m_glyphs.end());
    m_glyphsInPath = m_glyphs.size();
    if (!other.m_other.isEmpty())
        m_other.addPath(other.m_other);
}

void GraphicsPath::Transform(const QTransform& matrix)
{
    // Glyphs not in m_path yet join it later, with their placement moved too.
    m_path = matrix.map(m_path);
    for (PlacedGlyph& glyph : m_glyphs)
        glyph.toPage *= matrix;
    if (!m_other.isEmpty())
        m_other = matrix.map(m_other);
}

RectF GraphicsPath::GetBounds() const
{
    return RectF::fromQt(built().boundingRect());
}

bool GraphicsPath::IsVisible(PointF p) const
{
    return built().contains(p.toQt());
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
    built().addPath(placed);
    m_other.addPath(placed);
    return true;
}
