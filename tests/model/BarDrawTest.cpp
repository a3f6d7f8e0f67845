// Drawing bars and staves: bar lines joined across a line's staves, repeat
// dots, double bars, the first bar's offset line, plain lines with and
// without "Mid-stave bar lines", the time-signature change and the
// note-value check's background; and a picture of a line for people.

#include "BarTestSupport.h"
#include "FakeScoreDocument.h"

#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "model/NoteEx.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr float kDpi = 200.0f;

class BarDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        area.SetRect(0.2f, 0.2f, 7.6f, 1.2f);
        line = area.AddLine(1, 4, 1.2f);
        stave = line->GetStave(0);
        s = stave->GetGridStep();
    }

    QImage Draw(CTVQObj& obj, float height = 1.6f)
    {
        return TestSupport::Paint(int(8.0f * kDpi), int(height * kDpi), kDpi,
                                  [&](Graphics& g) { obj.Draw(g, Graphics::Screen); });
    }

    // Some pixel within a pixel of the point (inches) is dark.
    static bool DarkAt(const QImage& image, float x, float y)
    {
        const int px = int(x * kDpi);
        const int py = int(y * kDpi);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(px + dx, py + dy) && qGray(image.pixel(px + dx, py + dy)) < 100)
                    return true;
        return false;
    }

    // Fills a bar with crotchets spaced evenly.
    void AddNotes(CBarEx* bar, int count, int position = CNoteEx::B)
    {
        for (int i = 0; i < count; ++i) {
            auto* note = new CNoteEx(CNoteEx::Crotchet);
            note->m_rect = RectF(bar->m_rect.x + float(i) * 0.3f, bar->m_rect.y, 0.12f, bar->m_rect.height);
            note->m_nStavePosition = position - (i % 3);
            bar->AddChild(note, true);
        }
        bar->SpaceNotesEvenly();
    }

    // Before the first glyph owner, which looks the music font up, so that
    // every test draws the glyphs whatever ran before it.
    bool fonts = TestSupport::RegisterBuildFonts();
    TestMusicArea area;
    CStaveGroup* line = nullptr;
    CStave* stave = nullptr;
    float s = 0;
};

TEST_F(BarDraw, RepeatsDoubleBarsAndPlainLines)
{
    line->SetBarLineFlags(1, 12, 0);  // start repeat on the first bar
    line->SetBarLineFlags(3, 13, 2);  // double line in, repeat out
    area.midStaveLines = false;
    area.showTimeSig = false;  // the header's time signature reaches into the first bar
    const QImage image = Draw(*stave);

    const float mid = stave->GetBar(0)->m_rect.y + 8.5f * s;  // between two stave lines
    const float dot1 = stave->GetBar(0)->m_rect.y + 8.0f * s;
    const float dot2 = stave->GetBar(0)->m_rect.y + 10.0f * s;

    // The first bar's repeat stands 0.07 inch in from the header's edge.
    const RectF first = stave->GetBar(0)->m_rect;
    EXPECT_FALSE(DarkAt(image, first.x + 0.02f, mid));
    EXPECT_TRUE(DarkAt(image, first.x + 0.07f, mid));
    EXPECT_TRUE(DarkAt(image, first.x + 0.07f + 1.2f * s, mid));
    EXPECT_TRUE(DarkAt(image, first.x + 0.07f + 2.2f * s, dot1));
    EXPECT_TRUE(DarkAt(image, first.x + 0.07f + 2.2f * s, dot2));
    EXPECT_FALSE(DarkAt(image, first.x + 0.07f + 2.2f * s, mid));
    // Each dot is 0.8 step wide from 1.8 steps right of the thick line, and
    // stands 0.6 step below its line.
    const float x0 = first.x + 0.07f;
    EXPECT_TRUE(DarkAt(image, x0 + 1.85f * s, dot1));
    EXPECT_FALSE(DarkAt(image, x0 + 1.6f * s, dot1));
    EXPECT_TRUE(DarkAt(image, x0 + 2.55f * s, dot1));
    EXPECT_FALSE(DarkAt(image, x0 + 2.8f * s, dot1));
    const float barTop = stave->GetBar(0)->m_rect.y;
    EXPECT_TRUE(DarkAt(image, x0 + 2.2f * s, barTop + 7.7f * s));
    EXPECT_FALSE(DarkAt(image, x0 + 2.2f * s, barTop + 7.45f * s));
    EXPECT_TRUE(DarkAt(image, x0 + 2.2f * s, barTop + 8.3f * s));
    EXPECT_FALSE(DarkAt(image, x0 + 2.2f * s, barTop + 8.55f * s));

    // Without "Mid-stave bar lines" plain lines stand only at the line's end.
    const RectF second = stave->GetBar(1)->m_rect;
    EXPECT_FALSE(DarkAt(image, second.x, mid));
    const RectF third = stave->GetBar(2)->m_rect;
    EXPECT_TRUE(DarkAt(image, third.x, mid));  // its double line
    EXPECT_TRUE(DarkAt(image, third.x + 1.2f * s, mid));
    EXPECT_FALSE(DarkAt(image, third.x + 2.2f * s, dot1));  // no dots
    const float right = third.x + third.width;
    const float h = 4 * stave->GetBar(2)->GetScale();
    EXPECT_TRUE(DarkAt(image, right - h, mid));
    EXPECT_TRUE(DarkAt(image, right - h - 1.1f * s, mid));
    EXPECT_TRUE(DarkAt(image, right - h - 2.05f * s, dot1));
    EXPECT_TRUE(DarkAt(image, right - h - 2.05f * s, dot2));
    // The end dots' right edge is 1.65 steps left of the thick line.
    EXPECT_TRUE(DarkAt(image, right - h - 1.7f * s, dot1));
    EXPECT_FALSE(DarkAt(image, right - h - 1.45f * s, dot1));
    EXPECT_TRUE(DarkAt(image, right - h - 2.4f * s, dot1));
    EXPECT_FALSE(DarkAt(image, right - h - 2.65f * s, dot1));
    const RectF last = stave->GetBar(3)->m_rect;
    EXPECT_TRUE(DarkAt(image, last.x + last.width, mid));

    // With the flag the plain lines between bars are drawn, but not at the
    // first bar's start.
    area.midStaveLines = true;
    const QImage withLines = Draw(*stave);
    EXPECT_TRUE(DarkAt(withLines, second.x, mid));
    EXPECT_FALSE(DarkAt(withLines, first.x + 0.02f, mid));
}

