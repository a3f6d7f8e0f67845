// The view's selection as score objects reach it through the active view:
// the nearest selectable object joins once, a note's stave position is
// recorded, marks follow the list, and the page area that shows the
// selection frame.

#include "ViewTestSupport.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "view/Selection.h"

namespace {

class SelectionTest : public ViewTest {
protected:
    // InitLayout builds the stave groups that the bar lookup below relies on. The note sits on E
    // in the first bar. The text area is a separate page area on the same page. The view is
    // activated before its selection is taken, so that SetSelected calls on objects reach that
    // selection.
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeDocument(1);
        music = new CStaveArea;
        Page(0)->AddChild(music, false);
        music->SetRect(0.5f, 0.5f, 7.0f, 2.0f);
        music->InitLayout();
        bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        note = new CNoteEx(CNoteEx::Crotchet);
        note->m_nStavePosition = CNoteEx::E;
        bar->AddChild(note, false);
        text = new CPageArea;
        text->m_rect = RectF(1.0f, 4.0f, 3.0f, 1.0f);
        Page(0)->AddChild(text, false);
        MakeView(600, 400);
        view->OnActivateView(true, view.get(), view.get());
        selection = view->GetSelection();
    }

    CStaveArea* music = nullptr;
    CBarEx* bar = nullptr;
    CNoteEx* note = nullptr;
    CPageArea* text = nullptr;
    CSelection* selection = nullptr;
};

// Adding the stave puts in its nearest selectable ancestor, the music area. Adding and marking the
// music area afterwards does not list it twice. The stave itself stays unmarked.
TEST_F(SelectionTest, AnObjectStandsForItsNearestSelectableAncestorOnce)
{
    CStave* stave = music->GetStaveGroup(0)->GetStave(0);
    selection->Add(stave);
    selection->Add(music);
    music->SetSelected(true);
    ASSERT_EQ(selection->GetItems(), std::vector<CTVQObj*>{music});
    EXPECT_TRUE(music->IsSelected());
    EXPECT_FALSE(stave->IsSelected());
    EXPECT_EQ(selection->GetPageArea(), music);
    // A null object is ignored and the list keeps its one entry.
    selection->Add(nullptr);
    EXPECT_EQ(selection->GetItems().size(), 1u);
}

TEST_F(SelectionTest, MarkingObjectsKeepsTheListInStep)
{
    // Marking order is list order. The note is listed with the stave position it had when marked.
    note->SetSelected(true);
    text->SetSelected(true);
    EXPECT_EQ(selection->GetItems(), (std::vector<CTVQObj*>{note, text}));
    EXPECT_EQ(selection->GetRecordedPitch(note), CNoteEx::E);
    EXPECT_EQ(view->SelectionFirst(), note);
    // Not a single page area: the area holding the first selected object.
    EXPECT_EQ(view->SelectionPageArea(), music);

    // Unmarking an object takes it out of the list, and the page area then follows the new first
    // item.
    note->SetSelected(false);
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{text});
    EXPECT_EQ(view->SelectionPageArea(), text);

    // Remove also unmarks the object.
    selection->Remove(text);
    EXPECT_FALSE(text->IsSelected());
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_EQ(view->SelectionPageArea(), nullptr);
}

TEST_F(SelectionTest, ClearUnmarksEverythingAndAPageIsSelectedAsItIs)
{
    // The bar is marked while its note is already marked. Clear unmarks both and forgets the
    // note's recorded position, which then reads -1.
    note->SetSelected(true);
    bar->SetSelected(true);
    selection->Clear();
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_FALSE(note->IsSelected());
    EXPECT_FALSE(bar->IsSelected());
    EXPECT_EQ(selection->GetRecordedPitch(note), -1);

    // A page has no selectable ancestor and is listed itself. A page gives no page area.
    selection->Add(Page(0));
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{Page(0)});
    EXPECT_TRUE(Page(0)->IsSelected());
    EXPECT_EQ(selection->GetPageArea(), nullptr);
}

}  // namespace
