// Music areas: the initial layout of a drawn area, stacking lines with
// spacing 35, line and part counts with the minimum height, repeat endings
// and their ids, neighbour bars across lines, the deep copy, and the record
// with its version gates, including damaged records.

#include "AreaTestSupport.h"
#include "FakeScoreDocument.h"

#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "model/BarConfig.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteBase.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using AreaTest::AddNotes;
using AreaTest::LoadFailure;
using AreaTest::NewClass;
using AreaTest::RenameClass;
using AreaTest::Load;
using AreaTest::Store;

// Every line lies in the inner rectangle, one under the other, all of one
// height, and has the stacking's spacing.
void ExpectStacked(const CStaveArea& area)
{
    const int n = area.GetStaveGroupCount();
    const RectF inner = area.GetInnerRect();
    EXPECT_EQ(area.GetSpacing(), 35);
    for (int i = 0; i < n; ++i) {
        const CStaveGroup* line = area.GetStaveGroup(i);
        // The expected lines split the inner height evenly: with a rectangle 3.1 high and the 0.1
        // top margin the inner height is 3.0, so three lines start at inner.y, inner.y + 1 and
        // inner.y + 2, each 1.0 high.
        EXPECT_FLOAT_EQ(line->m_rect.y, inner.y + float(i) * inner.height / float(n)) << "line " << i;
        EXPECT_FLOAT_EQ(line->m_rect.height, inner.height / float(n)) << "line " << i;
        // Position and width are compared exactly because every line spans the whole inner width;
        // only the vertical split involves a division.
        EXPECT_EQ(line->m_rect.x, inner.x);
        EXPECT_EQ(line->m_rect.width, inner.width);
        EXPECT_EQ(line->m_nSpacing, 35) << "line " << i;
    }
}

TEST(StaveAreaLayout, NewAreaDefaults)
{
    CStaveArea area;
    // The background is a packed colour whose top byte is written first in the record, as the
    // record test's tail shows, so 0x64 is that leading byte and the rest is white.
    EXPECT_EQ(area.m_crBackground, 0x64FFFFFFu);
    EXPECT_EQ(area.m_nStavesPerGroup, 0);
    EXPECT_EQ(area.m_nSpacing, 25);
    EXPECT_EQ(area.m_timeSig.GetType(), CTimeSig::Common);
    EXPECT_TRUE(area.m_bShowTimeSig);
    EXPECT_FALSE(area.m_bShowKeySig);
    EXPECT_TRUE(area.m_bMidStaveBarLines);
    EXPECT_EQ(area.m_fMarginLeft, 0.0f);
    EXPECT_EQ(area.m_fMarginRight, 0.0f);
    // The top margin is the only non-zero margin, which is why the layout tests add 0.1 to the
    // drawn height to get a whole-number inner height.
    EXPECT_FLOAT_EQ(area.m_fMarginTop, 0.1f);
    EXPECT_EQ(area.m_fMarginBottom, 0.0f);
    EXPECT_TRUE(area.IsSelectable());
    EXPECT_TRUE(area.CanAutoArrange());
    EXPECT_TRUE(area.HasResizeHandles());
    EXPECT_FALSE(area.IsAbbreviationArea());
}

// A line per whole inch of inner height, 0.6 bar per inch of inner width,
// at least one of each; one part.
TEST(StaveAreaLayout, InitialLayoutFitsLinesAndBarsToTheDrawnSize)
{
    struct Case {
        float innerHeight, innerWidth;
        int lines, bars;
    };
    // Each case traced: 3.9 high gives 3 lines and 7.5 × 0.6 = 4.5 gives 4 bars; 0.6 and 1.0 round
    // down to 0 and are raised to 1 each; 2.5 gives 2 lines and 6.6 gives 6 bars; 1.7 × 0.6 = 1.02
    // gives 1 bar.
    const Case cases[] = {{3.9f, 7.5f, 3, 4}, {0.6f, 1.0f, 1, 1}, {2.5f, 11.0f, 2, 6}, {1.0f, 1.7f, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.innerHeight << " x " << c.innerWidth);
        CStaveArea area;
        // The height adds back the 0.1 top margin so that the inner height equals the case's
        // value; left and right margins are zero, so the inner width is the given width.
        area.SetRect(0.5f, 1.0f, c.innerWidth, c.innerHeight + 0.1f);
        area.InitLayout();
        ASSERT_EQ(area.GetStaveGroupCount(), c.lines);
        EXPECT_EQ(area.GetStavesPerGroup(), 1);
        for (int i = 0; i < c.lines; ++i) {
            const CStaveGroup* line = area.GetStaveGroup(i);
            ASSERT_EQ(line->GetStaveCount(), 1);
            EXPECT_EQ(line->GetColumnCount(), c.bars);
            EXPECT_EQ(line->GetStave(0)->GetBarCount(), c.bars);
        }
        // The minimum height is half an inch per line with the single part, e.g. 3 lines give 1.5.
        EXPECT_FLOAT_EQ(area.m_fMinHeight, 0.5f * float(c.lines));
        ExpectStacked(area);
    }
}

