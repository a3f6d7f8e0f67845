// First/second-time endings: made on a bar or by the import, placed on the
// lines of their area, drawn as a bracket with two labels over one or more
// lines, hit on their ticks, labels and line, dragged by their handles, and
// writing their marks into the notes they cover.

#include "ScoreTestSupport.h"

#include "common/TestSupport.h"
#include "model/RepeatTiming.h"

#include <gtest/gtest.h>

namespace {

using ScoreTest::AddNote;
using ScoreTest::Bar;
using ScoreTest::FakePlaySequence;
using ScoreTest::ViewWithSequence;

constexpr float kDpi = 100.0f;

class Ending : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fonts);
        // Two notes in every bar of every line.
        for (int line = 0; line < 3; ++line)
            for (int k = 0; k < 4; ++k)
                for (float at : {0.2f, 0.6f})
                    AddNote(Bar(*area, line, 0, k), at, CNoteEx::C);
    }

    // An ending of the area set by hand, drawn once so that its shapes are there.
    CRepeatTiming* Added(float start, int first, float split, int splitLine, float end, int last)
    {
        auto* ending = new CRepeatTiming;
        area->AddRepeatTiming(ending);
        ending->m_fStart = start;
        ending->m_fSplit = split;
        ending->m_fEnd = end;
        ending->m_nFirstLine = first;
        ending->m_nSplitLine = splitLine;
        ending->m_nLastLine = last;
        Drawn(*ending);
        return ending;
    }

    QImage Drawn(CTVQObj& object) const
    {
        return TestSupport::Paint(int(8.0f * kDpi), int((area->m_rect.bottom() + 0.2f) * kDpi), kDpi,
                                  [&](Graphics& g) { object.Draw(g, Graphics::Screen); });
    }

    const CStave* FirstStave(int line) const { return area->GetStaveGroup(line)->GetStave(0); }
    float X(int line, float fraction) const
    {
        const RectF inner = FirstStave(line)->GetInnerRect();
        return inner.x + fraction * inner.width;
    }
    float Fraction(const CStave* stave, float x) const
    {
        return (x - stave->GetInnerRect().x) / stave->GetInnerRect().width;
    }
    // Two line gaps of a stave: the ticks' height.
    float H(int line = 0) const { return 4.0f * FirstStave(line)->GetGridStep(); }

    // Each note's (pass, id), line by line and bar by bar.
    std::vector<std::pair<int, int>> MarksOf(int line) const
    {
        std::vector<std::pair<int, int>> marks;
        for (int k = 0; k < 4; ++k)
            for (CTVQObj* child : Bar(*area, line, 0, k)->GetChildren()) {
                auto* note = static_cast<CNoteEx*>(child);
                marks.emplace_back(note->m_nRepeatPass, note->m_nRepeatMarkerId);
            }
        return marks;
    }

    // Before the area's glyphs, which look the music font up.
    bool fonts = TestSupport::RegisterBuildFonts();
    std::unique_ptr<CStaveArea> area = ScoreTest::MusicArea(3, 1, 4);
};

using Marks = std::vector<std::pair<int, int>>;

