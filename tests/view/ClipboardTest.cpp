// The selection's queries, the group move of selected notes, and copying,
// cutting and pasting through the private clipboard format between score
// views of this program, including damaged clipboard data.

#include "ViewTestSupport.h"

#include "common/ImageLibraryScope.h"
#include "model/AbbreviationArea.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/ScoreClasses.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "platform/Archive.h"
#include "platform/ObjectList.h"
#include "playback/NoteSample.h"
#include "playback/PlaySequence.h"
#include "view/Selection.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

namespace {

// A view that finds the bar under a point as the move drag does.
class MoveView : public CTalvaskerrProView {
public:
    using CTalvaskerrProView::CTalvaskerrProView;
    CBarEx* BarAtPoint(PointF point) override { return CNoteBase::BarUnderPoint(point); }
};

// Each test starts with a one-page document holding one music area of eight bars, shown in a
// MoveView. The clip list is static, so TearDown empties it by hand, or it would carry into the
// next test.
class ClipboardTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Clears the message boxes recorded by the test UI, so Messages() sees only those raised
        // by the current test.
        TestSupport::DefaultUi().Clear();
        // The system clipboard is shared by the whole process, so clearing it stops a previous
        // test's data from reaching this test's Paste.
        QGuiApplication::clipboard()->clear();
        MakeDocument(1);
        music = new CStaveArea;
        Page(0)->AddChild(music, false);
        // Two lines of four bars each.
        music->SetRect(0.5f, 1.4f, 7.0f, 2.2f);
        // Called after SetRect, so the layout is built in the final rectangle that Bar() and the
        // row arithmetic in the move test read from.
        music->InitLayout();
        // The view is built last, so it sees the page and the music area that already exist.
        ShowView();
    }
    void TearDown() override
    {
        // The view is destroyed while the document it was built on still exists, since
        // ViewTest::TearDown releases the document afterwards.
        view.reset();
        CSelection::ClearClipList();
        ViewTest::TearDown();
    }

    void ShowView()
    {
        // `selection` is taken from this view at the end of ShowView and belongs to it, so it must
        // not be used after `view` is reset.
        view = std::make_unique<MoveView>(doc.get());
        view->SetResolution(kDpi, kDpi);
        view->resize(800, 600);
        view->show();
        // Processes pending events so the window is really shown before the initial update and
        // activation run.
        QApplication::processEvents();
        view->OnInitialUpdate();
        view->OnActivateView(true, view.get(), view.get());
        selection = view->GetSelection();
    }

    // Bar n (from 1) of the music area's only part, counted across lines.
    CBarEx* Bar(int n) const
    {
        // Bar 1 is the first bar of the first stave of the first line. GetNextBar crosses line
        // ends, so Bar(5) is the first bar of the second line. If GetNextBar returns null, the
        // loop stops and null is returned.
        CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        for (int i = 1; i < n && bar; ++i)
            bar = CStaveArea::GetNextBar(bar);
        return bar;
    }
    CNoteEx* AddNote(CBarEx* bar, int position, int type = CNoteEx::Crotchet)
    {
        auto* note = new CNoteEx(type);
        bar->AddChild(note, false);
        // The note is placed at the bar's centre and top edge, then its stave position is
        // overwritten, so the pitch is fixed whatever row PlaceNote chose.
        bar->PlaceNote(note, bar->GetRect().center().x, bar->GetRect().y);
        note->m_nStavePosition = position;
        return note;
    }
    std::vector<int> Positions(const CBarEx* bar) const
    {
        std::vector<int> out;
        // Only direct children of the bar are read, so notes inside a beamed group or a movement
        // are not listed.
        for (CTVQObj* child : bar->GetChildren())
            if (auto* note = dynamic_cast<CNoteEx*>(child))
                out.push_back(note->m_nStavePosition);
        return out;
    }
    std::vector<int> ClipBarNumbers() const
    {
        std::vector<int> out;
        // The marker of each clip item is its bar number relative to the copy, starting at 100,
        // and the pass is expected to be 0. For example, notes copied from bars 3 and 5 give {100,
        // 101}.
        for (int i = 0; i < CSelection::GetClipCount(); ++i) {
            int pass = -1, marker = -1;
            const CTVQObj* item = CSelection::GetClipItem(i);
            // A group's notes carry the number, a movement's its first note.
            if (const auto* group = dynamic_cast<const CNoteGroupEx*>(item))
                item = group->GetNote(0);
            // Any item that is not a group is assumed to derive from CNoteBase.
            static_cast<const CNoteBase*>(item)->GetRepeatMark(pass, marker);
            EXPECT_EQ(pass, 0);
            out.push_back(marker);
        }
        return out;
    }
    std::vector<QString> Messages() const
    {
        std::vector<QString> out;
        for (const auto& box : TestSupport::DefaultUi().MessageBoxes())
            out.push_back(box.text);
        return out;
    }
    bool Enabled(int id)
    {
        // Fails the test if the view does not handle the command at all, so "disabled" is only
        // reported for a command the view does know.
        CmdUI cmdUI(id);
        EXPECT_TRUE(view->OnUpdateCmdUI(cmdUI));
        return cmdUI.IsEnabled();
    }
    static void PutOnClipboard(const QByteArray& bytes)
    {
        // QClipboard::setMimeData takes ownership of the data object, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(CSelection::kClipMimeType, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    CStaveArea* music = nullptr;
    CSelection* selection = nullptr;
};

