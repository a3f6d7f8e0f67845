// The score view's edit commands driven through the command route on a small
// score: their enable rules, and what each leaves in the model.

#include "ViewTestSupport.h"

#include "model/AbbreviationArea.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "platform/CommandRouter.h"
#include "platform/InPlaceEdit.h"
#include "playback/PlaySequence.h"
#include "view/Selection.h"

#include <functional>
#include <set>

namespace {

using View = CTalvaskerrProView;

class EditCommandsTest : public ViewTest {
protected:
    // Order matters here: the shared UI recorder is cleared first, so Messages() and the dialog
    // list hold only what this test causes. The music area gets its rectangle before InitLayout,
    // and it is on the page before the view is made. The modified flag is cleared last, so
    // building the score does not count and every IsModified check reflects a command.
    void SetUp() override
    {
        ViewTest::SetUp();
        TestSupport::DefaultUi().Clear();
        MakeDocument(1);
        music = new CStaveArea;
        Page(0)->AddChild(music, false);
        // Two lines of four bars each.
        music->SetRect(0.5f, 1.4f, 7.0f, 2.2f);
        music->InitLayout();
        MakeView(800, 600);
        view->OnActivateView(true, view.get(), view.get());
        selection = view->GetSelection();
        doc->SetModifiedFlag(false);
    }

    // Bar n (from 1) of the music area's only part, counted across lines.
    CBarEx* Bar(int n) const
    {
        // Starts at the first bar of the first stave of the first line and follows GetNextBar n-1
        // times, so with four bars a line Bar(5) is the first bar of the second line. Walking past
        // the last bar gives nullptr, and n of 1 or less gives the first bar.
        CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        for (int i = 1; i < n && bar; ++i)
            bar = CStaveArea::GetNextBar(bar);
        return bar;
    }
    // The x offset grows with the bar's child count after the add, so the notes of an otherwise
    // empty bar land at x+0.3, x+0.6, x+0.9 in the order they are added. The stave position is
    // assigned after PlaceNote, so the requested pitch stands whatever y PlaceNote was given.
    CNoteEx* AddNote(CBarEx* bar, int position, int type = CNoteEx::Crotchet)
    {
        auto* note = new CNoteEx(type);
        bar->AddChild(note, false);
        bar->PlaceNote(note, bar->GetRect().x + 0.3f * float(bar->GetChildCount()), bar->GetRect().y);
        note->m_nStavePosition = position;
        return note;
    }
    // The selection is filled through each object's SetSelected, not by adding to the selection
    // directly, so the tests see what the view sees when objects select themselves.
    void Select(std::initializer_list<CTVQObj*> objects)
    {
        selection->Clear();
        for (CTVQObj* obj : objects)
            obj->SetSelected(true);
    }
    // Goes through the command router with the view as the only target, the same route a menu
    // command takes.
    bool Run(int id) { return CommandRouter::Execute({view.get()}, id); }
    // The enable and check state come from the router's update pass, as a menu would query them;
    // Checked gives 0 or 1 in these tests.
    bool Enabled(int id) { return CommandRouter::Update({view.get()}, id).IsEnabled(); }
    int Checked(int id) { return CommandRouter::Update({view.get()}, id).GetCheck(); }
    // The texts of the message boxes shown since SetUp, in the order they were shown.
    std::vector<QString> Messages() const
    {
        std::vector<QString> out;
        for (const auto& box : TestSupport::DefaultUi().MessageBoxes())
            out.push_back(box.text);
        return out;
    }
    // Only direct children that are notes are listed. On a bar, the notes inside a group and the
    // group itself are skipped, so a bar holding a group of two quavers lists nothing for them.
    static std::vector<int> Types(const CGraphObjContainer* container)
    {
        std::vector<int> out;
        for (CTVQObj* child : container->GetChildren())
            if (auto* note = dynamic_cast<CNoteEx*>(child))
                out.push_back(note->m_nType);
        return out;
    }
    // The first group among the bar's direct children, or nullptr when the bar has none.
    CNoteGroupEx* GroupIn(const CBarEx* bar) const
    {
        for (CTVQObj* child : bar->GetChildren())
            if (auto* group = dynamic_cast<CNoteGroupEx*>(child))
                return group;
        return nullptr;
    }
    // Builds a tie without the Tie command. Its id is the tie count plus one, which gives 1 and
    // then 2 on an empty list. A null third note makes it a two-note tie.
    CTieEx* Tie(const CNoteEx* a, const CNoteEx* b, const CNoteEx* c = nullptr)
    {
        auto* tie = new CTieEx;
        tie->m_nId = int32_t(doc->GetTies().size()) + 1;
        for (const CNoteEx* note : {a, b, c})
            if (note)
                tie->AddNote(const_cast<CNoteEx*>(note));
        doc->AddTie(tie);
        return tie;
    }

