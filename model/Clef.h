#pragma once
// The clef at the head of a stave: none, treble or bass, one glyph of the
// music font. It belongs to its stave, which places and draws it.

#include "model/TVQChar.h"
#include "model/TVQObj.h"

class CClef : public CTVQObj {
    TVQ_DECLARE_SERIAL(CClef)

public:
    enum { None = 0, Treble = 1, Bass = 2 };

    CClef();

    // Sets the type; none, treble and bass also set their glyph (0, 48,
    // 204, upright), any other type keeps the glyph it had.
    void SetClefType(int type);

    void Serialize(Archive& ar) override;
    void Draw(Graphics& graphics, int mode) override;
    bool IsLaidOutByOwner() const override { return true; }
    // Where the glyph leaves ink in the clef's rectangle; empty without
    // the music font or a glyph.
    RectF GetInkBounds() const;

    CTVQChar m_glyph;
    int32_t m_nClefType = None;

private:
    RectF GlyphRect() const;
};