// Compared word for word with the text of the message box.
const QString kLackOfBars = "Some music has not been pasted due to lack of sufficient bars.";

TEST_F(ClipboardTest, QueriesLookAtTheSelectedNotes)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* c = AddNote(Bar(2), CNoteEx::E);
    CNoteEx* d = AddNote(Bar(5), CNoteEx::D);
    // With nothing selected, neither test holds.
    EXPECT_FALSE(selection->AllNoteBase());
    EXPECT_FALSE(selection->NotesShareParent());

    a->SetSelected(true);
    EXPECT_EQ(selection->GetSingle<CNoteEx>(), a);
    EXPECT_EQ(selection->GetSingle<CBarEx>(), nullptr);
    b->SetSelected(true);
    // Two selected notes mean there is no single note, so GetSingle returns null.
    EXPECT_EQ(selection->GetSingle<CNoteEx>(), nullptr);
    EXPECT_TRUE(selection->NotesShareParent());
    EXPECT_TRUE(selection->NotesShareStave());
    EXPECT_TRUE(selection->NotesSamePitch());
    c->SetSelected(true);
    // c lies in bar 2, which is another bar of the same stave, so the stave test still holds while
    // the parent test fails.
    EXPECT_FALSE(selection->NotesShareParent());
    EXPECT_TRUE(selection->NotesShareStave());
    d->SetSelected(true);  // the next line: another stave
    EXPECT_FALSE(selection->NotesShareStave());
    EXPECT_FALSE(selection->NotesSamePitch());
    EXPECT_EQ(selection->CountNotes(), 4);
    EXPECT_TRUE(selection->AllNoteBase());
    EXPECT_FALSE(selection->HasTiedNote());

    const RectF bounds = selection->GetBounds();
    // a is the leftmost note, and d, on the lower line, sets the bottom of the bounds.
    EXPECT_FLOAT_EQ(bounds.left(), a->GetInnerRect().left());
    EXPECT_FLOAT_EQ(bounds.bottom(), d->GetInnerRect().bottom());

    // A bar among the notes: not all of the note family; a bar first: the
    // note tests answer false.
    Bar(3)->SetSelected(true);
    EXPECT_FALSE(selection->AllNoteBase());
    // Selecting again in a new order shows that the answers depend on the first selected item.
    selection->Clear();
    Bar(3)->SetSelected(true);
    a->SetSelected(true);
    b->SetSelected(true);
    EXPECT_FALSE(selection->NotesShareParent());
    EXPECT_FALSE(selection->NotesSamePitch());
    // The bar is not counted, but both notes are, even though the parent test failed.
    EXPECT_EQ(selection->CountNotes(), 2);

    // The tie is not a child of any score item and is deleted at the end of the test.
    auto* tie = new CTieEx;
    tie->AddNote(a);
    tie->AddNote(b);
    EXPECT_TRUE(selection->HasTiedNote());
    delete tie;
}