TEST_F(BarDraw, BarLinesJoinAcrossTheStavesOfALine)
{
    CStaveGroup* pair = area.AddLine(2, 2, 1.2f);
    const CStave* upper = pair->GetStave(0);
    const CStave* lower = pair->GetStave(1);
    const QImage image = Draw(*pair, 3.0f);
    const float x = upper->GetBar(1)->m_rect.x;
    const float su = upper->GetGridStep();
    const float top = upper->GetBar(1)->m_rect.y;
    EXPECT_FALSE(DarkAt(image, x, top + 4.0f * su));
    EXPECT_TRUE(DarkAt(image, x, top + 6.0f * su));
    EXPECT_TRUE(DarkAt(image, x, top + 16.0f * su));  // below the upper stave's lines
    const float bottom = lower->GetBar(1)->m_rect.y;
    EXPECT_TRUE(DarkAt(image, x, bottom + 2.0f * su));  // above the lower stave's lines
    EXPECT_FALSE(DarkAt(image, x, bottom + 14.0f * su));

    // Each stave's part reaches the edge it shares with its neighbour: the
    // first from its top line to its bottom, a middle one across its whole
    // height, the last from its top down to its bottom line.
    CStaveGroup* three = area.AddLine(3, 2, 3.0f);
    const QImage joined = Draw(*three, 9.5f);
    const float xs = three->GetStave(0)->GetBar(1)->m_rect.x;
    const float st = three->GetStave(0)->GetGridStep();
    const struct {
        float row;
        bool dark;
    } rows[3][4] = {
        {{4.5f, false}, {5.5f, true}, {18.5f, true}, {18.9f, true}},
        {{0.3f, true}, {4.5f, true}, {14.5f, true}, {18.7f, true}},
        {{0.3f, true}, {12.5f, true}, {13.5f, false}, {18.5f, false}},
    };
    for (int i = 0; i < 3; ++i) {
        const float topY = three->GetStave(i)->GetBar(1)->m_rect.y;
        for (const auto& r : rows[i])
            EXPECT_EQ(DarkAt(joined, xs, topY + r.row * st), r.dark) << "stave " << i << " row " << r.row;
    }
}

