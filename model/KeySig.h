#pragma once
// The key signature of pipe music: always two sharps (F and C), drawn in
// the stave header. It is laid out and drawn by its stave and not stored.

#include "model/TVQChar.h"
#include "model/TVQObj.h"

#include <array>

class CKeySig : public CTVQObj {
    TVQ_DECLARE_SERIAL(CKeySig)

public:
    CKeySig();

    void Serialize(Archive& ar) override;  // writes and reads nothing
    void Draw(Graphics& graphics, int mode) override;
    // Where the two sharps leave ink; empty without the music font.
    RectF GetInkBounds() const;

    CTVQChar m_glyph;           // the sharp, code 64
    int32_t m_nSharpsStyle = 1;  // the only layout there is

private:
    std::array<RectF, 2> SharpRects() const;
};
