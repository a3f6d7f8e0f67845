// A bar: margins from its lines and time-signature change, placing, sorting
// and spacing notes, resizing, the fit and start-line tests, copying, and
// the time signature that governs it.

#include "BarTestSupport.h"
#include "NoteTestSupport.h"
#include "common/TestSupport.h"

#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One line of one stave, 8 inches wide and 1 inch high (grid step 1/19),
// with three bars.
class BarTest : public ::testing::Test {
protected:
    // The music font before any glyph owner looks it up.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::RegisterBuildFonts()); }
    void SetUp() override
    {
        area.SetRect(0.5f, 0.5f, 8.0f, 3.0f);
        line = area.AddLine(1, 3);
        stave = line->GetStave(0);
        bar = stave->GetBar(1);
    }

    CNoteEx* AddNote(CBarEx* target, float x, float width, int type = CNoteEx::Crotchet)
    {
        auto* note = new CNoteEx(type);
        note->m_rect = RectF(x, target->m_rect.y, width, target->m_rect.height);
        target->AddChild(note, true);
        return note;
    }

    const float s = 1.0f / 19.0f;
    TestMusicArea area;
    CStaveGroup* line = nullptr;
    CStave* stave = nullptr;
    CBarEx* bar = nullptr;
};

TEST_F(BarTest, MarginsFollowTheBarLinesAndTheTimeSignatureChange)
{
    bar->UpdateMargins();
    EXPECT_FLOAT_EQ(bar->m_fMarginLeft, 0.0f);
    EXPECT_FLOAT_EQ(bar->m_fMarginRight, 0.0f);
    EXPECT_FLOAT_EQ(bar->m_fMarginTop, 5 * s);
    EXPECT_NEAR(bar->m_fMarginBottom, 6 * s, 1e-6);  // down to the bottom line

    CBarConfig* config = bar->GetConfig();
    config->m_bStartRepeat = true;
    config->m_bEndDoubleLine = true;
    config->m_timeSig.SetType(CTimeSig::SixEight);
    bar->UpdateMargins();
    EXPECT_FLOAT_EQ(bar->m_fMarginRight, s);
    const RectF r = bar->m_rect;
    EXPECT_EQ(config->m_timeSig.GetOwnerStave(), stave);
    // The numbers stand a line gap right of the repeat's dots (they end 2.6
    // grid steps right of the thick line), and the notes start as much
    // further right.
    const RectF ts = config->m_timeSig.GetRect();
    const float shift = ts.x - (r.x + s);
    EXPECT_GT(shift, 0.0f);
    EXPECT_EQ(ts.y, r.y);
    EXPECT_FLOAT_EQ(ts.width, s + 0.2f);
    EXPECT_NEAR(config->m_timeSig.GetInkBounds().x, r.x + 2.6f * s + 2 * s, 1e-5);
    EXPECT_FLOAT_EQ(bar->m_fMarginLeft, s + 0.2f + shift);
    // Without a start line the signature stands at the bar's start.
    config->m_bStartRepeat = false;
    bar->UpdateMargins();
    EXPECT_EQ(config->m_timeSig.GetRect(), RectF(r.x, r.y, 0.2f, r.height));
    EXPECT_FLOAT_EQ(bar->m_fMarginLeft, 0.2f);

    // A bar outside any stave measures its grid on its own height.
    CBarEx loose;
    loose.m_rect = RectF(0, 0, 2, 1.9f);
    loose.UpdateMargins();
    EXPECT_FLOAT_EQ(loose.m_fMarginTop, 0.5f);
    EXPECT_NEAR(loose.m_fMarginBottom, 0.6f, 1e-6);
}

TEST_F(BarTest, PlacingANoteSetsItsRectangleAndStavePosition)
{
    bar->UpdateMargins();
    const RectF r = bar->m_rect;
    const float innerLeft = r.x + bar->m_fMarginLeft;
    auto* note = AddNote(bar, 0, 0.2f);
    const struct {
        float x, y;
        float left;
        int position;
    } cases[] = {
        {r.x + 1.0f, r.y + 9 * s, r.x + 0.9f, CNoteEx::B},
        {r.x + 1.0f, r.y + 6.6f * s, r.x + 0.9f, 7},       // the nearest row
        {r.x + 1.0f, r.y - 1.0f, r.x + 0.9f, CNoteEx::HighA},  // above the bar
        {r.x + 1.0f, r.y + 5.0f, r.x + 0.9f, CNoteEx::LowG},   // below it
        {r.x, r.y + 9 * s, innerLeft, CNoteEx::B},             // at the left edge
        {r.x + r.width, r.y + 9 * s, r.x + r.width - 0.2f, CNoteEx::B},
    };
    for (const auto& c : cases) {
        bar->PlaceNote(note, c.x, c.y);
        EXPECT_FLOAT_EQ(note->m_rect.x, c.left) << c.x << ", " << c.y;
        EXPECT_EQ(note->m_rect.y, r.y);
        EXPECT_EQ(note->m_rect.width, 0.2f);
        EXPECT_EQ(note->m_rect.height, r.height);
        EXPECT_EQ(note->m_nStavePosition, c.position) << c.x << ", " << c.y;
    }

    // A note without a width yet takes its spacing width (height / 8).
    CNoteEx fresh(CNoteEx::Crotchet);
    fresh.m_rect.height = 1.6f;
    bar->PlaceNote(&fresh, r.x + 1.0f, r.y);
    EXPECT_FLOAT_EQ(fresh.m_rect.width, 0.2f);
}