// A new ending: "1" over the bar, "2" over the next, with the id the area
// will give it, and the notes of both bars marked at once.
TEST_F(Ending, ANewEndingCoversTheBarAndTheNextAndMarksTheirNotes)
{
    ViewWithSequence view(area.get());
    ActiveViewScope scope(&view);
    area->AddRepeatTiming(new CRepeatTiming);
    area->AddRepeatTiming(new CRepeatTiming);
    auto* ending = new CRepeatTiming(area.get(), Bar(*area, 0, 0, 1), false, 0, 0.0f);
    EXPECT_EQ(ending->m_nId, 3);
    EXPECT_EQ(ending->m_strLabel1, "1");
    EXPECT_EQ(ending->m_strLabel2, "2");
    EXPECT_EQ(view.rebuilds, 1);
    const CStave* stave = FirstStave(0);
    EXPECT_FLOAT_EQ(ending->m_fStart, Fraction(stave, Bar(*area, 0, 0, 1)->GetInnerRect().x));
    EXPECT_FLOAT_EQ(ending->m_fSplit, Fraction(stave, Bar(*area, 0, 0, 2)->GetInnerRect().x));
    EXPECT_FLOAT_EQ(ending->m_fEnd, Fraction(stave, Bar(*area, 0, 0, 2)->GetInnerRect().right()));
    EXPECT_EQ((std::vector<int>{ending->m_nFirstLine, ending->m_nSplitLine, ending->m_nLastLine}),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(MarksOf(0), (Marks{{0, 0}, {0, 0}, {1, 3}, {1, 3}, {2, 3}, {2, 3}, {0, 0}, {0, 0}}));
    area->AddRepeatTiming(ending);
    EXPECT_EQ(ending->m_nId, 3);

    Drawn(*ending);
    const RectF one = ending->m_label1Outline.GetBounds();
    const RectF two = ending->m_label2Outline.GetBounds();
    EXPECT_GT(one.x, Bar(*area, 0, 0, 1)->m_rect.x);
    EXPECT_LT(one.right(), Bar(*area, 0, 0, 2)->m_rect.x);
    EXPECT_GT(two.x, Bar(*area, 0, 0, 2)->m_rect.x);
    EXPECT_LT(two.right(), Bar(*area, 0, 0, 3)->m_rect.x);
    EXPECT_GT(one.y, stave->m_rect.y - H());  // hanging under the bracket
    EXPECT_LT(one.bottom(), stave->m_rect.y + 0.01f);
}

// On the last bar of a line the second-time half starts the next line; on
// the last bar of the area it is empty at the bar's end.
TEST_F(Ending, TheSecondHalfMovesToTheNextLineOrStaysEmptyAtTheEnd)
{
    CRepeatTiming wrapped(area.get(), Bar(*area, 0, 0, 3), false, 0, 0.0f);
    EXPECT_EQ(wrapped.m_nFirstLine, 0);
    EXPECT_EQ(wrapped.m_nSplitLine, 1);
    EXPECT_EQ(wrapped.m_nLastLine, 1);
    EXPECT_FLOAT_EQ(wrapped.m_fSplit, Fraction(FirstStave(0), Bar(*area, 1, 0, 0)->GetInnerRect().x));
    Drawn(wrapped);
    EXPECT_NEAR(wrapped.m_label2Outline.GetBounds().y, FirstStave(1)->m_rect.y - H(), 0.05f);

    CRepeatTiming last(area.get(), Bar(*area, 2, 0, 3), false, 0, 0.0f);
    const float barEnd = Fraction(FirstStave(2), Bar(*area, 2, 0, 3)->GetInnerRect().right());
    EXPECT_FLOAT_EQ(last.m_fSplit, barEnd);
    EXPECT_FLOAT_EQ(last.m_fEnd, barEnd);
    EXPECT_EQ(last.m_nSplitLine, 2);
    EXPECT_EQ(last.m_nLastLine, 2);
}

TEST_F(Ending, AnImportedEndingRunsToTheEndOfALineFurtherDown)
{
    ViewWithSequence view(area.get());
    ActiveViewScope scope(&view);
    const float x = X(0, 0.5f);
    CRepeatTiming fromX(area.get(), Bar(*area, 0, 0, 1), true, 0, x);
    EXPECT_FLOAT_EQ(fromX.m_fStart, 0.5f);
    EXPECT_EQ(fromX.m_fSplit, 0.0f);
    EXPECT_EQ(fromX.m_fEnd, 1.0f);
    EXPECT_EQ(fromX.m_nFirstLine, 0);
    EXPECT_EQ(fromX.m_nSplitLine, 2);
    EXPECT_EQ(fromX.m_nLastLine, 2);

    CRepeatTiming fromStart(area.get(), Bar(*area, 1, 0, 2), true, 1, 0.0f);
    EXPECT_EQ(fromStart.m_fStart, 0.0f);
    EXPECT_EQ(fromStart.m_nFirstLine, 0);  // line 1 less the offset
    EXPECT_EQ(fromStart.m_nSplitLine, 1);
    EXPECT_EQ(fromStart.m_nLastLine, 1);
    EXPECT_EQ(view.rebuilds, 0);
    EXPECT_EQ(MarksOf(0), Marks(8, std::pair<int, int>{0, 0}));
}

TEST_F(Ending, LineXClampsTheLineAndNeedsAStave)
{
    CRepeatTiming ending;
    CStave* stave = reinterpret_cast<CStave*>(1);
    EXPECT_EQ(ending.LineX(0, stave, 0.5f), 0.0f);  // no owner
    EXPECT_EQ(stave, nullptr);

    area->AddRepeatTiming(&ending);
    const struct {
        int line, expected;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ending.LineX(c.line, stave, 0.25f), X(c.expected, 0.25f)) << c.line;
        EXPECT_EQ(stave, FirstStave(c.expected)) << c.line;
    }
    area->GetStaveGroup(1)->SetStaveCount(0);
    EXPECT_EQ(ending.LineX(1, stave, 0.25f), 0.0f);
    EXPECT_EQ(stave, nullptr);
    area->RemoveRepeatTiming(&ending);
}

