// The spacing of a converted line's bars: what each bar's objects keep clear
// of, however tight the line.

#include "common/TestSupport.h"
#include "document/LineSpacing.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"

#include <gtest/gtest.h>

namespace {

// The right edge of what the note inks, in inches.
float InkRight(CNoteEx& note)
{
    constexpr float kDpi = 300.0f;
    const RectF r = note.GetRect();
    const QImage ink = TestSupport::Paint(
        int((r.width + 0.4f) * kDpi), int(r.height * kDpi) + 1, kDpi,
        [&](Graphics& g) {
            g.TranslateTransform(-r.x, -r.y);
            note.Draw(g, Graphics::Printing);
        },
        Graphics::Printing, 0x00FFFFFF);
    int right = -1;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = right + 1; x < ink.width(); ++x)
            if (qAlpha(ink.pixel(x, y)) > 128)
                right = x;
    return r.x + float(right + 1) / kDpi;
}

// Minims filling a bar that ends with a repeat: the last one's head stands
// clear of the repeat's dots, and so does a dotted minim's dot.
TEST(LineSpacingTest, TheLastNoteOfAFullBarStandsClearOfTheEndRepeatsDots)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    for (const int dotCut : {int(CNoteEx::NoDotCut), int(CNoteEx::Dotted)}) {
        SCOPED_TRACE(dotCut);
        CStaveArea area;
        area.SetRect(0.5f, 0.5f, 2.0f, 1.1f);
        area.SetStaveGroupCount(1);
        area.SetStavesPerGroup(1);
        CStaveGroup* line = area.GetStaveGroup(0);
        while (line->GetColumnCount() < 1)
            ASSERT_TRUE(line->InsertBar(0));
        area.ArrangeAll(true, false);
        CStave* stave = line->GetStave(0);
        ASSERT_EQ(stave->GetBarCount(), 1);
        CBarEx* bar = stave->GetBar(0);
        ASSERT_NE(bar->GetConfig(), nullptr);
        bar->GetConfig()->m_bEndRepeat = true;
        CNoteEx* last = nullptr;
        constexpr int count = 9;
        for (int i = 0; i < count; ++i) {
            last = new CNoteEx(CNoteEx::Minim);
            last->m_nStavePosition = CNoteEx::E;
            last->SetDotCut(i == count - 1 ? dotCut : 0);
            last->m_rect = RectF(bar->m_rect.x + 0.05f * float(i), bar->m_rect.y, 0.156f, bar->m_rect.height);
            bar->AddChildSortedByX(last);
        }
        const QHash<const CBarEx*, std::vector<CNoteBase*>> written;
        // Tightened, yet within what the bar holds.
        const float t = LineSpacing(written, {}).Arrange(*stave, true);
        EXPECT_GT(t, 0.0f);
        EXPECT_LT(t, 1.0f);
        EXPECT_LE(InkRight(*last), bar->EndMarksLeft());
    }
}

}  // namespace
