// Beamed groups: the union rectangle, moving and spacing the notes, notes
// joining (shortened) and leaving (back into the bar with their stems),
// shortening and lengthening, colour, copy, drop and the stored record.

#include "NoteTestSupport.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/ScoreClasses.h"
#include "model/TunePage.h"
#include "platform/Archive.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kGroupedHead = 34;

// A bar 3 inches wide holding one group of notes of the given types, each
// 0.2 inch wide, left edges 0.5 inch apart from x = 1.
class NoteGroup : public ::testing::Test {
protected:
    CNoteGroupEx* MakeGroup(std::vector<int> types, bool notify = false)
    {
        bar.m_rect = RectF(0.5f, 1.0f, 3.0f, 1.9f);
        auto* group = new CNoteGroupEx;
        for (size_t i = 0; i < types.size(); ++i) {
            auto* note = new CNoteEx(types[i]);
            note->m_rect = RectF(1.0f + 0.5f * float(i), 1.0f, 0.2f, 1.9f);
            group->AddChild(note, notify);
        }
        bar.AddChild(group, true);
        return group;
    }

    static std::vector<int> Types(const CNoteGroupEx& group)
    {
        std::vector<int> types;
        for (int i = 0; i < group.GetChildCount(); ++i)
            types.push_back(group.GetNote(i)->m_nType);
        return types;
    }

    CBarEx bar;
};

TEST_F(NoteGroup, RectangleIsTheUnionOfTheNotes)
{
    CNoteGroupEx empty;
    empty.m_rect = RectF(1, 2, 3, 4);
    EXPECT_EQ(empty.GetRect(), RectF());
    EXPECT_EQ(empty.GetWidth(), 0.0f);

    CNoteGroupEx* group = MakeGroup({8, 8, 8});
    group->GetNote(1)->m_rect = RectF(1.5f, 0.8f, 0.3f, 1.0f);
    const RectF r = group->GetRect();
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.y, 0.8f);
    EXPECT_FLOAT_EQ(r.right(), 2.2f);
    EXPECT_FLOAT_EQ(r.bottom(), 2.9f);
    EXPECT_FLOAT_EQ(group->GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(group->GetSpacingWidth(), 1.2f);
    EXPECT_EQ(group->GetNoteCount(), 3);
    int pass = -1, marker = -1;
    group->GetRepeatMark(pass, marker);
    EXPECT_EQ(pass, 0);
    EXPECT_EQ(marker, 0);
    EXPECT_TRUE(group->CanAutoArrange());
}

// Notes keep their widths and their relative places across the new width,
// and take the new top and height.
TEST_F(NoteGroup, ResizingMapsTheNotesIntoTheNewRectangle)
{
    CNoteGroupEx* group = MakeGroup({8, 8, 8});  // union 1.0 .. 2.2, width 1.2
    group->SetRect(2.0f, 0.5f, 2.4f, 1.0f);
    const float expected[] = {2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(group->GetNote(i)->m_rect.x, expected[i]);
        EXPECT_EQ(group->GetNote(i)->m_rect.y, 0.5f);
        EXPECT_EQ(group->GetNote(i)->m_rect.width, 0.2f);
        EXPECT_EQ(group->GetNote(i)->m_rect.height, 1.0f);
    }

    // Notes of no width at one x give no width to scale from: they move by
    // the offset and stay numbers.
    for (int i = 0; i < 3; ++i)
        group->GetNote(i)->m_rect = RectF(1.0f, 1.0f, 0.0f, 1.9f);
    group->SetRect(1.5f, 1.0f, 2.0f, 1.9f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group->GetNote(i)->m_rect.x, 1.5f) << i;
}