TEST(StaveAreaLayout, MinimumHeightCountsLinesAndParts)
{
    CStaveArea area;
    area.SetRect(0, 0, 6, 4);
    area.SetStaveGroupCount(3);
    // Three lines with no parts yet give 3 × 0.5 = 1.5, the same as with one part.
    EXPECT_FLOAT_EQ(area.m_fMinHeight, 1.5f);  // no parts yet counts as one
    // Setting the line count alone creates lines without staves; staves come only from the parts
    // count.
    EXPECT_EQ(area.GetStaveGroup(0)->GetStaveCount(), 0);
    area.SetStavesPerGroup(2);
    // With two parts the minimum becomes 3 lines × 2 parts × 0.5 = 3.0, and the next step checks
    // that every existing line received both staves.
    EXPECT_FLOAT_EQ(area.m_fMinHeight, 3.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(area.GetStaveGroup(i)->GetStaveCount(), 2);
    area.SetStaveGroupCount(1);
    // Shrinking to one line keeps two parts, so the minimum is 1 × 2 × 0.5 = 1.0.
    EXPECT_FLOAT_EQ(area.m_fMinHeight, 1.0f);
    EXPECT_EQ(area.GetStaveGroupCount(), 1);
}

// Every stacking gives the area and its lines spacing 35, whatever was set
// before; moving the area and removing a line stack again.
TEST(StaveAreaLayout, StackingGivesEqualLinesAndSpacing35)
{
    CStaveArea area;
    area.SetRect(1, 1, 6, 3.1f);
    area.SetStaveGroupCount(3);
    area.SetStavesPerGroup(1);
    ExpectStacked(area);

    // Spacing is overwritten directly on the area and each line so that the next stacking must
    // restore 35 rather than leave these values in place.
    area.m_nSpacing = 10;
    for (int i = 0; i < 3; ++i)
        area.GetStaveGroup(i)->m_nSpacing = 50;
    // A rectangle 2.1 high leaves an inner height of 2.0 for three lines, about 0.667 each, which
    // ExpectStacked recomputes from the new inner rectangle.
    area.SetRect(2, 3, 5, 2.1f);
    ExpectStacked(area);

    area.m_nSpacing = 10;
    // The third line is kept by pointer to show that removing the middle line shifts the same
    // object down to index 1 instead of rebuilding the lines.
    const CStaveGroup* last = area.GetStaveGroup(2);
    area.RemoveChild(area.GetStaveGroup(1), true);
    ASSERT_EQ(area.GetStaveGroupCount(), 2);
    EXPECT_EQ(area.GetStaveGroup(1), last);
    ExpectStacked(area);
    // After the removal two lines share the 2.0 inner height, so the surviving line grows to 1.0.
    EXPECT_FLOAT_EQ(last->m_rect.height, 1.0f);
}

TEST(StaveAreaLayout, ArrangeAllEqualisesBarsAndClefsFollowTheirPart)
{
    CStaveArea area;
    // 2.6 high and 8 wide give an inner height of 2.5, hence 2 lines, and 8 × 0.6 = 4.8, hence 4
    // bars per line.
    area.SetRect(0, 0, 8, 2.6f);
    area.InitLayout();
    ASSERT_EQ(area.GetStaveGroupCount(), 2);
    area.SetStavesPerGroup(2);
    CStaveGroup* line = area.GetStaveGroup(0);
    // Moving a bar line first makes the bars unequal, so the equal widths checked afterwards can
    // only come from ArrangeAll.
    line->MoveBarLine(1, 0.5f);
    area.ArrangeAll(true, true);
    const CStave* stave = line->GetStave(1);
    for (int k = 1; k < stave->GetBarCount(); ++k)
        EXPECT_FLOAT_EQ(stave->GetBar(k)->m_rect.width, stave->GetBar(0)->m_rect.width);

    // The second line loses its second part so that SetClefType for part 1 must pass over a line
    // that lacks that stave.
    area.GetStaveGroup(1)->SetStaveCount(1);  // no second part on this line
    area.SetClefType(1, CClef::Bass);
    EXPECT_EQ(area.GetStaveGroup(0)->GetStave(1)->m_clef.m_nClefType, CClef::Bass);
    // The clef's glyph code is updated together with its type, not just the type field.
    EXPECT_EQ(area.GetStaveGroup(0)->GetStave(1)->m_clef.m_glyph.m_nCode, 204);
    // Other parts, and the part on a line that lacks part 1, keep the default treble clef.
    EXPECT_EQ(area.GetStaveGroup(0)->GetStave(0)->m_clef.m_nClefType, CClef::Treble);
    EXPECT_EQ(area.GetStaveGroup(1)->GetStave(0)->m_clef.m_nClefType, CClef::Treble);
}

// ---- Repeat endings ------------------------------------------------------

TEST(StaveAreaEndings, IdsAreTheLargestPlusOneAndTheAreaOwnsItsEndings)
{
    CStaveArea area;
    area.SetRect(1, 1, 6, 3);
    // Endings are created on the heap because the area takes ownership when they are added.
    auto* a = new CRepeatTiming;
    auto* b = new CRepeatTiming;
    area.AddRepeatTiming(a);
    area.AddRepeatTiming(b);
    // Each new ending gets the largest id already listed plus one, starting from 1 on an empty
    // list.
    EXPECT_EQ(a->m_nId, 1);
    EXPECT_EQ(b->m_nId, 2);
    EXPECT_EQ(a->GetOwnerArea(), &area);
    EXPECT_EQ(a->GetRect(), area.m_rect);

    // Changing an id directly shows that the next id follows the largest present (3 + 1 = 4), not
    // the number of endings.
    b->m_nId = 3;
    auto* c = new CRepeatTiming;
    area.AddRepeatTiming(c);
    EXPECT_EQ(c->m_nId, 4);
    EXPECT_EQ(area.FindRepeatTiming(3), b);
    // Id 2 no longer exists after b was renumbered, so the lookup finds nothing.
    EXPECT_EQ(area.FindRepeatTiming(2), nullptr);
    EXPECT_EQ(area.GetRepeatTimingId(c), 4u);
    // An unlisted ending carrying the same id 4 gets 0, so GetRepeatTimingId matches the object
    // itself, not its id.
    CRepeatTiming stranger;
    stranger.m_nId = 4;
    EXPECT_EQ(area.GetRepeatTimingId(&stranger), 0u);
    area.AddRepeatTiming(c);  // already listed: nothing changes
    EXPECT_EQ(area.GetRepeatTimings().size(), 3u);
    EXPECT_EQ(c->m_nId, 4);

    // The endings keep the area's rectangle.
    area.SetRect(2, 2, 5, 2);
    for (const CRepeatTiming* ending : area.GetRepeatTimings())
        EXPECT_EQ(ending->GetRect(), area.m_rect);

    // Removed: the caller owns it, and it no longer reaches the area.
    area.RemoveRepeatTiming(b);
    EXPECT_EQ(b->GetOwnerArea(), nullptr);
    EXPECT_EQ(area.FindRepeatTiming(3), nullptr);
    // Once removed, b belongs to the test and must be deleted here, or nothing else frees it.
    delete b;
    delete c;  // leaves the list by itself
    // Deleting c without removing it still brings the list down from two to one.
    ASSERT_EQ(area.GetRepeatTimings().size(), 1u);
    area.RemoveRepeatTiming(a);
    delete a;
    // With the list empty the next id starts again at 1.
    EXPECT_EQ(area.GetNextRepeatTimingId(), 1);

    // Ids from a file may leave no room above the largest.
    auto* top = new CRepeatTiming;
    area.AddRepeatTiming(top);
    // The id is set to the largest int32 after adding, so largest-plus-one would overflow for the
    // next ending.
    top->m_nId = std::numeric_limits<int32_t>::max();
    auto* one = new CRepeatTiming;
    area.AddRepeatTiming(one);
    // Instead of an overflowed value the next endings receive 1 and then 2, ids still free in the
    // list.
    EXPECT_EQ(one->m_nId, 1);
    auto* two = new CRepeatTiming;
    area.AddRepeatTiming(two);
    EXPECT_EQ(two->m_nId, 2);
}

TEST(StaveAreaEndings, AnEndingMovesBetweenAreasAndDestroyingAnAreaDestroysItsOwn)
{
    FakeActiveView view;
    // The scope installs the fake view as the active view, so the area's destruction is reported
    // to it and can be checked below.
    ActiveViewScope scope(&view);
    auto first = std::make_unique<CStaveArea>();
    CStaveArea second;
    auto* moving = new CRepeatTiming;
    first->AddRepeatTiming(moving);
    first->AddRepeatTiming(new CRepeatTiming);
    // Adding an ending owned by another area moves it: the first area's list drops to its other
    // ending and the owner switches.
    second.AddRepeatTiming(moving);
    EXPECT_EQ(moving->GetOwnerArea(), &second);
    EXPECT_EQ(first->GetRepeatTimings().size(), 1u);

    const CStaveArea* gone = first.get();
    first.reset();  // its ending goes with it (the leak check would see it)
    // The destroyed area is reported to the view exactly once, and the moved ending stays with the
    // second area.
    EXPECT_EQ(view.forgottenAreas, std::vector<const CTVQObj*>{gone});
    EXPECT_EQ(second.GetRepeatTimings().size(), 1u);
}

// ---- Neighbour bars --------------------------------------------------------

class NeighbourBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.SetRect(0, 0, 8, 6.1f);
        area.SetStaveGroupCount(3);
        area.SetStavesPerGroup(2);
        for (int line : {0, 2})
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(area.GetStaveGroup(line)->InsertBar(k));
    }
    // Addresses a bar by line, part and column, the same order the test names use.
    CBarEx* Bar(int line, int part, int k) const { return area.GetStaveGroup(line)->GetStave(part)->GetBar(k); }

    CStaveArea area;
};