    // Added to page 0's children in SetUp; the test does not delete it itself.
    CStaveArea* music = nullptr;
    // Taken from the view in SetUp; Select and the assertions use this same object.
    CSelection* selection = nullptr;
};

// Each case sets a selection and then checks every command id: on if it is in the case's set, off
// otherwise.
TEST_F(EditCommandsTest, EnableRulesFollowTheSelection)
{
    auto* text = new CTextArea;
    text->SetRect(1.0f, 5.0f, 2.0f, 1.0f);
    Page(0)->AddChild(text, false);
    auto* abbreviations = new CAbbreviationArea;
    abbreviations->SetRect(1.0f, 7.0f, 4.0f, 1.0f);
    Page(0)->AddChild(abbreviations, false);
    CNoteEx* e1 = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* e2 = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* d = AddNote(Bar(1), CNoteEx::D);
    CNoteEx* other = AddNote(Bar(5), CNoteEx::E);  // the next line

    struct Case {
        const char* name;
        std::function<void()> select;
        // Ids listed here are expected enabled; every other id in the list below is expected
        // disabled.
        std::set<int> enabled;  // of the ids below
    };
    const std::vector<int> ids = {
        ID_EDIT_PROPERTIES, ID_EDIT_DELETE,        ID_EDIT_AUTO_ORGANISE,
        ID_EDIT_BRING_TO_FRONT, ID_EDIT_SEND_TO_BACK, ID_EDIT_TEXT_LEFT,
        ID_EDIT_TEXT_RIGHT, ID_EDIT_TEXT_CENTRE,   ID_EDIT_CHECK_VALUES,
        ID_EDIT_GROUP,      ID_EDIT_UNGROUP,       ID_EDIT_DOT,
        ID_EDIT_NOTE_CUT,   ID_EDIT_TIE,           ID_EDIT_INSERT_BAR,
        ID_EDIT_INSERT_REPEATS, ID_EDIT_DELETE_REPEATS,
    };
    const std::set<int> layer = {ID_EDIT_BRING_TO_FRONT, ID_EDIT_SEND_TO_BACK};
    // Tie follows the pitch rule of the tie refusal message: e1 and e2 share a pitch and tie, e1
    // and d do not, and three notes tie whatever their pitches. e1 in bar 1 and other in bar 5 lie
    // on different lines, which turns off Group and Tie. Bar(8) is the last bar, and unlike Bar(1)
    // it leaves Insert Repeats off even when clicked.
    const std::vector<Case> cases = {
        {"nothing", [&] { selection->Clear(); }, {}},
        {"only page", [&] { Select({Page(0)}); }, {ID_EDIT_PROPERTIES}},
        {"music area", [&] { Select({music}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_AUTO_ORGANISE, ID_EDIT_CHECK_VALUES,
          ID_EDIT_BRING_TO_FRONT, ID_EDIT_SEND_TO_BACK}},
        {"abbreviation area", [&] { Select({abbreviations}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_AUTO_ORGANISE, ID_EDIT_CHECK_VALUES,
          ID_EDIT_BRING_TO_FRONT, ID_EDIT_SEND_TO_BACK}},
        {"text area", [&] { Select({text}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_BRING_TO_FRONT, ID_EDIT_SEND_TO_BACK,
          ID_EDIT_TEXT_LEFT, ID_EDIT_TEXT_RIGHT, ID_EDIT_TEXT_CENTRE}},
        {"bar, not clicked", [&] { Select({Bar(1)}); view->m_bBarClicked = false; },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_AUTO_ORGANISE, ID_EDIT_INSERT_BAR}},
        {"bar, clicked", [&] { Select({Bar(1)}); view->m_bBarClicked = true; },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_AUTO_ORGANISE, ID_EDIT_INSERT_BAR,
          ID_EDIT_INSERT_REPEATS}},
        {"last bar, clicked", [&] { Select({Bar(8)}); view->m_bBarClicked = true; },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_AUTO_ORGANISE, ID_EDIT_INSERT_BAR}},
        {"one note", [&] { Select({e1}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_DOT, ID_EDIT_NOTE_CUT}},
        {"two notes, one pitch", [&] { Select({e1, e2}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_DOT, ID_EDIT_NOTE_CUT,
          ID_EDIT_GROUP, ID_EDIT_TIE}},
        {"two notes, two pitches", [&] { Select({e1, d}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_DOT, ID_EDIT_NOTE_CUT,
          ID_EDIT_GROUP}},
        {"three notes", [&] { Select({e1, e2, d}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_DOT, ID_EDIT_NOTE_CUT,
          ID_EDIT_GROUP, ID_EDIT_TIE}},
        {"notes of two bars on two staves", [&] { Select({e1, other}); },
         {ID_EDIT_PROPERTIES, ID_EDIT_DELETE, ID_EDIT_DOT, ID_EDIT_NOTE_CUT}},
    };
    // The cases share one score and run in order. Select clears the selection, but m_bBarClicked
    // is not reset, so the note cases after "last bar, clicked" run with it true. Reordering the
    // cases changes the flag state later cases see.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        for (int id : ids)
            EXPECT_EQ(Enabled(id), c.enabled.count(id) == 1) << "command " << id;
    }

    // Only Properties, Delete and the repeat commands depend on the lock.
    doc->m_bLocked = 1;
    // This is the same clicked bar that enables Insert Repeats unlocked, so only the lock explains
    // the change below. The lock is not cleared again because each test builds a new document.
    Select({Bar(1)});
    view->m_bBarClicked = true;
    EXPECT_FALSE(Enabled(ID_EDIT_PROPERTIES));
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
    EXPECT_FALSE(Enabled(ID_EDIT_INSERT_REPEATS));
    EXPECT_TRUE(Enabled(ID_EDIT_INSERT_BAR));
    EXPECT_TRUE(Enabled(ID_EDIT_AUTO_ORGANISE));
    // Note editing commands stay enabled on a locked document.
    Select({e1, e2});
    EXPECT_TRUE(Enabled(ID_EDIT_GROUP));
    EXPECT_TRUE(Enabled(ID_EDIT_TIE));
    EXPECT_TRUE(Enabled(ID_EDIT_DOT));
}

TEST_F(EditCommandsTest, GroupAndUngroupStepThroughTheNoteValues)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::D);
    Select({a, b});
    // Two crotchets become a group of two quavers, in the order the notes were selected.
    ASSERT_TRUE(Run(ID_EDIT_GROUP));
    CNoteGroupEx* group = GroupIn(Bar(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Types(group), (std::vector<int>{CNoteEx::Quaver, CNoteEx::Quaver}));
    EXPECT_EQ(group->GetNote(0), a);
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_TRUE(doc->IsModified());

    // The group alone: its notes one step shorter, then back, and the
    // second step back dissolves the group.
    Select({group});
    EXPECT_TRUE(Enabled(ID_EDIT_GROUP));
    EXPECT_TRUE(Enabled(ID_EDIT_UNGROUP));
    // Group on a whole group shortens every note in it one step: quaver to semiquaver.
    Run(ID_EDIT_GROUP);
    EXPECT_EQ(Types(group), (std::vector<int>{CNoteEx::Semiquaver, CNoteEx::Semiquaver}));
    EXPECT_TRUE(selection->IsEmpty());
    Select({group});
    Run(ID_EDIT_UNGROUP);
    EXPECT_EQ(Types(group), (std::vector<int>{CNoteEx::Quaver, CNoteEx::Quaver}));
    Select({group});
    Run(ID_EDIT_UNGROUP);
    EXPECT_EQ(GroupIn(Bar(1)), nullptr);
    EXPECT_EQ(Types(Bar(1)), (std::vector<int>{CNoteEx::Crotchet, CNoteEx::Crotchet}));
    EXPECT_TRUE(selection->IsEmpty());
    // a is moved back into the bar rather than deleted with the group, so the pointer still names
    // a live note.
    EXPECT_EQ(a->GetParent(), Bar(1));
}

TEST_F(EditCommandsTest, GroupTakesOnlyBeamableNotesAndWorksOnNotesInsideGroups)
{
    CNoteEx* minim = AddNote(Bar(1), CNoteEx::E, CNoteEx::Minim);
    CNoteEx* grace = AddNote(Bar(1), CNoteEx::E, CNoteEx::Gracenote);
    Select({minim, grace});
    Run(ID_EDIT_GROUP);
    EXPECT_EQ(GroupIn(Bar(1)), nullptr);  // nothing qualified: no group

    // Each selected note goes one step shorter as it joins the group: the quaver becomes a
    // semiquaver and the crotchet a quaver, which gives the types checked below.
    CNoteEx* a = AddNote(Bar(2), CNoteEx::E, CNoteEx::Quaver);
    CNoteEx* b = AddNote(Bar(2), CNoteEx::E);
    Select({a, b});
    Run(ID_EDIT_GROUP);
    CNoteGroupEx* group = GroupIn(Bar(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Types(group), (std::vector<int>{CNoteEx::Semiquaver, CNoteEx::Quaver}));

    // One note of a group: shorter, or longer, in its group.
    Select({group->GetNote(1)});
    EXPECT_TRUE(Enabled(ID_EDIT_GROUP));
    // Only note 1 changes, quaver to semiquaver; note 0 is already a semiquaver and is untouched.
    Run(ID_EDIT_GROUP);
    EXPECT_EQ(Types(group), (std::vector<int>{CNoteEx::Semiquaver, CNoteEx::Semiquaver}));
    Select({group->GetNote(0)});
    // A semiquaver lengthens to a quaver and stays in its group. A quaver ungrouped this way
    // leaves the group for the bar as a crotchet instead, as the test of a group emptied note by
    // note shows.
    Run(ID_EDIT_UNGROUP);
    EXPECT_EQ(Types(group), (std::vector<int>{CNoteEx::Quaver, CNoteEx::Semiquaver}));
}

TEST_F(EditCommandsTest, TieTiesPairsOfOnePitchAndTripletsAndUntiesAgain)
{
    CNoteEx* e1 = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* d = AddNote(Bar(1), CNoteEx::D);
    CNoteEx* e2 = AddNote(Bar(2), CNoteEx::E);
    const QString refusal = "You can only tie 2 notes of the same pitch, or any 3 notes as a triple.";

    // Two notes of different pitch are refused with the message and no tie is made.
    Select({e1, d});
    Run(ID_EDIT_TIE);
    EXPECT_EQ(Messages(), std::vector<QString>{refusal});
    EXPECT_TRUE(doc->GetTies().empty());

    // Any three notes make a triple even across a bar line. The tie keeps the notes in selection
    // order, and its value is 3.
    Select({e1, d, e2});
    Run(ID_EDIT_TIE);
    ASSERT_EQ(doc->GetTies().size(), 1u);
    CTieEx* triplet = doc->GetTies()[0];
    EXPECT_EQ(triplet->GetNotes(), (std::vector<CNoteEx*>{e1, d, e2}));
    EXPECT_EQ(triplet->m_nValue, 3);
    // Each note of the tie points back to it, not only the tie to its notes.
    EXPECT_EQ(d->GetTie(), triplet);

    // One note of the triplet selected: the whole tie comes off, so no note
    // keeps a tie that is no longer in the document.
    Select({d});
    Run(ID_EDIT_TIE);
    EXPECT_TRUE(doc->GetTies().empty());
    for (CNoteEx* note : {e1, d, e2})
        EXPECT_EQ(note->GetTie(), nullptr);

    // Two notes of one pitch in different bars make a two-note tie of value 2.
    Select({e1, e2});
    Run(ID_EDIT_TIE);
    ASSERT_EQ(doc->GetTies().size(), 1u);
    EXPECT_EQ(e2->GetTie(), doc->GetTies()[0]);
    EXPECT_EQ(doc->GetTies()[0]->m_nValue, 2);
    // The tie command on notes that are already tied removes their tie.
    Run(ID_EDIT_TIE);  // the same two again: untied
    EXPECT_TRUE(doc->GetTies().empty());
    EXPECT_EQ(e1->GetTie(), nullptr);
    // Only the first refused selection produced a message; the ties and unties after it showed
    // none.
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditCommandsTest, NewTieIdsStayUniqueAfterUntying)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* c = AddNote(Bar(2), CNoteEx::D);
    CNoteEx* d = AddNote(Bar(2), CNoteEx::D);
    Tie(a, b);  // id 1
    Tie(c, d);  // id 2
    Select({a, b});
    Run(ID_EDIT_TIE);  // unties 1; the list holds id 2 alone
    ASSERT_EQ(doc->GetTies().size(), 1u);
    // Giving the count plus one, as the Tie helper does, would give 2 and clash with the tie still
    // held. The new tie is appended, and the assertions below expect its id to be 3.
    Run(ID_EDIT_TIE);  // one more than the count would be 2 again
    ASSERT_EQ(doc->GetTies().size(), 2u);
    EXPECT_NE(doc->GetTies()[0]->GetId(), doc->GetTies()[1]->GetId());
    EXPECT_EQ(doc->GetTies()[1]->GetId(), 3);
}

TEST_F(EditCommandsTest, DotAndCutToggleEachSelectedNote)
{
    CNoteEx* dotted = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* plain = AddNote(Bar(1), CNoteEx::D);
    dotted->m_nDotCut = CNoteEx::Dotted;
    // With one dotted and one plain note selected, Dot reports checked and Cut unchecked.
    Select({dotted, plain});
    EXPECT_EQ(Checked(ID_EDIT_DOT), 1);
    EXPECT_EQ(Checked(ID_EDIT_NOTE_CUT), 0);
    // Each note is toggled on its own: dotted goes to plain and plain goes to dotted.
    Run(ID_EDIT_DOT);
    EXPECT_EQ(dotted->m_nDotCut, CNoteEx::NoDotCut);
    EXPECT_EQ(plain->m_nDotCut, CNoteEx::Dotted);
    EXPECT_TRUE(doc->IsModified());

    // Dot and cut share one field, so a note becomes Cut whether it was plain or dotted.
    Run(ID_EDIT_NOTE_CUT);  // plain becomes cut, dotted becomes cut
    EXPECT_EQ(dotted->m_nDotCut, CNoteEx::Cut);
    EXPECT_EQ(plain->m_nDotCut, CNoteEx::Cut);
    EXPECT_EQ(Checked(ID_EDIT_NOTE_CUT), 1);
    // Cut on a cut note clears it back to plain.
    Run(ID_EDIT_NOTE_CUT);
    EXPECT_EQ(plain->m_nDotCut, CNoteEx::NoDotCut);
}

TEST_F(EditCommandsTest, RepeatEndingsAreInsertedAndDeleted)
{
    // Insert Repeats needs the bar to have been clicked; without this flag it stays disabled, as
    // the enable table shows.
    view->m_bBarClicked = true;
    Select({Bar(2)});
    ASSERT_TRUE(Enabled(ID_EDIT_INSERT_REPEATS));
    // The ending starts at bar 2, the first-time bar, with marker 1. Bar 3, the second-time bar,
    // gets marker 2.
    Run(ID_EDIT_INSERT_REPEATS);
    CRepeatTiming* ending = Bar(2)->m_pRepeatTiming;
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(music->GetRepeatTimings(), std::vector<CRepeatTiming*>{ending});
    EXPECT_EQ(Bar(2)->GetConfig()->m_nMarkerNumber, 1);
    EXPECT_EQ(Bar(3)->GetConfig()->m_nMarkerNumber, 2);
    EXPECT_TRUE(doc->IsModified());
    // A bar that already begins an ending cannot take another, but can have its ending deleted.
    EXPECT_FALSE(Enabled(ID_EDIT_INSERT_REPEATS));
    EXPECT_TRUE(Enabled(ID_EDIT_DELETE_REPEATS));
    Select({Bar(3)});
    EXPECT_FALSE(Enabled(ID_EDIT_INSERT_REPEATS));  // marker 2
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE_REPEATS));  // no ending begins here

    Select({Bar(2)});
    // Deleting the ending clears the markers of both bars it covered, so either bar can take a new
    // ending again.
    Run(ID_EDIT_DELETE_REPEATS);
    EXPECT_EQ(Bar(2)->m_pRepeatTiming, nullptr);
    EXPECT_TRUE(music->GetRepeatTimings().empty());
    for (int n : {2, 3}) {
        EXPECT_EQ(Bar(n)->GetConfig()->m_nMarkerNumber, 0);
        Select({Bar(n)});
        EXPECT_TRUE(Enabled(ID_EDIT_INSERT_REPEATS)) << "bar " << n;
    }
}

TEST_F(EditCommandsTest, BarsAreInsertedAndDeletedAsColumns)
{
    CStaveGroup* line = music->GetStaveGroup(0);
    const int columns = line->GetColumnCount();
    CBarEx* second = Bar(2);
    Select({second});
    // The new bar goes before the selected one. The line [b1, b2, b3, b4] becomes [b1, new, b2,
    // b3, b4], and the line's column count grows by one.
    Run(ID_EDIT_INSERT_BAR);
    EXPECT_EQ(line->GetColumnCount(), columns + 1);
    EXPECT_EQ(line->GetStave(0)->GetBar(2), second);  // the new one went before it
    EXPECT_TRUE(doc->IsModified());

    // Deleting a bar takes its repeat ending with it.
    view->m_bBarClicked = true;
    Select({second});
    Run(ID_EDIT_INSERT_REPEATS);
    ASSERT_EQ(music->GetRepeatTimings().size(), 1u);
    // Cleared here so that the check at the end proves the delete itself marked the score.
    doc->SetModifiedFlag(false);
    Run(ID_EDIT_DELETE);
    // Worked through: b2 carried the ending and b3 marker 2. Deleting b2 leaves [b1, new, b3, b4],
    // so GetBar(2) is now b3, its marker is back to 0, and b3 is the bar that is selected.
    EXPECT_EQ(line->GetColumnCount(), columns);
    EXPECT_TRUE(music->GetRepeatTimings().empty());
    EXPECT_EQ(line->GetStave(0)->GetBar(2)->GetConfig()->m_nMarkerNumber, 0);
    // The line selects the bar that took the deleted one's place.
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{line->GetStave(0)->GetBar(2)});
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditCommandsTest, DeletingNotesMarksTheScoreModifiedAndTiedNotesStay)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* c = AddNote(Bar(1), CNoteEx::D);
    Tie(a, b);
    Select({a, c});
    // a is tied to b, so a selection containing a is refused as a whole. c is not deleted either,
    // and the selection is kept.
    Run(ID_EDIT_DELETE);
    EXPECT_EQ(Messages(), std::vector<QString>{"You cannot delete a selection containing tied notes."});
    EXPECT_EQ(Bar(1)->GetChildCount(), 3);
    EXPECT_EQ(selection->GetItems().size(), 2u);
    EXPECT_FALSE(doc->IsModified());  // refused: nothing changed

    Select({c});
    // c alone has no tie and is deleted, leaving the tied pair.
    Run(ID_EDIT_DELETE);
    EXPECT_EQ(Bar(1)->GetChildCount(), 2);
    EXPECT_TRUE(doc->IsModified());  // closing must ask before losing it

    // Deleting the music area takes the tied notes and their tie with it.
    Select({music});
    Run(ID_EDIT_DELETE);
    EXPECT_EQ(Page(0)->GetChildCount(), 0);
    EXPECT_TRUE(doc->GetTies().empty());
}

