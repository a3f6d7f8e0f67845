// Editing the score with the mouse and the single keys, driven by synthetic
// events sent to the offscreen view: selecting, the drags, inserting areas
// and palette items, the right button and the keys.

#include "ViewTestSupport.h"

#include "../model/ScoreTestSupport.h"
#include "model/AbbreviationArea.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/PaletteHook.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "view/Selection.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// A main frame whose palettes hold one crotchet template.
class PaletteFrame : public ViewFrame, public PaletteHook {
public:
    // The template is a crotchet at stave position E; it is the only palette template, and
    // GetPaletteTemplate returns it for index 0 and nullptr for any other index.
    PaletteFrame() { templ.m_nStavePosition = CNoteEx::E; }
    CNoteBase* GetPaletteTemplate(int index) const override
    {
        // The same object is handed out on every call, so the tests can compare the view's preview
        // pointer with &templ; the const_cast is needed only because the method is const.
        return index == 0 ? const_cast<CNoteEx*>(&templ) : nullptr;
    }
    // Each command id the view asks about is appended to chosen, and the answer is whatever
    // chosenIndex holds, so a test can arm an index with no template by setting it first.
    int ChoosePaletteItem(int commandId) override
    {
        chosen.push_back(commandId);
        return chosenIndex;
    }
    // playing puts the frame into the playing state on demand, and rewinds counts OnRewind calls,
    // which is how a bar click during play is seen.
    bool IsPlaying() const override { return playing; }
    void OnRewind() override { ++rewinds; }

    CNoteEx templ{CNoteEx::Crotchet};
    std::vector<int> chosen;
    int chosenIndex = 0;
    bool playing = false;
    int rewinds = 0;
};

// A view whose single-key commands are recorded.
class KeyRecordingView : public CTalvaskerrProView {
public:
    // Each of the six ids is registered so that running it appends the id to commands; the key
    // test reads that list to see which key reached which id, and in what order.
    explicit KeyRecordingView(CTalvaskerrProDoc* doc) : CTalvaskerrProView(doc)
    {
        for (int id : {57647, 57645, 57646, 32805, 32806, 32809})
            OnCommand(id, [this, id] { commands.push_back(id); });
    }
    std::vector<int> commands;
};

class MouseEditingTest : public ViewTest {
protected:
    void SetUp() override
    {
        // The frame is installed and the palettes hooked before the document and view exist, so
        // the view sees this fixture's PaletteFrame from its first update.
        ViewTest::SetUp();
        TestSupport::RegisterBuildFonts();
        UseFrame(&palette);
        Hooks::SetPalettes(&palette);
        MakeDocument(1);
        // The area is released from its unique_ptr before it goes on the page, so the test's
        // pointer no longer deletes it; music stays a plain pointer into the page.
        music = ScoreTest::MusicArea(1, 1, 3).release();
        Page(0)->AddChild(music, false);
        bar0 = ScoreTest::Bar(*music, 0, 0, 0);
        bar1 = ScoreTest::Bar(*music, 0, 0, 1);
        // The one note sits in bar1 at 0.5, which leaves bar0 empty for the palette, value-check
        // and bar-click tests.
        note = ScoreTest::AddNote(bar1, 0.5f, CNoteEx::E);
        view = std::make_unique<KeyRecordingView>(doc.get());
        // Both resolutions are kDpi, so At() and PageToDevice map page units to pixels the same
        // way on both axes.
        view->SetResolution(kDpi, kDpi);
        // With both scroll bars always off, neither bar takes room from the viewport, so device
        // points stay in step with the page mapping.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(900, 1200);
        view->show();
        // Pending show and resize events are delivered before OnInitialUpdate, so the view starts
        // from its final 900 by 1200 size.
        QApplication::processEvents();
        view->OnInitialUpdate();
        view->OnActivateView(true, view.get(), view.get());
        selection = view->GetSelection();
    }
    void TearDown() override
    {
        // A test that fails in the middle of a drag may leave the viewport grabbing the mouse;
        // releasing it here stops the grab from reaching the next test.
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
        // The palette hook points at this fixture's frame, so it is cleared before the fixture and
        // its frame are destroyed.
        Hooks::SetPalettes(nullptr);
        ViewTest::TearDown();
    }