// Over three lines the bracket spans the middle line in full, an extra
// tick stands at its end, and only the top line's segment answers the
// line test.
TEST_F(Ending, ABracketOverThreeLines)
{
    CRepeatTiming* ending = Added(0.5f, 0, 0.3f, 1, 0.4f, 2);
    const float h = H();
    const RectF bracket = ending->m_bracketLine.GetBounds();
    EXPECT_NEAR(bracket.x, X(0, 0.0f), 1e-4f);
    EXPECT_NEAR(bracket.right(), X(0, 1.0f), 1e-4f);
    EXPECT_NEAR(bracket.y, FirstStave(0)->m_rect.y - h, 1e-4f);
    EXPECT_NEAR(bracket.bottom(), FirstStave(2)->m_rect.y - h, 1e-4f);

    const RectF split = ending->m_splitTick.GetBounds();
    EXPECT_NEAR(split.x, X(1, 0.3f), 1e-4f);
    EXPECT_NEAR(split.right(), FirstStave(1)->GetInnerRect().right(), 1e-4f);
    EXPECT_NEAR(split.height, h, 1e-4f);
    const RectF end = ending->m_endTick.GetBounds();
    EXPECT_NEAR(end.x, X(2, 0.4f), 1e-4f);
    EXPECT_NEAR(end.y, FirstStave(2)->m_rect.y - h, 1e-4f);

    const float yTop = FirstStave(0)->m_rect.y - h;
    EXPECT_TRUE(ending->HitTestLine(X(0, 0.7f), yTop + 0.02f));
    EXPECT_FALSE(ending->HitTestLine(X(0, 0.7f), yTop + 0.04f));
    EXPECT_FALSE(ending->HitTestLine(X(1, 0.7f), FirstStave(1)->m_rect.y - h));

    // The middle line is inked from end to end.
    const QImage image = Drawn(*ending);
    const int yMiddle = int((FirstStave(1)->m_rect.y - h) * kDpi + 0.5f);
    for (float at : {0.02f, 0.5f, 0.98f}) {
        const int x = int(X(1, at) * kDpi);
        const int dark = std::min({qGray(image.pixel(x, yMiddle - 1)), qGray(image.pixel(x, yMiddle)),
                                   qGray(image.pixel(x, yMiddle + 1))});
        EXPECT_LT(dark, 128) << at;
    }
}

