// Edits in the running program that must lose no music: deleting bars of a
// line of several parts keeps the parts' bars in columns, a rubber band takes
// only notes the piper can see, and a click with an area armed draws no area.

#include "RealAppFixture.h"

#include "document/CommandIds.h"
#include "model/BarEx.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/DocTemplate.h"
#include "view/Selection.h"

namespace {

using View = CTalvaskerrProView;

class EditingKeepsMusicTest : public RealAppTest {
protected:
    // A score of one music area with a line of `parts` staves and six bars,
    // two crotchets in each bar of every part, opened through Open.
    void OpenScore(int parts)
    {
        CTalvaskerrProDoc written;
        CStaveArea* music = AddMusicArea(written, RectF(0.8f, 2.0f, 6.5f, 1.2f * float(parts)));
        music->SetStavesPerGroup(parts);
        CStaveGroup* line = music->GetStaveGroup(0);
        while (line->GetColumnCount() < 6)
            line->InsertBar(line->GetColumnCount());
        music->ArrangeAll(true, false);
        for (int part = 0; part < parts; ++part)
            for (int b = 0; b < line->GetColumnCount(); ++b)
                for (int i = 0; i < 2; ++i)
                    AddCrotchet(line->GetStave(part)->GetBar(b), 0.15f + 0.3f * float(i), CNoteEx::LowA - i - b % 4);
        OpenWritten(written, QStringLiteral("Parts.tqb"));
        View()->viewport()->grab();  // every shape where the screen shows it
        Settle();
    }
    CTunePage* Page() const { return Doc()->GetPages()[0]; }
    CStaveArea* Music(int n = 0) const { return dynamic_cast<CStaveArea*>(Page()->GetChild(n)); }
    CStaveGroup* Line() const { return Music()->GetStaveGroup(0); }
    int NoteCount(const CStaveArea* area) const
    {
        int count = 0;
        for (int l = 0; l < area->GetStaveGroupCount(); ++l)
            for (int s = 0; s < area->GetStaveGroup(l)->GetStaveCount(); ++s)
                for (int b = 0; b < area->GetStaveGroup(l)->GetStave(s)->GetBarCount(); ++b)
                    count += area->GetStaveGroup(l)->GetStave(s)->GetBar(b)->GetChildCount();
        return count;
    }
    // Every stave of the line has one bar per column, its bars side by side
    // across it with no gap, each bar on its column's configuration.
    void ExpectWholeColumns(int columns)
    {
        CStaveGroup* line = Line();
        ASSERT_EQ(line->GetColumnCount(), columns);
        for (int s = 0; s < line->GetStaveCount(); ++s) {
            SCOPED_TRACE(s);
            const CStave* stave = line->GetStave(s);
            ASSERT_EQ(stave->GetBarCount(), columns);
            float x = stave->GetInnerRect().x;
            for (int b = 0; b < columns; ++b) {
                const CBarEx* bar = stave->GetBar(b);
                EXPECT_EQ(bar->GetConfig(), line->GetBarConfig(b)) << b;
                EXPECT_NEAR(bar->m_rect.x, x, 0.001f) << b;
                x = bar->m_rect.right();
            }
            EXPECT_NEAR(x, stave->GetInnerRect().right(), 0.001f);
        }
    }
};

TEST_F(EditingKeepsMusicTest, EachDeleteOfABarOfATwoPartLineTakesOneWholeColumn)
{
    OpenScore(2);
    ClickBar(Line()->GetStave(1)->GetBar(2));
    Key(Qt::Key_Delete);
    ExpectWholeColumns(5);
    // The next column's bar is selected in both parts.
    const std::vector<CTVQObj*> next{Line()->GetStave(1)->GetBar(2), Line()->GetStave(0)->GetBar(2)};
    ASSERT_EQ(View()->GetSelection()->GetItems().size(), 2u);
    EXPECT_TRUE(next[0]->IsSelected() && next[1]->IsSelected());

    // Both parts' bars stand for their one column: Insert adds one column
    // before it, Delete (key, then ribbon) takes one column each time.
    ASSERT_TRUE(Command(ID_EDIT_INSERT_BAR));
    ExpectWholeColumns(6);
    Key(Qt::Key_Delete);
    ExpectWholeColumns(5);
    Key(Qt::Key_Delete);
    ExpectWholeColumns(4);
    ASSERT_TRUE(Command(ID_EDIT_DELETE));
    ExpectWholeColumns(3);
    EXPECT_TRUE(Doc()->IsModified());
    // Two parts' notes in two bars; the inserted bar is empty.
    EXPECT_EQ(NoteCount(Music()), 2 * 2 * 2);

    // Saved and opened again, the line is as it was left.
    const QString path = scoreDir.filePath(QStringLiteral("Deleted.tqb"));
    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    frame->GetActiveFrame()->close();
    ASSERT_TRUE(WaitFor([this] { return app->GetDocTemplate()->Documents().empty(); }));
    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_TRUE(WaitFor([this] { return View() != nullptr; }));
    ExpectWholeColumns(3);
}

TEST_F(EditingKeepsMusicTest, ARubberBandTakesOnlyNotesThePiperCanSee)
{
    OpenScore(1);
    const RectF original = Music()->m_rect;
    // The area is copied and pasted onto its page: the copy lies 0.2 inch
    // right of and below it, on top of it.
    Click(At(original.x + 0.1f, original.y + original.height - 0.1f));
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Music()});
    ASSERT_TRUE(Command(ID_EDIT_COPY));
    Click(At(original.x + 1.0f, original.y - 0.5f));  // the bare page
    ASSERT_TRUE(Command(ID_EDIT_PASTE));
    ASSERT_EQ(Page()->GetChildCount(), 2);
    CStaveArea* copy = Music(1);
    ASSERT_NEAR(copy->m_rect.x, original.x + 0.2f, 0.001f);
    View()->viewport()->grab();
    const int notes = NoteCount(Music());
    ASSERT_EQ(NoteCount(copy), notes);

    // A band begun in the copy takes the copy's notes, none of the hidden
    // original's.
    Drag(At(copy->m_rect.x + 0.1f, copy->m_rect.y + 0.05f),
         At(copy->m_rect.right() - 0.05f, copy->m_rect.bottom() - 0.05f));
    const std::vector<CTVQObj*>& taken = View()->GetSelection()->GetItems();
    EXPECT_EQ(int(taken.size()), notes);
    for (const CTVQObj* note : taken)
        EXPECT_EQ(note->FindAncestor<CStaveArea>(), copy);

    // A band begun on the strip of the original that shows takes none of the
    // original's notes under the copy, so Delete deletes none.
    Drag(At(original.x + 0.1f, original.y + 0.1f), At(original.right() - 0.05f, original.bottom() - 0.05f));
    EXPECT_TRUE(View()->GetSelection()->GetItems().empty());
    Key(Qt::Key_Delete);
    EXPECT_EQ(NoteCount(Music()), notes);
    EXPECT_EQ(NoteCount(copy), notes);
}

