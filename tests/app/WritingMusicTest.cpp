// Writing a tune in the running program, as a piper does: a new score from the
// quick start, a music area drawn on the page, notes and movements put in
// with the pointer from the palettes, a title typed in, saved and opened again.

#include "RealAppFixture.h"

#include "app/QuickStartDlg.h"
#include "platform/DocTemplate.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "view/Selection.h"

#include <QApplication>
#include <QSlider>

namespace {

enum Palette { Notes = 0, Doublings = 1 };

class WritingMusicTest : public RealAppTest {
protected:
    // The quick start offers itself once no score is open; its blank portrait
    // page makes the score.
    void NewScoreFromQuickStart()
    {
        ui().AnswerDialog([](ModalDialog& dialog) {
            auto& quickStart = dynamic_cast<CQuickStartDlg&>(dialog);
            quickStart.OnInitDialog();
            quickStart.OnPictureClicked(CQuickStartDlg::IDC_BLANK_PORTRAIT);
            return quickStart.EndCode();
        });
        ASSERT_TRUE(WaitFor([this] { return View() != nullptr; }));
        Settle();
    }
    // Draws an area of the armed kind over a rectangle of the page.
    CPageArea* DrawArea(int command, const RectF& r)
    {
        EXPECT_TRUE(Command(command));
        Hover(At(r.x, r.y));
        EXPECT_EQ(Cursor(), Qt::CrossCursor);
        Drag(At(r.x, r.y), At(r.x + r.width, r.y + r.height));
        CTunePage* page = Doc()->GetPages().at(0);
        return dynamic_cast<CPageArea*>(page->GetChild(page->GetChildCount() - 1));
    }
    RectF PageInner() const { return Doc()->GetPages().at(0)->GetInnerRect(); }
    // A new score with a music area of one line of bars, seen at 200 per cent
    // so that each pitch has a few pixels of its own.
    CStaveArea* ScoreWithMusic()
    {
        NewScoreFromQuickStart();
        const RectF inner = PageInner();
        auto* music = dynamic_cast<CStaveArea*>(
            DrawArea(ID_INSERT_MUSIC, RectF(inner.x + 0.2f, inner.y + 1.0f, 6.0f, 1.2f)));
        frame->ZoomSlider()->setValue(200);  // as the user drags the slider
        Settle();
        return music;
    }
    CBarEx* Bar(CStaveArea* music, int index) const
    {
        auto* line = dynamic_cast<CStaveGroup*>(music->GetChild(0));
        auto* stave = line ? dynamic_cast<CStave*>(line->GetChild(0)) : nullptr;
        return stave ? dynamic_cast<CBarEx*>(stave->GetChild(index)) : nullptr;
    }
    // The point over a bar at x (inches from the bar's inner left) on the row of a pitch.
    QPoint OverBar(const CBarEx* bar, float x, int pitch) const
    {
        return At(bar->GetInnerRect().x + x, bar->m_rect.y + float(pitch) * bar->m_rect.height / 19.0f);
    }
    // Chooses an item of a palette by its name and arms it.
    int Arm(Palette palette, const QString& name)
    {
        RibbonGallery* galleries[] = {frame->m_pNotesGallery, frame->m_pDoublingsGallery};
        const int item = PaletteIndex(name, palette);
        EXPECT_GE(item, 0) << name.toStdString();
        EXPECT_TRUE(ChooseGalleryItem(galleries[palette], item));
        return item;
    }
    template <class T>
    std::vector<T*> Children(const CBarEx* bar) const
    {
        std::vector<T*> found;
        for (CTVQObj* child : bar->GetChildren())
            if (auto* t = dynamic_cast<T*>(child))
                found.push_back(t);
        return found;
    }
    // The score as text: every page area, bar, note and text, for comparing two loads.
    static QString Describe(const CTalvaskerrProDoc& doc)
    {
        QString out;
        const std::function<void(const CTVQObj*, int)> walk = [&](const CTVQObj* obj, int depth) {
            const RectF r = obj->GetRect();
            out += QString(depth, QLatin1Char(' ')) + QLatin1String(obj->GetRuntimeClass()->name) +
                   QString::asprintf(" %.3f %.3f %.3f %.3f", r.x, r.y, r.width, r.height);
            if (auto* note = dynamic_cast<const CNoteEx*>(obj))
                out += QStringLiteral(" pitch %1 type %2").arg(note->m_nStavePosition).arg(note->m_nType);
            if (auto* text = dynamic_cast<const CTextArea*>(obj))
                out += QStringLiteral(" \"%1\"").arg(text->GetText());
            out += QLatin1Char('\n');
            if (auto* container = dynamic_cast<const CGraphObjContainer*>(obj))
                for (const CTVQObj* child : container->GetChildren())
                    walk(child, depth + 1);
        };
        for (const CTunePage* page : doc.GetPages())
            walk(page, 0);
        return out;
    }
};

TEST_F(WritingMusicTest, ANewScoreFromTheQuickStartGetsAMusicAreaDrawnOnItsPage)
{
    NewScoreFromQuickStart();
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(Doc()->GetPageCount(), 1);
    EXPECT_GT(Doc()->m_fPaperHeight, Doc()->m_fPaperWidth);  // portrait
    const RectF inner = PageInner();
    auto* music = dynamic_cast<CStaveArea*>(
        DrawArea(ID_INSERT_MUSIC, RectF(inner.x + 0.2f, inner.y + 2.0f, 6.0f, 2.2f)));
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->m_rect.width, 6.0f, 0.05f);
    EXPECT_GE(music->GetChildCount(), 1);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(View()->m_pArmedAreaClass, nullptr);