TEST_F(ClipboardTest, APlayStartsAtTheSelectedBar)
{
    AddNote(Bar(1), CNoteEx::E);
    CNoteEx* second = AddNote(Bar(2), CNoteEx::D);
    Bar(2)->SetSelected(true);
    CPlaySequence sequence(doc.get());
    sequence.Build(selection);
    // The note in bar 1 is skipped: playing begins with the first note of the selected bar.
    const CNoteSampleArray& playing = sequence.GetPlayingArray(0);
    ASSERT_FALSE(playing.empty());
    EXPECT_EQ(playing.front()->m_pNote, second);
}

TEST_F(ClipboardTest, GroupMoveShiftsTheOtherNotesFromTheirRecordedPitches)
{
    CNoteEx* dragged = AddNote(Bar(1), CNoteEx::D);
    CNoteEx* high = AddNote(Bar(2), CNoteEx::HighA);
    CNoteEx* low = AddNote(Bar(2), CNoteEx::LowG);
    // Spreads the two notes of bar 2 apart, so that they are distinct items with their own
    // rectangles.
    Bar(2)->SpaceNotesEvenly();
    for (CNoteEx* note : {dragged, high, low})
        note->SetSelected(true);
    const RectF highRect = high->GetRect();

    // BeginMove records each selected note's pitch, and every MoveTo shifts the notes from those
    // recorded pitches. That is why a second move to the same point gives the same result.
    selection->BeginMove();
    const RectF bar = Bar(1)->GetRect();
    const float x = dragged->GetRect().center().x;
    // Maps a stave position to a y coordinate in bar 1, taking rows 0 to 19 to evenly spaced lines
    // from the top of the bar to its bottom.
    const auto rowY = [&](int position) { return bar.y + float(position) / 19.0f * bar.height; };
    // Two steps down, twice to the same point: no drift, Low G stays.
    for (int step = 0; step < 2; ++step) {
        EXPECT_TRUE(selection->MoveTo(dragged, x, rowY(CNoteEx::B)));
        EXPECT_EQ(dragged->m_nStavePosition, CNoteEx::B);
        // High A moves down the same two steps as the dragged note. Low G cannot go lower, so it
        // stays where it is.
        EXPECT_EQ(high->m_nStavePosition, CNoteEx::F);
        EXPECT_EQ(low->m_nStavePosition, CNoteEx::LowG);
    }
    // One step up from where it started: High A stays.
    selection->MoveTo(dragged, x, rowY(CNoteEx::E));
    EXPECT_EQ(high->m_nStavePosition, CNoteEx::HighA);
    // Low G follows the one-step rise. High A is already at the top row, so it stays there.
    EXPECT_EQ(low->m_nStavePosition, CNoteEx::LowA);

    // Cancelling restores each note's rectangle, its parent bar and its selected colour.
    selection->CancelMove();
    EXPECT_EQ(high->GetRect(), highRect);
    EXPECT_EQ(high->GetParent(), Bar(2));
    EXPECT_EQ(high->GetColour(), CNoteBase::kSelectedBlue);
}