    QPoint At(PointF p) const { return view->PageToDevice(p); }
    QPoint At(float x, float y) const { return At(PointF(x, y)); }
    // A note is hit on its head, laid out by drawing.
    QPoint HeadOf(const CNoteEx* n) const
    {
        view->viewport()->repaint();
        // The head rectangle's centre is taken in page units and then converted, so the press
        // lands on the head rather than on the note's whole rect.
        return At(n->m_headRect.x + n->m_headRect.width / 2, n->m_headRect.y + n->m_headRect.height / 2);
    }
    QPoint CentreOf(const CTVQObj* obj) const
    {
        // Unlike HeadOf, this does not repaint, so it relies on m_rect already being laid out.
        return At(obj->m_rect.x + obj->m_rect.width / 2, obj->m_rect.y + obj->m_rect.height / 2);
    }

    // A move carries the buttons held since their presses.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A press adds its button to held and a release removes it, so a move sent between them
        // reports the button as still down.
        if (type == QEvent::MouseButtonPress)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        // Following Qt's convention, a move event names no button of its own and carries only the
        // held set; the global position is mapped from the viewport point.
        QMouseEvent event(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        // Mouse events go to the viewport, which is where a scroll area's view receives them.
        QApplication::sendEvent(view->viewport(), &event);
    }
    void Press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    }
    // A move while a button is held (a drag).
    void Move(QPoint at)
    {
        // A drag step with nothing pressed fails here instead of being sent as a hover.
        EXPECT_NE(held, Qt::NoButton);
        Mouse(QEvent::MouseMove, at);
    }
    // A move with no button held.
    void Hover(QPoint at)
    {
        EXPECT_EQ(held, Qt::NoButton);
        Mouse(QEvent::MouseMove, at);
    }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at); }
    void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(at, mods);
        Release(at);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Only the key press is sent; no release event follows it.
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(view.get(), &press);
    }
    // The cast holds because SetUp always creates a KeyRecordingView.
    KeyRecordingView* Keys() const { return static_cast<KeyRecordingView*>(view.get()); }

    // held starts with no button set, so the first Hover passes its check.
    Qt::MouseButtons held;
    PaletteFrame palette;
    CStaveArea* music = nullptr;
    CBarEx* bar0 = nullptr;
    CBarEx* bar1 = nullptr;
    CNoteEx* note = nullptr;
    CSelection* selection = nullptr;
};

TEST_F(MouseEditingTest, AClickSelectsTheObjectUnderItOrThePage)
{
    // At 4,8 the page has nothing on it, so the click selects the page itself and starts no drag.
    Click(At(4.0f, 8.0f));  // empty page
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{Page(0)});
    EXPECT_FALSE(view->IsDragging());
    // A click outside the page hits nothing, so the earlier selection is kept as it was.
    Click(At(20.0f, 3.0f));  // off the page: the selection stays
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{Page(0)});
}

TEST_F(MouseEditingTest, AClickOnANoteSelectsItAndADragMovesIt)
{
    const float x = note->m_rect.x;
    // A press on the head both selects the note and starts a drag straight away, before any move.
    Press(HeadOf(note));
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{note});
    EXPECT_TRUE(view->IsDragging());
    Move(HeadOf(note) + QPoint(30, 0));
    Release(HeadOf(note) + QPoint(30, 0));
    EXPECT_FALSE(view->IsDragging());
    // A move of 30 pixels to the right must shift the note by more than 0.1 page units.
    EXPECT_GT(note->m_rect.x, x + 0.1f);
}

TEST_F(MouseEditingTest, EscapeKeepsTheLastMoveAndARefusedStepPutsTheNoteBack)
{
    const QPoint head = HeadOf(note);
    Press(head);
    Move(head + QPoint(30, 0));
    const float moved = note->m_rect.x;
    // Escape ends the drag but keeps the position reached by the last move, rather than putting
    // the note back.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FLOAT_EQ(note->m_rect.x, moved);

    const QPoint again = HeadOf(note);
    Press(again);
    // The second drag ends where no bar is, so the release is refused: the note keeps the x from
    // the first drag and stays in bar1.
    Move(At(4.0f, 9.0f));  // off every bar
    Release(At(4.0f, 9.0f));
    EXPECT_FLOAT_EQ(note->m_rect.x, moved);
    EXPECT_EQ(note->GetParent(), bar1);
}

TEST_F(MouseEditingTest, ALockedScoreSelectsANoteWithoutMovingIt)
{
    doc->m_bLocked = 1;
    // While the document is locked, arming a text area is refused and no area class is armed.
    view->OnCmdMsg(ID_INSERT_TEXT);
    EXPECT_EQ(view->m_pArmedAreaClass, nullptr);
    const float x = note->m_rect.x;
    const QPoint head = HeadOf(note);
    // The press still selects the note, but the drag that follows leaves its x unchanged.
    Press(head);
    Move(head + QPoint(30, 0));
    Release(head + QPoint(30, 0));
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{note});
    EXPECT_FLOAT_EQ(note->m_rect.x, x);
}

