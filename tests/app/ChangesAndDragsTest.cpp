// What a piper's hands do to a score in the running program: text typed in
// place marks the score modified (so closing asks to save it), a click that
// moves nothing leaves it unmodified, and the window's command keys pressed
// during a drag change nothing under the drag.

#include "OpenScoreFixture.h"

#include "model/TextArea.h"
#include "platform/DocTemplate.h"
#include "view/Selection.h"

namespace {

using View = CTalvaskerrProView;

class ChangesAndDragsTest : public OpenScoreTest {
protected:
    // The score of the fixture with a text area above its music.
    void OpenScoreWithText(const QString& name)
    {
        OpenScore(name, [](CTalvaskerrProDoc& written, CStaveArea&) {
            auto* text = new CTextArea;
            text->m_strText = QStringLiteral("Reel");
            written.GetPages()[0]->AddChild(text, false);
            text->SetRect(RectF(1.0f, 0.8f, 5.0f, 0.6f));
        });
        View()->viewport()->grab();  // every shape where the screen shows it
        Settle();
    }
    CTextArea* Text() const { return dynamic_cast<CTextArea*>(Doc()->GetPages()[0]->GetChild(1)); }
    // A point on the top border band of a page area, away from its handles.
    QPoint OnBorder(const CPageArea* area) const
    {
        return At(area->m_rect.x + area->m_rect.width / 4.0f, area->m_rect.y + CPageArea::kBorderBand / 2.0f);
    }
    // A point on the start line of a bar (not the first of its stave),
    // inside the bar.
    QPoint OnStartLine(const CBarEx* bar) const
    {
        return At(bar->m_rect.x + 0.015f, bar->m_rect.y + bar->m_rect.height / 2.0f);
    }
    int NoteCount() const
    {
        int count = 0;
        for (int l = 0; l < Music()->GetStaveGroupCount(); ++l)
            for (CTVQObj* bar : Music()->GetStaveGroup(l)->GetStave(0)->GetChildren())
                count += int(NotesOf(static_cast<CBarEx*>(bar)).size());
        return count;
    }
    // Closes the score from the menu; the save question, if asked, is
    // answered No. Answers whether it was asked.
    bool CloseAsks()
    {
        const size_t before = ui().MessageBoxes().size();
        ui().AnswerMessageBox(IDNO);
        EXPECT_TRUE(Command(ID_FILE_CLOSE));
        EXPECT_TRUE(WaitFor([this] { return View() == nullptr; }));
        const bool asked = ui().MessageBoxes().size() > before;
        if (!asked)
            ui().Clear();  // the answer was not taken
        return asked;
    }
};

TEST_F(ChangesAndDragsTest, TextTypedInPlaceMarksTheScoreModifiedAndIsSavedWhenClosing)
{
    OpenScoreWithText(QStringLiteral("Typed.tqb"));
    ASSERT_FALSE(Doc()->IsModified());
    Click(At(Text()->m_rect.x + 2.0f, Text()->m_rect.y + 0.3f));
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Text()});
    EXPECT_FALSE(Doc()->IsModified());  // opening the editor is no change
    Key(Qt::Key_End);
    Type(QStringLiteral(" Jig"));
    ASSERT_EQ(Text()->GetText(), QStringLiteral("Reel Jig"));
    EXPECT_TRUE(Doc()->IsModified());

    // The tab's close asks, and Yes keeps the typing.
    ui().Clear();
    ui().AnswerMessageBox(IDYES);
    ASSERT_TRUE(Command(ID_FILE_CLOSE));
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text, "Save changes to Typed.tqb?");
    ASSERT_TRUE(WaitFor([this] { return app->GetDocTemplate()->Documents().empty(); }));
    ui().AnswerFileDialog(scoreDir.filePath(QStringLiteral("Typed.tqb")));
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_TRUE(WaitFor([this] { return View() != nullptr; }));
    EXPECT_EQ(Text()->GetText(), QStringLiteral("Reel Jig"));
}