TEST_F(NeighbourBars, PreviousAndNextCrossLinesInTheSamePart)
{
    EXPECT_EQ(area.GetPrevBar(Bar(0, 1, 1)), Bar(0, 1, 0));
    // GetNextBar is static and finds its neighbour through the bar's own parents, so it needs no
    // area.
    EXPECT_EQ(CStaveArea::GetNextBar(Bar(0, 1, 1)), Bar(0, 1, 2));
    // The first bar of the first line has no predecessor, and the last bar of the last line has no
    // successor.
    EXPECT_EQ(area.GetPrevBar(Bar(0, 0, 0)), nullptr);
    EXPECT_EQ(CStaveArea::GetNextBar(Bar(2, 1, 2)), nullptr);
    // The middle line has no bars: previous skips it, next stops at it.
    EXPECT_EQ(area.GetPrevBar(Bar(2, 1, 0)), Bar(0, 1, 2));
    EXPECT_EQ(area.GetPrevBar(Bar(2, 0, 0)), Bar(0, 0, 2));
    EXPECT_EQ(CStaveArea::GetNextBar(Bar(0, 1, 2)), nullptr);

    // One inserted column gives the middle line a bar in both parts, so both directions now stop
    // there.
    ASSERT_TRUE(area.GetStaveGroup(1)->InsertBar(0));
    EXPECT_EQ(CStaveArea::GetNextBar(Bar(0, 1, 2)), Bar(1, 1, 0));
    EXPECT_EQ(area.GetPrevBar(Bar(2, 0, 0)), Bar(1, 0, 0));
    // A line without the part is passed over backwards and ends the way forwards.
    area.GetStaveGroup(1)->SetStaveCount(1);
    EXPECT_EQ(area.GetPrevBar(Bar(2, 1, 0)), Bar(0, 1, 2));
    EXPECT_EQ(CStaveArea::GetNextBar(Bar(0, 1, 2)), nullptr);

    // A bar that belongs to no line has neither neighbour, and a null bar gives null rather than
    // failing.
    CBarEx loose;
    EXPECT_EQ(area.GetPrevBar(&loose), nullptr);
    EXPECT_EQ(CStaveArea::GetNextBar(&loose), nullptr);
    EXPECT_EQ(CStaveArea::GetNextBar(nullptr), nullptr);
}