TEST_F(BarTest, SortedInsertPutsEqualXAfterAndAppendAtTheEnd)
{
    CNoteEx* a = AddNote(bar, 3.0f, 0.1f);
    CNoteEx* b = AddNote(bar, 4.0f, 0.1f);
    auto* same = new CNoteEx(4);
    same->m_rect.x = 3.0f;
    bar->AddChildSortedByX(same);
    auto* left = new CNoteEx(4);
    left->m_rect.x = 1.0f;
    bar->AddChildSortedByX(left);
    auto* right = new CNoteEx(4);
    right->m_rect.x = 9.0f;
    bar->AddChildSortedByX(right);
    bar->AddChildSortedByX(nullptr);
    const std::vector<CTVQObj*> expected{left, a, same, b, right};
    EXPECT_EQ(bar->GetChildren(), expected);
    EXPECT_EQ(same->GetParent(), bar);

    auto* last = new CNoteEx(4);
    last->m_rect.x = 0.0f;
    bar->AppendChild(last);
    EXPECT_EQ(bar->GetChild(5), last);
    EXPECT_EQ(last->GetParent(), bar);
}

// Even spacing: a gracenote stands 0.2 gap before the note it leads to,
// which takes the other 0.8 gap after itself; the other gracenote kinds are
// spaced as any note. The first and last bars of a stave leave 0.2 inch in
// all at their ends, the others 0.1; the first starts 0.2 inch in, the
// others 0.1.
TEST_F(BarTest, EvenSpacingWithTheGracenoteGap)
{
    const struct {
        int index;
        int graceType;
    } cases[] = {{0, CNoteEx::Gracenote},
                 {1, CNoteEx::Gracenote},
                 {2, CNoteEx::Gracenote},
                 {1, CNoteEx::Gracenote128},
                 {1, CNoteEx::MovementGracenote}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.graceType);
        CBarEx* target = stave->GetBar(c.index);
        for (CTVQObj* child : std::vector<CTVQObj*>(target->GetChildren()))
            target->RemoveChild(child, true);
        // Added out of order: spacing sorts them by x.
        CNoteEx* b = AddNote(target, target->m_rect.x + 1.5f, 0.2f);
        CNoteEx* grace = AddNote(target, target->m_rect.x + 0.6f, 0.1f, c.graceType);
        CNoteEx* a = AddNote(target, target->m_rect.x + 0.3f, 0.2f);
        CNoteEx* d = AddNote(target, target->m_rect.x + 2.0f, 0.2f);
        target->SpaceNotesEvenly();

        const float end = c.index == 1 ? 0.1f : 0.2f;
        const float start = c.index == 0 ? 0.2f : 0.1f;
        const bool close = c.graceType == CNoteEx::Gracenote;
        const RectF inner = target->GetInnerRect();
        const float g = (inner.width - 0.7f - end) / 4.0f;
        float cursor = inner.x + g / 2.0f + start;
        EXPECT_FLOAT_EQ(a->m_rect.x, cursor);
        cursor += 0.2f + g;
        EXPECT_FLOAT_EQ(grace->m_rect.x, cursor);
        cursor += 0.1f + (close ? 0.2f * g : g);
        EXPECT_FLOAT_EQ(b->m_rect.x, cursor);
        cursor += 0.2f + g + (close ? 0.8f * g : 0.0f);
        EXPECT_FLOAT_EQ(d->m_rect.x, cursor);
        for (CNoteEx* note : {a, grace, b, d}) {
            EXPECT_EQ(note->m_rect.y, target->m_rect.y);
            EXPECT_EQ(note->m_rect.height, target->m_rect.height);
        }
    }
}

