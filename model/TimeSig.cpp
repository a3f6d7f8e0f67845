/*
 * Holds a time signature as a type number, four glyph slots and a custom numerator and
 * denominator, and turns it into drawn glyphs and into a metre. SetType fills the glyph slots from
 * the type table, or from the custom values for Custom. GetGlyphLayout places each shown glyph
 * against the owner stave's rows, or inside the signature's own rectangle when there is no owner;
 * Draw and GetInkBounds both work from that layout. Serialize stores the glyph codes directly, so
 * loading does not pass through SetType.
 */
#include "model/TimeSig.h"

#include "model/Stave.h"
#include "platform/Archive.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CTimeSig, CTVQObj, 1)

namespace {
// Digit d is glyph 49 + d; the signs have glyphs of their own.
constexpr uint16_t kDigitZero = 49;
constexpr uint16_t kCommonSign = 47;
constexpr uint16_t kCutCommonSign = 46;

constexpr uint16_t Digit(int d)
{
    return uint16_t(kDigitZero + d);
}

struct TypeInfo {
    const char* name;
    // A code of 0 marks an empty slot: LayoutPart treats a numerator or denominator whose second
    // code is 0 as a single digit.
    uint16_t glyphs[4];  // numerator first, second; denominator first, second
    bool symbol;
    int beatsPerBar;
    int beatUnit;
};

// Custom (17) takes its glyphs and metre from the custom fields.
constexpr TypeInfo kTypes[CTimeSig::TypeCount] = {
    {"None", {0, 0, 0, 0}, false, 0, 4},
    {"Common", {kCommonSign, 0, Digit(4), 0}, true, 4, 4},
    {"Cut Common", {kCutCommonSign, 0, Digit(2), 0}, true, 2, 2},
    {"Two Two", {Digit(2), 0, Digit(2), 0}, false, 2, 2},
    {"Three Two", {Digit(3), 0, Digit(2), 0}, false, 3, 2},
    {"Four Two", {Digit(4), 0, Digit(2), 0}, false, 4, 2},
    {"Two Four", {Digit(2), 0, Digit(4), 0}, false, 2, 4},
    {"Three Four", {Digit(3), 0, Digit(4), 0}, false, 3, 4},
    {"Four Four", {Digit(4), 0, Digit(4), 0}, false, 4, 4},
    {"Five Four", {Digit(5), 0, Digit(4), 0}, false, 5, 4},
    {"Six Four", {Digit(6), 0, Digit(4), 0}, false, 6, 4},
    {"Seven Four", {Digit(7), 0, Digit(4), 0}, false, 7, 4},
    {"Six Eight", {Digit(6), 0, Digit(8), 0}, false, 6, 8},
    {"Nine Eight", {Digit(9), 0, Digit(8), 0}, false, 9, 8},
    {"Twelve Eight", {Digit(1), Digit(2), Digit(8), 0}, false, 12, 8},
    {"Fifteen Eight", {Digit(1), Digit(5), Digit(8), 0}, false, 15, 8},
    {"Eighteen Eight", {Digit(1), Digit(8), Digit(8), 0}, false, 18, 8},
    {"Custom", {0, 0, 0, 0}, false, 0, 0},
};

bool IsTableType(int type)
{
    return type >= 0 && type < CTimeSig::TypeCount;
}
}  // namespace

int CTimeSig::ClampCustom(int value)
{
    // For example, 12 stays 12, while 0 and 33 both become 4, so a custom value always has one or
    // two digits.
    return value >= kMinCustom && value <= kMaxCustom ? value : 4;
}

CTimeSig::CTimeSig(int type)
{
    for (auto& glyph : m_pGlyphs)
        glyph = std::make_unique<CTVQChar>();
    // The glyph objects must exist before SetType, because SetType writes into them.
    SetType(type);
}

CTimeSig::~CTimeSig() = default;

void CTimeSig::SetType(int type)
{
    m_nType = type;
    m_bSymbol = false;
    // A type outside the table keeps its old glyph codes and their flipped flags, and loses its
    // symbol flag.
    if (!IsTableType(type))
        return;
    if (type == Custom) {
        // Each number is at most two digits here, since the setters and loading keep custom values
        // within 1 to 32.
        SetDigits(NumeratorFirst, m_nCustomNumerator);
        SetDigits(DenominatorFirst, m_nCustomDenominator);
    } else {
        for (int i = 0; i < 4; ++i)
            m_pGlyphs[i]->m_nCode = kTypes[type].glyphs[i];
        m_bSymbol = kTypes[type].symbol;
    }
    for (auto& glyph : m_pGlyphs)
        glyph->m_bFlipped = false;
}