TEST_F(EditingKeepsMusicTest, AClickOrATinyBandWithAnAreaArmedDrawsNoArea)
{
    OpenScore(1);
    const RectF inner = Page()->GetInnerRect();
    const QPoint at = At(inner.x + 1.0f, inner.y + 0.5f);  // bare page above the music
    const struct {
        const char* name;
        int command;
    } kinds[] = {{"music", ID_INSERT_MUSIC},
                 {"text", ID_INSERT_TEXT},
                 {"abbreviation", ID_INSERT_ABBREVIATION},
                 {"image", ID_INSERT_IMAGE}};
    const size_t dialogs = ui().Dialogs().size();
    for (const auto& kind : kinds) {
        for (const QPoint to : {at, at + QPoint(2, 3), at + QPoint(200, 2)}) {
            SCOPED_TRACE(kind.name);
            SCOPED_TRACE(to.x() - at.x());
            ASSERT_TRUE(Command(kind.command));
            Drag(at, to);
            EXPECT_EQ(Page()->GetChildCount(), 1);
            EXPECT_EQ(ui().Dialogs().size(), dialogs);  // no Image Properties
            // The click has used the armed area up: the next one selects.
            EXPECT_EQ(View()->m_pArmedAreaClass, nullptr);
        }
    }
    Click(at);
    EXPECT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Page()});
}

}  // namespace
