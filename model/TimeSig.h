#pragma once
// A time signature: one of 18 types, shown as two numbers or as a sign, and
// the carrier of metre for note lengths, the note-value check and playback.
//
// A stave's own signature and a bar's time-signature change are drawn on
// the rows of their owner stave; without an owner (a stave area's default,
// the pictures of the time-signature combo box) the signature is drawn
// inside its own rectangle.

#include "model/TVQChar.h"
#include "model/TVQObj.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CStave;

class CTimeSig : public CTVQObj {
    TVQ_DECLARE_SERIAL(CTimeSig)

public:
    // The types, in the order the time-signature combo box lists them.
    enum {
        None = 0, Common, CutCommon, TwoTwo, ThreeTwo, FourTwo, TwoFour, ThreeFour, FourFour,
        FiveFour, SixFour, SevenFour, SixEight, NineEight, TwelveEight, FifteenEight,
        EighteenEight, Custom,
        TypeCount
    };
    // The four glyph positions.
    enum { NumeratorFirst = 0, NumeratorSecond, DenominatorFirst, DenominatorSecond };

    // Custom numerators and denominators lie within 1 to 32, so each shows
    // one or two digits; a value outside becomes 4.
    static constexpr int kMinCustom = 1;
    static constexpr int kMaxCustom = 32;
    static int ClampCustom(int value);

    explicit CTimeSig(int type = None);
    ~CTimeSig() override;

    // Sets the type, its glyphs and its symbol flag. Type Custom takes its
    // digits from the custom numerator and denominator, so set those first.
    // A type outside 0 to 17 is stored with the glyphs left as they were.
    void SetType(int type);
    int GetType() const { return m_nType; }
    bool IsSymbol() const { return m_bSymbol; }

    // The metre as the signature shows it: "None" has 0 beats per bar and
    // beat unit 4; a type outside 0 to 17 answers 4/4.
    int GetBeatsPerBar() const;
    int GetBeatUnit() const;

    // The metre for timing (note lengths in ticks, the note-value check,
    // playback): as above, except that "None" counts as 4/4. Never 0, so
    // timing code may divide by either answer.
    int GetTimingBeatsPerBar() const;
    int GetTimingBeatUnit() const;

    int GetCustomNumerator() const { return m_nCustomNumerator; }
    int GetCustomDenominator() const { return m_nCustomDenominator; }
    void SetCustomNumerator(int value) { m_nCustomNumerator = ClampCustom(value); }
    void SetCustomDenominator(int value) { m_nCustomDenominator = ClampCustom(value); }

    CStave* GetOwnerStave() const { return m_pOwnerStave; }
    void SetOwnerStave(CStave* stave) { m_pOwnerStave = stave; }

    const CTVQChar& GetGlyph(int position) const { return *m_pGlyphs[position]; }

    // The text the combo box shows for a type; empty outside 0 to 17.
    static QString GetTypeName(int type);
    // The type of a version-2 time-signature text, from its first character;
    // Common for an empty text and any character not in the table.
    static int TypeFromLegacyChar(const QString& text);

    // Where each shown glyph is drawn, in drawing order (denominator first),
    // and how much it is narrowed about its rectangle's centre.
    struct GlyphPlacement {
        int position;
        RectF rect;
        float scaleX = 1.0f;
    };
    // The two digits of a number 10 or more are narrowed to this fraction
    // of their width so that they stand side by side in the header: narrow
    // enough that the pair stays clear of the treble clef (no key signature)
    // and of the first bar.
    static constexpr float kPairNarrowing = 0.55f;
    std::vector<GlyphPlacement> GetGlyphLayout() const;
    // Where the signature leaves ink as it stands; empty when it shows
    // nothing or without the music font.
    RectF GetInkBounds() const;

    void Serialize(Archive& ar) override;
    void Draw(Graphics& graphics, int mode) override;
    bool IsLaidOutByOwner() const override { return true; }

private:
    void SetDigits(int firstPosition, int value);
    void LayoutPart(std::vector<GlyphPlacement>& out, int firstPosition, float y, float e,
                    bool numerator) const;
    void SetPairApart(GlyphPlacement& first, GlyphPlacement& second) const;

    int32_t m_nType = None;
    bool m_bSymbol = false;
    CStave* m_pOwnerStave = nullptr;  // not owned
    std::array<std::unique_ptr<CTVQChar>, 4> m_pGlyphs;
    int32_t m_nCustomNumerator = 4;
    int32_t m_nCustomDenominator = 4;
};
