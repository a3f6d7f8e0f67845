// Writing a tune in the running program, as a piper does: a new score from the
// quick start, a music area drawn on the page, notes and movements put in
// with the pointer from the palettes, a title typed in, saved and opened again.

#include "RealAppFixture.h"

#include "app/QuickStartDlg.h"
#include "model/BarEx.h"
#include "model/StaveArea.h"
#include "model/TunePage.h"

namespace {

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
    // Draws a music area over the page's inner rectangle, inset by the margins given.
    CStaveArea* DrawMusicArea(const RectF& r)
    {
        EXPECT_TRUE(Command(CTalvaskerrProView::ID_ADD_MUSIC_AREA));
        Hover(At(r.x, r.y));
        EXPECT_EQ(Cursor(), Qt::CrossCursor);
        Drag(At(r.x, r.y), At(r.x + r.width, r.y + r.height));
        CTunePage* page = Doc()->GetPages().at(0);
        return page->GetChildCount() ? dynamic_cast<CStaveArea*>(page->GetChild(page->GetChildCount() - 1)) : nullptr;
    }
};

TEST_F(WritingMusicTest, ANewScoreFromTheQuickStartGetsAMusicAreaDrawnOnItsPage)
{
    NewScoreFromQuickStart();
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(Doc()->GetPageCount(), 1);
    EXPECT_GT(Doc()->m_fPaperHeight, Doc()->m_fPaperWidth);  // portrait
    const RectF inner = Doc()->GetPages()[0]->GetInnerRect();
    CStaveArea* music = DrawMusicArea(RectF(inner.x + 0.2f, inner.y + 2.0f, 6.0f, 2.2f));
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->m_rect.width, 6.0f, 0.05f);
    EXPECT_GE(music->GetChildCount(), 1);
    EXPECT_TRUE(Doc()->IsModified());
}

}  // namespace
