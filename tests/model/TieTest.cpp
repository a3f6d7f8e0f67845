// Ties and triplets: the value that follows the note count, which notes a
// tie takes, its bounds, the arc and the number it draws, and how it goes
// when its notes leave its stave or are destroyed.

#include "ScoreTestSupport.h"

#include "common/TestSupport.h"
#include "model/TieEx.h"

#include <QColor>

#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

namespace {

using ScoreTest::AddNote;
using ScoreTest::Bar;
using ScoreTest::TieListDocument;

constexpr float kDpi = 100.0f;

class Tie : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fonts); }

    // A tie listed in the document, of the notes in that order.
    CTieEx* Tied(std::initializer_list<CNoteEx*> notes)
    {
        CTieEx* tie = doc.Add(new CTieEx);
        for (CNoteEx* note : notes)
            tie->AddNote(note);
        return tie;
    }

    // What the tie alone draws on a page of the area's size.
    QImage Drawn(CTieEx& tie) const
    {
        return TestSupport::Paint(int(8.0f * kDpi), int(area->m_rect.bottom() * kDpi) + 10, kDpi,
                                  [&](Graphics& g) { tie.Draw(g, Graphics::Screen); });
    }

    float Row(int line, int position) const
    {
        const CStave* stave = area->GetStaveGroup(line)->GetStave(0);
        return stave->GetInnerRect().y + float(position) * stave->GetGridStep();
    }

    // Before the area's glyphs, which look the music font up.
    bool fonts = TestSupport::RegisterBuildFonts();
    std::unique_ptr<CStaveArea> area = ScoreTest::MusicArea(2, 1, 4);
    TieListDocument doc;
};

// The topmost row of dark pixels in a column band, or -1.
int TopInk(const QImage& image, int x0, int x1)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x <= x1; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

// Columns holding dark pixels, as (first, last); (-1, -1) for none.
std::pair<int, int> InkColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(Tie, ValueFollowsTheNoteCount)
{
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CTieEx* tie = Tied({});
    const int expected[] = {1, 2, 3, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        tie->AddNote(AddNote(bar, 0.1f * float(i), CNoteEx::C));
        EXPECT_EQ(tie->m_nValue, expected[i]) << (i + 1) << " notes";
    }
}

// A note stands in one tie at most, and once in it.
TEST_F(Tie, TakesEachNoteOnceAndNoNoteOfAnotherTie)
{
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::C);
    CNoteEx* b = AddNote(bar, 0.5f, CNoteEx::C);
    CTieEx* first = Tied({a, b});
    first->AddNote(a);
    EXPECT_EQ(first->GetNotes(), (std::vector<CNoteEx*>{a, b}));
    EXPECT_EQ(first->m_nValue, 2);

    CTieEx* second = Tied({b, AddNote(bar, 0.8f, CNoteEx::C)});
    EXPECT_EQ(second->GetNotes().size(), 1u);
    EXPECT_EQ(b->GetTie(), first);

    // Destroying the shared candidate leaves no tie holding it.
    bar->RemoveChild(b, true);
    EXPECT_EQ(first->GetNotes(), std::vector<CNoteEx*>{a});
}

TEST_F(Tie, BoundsCoverTheNotesOfTheFirstNotesStave)
{
    CBarEx* bar = Bar(*area, 0, 0, 1);
    CNoteEx* right = AddNote(bar, 0.8f, CNoteEx::D);
    CNoteEx* middle = AddNote(bar, 0.4f, CNoteEx::D);
    CNoteEx* left = AddNote(Bar(*area, 0, 0, 0), 0.2f, CNoteEx::D);
    AddNote(Bar(*area, 1, 0, 0), 0.5f, CNoteEx::E);
    CNoteEx* elsewhere = AddNote(Bar(*area, 1, 0, 3), 0.9f, CNoteEx::D);
    CTieEx* tie = Tied({right, middle, left, elsewhere});  // right to left, one inside the next line

    // Over the stave and the three grid steps above it that an arc over a
    // High A reaches.
    const CStave* stave = area->GetStaveGroup(0)->GetStave(0);
    const float rise = 3.0f * stave->GetGridStep();
    EXPECT_EQ(tie->GetRect(), RectF(left->m_rect.x, stave->m_rect.y - rise, right->m_rect.right() - left->m_rect.x,
                                    stave->m_rect.height + rise));
    CTieEx* high = Tied({AddNote(bar, 0.1f, CNoteEx::HighA), AddNote(bar, 0.6f, CNoteEx::HighA)});
    EXPECT_GE(TopInk(Drawn(*high), 0, int(8.0f * kDpi) - 1), int(high->GetRect().y * kDpi));

    CTieEx empty;
    EXPECT_EQ(empty.GetRect(), RectF());
    CNoteEx loose(CNoteEx::Crotchet);
    loose.m_rect = RectF(1, 1, 0.1f, 1);
    CTieEx unplaced;
    unplaced.AddNote(&loose);
    EXPECT_EQ(unplaced.GetRect(), RectF());
}