TEST_F(ClipboardTest, CopiedNotesCarryRelativeBarNumbersAndFillFollowingBars)
{
    struct Case {
        std::vector<int> bars;         // where the selected notes lie, in selection order
        std::vector<int> numbers;      // their relative bar numbers
        int pasteBar;
        std::vector<int> filledBars;   // bars that get notes
    };
    // In the first case, bar 4 lies between the notes but is not numbered, so pasting at bar 7
    // fills bars 7 and 8. In the second case, the return to bar 3 gets a new number, 102, so
    // pasting at bar 2 fills bars 2, 3 and 4.
    const Case cases[] = {
        {{3, 5}, {100, 101}, 7, {7, 8}},             // a gap is not counted
        {{3, 4, 3}, {100, 101, 102}, 2, {2, 3, 4}},  // going back counts as a new bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.size());
        // All eight bars are emptied before each case, so earlier pastes do not remain in the bars
        // being checked.
        for (int n = 1; n <= 8; ++n)
            while (Bar(n)->GetChildCount())
                delete Bar(n)->GetChild(0);
        std::vector<CNoteEx*> notes;
        for (size_t i = 0; i < c.bars.size(); ++i)
            notes.push_back(AddNote(Bar(c.bars[i]), CNoteEx::LowA - int(i)));
        for (CNoteEx* note : notes)
            note->SetSelected(true);
        view->OnEditCopy();
        EXPECT_EQ(ClipBarNumbers(), c.numbers);

        selection->Clear();
        Bar(c.pasteBar)->SetSelected(true);
        ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
        view->OnEditPaste();
        for (size_t i = 0; i < c.filledBars.size(); ++i)
            EXPECT_EQ(Positions(Bar(c.filledBars[i])).back(), CNoteEx::LowA - int(i));
        selection->Clear();
    }
    // Pasting marks the document modified, and fitting pastes raise no message.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ClipboardTest, PastingPastTheLastBarKeepsWhatFitsAndSaysSo)
{
    for (int n : {1, 2, 3})
        AddNote(Bar(n), CNoteEx::LowA - n)->SetSelected(true);
    view->OnEditCopy();
    selection->Clear();
    // Bar 8 is the last bar, so only the first copied note fits. The other two are dropped, and
    // one message is shown.
    Bar(8)->SetSelected(true);
    const int before = Bar(8)->GetChildCount();
    view->OnEditPaste();
    EXPECT_EQ(Bar(8)->GetChildCount(), before + 1);
    EXPECT_EQ(Positions(Bar(8)).back(), CNoteEx::LowA - 1);
    EXPECT_EQ(Messages(), std::vector<QString>{kLackOfBars});
}

TEST_F(ClipboardTest, BeamedGroupsAndMovementsPasteAsTheyWere)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E, CNoteEx::Quaver);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::D, CNoteEx::Quaver);
    auto* group = new CNoteGroupEx;
    Bar(1)->AddChild(group, false);
    group->AddChild(a, false);
    group->AddChild(b, false);
    auto* movement = new CFixedNoteGroup(QStringLiteral("Grip"));
    // The movement is created with its own notes, and it sits in bar 2, the bar after the group.
    movement->Build(QStringLiteral("ab"), QStringLiteral("85"), 0, 0);
    Bar(2)->AddChild(movement, false);
    group->SetSelected(true);
    movement->SetSelected(true);
    view->OnEditCopy();
    // The group is numbered by its first note, and the movement by its own repeat mark.
    EXPECT_EQ(ClipBarNumbers(), (std::vector<int>{100, 101}));

    selection->Clear();
    Bar(5)->SetSelected(true);
    view->OnEditPaste();
    // The whole group arrives in bar 5 as one child, not as two loose notes.
    ASSERT_EQ(Bar(5)->GetChildCount(), 1);
    auto* pasted = dynamic_cast<CNoteGroupEx*>(Bar(5)->GetChild(0));
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetNoteCount(), 2);
    EXPECT_EQ(pasted->GetNote(0)->m_nType, CNoteEx::Quaver);  // not shortened again
    EXPECT_EQ(pasted->GetNote(1)->m_nStavePosition, CNoteEx::D);
    // Pasted notes lose the relative bar number they carried on the clipboard.
    EXPECT_EQ(pasted->GetNote(0)->m_nRepeatMarkerId, 0);
    ASSERT_EQ(Bar(6)->GetChildCount(), 1);
    auto* pastedMovement = dynamic_cast<CFixedNoteGroup*>(Bar(6)->GetChild(0));
    ASSERT_NE(pastedMovement, nullptr);
    EXPECT_EQ(pastedMovement->GetNoteCount(), 2);
    int pass = -1, marker = -1;
    pastedMovement->GetRepeatMark(pass, marker);
    EXPECT_EQ(marker, 0);
}

