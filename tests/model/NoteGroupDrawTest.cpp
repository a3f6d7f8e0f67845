// Drawing beamed groups on a stave: the stems down to the beam line four
// grid rows below the bottom stave line, full and partial beams level by
// level, the cut note's extra partial beam, and the shape tests on the
// drawing; and pictures of groups for people to look at.

#include "BarTestSupport.h"

#include "common/TestSupport.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"

#include <QImage>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kDpi = 200.0f;

enum Kind { Full, Left, Right };

// A beam segment as the path holds it.
struct Segment {
    float x1, x2, y;
};

// The expected segment of note `note` on level `level`.
struct Beam {
    int note;
    int level;
    Kind kind;
};

struct NoteSpec {
    int type;
    int dotCut = CNoteEx::NoDotCut;
};

class GroupDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.SetRect(0.2f, 0.2f, 7.6f, 1.2f);
        line = area.AddLine(1, 4, 1.2f);
        stave = line->GetStave(0);
    }

    // A group of the notes, spaced evenly in the bar at index.
    CNoteGroupEx* AddGroup(int barIndex, const std::vector<NoteSpec>& notes, int firstPosition = CNoteEx::C)
    {
        CBarEx* bar = stave->GetBar(barIndex);
        auto* group = new CNoteGroupEx;
        for (size_t i = 0; i < notes.size(); ++i) {
            auto* note = new CNoteEx(notes[i].type);
            note->m_nDotCut = notes[i].dotCut;
            note->m_nStavePosition = firstPosition - int(i % 4);
            note->m_rect = RectF(bar->m_rect.x + 0.1f * float(i), bar->m_rect.y, 0.12f, bar->m_rect.height);
            group->AddChild(note, false);
        }
        bar->AddChild(group, true);
        bar->SpaceNotesEvenly();
        return group;
    }

    QImage Draw(CTVQObj& obj)
    {
        return TestSupport::Paint(int(8.0f * kDpi), int(1.6f * kDpi), kDpi,
                                  [&](Graphics& g) { obj.Draw(g, Graphics::Screen); });
    }

    static std::vector<Segment> Segments(const GraphicsPath& path)
    {
        std::vector<Segment> out;
        const QPainterPath& p = path.qt();
        for (int i = 0; i + 1 < p.elementCount(); i += 2)
            out.push_back({float(p.elementAt(i).x), float(p.elementAt(i + 1).x), float(p.elementAt(i).y)});
        return out;
    }

    float StemY() const { return stave->GetInnerRect().y + 17.0f * stave->GetGridStep(); }

    std::vector<Segment> Expected(const CNoteGroupEx& group, const std::vector<Beam>& beams) const
    {
        const float width = 4.0f * group.GetScale();
        const float gap = 2.0f * stave->GetGridStep();
        std::vector<Segment> out;
        for (const Beam& b : beams) {
            const RectF head = group.GetNote(b.note)->m_headRect;
            const float y = StemY() - width / 2.0f - float(b.level) * 0.7f * gap;
            switch (b.kind) {
            case Full: out.push_back({head.x, group.GetNote(b.note + 1)->m_headRect.x, y}); break;
            case Left: out.push_back({head.x - 0.8f * head.width, head.x, y}); break;
            case Right: out.push_back({head.x, head.x + 0.8f * head.width, y}); break;
            }
        }
        return out;
    }

    static void ExpectSegments(const std::vector<Segment>& actual, const std::vector<Segment>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-4f) << "segment " << i;
            EXPECT_NEAR(actual[i].x2, expected[i].x2, 1e-4f) << "segment " << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "segment " << i;
        }
    }

    static bool DarkAt(const QImage& image, float x, float y)
    {
        const int px = int(x * kDpi);
        const int py = int(y * kDpi);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(px + dx, py + dy) && qGray(image.pixel(px + dx, py + dy)) < 128)
                    return true;
        return false;
    }

    bool fonts = TestSupport::RegisterBuildFonts();
    TestMusicArea area;
    CStaveGroup* line = nullptr;
    CStave* stave = nullptr;
};