// The arc rises to three quarters of the way to six rows above the
// highest note, and ends one and a half rows above the end notes.
TEST_F(Tie, ArcRisesOverTheHighestNote)
{
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::LowA);
    CNoteEx* b = AddNote(bar, 0.7f, CNoteEx::F);
    CTieEx* tie = Tied({b, a});
    const QImage image = Drawn(*tie);
    TestSupport::SavePicture(image, "tie-arc-alone");

    const float x1 = a->m_rect.x + a->m_rect.width / 2.0f;
    const float x2 = b->m_rect.x + b->m_rect.width / 2.0f;
    const std::pair<int, int> columns = InkColumns(image);
    EXPECT_NEAR(columns.first, x1 * kDpi, 1.5);
    EXPECT_NEAR(columns.second, x2 * kDpi, 1.5);

    // Bezier at t = 1/2: 1/8 of each end, 3/4 of the control height.
    const float y0 = Row(0, CNoteEx::F - 6);
    const float peak = 0.75f * y0 + 0.125f * (Row(0, CNoteEx::LowA) - 1.5f * (Row(0, 1) - Row(0, 0)))
                       + 0.125f * (Row(0, CNoteEx::F) - 1.5f * (Row(0, 1) - Row(0, 0)));
    const int mid = int((x1 + x2) / 2.0f * kDpi);
    EXPECT_NEAR(TopInk(image, mid - 1, mid + 1), peak * kDpi, 1.5);
    EXPECT_TRUE(tie->m_outline.IsEmpty());  // two notes: no number
}

// Rows at the ends of what the field holds (set in code; loading brings
// them onto the stave): the arc rises above them, never wrapped round below.
TEST_F(Tie, AnArcOverNotesFarAboveTheStaveStaysAbove)
{
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::LowA);
    CNoteEx* b = AddNote(bar, 0.7f, CNoteEx::F);
    a->m_nStavePosition = INT_MIN;
    b->m_nStavePosition = INT_MIN;
    CTieEx* tie = Tied({a, b});
    const QImage image = Drawn(*tie);
    EXPECT_EQ(TopInk(image, 0, image.width() - 1), -1);  // all of it far above the page
}

// Over notes standing close together the arc stays flat: its top rises
// above its ends by no more than about a third of its length, as it does
// over notes at their usual spacing, and still rises.
TEST_F(Tie, AnArcOverCloseNotesStaysFlat)
{
    CBarEx* bar = Bar(*area, 0, 0, 2);
    const float step = Row(0, 1) - Row(0, 0);
    for (const float apart : {0.12f, 0.2f, 0.3f}) {
        SCOPED_TRACE(apart);
        CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::E);
        CNoteEx* b = AddNote(bar, 0.1f + apart, CNoteEx::E);
        CTieEx* tie = Tied({a, b});
        const QImage image = Drawn(*tie);
        const float length = (b->m_rect.x - a->m_rect.x) * kDpi;
        const float ends = (Row(0, CNoteEx::E) - 1.5f * step) * kDpi;
        const float rise = ends - float(TopInk(image, 0, image.width() - 1));
        EXPECT_LE(rise, 0.35f * length + 1.5f);
        EXPECT_GE(rise, 2.0f);
    }
}

TEST_F(Tie, TripletDrawsItsValueCentredOverTheArc)
{
    CBarEx* bar = Bar(*area, 0, 0, 1);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::E);
    CNoteEx* b = AddNote(bar, 0.45f, CNoteEx::C);
    CNoteEx* c = AddNote(bar, 0.8f, CNoteEx::LowA);
    CTieEx* tie = Tied({a, b, c});
    Drawn(*tie);
    ASSERT_FALSE(tie->m_outline.IsEmpty());
    const RectF three = tie->m_outline.GetBounds();
    const float x1 = a->m_rect.x + a->m_rect.width / 2.0f;
    const float x2 = c->m_rect.x + c->m_rect.width / 2.0f;
    EXPECT_NEAR(three.x + three.width / 2.0f, (x1 + x2) / 2.0f, 0.02f);
    const float em = area->GetStaveGroup(0)->GetStave(0)->m_rect.height * 0.125f;
    EXPECT_GT(three.y, Row(0, CNoteEx::E - 6) + em);  // the line box starts one em below the arc's height
    EXPECT_LT(three.bottom(), Row(0, CNoteEx::E - 6) + 2.0f * em);

    tie->m_nValue = 12;
    Drawn(*tie);
    const RectF twelve = tie->m_outline.GetBounds();
    EXPECT_GT(twelve.width, 1.6f * three.width);  // both digits
    EXPECT_NEAR(twelve.x + twelve.width / 2.0f, (x1 + x2) / 2.0f, 0.02f);
}