TEST_F(ClipboardTest, AMusicAreaPastesRelativeToThePageInnerAreaAndOffset)
{
    const CTunePage* page = Page(0);
    const float innerX = page->m_rect.x + page->m_fMarginLeft;
    const float innerY = page->m_rect.y + page->m_fMarginTop;
    music->SetRect(innerX + 1.0f, innerY + 2.0f, 6.0f, 2.2f);
    AddNote(Bar(2), CNoteEx::F);
    music->SetSelected(true);
    view->OnEditCopy();
    ASSERT_EQ(CSelection::GetClipCount(), 1);
    // The clip item keeps its position relative to the page's inner area, 1.0 here, instead of an
    // absolute page position.
    EXPECT_FLOAT_EQ(CSelection::GetClipItem(0)->GetRect().x, 1.0f);

    selection->Clear();
    // With nothing selected, Paste is enabled and the item goes into the first visible page.
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));  // into the first visible page
    view->OnEditPaste();
    ASSERT_EQ(Page(0)->GetChildCount(), 2);
    auto* copy = dynamic_cast<CStaveArea*>(Page(0)->GetChild(1));
    ASSERT_NE(copy, nullptr);
    // The pasted area is placed 0.2 to the right of and 0.2 below the copied position, measured
    // from the inner area: 1.0 becomes 1.2 and 2.2 becomes 2.4 minus 0.2 of height offset, giving
    // 2.2 from a stored 2.0.
    EXPECT_NEAR(copy->GetRect().x - innerX, 1.2f, 1e-4f);
    EXPECT_NEAR(copy->GetRect().y - innerY, 2.2f, 1e-4f);
    // Both lines of the music area are copied, along with the note in bar 2.
    ASSERT_EQ(copy->GetStaveGroupCount(), 2);
    const CBarEx* copiedBar = copy->GetStaveGroup(0)->GetStave(0)->GetBar(1);
    EXPECT_EQ(Positions(copiedBar), std::vector<int>{CNoteEx::F});
}

TEST_F(ClipboardTest, ATextAreaPastesIntoTheFirstVisiblePageWithNothingSelected)
{
    auto* text = new CTextArea;
    Page(0)->AddChild(text, false);
    text->SetRect(1.0f, 5.0f, 3.0f, 1.0f);
    text->m_strText = QStringLiteral("Pipe Major's lament");
    text->SetSelected(true);
    view->OnEditCopy();
    selection->Clear();
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    view->OnEditPaste();
    // The page already holds the music area and the text area, so the copy is its third child.
    ASSERT_EQ(Page(0)->GetChildCount(), 3);
    auto* copy = dynamic_cast<CTextArea*>(Page(0)->GetChild(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strText, QStringLiteral("Pipe Major's lament"));
    // The flag is false on the pasted copy.
    EXPECT_FALSE(copy->m_bMadeByCopy);
    // The pasted text area is offset 0.2 in x, as a pasted music area is.
    EXPECT_NEAR(copy->GetRect().x, 1.2f, 1e-4f);
}

TEST_F(ClipboardTest, AnImageAreaPastesIntoAnotherScoreAndLinksItsPicture)
{
    ImageLibraryScope library;
    const QString path = ImageLibraryScope::WritePicture(library.Library() + "pipes.png", 20, 10, qRgb(200, 0, 0));
    auto* image = new CImageArea;
    Page(0)->AddChild(image, false);
    image->SetRect(1.0f, 6.0f, 2.0f, 1.0f);
    image->SetImage(path, nullptr);
    image->SetSelected(true);
    // Copying writes the list to the system clipboard under the program's own format.
    view->OnEditCopy();
    // The list as the framework's object list, holding the area by class name.
    const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(CSelection::kClipMimeType);
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("ffff00000700") + "CObList" + QByteArray::fromHex("0100ffff0100")));
    EXPECT_TRUE(bytes.contains("CImageArea"));

    // A second document with one page and its own view, so the paste crosses from one score to
    // another.
    CTalvaskerrProDoc other;
    other.AddPage(0);
    auto otherView = std::make_unique<MoveView>(&other);
    otherView->resize(800, 600);
    otherView->show();
    QApplication::processEvents();
    otherView->OnInitialUpdate();
    // The view that was active before is the first test view.
    otherView->OnActivateView(true, otherView.get(), view.get());
    otherView->OnEditPaste();
    ASSERT_EQ(other.GetPages()[0]->GetChildCount(), 1);
    auto* copy = dynamic_cast<CImageArea*>(other.GetPages()[0]->GetChild(0));
    ASSERT_NE(copy, nullptr);
    // The copy refers to the same picture file, and it has loaded its image at the size written,
    // 20 by 10.
    EXPECT_EQ(copy->m_strPath, path);
    EXPECT_EQ(copy->m_image.size(), QSize(20, 10));
    EXPECT_NEAR(copy->GetRect().x, 1.2f, 1e-4f);
    EXPECT_TRUE(other.IsModified());
    // The view is destroyed before the document it shows goes out of scope.
    otherView.reset();
}

