// A stave: the header layout, the stave-line pen, scaling its bars on a
// resize, the time signature of the first line, and the bars of the
// "Written" stave with their abbreviation signs.

#include "BarTestSupport.h"

#include "common/FakeActiveView.h"
#include "common/TestSupport.h"

#include "model/NoteEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

void ExpectRect(const RectF& actual, const RectF& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.width, expected.width, 1e-5);
    EXPECT_NEAR(actual.height, expected.height, 1e-5);
}

TEST(StaveHeader, LayoutWithAndWithoutTheKeySignature)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());  // the ink is measured on the music font
    CStave stave;
    stave.m_rect = RectF(1.0f, 2.0f, 6.0f, 0.6f);
    const float s = 0.6f / 19.0f;
    const float gap = 2 * s;
    EXPECT_FLOAT_EQ(stave.GetLineWidth(), 0.003f);
    EXPECT_FLOAT_EQ(stave.CalcLinePositions(), gap);
    EXPECT_FLOAT_EQ(stave.m_fGrid[13], 13 * s);
    stave.m_timeSig.SetType(CTimeSig::TwelveEight);

    // The clef at the start, the signature a line gap clear of its ink,
    // then the bars.
    stave.LayoutHeader(false);
    ExpectRect(stave.m_clef.GetRect(), RectF(1.0f, 2.0f + 4 * s, 0.6f / 3.8f, 0.42f));
    // The clef's space ends where the wider of the two clefs' ink does.
    CClef bass;
    bass.SetClefType(CClef::Bass);
    bass.m_rect = stave.m_clef.GetRect();
    const float clef = std::max(stave.m_clef.GetInkBounds().right(), bass.GetInkBounds().right());
    const RectF alone = stave.m_timeSig.GetInkBounds();
    ASSERT_FALSE(alone.isEmpty());
    EXPECT_GE(alone.x, clef + gap - 1e-5f);
    EXPECT_NEAR(alone.center().x, clef + (CStave::kHeaderGap + CStave::kTimeSigSpace / 2) * gap, 1e-5f);
    const float margin = stave.m_fMarginLeft;
    EXPECT_NEAR(margin, clef - 1.0f + (CStave::kHeaderGap + CStave::kTimeSigSpace + CStave::kHeaderEndGap) * gap,
                1e-5f);
    EXPECT_GT(1.0f + margin, alone.right());

    // The sharps between them, each a line gap clear.
    stave.LayoutHeader(true);
    const RectF key = stave.m_keySig.GetInkBounds();
    const RectF after = stave.m_timeSig.GetInkBounds();
    EXPECT_NEAR(key.x, clef + gap, 1e-5f);
    EXPECT_NEAR(after.center().x, key.right() + (CStave::kHeaderGap + CStave::kTimeSigSpace / 2) * gap, 1e-5f);
    EXPECT_NEAR(stave.m_fMarginLeft - margin, key.right() - clef, 1e-5f);

    // A bass clef takes no other width: the bars of a line stand in columns.
    stave.m_clef.SetClefType(CClef::Bass);
    stave.LayoutHeader(false);
    EXPECT_FLOAT_EQ(stave.m_fMarginLeft, margin);

    // A new stave: treble clef, no time signature drawn on its own rows.
    CStave fresh;
    EXPECT_EQ(fresh.m_clef.m_nClefType, CClef::Treble);
    EXPECT_EQ(fresh.m_clef.m_glyph.m_nCode, 48);
    EXPECT_EQ(fresh.m_timeSig.GetType(), CTimeSig::None);
    EXPECT_EQ(fresh.m_timeSig.GetOwnerStave(), &fresh);
    EXPECT_EQ(fresh.m_keySig.m_glyph.m_nCode, 64);
}

TEST(StaveResize, BarsKeepTheirProportions)
{
    TestMusicArea area;
    area.SetRect(0, 0, 4, 1);
    CStaveGroup* line = area.AddLine(1, 2);
    CStave* stave = line->GetStave(0);
    CBarEx* first = stave->GetBar(0);
    CBarEx* second = stave->GetBar(1);
    line->MoveBarLine(1, 2.5f);  // unequal widths

    const RectF inner = stave->GetInnerRect();
    const float offset = second->m_rect.x - inner.x;
    const float w0 = first->m_rect.width;
    const float w1 = second->m_rect.width;
    // Twice the inner width: the header width stays, so the stave grows by
    // the inner width.
    stave->SetRect(stave->m_rect.x, stave->m_rect.y, stave->m_rect.width + inner.width, stave->m_rect.height);
    const RectF doubled = stave->GetInnerRect();
    EXPECT_FLOAT_EQ(doubled.width, 2 * inner.width);
    EXPECT_FLOAT_EQ(first->m_rect.x, doubled.x);
    EXPECT_FLOAT_EQ(first->m_rect.width, 2 * w0);
    EXPECT_FLOAT_EQ(second->m_rect.x - doubled.x, 2 * offset);
    EXPECT_FLOAT_EQ(second->m_rect.width, 2 * w1);
    EXPECT_EQ(second->m_rect.y, doubled.y);
    EXPECT_EQ(second->m_rect.height, doubled.height);
}

