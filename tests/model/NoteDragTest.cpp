// Placing, dragging and dropping notes between bars, through the active view.

#include "NoteTestSupport.h"

#include "model/NoteEx.h"
#include "model/ScoreViewHook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page with two bars side by side; each bar is 2 inches wide with 0.1
// inch start and end margins and 1.9 inches high (a grid row is 0.1 inch).
class NoteDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = AddBar(1.0f);
        second = AddBar(3.0f);
        note = new CNoteEx(4);
        note->m_rect = RectF(0.0f, 0.0f, 0.2f, 1.9f);
        first->AddChild(note, true);
        first->PlaceNote(note, 1.5f, 1.0f + 0.9f);  // the B line
    }

    CBarEx* AddBar(float x)
    {
        auto* bar = new CBarEx;
        bar->m_rect = RectF(x, 1.0f, 2.0f, 1.9f);
        bar->m_fMarginLeft = 0.1f;
        bar->m_fMarginRight = 0.1f;
        page.AddChild(bar, true);
        return bar;
    }

    CTunePage page;
    ViewWithPage view{&page};
    ActiveViewScope scope{&view};
    CBarEx* first = nullptr;
    CBarEx* second = nullptr;
    CNoteEx* note = nullptr;
};

TEST_F(NoteDrag, PlaceNoteCentresInTheBandAndTakesThePitchFromY)
{
    EXPECT_EQ(note->m_rect, RectF(1.4f, 1.0f, 0.2f, 1.9f));
    EXPECT_EQ(note->m_nStavePosition, CNoteEx::B);

    // A note of no width yet is given its spacing width.
    CNoteEx fresh(4);
    fresh.m_rect.height = 1.6f;
    first->PlaceNote(&fresh, 2.0f, 1.0f);
    EXPECT_EQ(fresh.m_rect, RectF(2.0f - 0.1f, 1.0f, 0.2f, 1.9f));
    // Nor a height (a palette's template): its width follows from the
    // bar's height, which it takes.
    CNoteEx unplaced(4);
    first->PlaceNote(&unplaced, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(unplaced.m_rect.width, 1.9f / 8);
    EXPECT_FLOAT_EQ(unplaced.m_rect.center().x, 2.0f);
    EXPECT_EQ(unplaced.m_rect.height, 1.9f);

    const float w = 0.25f;
    note->m_rect.width = w;
    const struct {
        float x, y;
        float left;
        int position;
    } cases[] = {
        {2.0f, 1.0f + 0.56f, 2.0f - w / 2.0f, 6},  // rounds to the nearest row
        {2.0f, 1.0f + 0.54f, 2.0f - w / 2.0f, 5},
        {2.95f, 1.0f, 2.9f - w, CNoteEx::HighA},   // pushed back inside the end margin
        {1.05f, 1.0f + 5.0f, 1.1f, CNoteEx::LowG}, // the start margin; below the stave
        {2.0f, -40.0f, 2.0f - w / 2.0f, CNoteEx::HighA},
    };
    for (const auto& c : cases) {
        first->PlaceNote(note, c.x, c.y);
        EXPECT_FLOAT_EQ(note->m_rect.x, c.left) << c.x << "," << c.y;
        EXPECT_EQ(note->m_rect.y, 1.0f);
        EXPECT_EQ(note->m_rect.height, 1.9f);
        EXPECT_EQ(note->m_nStavePosition, c.position) << c.x << "," << c.y;
    }
}

TEST_F(NoteDrag, StepIntoAnotherBar)
{
    note->SetSelected(true);
    note->BeginDrag();
    EXPECT_TRUE(note->MoveBy(2.0f, 0.0f));
    EXPECT_EQ(note->GetParent(), second);
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_EQ(note->GetColour(), 0xFF0000FFu);

    // The bar is the one under the note's top centre, not its left edge.
    note->MoveBy(2.85f - note->m_rect.x, 0.0f);
    EXPECT_EQ(note->GetParent(), first);
    note->MoveBy(0.1f, 0.0f);
    EXPECT_EQ(note->GetParent(), second);
    EXPECT_LT(note->m_rect.x, second->m_rect.x);
}

TEST_F(NoteDrag, StepOutsideEveryBarTurnsRedAndCancelRestores)
{
    const RectF start = note->m_rect;
    note->BeginDrag();
    EXPECT_FALSE(note->MoveBy(0.3f, -0.5f));
    EXPECT_EQ(note->GetColour(), 0x64FF0000u);
    EXPECT_EQ(note->GetParent(), nullptr);
    EXPECT_EQ(note->m_rect, start.offset(0.3f, -0.5f));

    note->CancelDrag();
    EXPECT_EQ(note->m_rect, start);
    EXPECT_EQ(note->GetParent(), first);
    EXPECT_EQ(first->IndexOfChild(note), 0);
}

TEST_F(NoteDrag, StepIntoAMarginIsRefusedButJoinsTheBar)
{
    note->BeginDrag();
    // The note's top centre lies in the second bar, its right edge in that
    // bar's end margin.
    const float dx = 4.95f - note->m_rect.right();
    EXPECT_FALSE(note->MoveBy(dx, 0.0f));
    EXPECT_EQ(note->GetParent(), second);
    EXPECT_EQ(note->GetColour(), 0x64FF0000u);
    note->CancelDrag();
    EXPECT_EQ(note->GetParent(), first);
}

TEST_F(NoteDrag, StepOntoAGroupFindsTheGroupsBar)
{
    auto* group = new FakeNoteGroup;
    group->m_rect = RectF(3.5f, 1.0f, 1.0f, 1.9f);
    second->AddChild(group, true);
    note->BeginDrag();
    EXPECT_TRUE(note->MoveBy(2.0f, 0.0f));
    EXPECT_EQ(note->GetParent(), second);
}

TEST_F(NoteDrag, DropPlacesTheNoteInTheBarUnderThePoint)
{
    const RectF start = note->m_rect;
    const PointF offset = note->DropAt(4.0f, 1.0f + 0.4f);
    EXPECT_EQ(note->GetParent(), second);
    EXPECT_EQ(note->m_nStavePosition, 4);
    EXPECT_FLOAT_EQ(note->m_rect.center().x, 4.0f);
    EXPECT_EQ(offset, PointF(note->m_rect.x - start.x, 0.0f));

    // Outside every bar nothing moves.
    const RectF placed = note->m_rect;
    EXPECT_EQ(note->DropAt(6.0f, 1.5f), PointF(0.0f, 0.0f));
    EXPECT_EQ(note->m_rect, placed);
    EXPECT_EQ(note->GetParent(), second);
}

TEST_F(NoteDrag, TiedNoteDoesNotMove)
{
    CTieEx tie;
    auto partner = std::make_unique<CNoteEx>(4);
    tie.AddNote(note);
    tie.AddNote(partner.get());
    const RectF start = note->m_rect;
    EXPECT_EQ(note->DropAt(4.0f, 1.4f), PointF(0.0f, 0.0f));
    EXPECT_EQ(note->m_rect, start);
    EXPECT_EQ(note->GetParent(), first);
    EXPECT_EQ(note->m_nStavePosition, CNoteEx::B);
}

TEST_F(NoteDrag, NoActiveViewNothingMoves)
{
    Hooks::SetActiveView(nullptr);
    const RectF start = note->m_rect;
    EXPECT_EQ(note->DropAt(4.0f, 1.4f), PointF(0.0f, 0.0f));
    EXPECT_EQ(note->m_rect, start);
    EXPECT_EQ(note->GetParent(), first);
}

// A note of a group changes place and pitch within its own bar but stays in
// its group; taken to another bar it does not move.
TEST_F(NoteDrag, GroupedNoteStaysInItsGroup)
{
    auto* group = new FakeNoteGroup;
    first->AddChild(group, true);
    note->SetParent(group);
    const RectF start = note->m_rect;

    EXPECT_EQ(note->DropAt(4.0f, 1.4f), PointF(0.0f, 0.0f));
    EXPECT_EQ(note->m_rect, start);
    EXPECT_EQ(note->DropAt(0.5f, 1.4f), PointF(0.0f, 0.0f));
    EXPECT_EQ(note->m_rect, start);

    const PointF offset = note->DropAt(2.5f, 1.0f + 1.1f);
    EXPECT_EQ(note->GetParent(), group);
    EXPECT_EQ(note->m_nStavePosition, 11);
    EXPECT_FLOAT_EQ(note->m_rect.center().x, 2.5f);
    EXPECT_FLOAT_EQ(offset.x, 1.0f);
}

// A group or movement dropped moves into the bar under the point, found on
// the page as the bar itself or as the container of the note there; its
// notes keep their pitch.
TEST_F(NoteDrag, GroupDropFindsTheBarOnThePage)
{
    auto* group = new FakeNoteGroup;
    group->m_rect = RectF(1.2f, 1.0f, 0.6f, 1.9f);
    first->AddChild(group, true);
    auto* member = new CNoteEx(8);
    member->m_nStavePosition = CNoteEx::E;
    group->AddChild(member, false);

    PointF offset = group->DropAt(4.0f, 1.2f);
    EXPECT_EQ(group->GetParent(), second);
    EXPECT_EQ(group->m_rect, RectF(3.7f, 1.0f, 0.6f, 1.9f));
    EXPECT_FLOAT_EQ(offset.x, 2.5f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_EQ(member->m_nStavePosition, CNoteEx::E);

    // Over the note in the first bar: that note's bar.
    GraphicsPath head;
    head.AddRectangle(RectF(1.45f, 1.8f, 0.1f, 0.2f));
    note->m_headPath = head;
    offset = group->DropAt(1.5f, 1.9f);
    EXPECT_EQ(group->GetParent(), first);
    EXPECT_FLOAT_EQ(group->m_rect.x, 1.2f);
    EXPECT_FLOAT_EQ(offset.x, -2.5f);

    // Off every bar, or with no view, nothing moves.
    EXPECT_EQ(group->DropAt(6.0f, 1.5f), PointF(0.0f, 0.0f));
    Hooks::SetActiveView(nullptr);
    EXPECT_EQ(group->DropAt(4.0f, 1.5f), PointF(0.0f, 0.0f));
    EXPECT_EQ(group->GetParent(), first);
    EXPECT_FLOAT_EQ(group->m_rect.x, 1.2f);
}

}  // namespace

namespace {
TEST_F(NoteDrag, DotOrCutRedrawsTheNote)
{
    view.invalidated.clear();
    note->SetDotCut(CNoteEx::Dotted);
    EXPECT_EQ(note->m_nDotCut, CNoteEx::Dotted);
    EXPECT_EQ(view.invalidated, (std::vector<const CTVQObj*>{note}));
}
}  // namespace