TEST_F(ClipboardTest, WrongTargetsAreRefusedWithTheirMessage)
{
    AddNote(Bar(1), CNoteEx::E)->SetSelected(true);
    view->OnEditCopy();
    // Notes cannot be pasted into a page or into nothing.
    EXPECT_FALSE(CSelection::CanPasteInto(Page(0)));
    EXPECT_FALSE(CSelection::CanPasteInto(nullptr));
    // Pasting notes into a page changes nothing: the page still holds only the music area. It also
    // raises the first message below.
    selection->PasteFromClipboard(Page(0));
    EXPECT_EQ(Page(0)->GetChildCount(), 1);
    selection->PasteFromClipboard(Bar(2));  // into a bar they go
    EXPECT_EQ(Bar(2)->GetChildCount(), 1);

    selection->Clear();
    music->SetSelected(true);
    view->OnEditCopy();
    // A music area cannot be pasted into a bar. The attempt leaves the page unchanged and raises
    // the second message.
    EXPECT_FALSE(CSelection::CanPasteInto(Bar(2)));
    selection->PasteFromClipboard(Bar(2));
    EXPECT_EQ(Page(0)->GetChildCount(), 1);
    EXPECT_EQ(Messages(), (std::vector<QString>{
                              "A bar must be selected to paste notes.",
                              "A blank area must be selected to paste text, music, and image items etc."}));
}