    // Over the start line of the second bar the pointer offers to size the bar.
    CBarEx* second = Bar(music, 1);
    ASSERT_NE(second, nullptr);
    Hover(At(second->m_rect.x + 0.01f, second->m_rect.y + second->m_rect.height / 2));
    EXPECT_EQ(Cursor(), Qt::SizeHorCursor);
    Hover(At(inner.x + 1.0f, inner.y + 3.5f));  // empty page
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
}

TEST_F(WritingMusicTest, AHoverPreviewsTheArmedNoteAndAClickPutsItInTheBarAtThePitchUnderThePointer)
{
    CStaveArea* music = ScoreWithMusic();
    ASSERT_NE(music, nullptr);
    CBarEx* bar = Bar(music, 0);
    ASSERT_NE(bar, nullptr);

    const int crotchet = Arm(Notes, QStringLiteral("Crotchet"));
    EXPECT_EQ(View()->m_nArmedPaletteItem, crotchet);
    EXPECT_EQ(frame->m_pNotesGallery->GetImageIndex(true), frame->m_nInsertImageCount + crotchet);
    EXPECT_EQ(app->UpdateCommand(ID_PALETTE_NOTES).GetCheck(), 1);

    const struct {
        int pitch;
        float x;
    } notes[] = {{CNoteEx::LowG, 0.2f}, {CNoteEx::LowA, 0.5f}, {CNoteEx::D, 0.8f}, {CNoteEx::F, 1.1f},
                 {CNoteEx::HighA, 1.4f}};
    for (const auto& n : notes) {
        SCOPED_TRACE(n.pitch);
        const QPoint at = OverBar(bar, n.x, n.pitch);
        Hover(at);
        EXPECT_EQ(View()->m_pPreviewBar, bar);
        ASSERT_NE(View()->m_pPreviewObject, nullptr);
        Click(at);
    }
    std::vector<CNoteEx*> written = Children<CNoteEx>(bar);
    ASSERT_EQ(written.size(), std::size(notes));
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i]->m_nStavePosition, notes[i].pitch) << i;
        EXPECT_EQ(written[i]->m_nType, CNoteEx::Crotchet);
    }
    EXPECT_TRUE(Doc()->IsModified());

    // A click with no move before it puts the note where it is, in that bar.
    CBarEx* next = Bar(music, 1);
    Click(OverBar(next, 0.4f, CNoteEx::E));
    ASSERT_EQ(Children<CNoteEx>(next).size(), 1u);
    EXPECT_EQ(Children<CNoteEx>(next)[0]->m_nStavePosition, CNoteEx::E);

    // The right button disarms: the preview goes and clicks select again.
    Click(OverBar(next, 0.8f, CNoteEx::D), Qt::RightButton);
    EXPECT_EQ(View()->m_nArmedPaletteItem, -1);
    EXPECT_EQ(View()->m_pPreviewObject, nullptr);
    EXPECT_EQ(app->UpdateCommand(ID_PALETTE_NOTES).GetCheck(), 0);
    EXPECT_TRUE(popups.empty());
    Click(OverBar(next, 0.8f, CNoteEx::D));
    Click(OverBar(bar, 2.5f, CNoteEx::B));
    EXPECT_EQ(Children<CNoteEx>(next).size(), 1u);
    EXPECT_EQ(Children<CNoteEx>(bar).size(), std::size(notes));
}

TEST_F(WritingMusicTest, ADragInsertIsNotRepeatedByLaterPlainClicks)
{
    CStaveArea* music = ScoreWithMusic();
    CBarEx* bar = Bar(music, 0);
    Arm(Notes, QStringLiteral("Quaver"));
    Drag(OverBar(bar, 0.3f, CNoteEx::C), OverBar(bar, 0.9f, CNoteEx::C));
    ASSERT_EQ(Children<CNoteEx>(bar).size(), 1u);
    EXPECT_EQ(Children<CNoteEx>(bar)[0]->m_nType, CNoteEx::Quaver);

    Click(OverBar(bar, 1.5f, CNoteEx::C), Qt::RightButton);  // disarms
    Click(OverBar(bar, 2.0f, CNoteEx::C));
    Click(At(PageInner().x + 1.0f, PageInner().y + 0.5f));  // the page above the music
    EXPECT_EQ(Children<CNoteEx>(bar).size(), 1u);
}