TEST_F(MouseEditingTest, AClickInABarsMarginBandSelectsTheMusicArea)
{
    const RectF inner = bar1->GetInnerRect();
    // The point lies in the band between the bar's outer top and its inner rect; the assert after
    // the click confirms that the point really falls in that band.
    Click(At(inner.x + inner.width / 2, bar1->m_rect.y + 0.01f));
    ASSERT_LT(bar1->m_rect.y + 0.01f, inner.y);
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{music});
}

TEST_F(MouseEditingTest, RubberBandSelectsTheNotesInsideOnlyWhenDraggedDownRight)
{
    const RectF inner = bar1->GetInnerRect();
    const QPoint start = At(inner.x + 0.05f, inner.y + 0.01f);
    const QPoint end = At(inner.x + inner.width - 0.05f, inner.y + inner.height - 0.01f);

    // The press starts just inside the inner rect's top-left corner, and the release is near its
    // bottom-right corner, so the band covers the note in bar1.
    Press(start);
    EXPECT_TRUE(view->IsDragging());
    Move(end);
    Release(end);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{note});

    selection->Clear();
    // The same band drawn the other way, from bottom-right up to top-left, must not end with just
    // the note selected.
    Press(end);
    Move(start);
    Release(start);
    EXPECT_NE(selection->GetItems(), std::vector<CTVQObj*>{note});
}

TEST_F(MouseEditingTest, ALetterEndsTheRubberBandAndEscapeDoesNot)
{
    const RectF inner = bar1->GetInnerRect();
    Press(At(inner.x + 0.05f, inner.y + 0.01f));
    Move(At(inner.x + inner.width - 0.05f, inner.y + inner.height - 0.01f));
    // Escape leaves the rubber band running; a letter key ends it and selects what it covers, just
    // as a release would.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(view->IsDragging());
    Key(Qt::Key_A);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{note});
}

TEST_F(MouseEditingTest, TheStartLineOfTheSecondBarDragsTheBarLineButNotTheFirstBars)
{
    const float width0 = bar0->m_rect.width;
    // A press 0.01 units to the right of bar1's left edge grabs the line it shares with bar0.
    Press(At(bar1->m_rect.x + 0.01f, bar1->m_rect.y + bar1->m_rect.height / 2));
    ASSERT_TRUE(view->IsDragging());
    const QPoint to = At(bar1->m_rect.x + 0.5f, bar1->m_rect.y + bar1->m_rect.height / 2);
    Move(to);
    Release(to);
    // The line is dragged about 0.49 units to the right, so bar0 must have grown by more than 0.3.
    EXPECT_GT(bar0->m_rect.width, width0 + 0.3f);

    selection->Clear();
    // The first bar's start line cannot be dragged: the press selects something instead, and bar0
    // keeps the width it got from the first drag.
    Press(At(bar0->m_rect.x + 0.01f, bar0->m_rect.y + bar0->m_rect.height / 2));
    Release(At(bar0->m_rect.x + 0.01f, bar0->m_rect.y + bar0->m_rect.height / 2));
    EXPECT_GT(bar0->m_rect.width, width0 + 0.3f);  // unchanged by the second press
    EXPECT_FALSE(selection->IsEmpty());  // it selected instead
}

TEST_F(MouseEditingTest, AnArmedAreaIsDrawnWithTheRubberBandAndSelected)
{
    // ID_INSERT_MUSIC arms a music area, which is then drawn by the rubber band from 1,6 to 6,8.5.
    ASSERT_TRUE(view->OnCmdMsg(ID_INSERT_MUSIC));
    const int before = Page(0)->GetChildCount();
    Press(At(1.0f, 6.0f));
    Move(At(6.0f, 8.5f));
    Release(At(6.0f, 8.5f));
    // The new area is appended as the page's last child, at index before.
    ASSERT_EQ(Page(0)->GetChildCount(), before + 1);
    auto* area = dynamic_cast<CStaveArea*>(Page(0)->GetChild(before));
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->m_rect.x, 1.0f, 0.02f);
    // The expected width of about 5 is the drag's span of x, from 1.0 to 6.0.
    EXPECT_NEAR(area->m_rect.width, 5.0f, 0.03f);
    EXPECT_GT(area->GetStaveGroupCount(), 0);
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{area});
    // Arming lasts for one insertion only; the new area is selected and the document is marked
    // modified.
    EXPECT_EQ(view->m_pArmedAreaClass, nullptr);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(MouseEditingTest, AnAbbreviationAreaDrawnLeftwardsGetsOneBarWithoutHanging)
{
    view->OnCmdMsg(ID_INSERT_ABBREVIATION);
    // This drag runs from x 6 to x 5, right to left; the area must still get a positive width and
    // exactly one column.
    Press(At(6.0f, 6.0f));
    Move(At(5.0f, 7.5f));
    Release(At(5.0f, 7.5f));
    auto* area = dynamic_cast<CAbbreviationArea*>(selection->GetHead());
    ASSERT_TRUE(area);
    EXPECT_GT(area->m_rect.width, 0.0f);
    EXPECT_EQ(area->GetStaveGroup(0)->GetColumnCount(), 1);
}