// One digit for values below 10, else tens and units.
void CTimeSig::SetDigits(int firstPosition, int value)
{
    // For example, 12 sets the tens digit to Digit(1) and the units digit to Digit(2), while 7
    // sets Digit(7) and clears the second slot to 0.
    if (value >= 10) {
        m_pGlyphs[firstPosition]->m_nCode = Digit(value / 10);
        m_pGlyphs[firstPosition + 1]->m_nCode = Digit(value % 10);
    } else {
        m_pGlyphs[firstPosition]->m_nCode = Digit(value);
        m_pGlyphs[firstPosition + 1]->m_nCode = 0;
    }
}

int CTimeSig::GetBeatsPerBar() const
{
    if (m_nType == Custom)
        return m_nCustomNumerator;
    return IsTableType(m_nType) ? kTypes[m_nType].beatsPerBar : 4;
}

int CTimeSig::GetBeatUnit() const
{
    if (m_nType == Custom)
        return m_nCustomDenominator;
    return IsTableType(m_nType) ? kTypes[m_nType].beatUnit : 4;
}

int CTimeSig::GetTimingBeatsPerBar() const
{
    // A type with no metre still needs a divisor for timing, so None answers 4 here instead of 0.
    return m_nType == None ? 4 : GetBeatsPerBar();
}

int CTimeSig::GetTimingBeatUnit() const
{
    return m_nType == None ? 4 : GetBeatUnit();
}

QString CTimeSig::GetTypeName(int type)
{
    return IsTableType(type) ? QString::fromLatin1(kTypes[type].name) : QString();
}

int CTimeSig::TypeFromLegacyChar(const QString& text)
{
    if (text.isEmpty())
        return Common;
    // The first character code alone selects the type, and any code missing from the switch falls
    // back to Common.
    switch (text.at(0).unicode()) {
    case 32: return None;
    case 33: return TwoTwo;
    case 34: return TwoFour;
    case 35: return ThreeFour;
    case 36: return FourFour;
    case 37: return FiveFour;
    case 38: return SixEight;
    case 39: return NineEight;
    case 40: return TwelveEight;
    case 41: return SixFour;
    case 42: return SevenFour;
    case 43: return ThreeTwo;
    case 44: return FourTwo;
    case 45: return CutCommon;
    case 58: return FifteenEight;
    case 59: return EighteenEight;
    default: return Common;
    }
}

// The rectangles of one part (numerator or denominator) whose first glyph
// is at firstPosition, on the line y with glyph height e.
void CTimeSig::LayoutPart(std::vector<GlyphPlacement>& out, int firstPosition, float y, float e,
                          bool numerator) const
{
    const RectF r = GetRect();
    const float x = r.x;
    const float w = r.width;
    // One digit or two is decided by the part's second glyph slot, not by the type.
    const bool twoDigits = m_pGlyphs[firstPosition + 1]->m_nCode != 0;

    if (m_pOwnerStave) {
        // On a stave, the centres of the two digits fall at x + w/8 and x + 3w/8, a quarter of the
        // width apart, before SetPairApart spreads them.
        if (twoDigits) {
            GlyphPlacement first{firstPosition, RectF(x - w / 8.0f, y, w / 2.0f, e)};
            GlyphPlacement second{firstPosition + 1, RectF(x + w / 8.0f, y, w / 2.0f, e)};
            SetPairApart(first, second);
            out.push_back(first);
            out.push_back(second);
        } else if (!m_bSymbol) {
            // On a stave a single digit is shifted a quarter of the width to the left.
            out.push_back({firstPosition, RectF(x - w / 4.0f, y, w, e)});
        } else if (numerator) {
            out.push_back({firstPosition, RectF(x + w / 12.0f, y + e / 2.5f, w, 1.2f * e)});
        }
    } else {
        if (twoDigits) {
            // Without an owner the centres fall at x + 5w/12 and x + 7w/12, a sixth of the width
            // apart.
            GlyphPlacement first{firstPosition, RectF(x + w / 6.0f, y, w / 2.0f, e)};
            GlyphPlacement second{firstPosition + 1, RectF(x + w / 3.0f, y, w / 2.0f, e)};
            SetPairApart(first, second);
            out.push_back(first);
            out.push_back(second);
        } else if (!m_bSymbol) {
            out.push_back({firstPosition, RectF(x, y, w, e)});
        } else if (numerator) {
            out.push_back({firstPosition, RectF(x + 0.4f * w, y + e, w / 6.0f, e)});
        }
    }
}