// A stave that gets its first rectangle after its bars has no inner width
// to scale from: its bars share the new one, and no coordinate becomes not
// a number (it would be saved).
TEST(StaveResize, FromNoWidthTheBarsShareTheWidth)
{
    CStave stave;
    CBarConfig configs[3];
    for (CBarConfig& config : configs)
        ASSERT_NE(stave.InsertBar(stave.GetBarCount(), &config), nullptr);
    stave.SetRect(0.5f, 1.0f, 6.0f, 1.0f);
    const RectF inner = stave.GetInnerRect();
    for (int i = 0; i < 3; ++i) {
        const RectF b = stave.GetBar(i)->m_rect;
        EXPECT_FLOAT_EQ(b.x, inner.x + float(i) * inner.width / 3) << i;
        EXPECT_FLOAT_EQ(b.width, inner.width / 3) << i;
        EXPECT_FALSE(std::isnan(stave.GetBar(i)->m_fMarginBottom));
    }
}

TEST(StaveHeader, OnlyTheFirstLineShowsTheTimeSignatureButEveryLineReservesIt)
{
    TestMusicArea area;
    area.SetRect(0, 0, 6, 2);
    area.m_default.SetCustomNumerator(5);
    area.m_default.SetCustomDenominator(8);
    area.m_default.SetType(CTimeSig::Custom);
    CStave* top = area.AddLine(1, 1)->GetStave(0);
    CStave* below = area.AddLine(1, 1)->GetStave(0);

    TestSupport::Paint(600, 200, 100, [&](Graphics& g) {
        top->Draw(g, Graphics::Screen);
        below->Draw(g, Graphics::Screen);
    });
    EXPECT_EQ(top->m_timeSig.GetType(), CTimeSig::Custom);
    EXPECT_EQ(top->m_timeSig.GetBeatsPerBar(), 5);
    EXPECT_EQ(top->m_timeSig.GetBeatUnit(), 8);
    EXPECT_EQ(below->m_timeSig.GetType(), CTimeSig::None);
    EXPECT_FLOAT_EQ(top->m_fMarginLeft, below->m_fMarginLeft);

    area.showTimeSig = false;
    area.m_default.SetType(CTimeSig::ThreeFour);
    TestSupport::Paint(600, 200, 100, [&](Graphics& g) { top->Draw(g, Graphics::Screen); });
    EXPECT_EQ(top->m_timeSig.GetType(), CTimeSig::Custom);
}

TEST(StaveBars, InsertAndDeleteCheckTheirIndex)
{
    CStave stave;
    stave.SetRect(0, 0, 6, 1);
    CBarConfig config;
    EXPECT_EQ(stave.InsertBar(-1, &config), nullptr);
    EXPECT_EQ(stave.InsertBar(1, &config), nullptr);
    CBarEx* a = stave.InsertBar(0, &config);
    CBarEx* b = stave.InsertBar(0, &config);  // before a
    CBarEx* c = stave.InsertBar(2, &config);  // appended
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(stave.GetBar(0), b);
    EXPECT_EQ(stave.GetBar(1), a);
    EXPECT_EQ(stave.GetBar(2), c);
    EXPECT_EQ(a->GetConfig(), &config);
    EXPECT_EQ(a->m_crColour, 0xFF000000u);
    EXPECT_TRUE(a->m_bUseAreaColour);
    // Equal widths across the inner width.
    const RectF inner = stave.GetInnerRect();
    EXPECT_FLOAT_EQ(c->m_rect.x, inner.x + 2 * inner.width / 3);
    EXPECT_FLOAT_EQ(c->m_rect.width, inner.width / 3);

    stave.DeleteBar(3, true);
    stave.DeleteBar(-1, true);
    EXPECT_EQ(stave.GetBarCount(), 3);

    // With arrange the bar now at the index is selected, or the last one.
    FakeActiveView view;
    ActiveViewScope scope(&view);
    stave.DeleteBar(1, true);
    EXPECT_TRUE(c->IsSelected());
    c->SetSelected(false);
    stave.DeleteBar(1, true);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FLOAT_EQ(b->m_rect.width, inner.width);
}