TEST_F(EditCommandsTest, DeletingAPageAsksFirst)
{
    // Adds one page, so the document now has two and the second can be deleted.
    doc->AddPage(1);
    Select({Page(1)});
    ASSERT_TRUE(Enabled(ID_EDIT_DELETE));
    // The answer is queued before the command, and the recorder hands it to the message box the
    // delete shows.
    TestSupport::DefaultUi().AnswerMessageBox(IDCANCEL);
    Run(ID_EDIT_DELETE);
    EXPECT_EQ(doc->GetPageCount(), 2);
    TestSupport::DefaultUi().AnswerMessageBox(IDOK);
    Run(ID_EDIT_DELETE);
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_EQ(Messages(), (std::vector<QString>(2, "Are you sure? All data on the page will be lost.")));

    // The only page: the command is disabled, the Delete key still asks.
    Select({Page(0)});
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
    TestSupport::DefaultUi().AnswerMessageBox(IDOK);
    // The handler is called directly rather than through Run, so the update pass that disables the
    // command does not stand in its way.
    view->OnEditDelete();
    EXPECT_EQ(doc->GetPageCount(), 0);
}

TEST_F(EditCommandsTest, PropertiesAndAutoOrganiseDispatchOnTheClass)
{
    auto* abbreviations = new CAbbreviationArea;
    abbreviations->SetRect(1.0f, 7.0f, 4.0f, 1.0f);
    Page(0)->AddChild(abbreviations, false);
    Select({abbreviations});
    // For an abbreviation area, Properties and Auto Organise show no dialog and no message and
    // leave the score unmodified.
    Run(ID_EDIT_PROPERTIES);
    EXPECT_TRUE(Enabled(ID_EDIT_AUTO_ORGANISE));
    Run(ID_EDIT_AUTO_ORGANISE);
    EXPECT_TRUE(TestSupport::DefaultUi().Dialogs().empty());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(doc->IsModified());

    // The music area's dialog sees no value check; cancelled, nothing changes.
    doc->m_bValueCheck = 1;
    // The callback runs while the dialog is open, so it sees the value check as it stands during
    // the dialog; afterwards the check is back on.
    bool checkWhileOpen = true;
    TestSupport::DefaultUi().AnswerDialog([&](ModalDialog&) {
        checkWhileOpen = doc->IsValueCheck();
        return IDCANCEL;
    });
    Select({music});
    Run(ID_EDIT_PROPERTIES);
    ASSERT_EQ(TestSupport::DefaultUi().Dialogs().size(), 1u);
    EXPECT_EQ(TestSupport::DefaultUi().Dialogs()[0].name, "CStaveAreaProperties");
    EXPECT_FALSE(checkWhileOpen);
    EXPECT_TRUE(doc->IsValueCheck());
    EXPECT_FALSE(doc->IsModified());
    TestSupport::DefaultUi().AnswerDialog(IDOK);
    // The OK answer replaces the cancelling callback, and confirming the dialog marks the score
    // modified.
    Run(ID_EDIT_PROPERTIES);
    EXPECT_TRUE(doc->IsModified());

    // A bar and notes have dialogs of their own.
    CNoteEx* note = AddNote(Bar(1), CNoteEx::E);
    Select({Bar(1)});
    Run(ID_EDIT_PROPERTIES);
    Select({note});
    Run(ID_EDIT_PROPERTIES);
    // Four dialogs in all: the cancelled and confirmed music area dialogs at 0 and 1, then the bar
    // at 2 and the note at 3.
    ASSERT_EQ(TestSupport::DefaultUi().Dialogs().size(), 4u);
    EXPECT_EQ(TestSupport::DefaultUi().Dialogs()[2].name, "CBarProperties");
    EXPECT_EQ(TestSupport::DefaultUi().Dialogs()[3].name, "CNoteProperties");
    Select({music});

    // Arranging the whole area asks about the spacing within bars.
    doc->SetModifiedFlag(false);
    // Even when the answer is No, the arrangement still runs and marks the score modified.
    TestSupport::DefaultUi().AnswerMessageBox(IDNO);
    Run(ID_EDIT_AUTO_ORGANISE);
    ASSERT_EQ(Messages(), std::vector<QString>{"Include auto space of notes within all bars?"});
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditCommandsTest, AutoOrganiseSpacesTheNotesOfABar)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::D);
    // Both notes are put at the same x, so any gap after the command comes from the arranging; the
    // test expects b to end up more than 0.1 to the right of a.
    a->m_rect.x = b->m_rect.x = Bar(1)->GetRect().x + 0.2f;
    Select({Bar(1)});
    Run(ID_EDIT_AUTO_ORGANISE);
    EXPECT_GT(b->GetRect().x - a->GetRect().x, 0.1f);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditCommandsTest, CheckValuesTogglesTheDocumentsCheck)
{
    Select({music});
    // Turning the check on sets both the document flag and the view's pointer to the checked area;
    // turning it off clears both, and toggling does not modify the score.
    Run(ID_EDIT_CHECK_VALUES);
    EXPECT_TRUE(doc->IsValueCheck());
    EXPECT_EQ(view->m_pValueCheckArea, music);
    EXPECT_EQ(Checked(ID_EDIT_CHECK_VALUES), 1);
    Run(ID_EDIT_CHECK_VALUES);
    EXPECT_FALSE(doc->IsValueCheck());
    EXPECT_EQ(view->m_pValueCheckArea, nullptr);
    EXPECT_FALSE(doc->IsModified());
    view->ApplyValueCheck(nullptr);  // a deleted check area: nothing to do
}

