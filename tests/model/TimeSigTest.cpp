// Time signatures: the type table, custom values, legacy characters, the
// glyph layouts and the record.

#include "FakeScoreDocument.h"
#include "GlyphTestSupport.h"
#include "RecordTestSupport.h"

#include "model/Stave.h"
#include "model/TimeSig.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace RecordTest;

// One expected outcome of SetType: the type, its name, the four glyph codes, whether it is drawn
// as a sign, and the beats and unit the sign states. Type None expects 0 beats over unit 4, which
// only the timing getters turn into 4/4.
struct TypeRow {
    int type;
    const char* name;
    std::array<uint16_t, 4> glyphs;  // numerator first, second, denominator first, second
    // Set only for Common and Cut Common, whose first numerator glyph is a sign (47 or 46) rather
    // than a digit.
    bool symbol;
    int beats;
    int unit;
};

// Digit d is glyph 49 + d; 47 is the common-time sign, 46 cut common.
const TypeRow kTable[] = {
    {0, "None", {0, 0, 0, 0}, false, 0, 4},
    {1, "Common", {47, 0, 53, 0}, true, 4, 4},
    {2, "Cut Common", {46, 0, 51, 0}, true, 2, 2},
    {3, "Two Two", {51, 0, 51, 0}, false, 2, 2},
    {4, "Three Two", {52, 0, 51, 0}, false, 3, 2},
    {5, "Four Two", {53, 0, 51, 0}, false, 4, 2},
    {6, "Two Four", {51, 0, 53, 0}, false, 2, 4},
    {7, "Three Four", {52, 0, 53, 0}, false, 3, 4},
    {8, "Four Four", {53, 0, 53, 0}, false, 4, 4},
    {9, "Five Four", {54, 0, 53, 0}, false, 5, 4},
    {10, "Six Four", {55, 0, 53, 0}, false, 6, 4},
    {11, "Seven Four", {56, 0, 53, 0}, false, 7, 4},
    {12, "Six Eight", {55, 0, 57, 0}, false, 6, 8},
    {13, "Nine Eight", {58, 0, 57, 0}, false, 9, 8},
    {14, "Twelve Eight", {50, 51, 57, 0}, false, 12, 8},
    {15, "Fifteen Eight", {50, 54, 57, 0}, false, 15, 8},
    {16, "Eighteen Eight", {50, 57, 57, 0}, false, 18, 8},
};

// Reads the glyph codes in slot order 0 to 3, the same order as TypeRow::glyphs, so a whole layout
// is compared in one assertion; an empty slot reads as 0.
std::array<uint16_t, 4> Glyphs(const CTimeSig& ts)
{
    return {ts.GetGlyph(0).m_nCode, ts.GetGlyph(1).m_nCode, ts.GetGlyph(2).m_nCode,
            ts.GetGlyph(3).m_nCode};
}

// The bytes that open each time-signature record here: eight floats, of which the first four equal
// the rectangle the record tests set and read back, followed by four zeros. The time-signature
// fields are appended after them.
Bytes ObjectPart()
{
    Bytes b;
    b << 1.5f << 2.0f << 0.25f << 0.7f << 0.0f << 0.0f << 0.0f << 0.0f;
    return b;
}

}  // namespace

// One object is re-typed row after row, so each row's checks also show that SetType replaces the
// glyphs, flag and counts the previous row left.
TEST(TimeSig, SetTypeFollowsTheTable)
{
    CTimeSig ts;
    for (const TypeRow& row : kTable) {
        SCOPED_TRACE(row.name);
        ts.SetType(row.type);
        EXPECT_EQ(ts.GetType(), row.type);
        EXPECT_EQ(Glyphs(ts), row.glyphs);
        EXPECT_EQ(ts.IsSymbol(), row.symbol);
        EXPECT_EQ(ts.GetBeatsPerBar(), row.beats);
        EXPECT_EQ(ts.GetBeatUnit(), row.unit);
        EXPECT_EQ(ts.GetTypeName(row.type), QString::fromLatin1(row.name));
    }
    // 17 is the custom type, which has no row because its glyphs come from the custom values; 18,
    // one past it, yields an empty name.
    EXPECT_EQ(CTimeSig::GetTypeName(17), QStringLiteral("Custom"));
    EXPECT_TRUE(CTimeSig::GetTypeName(18).isEmpty());
}

