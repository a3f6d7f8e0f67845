/*
 * Builds a path in two parts: glyphs added whole are kept as placed records (family, code and
 * transform to page), and every other figure goes into m_other. The whole QPainterPath is a cache
 * that built() makes again from m_other plus each glyph's reference outline whenever m_pathBuilt
 * is false. Every change to m_other goes through changeOther(), which clears that flag, so qt,
 * IsEmpty, GetBounds and IsVisible always see the latest figures.
 */
#include "platform/Graphics.h"

#include "platform/Fonts.h"
#include "platform/GlyphOutlines.h"

#include <QFontMetricsF>

#include <cmath>

void GraphicsPath::Reset()
{
    // An empty path with no glyphs is already complete, so the flag can stay set.
    m_path = QPainterPath();
    m_pathBuilt = true;
    m_glyphs.clear();
    m_other = QPainterPath();
}

// The rest of the path first, then every glyph's outline: the order of
// figures changes neither a fill, a stroke nor the bounds.
QPainterPath& GraphicsPath::built() const
{
    if (m_pathBuilt)
        return m_path;
    m_path = m_other;
    for (const PlacedGlyph& placed : m_glyphs) {
        GlyphOutlines::Glyph glyph;
        // A glyph that Find does not return is left out of the built path.
        if (GlyphOutlines::Find(placed.family, placed.code, glyph))
            m_path.addPath(placed.toPage.map(glyph.outline));
    }
    m_pathBuilt = true;
    return m_path;
}

QPainterPath& GraphicsPath::changeOther()
{
    m_pathBuilt = false;
    return m_other;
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
    // A glyph's figures are closed already.
    if (!m_other.isEmpty())
        changeOther().closeSubpath();
}

void GraphicsPath::AddLine(PointF a, PointF b)
{
    changeOther().moveTo(a.toQt());
    m_other.lineTo(b.toQt());
}

void GraphicsPath::AddRectangle(const RectF& r)
{
    changeOther().addRect(r.toQt());
}

void GraphicsPath::AddEllipse(const RectF& r)
{
    changeOther().addEllipse(r.toQt());
}

void GraphicsPath::AddBezier(PointF p1, PointF c1, PointF c2, PointF p2)
{
    changeOther().moveTo(p1.toQt());
    m_other.cubicTo(c1.toQt(), c2.toQt(), p2.toQt());
}

void GraphicsPath::AddPath(const GraphicsPath& path)
{
    m_glyphs.insert(m_glyphs.end(), path.m_glyphs.begin(), path.m_glyphs.end());
    // The cache stays valid only if it was valid and the other path brings no glyphs; non-glyph
    // figures clear it through changeOther below.
    m_pathBuilt = m_pathBuilt && path.m_glyphs.empty();
    if (!path.m_other.isEmpty())
        changeOther().addPath(path.m_other);
}

void GraphicsPath::Transform(const QTransform& matrix)
{
    for (PlacedGlyph& glyph : m_glyphs)
        glyph.toPage *= matrix;
    if (!m_other.isEmpty())
        m_other = matrix.map(m_other);
    m_pathBuilt = false;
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
    // The negated comparison also rejects NaN; isfinite rejects infinity.
    if (!(emInches > 0.0f) || !std::isfinite(emInches) || !GlyphOutlines::Find(family, code, glyph))
        return false;
    const qreal k = emInches / GlyphOutlines::kReferenceSize;
    // Example: with k of 0.01 inch per reference unit and an advance of 600 units, the origin lies
    // 3 inches left of centre.x.
    const qreal originX = centre.x - k * glyph.advance / 2.0;
    const qreal baseline = centre.y + k * (glyph.ascent - glyph.descent) / 2.0;
    const QTransform toPage(k, 0, 0, k, originX, baseline);
    m_glyphs.push_back({family, code, toPage});
    m_pathBuilt = false;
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
    // The baseline sits at the ascent, so the line box's top is at y 0 before scaling and lands on
    // origin afterwards.
    text1000.addText(QPointF(0.0, QFontMetricsF(font).ascent()), font, text);
    const qreal k = emInches / GlyphOutlines::kReferenceSize;
    const QPainterPath placed = QTransform(k, 0, 0, k, origin.x, origin.y).map(text1000);
    changeOther().addPath(placed);
    return true;
}