TEST_F(EditCommandsTest, LayerOrderAndTextAlignment)
{
    auto* text = new CTextArea;
    text->SetRect(1.0f, 1.5f, 2.0f, 1.0f);
    Page(0)->AddChild(text, false);
    // The last child is the frontmost, so the newly added text area starts in front of the music.
    ASSERT_EQ(Page(0)->GetChildren().back(), text);

    // Each of them changes the score, so each marks it modified.
    Select({music});
    // Bring to front moves the music to the end of the page's child list, and Send to back moves
    // it to the start.
    Run(ID_EDIT_BRING_TO_FRONT);
    EXPECT_EQ(Page(0)->GetChildren().back(), music);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(false);
    Run(ID_EDIT_SEND_TO_BACK);
    EXPECT_EQ(Page(0)->GetChildren().front(), music);
    EXPECT_TRUE(doc->IsModified());

    Select({text});
    const std::pair<int, uint32_t> alignments[] = {
        {ID_EDIT_TEXT_LEFT, InPlaceEdit::Left},
        {ID_EDIT_TEXT_RIGHT, InPlaceEdit::Right},
        {ID_EDIT_TEXT_CENTRE, InPlaceEdit::Centre},
    };
    for (const auto& [id, alignment] : alignments) {
        // Reset for each alignment so that each command shows on its own that it marks the score
        // modified.
        doc->SetModifiedFlag(false);
        Run(id);
        EXPECT_EQ(text->m_nAlignment, alignment);
        // After the command the text area again has its edit control created, now with the new
        // alignment.
        EXPECT_TRUE(text->m_bEditCreated);
        EXPECT_TRUE(doc->IsModified()) << id;
    }
}