// In an area of two parts per line the bracket stands over each line's
// first stave; an area without lines draws nothing.
TEST_F(Ending, TheBracketStandsOverTheFirstStaveOfItsLine)
{
    auto twoParts = ScoreTest::MusicArea(3, 2, 4);
    CRepeatTiming ending(twoParts.get(), Bar(*twoParts, 2, 1, 1), false, 0, 0.0f);
    twoParts->AddRepeatTiming(&ending);
    Drawn(ending);
    const CStave* first = twoParts->GetStaveGroup(2)->GetStave(0);
    const float h = 4.0f * first->GetGridStep();
    EXPECT_NEAR(ending.m_bracketLine.GetBounds().y, first->m_rect.y - h, 1e-4f);
    EXPECT_NEAR(ending.m_startTick.GetBounds().x, Bar(*twoParts, 2, 0, 1)->GetInnerRect().x, 1e-4f);
    twoParts->RemoveRepeatTiming(&ending);

    CStaveArea empty;
    empty.SetRect(0.5f, 0.5f, 6, 2);
    CRepeatTiming nothing;
    empty.AddRepeatTiming(&nothing);
    nothing.m_bracketLine.AddLine(PointF(1, 1), PointF(2, 1));  // an old drawing goes
    const QImage image = Drawn(nothing);
    EXPECT_TRUE(nothing.m_bracketLine.IsEmpty());
    CRepeatTiming unowned;
    EXPECT_EQ(image, Drawn(unowned));  // white
    empty.RemoveRepeatTiming(&nothing);
}

TEST_F(Ending, HitTestsOnTicksLabelsAndTheLine)
{
    CRepeatTiming* ending = Added(0.3f, 0, 0.5f, 0, 0.8f, 0);
    const float h = H();
    const float top = FirstStave(0)->m_rect.y - h;
    const float mid = top + h / 2.0f;
    const struct {
        float x, y;
        int handle;
    } handles[] = {
        {X(0, 0.3f) - 0.02f, mid, CRepeatTiming::StartHandle}, {X(0, 0.3f) - 0.04f, mid, 0},
        {X(0, 0.5f) + 0.02f, mid, CRepeatTiming::SplitHandle}, {X(0, 0.8f), mid, CRepeatTiming::EndHandle},
        {X(0, 0.8f), top + h + 0.01f, 0},                       {X(0, 0.8f), top - 0.01f, 0},
    };
    for (const auto& c : handles)
        EXPECT_EQ(ending->HitTestHandle(c.x, c.y), c.handle) << c.x << ", " << c.y;

    // A label answers over its text and over the place a one-digit label fills.
    const RectF one = ending->m_label1Outline.GetBounds().united(ending->m_labelTargets[0]);
    const RectF two = ending->m_label2Outline.GetBounds().united(ending->m_labelTargets[1]);
    EXPECT_EQ(ending->HitTestLabel(one.x, one.y), 1);
    EXPECT_EQ(ending->HitTestLabel(one.right(), one.y), 0);
    EXPECT_EQ(ending->HitTestLabel(two.x + two.width / 2.0f, two.bottom() - 0.001f), 2);
    EXPECT_EQ(ending->HitTestLabel(two.x + two.width / 2.0f, two.bottom()), 0);

    EXPECT_TRUE(ending->HitTestLine(X(0, 0.6f), top - 0.02f));
    EXPECT_FALSE(ending->HitTestLine(X(0, 0.8f) + 0.01f, top));

    // The area finds the ending by any of the three.
    EXPECT_EQ(area->HitTestRepeatTiming(X(0, 0.3f) - 0.02f, mid), ending);
    EXPECT_EQ(area->HitTestRepeatTiming(one.x + 0.001f, one.y + 0.001f), ending);
    EXPECT_EQ(area->HitTestRepeatTiming(X(0, 0.6f), top + 0.02f), ending);
    EXPECT_EQ(area->HitTestRepeatTiming(X(0, 0.6f), top + 0.05f), nullptr);
}