// A note moved to another stave leaves the tie when it is next drawn; a tie
// left with one note is dissolved and leaves the document's list.
TEST_F(Tie, NotesOutsideTheStaveLeaveAndATieOfOneDissolves)
{
    CBarEx* bar = Bar(*area, 0, 0, 2);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::C);
    CNoteEx* b = AddNote(bar, 0.4f, CNoteEx::C);
    CNoteEx* c = AddNote(bar, 0.7f, CNoteEx::C);
    CTieEx* triplet = Tied({a, b, c});
    CNoteEx* d = AddNote(bar, 0.9f, CNoteEx::D);
    CNoteEx* e = AddNote(Bar(*area, 0, 0, 3), 0.5f, CNoteEx::D);
    CTieEx* pair = Tied({d, e});

    FakeActiveView view;
    ActiveViewScope scope(&view);
    b->SetParent(Bar(*area, 1, 0, 0));
    e->SetParent(Bar(*area, 1, 0, 1));
    view.invalidated.clear();
    Drawn(*triplet);
    EXPECT_EQ(doc.modifiedMarks, 1);
    EXPECT_EQ(triplet->GetNotes(), (std::vector<CNoteEx*>{a, c}));
    EXPECT_EQ(b->GetTie(), nullptr);
    EXPECT_EQ(a->GetTie(), triplet);
    EXPECT_EQ(view.invalidated, std::vector<const CTVQObj*>{triplet});

    Drawn(*triplet);  // as it stands now
    EXPECT_EQ(doc.modifiedMarks, 1);
    Drawn(*pair);  // destroys the tie
    EXPECT_EQ(doc.modifiedMarks, 2);
    EXPECT_EQ(d->GetTie(), nullptr);
    EXPECT_EQ(e->GetTie(), nullptr);
    EXPECT_EQ(doc.ties, std::vector<CTieEx*>{triplet});
}

// A tie from the last note of a line to the first of the next stays when
// drawn, in two halves: to the end of the one line and from the start of
// the other.
TEST_F(Tie, ATieOverTheLineEndStaysInTwoHalves)
{
    CNoteEx* last = AddNote(Bar(*area, 0, 0, 3), 0.8f, CNoteEx::E);
    CNoteEx* first = AddNote(Bar(*area, 1, 0, 0), 0.1f, CNoteEx::E);
    CTieEx* tie = Tied({last, first});
    const QImage image = Drawn(*tie);
    ASSERT_EQ(doc.ties, std::vector<CTieEx*>{tie});
    EXPECT_EQ(tie->GetNotes(), (std::vector<CNoteEx*>{last, first}));
    EXPECT_EQ(first->GetTie(), tie);
    EXPECT_EQ(doc.modifiedMarks, 0);

    // Each half arcs over its own line, between its note and the line's end.
    const CStave* one = area->GetStaveGroup(0)->GetStave(0);
    const CStave* other = area->GetStaveGroup(1)->GetStave(0);
    const float lastX = last->m_rect.x + last->m_rect.width / 2.0f;
    const float firstX = first->m_rect.x + first->m_rect.width / 2.0f;
    const float ends[][2] = {{lastX, one->GetBar(3)->m_rect.right()}, {other->GetBar(0)->m_rect.x, firstX}};
    const CStave* staves[] = {one, other};
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        const int mid = int((ends[half][0] + ends[half][1]) / 2.0f * kDpi);
        const int y = int(staves[half]->m_rect.y * kDpi) - 40;
        const QImage band = image.copy(0, y, image.width(), 40 + int(staves[half]->m_rect.height * kDpi));
        EXPECT_GE(TopInk(band, mid, mid), 0);
    }
    EXPECT_GT(tie->GetRect().bottom(), other->m_rect.y);  // over both halves

    // A note after it on its line, and the tie no longer meets the line end.
    AddNote(Bar(*area, 0, 0, 3), 0.9f, CNoteEx::B);
    Drawn(*tie);
    EXPECT_EQ(first->GetTie(), nullptr);
    EXPECT_TRUE(doc.ties.empty());
}