// Ungrouping a group's notes one at a time: when the last of them has gone
// back to the bar, the empty group goes too (left there it would be saved
// and shorten the bar).
TEST_F(EditCommandsTest, AGroupEmptiedNoteByNoteIsDeleted)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::D);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::C);
    CNoteEx* c = AddNote(Bar(1), CNoteEx::B);
    Select({a, b, c});
    Run(ID_EDIT_GROUP);  // three quavers
    ASSERT_NE(GroupIn(Bar(1)), nullptr);
    // Ungroup is enabled on a single note of a group, and each run takes that one note out.
    for (CNoteEx* note : {a, b}) {
        Select({note});
        ASSERT_TRUE(Enabled(ID_EDIT_UNGROUP));
        Run(ID_EDIT_UNGROUP);
    }
    // The second took the third with it, a quaver still: one note alone is
    // no group.
    EXPECT_EQ(GroupIn(Bar(1)), nullptr);
    EXPECT_EQ(Types(Bar(1)), (std::vector<int>{CNoteEx::Crotchet, CNoteEx::Crotchet, CNoteEx::Quaver}));
    // Three children: the two crotchets and the quaver, with no empty group left behind.
    EXPECT_EQ(Bar(1)->GetChildCount(), 3);
}

// ---- Edits and playback ---------------------------------------------------------------