// The "Written" stave of an abbreviation area: every bar shows one of 13
// signs, taken in order of preference and freed when its bar is deleted.
class WrittenStave : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.abbreviation = true;
        area.SetRect(0, 0, 8, 2);
        line = area.AddLine(2, 1, 2.0f);
        written = line->GetStave(0);
        played = line->GetStave(1);
    }

    static int SignOf(const CBarEx* bar)
    {
        for (CTVQObj* child : bar->GetChildren())
            if (auto* note = dynamic_cast<CNoteEx*>(child); note && note->m_nAbbreviation)
                return note->m_nAbbreviation;
        return 0;
    }

    AbbreviationMapScope codes;
    TestMusicArea area;
    CStaveGroup* line = nullptr;
    CStave* written = nullptr;
    CStave* played = nullptr;
};

TEST_F(WrittenStave, EachBarShowsItsSignCentredInTheBar)
{
    ASSERT_EQ(written->GetBarCount(), 1);
    ASSERT_EQ(played->GetBarCount(), 1);
    EXPECT_EQ(SignOf(written->GetBar(0)), 0x0178);
    EXPECT_EQ(SignOf(played->GetBar(0)), 0);
    ASSERT_EQ(g_abbreviationMap.count(0x0178), 1u);
    EXPECT_EQ(area.registrations, 1);

    const CBarEx* bar = written->GetBar(0);
    auto* note = static_cast<CNoteEx*>(bar->GetChild(0));
    EXPECT_EQ(note->m_nType, CNoteEx::Crotchet);
    EXPECT_EQ(note->m_nStavePosition, CNoteEx::B);  // the middle row
    const float centre = note->m_rect.x + note->m_rect.width / 2;
    EXPECT_GT(centre, bar->m_rect.x + bar->m_rect.width / 4);
    EXPECT_LT(centre, bar->m_rect.x + 3 * bar->m_rect.width / 4);

    ASSERT_TRUE(line->InsertBar(0));
    EXPECT_EQ(SignOf(written->GetBar(0)), 0x00A0);
    EXPECT_EQ(SignOf(written->GetBar(1)), 0x0178);
}

// All 13 signs in use: the fourteenth column is refused as a whole, so
// every stave keeps one bar per column.
TEST_F(WrittenStave, TheFourteenthColumnIsRefusedWhole)
{
    while (line->GetColumnCount() < 13)
        ASSERT_TRUE(line->InsertBar(line->GetColumnCount()));
    ASSERT_EQ(g_abbreviationMap.size(), 13u);
    int expected = 0;
    for (AbbreviationType code : kAbbreviationCodes)
        EXPECT_EQ(SignOf(written->GetBar(expected++)), code);

    EXPECT_FALSE(line->InsertBar(5));
    EXPECT_EQ(line->GetColumnCount(), 13);
    EXPECT_EQ(written->GetBarCount(), 13);
    EXPECT_EQ(played->GetBarCount(), 13);
    EXPECT_EQ(written->InsertBar(0, line->GetBarConfig(0)), nullptr);

    line->DeleteBar(4, false);
    EXPECT_EQ(g_abbreviationMap.count(kAbbreviationCodes[4]), 0u);
    ASSERT_TRUE(line->InsertBar(12));
    EXPECT_EQ(SignOf(written->GetBar(12)), kAbbreviationCodes[4]);
}

// The freed sign is the one the bar shows, wherever its note stands among
// the bar's other notes.
TEST_F(WrittenStave, DeletingABarFreesTheSignOfItsAbbreviationNote)
{
    ASSERT_TRUE(line->InsertBar(1));
    CBarEx* bar = written->GetBar(1);
    ASSERT_EQ(SignOf(bar), 0x00A0);
    auto* before = new CNoteEx(CNoteEx::Quaver);
    before->m_rect.x = bar->m_rect.x - 1.0f;
    bar->AddChildSortedByX(before);
    ASSERT_EQ(bar->GetChild(0), before);

    line->DeleteBar(1, true);
    EXPECT_EQ(g_abbreviationMap.count(0x00A0), 0u);
    EXPECT_EQ(g_abbreviationMap.count(0x0178), 1u);
}

}  // namespace