TEST_F(ClipboardTest, CommandStatesFollowTheSelectionAndTheClipList)
{
    // With nothing selected, every edit command is disabled.
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));

    // A bar copies an empty list; Paste stays off. A bar is not cut: that
    // would take it out of one stave of its line only.
    Bar(1)->SetSelected(true);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    view->OnEditCopy();
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(CSelection::kClipMimeType));
    // Copying a bar puts a list with no items in the program's format on the clipboard. Paste
    // stays disabled because the clip list is empty.
    EXPECT_EQ(CSelection::GetClipCount(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    view->OnEditCut();
    // Cut on a bar does nothing: the first stave still has its four bars.
    EXPECT_EQ(music->GetStaveGroup(0)->GetStave(0)->GetBarCount(), 4);

    // An abbreviation area: no Copy; Cut deletes it and leaves the clipboard.
    selection->Clear();
    AddNote(Bar(1), CNoteEx::E)->SetSelected(true);
    view->OnEditCopy();
    // The clipboard bytes from copying a note, kept to show that the next Cut leaves them alone.
    const QByteArray onClipboard =
        QGuiApplication::clipboard()->mimeData()->data(CSelection::kClipMimeType);
    selection->Clear();
    auto* abbreviations = new CAbbreviationArea;
    Page(0)->AddChild(abbreviations, false);
    abbreviations->SetRect(1.0f, 6.0f, 6.0f, 1.5f);
    abbreviations->SetSelected(true);
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(CSelection::CanPasteInto(abbreviations));
    ASSERT_TRUE(Enabled(ID_EDIT_CUT));
    view->OnEditCut();
    EXPECT_EQ(Page(0)->GetChildCount(), 1);
    EXPECT_TRUE(selection->IsEmpty());
    // Cutting the abbreviation area empties the clip list, which held one note, while the system
    // clipboard keeps its earlier bytes.
    EXPECT_EQ(CSelection::GetClipCount(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(CSelection::kClipMimeType), onClipboard);
    EXPECT_TRUE(doc->IsModified());
}

// A selected page is cut without asking, but not the only page: Cut keeps
// Delete's rule for it.
TEST_F(ClipboardTest, CutTakesAPageButNeverTheOnlyOne)
{
    doc->AddPage(1);
    Page(1)->SetSelected(true);
    ASSERT_TRUE(Enabled(ID_EDIT_CUT));
    view->OnEditCut();
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_TRUE(Messages().empty());

    // The flag is reset so the later check sees only the refused Cut.
    doc->SetModifiedFlag(false);
    Page(0)->SetSelected(true);
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    // Called even though the command is disabled: nothing happens, and the page and its music area
    // remain.
    view->OnEditCut();
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_EQ(Page(0)->GetChildCount(), 1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ClipboardTest, ClosingAnyViewTurnsPasteOff)
{
    AddNote(Bar(1), CNoteEx::E)->SetSelected(true);
    view->OnEditCopy();
    selection->Clear();
    Bar(2)->SetSelected(true);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    {
        // Creating and destroying another view of the same document empties the static clip list.
        CTalvaskerrProView other(doc.get());
    }
    EXPECT_EQ(CSelection::GetClipCount(), 0);
    // Paste follows the clip list and not the system clipboard, which still holds data in the
    // program's format.
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(CSelection::kClipMimeType));
}

TEST_F(ClipboardTest, CutOfTiedNotesCopiesButDeletesNothing)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E);
    CNoteEx* b = AddNote(Bar(2), CNoteEx::E);
    auto* tie = new CTieEx;
    tie->AddNote(a);
    tie->AddNote(b);
    a->SetSelected(true);
    b->SetSelected(true);
    view->OnEditCut();
    // Both tied notes are copied, but neither is deleted, and the selection is kept.
    EXPECT_EQ(CSelection::GetClipCount(), 2);
    EXPECT_EQ(Bar(1)->GetChildCount(), 1);
    EXPECT_EQ(selection->GetItems().size(), 2u);
    EXPECT_EQ(Messages(),
              (std::vector<QString>{
                  "Items will be added to clipboard but a selection containing tied notes will not be cut.",
                  "You cannot delete a selection containing tied notes."}));
    // The tie is owned by the test, so the test deletes it.
    delete tie;
}

TEST_F(ClipboardTest, CutOfAGroupWithItsOwnNoteSelectedDeletesBoth)
{
    CNoteEx* a = AddNote(Bar(1), CNoteEx::E, CNoteEx::Quaver);
    CNoteEx* b = AddNote(Bar(1), CNoteEx::D, CNoteEx::Quaver);
    auto* group = new CNoteGroupEx;
    Bar(1)->AddChild(group, false);
    group->AddChild(a, false);
    group->AddChild(b, false);
    a->SetSelected(true);
    group->SetSelected(true);
    view->OnEditCut();
    // Deleting the group takes its notes with it, so the bar is left empty even though one of the
    // notes was also selected on its own.
    EXPECT_EQ(Bar(1)->GetChildCount(), 0);
    EXPECT_TRUE(selection->IsEmpty());
    // Both selected items, the note and its group, are copied.
    EXPECT_EQ(CSelection::GetClipCount(), 2);
}