// Handles move into the bar under the mouse, keep the lines in order and
// keep 0.2 inch apart on one line.
TEST_F(Ending, HandlesKeepTheirOrderAndDistance)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    CRepeatTiming* ending = Added(0.2f, 0, 0.4f, 1, 0.6f, 2);
    CBarEx* bar = Bar(*area, 0, 0, 1);
    const float barX = bar->m_rect.x;

    // The split handle onto the start's line, left of the start.
    ending->MoveHandle(CRepeatTiming::SplitHandle, bar, X(0, 0.1f) - barX);
    EXPECT_EQ(ending->m_nSplitLine, 0);
    EXPECT_NEAR(X(0, ending->m_fSplit), X(0, 0.2f) + 0.2f, 1e-4f);
    EXPECT_EQ(view.invalidated, std::vector<const CTVQObj*>{ending});

    // The end handle onto a line above the split line stays on it, right of the split.
    ending->m_nSplitLine = 1;
    ending->m_fSplit = 0.4f;
    ending->MoveHandle(CRepeatTiming::EndHandle, bar, X(0, 0.3f) - barX);
    EXPECT_EQ(ending->m_nLastLine, 1);
    EXPECT_NEAR(X(1, ending->m_fEnd), X(1, 0.4f) + 0.2f, 1e-4f);

    // The start handle past the split on its line stops short of it.
    ending->MoveHandle(CRepeatTiming::StartHandle, Bar(*area, 1, 0, 3), X(1, 0.9f) - Bar(*area, 1, 0, 3)->m_rect.x);
    EXPECT_EQ(ending->m_nFirstLine, 1);
    EXPECT_NEAR(X(1, ending->m_fStart), X(1, 0.4f) - 0.2f, 1e-4f);

    // The split handle past the end on the last line stops short of the end.
    ending->MoveHandle(CRepeatTiming::EndHandle, Bar(*area, 2, 0, 2), 0.1f);
    EXPECT_EQ(ending->m_nLastLine, 2);
    ending->MoveHandle(CRepeatTiming::SplitHandle, Bar(*area, 2, 0, 3), 0.5f);
    EXPECT_EQ(ending->m_nSplitLine, 2);
    EXPECT_NEAR(X(2, ending->m_fSplit), Bar(*area, 2, 0, 2)->m_rect.x + 0.1f - 0.2f, 1e-4f);

    // Other handles, bars of no line of the area and no bar change nothing.
    const auto before = std::make_tuple(ending->m_fStart, ending->m_fSplit, ending->m_fEnd, ending->m_nFirstLine,
                                        ending->m_nSplitLine, ending->m_nLastLine);
    auto other = ScoreTest::MusicArea(1, 1, 2);
    CBarEx loose;
    ending->MoveHandle(4, bar, 0.1f);
    ending->MoveHandle(CRepeatTiming::StartHandle, Bar(*other, 0, 0, 0), 0.1f);
    ending->MoveHandle(CRepeatTiming::StartHandle, &loose, 0.1f);
    ending->MoveHandle(CRepeatTiming::StartHandle, nullptr, 0.1f);
    EXPECT_EQ(std::make_tuple(ending->m_fStart, ending->m_fSplit, ending->m_fEnd, ending->m_nFirstLine,
                              ending->m_nSplitLine, ending->m_nLastLine),
              before);
}

// Marks across lines: pass 1 from the start to the split, pass 2 from the
// split to the end; notes outside keep theirs; clearing keeps the id.
TEST_F(Ending, MarksFollowTheBracketAcrossLinesAndClearingKeepsTheId)
{
    FakePlaySequence sequence;
    sequence.Fill(*area);
    CRepeatTiming* ending = Added(0.5f, 0, 0.5f, 1, 0.5f, 2);
    CNoteEx* outside = static_cast<CNoteEx*>(Bar(*area, 0, 0, 0)->GetChild(0));
    outside->m_nRepeatPass = 2;
    outside->m_nRepeatMarkerId = 7;

    ending->MarkPlaySequence(sequence);
    const int id = ending->m_nId;
    const std::pair<int, int> none{0, 0}, one{1, id}, two{2, id};
    EXPECT_EQ(MarksOf(0), (Marks{{2, 7}, none, none, none, one, one, one, one}));
    EXPECT_EQ(MarksOf(1), (Marks{one, one, one, one, two, two, two, two}));
    EXPECT_EQ(MarksOf(2), (Marks{two, two, two, two, none, none, none, none}));

    // Another area's notes with the same id keep their marks.
    auto other = ScoreTest::MusicArea(1, 1, 1);
    CNoteEx* foreign = AddNote(Bar(*other, 0, 0, 0), 0.5f, CNoteEx::C);
    foreign->m_nRepeatPass = 1;
    foreign->m_nRepeatMarkerId = id;
    sequence.parts[0].push_back(foreign);

    ending->ClearPlayMarks(sequence);
    const std::pair<int, int> cleared{0, id};
    EXPECT_EQ(MarksOf(0), (Marks{{2, 7}, none, none, none, cleared, cleared, cleared, cleared}));
    EXPECT_EQ(MarksOf(2)[0], cleared);
    EXPECT_EQ(foreign->m_nRepeatPass, 1);
}