TEST_F(ChangesAndDragsTest, AClickThatMovesNothingLeavesTheScoreUnmodifiedAndADragMarksIt)
{
    OpenScoreWithText(QStringLiteral("Clicked.tqb"));
    CNoteEx* note = NotesOf(Bar(2))[0];
    const RectF noteAt = note->m_rect;
    ClickNote(note);
    ClickNote(note);  // on the selected note: a move that goes nowhere
    Click(At(Music()->m_rect.x + 0.02f, Music()->m_rect.y + 0.5f));  // the area's left margin picks it
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Music()});
    const RectF areaAt = Music()->m_rect;
    Click(OnBorder(Music()));  // on its border: a move that goes nowhere
    Click(OnStartLine(Bar(3)));
    Click(At(Text()->m_rect.x + 2.0f, Text()->m_rect.y + 0.3f));
    EXPECT_EQ(note->m_rect, noteAt);
    EXPECT_EQ(Music()->m_rect, areaAt);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(CloseAsks());

    // Each drag that moves something marks the score.
    const struct {
        const char* name;
        std::function<void()> drag;
    } drags[] = {
        {"note", [&] {
             ClickNote(NotesOf(Bar(2))[0]);
             const QPoint head = HeadOf(NotesOf(Bar(2))[0]);
             Drag(head, head + QPoint(12, 0));
         }},
        {"area", [&] {
             Click(At(Music()->m_rect.x + 0.02f, Music()->m_rect.y + 0.5f));
             Drag(OnBorder(Music()), OnBorder(Music()) + QPoint(0, 20));
         }},
        {"bar line", [&] { Drag(OnStartLine(Bar(3)), OnStartLine(Bar(3)) + QPoint(15, 0)); }},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        OpenScoreWithText(QStringLiteral("Dragged.tqb"));
        ASSERT_FALSE(Doc()->IsModified());
        d.drag();
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_TRUE(CloseAsks());
    }
}

TEST_F(ChangesAndDragsTest, CommandKeysDuringADragChangeNothingUnderIt)
{
    // The move of notes swallows keys and goes on; the other drags end at
    // the key. Either way the key's command does not run.
    const struct {
        const char* name;
        // Selects what the drag takes and answers where to press.
        std::function<QPoint()> start;
        // What the drag to the right makes larger.
        std::function<float()> measure;
        int pixels;  // as far as the drag goes
    } drags[] = {
        {"note",
         [&] {
             ClickNote(NotesOf(Bar(2))[0]);
             return HeadOf(NotesOf(Bar(2))[0]);
         },
         [&] { return NotesOf(Bar(2))[0]->m_rect.x; }, 40},
        {"area",
         [&] {
             Click(At(Music()->m_rect.x + 0.02f, Music()->m_rect.y + 0.5f));
             return OnBorder(Music());
         },
         [&] { return Music()->m_rect.x; }, 15},
        {"bar line", [&] { return OnStartLine(Bar(3)); }, [&] { return Bar(2)->m_rect.width; }, 15},
    };
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } chords[] = {{"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                  {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
                  {"Delete", Qt::Key_Delete, Qt::NoModifier}};
    for (const auto& d : drags) {
        for (const auto& chord : chords) {
            SCOPED_TRACE(testing::Message() << d.name << " " << chord.name);
            OpenScore(QStringLiteral("Held.tqb"));
            View()->viewport()->grab();
            const int notes = NoteCount();
            ASSERT_EQ(notes, 8);
            const QPoint from = d.start();
            const float before = d.measure();
            const std::vector<CTVQObj*> selected = View()->GetSelection()->GetItems();
            Hover(from);
            Press(from);
            Hover(from + QPoint(15, 0));
            Key(chord.key, QString(), chord.modifiers);
            Hover(from + QPoint(d.pixels, 0));
            Release(from + QPoint(d.pixels, 0));
            EXPECT_EQ(NoteCount(), notes);
            EXPECT_EQ(Doc()->GetPages()[0]->GetChildCount(), 1);
            EXPECT_EQ(View()->GetSelection()->GetItems(), selected);
            EXPECT_NEAR(d.measure() - before, float(d.pixels) / View()->GetDpiX(), 0.03f);
            // Once the drag is over the keys work again.
            if (!selected.empty()) {
                Key(Qt::Key_X, QString(), Qt::ControlModifier);
                EXPECT_TRUE(View()->GetSelection()->GetItems().empty());
            }
            ui().AnswerMessageBox(IDNO);
            ASSERT_TRUE(Command(ID_FILE_CLOSE));
            ASSERT_TRUE(WaitFor([this] { return View() == nullptr; }));
        }
    }
}

}  // namespace