// Bars reach the area through their lines: its default signature, and a
// change on an earlier line.
TEST_F(NeighbourBars, BarsTakeTheirTimeSignatureFromTheAreaAcrossLines)
{
    area.m_timeSig.SetType(CTimeSig::SixEight);
    // A bar with no change before it reads the area's own signature object, compared by address.
    EXPECT_EQ(Bar(2, 0, 1)->GetEffectiveTimeSig(), &area.m_timeSig);
    CBarConfig* change = area.GetStaveGroup(0)->GetBarConfig(1);
    change->m_timeSig.SetType(CTimeSig::ThreeFour);
    EXPECT_EQ(Bar(2, 1, 1)->GetEffectiveTimeSig(), &change->m_timeSig);
    EXPECT_EQ(Bar(0, 0, 0)->GetEffectiveTimeSig(), &area.m_timeSig);
}

// ---- Copy ------------------------------------------------------------------

class StaveAreaCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.m_crBackground = 0x6400C0FF;
        source.m_bShowKeySig = true;
        source.m_bMidStaveBarLines = false;
        // 7.4 wide and 3.1 high give 4 bars per line and 3 lines, with edges that are not whole
        // pixels.
        source.SetRect(0.305f, 0.305f, 7.4f, 3.1f);  // edges off the pixel grid
        source.InitLayout();
        source.SetStavesPerGroup(2);
        // Numerator and denominator are set before the type becomes custom; the copy test then
        // reads them back as 7 beats of an eighth.
        source.m_timeSig.SetCustomNumerator(7);
        source.m_timeSig.SetCustomDenominator(8);
        source.m_timeSig.SetType(CTimeSig::Custom);
        source.SetClefType(1, CClef::Bass);

        CStaveGroup* first = source.GetStaveGroup(0);
        // Bar-line flags on several columns of both lines are compared through the four repeat and
        // double-line fields of each column.
        first->SetBarLineFlags(1, 12, 0);
        first->SetBarLineFlags(3, 13, 2);
        CTimeSig& change = first->GetBarConfig(2)->m_timeSig;
        change.SetCustomNumerator(5);
        change.SetCustomDenominator(16);
        change.SetType(CTimeSig::Custom);
        CStaveGroup* second = source.GetStaveGroup(1);
        second->GetBarConfig(3)->m_timeSig.SetType(CTimeSig::SixEight);
        second->SetBarLineFlags(4, 0, 3);
        // Moving bar lines on two lines makes the bar widths unequal, so the copy must keep the
        // positions rather than equalise them.
        first->MoveBarLine(2, 1.1f);
        second->MoveBarLine(1, 2.2f);
        // Each bar gets between 1 and 4 notes, the count varying with line, stave and bar so that
        // neighbouring bars differ.
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 4; ++k)
                    AddNotes(source.GetStaveGroup(i)->GetStave(s)->GetBar(k), 1 + (i + s + k) % 4);
        // One ending is added only to show that a copy does not carry endings.
        source.AddRepeatTiming(new CRepeatTiming);
    }

    // Before the first glyph owner, which looks the music font up.
    bool fonts = TestSupport::RegisterBuildFonts();
    // Declared after fonts, so it is constructed only once the fonts are registered; member order
    // matters here.
    CStaveArea source;
};