// A refresh rebuilds the view's sequence, clears and marks again; with no
// active view nothing happens.
TEST_F(Ending, RefreshMarksAgainAfterAHandleMoved)
{
    CRepeatTiming* ending = Added(0.0f, 0, 0.0f, 0, 0.0f, 0);
    ending->m_fSplit = Fraction(FirstStave(0), Bar(*area, 0, 0, 2)->GetInnerRect().x);
    ending->m_fEnd = Fraction(FirstStave(0), Bar(*area, 0, 0, 2)->GetInnerRect().right());
    ending->RefreshPlaySequence();  // no view
    EXPECT_EQ(MarksOf(0), Marks(8, std::pair<int, int>{0, 0}));

    ViewWithSequence view(area.get());
    ActiveViewScope scope(&view);
    ending->RefreshPlaySequence();
    const int id = ending->m_nId;
    EXPECT_EQ(MarksOf(0), (Marks{{1, id}, {1, id}, {1, id}, {1, id}, {2, id}, {2, id}, {0, 0}, {0, 0}}));

    // The start handle dragged into bar 1: bar 0 is no longer first-time.
    CBarEx* bar = Bar(*area, 0, 0, 1);
    ending->MoveHandle(CRepeatTiming::StartHandle, bar, bar->GetInnerRect().x - bar->m_rect.x);
    ending->RefreshPlaySequence();
    EXPECT_EQ(view.rebuilds, 2);
    EXPECT_EQ(MarksOf(0), (Marks{{0, id}, {0, id}, {1, id}, {1, id}, {2, id}, {2, id}, {0, 0}, {0, 0}}));
}

// Edits of bars and lines: an imported ending keeps the rough shape whose
// marks the import wrote (playing leaves those alone), its start following
// its bar; a line past the area's end (the music goes on on a later page)
// stays past it; and an ending that nothing moved under keeps its bytes.
TEST_F(Ending, EndingsOfOtherShapesKeepThemThroughEdits)
{
    CRepeatTiming* imported = new CRepeatTiming(area.get(), Bar(*area, 0, 0, 2), true, 0, X(0, 0.6f));
    area->AddRepeatTiming(imported);
    const float inBar = X(0, 0.6f) - Bar(*area, 0, 0, 2)->m_rect.x;
    CRepeatTiming* onward = Added(0.3f, 2, 0.7f, 2, 0.5f, 3);
    const auto shape = [](const CRepeatTiming* e) {
        return std::make_tuple(e->m_fStart, e->m_nFirstLine, e->m_fSplit, e->m_nSplitLine, e->m_fEnd, e->m_nLastLine);
    };
    const auto onwardBefore = shape(onward);

    area->GetStaveGroup(0)->DeleteBar(0, true);
    ASSERT_TRUE(imported->HasConvertedShape());
    EXPECT_NEAR(X(0, imported->m_fStart), Bar(*area, 0, 0, 1)->m_rect.x + inBar * 4.0f / 3.0f, 0.001f);
    EXPECT_EQ(shape(onward), onwardBefore);

    area->RemoveChild(area->GetStaveGroup(1), true);
    EXPECT_TRUE(imported->HasConvertedShape());
    EXPECT_EQ(std::make_tuple(imported->m_nFirstLine, imported->m_nSplitLine, imported->m_nLastLine),
              std::make_tuple(0, 2, 2));
    EXPECT_EQ(shape(onward), std::make_tuple(0.3f, 1, 0.7f, 1, 0.5f, 2));
    EXPECT_EQ(area->GetRepeatTimings().size(), 2u);
}