// A beamed group's notes are spaced one by one; a movement is one item and
// is followed closely, like a gracenote.
TEST_F(BarTest, GroupsGiveTheirNotesAndMovementsStayWhole)
{
    auto* group = new FakeNoteGroup;
    bar->AddChild(group, true);
    auto* first = new CNoteEx(8);
    first->m_rect = RectF(bar->m_rect.x + 0.2f, 0, 0.2f, 1);
    group->AddChild(first, false);
    auto* second = new CNoteEx(8);
    second->m_rect = RectF(bar->m_rect.x + 1.6f, 0, 0.2f, 1);
    group->AddChild(second, false);
    auto* movement = new CFixedNoteGroup(QStringLiteral("D"));
    movement->Build(QStringLiteral("!!!"), QStringLiteral("048"), 0, 0);
    movement->m_rect = RectF(bar->m_rect.x + 1.0f, 0, 0.3f, 1);
    bar->AddChild(movement, true);

    bar->SpaceNotesEvenly();
    const RectF inner = bar->GetInnerRect();
    const float g = (inner.width - 0.7f - 0.1f) / 3.0f;
    const float x0 = inner.x + g / 2.0f + 0.1f;
    EXPECT_FLOAT_EQ(first->m_rect.x, x0);
    EXPECT_FLOAT_EQ(movement->m_rect.x, x0 + 0.2f + g);
    EXPECT_FLOAT_EQ(second->m_rect.x, x0 + 0.2f + g + 0.3f + 0.2f * g);
}

// Pasted notes come after the notes already there, also when those stand
// evenly spaced across the bar (not from its inner left).
TEST_F(BarTest, PastedNotesGoAfterThoseAlreadyThere)
{
    CNoteEx* old1 = AddNote(bar, bar->m_rect.x + 1.5f, 0.2f);
    CNoteEx* old2 = AddNote(bar, bar->m_rect.x + 1.9f, 0.2f);
    bar->SpaceNotesEvenly();
    ASSERT_GT(old1->m_rect.x - bar->GetInnerRect().x, 0.5f);
    // Pasted with the layout they had in their own bar, far to the left.
    CNoteEx* new1 = AddNote(bar, 0.1f, 0.2f);
    CNoteEx* new2 = AddNote(bar, 0.4f, 0.2f);
    new1->m_bPendingPlacement = true;
    new2->m_bPendingPlacement = true;

    bar->ArrangeNewChildren();
    EXPECT_FALSE(new1->m_bPendingPlacement);
    EXPECT_FALSE(new2->m_bPendingPlacement);
    EXPECT_LT(old1->m_rect.x, old2->m_rect.x);
    EXPECT_LT(old2->m_rect.x, new1->m_rect.x);
    EXPECT_LT(new1->m_rect.x, new2->m_rect.x);
    EXPECT_TRUE(bar->FitsInside(new2));

    // A bar without notes places nothing and survives.
    CBarEx* empty = stave->GetBar(2);
    empty->ArrangeNewChildren();
    EXPECT_EQ(empty->GetChildCount(), 0);
}

TEST_F(BarTest, ResizingKeepsEachChildsRelativePlace)
{
    bar->SetRect(2.0f, 1.0f, 2.0f, 1.0f);
    CNoteEx* note = AddNote(bar, 2.4f, 0.2f);  // centre at a quarter of the bar
    bar->SetRect(5.0f, 2.0f, 4.0f, 1.5f);
    EXPECT_FLOAT_EQ(note->m_rect.x + 0.1f, 6.0f);
    EXPECT_EQ(note->m_rect.y, 2.0f);
    EXPECT_EQ(note->m_rect.width, 0.2f);
    EXPECT_EQ(note->m_rect.height, 1.5f);

    // From no width there is no relative place: the children share the new
    // width equally and no coordinate is left not a number.
    bar->SetRect(5.0f, 2.0f, 0.0f, 1.5f);
    CNoteEx* other = AddNote(bar, 5.0f, 0.2f);
    bar->SetRect(1.0f, 2.0f, 4.0f, 1.5f);
    EXPECT_FLOAT_EQ(note->m_rect.x + 0.1f, 2.0f);
    EXPECT_FLOAT_EQ(other->m_rect.x + 0.1f, 4.0f);
}