// Default construction gives type None with custom values 4 and 4, no owner stave and an empty
// rectangle.
TEST(TimeSig, ConstructionIsCustomFourFourOfTheGivenType)
{
    CTimeSig none;
    EXPECT_EQ(none.GetType(), 0);
    EXPECT_EQ(none.GetCustomNumerator(), 4);
    EXPECT_EQ(none.GetCustomDenominator(), 4);
    EXPECT_EQ(none.GetOwnerStave(), nullptr);
    EXPECT_EQ(none.GetRect(), RectF());

    // Constructing with a type applies it as SetType does: 12/8 gives digits 1 and 2 (49 + 1, 49 +
    // 2) over 8 (49 + 8).
    CTimeSig twelveEight(CTimeSig::TwelveEight);
    EXPECT_EQ(Glyphs(twelveEight), (std::array<uint16_t, 4>{50, 51, 57, 0}));
}

TEST(TimeSig, CustomTakesOneOrTwoDigitsFromTheCustomValues)
{
    CTimeSig ts(CTimeSig::TwelveEight);  // leaves a second numerator glyph behind
    ts.SetCustomNumerator(7);
    ts.SetCustomDenominator(16);
    // The glyphs are checked only after SetType(Custom) runs again, which builds them from the
    // current custom values.
    ts.SetType(CTimeSig::Custom);
    // 7 is one digit: 49 + 7 = 56 with the second numerator slot cleared to 0, although
    // TwelveEight had left 51 there; 16 is two digits: 49 + 1 = 50 and 49 + 6 = 55.
    EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{56, 0, 50, 55}));
    EXPECT_FALSE(ts.IsSymbol());
    EXPECT_EQ(ts.GetBeatsPerBar(), 7);
    EXPECT_EQ(ts.GetBeatUnit(), 16);

    ts.SetCustomNumerator(32);
    ts.SetCustomDenominator(1);
    ts.SetType(CTimeSig::Custom);
    // 32 gives 52 and 51; 1 gives 50 alone, clearing the 55 that 16 left in the second denominator
    // slot.
    EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{52, 51, 50, 0}));

    // A zero digit is glyph 49, distinct from the empty-slot code 0: 10 gives 50 then 49.
    ts.SetCustomNumerator(10);
    ts.SetType(CTimeSig::Custom);
    EXPECT_EQ(ts.GetGlyph(CTimeSig::NumeratorFirst).m_nCode, 50);
    EXPECT_EQ(ts.GetGlyph(CTimeSig::NumeratorSecond).m_nCode, 49);
}

TEST(TimeSig, CustomValuesOutsideOneToThirtyTwoBecomeFour)
{
    CTimeSig ts;
    // The last value is the smallest int, written as an expression because the literal 2147483648
    // does not fit an int.
    for (int bad : {0, -1, 33, 100, -2147483647 - 1}) {
        SCOPED_TRACE(bad);
        // Setting 7 first makes each 4 below come from the bad value itself, not from an earlier
        // reset.
        ts.SetCustomNumerator(7);
        ts.SetCustomDenominator(7);
        ts.SetCustomNumerator(bad);
        ts.SetCustomDenominator(bad);
        EXPECT_EQ(ts.GetCustomNumerator(), 4);
        EXPECT_EQ(ts.GetCustomDenominator(), 4);
    }
    // Both ends of the range are kept as given.
    ts.SetCustomNumerator(1);
    ts.SetCustomDenominator(32);
    EXPECT_EQ(ts.GetCustomNumerator(), 1);
    EXPECT_EQ(ts.GetCustomDenominator(), 32);
}

// Type 18 lies past the table: the number is stored and the symbol flag cleared, but the glyphs
// keep the Common values already set and the counts fall back to 4/4; a negative type counts the
// same.
TEST(TimeSig, TypeOutsideTheTableKeepsItsGlyphsAndCountsFourFour)
{
    CTimeSig ts(CTimeSig::Common);
    ts.SetType(18);
    EXPECT_EQ(ts.GetType(), 18);
    EXPECT_FALSE(ts.IsSymbol());
    EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{47, 0, 53, 0}));
    EXPECT_EQ(ts.GetBeatsPerBar(), 4);
    EXPECT_EQ(ts.GetBeatUnit(), 4);
    ts.SetType(-1);
    EXPECT_EQ(ts.GetBeatsPerBar(), 4);
    EXPECT_EQ(ts.GetBeatUnit(), 4);
}

TEST(TimeSig, TimingCountsNoneAsFourFour)
{
    CTimeSig ts(CTimeSig::None);
    EXPECT_EQ(ts.GetBeatsPerBar(), 0);  // what the sign says
    // Only the timing getters replace None's 0 beats with 4/4; for every type the loop visits
    // after None they equal what the sign states.
    EXPECT_EQ(ts.GetTimingBeatsPerBar(), 4);
    EXPECT_EQ(ts.GetTimingBeatUnit(), 4);
    for (int type = 1; type < CTimeSig::TypeCount; ++type) {
        ts.SetType(type);
        EXPECT_EQ(ts.GetTimingBeatsPerBar(), ts.GetBeatsPerBar()) << type;
        EXPECT_EQ(ts.GetTimingBeatUnit(), ts.GetBeatUnit()) << type;
    }
}