TEST_F(NoteGroup, AutoArrangeSpacesTheNotesEvenlyAcrossTheUnion)
{
    CNoteGroupEx* group = MakeGroup({8, 16, 16, 8});
    group->GetNote(1)->m_rect.x = 1.1f;
    group->GetNote(2)->m_rect.width = 0.4f;  // union 1.0 .. 2.7, notes 1.0 wide
    group->GetNote(3)->m_rect.y = 1.2f;
    group->AutoArrange();
    const float gap = (1.7f - 1.0f) / 3.0f;
    const float expected[] = {1.0f, 1.2f + gap, 1.4f + 2 * gap, 1.8f + 3 * gap};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(group->GetNote(i)->m_rect.x, expected[i], 1e-5f) << i;
    EXPECT_NEAR(group->GetNote(3)->m_rect.right(), 2.7f, 1e-5f);
    EXPECT_EQ(group->GetNote(3)->m_rect.y, 1.2f);  // y and size are kept
    EXPECT_EQ(group->GetNote(2)->m_rect.width, 0.4f);

    // One note: no gap to share; it keeps its place.
    CNoteGroupEx single;
    auto* note = new CNoteEx(8);
    note->m_rect = RectF(1.0f, 1.0f, 0.2f, 1.9f);
    single.AddChild(note, false);
    single.ArrangeNewChildren();
    EXPECT_EQ(note->m_rect, RectF(1.0f, 1.0f, 0.2f, 1.9f));
}

// Joining with notify shortens crotchet to demisemiquaver one step and
// leaves the other types; every note loses its stem either way.
TEST_F(NoteGroup, JoiningShortensWithNotifyAndTakesTheStem)
{
    CNoteGroupEx* joined = MakeGroup({1, 2, 4, 8, 16, 32, 64}, true);
    EXPECT_EQ(Types(*joined), (std::vector<int>{1, 2, 8, 16, 32, 32, 64}));
    CNoteGroupEx* kept = MakeGroup({4, 8}, false);
    EXPECT_EQ(Types(*kept), (std::vector<int>{4, 8}));
    for (CNoteGroupEx* group : {joined, kept}) {
        for (int i = 0; i < group->GetChildCount(); ++i) {
            EXPECT_FALSE(group->GetNote(i)->m_bStandalone);
            EXPECT_EQ(group->GetNote(i)->m_head.m_nCode, kGroupedHead);
        }
    }
}

TEST_F(NoteGroup, ShortenAndLengthenStepThroughTheBeamedTypes)
{
    CNoteGroupEx* group = MakeGroup({4, 32, 32, 2});
    CNoteEx* a = group->GetNote(0);
    CNoteEx* b = group->GetNote(1);
    for (int expected : {8, 16, 32, 32}) {
        group->ShortenNote(a);
        EXPECT_EQ(a->m_nType, expected);
    }
    for (int expected : {16, 8}) {
        group->LengthenNote(b);
        EXPECT_EQ(b->m_nType, expected);
        EXPECT_EQ(b->GetParent(), group);
        EXPECT_EQ(b->m_head.m_nCode, kGroupedHead);
    }
    group->LengthenNote(group->GetNote(3));  // a minim is left
    EXPECT_EQ(group->GetNote(3)->m_nType, 2);
    EXPECT_EQ(group->GetNoteCount(), 4);
}

// A note taken out goes back into the bar, deselected, with its stem and
// without its cut; a dot stays.
TEST_F(NoteGroup, ANoteTakenOutGoesBackIntoTheBar)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    CNoteGroupEx* group = MakeGroup({8, 16, 16});
    CNoteEx* cut = group->GetNote(0);
    CNoteEx* dotted = group->GetNote(1);
    cut->m_nDotCut = CNoteEx::Cut;
    dotted->m_nDotCut = CNoteEx::Dotted;
    cut->SetSelected(true);
    ASSERT_EQ(cut->GetColour(), CNoteBase::kSelectedBlue);

    group->RemoveChild(cut, false);
    group->RemoveChild(dotted, false);
    for (CNoteEx* note : {cut, dotted}) {
        EXPECT_EQ(note->GetParent(), &bar);
        EXPECT_GE(bar.IndexOfChild(note), 0);
        EXPECT_TRUE(note->m_bStandalone);
        EXPECT_FALSE(note->IsSelected());
        EXPECT_EQ(note->GetColour(), CNoteBase::kBlack);
    }
    EXPECT_EQ(cut->m_nDotCut, CNoteEx::NoDotCut);
    EXPECT_EQ(dotted->m_nDotCut, CNoteEx::Dotted);
    EXPECT_EQ(cut->m_head.m_nCode, CNoteEx::HeadGlyphForType(8));
    EXPECT_EQ(dotted->m_head.m_nCode, CNoteEx::HeadGlyphForType(16));
    EXPECT_TRUE(view.selection.empty());
    EXPECT_EQ(group->GetNoteCount(), 1);

    // Deleting a grouped note deletes it; it does not stay in the bar.
    group->RemoveChild(group->GetNote(0), true);
    EXPECT_EQ(bar.GetChildCount(), 3);  // the two notes and the empty group
}