TEST_F(MouseEditingTest, AnArmedPaletteItemPreviewsAndIsInsertedOnEachRelease)
{
    // Arming asks the frame once with the command id and takes the index it returns, which is 0
    // here.
    view->OnCmdMsg(ID_PALETTE_DOUBLINGS);
    EXPECT_EQ(palette.chosen, std::vector<int>{ID_PALETTE_DOUBLINGS});
    EXPECT_EQ(view->m_nArmedPaletteItem, 0);

    // The note is selected first so the press can be seen to clear the selection.
    selection->Add(note);
    const RectF inner = bar0->GetInnerRect();
    const QPoint over = At(inner.x + inner.width / 2, inner.y + inner.height / 2);
    // A hover over bar0 shows the template as a preview in that bar without inserting anything.
    Hover(over);
    EXPECT_EQ(view->m_pPreviewBar, bar0);
    EXPECT_EQ(view->m_pPreviewObject, &palette.templ);
    const int before = bar0->GetChildCount();
    Press(over);
    EXPECT_TRUE(selection->IsEmpty());
    Release(over);
    // The first press and release plus one more click give two insertions, one for each release.
    Click(over);
    EXPECT_EQ(bar0->GetChildCount(), before + 2);
    EXPECT_TRUE(doc->IsModified());

    // Outside the page the preview is dropped, and a click there inserts nothing.
    Hover(At(20.0f, 3.0f));  // off the page: no preview, nothing inserted
    EXPECT_EQ(view->m_pPreviewObject, nullptr);
    Click(At(20.0f, 3.0f));
    EXPECT_EQ(bar0->GetChildCount(), before + 2);

    // A right-button press followed by the context-menu event disarms the palette item and opens
    // no popup menu.
    Mouse(QEvent::MouseButtonPress, over, Qt::RightButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));  // what the click brings next
    QApplication::sendEvent(view->viewport(), &menu);
    EXPECT_EQ(view->m_nArmedPaletteItem, -1);
    EXPECT_TRUE(app.popups.empty());
}

TEST_F(MouseEditingTest, AnArmedIndexOutsideThePalettesIsDisarmed)
{
    // Index 7 has no template, so the first hover finds nothing to preview and disarms the item.
    palette.chosenIndex = 7;
    view->OnCmdMsg(ID_PALETTE_NOTES);
    const RectF inner = bar0->GetInnerRect();
    Hover(At(inner.x + inner.width / 2, inner.y + inner.height / 2));
    EXPECT_EQ(view->m_nArmedPaletteItem, -1);
    EXPECT_EQ(view->m_pPreviewObject, nullptr);
}

TEST_F(MouseEditingTest, ASelectedAreaIsMovedByItsBorderBand)
{
    // Only a selected area shows handles; the point just inside its left edge and a quarter of the
    // way down must hit the move handle.
    selection->Add(music);
    view->viewport()->repaint();  // lays out the handles
    const RectF r = music->m_rect;
    const float y = r.y + r.height / 4;
    ASSERT_EQ(music->HitHandle(r.x + 0.01f, y), CPageArea::kMoveHandle);
    Press(At(r.x + 0.01f, y));
    EXPECT_TRUE(view->IsDragging());
    // The drag moves by 0.5 in x and 1.0 in y; the test checks that the area's top moved down by
    // 1.0.
    Move(At(r.x + 0.51f, y + 1.0f));
    Release(At(r.x + 0.51f, y + 1.0f));
    EXPECT_NEAR(music->m_rect.y, r.y + 1.0f, 0.02f);
}