TEST(TimeSig, TypeFromLegacyChar)
{
    // Each legacy character code and the type it selects; the codes run 32 to 45, then 58 and 59,
    // in an order unrelated to the type numbers.
    const std::pair<char16_t, int> table[] = {
        {32, 0}, {33, 3}, {34, 6}, {35, 7}, {36, 8}, {37, 9}, {38, 12}, {39, 13},
        {40, 14}, {41, 10}, {42, 11}, {43, 4}, {44, 5}, {45, 2}, {58, 15}, {59, 16},
    };
    // Only the first character decides: the trailing "xyz" shows that the rest of the string is
    // ignored.
    for (auto [ch, type] : table)
        EXPECT_EQ(CTimeSig::TypeFromLegacyChar(QString(QChar(ch)) + QStringLiteral("xyz")), type) << int(ch);
    // An empty string and any code outside the table give 1, Common.
    EXPECT_EQ(CTimeSig::TypeFromLegacyChar(QString()), 1);
    EXPECT_EQ(CTimeSig::TypeFromLegacyChar(QStringLiteral("A")), 1);
    EXPECT_EQ(CTimeSig::TypeFromLegacyChar(QStringLiteral("/")), 1);  // between 45 and 58
    // 0x0120 shares its low byte with code 32 (None), yet gives Common, so the whole UTF-16 unit
    // is compared.
    EXPECT_EQ(CTimeSig::TypeFromLegacyChar(QString(QChar(0x0120))), 1);  // 32 in the low byte
}

// The glyph rectangles of both layouts as they stand, with the music font
// absent; with it, a number's two digits are set apart (see the stave-symbol
// tests).
class TimeSigWithoutFontTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp stops the test before its body, so a glyph owner left by an
    // earlier test fails this one instead of supplying its face.
    void SetUp() override
    {
        // The face is looked up by the first glyph owner; none may linger.
        ASSERT_EQ(CTVQChar::GetInstanceCount(), 0);
    }

    // Lives as long as the fixture; with this face name in place, each test asserts that no font
    // family was found.
    GlyphTest::FaceName m_absent{QStringLiteral("TVQ No Such Face 4f1c")};
};

// The common-time sign and a two-digit numerator; the denominator comes
// first.
TEST_F(TimeSigWithoutFontTest, LayoutWithoutOwner)
{
    CTimeSig ts(CTimeSig::Common);
    ASSERT_EQ(CTVQChar::GetFontFamily(), nullptr);
    ts.m_rect = RectF(0, 0, 32, 32);  // e = 4
    auto layout = ts.GetGlyphLayout();
    // A sign type lays out only the first numerator slot, although the denominator slot still
    // holds 53.
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0].position, CTimeSig::NumeratorFirst);
    // With e = 4 the sign sits at x = 0.4 × 32 = 12.8, y = 3e = 12, with width 32 / 6 and height
    // e.
    EXPECT_EQ(layout[0].rect, RectF(0.4f * 32, 12, 32.0f / 6, 4));

    ts.SetType(CTimeSig::TwelveEight);
    layout = ts.GetGlyphLayout();
    // Three glyphs, listed denominator first; the empty second denominator slot is left out.
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0].position, CTimeSig::DenominatorFirst);
    // The single denominator digit takes the full width 32 at y = 6e = 24; the two numerator
    // digits are 16 wide each, at x = 32 / 6 and 32 / 3, with y = 2e = 8.
    EXPECT_EQ(layout[0].rect, RectF(0, 24, 32, 4));
    EXPECT_EQ(layout[1].position, CTimeSig::NumeratorFirst);
    EXPECT_EQ(layout[1].rect, RectF(32.0f / 6, 8, 16, 4));
    EXPECT_EQ(layout[2].position, CTimeSig::NumeratorSecond);
    EXPECT_EQ(layout[2].rect, RectF(32.0f / 3, 8, 16, 4));
    // Without the font the digits are not squeezed: both keep scale 1.
    EXPECT_EQ(layout[1].scaleX, 1.0f);
    EXPECT_EQ(layout[2].scaleX, 1.0f);

    ts.SetType(CTimeSig::None);
    // None has every slot 0 and so nothing to lay out.
    EXPECT_TRUE(ts.GetGlyphLayout().empty());
}