TEST_F(BarTest, FitsInsideAndTheStartLineHitArea)
{
    bar->GetConfig()->m_bStartDoubleLine = true;
    bar->UpdateMargins();
    const RectF r = bar->m_rect;
    const RectF inner = bar->GetInnerRect();
    CNoteEx probe(4);
    const struct {
        RectF rect;
        bool fits;
    } cases[] = {
        {RectF(inner.x, r.y, inner.width, r.height), true},  // edges count as inside
        {RectF(inner.x - 0.01f, r.y, 0.1f, 0.5f), false},     // in the start-line space
        {RectF(inner.x, r.y - 0.01f, 0.1f, 0.5f), false},
        {RectF(inner.x, r.y + 0.6f, 0.1f, 0.41f), false},
        {RectF(inner.x + inner.width - 0.1f, r.y, 0.11f, 0.5f), false},
    };
    for (const auto& c : cases) {
        probe.m_rect = c.rect;
        EXPECT_EQ(bar->FitsInside(&probe), c.fits) << c.rect.x << ", " << c.rect.y;
    }

    const float y = r.y + 9 * s;
    EXPECT_TRUE(bar->HitTestStartLine(r.x + 0.02f, y));
    EXPECT_TRUE(bar->HitTestStartLine(r.x - 0.02f, y));
    EXPECT_FALSE(bar->HitTestStartLine(r.x + 0.04f, y));
    EXPECT_TRUE(bar->HitTestStartLine(r.x, r.y + 5 * s));
    EXPECT_TRUE(bar->HitTestStartLine(r.x, r.y + 13 * s));
    EXPECT_FALSE(bar->HitTestStartLine(r.x, r.y + 4.9f * s));
    EXPECT_FALSE(bar->HitTestStartLine(r.x, r.y + 13.1f * s));
    // The first bar's start line is the stave header's edge: not a handle.
    const CBarEx* first = stave->GetBar(0);
    EXPECT_FALSE(first->HitTestStartLine(first->m_rect.x, y));
}

TEST_F(BarTest, CloneCopiesTheRectangleAndSharesTheSettings)
{
    AddNote(bar, bar->m_rect.x + 1, 0.2f);
    bar->UpdateMargins();
    bar->GetConfig()->m_bEndRepeat = true;
    bar->UpdateMargins();
    bar->m_crColour = CBarEx::kOverColour;
    bar->m_bUseAreaColour = false;

    const std::unique_ptr<CBarEx> copy = bar->Clone();
    EXPECT_EQ(copy->m_rect, bar->m_rect);
    EXPECT_EQ(copy->m_fMarginRight, 0.0f);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetChildCount(), 0);
    EXPECT_EQ(copy->GetConfig(), bar->GetConfig());
    EXPECT_EQ(copy->m_crColour, CBarEx::kOverColour);
    EXPECT_FALSE(copy->m_bUseAreaColour);
}

// The governing signature: the column's own change, else the nearest
// earlier change in the same part, across lines, else the area's default.
TEST_F(BarTest, GoverningTimeSignatureWalksBackToTheAreaDefault)
{
    CStaveGroup* second = area.AddLine(1, 2);
    const CStave* later = second->GetStave(0);
    EXPECT_EQ(stave->GetBar(2)->GetEffectiveTimeSig(), &area.GetDefaultTimeSig());
    EXPECT_EQ(later->GetBar(1)->GetEffectiveTimeSig(), &area.GetDefaultTimeSig());

    line->GetBarConfig(1)->m_timeSig.SetType(CTimeSig::SixEight);
    EXPECT_EQ(stave->GetBar(0)->GetEffectiveTimeSig(), &area.GetDefaultTimeSig());
    EXPECT_EQ(stave->GetBar(1)->GetEffectiveTimeSig(), &line->GetBarConfig(1)->m_timeSig);
    EXPECT_EQ(later->GetBar(1)->GetEffectiveTimeSig(), &line->GetBarConfig(1)->m_timeSig);

    second->GetBarConfig(1)->m_timeSig.SetType(CTimeSig::ThreeFour);
    EXPECT_EQ(later->GetBar(0)->GetEffectiveTimeSig(), &line->GetBarConfig(1)->m_timeSig);
    EXPECT_EQ(later->GetBar(1)->GetEffectiveTimeSig(), &second->GetBarConfig(1)->m_timeSig);
}

// A bar outside any music area (as one copied on its own) has no default
// to fall back on: 4/4 governs it.
TEST(BarOutsideAnArea, IsGovernedByFourFour)
{
    CBarEx bar;
    const CTimeSig* t = bar.GetEffectiveTimeSig();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetBeatsPerBar(), 4);
    EXPECT_EQ(t->GetBeatUnit(), 4);
    EXPECT_EQ(bar.GetEffectiveTimeSig(), t);

    CBarConfig config;
    CBarEx configured(&config);
    EXPECT_EQ(configured.GetEffectiveTimeSig()->GetBeatUnit(), 4);
    config.m_timeSig.SetType(CTimeSig::SixEight);
    EXPECT_EQ(configured.GetEffectiveTimeSig(), &config.m_timeSig);
}

}  // namespace