// Clipboard data is outside input: whatever it holds, a paste either works or
// says the data cannot be read, and pastes nothing.
// A pasted note's position comes from outside: one off the stave lands on
// the stave's nearest row.
TEST_F(ClipboardTest, ANotePastedFromFarOffTheStaveLandsOnIt)
{
    // Extreme stored positions clamp to row 0 and row 19. Each case uses its own bar, so the
    // results of the two pastes cannot mix.
    const struct {
        int32_t stored;
        int landed;
        int bar;
    } cases[] = {{INT32_MIN, 0, 2}, {INT32_MAX, 19, 3}};
    for (const auto& [stored, landed, bar] : cases) {
        QByteArray bytes;
        {
            // The archive is written inside this block, so its writer has gone before the bytes
            // are put on the clipboard.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The registry of classes that clipboard data may hold, as against the score registry
            // used below to write a page.
            Archive ar(&buffer, Archive::Store, &CSelection::ClipboardClassRegistry());
            ObjectList list;
            auto note = std::make_unique<CNoteEx>(CNoteEx::Crotchet);
            note->m_nStavePosition = stored;
            list.m_items.push_back(std::move(note));
            ar.WriteObject(&list);
        }
        selection->Clear();
        Bar(bar)->SetSelected(true);
        PutOnClipboard(bytes);
        view->OnEditPaste();
        // Exactly one note lands in the bar, at the clamped row.
        EXPECT_EQ(Positions(Bar(bar)), std::vector<int>{landed}) << stored;
    }
}

TEST_F(ClipboardTest, DamagedOrForeignClipboardDataPastesNothing)
{
    // A well-formed list, for cutting short and for a foreign element.
    AddNote(Bar(1), CNoteEx::E)->SetSelected(true);
    view->OnEditCopy();
    const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(CSelection::kClipMimeType);

    QByteArray barList;
    {
        QBuffer buffer(&barList);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Store, &CSelection::ClipboardClassRegistry());
        ObjectList list;
        // A copy of a bar, stored with the clipboard registry, so that only its kind of item is
        // wrong.
        list.m_items.push_back(Bar(3)->Clone());
        ar.WriteObject(&list);
    }
    QByteArray pageList;
    {
        QBuffer buffer(&pageList);
        buffer.open(QIODevice::WriteOnly);
        // The score registry can write a page, which the clipboard registry will not read back.
        Archive ar(&buffer, Archive::Store, &ScoreClassRegistry());
        ObjectList list;
        list.m_items.push_back(std::make_unique<CTunePage>());
        ar.WriteObject(&list);
    }
    // The note's weighting, 1.0, its one bit flipped: an infinite length.
    QByteArray infinite = good;
    // 1.0 as a little-endian IEEE float.
    const QByteArray one("\x00\x00\x80\x3f", 4);
    // The pattern must occur only once, so the replacement changes the weighting and nothing else.
    ASSERT_EQ(good.count(one), 1);
    // Changing the top byte from 3f to 7f sets every exponent bit and leaves the mantissa at zero,
    // which gives positive infinity.
    infinite.replace(good.indexOf(one), 4, QByteArray("\x00\x00\x80\x7f", 4));
    const QByteArray payloads[] = {
        infinite,
        QByteArray(),
        QByteArray("not an archive at all"),
        good.left(good.size() - 3),
        barList,   // a bar is no clip item
        pageList,  // a page is not a class clipboard data may hold
        QByteArray::fromHex("ffff010006004354696545780000000000"),  // a lone tie, not a list
    };
    // Bar 2 stays selected for every payload. It must stay empty, so no payload may leave a
    // partial paste behind.
    selection->Clear();
    Bar(2)->SetSelected(true);
    for (const QByteArray& payload : payloads) {
        SCOPED_TRACE(payload.toHex().toStdString());
        // Messages are cleared for each payload, so exactly one refusal is expected per bad input.
        TestSupport::DefaultUi().Clear();
        PutOnClipboard(payload);
        view->OnEditPaste();
        EXPECT_EQ(Bar(2)->GetChildCount(), 0);
        // A failed read leaves the clip list empty.
        EXPECT_EQ(CSelection::GetClipCount(), 0);
        EXPECT_EQ(Messages().size(), 1u);
    }
    // Data of another format is not ours: nothing happens, silently.
    TestSupport::DefaultUi().Clear();
    // Plain text only: the clipboard holds nothing in the program's format.
    QGuiApplication::clipboard()->setText(QStringLiteral("Highland Laddie"));
    selection->PasteFromClipboard(Bar(2));
    EXPECT_EQ(Bar(2)->GetChildCount(), 0);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