TEST_F(TimeSigWithoutFontTest, LayoutOnTheOwnerStaveRows)
{
    CStave stave;
    ASSERT_EQ(CTVQChar::GetFontFamily(), nullptr);
    stave.m_rect = RectF(1, 2, 6, 2.0f);
    stave.m_fMarginTop = 0.25f;
    stave.m_fMarginBottom = 0.25f;  // inner height 1.5: grid step 1.5 / 19
    const float step = 1.5f / 19.0f;
    // These assertions pin the stave geometry the expected rectangles are built from: a line gap
    // of two grid steps and grid row 13 at 13 steps.
    ASSERT_FLOAT_EQ(stave.GetRowOffset(2), 2 * step);
    ASSERT_FLOAT_EQ(stave.CalcLinePositions(), 2 * step);
    ASSERT_FLOAT_EQ(stave.m_fGrid[13], 13 * step);

    CTimeSig ts(CTimeSig::Common);
    ts.SetOwnerStave(&stave);
    ts.m_rect = RectF(1.5f, 2, 0.3f, 1.33f);
    // g is the line gap and e the glyph height; the numerator band starts at grid row 7 and the
    // denominator band at row 11, each a quarter gap lower, measured from y = 2. With step = 1.5 /
    // 19 ≈ 0.0789: g ≈ 0.158, e ≈ 0.0877, yN ≈ 2.592 and yD ≈ 2.908.
    const float g = 2 * step;
    const float e = g / 1.8f;
    const float yN = 2 + 7 * step + g / 4;
    const float yD = 2 + 11 * step + g / 4;

    auto layout = ts.GetGlyphLayout();
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0].position, CTimeSig::NumeratorFirst);
    // The Common sign: full width 0.3, shifted right by a twelfth of it, lowered by e / 2.5 and
    // 1.2e tall.
    EXPECT_FLOAT_EQ(layout[0].rect.x, 1.5f + 0.3f / 12);
    EXPECT_FLOAT_EQ(layout[0].rect.y, yN + e / 2.5f);
    EXPECT_FLOAT_EQ(layout[0].rect.width, 0.3f);
    EXPECT_FLOAT_EQ(layout[0].rect.height, 1.2f * e);

    ts.SetCustomNumerator(7);
    ts.SetCustomDenominator(16);
    ts.SetType(CTimeSig::Custom);
    layout = ts.GetGlyphLayout();
    // For 7/16 the two denominator digits come first, each half width (0.15) at x = 1.5 ∓ 0.0375,
    // then the single numerator digit at full width 0.3 and x = 1.5 − 0.075; all are e tall.
    ASSERT_EQ(layout.size(), 3u);
    const int positions[] = {CTimeSig::DenominatorFirst, CTimeSig::DenominatorSecond,
                             CTimeSig::NumeratorFirst};
    const float xs[] = {1.5f - 0.3f / 8, 1.5f + 0.3f / 8, 1.5f - 0.3f / 4};
    const float ys[] = {yD, yD, yN};
    const float ws[] = {0.15f, 0.15f, 0.3f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout[i].position, positions[i]);
        EXPECT_FLOAT_EQ(layout[i].rect.x, xs[i]);
        EXPECT_FLOAT_EQ(layout[i].rect.y, ys[i]);
        EXPECT_FLOAT_EQ(layout[i].rect.width, ws[i]);
        EXPECT_FLOAT_EQ(layout[i].rect.height, e);
        EXPECT_EQ(layout[i].scaleX, 1.0f);
    }
}

TEST(TimeSig, RecordWritesTheDenominatorGlyphFirst)
{
    CTimeSig ts(CTimeSig::TwelveEight);
    ts.m_rect = RectF(1.5f, 2.0f, 0.25f, 0.7f);
    Bytes expected = ObjectPart();
    // Field order after the object part: first denominator glyph, first numerator glyph, type,
    // symbol byte, second numerator glyph, second denominator glyph, then the custom numerator and
    // denominator; for TwelveEight that is 57, 50, 14, 0, 51, 0, 4, 4.
    expected << uint16_t(57) << uint16_t(50) << int32_t(14) << uint8_t(0) << uint16_t(51)
             << uint16_t(0) << int32_t(4) << int32_t(4);
    EXPECT_EQ(StoreRecord(ts).toHex(), expected.data().toHex());
}