TEST_F(StaveAreaCopy, IsDeepAndHoldsEverythingTheSourceShows)
{
    std::unique_ptr<CPageArea> page = source.Clone();
    // Clone returns the base page-area type; the cast confirms the copy is really a music area.
    auto* copy = dynamic_cast<CStaveArea*>(page.get());
    ASSERT_NE(copy, nullptr);

    EXPECT_EQ(copy->m_rect, source.m_rect);
    EXPECT_EQ(copy->m_crBackground, source.m_crBackground);
    EXPECT_TRUE(copy->m_bShowKeySig);
    EXPECT_FALSE(copy->m_bMidStaveBarLines);
    EXPECT_TRUE(copy->m_bShowTimeSig);
    EXPECT_EQ(copy->m_timeSig.GetType(), CTimeSig::Custom);
    EXPECT_EQ(copy->m_timeSig.GetBeatsPerBar(), 7);
    EXPECT_EQ(copy->m_timeSig.GetBeatUnit(), 8);
    // The copy starts with no endings, and its bars below hold no ending links either.
    EXPECT_TRUE(copy->GetRepeatTimings().empty());
    EXPECT_EQ(copy->GetStavesPerGroup(), 2);
    ExpectStacked(*copy);

    ASSERT_EQ(copy->GetStaveGroupCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CStaveGroup* from = source.GetStaveGroup(i);
        const CStaveGroup* to = copy->GetStaveGroup(i);
        ASSERT_EQ(to->GetColumnCount(), from->GetColumnCount());
        for (int k = 0; k < from->GetColumnCount(); ++k) {
            SCOPED_TRACE(testing::Message() << "line " << i << " column " << k);
            const CBarConfig* a = from->GetBarConfig(k);
            const CBarConfig* b = to->GetBarConfig(k);
            // Each column's configuration must be a separate object in the copy, not a shared
            // pointer.
            EXPECT_NE(a, b);
            EXPECT_EQ(b->m_bStartRepeat, a->m_bStartRepeat);
            EXPECT_EQ(b->m_bEndRepeat, a->m_bEndRepeat);
            EXPECT_EQ(b->m_bStartDoubleLine, a->m_bStartDoubleLine);
            EXPECT_EQ(b->m_bEndDoubleLine, a->m_bEndDoubleLine);
            EXPECT_EQ(b->m_timeSig.GetType(), a->m_timeSig.GetType());
            EXPECT_EQ(b->m_timeSig.GetBeatsPerBar(), a->m_timeSig.GetBeatsPerBar());
            EXPECT_EQ(b->m_timeSig.GetBeatUnit(), a->m_timeSig.GetBeatUnit());
        }
        ASSERT_EQ(to->GetStaveCount(), 2);
        for (int s = 0; s < 2; ++s) {
            const CStave* fromStave = from->GetStave(s);
            const CStave* toStave = to->GetStave(s);
            EXPECT_EQ(toStave->m_clef.m_nClefType, fromStave->m_clef.m_nClefType);
            ASSERT_EQ(toStave->GetBarCount(), fromStave->GetBarCount());
            for (int k = 0; k < fromStave->GetBarCount(); ++k) {
                SCOPED_TRACE(testing::Message() << "line " << i << " stave " << s << " bar " << k);
                const CBarEx* a = fromStave->GetBar(k);
                const CBarEx* b = toStave->GetBar(k);
                // Horizontal edges are compared within 1e-5 because they lie off the pixel grid;
                // the vertical position must match exactly.
                EXPECT_NEAR(b->m_rect.x, a->m_rect.x, 1e-5);
                EXPECT_NEAR(b->m_rect.width, a->m_rect.width, 1e-5);
                EXPECT_EQ(b->m_rect.y, a->m_rect.y);
                EXPECT_EQ(b->m_pRepeatTiming, nullptr);
                ASSERT_EQ(b->GetChildCount(), a->GetChildCount());
                for (int n = 0; n < a->GetChildCount(); ++n) {
                    const auto* x = static_cast<const CNoteEx*>(a->GetChild(n));
                    const auto* y = static_cast<const CNoteEx*>(b->GetChild(n));
                    // Notes are new objects whose parent is the copy's bar, with the same
                    // rectangle and row.
                    EXPECT_NE(x, y);
                    EXPECT_EQ(y->GetParent(), b);
                    EXPECT_EQ(y->m_rect, x->m_rect);
                    EXPECT_EQ(y->m_nStavePosition, x->m_nStavePosition);
                }
            }
        }
    }
}

TEST_F(StaveAreaCopy, DrawsAsTheSourceDoesAndChangesToItLeaveTheSourceAlone)
{
    // Drawing needs the music font, so the comparison is meaningless without the registration.
    ASSERT_TRUE(fonts);
    std::unique_ptr<CPageArea> copy = source.Clone();
    delete source.GetRepeatTimings().front();  // the copy has none; the music is compared
    // The source is drawn only after its ending is gone, so both pictures show the same music.
    const QImage original = AreaTest::Picture(source, 8.0f, 3.7f);
    EXPECT_EQ(AreaTest::Picture(*copy, 8.0f, 3.7f), original);

    CBarEx* bar = static_cast<CStaveArea*>(copy.get())->GetStaveGroup(1)->GetStave(0)->GetBar(2);
    // Removing a note from the copy must change the copy's picture and leave the source's as
    // before, which shows the bars are not shared.
    bar->RemoveChild(bar->GetChild(0), true);
    EXPECT_NE(AreaTest::Picture(*copy, 8.0f, 3.7f), original);
    EXPECT_EQ(AreaTest::Picture(source, 8.0f, 3.7f), original);
}

