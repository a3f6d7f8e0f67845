/*
 * Places the key signature's two sharps inside the object's rectangle and fills each with the
 * sharp glyph. Drawing and ink bounds both take their rectangles from SharpRects, so they cover
 * the same places.
 */
#include "model/KeySig.h"

TVQ_IMPLEMENT_SERIAL(CKeySig, CTVQObj, 1)

CKeySig::CKeySig()
{
    m_glyph.m_nCode = 64;
}

void CKeySig::Serialize(Archive& /*ar*/)
{
}

std::array<RectF, 2> CKeySig::SharpRects() const
{
    const RectF r = GetRect();
    // A stave gap is 2/19 of the rectangle's height. A height of 19 gives a gap of 2 and sharps
    // 1.3 high.
    const float gap = 2.0f * r.height / 19.0f;
    const float glyphHeight = 0.65f * gap;
    return {
        RectF(r.x, r.y + 2.0f * gap / 1.9f + gap / 5.0f, r.width, glyphHeight),  // F line
        RectF(r.x + r.width / 4.0f, r.y + 4.0f * gap / 1.9f, r.width, glyphHeight),  // C space
    };
}

RectF CKeySig::GetInkBounds() const
{
    const std::array<RectF, 2> sharps = SharpRects();
    return m_glyph.GetInkBounds(sharps[0]).united(m_glyph.GetInkBounds(sharps[1]));
}

void CKeySig::Draw(Graphics& graphics, int /*mode*/)
{
    for (const RectF& sharp : SharpRects()) {
        graphics.SetSmoothingMode(SmoothingMode::HighQuality);
        m_glyph.FillGlyph(graphics, sharp, 0xFF000000);
        graphics.SetSmoothingMode(SmoothingMode::None);
    }
}
