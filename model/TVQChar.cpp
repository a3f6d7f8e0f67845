/*
 * Turns one character code of a shared music font into an outline path placed in a rectangle, and
 * keeps that font's family alive by counting glyph owners. Every constructor adds an owner and the
 * destructor removes one. The first owner looks the face up, and the last one drops the family.
 * Filling goes through FillGlyph into the path builder, which GetInkBounds also uses to find the
 * ink, while MeasureAdvance measures without building a path.
 */
#include "model/TVQChar.h"

#include "platform/Archive.h"
#include "platform/Fonts.h"

#include <QTransform>

#include <memory>

TVQ_IMPLEMENT_SERIAL(CTVQChar, Serializable, 1)

namespace {
// A glyph's em is 4.2 times the height of the rectangle it is drawn in.
constexpr float kEmPerHeight = 4.2f;

// The music font shared by every glyph owner (UI thread only).
QString g_faceName = QString::fromLatin1(CTVQChar::kFaceName);
// Null while no owner exists or when the lookup found no installed face; it is looked up again
// only after the count falls back to 0.
std::unique_ptr<QString> g_pFontFamily;
int g_nInstances = 0;
}  // namespace

CTVQChar::CTVQChar()
{
    AddInstance();
}

// A copy counts as another owner and starts with an empty path.
CTVQChar::CTVQChar(const CTVQChar& other)
    : Serializable(), m_nCode(other.m_nCode), m_bFlipped(other.m_bFlipped)
{
    AddInstance();
}

// The owner count stays as it is; the stored path is cleared so it holds no outline of the
// previous glyph.
CTVQChar& CTVQChar::operator=(const CTVQChar& other)
{
    m_nCode = other.m_nCode;
    m_bFlipped = other.m_bFlipped;
    m_path.Reset();
    return *this;
}

CTVQChar::~CTVQChar()
{
    ReleaseInstance();
}

void CTVQChar::AddInstance()
{
    if (g_nInstances == 0) {
        const QString installed = Fonts::InstalledName(g_faceName);
        if (!installed.isEmpty())
            g_pFontFamily = std::make_unique<QString>(installed);
    }
    ++g_nInstances;
}

void CTVQChar::ReleaseInstance()
{
    if (--g_nInstances == 0)
        g_pFontFamily.reset();
}

const QString* CTVQChar::GetFontFamily()
{
    return g_pFontFamily.get();
}

int CTVQChar::GetInstanceCount()
{
    return g_nInstances;
}

// Only the next lookup sees the new face, when the owner count next rises from 0; a family already
// held is kept.
QString CTVQChar::SetFaceName(const QString& face)
{
    QString previous = g_faceName;
    g_faceName = face;
    return previous;
}

float CTVQChar::AddGlyphToPath(Graphics& /*graphics*/, GraphicsPath& path, RectF rect,
                               float scaleX) const
{
    return AddGlyphToPath(path, rect, scaleX);
}

float CTVQChar::AddGlyphToPath(GraphicsPath& path, const RectF& rect, float scaleX) const
{
    const QString* family = GetFontFamily();
    if (!family || m_nCode == 0)
        return 0.0f;

    const float cx = rect.x + rect.width / 2.0f;
    const float cy = rect.y + rect.height / 2.0f;
    // For a rectangle 0.1 inch high, the em is 0.42 inch.
    const float em = kEmPerHeight * rect.height;

    // Centred on the rectangle's centre and never clipped.
    GraphicsPath glyph;
    glyph.AddGlyph(*family, m_nCode, em, PointF(cx, cy));
    if (m_bFlipped || scaleX != 1.0f) {
        QTransform about;
        about.translate(cx, cy);
        if (m_bFlipped)
            about.rotate(180.0);
        if (scaleX != 1.0f)
            about.scale(scaleX, 1.0);
        about.translate(-cx, -cy);
        glyph.Transform(about);
    }
    path.AddPath(glyph);

    const float width = scaleX * Graphics::MeasureGlyphWidth(*family, m_nCode, em);
    // A measured width of 1.2 at scale 1 answers 0.5, or about 0.34 for code 33.
    return width / (m_nCode == 33 ? 3.5f : 2.4f);
}

RectF CTVQChar::GetInkBounds(const RectF& rect, float scaleX) const
{
    GraphicsPath outline;
    AddGlyphToPath(outline, rect, scaleX);
    return outline.IsEmpty() ? RectF() : outline.GetBounds();
}

float CTVQChar::MeasureAdvance(float height) const
{
    const QString* family = GetFontFamily();
    const float em = kEmPerHeight * height;
    const float measured = family ? Graphics::MeasureGlyphWidth(*family, m_nCode, em) : 0.0f;
    // The padding is a third of the em: height 0.1 gives em 0.42 and padding 0.14, so a measured
    // 0.5 answers 0.36.
    return measured > 0.0f ? measured - em / 3.0f : 0.0f;
}

void CTVQChar::FillGlyph(Graphics& graphics, const RectF& rect, Argb color, float scaleX)
{
    m_path.Reset();
    AddGlyphToPath(graphics, m_path, rect, scaleX);
    graphics.FillPath(Brush(color), m_path);
    m_path.CloseFigure();
    graphics.SetSmoothingMode(SmoothingMode::Default);
}

void CTVQChar::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nCode;
    } else {
        ar >> m_nCode;
    }
}