// A beamed group, whose own copy is empty, is rebuilt with a clone of each
// of its notes (none shortened) and sorted in where its notes stand; a
// movement's copy already holds its notes, and a single note has none.
TEST(StaveAreaGroupCopy, GroupsAndMovementsCopyWithEachOfTheirNotesOnce)
{
    for (bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "group");
        CStaveArea source;
        source.SetRect(0, 0, 6, 1.1f);
        source.InitLayout();
        CBarEx* bar = source.GetStaveGroup(0)->GetStave(0)->GetBar(1);
        AddNotes(bar, 1);
        CNoteBase* group = movement ? static_cast<CNoteBase*>(new CFixedNoteGroup(QStringLiteral("D")))
                                    : new CNoteGroupEx;
        // Right of the bar's note, so that the group is the bar's second child.
        const float left = bar->GetChild(0)->m_rect.right() + 0.05f;
        // Three notes 0.2 apart, each 0.12 wide, span 0.4 + 0.12 = 0.52 from the group's left
        // edge.
        group->m_rect = RectF(left, bar->m_rect.y, 0.52f, bar->m_rect.height);  // the notes' union
        for (int i = 0; i < 3; ++i) {
            auto* note = new CNoteEx(CNoteEx::Quaver);
            note->m_rect = RectF(left + 0.2f * float(i), bar->m_rect.y, 0.12f, bar->m_rect.height);
            note->m_nStavePosition = CNoteEx::E + i;
            group->AddChild(note, false);
        }
        bar->AddChildSortedByX(group);
        // The group's index is recorded and used in the copy, so the check also proves the copy
        // keeps the order.
        const int at = bar->IndexOfChild(group);
        ASSERT_EQ(at, 1);

        std::unique_ptr<CPageArea> copy = source.Clone();
        const CBarEx* copied = static_cast<CStaveArea*>(copy.get())->GetStaveGroup(0)->GetStave(0)->GetBar(1);
        ASSERT_EQ(copied->GetChildCount(), 2);
        auto* copiedGroup = dynamic_cast<const CNoteBase*>(copied->GetChild(at));
        ASSERT_NE(copiedGroup, nullptr);
        // The copy keeps the exact class, a movement stays a movement and a beamed group stays a
        // group, with the same rectangle.
        EXPECT_EQ(copiedGroup->GetRuntimeClass(), group->GetRuntimeClass());
        EXPECT_EQ(copiedGroup->GetRect(), group->GetRect());
        // Exactly three children means each note appears once: not lost from the rebuilt group and
        // not added twice to the movement.
        ASSERT_EQ(copiedGroup->GetChildCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const auto* from = static_cast<const CNoteEx*>(group->GetChild(i));
            const auto* to = dynamic_cast<const CNoteEx*>(copiedGroup->GetChild(i));
            ASSERT_NE(to, nullptr);
            EXPECT_NE(to, from);
            EXPECT_EQ(to->GetParent(), copiedGroup);
            EXPECT_EQ(to->m_rect, from->m_rect);
            EXPECT_EQ(to->m_nStavePosition, from->m_nStavePosition);
            // The note type is kept, so every copied note is still a quaver.
            EXPECT_EQ(to->m_nType, from->m_nType);
        }
        // The other child is a plain note with no children of its own.
        EXPECT_EQ(copied->GetChild(1 - at)->GetRuntimeClass(), RUNTIME_CLASS(CNoteEx));
        EXPECT_EQ(static_cast<const CNoteEx*>(copied->GetChild(1 - at))->GetChildCount(), 0);
    }
}

// ---- The record ------------------------------------------------------------

class StaveAreaRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.m_bShowKeySig = true;  // the headers are laid out with it
        // 2.1 high gives two lines of one part, each given two bars below.
        area.SetRect(1, 2, 6, 2.1f);
        area.SetStaveGroupCount(2);
        area.SetStavesPerGroup(1);
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 2; ++k)
                ASSERT_TRUE(area.GetStaveGroup(i)->InsertBar(k));
        // Three endings get ids 1, 2 and 3; the second, id 2, is the one the bar links to.
        for (int n = 0; n < 3; ++n)
            area.AddRepeatTiming(new CRepeatTiming);
        ending = area.GetRepeatTimings()[1];
        ending->m_strLabel2 = QStringLiteral("2nd");
        ending->m_fStart = 0.25f;
        ending->m_nLastLine = 1;
        Bar(1, 0)->m_pRepeatTiming = ending;
        area.m_crBackground = 0x11223344;
        area.m_bShowTimeSig = false;
        area.m_bMidStaveBarLines = false;
    }
    CBarEx* Bar(int line, int k) const { return area.GetStaveGroup(line)->GetStave(0)->GetBar(k); }

    CStaveArea area;
    CRepeatTiming* ending = nullptr;
    FakeScoreDocument document;
};