// The notes of part 1 as they play, in order.
std::vector<CNoteEx*> Played(const CPlaySequence& sequence)
{
    std::vector<CNoteEx*> out;
    // Part index 0, whose records come in playing order; each record names the note it plays.
    for (const CNoteSample* record : sequence.GetPlayingArray(0))
        out.push_back(record->m_pNote);
    return out;
}

TEST_F(EditCommandsTest, NotesWrittenIntoAnEndingAfterItWasMadePlayOnTheirPass)
{
    // |: bar 1 | bar 2 :| with bar 2 the first time and bar 3 the second.
    Bar(1)->GetConfig()->m_bStartRepeat = true;
    Bar(2)->GetConfig()->m_bEndRepeat = true;
    view->m_bBarClicked = true;
    Select({Bar(2)});
    // The ending is made before any note is written into bars 2 and 3, so those notes get their
    // passes only from the rebuild below.
    Run(ID_EDIT_INSERT_REPEATS);
    CRepeatTiming* ending = Bar(2)->m_pRepeatTiming;
    ASSERT_NE(ending, nullptr);

    CNoteEx* one = AddNote(Bar(1), CNoteEx::LowA);
    CNoteEx* firstTime = AddNote(Bar(2), CNoteEx::B);
    CNoteEx* secondTime = AddNote(Bar(3), CNoteEx::C);
    CNoteEx* after = AddNote(Bar(4), CNoteEx::D);
    // The rebuild assigns the repeat passes and markers checked below.
    const CPlaySequence& sequence = *static_cast<CPlaySequence*>(view->RebuildPlaySequence());

    const std::pair<CNoteEx*, int> passes[] = {{one, 0}, {firstTime, 1}, {secondTime, 2}, {after, 0}};
    for (const auto& [note, pass] : passes) {
        EXPECT_EQ(note->m_nRepeatPass, pass) << note->m_nStavePosition;
        EXPECT_EQ(note->m_nRepeatMarkerId, pass ? ending->m_nId : 0) << note->m_nStavePosition;
    }
    // Bar 1 is played twice, once before each ending: first with the first-time bar 2, then with
    // the second-time bar 3, and bar 4 follows.
    EXPECT_EQ(Played(sequence), (std::vector<CNoteEx*>{one, firstTime, one, secondTime, after}));
}