// Lengthening a quaver of a two-note group dissolves it: both notes return
// to the bar with stems, the group stays there empty and draws nothing.
TEST_F(NoteGroup, LengtheningAQuaverOfTwoDissolvesTheGroup)
{
    CNoteGroupEx* group = MakeGroup({8, 16});
    CNoteEx* first = group->GetNote(0);
    CNoteEx* second = group->GetNote(1);
    group->LengthenNote(first);
    EXPECT_EQ(first->m_nType, CNoteEx::Crotchet);
    EXPECT_EQ(second->m_nType, CNoteEx::Semiquaver);
    EXPECT_EQ(group->GetNoteCount(), 0);
    EXPECT_EQ(group->GetRect(), RectF());
    EXPECT_EQ(bar.GetChildCount(), 3);
    for (CNoteEx* note : {first, second}) {
        EXPECT_EQ(note->GetParent(), &bar);
        EXPECT_TRUE(note->m_bStandalone);
        EXPECT_EQ(note->m_head.m_nCode, CNoteEx::HeadGlyphForType(note->m_nType));
    }

    // With three notes the others stay grouped.
    CNoteGroupEx* three = MakeGroup({8, 8, 8});
    three->LengthenNote(three->GetNote(1));
    EXPECT_EQ(three->GetNoteCount(), 2);
    EXPECT_EQ(Types(*three), (std::vector<int>{8, 8}));
}

// A group in no container (a copy for the clipboard) has no bar to give a
// note to: a quaver stays in it, and a note taken out is the taker's.
TEST_F(NoteGroup, AGroupWithoutAContainerKeepsItsNotes)
{
    CNoteGroupEx group;
    auto* a = new CNoteEx(8);
    auto* b = new CNoteEx(8);
    group.AddChild(a, false);
    group.AddChild(b, false);
    group.LengthenNote(a);
    EXPECT_EQ(a->m_nType, CNoteEx::Quaver);
    EXPECT_EQ(group.GetNoteCount(), 2);

    group.RemoveChild(b, false);
    std::unique_ptr<CNoteEx> taken(b);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(b->m_bStandalone);
    EXPECT_EQ(group.GetNoteCount(), 1);
}

TEST_F(NoteGroup, DeletingTheGroupDeletesItsNotesAndLeavesTheBar)
{
    CNoteGroupEx* group = MakeGroup({8, 8});
    auto* other = new CNoteEx(4);
    bar.AddChild(other, true);
    delete group;
    ASSERT_EQ(bar.GetChildCount(), 1);
    EXPECT_EQ(bar.GetChild(0), other);
}

TEST_F(NoteGroup, SelectingColoursEveryNote)
{
    CNoteGroupEx* group = MakeGroup({8, 8, 16});
    group->SetSelected(true);
    EXPECT_EQ(group->GetColour(), CNoteBase::kSelectedBlue);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group->GetNote(i)->GetColour(), CNoteBase::kSelectedBlue);
        EXPECT_FALSE(group->GetNote(i)->IsSelected());
    }
    group->SetSelected(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group->GetNote(i)->GetColour(), CNoteBase::kBlack);
}

TEST_F(NoteGroup, CloneIsAnEmptyGroup)
{
    CNoteGroupEx* group = MakeGroup({8, 8});
    group->SetSelected(true);
    std::unique_ptr<CNoteBase> clone = group->Clone();
    ASSERT_EQ(clone->GetRuntimeClass(), RUNTIME_CLASS(CNoteGroupEx));
    EXPECT_EQ(clone->GetChildCount(), 0);
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_FALSE(clone->IsSelected());
    EXPECT_EQ(clone->GetColour(), CNoteBase::kBlack);
    EXPECT_EQ(group->GetNoteCount(), 2);
}