// Endings, the time signature with no class tag, the lines, then spacing,
// parts, show time, mid-stave lines, show key and the colour as A, R, G, B.
TEST_F(StaveAreaRecord, EndingsFirstAndTheColourLastAsARGB)
{
    // Storing with a document also sets that document's loading area to the stored area.
    const QByteArray bytes = Store([&](Archive& ar) { ar.WriteObject(&area); }, &document);
    EXPECT_EQ(document.loadingArea, &area);

    // Each object's own record is written without a document, to build the expected bytes piece by
    // piece.
    auto record = [](Serializable* object) { return Store([&](Archive& ar) { object->Serialize(ar); }, nullptr); };
    // The area is index 2 after its class; the ending class is index 3.
    const QByteArray classRef = Store([](Archive& ar) { ar << uint16_t(0x8003); }, nullptr);
    const std::vector<CRepeatTiming*>& endings = area.GetRepeatTimings();
    // The expected head is the area's new-class tag, a count of 3, the first ending with its own
    // new-class tag, the other two preceded by the class reference, and then the time signature's
    // record with no tag.
    const QByteArray head = NewClass("CStaveArea") + Store([](Archive& ar) { ar.WriteCount(3); }, nullptr)
        + NewClass("CRepeatTiming") + record(endings[0]) + classRef + record(endings[1]) + classRef
        + record(endings[2]) + record(&area.m_timeSig);
    // Only the head length of the stream is compared, and in hex, so a mismatch prints readable
    // bytes.
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());
    const QByteArray tail = Store([](Archive& ar) {
        // The tail reads spacing 35, one part, show time off, mid-stave lines off and show key on,
        // then the colour 0x11223344 as its four bytes from the top.
        ar << uint32_t(35) << uint32_t(1) << uint8_t(0) << uint8_t(0) << uint8_t(1);
        ar << uint8_t(0x11) << uint8_t(0x22) << uint8_t(0x33) << uint8_t(0x44);
    }, nullptr);
    EXPECT_EQ(bytes.right(tail.size()).toHex(), tail.toHex());
    EXPECT_EQ(ending->m_strLabel1, "1");
}

TEST_F(StaveAreaRecord, ReadsBackWithEndingsOwnedAndBarsLinkedById)
{
    const QByteArray bytes = Store([&](Archive& ar) { ar.WriteObject(&area); }, &document);
    FakeScoreDocument loading;
    // Loading into a different document shows that the loaded area, not the stored one, becomes
    // the loading area.
    std::unique_ptr<CStaveArea> loaded = Load<CStaveArea>(bytes, &loading);
    EXPECT_EQ(loading.loadingArea, loaded.get());

    ASSERT_EQ(loaded->GetRepeatTimings().size(), 3u);
    for (const CRepeatTiming* e : loaded->GetRepeatTimings())
        EXPECT_EQ(e->GetOwnerArea(), loaded.get());
    const CRepeatTiming* again = loaded->GetRepeatTimings()[1];
    EXPECT_EQ(again->m_nId, 2);
    EXPECT_EQ(again->m_strLabel2, "2nd");
    EXPECT_EQ(again->m_fStart, 0.25f);
    EXPECT_EQ(again->m_nLastLine, 1);
    // The bar's link is resolved by id to the loaded ending object, not to the stored one.
    EXPECT_EQ(loaded->GetStaveGroup(1)->GetStave(0)->GetBar(0)->m_pRepeatTiming, again);
    EXPECT_EQ(loaded->GetStaveGroup(0)->GetStave(0)->GetBar(0)->m_pRepeatTiming, nullptr);
    EXPECT_EQ(loaded->m_crBackground, 0x11223344u);
    EXPECT_FALSE(loaded->m_bShowTimeSig);
    EXPECT_FALSE(loaded->m_bMidStaveBarLines);
    EXPECT_TRUE(loaded->m_bShowKeySig);
    EXPECT_EQ(loaded->GetStavesPerGroup(), 1);
    // Storing the loaded area again yields the same bytes, so nothing is lost or altered by a
    // round trip.
    EXPECT_EQ(Store([&](Archive& ar) { ar.WriteObject(loaded.get()); }, &document), bytes);

    // An id that no ending of the area has leaves the bar without one.
    QByteArray renumbered = bytes;
    // The last four bytes of the second ending's own record are replaced by 5 in the stream,
    // changing its stored id.
    const QByteArray record = Store([&](Archive& ar) { ending->Serialize(ar); }, nullptr);
    const qsizetype at = renumbered.indexOf(record);
    ASSERT_GT(at, 0);
    renumbered.replace(at + record.size() - 4, 4, Store([](Archive& ar) { ar << int32_t(5); }, nullptr));
    std::unique_ptr<CStaveArea> unmatched = Load<CStaveArea>(renumbered, &loading);
    // The ending now answers to 5, while the bar still carries id 2, which no ending has, so the
    // bar gets no link.
    EXPECT_EQ(unmatched->FindRepeatTiming(5), unmatched->GetRepeatTimings()[1]);
    EXPECT_EQ(unmatched->GetStaveGroup(1)->GetStave(0)->GetBar(0)->m_pRepeatTiming, nullptr);

    // Without a document (the clipboard) ids are read and not resolved.
    std::unique_ptr<CStaveArea> pasted = Load<CStaveArea>(bytes, nullptr);
    EXPECT_EQ(pasted->GetStaveGroup(1)->GetStave(0)->GetBar(0)->m_pRepeatTiming, nullptr);
    EXPECT_EQ(pasted->m_crBackground, 0x11223344u);
}