TEST_F(EditCommandsTest, AConvertedEndingKeepsTheMarksItsNotesCameWith)
{
    // The conversion's rough bracket runs to the end of the next line; the
    // marks were read from the older score and say more than that shape.
    auto* ending = new CRepeatTiming(music, Bar(1), true, 0, 0.0f);
    music->AddRepeatTiming(ending);
    ASSERT_TRUE(ending->HasConvertedShape());
    CNoteEx* firstTime = AddNote(Bar(1), CNoteEx::B);
    CNoteEx* secondTime = AddNote(Bar(5), CNoteEx::C);
    CNoteEx* later = AddNote(Bar(6), CNoteEx::D);
    firstTime->m_nRepeatPass = 1;
    secondTime->m_nRepeatPass = 2;
    firstTime->m_nRepeatMarkerId = secondTime->m_nRepeatMarkerId = ending->m_nId;
    // The rebuild keeps the hand-set passes instead of deriving them from the converted bracket,
    // and the note in bar 6 stays unmarked.
    view->RebuildPlaySequence();
    EXPECT_EQ(firstTime->m_nRepeatPass, 1);
    EXPECT_EQ(secondTime->m_nRepeatPass, 2);
    EXPECT_EQ(later->m_nRepeatPass, 0);

    // An ending the piper made is marked by its place.
    Bar(2)->m_pRepeatTiming = new CRepeatTiming(music, Bar(2), false, 0, 0.0f);
    EXPECT_FALSE(Bar(2)->m_pRepeatTiming->HasConvertedShape());
    // Deleted and cleared by hand, so the bar holds no pointer to the ending after the test.
    delete Bar(2)->m_pRepeatTiming;
    Bar(2)->m_pRepeatTiming = nullptr;
}