TEST_F(Ending, SelectedEndingsAreBlue)
{
    CRepeatTiming* ending = Added(0.1f, 0, 0.5f, 0, 0.9f, 0);
    const RectF one = ending->m_label1Outline.GetBounds();
    const auto inkOf = [&](const QImage& image) {
        QColor darkest = Qt::white;
        for (int y = int(one.y * kDpi); y <= int(one.bottom() * kDpi); ++y)
            for (int x = int(one.x * kDpi); x <= int(one.right() * kDpi); ++x)
                if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                    darkest = image.pixelColor(x, y);
        return darkest;
    };
    EXPECT_EQ(inkOf(Drawn(*ending)), QColor(Qt::black));
    ending->SetSelected(true);
    EXPECT_EQ(inkOf(Drawn(*ending)), QColor(Qt::blue));
}

// Whether the picture has dark ink within two pixels of a point (inches).
bool InkNear(const QImage& image, float x, float y)
{
    for (int py = int(y * kDpi) - 2; py <= int(y * kDpi) + 2; ++py)
        for (int px = int(x * kDpi) - 2; px <= int(x * kDpi) + 2; ++px)
            if (image.rect().contains(px, py) && qGray(image.pixel(px, py)) < 128)
                return true;
    return false;
}

// Whether there is dark ink in a box (inches).
bool InkIn(const QImage& image, const RectF& box)
{
    for (int py = int(box.y * kDpi); py <= int(box.bottom() * kDpi); ++py)
        for (int px = int(box.x * kDpi); px <= int(box.right() * kDpi); ++px)
            if (image.rect().contains(px, py) && qGray(image.pixel(px, py)) < 128)
                return true;
    return false;
}

TEST_F(Ending, Pictures)
{
    // One ending at a time, drawn with its area: over one line, over two
    // (from the last bar of a line), and over three. On every line it spans
    // the bracket runs two line gaps above the line's first stave, and the
    // labels hang below it to the right of the start and split ticks.
    const auto picture = [&](CRepeatTiming* ending, const char* name) {
        SCOPED_TRACE(name);
        area->AddRepeatTiming(ending);
        const QImage image = Drawn(*area);
        TestSupport::SavePicture(image, name);
        const auto top = [&](int line) { return FirstStave(line)->m_rect.y - H(line); };
        const float xS = X(ending->m_nFirstLine, ending->m_fStart);
        const float xP = X(ending->m_nSplitLine, ending->m_fSplit);
        const float xE = X(ending->m_nLastLine, ending->m_fEnd);
        for (int line = ending->m_nFirstLine; line <= ending->m_nLastLine; ++line) {
            const float from = line == ending->m_nFirstLine ? xS : X(line, 0.0f);
            const float to = line == ending->m_nLastLine ? xE : X(line, 1.0f);
            EXPECT_TRUE(InkNear(image, (from + to) / 2, top(line))) << "line " << line;
            EXPECT_FALSE(InkNear(image, (from + to) / 2, top(line) - 0.1f)) << "line " << line;
        }
        const float h = H();
        EXPECT_TRUE(InkIn(image, RectF(xS + h / 2, top(ending->m_nFirstLine) + 0.02f, h, h - 0.04f)));
        EXPECT_TRUE(InkIn(image, RectF(xP + h / 2, top(ending->m_nSplitLine) + 0.02f, h, h - 0.04f)));
        delete ending;
    };
    picture(new CRepeatTiming(area.get(), Bar(*area, 0, 0, 1), false, 0, 0.0f), "repeat-ending-one-line");
    picture(new CRepeatTiming(area.get(), Bar(*area, 0, 0, 3), false, 0, 0.0f), "repeat-ending-two-lines");
    picture(Added(0.5f, 0, 0.3f, 1, 0.4f, 2), "repeat-ending-three-lines");
    EXPECT_TRUE(area->GetRepeatTimings().empty());
}

}  // namespace