// An area record as a file of the version holds it: no endings, no lines.
QByteArray OldRecord(uint32_t version)
{
    // The record holds no endings and no lines; only the fields after the spacing and parts vary
    // by version.
    return NewClass("CStaveArea") + Store([&](Archive& ar) {
        ar.WriteCount(0);
        for (int i = 0; i < 8; ++i)
            ar << 0.0f;
        ar << uint16_t(53) << uint16_t(47) << int32_t(CTimeSig::Common);
        // Version 6 adds fields inside the time-signature part, so its case below differs from
        // version 5 only in layout, not in results.
        if (version >= 6) {
            ar.WriteBool(true);
            ar << uint16_t(0) << uint16_t(0) << int32_t(4) << int32_t(4);
        }
        for (int i = 0; i < 8; ++i)
            ar << 1.0f;
        ar.WriteCount(0);
        ar << uint32_t(30) << uint32_t(2);
        // From version 4 on, show time and mid-stave lines are read; before that the defaults
        // stay.
        if (version >= 4) {
            ar.WriteBool(false);
            ar.WriteBool(false);
        }
        if (version >= 5)
            ar.WriteBool(true);
        // Only version 7 carries the colour, written from the top byte down.
        if (version >= 7)
            ar << uint8_t(0x80) << uint8_t(0x10) << uint8_t(0x20) << uint8_t(0x30);
    }, nullptr);
}

TEST(StaveAreaVersions, OlderRecordsKeepTheDefaultsOfFieldsTheyLack)
{
    struct Case {
        uint32_t version;
        bool showTime, midStave, showKey;
        Argb colour;
    };
    // Version 3 keeps every default, 4 reads the two flags as false, 5 and 6 also read show key,
    // and 7 adds the colour 0x80102030.
    const Case cases[] = {
        {3, true, true, false, 0x64FFFFFF},
        {4, false, false, false, 0x64FFFFFF},
        {5, false, false, true, 0x64FFFFFF},
        {6, false, false, true, 0x64FFFFFF},
        {7, false, false, true, 0x80102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        FakeScoreDocument document;
        document.version = c.version;
        std::unique_ptr<CStaveArea> area = Load<CStaveArea>(OldRecord(c.version), &document);
        EXPECT_EQ(area->m_bShowTimeSig, c.showTime);
        EXPECT_EQ(area->m_bMidStaveBarLines, c.midStave);
        EXPECT_EQ(area->m_bShowKeySig, c.showKey);
        EXPECT_EQ(area->m_crBackground, c.colour);
        // Every version reads spacing 30 and two parts from the fields common to all of them.
        EXPECT_EQ(area->m_nSpacing, 30);
        EXPECT_EQ(area->GetStavesPerGroup(), 2);
        EXPECT_EQ(area->m_timeSig.GetType(), CTimeSig::Common);
    }
}

TEST_F(StaveAreaRecord, DamagedRecordsFailCleanly)
{
    const QByteArray bytes = Store([&](Archive& ar) { ar.WriteObject(&area); }, &document);
    // Every proper prefix of a valid record, including the empty one, must throw ArchiveException
    // instead of returning a partial area.
    for (int n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        FakeScoreDocument loading;
        EXPECT_THROW(Load<CStaveArea>(bytes.left(n), &loading), ArchiveException);
    }

    // Parts per line: far beyond what any area has.
    QByteArray tooMany = OldRecord(7);
    const QByteArray parts = Store([](Archive& ar) { ar << uint32_t(30) << uint32_t(2); }, nullptr);
    // The last match of spacing 30 followed by parts 2 locates the parts count four bytes after
    // it.
    const qsizetype at = tooMany.lastIndexOf(parts);
    ASSERT_GT(at, 0);
    FakeScoreDocument document7;
    // Counts from 257 upward, including the largest signed and unsigned values, are rejected.
    for (uint32_t count : {257u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        tooMany.replace(at + 4, 4, Store([&](Archive& ar) { ar << count; }, nullptr));
        EXPECT_THROW(Load<CStaveArea>(tooMany, &document7), ArchiveException) << count;
    }
    tooMany.replace(at + 4, 4, Store([&](Archive& ar) { ar << uint32_t(256); }, nullptr));
    // 256 parts is still accepted, so 256 is the upper bound.
    EXPECT_EQ(Load<CStaveArea>(tooMany, &document7)->GetStavesPerGroup(), 256);

    // A line where an ending belongs, a stave where a line belongs.
    const QByteArray lineAsEnding = RenameClass(bytes, "CRepeatTiming", "CStaveGroup");
    // An empty result would mean the name was not found and the test would prove nothing.
    ASSERT_FALSE(lineAsEnding.isEmpty());
    EXPECT_EQ(LoadFailure<CStaveArea>(lineAsEnding, &document), ArchiveException::BadClass);
    const QByteArray staveAsLine = RenameClass(bytes, "CStaveGroup", "CStave");
    ASSERT_FALSE(staveAsLine.isEmpty());
    EXPECT_EQ(LoadFailure<CStaveArea>(staveAsLine, &document), ArchiveException::BadClass);
}

}  // namespace