TEST(TimeSig, VersionSevenRecordRoundTripsByteForByte)
{
    Bytes record = ObjectPart();
    // The fields are taken as stored, not rebuilt: SetType(Custom) with 12/16 would give glyphs
    // 50, 51, 50, 55 and no sign, yet 50, 51, 55, 54 with the symbol byte 1 read back and store
    // again unchanged.
    record << uint16_t(55) << uint16_t(50) << int32_t(17) << uint8_t(1) << uint16_t(51)
           << uint16_t(54) << int32_t(12) << int32_t(16);
    CTimeSig ts;
    EXPECT_EQ(LoadRecord(ts, record.data()), 0u);
    EXPECT_EQ(ts.GetType(), 17);
    EXPECT_TRUE(ts.IsSymbol());
    EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{50, 51, 55, 54}));
    EXPECT_EQ(ts.GetCustomNumerator(), 12);
    EXPECT_EQ(ts.GetCustomDenominator(), 16);
    EXPECT_EQ(ts.GetRect(), RectF(1.5f, 2.0f, 0.25f, 0.7f));
    EXPECT_EQ(StoreRecord(ts).toHex(), record.data().toHex());
}

TEST(TimeSig, VersionFiveRecordKeepsTheConstructedFields)
{
    Bytes record = ObjectPart();
    // A version 5 record ends after the type: first denominator glyph 53, first numerator glyph
    // 47, type 1.
    record << uint16_t(53) << uint16_t(47) << int32_t(1);
    FakeScoreDocument v5;
    v5.version = 5;
    CTimeSig ts(CTimeSig::TwelveEight);  // symbol clear, second numerator glyph 51
    // A custom numerator of 9 shows which fields a version 5 load leaves alone.
    ts.SetCustomNumerator(9);
    EXPECT_EQ(LoadRecord(ts, record.data(), &v5), 0u);
    EXPECT_EQ(ts.GetType(), 1);
    EXPECT_FALSE(ts.IsSymbol());  // loaded without SetType
    // Only the first glyph of each part is replaced; the 51 that TwelveEight put in the second
    // numerator slot stays, as do the custom values 9 and 4.
    EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{47, 51, 53, 0}));
    EXPECT_EQ(ts.GetCustomNumerator(), 9);
    EXPECT_EQ(ts.GetCustomDenominator(), 4);

    // Version 6 already carries the later fields.
    FakeScoreDocument v6;
    v6.version = 6;
    // Appending symbol 1, empty second glyphs and custom 3/8 to the same record; loaded into the
    // same object, they overwrite the leftover 51 and 9.
    record << uint8_t(1) << uint16_t(0) << uint16_t(0) << int32_t(3) << int32_t(8);
    EXPECT_EQ(LoadRecord(ts, record.data(), &v6), 0u);
    EXPECT_TRUE(ts.IsSymbol());
    EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{47, 0, 53, 0}));
    EXPECT_EQ(ts.GetCustomNumerator(), 3);
    EXPECT_EQ(ts.GetCustomDenominator(), 8);
}

TEST(TimeSig, LoadedCustomValuesAreKeptWithinOneToThirtyTwo)
{
    // Each pair lies outside 1 to 32: zeros, a too-large and a negative value, and the largest
    // int.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {100, -3}, {33, 2147483647}};
    for (auto [numerator, denominator] : cases) {
        SCOPED_TRACE(numerator);
        Bytes record = ObjectPart();
        // Type 17 with every glyph 0 and the symbol byte clear.
        record << uint16_t(0) << uint16_t(0) << int32_t(17) << uint8_t(0) << uint16_t(0)
               << uint16_t(0) << numerator << denominator;
        CTimeSig ts;
        LoadRecord(ts, record.data());
        EXPECT_EQ(ts.GetCustomNumerator(), 4);
        EXPECT_EQ(ts.GetCustomDenominator(), 4);
        // For type 17 the counts come from the custom values, now 4 and 4.
        EXPECT_EQ(ts.GetBeatsPerBar(), 4);
        EXPECT_EQ(ts.GetBeatUnit(), 4);
        // Re-typed as a stave does while drawing: digits stay digits.
        ts.SetType(CTimeSig::Custom);
        // 4 over 4 as digits: 49 + 4 = 53 in each first slot.
        EXPECT_EQ(Glyphs(ts), (std::array<uint16_t, 4>{53, 0, 53, 0}));
    }
}

TEST(TimeSig, TruncatedRecordRaisesEndOfFile)
{
    Bytes record = ObjectPart();
    // The record stops after the symbol byte, so the second glyphs and custom values a default
    // load reads are missing.
    record << uint16_t(53) << uint16_t(47) << int32_t(1) << uint8_t(1);
    CTimeSig ts;
    try {
        LoadRecord(ts, record.data());
        // FAIL() returns from the test, so reaching it means loading did not throw.
        FAIL() << "no exception";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), ArchiveException::EndOfFile);
    }
}