TEST_F(WritingMusicTest, ADoublingClickedBeforeItsNoteHasTheGracenotesPipersPlay)
{
    // Doubling gracenotes as played: High G, the note itself, then the next
    // gracenote above it.
    const struct {
        const char* name;
        int note;
        std::vector<int> gracenotes;
    } doublings[] = {
        {"D", CNoteEx::D, {CNoteEx::HighG, CNoteEx::D, CNoteEx::E}},
        {"Low A", CNoteEx::LowA, {CNoteEx::HighG, CNoteEx::LowA, CNoteEx::D}},
        {"E", CNoteEx::E, {CNoteEx::HighG, CNoteEx::E, CNoteEx::F}},
    };
    CStaveArea* music = ScoreWithMusic();
    for (size_t i = 0; i < std::size(doublings); ++i) {
        const auto& d = doublings[i];
        SCOPED_TRACE(d.name);
        CBarEx* bar = Bar(music, int(i));
        ASSERT_NE(bar, nullptr);
        Arm(Notes, QStringLiteral("Crotchet"));
        Click(OverBar(bar, 1.2f, d.note));
        Arm(Doublings, QLatin1String(d.name));
        Click(OverBar(bar, 0.4f, d.note));

        const std::vector<CFixedNoteGroup*> movements = Children<CFixedNoteGroup>(bar);
        ASSERT_EQ(movements.size(), 1u);
        ASSERT_EQ(bar->GetChildren().front(), movements[0]);  // before the note
        std::vector<int> pitches;
        for (CTVQObj* grace : movements[0]->GetChildren())
            pitches.push_back(static_cast<CNoteEx*>(grace)->m_nStavePosition);
        EXPECT_EQ(pitches, d.gracenotes);
        Click(OverBar(bar, 2.0f, d.note), Qt::RightButton);
    }
}

TEST_F(WritingMusicTest, ATitleIsTypedInPlaceAndItsRightClickShowsTheScoreMenu)
{
    NewScoreFromQuickStart();
    const RectF inner = PageInner();
    auto* title = dynamic_cast<CTextArea*>(
        DrawArea(ID_INSERT_TEXT, RectF(inner.x + 1.0f, inner.y + 0.2f, 5.0f, 0.5f)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{title});
    Type(QStringLiteral("Scotland the Brave"));
    EXPECT_EQ(title->GetText(), QStringLiteral("Scotland the Brave"));

    // A right click in the edit control shows the score's menu once, and no
    // text menu of the control's own.
    const QPoint inEditor = At(inner.x + 1.5f, inner.y + 0.4f);
    Click(inEditor, Qt::RightButton);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].name, QStringLiteral("Edit"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A click elsewhere keeps the text; a press in the control again selects
    // its area, and typing goes on there.
    Click(At(inner.x + 1.0f, inner.y + 3.5f));
    EXPECT_FALSE(title->IsSelected());
    EXPECT_EQ(title->GetText(), QStringLiteral("Scotland the Brave"));
    Click(inEditor);
    EXPECT_TRUE(title->IsSelected());
    Key(Qt::Key_End);
    Type(QStringLiteral(" March"));
    EXPECT_EQ(title->GetText(), QStringLiteral("Scotland the Brave March"));
}

TEST_F(WritingMusicTest, ASavedScoreOpensAgainAsItWasWritten)
{
    CStaveArea* music = ScoreWithMusic();
    const RectF inner = PageInner();
    CBarEx* bar = Bar(music, 0);
    Arm(Notes, QStringLiteral("Crotchet"));
    Click(OverBar(bar, 1.2f, CNoteEx::D));
    Arm(Doublings, QStringLiteral("D"));
    Click(OverBar(bar, 0.4f, CNoteEx::D));
    Click(OverBar(bar, 2.0f, CNoteEx::D), Qt::RightButton);
    DrawArea(ID_INSERT_TEXT, RectF(inner.x + 1.0f, inner.y + 0.2f, 5.0f, 0.5f));
    Type(QStringLiteral("Brave"));
    const QString written = Describe(*Doc());
    ASSERT_TRUE(written.contains(QStringLiteral("CFixedNoteGroup")));
    ASSERT_TRUE(written.contains(QStringLiteral("\"Brave\"")));

    const QString path = scoreDir.filePath(QStringLiteral("Brave.tqb"));
    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_FALSE(Doc()->IsModified());
    frame->GetActiveFrame()->close();
    ASSERT_TRUE(WaitFor([this] { return app->GetDocTemplate()->Documents().empty(); }));

    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Describe(*Doc()), written);
}

}  // namespace