// The rectangles above put the centres of a number's two digits only a
// quarter (a sixth) of the signature's width apart, less than a digit is
// wide, so the digits would print over each other. Narrowed, they are set
// side by side, a narrowed advance apart, about the same centre.
void CTimeSig::SetPairApart(GlyphPlacement& first, GlyphPlacement& second) const
{
    const float firstAdvance = m_pGlyphs[first.position]->MeasureAdvance(first.rect.height);
    const float secondAdvance = m_pGlyphs[second.position]->MeasureAdvance(second.rect.height);
    if (firstAdvance <= 0.0f || secondAdvance <= 0.0f)
        return;  // no music font: nothing is drawn

    const float firstCentre = first.rect.x + first.rect.width / 2.0f;
    const float secondCentre = second.rect.x + second.rect.width / 2.0f;
    const float centre = (firstCentre + secondCentre) / 2.0f;
    // The digits are never pushed closer together than they already are. For example, with both
    // advances 10 and the centres 4 apart, the spacing becomes max(4, 0.55 × 10) = 5.5, so each
    // centre sits 2.75 from their middle.
    const float spacing = std::max(secondCentre - firstCentre,
                                   kPairNarrowing * (firstAdvance + secondAdvance) / 2.0f);
    first.rect.x = centre - spacing / 2.0f - first.rect.width / 2.0f;
    second.rect.x = centre + spacing / 2.0f - second.rect.width / 2.0f;
    first.scaleX = kPairNarrowing;
    second.scaleX = kPairNarrowing;
}

std::vector<CTimeSig::GlyphPlacement> CTimeSig::GetGlyphLayout() const
{
    std::vector<GlyphPlacement> out;
    // None, and any negative type, shows nothing.
    if (m_nType <= 0)
        return out;

    const RectF r = GetRect();
    float e, yN, yD;
    if (m_pOwnerStave) {
        // On the owner stave's rows: numbers centred in the upper and lower
        // halves of the stave.
        const float g = m_pOwnerStave->GetRowOffset(2);
        e = g / 1.8f;
        yN = r.y + m_pOwnerStave->GetRowOffset(7) + g / 4.0f;
        yD = r.y + m_pOwnerStave->GetRowOffset(11) + g / 4.0f;
    } else {
        // Without an owner the rectangle is divided into eighths: the numerator starts 2 eighths
        // down and the denominator 6 eighths down, each one eighth high.
        e = r.height / 8.0f;
        yN = r.y + 2.0f * e;
        yD = r.y + 6.0f * e;
    }
    // The denominator is laid out first, so it is drawn before the numerator.
    LayoutPart(out, DenominatorFirst, yD, e, false);
    LayoutPart(out, NumeratorFirst, yN, e, true);
    return out;
}

RectF CTimeSig::GetInkBounds() const
{
    RectF ink;
    for (const GlyphPlacement& placement : GetGlyphLayout())
        ink = ink.united(m_pGlyphs[placement.position]->GetInkBounds(placement.rect, placement.scaleX));
    return ink;
}

void CTimeSig::Draw(Graphics& graphics, int /*mode*/)
{
    for (const GlyphPlacement& placement : GetGlyphLayout()) {
        // Smoothing is set again before each glyph and set back to None only once, after all of
        // them.
        graphics.SetSmoothingMode(SmoothingMode::HighQuality);
        m_pGlyphs[placement.position]->FillGlyph(graphics, placement.rect, 0xFF000000,
                                                 placement.scaleX);
    }
    graphics.SetSmoothingMode(SmoothingMode::None);
}

void CTimeSig::Serialize(Archive& ar)
{
    CTVQObj::Serialize(ar);
    if (ar.IsStoring()) {
        // The field order here must match the loading branch below: the first codes, the type, the
        // symbol flag, the second codes, then the custom values.
        ar << m_pGlyphs[DenominatorFirst]->m_nCode << m_pGlyphs[NumeratorFirst]->m_nCode << m_nType;
        ar.WriteBool(m_bSymbol);
        ar << m_pGlyphs[NumeratorSecond]->m_nCode << m_pGlyphs[DenominatorSecond]->m_nCode;
        ar << m_nCustomNumerator << m_nCustomDenominator;
        return;
    }

    ar >> m_pGlyphs[DenominatorFirst]->m_nCode >> m_pGlyphs[NumeratorFirst]->m_nCode >> m_nType;
    // Files older than format 6 hold only the first two codes and the type, so the symbol flag,
    // the second codes and the custom values keep their current values.
    if (ar.GetFormatVersion() >= 6) {
        m_bSymbol = ar.ReadBool();
        ar >> m_pGlyphs[NumeratorSecond]->m_nCode >> m_pGlyphs[DenominatorSecond]->m_nCode;
        int32_t numerator = 0;
        int32_t denominator = 0;
        ar >> numerator >> denominator;
        // Values from a file: a 0 would divide by zero in timing, and values
        // outside 1 to 32 give digits the font does not have.
        m_nCustomNumerator = ClampCustom(numerator);
        m_nCustomDenominator = ClampCustom(denominator);
    }
    // Loaded glyphs are always drawn unflipped, whatever state they held before.
    for (auto& glyph : m_pGlyphs)
        glyph->m_bFlipped = false;
}