// A note dragged out of every bar lies in no stave until the drag ends: the
// tie keeps it, draws only over the notes still in the stave, and is whole
// again when a cancelled drag brings the note back.
TEST_F(Tie, ANoteOnItsWayOutOfEveryBarKeepsItsTie)
{
    CBarEx* bar = Bar(*area, 0, 0, 2);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::C);
    CNoteEx* b = AddNote(bar, 0.6f, CNoteEx::C);
    CTieEx* tie = Tied({a, b});
    const QImage whole = Drawn(*tie);
    ASSERT_NE(InkColumns(whole).first, -1);

    b->SetParent(nullptr);  // dragged off the music
    const QImage during = Drawn(*tie);
    EXPECT_EQ(InkColumns(during).first, -1);  // no arc to nowhere
    b->SetParent(bar);  // the drag is cancelled
    EXPECT_EQ(tie->GetNotes(), (std::vector<CNoteEx*>{a, b}));
    EXPECT_EQ(b->GetTie(), tie);
    EXPECT_EQ(doc.ties, std::vector<CTieEx*>{tie});
    EXPECT_EQ(doc.modifiedMarks, 0);
    EXPECT_EQ(InkColumns(Drawn(*tie)), InkColumns(whole));
}

// A listed tie whose notes are all destroyed leaves its document's list.
TEST_F(Tie, DestroyingItsLastNoteTakesTheTieOffTheList)
{
    CBarEx* bar = Bar(*area, 1, 0, 0);
    CTieEx* kept = Tied({AddNote(bar, 0.1f, CNoteEx::B), AddNote(bar, 0.2f, CNoteEx::B)});
    Tied({AddNote(Bar(*area, 1, 0, 1), 0.1f, CNoteEx::B), AddNote(Bar(*area, 1, 0, 1), 0.3f, CNoteEx::B)});
    area->GetStaveGroup(1)->GetStave(0)->DeleteBar(1, false);
    EXPECT_EQ(doc.ties, std::vector<CTieEx*>{kept});

    area.reset();  // every note goes with its area
    EXPECT_TRUE(doc.ties.empty());
}

// A tie no list holds belongs to its maker and stays when emptied.
TEST_F(Tie, AnUnlistedTieOutlivesItsNotes)
{
    CTieEx tie;
    CNoteEx* a = AddNote(Bar(*area, 0, 0, 0), 0.3f, CNoteEx::B);
    tie.AddNote(a);
    Bar(*area, 0, 0, 0)->RemoveChild(a, true);
    EXPECT_TRUE(tie.GetNotes().empty());
}

TEST_F(Tie, Pictures)
{
    // A tie of two pitches, a triplet, and a tie across a bar line.
    const std::vector<std::vector<CNoteEx*>> tied = {
        {AddNote(Bar(*area, 0, 0, 0), 0.15f, CNoteEx::LowA), AddNote(Bar(*area, 0, 0, 0), 0.6f, CNoteEx::D)},
        {AddNote(Bar(*area, 0, 0, 1), 0.1f, CNoteEx::E), AddNote(Bar(*area, 0, 0, 1), 0.4f, CNoteEx::C),
         AddNote(Bar(*area, 0, 0, 1), 0.7f, CNoteEx::LowA)},
        {AddNote(Bar(*area, 0, 0, 2), 0.75f, CNoteEx::HighG), AddNote(Bar(*area, 0, 0, 3), 0.1f, CNoteEx::HighG)}};
    for (const auto& notes : tied) {
        CTieEx* tie = Tied({});
        for (CNoteEx* note : notes)
            tie->AddNote(note);
    }
    const QImage image = TestSupport::Paint(int(8.0f * kDpi), int(2.2f * kDpi), kDpi,
                                            [&](Graphics& g) { area->Draw(g, Graphics::Screen); });
    TestSupport::SavePicture(image, "ties");
    EXPECT_EQ(doc.ties.size(), 3u);

    // Each arc passes over the middle between its end notes at the height
    // of the curve's middle: three quarters of six rows above the highest
    // note, an eighth of each end one and a half rows above its note.
    const float s = Row(0, 1) - Row(0, 0);
    for (const auto& notes : tied) {
        const CNoteEx* first = notes.front();
        const CNoteEx* last = notes.back();
        int highest = 11;
        for (const CNoteEx* note : notes)
            highest = std::min(highest, note->m_nStavePosition);
        const float x1 = first->m_rect.x + first->m_rect.width / 2.0f;
        const float x2 = last->m_rect.x + last->m_rect.width / 2.0f;
        const float peak = 0.75f * Row(0, highest - 6) + 0.125f * (Row(0, first->m_nStavePosition) - 1.5f * s)
                           + 0.125f * (Row(0, last->m_nStavePosition) - 1.5f * s);
        const int mid = int((x1 + x2) / 2.0f * kDpi);
        bool inked = false;
        for (int y = int(peak * kDpi) - 2; y <= int(peak * kDpi) + 2; ++y)
            inked = inked || qGray(image.pixel(mid, y)) < 128;
        EXPECT_TRUE(inked) << x1 << " to " << x2;
        // Nothing of the tie above its arc but a triplet's number.
        if (notes.size() == 2) {
            EXPECT_GT(TopInk(image, mid, mid), int(peak * kDpi) - 3) << x1 << " to " << x2;
        }
    }
}

}  // namespace