TEST_F(BarDraw, TheTimeSignatureChangeIsShownWhenTheAreaShowsThem)
{
    line->GetBarConfig(1)->m_timeSig.SetType(CTimeSig::SixEight);
    const RectF bar = stave->GetBar(1)->m_rect;
    const QImage shown = Draw(*stave);
    const QRect box(int(bar.x * kDpi), int(bar.y * kDpi), int(0.25f * kDpi), int(bar.height * kDpi));
    auto inkIn = [&](const QImage& image) {
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left() + 3; x <= box.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 100;
        return ink;
    };
    area.showTimeSig = false;
    const QImage hidden = Draw(*stave);
    EXPECT_GT(inkIn(shown), inkIn(hidden) + 50);  // the stave lines are in both
}

// On screen the bar is filled with its verdict while the document checks
// note values; printing fills nothing.
TEST_F(BarDraw, TheCheckColoursTheBackgroundOnScreenOnly)
{
    FakeScoreDocument document;
    document.valueCheck = true;
    FakeActiveView view;
    view.document = &document;
    ActiveViewScope scope(&view);
    AddNotes(stave->GetBar(0), 4);
    AddNotes(stave->GetBar(1), 3);

    const QImage image = Draw(*stave);
    auto colourAt = [&](const QImage& img, const CBarEx* bar) {
        return img.pixelColor(int((bar->m_rect.x + 0.05f) * kDpi), int((bar->m_rect.y + 6.0f * s) * kDpi));
    };
    EXPECT_EQ(stave->GetBar(0)->m_crColour, CBarEx::kExactColour);
    EXPECT_EQ(stave->GetBar(1)->m_crColour, CBarEx::kShortColour);
    const QColor green = colourAt(image, stave->GetBar(0));
    EXPECT_LT(green.red(), 240);
    EXPECT_GT(green.green(), 240);
    const QColor yellow = colourAt(image, stave->GetBar(1));
    EXPECT_GT(yellow.red(), 240);
    EXPECT_LT(yellow.blue(), 240);

    // The background covers the stave lines only; a selected bar is blue.
    const float above = stave->GetBar(0)->m_rect.y + 4.5f * s;
    EXPECT_EQ(image.pixelColor(int((stave->GetBar(0)->m_rect.x + 0.05f) * kDpi), int(above * kDpi)),
              QColor(Qt::white));
    stave->GetBar(1)->SetSelected(true);
    const QColor blue = colourAt(Draw(*stave), stave->GetBar(1));
    EXPECT_GT(blue.blue(), 240);
    EXPECT_LT(blue.red(), 240);
    EXPECT_LT(blue.green(), 240);
    stave->GetBar(1)->SetSelected(false);

    view.screen = false;
    const QImage printed = Draw(*stave);
    EXPECT_EQ(colourAt(printed, stave->GetBar(0)), QColor(Qt::white));
}

// For people to look at: a line of two parts and four bars with a start
// repeat, a double bar, a change to 6/8 and an end repeat, the note-value
// check on.
TEST_F(BarDraw, PictureOfALine)
{
    CStaveGroup* pair = area.AddLine(2, 4, 1.6f);
    pair->SetRect(0.2f, 0.2f, 7.6f, 2.0f);
    pair->m_nSpacing = 10;
    pair->RecalcLayout();
    pair->SetBarLineFlags(1, 12, 0);
    pair->SetBarLineFlags(2, 0, 3);
    pair->SetBarLineFlags(4, 0, 2);
    pair->GetBarConfig(2)->m_timeSig.SetType(CTimeSig::SixEight);
    area.m_default.SetType(CTimeSig::TwoFour);
    area.RemoveChild(line, true);  // the picture's line is the first of its area

    FakeScoreDocument document;
    document.valueCheck = true;
    FakeActiveView view;
    view.document = &document;
    ActiveViewScope scope(&view);
    for (int part = 0; part < 2; ++part) {
        const CStave* st = pair->GetStave(part);
        AddNotes(st->GetBar(0), 2, CNoteEx::C + part);
        AddNotes(st->GetBar(1), 2, CNoteEx::E + part);
        AddNotes(st->GetBar(2), 3, CNoteEx::B + part);
        AddNotes(st->GetBar(3), 2, CNoteEx::LowA);
    }
    const QImage image = Draw(*pair, 2.4f);
    EXPECT_EQ(pair->GetStave(0)->m_timeSig.GetType(), CTimeSig::TwoFour);
    EXPECT_EQ(pair->GetStave(0)->GetBar(2)->m_crColour, CBarEx::kExactColour);  // 3 crotchets in 6/8
    EXPECT_EQ(pair->GetStave(0)->GetBar(1)->m_crColour, CBarEx::kExactColour);  // 2 crotchets in 2/4
    EXPECT_FALSE(TestSupport::SavePicture(image, "bar-line").isEmpty());
}

}  // namespace