TEST_F(MouseEditingTest, ClickingABarSetsBarClickedOrRestartsAPlay)
{
    const RectF inner = bar0->GetInnerRect();
    const QPoint in = At(inner.x + inner.width / 2, inner.y + inner.height / 2);
    // A click inside bar0 selects the bar and sets m_bBarClicked.
    Click(in);
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{bar0});
    EXPECT_TRUE(view->m_bBarClicked);
    palette.playing = true;
    // While the frame is playing, each click on the bar rewinds once.
    Click(in);
    EXPECT_EQ(palette.rewinds, 1);
    view->m_bBarClicked = false;
    // With the flag reset before this click, a click during play does not set it again.
    Click(in);
    EXPECT_EQ(palette.rewinds, 2);
    EXPECT_FALSE(view->m_bBarClicked);  // left as it was
}

TEST_F(MouseEditingTest, AClickOutsideTheCheckedAreaEndsTheValueCheck)
{
    doc->m_bValueCheck = 1;
    view->m_pValueCheckArea = music;
    const RectF inner = bar0->GetInnerRect();
    // A click on a bar that belongs to the checked area keeps the value check on.
    Click(At(inner.x + inner.width / 2, inner.y + inner.height / 2));  // a bar of the area
    EXPECT_TRUE(doc->IsValueCheck());
    // A click on the empty page, outside the area, turns the check off and clears the area
    // pointer.
    Click(At(4.0f, 8.0f));
    EXPECT_FALSE(doc->IsValueCheck());
    EXPECT_EQ(view->m_pValueCheckArea, nullptr);
}

// A click on an ending's bracket line marks it (it never enters the list);
// the next click elsewhere unmarks it, as it does every selected object.
TEST_F(MouseEditingTest, AnEndingSelectedByItsLineIsDeselectedByTheNextClick)
{
    auto* ending = new CRepeatTiming(music, bar0, false, 0, 0.0f);
    music->AddRepeatTiming(ending);
    view->viewport()->repaint();  // the bracket's shapes come from drawing
    CStave* stave = nullptr;
    // LineX fills stave through its second argument; x is halfway between the line's x at m_fStart
    // and its x at m_fSplit.
    const float x = (ending->LineX(0, stave, ending->m_fStart) + ending->LineX(0, stave, ending->m_fSplit)) / 2;
    ASSERT_NE(stave, nullptr);
    // The middle of the band of points that lie on the line.
    float top = stave->m_rect.y - 1.0f;
    // The scan starts 1 unit above the stave and steps down by 0.005 until it finds the first
    // point on the line, stopping at the stave's top if it finds none.
    while (top < stave->m_rect.y && !ending->HitTestLine(x, top))
        top += 0.005f;
    float bottom = top;
    // It then keeps stepping down while the points still hit, which gives the bottom of the band.
    while (ending->HitTestLine(x, bottom + 0.005f))
        bottom += 0.005f;
    // If no hit was found, top reaches the stave's top and this assert fails.
    ASSERT_LT(top, stave->m_rect.y);
    const float y = (top + bottom) / 2;

    Click(At(x, y));
    EXPECT_TRUE(ending->IsSelected());
    EXPECT_TRUE(selection->IsEmpty());
    const RectF inner = bar0->GetInnerRect();
    Click(At(inner.x + inner.width / 2, inner.y + inner.height / 2));
    // After this click only bar0 is in the list, and the ending is no longer marked.
    EXPECT_EQ(selection->GetItems(), std::vector<CTVQObj*>{bar0});
    EXPECT_FALSE(ending->IsSelected());

    // Clicked again, then the empty page: unmarked as the page is selected.
    Click(At(x, y));
    ASSERT_TRUE(ending->IsSelected());
    Click(At(4.0f, 8.0f));
    EXPECT_FALSE(ending->IsSelected());
}

TEST_F(MouseEditingTest, SingleKeysRunTheirCommandsButClipboardChordsDoNot)
{
    doc->m_bLocked = 1;  // the keys act whatever the lock
    // With the lock on, Delete, C, D, G, T and U map in order to 57647, 32806, 32805, 57645, 32809
    // and 57646.
    for (int key : {Qt::Key_Delete, Qt::Key_C, Qt::Key_D, Qt::Key_G, Qt::Key_T, Qt::Key_U})
        Key(key);
    EXPECT_EQ(Keys()->commands, (std::vector<int>{57647, 32806, 32805, 57645, 32809, 57646}));
    Keys()->commands.clear();
    // Ctrl+C, Shift+Delete and the plain X key must reach none of the six recorded commands.
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    Key(Qt::Key_X);
    EXPECT_TRUE(Keys()->commands.empty());
}

}  // namespace