// Deleting a note after the endings were marked, then deleting the endings
// (or their bar): the marks are cleared on the notes that are left, and no
// record of the deleted note is walked.
TEST_F(EditCommandsTest, EndingsGoSafelyAfterANoteOfThemWasDeleted)
{
    // Each pass builds a fresh score with SetUp and ends with TearDown, so the second pass does
    // not see the first pass's endings.
    for (const bool wholeBar : {false, true}) {
        SCOPED_TRACE(wholeBar ? "delete the bar" : "delete repeats");
        SetUp();
        view->m_bBarClicked = true;
        CNoteEx* kept = AddNote(Bar(2), CNoteEx::B);
        CNoteEx* gone = AddNote(Bar(2), CNoteEx::C);
        CNoteEx* secondTime = AddNote(Bar(3), CNoteEx::D);
        Select({Bar(2)});
        Run(ID_EDIT_INSERT_REPEATS);
        ASSERT_EQ(gone->m_nRepeatPass, 1);
        ASSERT_EQ(secondTime->m_nRepeatPass, 2);
        // Inserting the ending rebuilt the play sequence, so there are records that name the note
        // about to be deleted.
        ASSERT_GT(view->GetPlaySequence()->GetEventCount(0), 0);

        Select({gone});
        Run(ID_EDIT_DELETE);
        ASSERT_EQ(Bar(2)->GetChildCount(), 1);
        EXPECT_EQ(view->GetPlaySequence()->GetEventCount(0), 0);  // no record outlives its note

        view->m_bBarClicked = true;
        Select({Bar(2)});
        Run(wholeBar ? ID_EDIT_DELETE : ID_EDIT_DELETE_REPEATS);
        EXPECT_TRUE(music->GetRepeatTimings().empty());
        // kept is checked only when the repeats are deleted; when the whole bar goes, kept goes
        // with it.
        if (!wholeBar) {
            EXPECT_EQ(kept->m_nRepeatPass, 0);
        }
        EXPECT_EQ(secondTime->m_nRepeatPass, 0);
        TearDown();
    }
}

// Every command that changes the music stops the play first, takes the
// highlight off the sounding notes and drops the play records: the edit
// may destroy the notes they name.
TEST_F(EditCommandsTest, EditsStopAPlayAndLetGoOfItsRecords)
{
    PlayingFrame playing;
    UseFrame(&playing);
    // Puts the test's own frame back when the test ends, including when an ASSERT returns early.
    const std::unique_ptr<void, std::function<void(void*)>> restore(this, [this](void*) { UseFrame(&frame); });
    // The answer for the spacing question that the auto organise case asks.
    TestSupport::DefaultUi().AnswerMessageBox(IDNO);  // auto organise's question
    struct Case {
        const char* name;
        int command;
        std::function<void()> select;
        // Set for Insert Repeats, which rebuilds the sequence to mark the notes, so its record
        // count is not expected to be zero.
        bool marks = false;  // builds the sequence afresh to mark the notes
    };
    // The highlighted note sits in the last bar, away from bars 1 and 2, which the cases edit.
    CNoteEx* sounding = AddNote(Bar(8), CNoteEx::E);
    // The cases share one score, and some depend on earlier ones. Paste follows Cut, Ungroup uses
    // the group made by the Group case in bar 2, and Delete Repeats removes the ending Insert
    // Repeats made. After "delete a bar", Bar(1) is a different bar.
    const std::vector<Case> cases = {
        {"delete a note", ID_EDIT_DELETE, [&] { Select({AddNote(Bar(1), CNoteEx::D)}); }},
        {"delete a bar", ID_EDIT_DELETE, [&] { Select({Bar(1)}); }},
        {"cut", ID_EDIT_CUT, [&] { Select({AddNote(Bar(1), CNoteEx::D)}); }},
        {"paste", ID_EDIT_PASTE, [&] { Select({Bar(2)}); }},
        {"dot", ID_EDIT_DOT, [&] { Select({AddNote(Bar(1), CNoteEx::D)}); }},
        {"cut note", ID_EDIT_NOTE_CUT, [&] { Select({AddNote(Bar(1), CNoteEx::D)}); }},
        {"tie", ID_EDIT_TIE,
         [&] { Select({AddNote(Bar(1), CNoteEx::D), AddNote(Bar(1), CNoteEx::D)}); }},
        {"group", ID_EDIT_GROUP,
         [&] { Select({AddNote(Bar(2), CNoteEx::D), AddNote(Bar(2), CNoteEx::C)}); }},
        {"ungroup", ID_EDIT_UNGROUP, [&] { Select({GroupIn(Bar(2))}); }},
        {"insert a bar", ID_EDIT_INSERT_BAR, [&] { Select({Bar(1)}); }},
        {"insert repeats", ID_EDIT_INSERT_REPEATS,
         [&] {
             view->m_bBarClicked = true;
             Select({Bar(1)});
         },
         true},
        {"delete repeats", ID_EDIT_DELETE_REPEATS,
         [&] {
             view->m_bBarClicked = true;
             Select({Bar(1)});
         }},
        {"auto organise", ID_EDIT_AUTO_ORGANISE, [&] { Select({music}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        // Rebuilt before every command so there are records for it to drop, whatever the previous
        // case left.
        view->RebuildPlaySequence();
        ASSERT_GT(view->GetPlaySequence()->GetEventCount(0), 0);
        // A play in progress is staged for each case: the note is highlighted, the frame says it
        // is playing, and earlier calls are forgotten.
        sounding->SetSounding(true);
        playing.playing = true;
        playing.calls.clear();
        ASSERT_TRUE(Enabled(c.command));
        Run(c.command);
        ASSERT_FALSE(playing.calls.empty());
        // The stop must come before anything else the command asks of the frame.
        EXPECT_EQ(playing.calls.front(), "stop");
        EXPECT_FALSE(playing.playing);
        EXPECT_FALSE(sounding->IsSounding());
        if (!c.marks) {
            EXPECT_EQ(view->GetPlaySequence()->GetEventCount(0), 0);
        }
    }
}

}  // namespace
