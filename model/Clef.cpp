/*
 * Sets a clef's type and glyph, saves and loads only the type, and draws the glyph in a band one
 * stave gap high within the clef's rectangle.
 */
#include "model/Clef.h"

#include "platform/Archive.h"

TVQ_IMPLEMENT_SERIAL(CClef, CTVQObj, 1)

CClef::CClef() = default;

void CClef::SetClefType(int type)
{
    m_nClefType = type;
    uint16_t code;
    switch (type) {
    case None: code = 0; break;
    case Treble: code = 48; break;
    case Bass: code = 204; break;
    default: return;
    }
    m_glyph.m_nCode = code;
    m_glyph.m_bFlipped = false;
}

void CClef::Serialize(Archive& ar)
{
    CTVQObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nClefType;
    } else {
        int32_t type = 0;
        ar >> type;
        // Loading goes through SetClefType so the glyph follows the type; the flag is cleared
        // again for a type that function leaves untouched.
        SetClefType(type);
        m_glyph.m_bFlipped = false;
    }
}

// The treble clef curls round its line nine half gaps down, the bass clef
// two, shifted a tenth of its width to the right.
RectF CClef::GlyphRect() const
{
    RectF r = GetRect();
    // A rectangle 95 high gives a gap of 10; a treble clef's band then starts 9 * 10 / 2.1, about
    // 42.9, below the top.
    const float gap = 2.0f * r.height / 19.0f;
    float offset = 0.0f;
    if (m_nClefType == Treble) {
        offset = 9.0f;
    } else if (m_nClefType == Bass) {
        offset = 2.0f;
        r.x += 0.1f * r.width;
    }
    return RectF(r.x, r.y + offset * gap / 2.1f, r.width, gap);
}

void CClef::Draw(Graphics& graphics, int /*mode*/)
{
    graphics.SetSmoothingMode(SmoothingMode::HighQuality);
    m_glyph.FillGlyph(graphics, GlyphRect(), 0xFF000000);
    // Smoothing goes back to None, not to the mode it had before.
    graphics.SetSmoothingMode(SmoothingMode::None);
}

RectF CClef::GetInkBounds() const
{
    return m_glyph.GetInkBounds(GlyphRect());
}