TEST_F(GroupDraw, BeamsLevelByLevel)
{
    ASSERT_TRUE(fonts);
    const int D = CNoteEx::Dotted;
    const int C = CNoteEx::Cut;
    const struct {
        const char* name;
        std::vector<NoteSpec> notes;
        std::vector<Beam> beams;
    } cases[] = {
        // The second note's own partial beam lies on the full one.
        {"two quavers", {{8}, {8}}, {{0, 0, Full}, {1, 0, Left}}},
        // The cut last note points at the dotted one before it.
        {"dotted, cut", {{8, D}, {8, C}}, {{0, 0, Full}, {1, 0, Left}, {1, 1, Left}}},
        // A cut first note (index 0, even) points right.
        {"cut, dotted", {{8, C}, {8, D}}, {{0, 0, Full}, {0, 1, Right}, {1, 0, Left}}},
        // A cut note at an odd index points right only before a dotted note.
        {"odd cut before plain", {{8}, {8, C}, {8}},
         {{0, 0, Full}, {1, 0, Full}, {1, 1, Left}, {2, 0, Left}}},
        {"odd cut before dotted", {{8}, {8, C}, {8, D}},
         {{0, 0, Full}, {1, 0, Full}, {1, 1, Right}, {2, 0, Left}}},
        // The last note draws a partial on every level, also joined ones.
        {"two semiquavers", {{16}, {16}}, {{0, 0, Full}, {0, 1, Full}, {1, 0, Left}, {1, 1, Left}}},
        // The second level of the middle note is already joined from the left.
        {"semi, semi, quaver", {{16}, {16}, {8}}, {{0, 0, Full}, {0, 1, Full}, {1, 0, Full}, {2, 0, Left}}},
        // The middle note's third level points left, towards more beams.
        {"semi, demisemi, quaver", {{16}, {32}, {8}},
         {{0, 0, Full}, {0, 1, Full}, {1, 0, Full}, {1, 2, Left}, {2, 0, Left}}},
        // Neighbours with one beam each: the middle note's second level points right.
        {"quaver, semi, quaver", {{8}, {16}, {8}}, {{0, 0, Full}, {1, 0, Full}, {1, 1, Right}, {2, 0, Left}}},
        // The first note has no previous note, which counts no beams.
        {"semi, quaver", {{16}, {8}}, {{0, 0, Full}, {0, 1, Right}, {1, 0, Left}}},
        // A crotchet has no beam; the quaver after it points left on its own.
        {"crotchet, quaver", {{4}, {8}}, {{1, 0, Left}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNoteGroupEx* group = AddGroup(1, c.notes);
        Draw(*group);
        ExpectSegments(Segments(group->m_beamPath), Expected(*group, c.beams));
        delete group;
    }
}

// Each stem runs from the head's middle, at its left edge, down to the beam
// line four grid rows below the bottom stave line; the bottom beam's lower
// edge meets the stem ends.
TEST_F(GroupDraw, StemsRunFromTheHeadsDownToTheBeamLine)
{
    CNoteGroupEx* group = AddGroup(1, {{8}, {16}, {8}}, CNoteEx::HighA);
    const QImage image = Draw(*group);
    const float stemY = StemY();
    EXPECT_FLOAT_EQ(stemY, stave->GetInnerRect().y + 4.0f * stave->GetGridStep()
                               + stave->GetRowOffset(CStave::kBottomLineRow));
    for (int i = 0; i < 3; ++i) {
        const RectF head = group->GetNote(i)->m_headRect;
        const float middle = head.y + head.height / 2.0f;
        EXPECT_TRUE(DarkAt(image, head.x, (middle + stemY) / 2.0f)) << i;
        EXPECT_TRUE(DarkAt(image, head.x, stemY - 0.01f)) << i;
        EXPECT_FALSE(DarkAt(image, head.x, stemY + 0.03f)) << i;
        EXPECT_FALSE(DarkAt(image, head.x - 0.03f, (middle + stemY) / 2.0f)) << i;
    }
}

// A stave with a top margin (as those of an abbreviation area) has its grid
// below the margin; the stems end on that grid's row 17.
TEST_F(GroupDraw, StemLineFollowsTheGridBelowAStavesTopMargin)
{
    stave->SetMargins(stave->m_fMarginLeft, stave->m_fMarginRight, 0.1f, 0.1f);
    stave->SetRect(stave->m_rect);
    CNoteGroupEx* group = AddGroup(0, {{8}, {8}});
    Draw(*group);
    const float y = stave->m_rect.y + 0.1f + 17.0f * stave->GetGridStep() - 2.0f * group->GetScale();
    const std::vector<Segment> beams = Segments(group->m_beamPath);
    ASSERT_EQ(beams.size(), 2u);
    EXPECT_NEAR(beams[0].y, y, 1e-5f);
}

TEST_F(GroupDraw, OutsideAStaveNothingIsDrawn)
{
    CBarEx bar;
    bar.m_rect = RectF(1.0f, 0.2f, 3.0f, 1.2f);
    auto* group = new CNoteGroupEx;
    for (int i = 0; i < 2; ++i) {
        auto* note = new CNoteEx(8);
        note->m_rect = RectF(1.5f + 0.5f * float(i), 0.2f, 0.12f, 1.2f);
        group->AddChild(note, false);
    }
    bar.AddChild(group, true);
    const QImage image = Draw(*group);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
    EXPECT_TRUE(group->m_beamPath.IsEmpty());

    CNoteGroupEx empty;
    stave->GetBar(2)->AddChild(&empty, true);
    Draw(empty);
    EXPECT_TRUE(empty.m_beamPath.IsEmpty());
    stave->GetBar(2)->RemoveChild(&empty, false);
}

// A group is hit on its notes' heads only, and lies inside a rectangle that
// holds its beams.
TEST_F(GroupDraw, ShapeTestsUseTheDrawing)
{
    CNoteGroupEx* group = AddGroup(1, {{8}, {16}, {8}});
    EXPECT_FALSE(group->IsInsideRect(0.0f, 0.0f, 8.0f, 2.0f));  // nothing drawn yet
    Draw(*group);

    const RectF head = group->GetNote(1)->m_headRect;
    const PointF centre = head.center();
    EXPECT_TRUE(group->HitTest(centre.x, centre.y));
    EXPECT_EQ(group->ChildHitTest(centre.x, centre.y), group->GetNote(1));
    const Segment beam = Segments(group->m_beamPath).front();
    EXPECT_FALSE(group->HitTest((beam.x1 + beam.x2) / 2.0f, beam.y));
    EXPECT_EQ(group->ChildHitTest((beam.x1 + beam.x2) / 2.0f, beam.y), nullptr);

    const RectF b = group->m_beamPath.GetBounds();
    EXPECT_TRUE(group->IsInsideRect(b.x, b.y, b.width, b.height));
    EXPECT_FALSE(group->IsInsideRect(b.x + 0.01f, b.y, b.width, b.height));
    EXPECT_FALSE(group->IsInsideRect(b.x, b.y, b.width - 0.01f, b.height));
}

// Selected, the stems and beams are drawn blue with the notes.
TEST_F(GroupDraw, SelectedGroupDrawsBlue)
{
    CNoteGroupEx* group = AddGroup(1, {{8}, {8}});
    group->SetSelected(true);
    const QImage image = Draw(*group);
    const Segment beam = Segments(group->m_beamPath).front();
    const QColor colour = image.pixelColor(int((beam.x1 + beam.x2) / 2.0f * kDpi), int(beam.y * kDpi));
    EXPECT_GT(colour.blue(), 200);
    EXPECT_LT(colour.red(), 100);
}

// For people: a line of quavers, semiquavers, dotted and cut mixtures and
// partial beams, one selected group, with the stave drawn.
TEST_F(GroupDraw, Pictures)
{
    ASSERT_TRUE(fonts);
    const int D = CNoteEx::Dotted;
    const int C = CNoteEx::Cut;
    CNoteGroupEx* quavers = AddGroup(0, {{8}, {8}, {8}, {8}}, CNoteEx::LowA);
    CNoteGroupEx* semiquavers = AddGroup(1, {{16}, {16}, {16}, {16}}, CNoteEx::E);
    CNoteGroupEx* dotted = AddGroup(2, {{8, D}, {8, C}, {8, C}, {8, D}}, CNoteEx::F);
    CNoteGroupEx* mixed = AddGroup(3, {{16}, {32}, {8}, {8}, {16}, {8}}, CNoteEx::HighA);
    mixed->SetSelected(true);
    const QImage image = TestSupport::Paint(int(8.0f * kDpi), int(1.6f * kDpi), kDpi,
                                            [&](Graphics& g) { stave->Draw(g, Graphics::Screen); });
    EXPECT_FALSE(TestSupport::SavePicture(image, "beamed-groups").isEmpty());

    // Every beam is drawn where the group laid it out, black, or blue for the
    // selected group: a segment from each note on one level for quavers, on
    // two for semiquavers.
    EXPECT_EQ(Segments(quavers->m_beamPath).size(), 4u);
    EXPECT_EQ(Segments(semiquavers->m_beamPath).size(), 8u);
    for (CNoteGroupEx* group : {quavers, semiquavers, dotted, mixed}) {
        for (const Segment& beam : Segments(group->m_beamPath)) {
            SCOPED_TRACE(testing::Message() << beam.x1 << " to " << beam.x2 << " at " << beam.y);
            const QColor ink = image.pixelColor(int((beam.x1 + beam.x2) / 2.0f * kDpi), int(beam.y * kDpi));
            if (group == mixed) {
                EXPECT_GT(ink.blue(), 200);
                EXPECT_LT(ink.red(), 100);
            } else {
                EXPECT_LT(qGray(ink.rgb()), 128);
            }
        }
    }
}

}  // namespace