// Dropped on another bar the group and its notes move there; dropped on
// its own note it is placed in its own bar.
TEST_F(NoteGroup, DropMovesTheGroupIntoTheBarUnderThePoint)
{
    CTunePage page;
    auto* left = new CBarEx;
    auto* right = new CBarEx;
    left->m_rect = RectF(0.0f, 1.0f, 2.0f, 1.9f);
    right->m_rect = RectF(2.0f, 1.0f, 2.0f, 1.9f);
    page.AddChild(left, true);
    page.AddChild(right, true);
    auto* group = new CNoteGroupEx;
    for (int i = 0; i < 2; ++i) {
        auto* note = new CNoteEx(8);
        note->m_rect = RectF(0.5f + 0.4f * float(i), 1.0f, 0.2f, 1.9f);
        group->AddChild(note, false);
    }
    left->AddChild(group, true);
    ViewWithPage view(&page);
    ActiveViewScope scope(&view);

    const PointF offset = group->DropAt(3.0f, 1.5f);
    EXPECT_EQ(group->GetParent(), right);
    EXPECT_EQ(left->GetChildCount(), 0);
    EXPECT_FLOAT_EQ(group->GetRect().x, 3.0f - 0.3f);
    EXPECT_FLOAT_EQ(offset.x, 2.2f);
    EXPECT_FLOAT_EQ(group->GetNote(1)->m_rect.x - group->GetNote(0)->m_rect.x, 0.4f);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(group->GetNote(i)->GetParent(), group);
}

// ---- The record ------------------------------------------------------------

QByteArray Store(const CTVQObj& obj)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Store, &ScoreClassRegistry());
    ar.WriteObject(&obj);
    return data;
}

template <class T> std::unique_ptr<T> Load(QByteArray data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &ScoreClassRegistry());
    auto object = ar.ReadOwned<T>();
    EXPECT_EQ(ar.BytesRemaining(), 0u);
    return object;
}

// Loading links the notes without joining them: the stored types and flags
// stay as they were (a crotchet is not shortened).
TEST_F(NoteGroup, RecordRoundTripKeepsTheNotesAsStored)
{
    CNoteGroupEx* group = MakeGroup({4, 16});
    group->GetNote(0)->m_nStavePosition = CNoteEx::E;
    group->GetNote(1)->m_nDotCut = CNoteEx::Cut;
    const QByteArray data = Store(*group);
    EXPECT_TRUE(data.contains("CNoteGroupEx"));
    EXPECT_TRUE(data.contains("CNoteEx"));

    std::unique_ptr<CNoteGroupEx> loaded = Load<CNoteGroupEx>(data);
    ASSERT_EQ(loaded->GetNoteCount(), 2);
    EXPECT_EQ(Types(*loaded), (std::vector<int>{4, 16}));
    EXPECT_EQ(loaded->GetNote(0)->m_nStavePosition, CNoteEx::E);
    EXPECT_EQ(loaded->GetNote(1)->m_nDotCut, CNoteEx::Cut);
    EXPECT_EQ(loaded->GetRect(), group->GetRect());
    EXPECT_EQ(loaded->m_rect, group->GetRect());  // the stored rectangle is the notes'
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded->GetNote(i)->GetParent(), loaded.get());
        EXPECT_FALSE(loaded->GetNote(i)->m_bStandalone);
        EXPECT_EQ(loaded->GetNote(i)->m_head.m_nCode, kGroupedHead);
    }
}

// A group holds notes only: a file that puts a group inside a group is refused.
TEST(NoteGroupRecord, AGroupInsideAGroupIsRefused)
{
    CNoteGroupEx outer;
    auto* inner = new CNoteGroupEx;
    inner->AddChild(new CNoteEx(8), false);
    outer.AddChild(inner, false);
    EXPECT_THROW(Load<CNoteGroupEx>(Store(outer)), ArchiveException);
}

}  // namespace
