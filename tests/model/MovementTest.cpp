// Gracenote movements: building from a definition's characters and
// positions, the weightings by name, the repeat mark, copying, the record,
// the layout and drawing in a bar and in a palette picture, the shape tests
// and dropping into a bar; pictures of real movements for people.

#include "AreaTestSupport.h"
#include "BarTestSupport.h"
#include "GlyphTestSupport.h"
#include "NoteTestSupport.h"

#include "common/TestSupport.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The music-font character a palette definition gives a movement's
// gracenotes: the movement head.
const QString kGrace = QStringLiteral("!");

QString Chars(int n)
{
    return kGrace.repeated(n);
}

std::unique_ptr<CFixedNoteGroup> Movement(const QString& name, const QString& positions, int pass = 0,
                                          int markerId = 0)
{
    auto movement = std::make_unique<CFixedNoteGroup>(name);
    movement->Build(Chars(int(positions.size())), positions, pass, markerId);
    return movement;
}

std::vector<int> Positions(const CFixedNoteGroup& movement)
{
    std::vector<int> out;
    for (int i = 0; i < movement.GetNoteCount(); ++i)
        out.push_back(movement.GetNote(i)->m_nStavePosition);
    return out;
}

std::vector<float> Weightings(const CFixedNoteGroup& movement)
{
    std::vector<float> out;
    for (int i = 0; i < movement.GetNoteCount(); ++i)
        out.push_back(movement.GetNote(i)->m_fWeighting);
    return out;
}

// ---- Building ------------------------------------------------------------

TEST(MovementBuild, GracenotesAtTheirPositions)
{
    const struct {
        QString chars;
        QString positions;
        std::vector<int> expected;
    } cases[] = {
        {Chars(3), QStringLiteral("048"), {3, 7, 11}},      // High A, D, Low G
        {Chars(3), QStringLiteral("279"), {5, 10, 11}},     // 9 + 3 kept to Low G
        {Chars(3), QStringLiteral("27"), {3, 3, 3}},        // lengths differ: High A
        {Chars(2), QStringLiteral("x5"), {3, 8}},           // not a digit: 0
        {QStringLiteral("K"), QStringLiteral("6"), {9}},    // one note on B
        {QString(), QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.positions.toStdString());
        CFixedNoteGroup movement(QStringLiteral("Any"));
        movement.Build(c.chars, c.positions, 0, 0);
        EXPECT_EQ(Positions(movement), c.expected);
    }
}

// Several notes are gracenotes of the movement with its head; a single
// note stands alone with the stand-alone gracenote head, whatever
// character it came from.
TEST(MovementBuild, FlagsTypeAndHead)
{
    const struct {
        QString chars;
        QString positions;
        bool inMovement;
        uint16_t head;
    } cases[] = {
        {QStringLiteral("!!!"), QStringLiteral("143"), true, 33},
        {QStringLiteral("&'("), QStringLiteral("143"), true, 33},  // melody-note glyphs
        {QStringLiteral("!"), QStringLiteral("1"), false, 75},
        {QStringLiteral("!!"), QStringLiteral("1"), false, 75},  // one digit for two notes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars.toStdString());
        CFixedNoteGroup movement;
        movement.Build(c.chars, c.positions, 0, 0);
        ASSERT_EQ(movement.GetNoteCount(), int(c.chars.size()));
        for (int i = 0; i < movement.GetNoteCount(); ++i) {
            const CNoteEx* note = movement.GetNote(i);
            EXPECT_EQ(note->GetParent(), &movement);
            EXPECT_EQ(note->m_nType, CNoteEx::MovementGracenote);
            EXPECT_EQ(note->m_bInMovement, c.inMovement);
            EXPECT_EQ(note->m_bStandalone, !c.inMovement);
            EXPECT_EQ(note->m_head.m_nCode, c.head);
            EXPECT_EQ(note->m_fWeighting, 1.0f);
        }
    }
}

// The pass goes on every note; the ending's id only with a pass.
TEST(MovementBuild, RepeatMarkOfEveryNote)
{
    for (int pass : {0, 1, 2}) {
        auto movement = Movement(QStringLiteral("Birl"), QStringLiteral("7878"), pass, 5);
        for (int i = 0; i < movement->GetNoteCount(); ++i) {
            EXPECT_EQ(movement->GetNote(i)->m_nRepeatPass, pass);
            EXPECT_EQ(movement->GetNote(i)->m_nRepeatMarkerId, pass > 0 ? 5 : 0);
        }
    }
}

// ---- Weightings ------------------------------------------------------------

TEST(MovementWeightings, ByExactName)
{
    const struct {
        const char* name;
        int notes;
        std::vector<float> expected;
    } cases[] = {
        {"D", 3, {0.75f, 1.5f, 0.75f}},
        {"d", 3, {1.0f, 1.0f, 1.0f}},  // case counts
        {"F Back Gracenote", 3, {0.75f, 1.5f, 0.75f}},
        {"Half Doubling on High G", 2, {1.0f, 1.0f}},
        {"Throw On D", 3, {1.65f, 0.6f, 0.75f}},
        {"Throw on D", 3, {2.1f, 0.45f, 0.45f}},
        {"Throw on D from low G", 2, {0.8f, 1.2f}},
        {"Endari/Dre/Edri", 4, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"A' Mach on D", 4, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"Birl with G gracenote", 5, {1.4f, 0.9f, 0.9f, 0.9f, 0.9f}},
        {"Birl", 4, {1.24f, 0.92f, 0.92f, 0.92f}},
        {"Shake on C, back gracenote", 3, {1.2f, 0.9f, 0.9f}},
        {"Touch down", 2, {1.24f, 0.76f}},
        {"Shake on B with E, back gracenote", 5, {1.2f, 0.95f, 0.95f, 0.95f, 0.95f}},
        {"Shake on C with E without gracenote", 4, {1.12f, 0.96f, 0.96f, 0.96f}},
        {"Cadence (1)", 2, {0.4f, 1.6f}},
        {"Cadence (2)", 3, {0.45f, 2.1f, 0.45f}},
        {"Cadence (3)", 3, {2.1f, 0.45f, 0.45f}},
        {"Chedari", 2, {1.0f, 1.0f}},  // a row longer than the movement
        {"Hiharin", 4, {1.4f, 0.9f, 0.9f, 0.9f}},
        {"Crunluath on D", 7, {0.91f, 1.54f, 0.91f, 0.91f, 0.91f, 0.91f, 0.91f}},
        {"Crunluath from low G", 6, {1.8f, 0.84f, 0.84f, 0.84f, 0.84f, 0.84f}},
        {"Crunluath staying on low G, without G", 6, {0.84f, 0.84f, 0.84f, 0.84f, 0.84f, 0.84f}},
        {"Crunluath on C", 5, {0.9f, 1.4f, 0.9f, 0.9f, 0.9f}},
        {"Movement 1", 4, {1.36f, 0.88f, 0.88f, 0.88f}},
        {"Movement 5", 4, {1.44f, 0.78f, 0.78f, 1.0f}},  // notes beyond the row keep 1.0
        {"Grip", 3, {1.0f, 1.0f, 1.0f}},                  // not in the table
        {"D ", 3, {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFixedNoteGroup movement(QString::fromUtf8(c.name));
        movement.Build(Chars(c.notes), QStringLiteral("0123456").left(c.notes), 0, 0);
        EXPECT_EQ(Weightings(movement), c.expected);
    }
}

// Applying them again sets only the notes of the row; changed weightings
// beyond it stay.
TEST(MovementWeightings, AppliedAgainAfterAnEdit)
{
    auto movement = Movement(QStringLiteral("Touch down"), QStringLiteral("456"));
    movement->GetNote(0)->m_fWeighting = 0.5f;
    movement->GetNote(2)->m_fWeighting = 0.3f;
    movement->SetDefaultWeightings();
    EXPECT_EQ(Weightings(*movement), (std::vector<float>{1.24f, 0.76f, 0.3f}));
}

// A file is refused for a weighting beyond the longest the program gives:
// every shipped movement's stay within it, so its saved scores open.
TEST(MovementWeightings, EveryShippedMovementsReadBack)
{
    MovementDefinitions definitions;
    ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
    float longest = 0.0f;
    for (const auto& palette : definitions.Palettes()) {
        for (const auto& shipped : palette.movements) {
            CFixedNoteGroup movement(shipped.name);
            movement.Build(shipped.chars, shipped.relativeNotePositions, 0, 0);
            for (float w : Weightings(movement)) {
                EXPECT_GE(w, 0.0f) << qPrintable(shipped.name);
                EXPECT_LE(w, CNoteEx::kMaxWeighting) << qPrintable(shipped.name);
                longest = std::max(longest, w);
            }
        }
    }
    EXPECT_EQ(longest, CNoteEx::kMaxWeighting);  // no more than the movements need
}

// ---- Repeat mark, copy, widths ---------------------------------------------

TEST(MovementMarks, FirstNoteCarriesTheRepeatMark)
{
    auto movement = Movement(QStringLiteral("D"), QStringLiteral("143"), 1, 4);
    movement->GetNote(1)->m_nRepeatMarkerId = 9;
    int pass = -1, id = -1;
    movement->GetRepeatMark(pass, id);
    EXPECT_EQ(pass, 1);
    EXPECT_EQ(id, 4);

    movement->SetRepeatMark(0, 102);  // the paste's relative bar number
    movement->GetRepeatMark(pass, id);
    EXPECT_EQ(pass, 0);
    EXPECT_EQ(id, 102);
    EXPECT_EQ(movement->GetNote(1)->m_nRepeatPass, 1);
    EXPECT_EQ(movement->GetNote(1)->m_nRepeatMarkerId, 9);

    // Without notes there is no mark, and none is kept.
    CFixedNoteGroup empty(QStringLiteral("D"));
    empty.Build(QString(), QString(), 2, 3);
    empty.SetRepeatMark(2, 7);
    empty.GetRepeatMark(pass, id);
    EXPECT_EQ(pass, 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(empty.GetNoteCount(), 0);
}

TEST(MovementCopy, KeepsNameNotesAndHeads)
{
    auto movement = Movement(QStringLiteral("D"), QStringLiteral("143"), 2, 6);
    movement->GetNote(1)->m_fWeighting = 1.25f;
    movement->m_rect = RectF(1, 2, 0.4f, 1.9f);
    movement->SetMargins(0.01f, 0.01f, 0.01f, 0.01f);
    movement->SetColour(CNoteBase::kSelectedBlue);
    CBarEx bar;
    bar.AddChild(movement.get(), true);

    std::unique_ptr<CNoteBase> clone = movement->Clone();
    auto* copy = dynamic_cast<CFixedNoteGroup*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), QStringLiteral("D"));
    EXPECT_EQ(copy->m_rect, movement->m_rect);
    EXPECT_EQ(copy->m_fMarginLeft, 0.0f);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetColour(), CNoteBase::kBlack);
    EXPECT_FALSE(copy->IsSelected());
    ASSERT_EQ(copy->GetNoteCount(), 3);
    EXPECT_EQ(Positions(*copy), Positions(*movement));
    EXPECT_EQ(Weightings(*copy), (std::vector<float>{0.75f, 1.25f, 0.75f}));
    for (int i = 0; i < 3; ++i) {
        const CNoteEx* note = copy->GetNote(i);
        EXPECT_NE(note, movement->GetNote(i));
        EXPECT_EQ(note->GetParent(), copy);
        EXPECT_TRUE(note->m_bInMovement);
        EXPECT_FALSE(note->m_bStandalone);
        EXPECT_EQ(note->m_head.m_nCode, 33);
        EXPECT_EQ(note->m_nRepeatPass, 2);
    }
    // Its glyphs stay those of a movement when they are updated.
    copy->GetNote(0)->UpdateGlyphs();
    EXPECT_EQ(copy->GetNote(0)->m_head.m_nCode, 33);
    bar.RemoveChild(movement.get(), false);
}

TEST(MovementWidths, SpacingWidthIsAnEighthPerNote)
{
    auto movement = Movement(QStringLiteral("D"), QStringLiteral("143"));
    movement->m_rect = RectF(0, 0, 0.8f, 1.6f);
    EXPECT_FLOAT_EQ(movement->GetSpacingWidth(), 0.3f);
    EXPECT_FLOAT_EQ(movement->GetWidth(), 0.8f);
    movement->m_rect = RectF(0, 0, 0.00009f, 0.8f);  // no width yet: its height
    EXPECT_FLOAT_EQ(movement->GetSpacingWidth(), 0.3f);
    movement->m_rect.width = 0.0001f;
    EXPECT_FLOAT_EQ(movement->GetSpacingWidth(), 3 * 0.0001f / 8);
    EXPECT_EQ(CFixedNoteGroup().GetSpacingWidth(), 0.0f);
}

// ---- The record ------------------------------------------------------------

TEST(MovementRecord, NotesAndWeightingsKeptNameLost)
{
    auto movement = Movement(QStringLiteral("Birl"), QStringLiteral("7878"), 1, 3);
    movement->m_rect = RectF(1.5f, 2.0f, 0.5f, 1.9f);
    const QByteArray data = AreaTest::Store([&](Archive& ar) { ar.WriteObject(movement.get()); });
    EXPECT_TRUE(data.contains(AreaTest::ClassName("CFixedNoteGroup")));
    EXPECT_FALSE(data.contains("Birl"));

    FakeScoreDocument document;
    auto loaded = AreaTest::Load<CFixedNoteGroup>(data, &document);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->GetName().isEmpty());
    EXPECT_EQ(loaded->m_rect, movement->m_rect);
    EXPECT_EQ(Positions(*loaded), Positions(*movement));
    EXPECT_EQ(Weightings(*loaded), (std::vector<float>{1.24f, 0.92f, 0.92f, 0.92f}));
    for (int i = 0; i < loaded->GetNoteCount(); ++i) {
        EXPECT_EQ(loaded->GetNote(i)->GetParent(), loaded.get());
        EXPECT_TRUE(loaded->GetNote(i)->m_bInMovement);
        EXPECT_EQ(loaded->GetNote(i)->m_head.m_nCode, 33);
    }
    int pass = 0, id = 0;
    loaded->GetRepeatMark(pass, id);
    EXPECT_EQ(pass, 1);
    EXPECT_EQ(id, 3);
    // Loaded, the name's weightings no longer apply.
    loaded->SetDefaultWeightings();
    loaded->GetNote(0)->m_fWeighting = 0.5f;
    loaded->SetDefaultWeightings();
    EXPECT_EQ(loaded->GetNote(0)->m_fWeighting, 0.5f);
}

// A file cannot put anything but notes into a movement.
TEST(MovementRecord, OnlyNotesInside)
{
    CFixedNoteGroup outer;
    outer.AddChild(Movement(QStringLiteral("D"), QStringLiteral("143")).release(), false);
    const QByteArray data = AreaTest::Store([&](Archive& ar) { ar.WriteObject(&outer); });
    FakeScoreDocument document;
    EXPECT_EQ(AreaTest::LoadFailure<CFixedNoteGroup>(data, &document), ArchiveException::BadClass);
}

// ---- Drawing in a bar --------------------------------------------------------

constexpr float kDpi = 200.0f;

// A movement as a bar places it: 1.9 inches high (a grid row of 0.1 inch),
// 0.9 inch wide, its top-left corner at (1, 0.5).
class MovementDraw : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fonts); }

    std::unique_ptr<CFixedNoteGroup> Placed(const QString& name, const QString& positions)
    {
        auto movement = Movement(name, positions);
        movement->m_rect = RectF(kLeft, kTop, kWidth, kHeight);
        return movement;
    }

    static QImage Draw(CFixedNoteGroup& movement)
    {
        return TestSupport::Paint(int(2.5f * kDpi), int(3.0f * kDpi), kDpi,
                                  [&](Graphics& g) { movement.Draw(g, Graphics::Screen); });
    }

    static constexpr float kLeft = 1.0f;
    static constexpr float kTop = 0.5f;
    static constexpr float kWidth = 0.9f;
    static constexpr float kHeight = 1.9f;
    static constexpr float kRow = kHeight / 19.0f;

    bool fonts = TestSupport::RegisterBuildFonts();
};

// Each note takes a slot of two thirds of the width shared out, and gets
// its head placed small in it.
TEST_F(MovementDraw, NotesTakeSlotsSideBySide)
{
    auto movement = Placed(QStringLiteral("D"), QStringLiteral("143"));
    Draw(*movement);
    for (int i = 0; i < 3; ++i) {
        const CNoteEx* note = movement->GetNote(i);
        EXPECT_NEAR(note->m_rect.x, kLeft + 0.2f * float(i), 1e-5f);
        EXPECT_EQ(note->m_rect.y, kTop);
        EXPECT_NEAR(note->m_rect.width, 0.2f, 1e-6f);
        EXPECT_EQ(note->m_rect.height, kHeight);
        const float y2 = kTop + float(note->m_nStavePosition - 2) * kRow;
        EXPECT_NEAR(note->m_headRect.x, note->m_rect.x + 0.2f / 8, 1e-5f);
        EXPECT_NEAR(note->m_headRect.y, y2 + 0.4f * 2 * kRow, 1e-5f);
        EXPECT_NEAR(note->m_headRect.width, 0.75f * 0.2f, 1e-5f);
    }
    EXPECT_FALSE(movement->m_headsPath.IsEmpty());

    // Every drawing starts the heads afresh: redrawing does not pile them up.
    const int heads = movement->m_headsPath.qt().elementCount();
    const int first = movement->GetNote(0)->m_headPath.qt().elementCount();
    Draw(*movement);
    EXPECT_EQ(movement->m_headsPath.qt().elementCount(), heads);
    EXPECT_EQ(movement->GetNote(0)->m_headPath.qt().elementCount(), first);
}

// Playback orders a bar's notes by their places, so a movement's notes
// stand in their slots from the moment it is placed, moved or loaded, not
// only once it has been drawn: where a drawing would put them.
TEST_F(MovementDraw, NotesStandInTheirSlotsWithoutADrawing)
{
    auto Places = [](const CFixedNoteGroup& movement) {
        std::vector<RectF> rects;
        for (int i = 0; i < movement.GetNoteCount(); ++i)
            rects.push_back(movement.GetNote(i)->m_rect);
        return rects;
    };
    const std::vector<RectF> drawn = [&] {
        auto movement = Placed(QStringLiteral("D"), QStringLiteral("143"));
        Draw(*movement);
        return Places(*movement);
    }();

    // Placed as a bar places it.
    auto placed = Movement(QStringLiteral("D"), QStringLiteral("143"));
    placed->SetRect(kLeft, kTop, kWidth, kHeight);
    EXPECT_EQ(Places(*placed), drawn);
    // Moved, the notes go with it.
    placed->SetRect(kLeft + 1.0f, kTop, kWidth, kHeight);
    EXPECT_NEAR(placed->GetNote(2)->m_rect.x, drawn[2].x + 1.0f, 1e-5f);

    // Loaded from a file that holds its notes where they never were drawn.
    auto stored = Movement(QStringLiteral("D"), QStringLiteral("143"));
    stored->m_rect = RectF(kLeft, kTop, kWidth, kHeight);
    ASSERT_EQ(stored->GetNote(1)->m_rect.x, 0.0f);
    const QByteArray data = AreaTest::Store([&](Archive& ar) { ar.WriteObject(stored.get()); });
    FakeScoreDocument document;
    auto loaded = AreaTest::Load<CFixedNoteGroup>(data, &document);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Places(*loaded), drawn);
}

// A movement narrower than two thirds of its width allow gives up the space
// after its gracenotes first: their heads stay apart, inside its rectangle.
TEST_F(MovementDraw, ANarrowMovementKeepsItsHeadsApart)
{
    auto movement = Placed(QStringLiteral("D"), QStringLiteral("143"));
    movement->m_rect.width = 0.6f;
    Draw(*movement);
    for (int i = 0; i < 3; ++i) {
        const RectF head = movement->GetNote(i)->m_headPath.GetBounds();
        EXPECT_GE(head.x, kLeft - 1e-4f) << i;
        EXPECT_LE(head.right(), kLeft + 0.6f + 1e-4f) << i;
        if (i > 0) {
            EXPECT_LT(movement->GetNote(i - 1)->m_headPath.GetBounds().right(), head.x) << i;
        }
    }
}

// The width a movement gives a gracenote's head drawn in the rectangle.
float HeadWidth(const CNoteEx& note)
{
    const QString* family = CTVQChar::GetFontFamily();
    const float divisor = note.m_head.m_nCode == 33 ? 3.5f : 2.4f;
    return family ? Graphics::MeasureGlyphWidth(*family, note.m_head.m_nCode, 4.2f * note.m_headRect.height) / divisor
                  : 0.0f;
}

// After drawing, the lines held are the last note's three beams, partial
// ones pointing left from its stem; the rubber band tests only them.
TEST_F(MovementDraw, OutlineHoldsTheLastNotesBeams)
{
    for (const QString& positions : {QStringLiteral("143"), QStringLiteral("4")}) {
        SCOPED_TRACE(positions.toStdString());
        auto movement = Placed(QStringLiteral("D"), positions);
        Draw(*movement);
        const int n = movement->GetNoteCount();
        const CNoteEx* last = movement->GetNote(n - 1);
        const float m = HeadWidth(*last);
        ASSERT_GT(m, 0.0f);
        const float c = (2 * kWidth / float(n)) / 3;
        const float stem = kLeft + (float(n) - 0.5f) * c + m / 2;
        const float yB = kTop + kHeight / 40;

        const RectF bounds = movement->m_outlinePath.GetBounds();
        EXPECT_NEAR(bounds.x, stem - 0.8f * m, 1e-5f);
        EXPECT_NEAR(bounds.right(), stem + movement->GetScale(), 1e-5f);
        EXPECT_NEAR(bounds.y, yB, 1e-5f);
        EXPECT_NEAR(bounds.bottom(), yB + 2 * kRow / 1.75f, 1e-5f);

        EXPECT_TRUE(movement->IsInsideRect(bounds.x, bounds.y, bounds.width, bounds.height));
        EXPECT_FALSE(movement->IsInsideRect(bounds.x + 0.001f, bounds.y, bounds.width, bounds.height));
        EXPECT_FALSE(movement->IsInsideRect(bounds.x, bounds.y, bounds.width, bounds.height - 0.001f));
    }
    // Never drawn, or drawn without notes: inside nothing.
    auto fresh = Placed(QStringLiteral("D"), QStringLiteral("143"));
    EXPECT_FALSE(fresh->IsInsideRect(-10, -10, 20, 20));
    CFixedNoteGroup empty;
    empty.m_rect = RectF(kLeft, kTop, kWidth, kHeight);
    Draw(empty);
    EXPECT_FALSE(empty.IsInsideRect(-10, -10, 20, 20));
}

// Hit on a head, never on a stem or beam.
TEST_F(MovementDraw, HitOnAHeadOnly)
{
    auto movement = Placed(QStringLiteral("D"), QStringLiteral("143"));
    EXPECT_FALSE(movement->HitTest(movement->GetNote(1)->m_rect.center().x, kTop + 4 * kRow));
    Draw(*movement);
    for (int i = 0; i < 3; ++i) {
        const CNoteEx* note = movement->GetNote(i);
        const PointF centre = note->m_headPath.GetBounds().center();
        EXPECT_TRUE(movement->HitTest(centre.x, centre.y)) << i;
    }
    const RectF beams = movement->m_outlinePath.GetBounds();
    EXPECT_FALSE(movement->HitTest(beams.center().x, beams.y));
    EXPECT_FALSE(movement->HitTest(kLeft + kWidth - 0.01f, kTop + 18 * kRow));
}

// The stems reach from the beams down to each note's line; High A has a
// ledger line. Drawn in the movement's colour, blue when selected.
TEST_F(MovementDraw, StemsLedgerAndColour)
{
    auto movement = Placed(QStringLiteral("D"), QStringLiteral("048"));
    const QImage black = Draw(*movement);
    const float yB = kTop + kHeight / 40;
    for (int i = 0; i < 3; ++i) {
        const CNoteEx* note = movement->GetNote(i);
        const float stem = note->m_rect.center().x + HeadWidth(*note) / 2;
        const float line = kTop + float(note->m_nStavePosition) * kRow;
        for (float y : {yB + 0.03f, (yB + line) / 2})
            EXPECT_LT(qGray(black.pixel(int(stem * kDpi), int(y * kDpi))), 128) << i << " at " << y;
    }
    // High A alone has a ledger line on its row, reaching left of its head
    // (and as far right, into the next slot).
    for (int i : {0, 2}) {
        const CNoteEx* note = movement->GetNote(i);
        const float x = note->m_rect.center().x - 0.9f * HeadWidth(*note);
        const int gray = qGray(black.pixel(int(x * kDpi), int((kTop + 3 * kRow) * kDpi)));
        if (i == 0)
            EXPECT_LT(gray, 128);
        else
            EXPECT_GT(gray, 200) << i;
    }

    movement->SetSelected(true);
    const QImage blue = Draw(*movement);
    int blues = 0;
    int darks = 0;
    for (int y = 0; y < blue.height(); ++y) {
        for (int x = 0; x < blue.width(); ++x) {
            const QRgb p = blue.pixel(x, y);
            darks += qGray(black.pixel(x, y)) < 128;
            blues += qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
            EXPECT_FALSE(qGray(p) < 60 && qBlue(p) < 128) << x << "," << y;
        }
    }
    EXPECT_GT(blues, darks / 2);
}

// ---- The palette picture ---------------------------------------------------

// A 32-pixel cell drawn one device pixel per unit, as the palette does.
QImage PaletteImage(CFixedNoteGroup& movement, bool stave = true)
{
    return TestSupport::Paint(32, 32, 1.0f, [&](Graphics& g) { movement.DrawAt(g, 0, 0, 32, 32, stave); });
}

TEST(MovementPalette, StaveLinesEnlargedNotesAndColours)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    auto movement = Movement(QStringLiteral("D"), QStringLiteral("143"));
    const QImage image = PaletteImage(*movement);
    const float q = 1.4f * 32 / 19;
    // The five lines of rows 5 to 13 of the enlarged picture, across the cell.
    for (int row : {5, 7, 9, 11, 13}) {
        const int y = int(float(row) * q);
        if (y >= 32)
            continue;
        const QRgb p = image.pixel(1, y);
        EXPECT_EQ(p, QColor(0x20, 0x20, 0x80).rgb()) << row;
    }
    // The notes take thirds of two thirds of the enlarged width.
    const float c = 2 * 1.4f * 32 / 3 / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(movement->GetNote(i)->m_rect.x, float(i) * c, 1e-4f);
        EXPECT_NEAR(movement->GetNote(i)->m_rect.height, 1.4f * 32, 1e-4f);
    }
    // Heads large: wider than their slot.
    EXPECT_NEAR(movement->GetNote(0)->m_headRect.width, 1.2f * c, 1e-4f);

    const QImage bare = PaletteImage(*movement, false);
    EXPECT_NE(bare.pixel(1, int(5 * q)), image.pixel(1, int(5 * q)));

    // A one-note movement: no stem, beams pointing left; the stave still.
    auto single = Movement(QStringLiteral("Any"), QStringLiteral("4"));
    const QImage one = PaletteImage(*single);
    EXPECT_EQ(one.pixel(1, int(5 * q)), QColor(0x20, 0x20, 0x80).rgb());
    const RectF beams = single->m_outlinePath.GetBounds();
    const CNoteEx* note = single->GetNote(0);
    EXPECT_LT(beams.x, note->m_rect.center().x);
    EXPECT_NEAR(beams.bottom() - beams.y, 2 * q / 1.3f, 1e-3f);
}

// ---- Dropping into a bar ------------------------------------------------------

TEST(MovementDrop, PlacedInTheBarUnderThePoint)
{
    CTunePage page;
    ViewWithPage view(&page);
    ActiveViewScope scope(&view);
    auto* first = new CBarEx;
    first->m_rect = RectF(1.0f, 1.0f, 2.0f, 1.9f);
    page.AddChild(first, true);
    auto* second = new CBarEx;
    second->m_rect = RectF(3.0f, 1.0f, 2.0f, 1.9f);
    page.AddChild(second, true);

    CFixedNoteGroup* movement = Movement(QStringLiteral("D"), QStringLiteral("143")).release();
    first->AddChild(movement, true);
    // New, it has neither width nor height; placed, it is as high as the
    // bar and an eighth of that wide per note, centred on the point.
    ASSERT_EQ(movement->m_rect, RectF());
    first->PlaceNote(movement, 2.0f, 1.5f);
    EXPECT_FLOAT_EQ(movement->m_rect.width, 3 * 1.9f / 8);
    EXPECT_FLOAT_EQ(movement->m_rect.center().x, 2.0f);
    EXPECT_EQ(movement->m_rect.y, 1.0f);
    EXPECT_EQ(movement->m_rect.height, 1.9f);

    const RectF before = movement->m_rect;
    const PointF offset = movement->DropAt(4.0f, 2.5f);
    EXPECT_EQ(movement->GetParent(), second);
    EXPECT_FLOAT_EQ(movement->m_rect.center().x, 4.0f);
    EXPECT_FLOAT_EQ(offset.x, movement->m_rect.x - before.x);
    EXPECT_EQ(Positions(*movement), (std::vector<int>{4, 7, 6}));
}

}  // namespace

namespace {

// The ink centre of the black pixels of an image inside a rectangle (pixels;
// the palette's lines, stems and beams are dark blue, heads black), or -1.
// Neighbouring heads of a palette cell overlap: callers measure the middle
// of a head's width.
float BlackCentreY(const QImage& image, const QRect& r)
{
    int top = -1, bottom = -1;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 90 && qBlue(p) < 90) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    return top < 0 ? -1.0f : float(top + bottom + 1) / 2.0f;
}

// The rows (pixels) of the stave lines across an image's columns: rows
// inked over most of them, runs of rows as one line.
std::vector<float> StaveLineRows(const QImage& image, int left, int right)
{
    std::vector<float> lines;
    int runStart = -1;
    for (int y = 0; y <= image.height(); ++y) {
        int dark = 0;
        for (int x = left; x < right && y < image.height(); ++x)
            dark += qGray(image.pixel(x, y)) < 160;
        const bool line = y < image.height() && dark > (right - left) * 3 / 4;
        if (line && runStart < 0)
            runStart = y;
        if (!line && runStart >= 0) {
            lines.push_back(float(runStart + y) / 2.0f);
            runStart = -1;
        }
    }
    return lines;
}

// Heads measured against the rows of their pitches in a palette cell: every
// head lies the same distance from its row, within a third of a step, and
// that distance puts it above its row by less than a step (a palette head
// sits a little high), so a head on a neighbouring row shows at once.
void ExpectHeadsOnTheirRows(const std::vector<float>& offsets, float step)
{
    ASSERT_FALSE(offsets.empty());
    EXPECT_LT(offsets[0], 0.0f);
    EXPECT_GT(offsets[0], -step);
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_NEAR(offsets[i], offsets[0], step / 3) << "head " << i;
}

// Real movements in a line of music and in their palette pictures: each
// gracenote head on the row of its pitch. The pitches are the movements'
// gracenotes as pipers write them.
TEST(MovementPictures, InALineAndInThePalette)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    const struct {
        const char* name;
        std::vector<int> gracenotes;
        int melody;  // the note that follows
    } movements[] = {
        {"D", {CNoteEx::HighG, CNoteEx::D, CNoteEx::E}, CNoteEx::D},  // doubling on D
        {"Grip", {CNoteEx::LowG, CNoteEx::D, CNoteEx::LowG}, CNoteEx::E},
        {"Birl", {CNoteEx::LowA, CNoteEx::LowG, CNoteEx::LowA, CNoteEx::LowG}, CNoteEx::LowA},
        {"Throw on D", {CNoteEx::LowG, CNoteEx::D, CNoteEx::C}, CNoteEx::C},
        {"Taorluath", {CNoteEx::LowG, CNoteEx::D, CNoteEx::LowG, CNoteEx::E}, CNoteEx::LowA},
        {"High A", {CNoteEx::HighA, CNoteEx::B}, CNoteEx::B},  // a pair with High A's ledger
        {"Half Doubling on High G", {CNoteEx::HighG}, CNoteEx::HighG},
    };
    // The position digits the palettes give: 0 for High A down to 8 for Low G.
    const auto digits = [](const std::vector<int>& pitches) {
        QString out;
        for (int p : pitches)
            out += QChar('0' + (p - CNoteEx::HighA));
        return out;
    };
    TestMusicArea area;
    area.SetRect(0.2f, 0.2f, 9.6f, 1.4f);
    CStaveGroup* line = area.AddLine(1, 4, 1.4f);
    CStave* stave = line->GetStave(0);
    std::vector<std::unique_ptr<CFixedNoteGroup>> templates;
    std::vector<CFixedNoteGroup*> placed;
    int i = 0;
    for (const auto& m : movements) {
        CBarEx* bar = stave->GetBar(i / 2 % 4);
        const float x = bar->m_rect.x + 0.3f + 1.0f * float(i % 2);
        auto movement = Movement(QString::fromUtf8(m.name), digits(m.gracenotes));
        templates.push_back(std::make_unique<CFixedNoteGroup>(*movement));
        bar->AddChild(movement.get(), true);
        bar->PlaceNote(movement.get(), x, 0);
        placed.push_back(movement.release());
        auto* note = new CNoteEx(CNoteEx::Crotchet);
        note->m_rect = RectF(x + 0.3f, bar->m_rect.y, 0.15f, bar->m_rect.height);
        note->m_nStavePosition = m.melody;
        bar->AddChild(note, true);
        ++i;
    }
    for (int b = 0; b < stave->GetBarCount(); ++b)
        stave->GetBar(b)->SpaceNotesEvenly();
    const float dpi = 200.0f;
    const QImage score = TestSupport::Paint(int(10.0f * dpi), int(1.8f * dpi), dpi,
                                            [&](Graphics& g) { area.Draw(g, Graphics::Screen); });
    TestSupport::SavePicture(score, QStringLiteral("movements-in-a-line"));

    // The lines drawn are F, D, B, Low G and Low E from the top; a step is
    // half the distance between two, from line to space.
    const RectF first = stave->GetBar(0)->m_rect;
    const std::vector<float> lines = StaveLineRows(score, int(first.x * dpi), int(first.right() * dpi));
    ASSERT_EQ(lines.size(), 5u);
    const float step = (lines[4] - lines[0]) / 8.0f;
    const auto rowOf = [&](int pitch) { return lines[0] + float(pitch - CNoteEx::F) * step; };
    for (size_t k = 0; k < placed.size(); ++k) {
        SCOPED_TRACE(movements[k].name);
        ASSERT_EQ(placed[k]->GetNoteCount(), int(movements[k].gracenotes.size()));
        for (int n = 0; n < placed[k]->GetNoteCount(); ++n) {
            const RectF head = placed[k]->GetNote(n)->m_headRect;
            const QRect box(int(head.x * dpi), int(head.y * dpi), int(head.width * dpi), int(head.height * dpi));
            const float centre = BlackCentreY(score, box);
            EXPECT_NEAR(centre, rowOf(movements[k].gracenotes[size_t(n)]), step / 2) << n;
        }
    }

    // The palette cells: 32 pixels, the group drawn 1.4 times as large, its
    // rows a nineteenth of that; written as the buttons show them, measured
    // on a drawing four times as fine.
    const int cell = 32;
    const auto drawPalette = [&](int scale) {
        QImage palette(cell * int(templates.size()) * scale, cell * scale, QImage::Format_ARGB32);
        palette.fill(0xFFFFFFFF);
        QPainter painter(&palette);
        for (size_t k = 0; k < templates.size(); ++k) {
            Graphics g(&painter, float(scale), float(scale));
            g.TranslateTransform(float(k) * float(cell), 0);
            templates[k]->DrawAt(g, 0, 0, float(cell), float(cell), true);
        }
        return palette;
    };
    const QImage palette = drawPalette(1);
    TestSupport::SavePicture(palette.scaled(palette.size() * 4), QStringLiteral("movements-palette"));
    const int fine = 4;
    const QImage measured = drawPalette(fine);
    const float q = 1.4f * float(cell) / 19.0f;
    std::vector<float> offsets;
    for (size_t k = 0; k < templates.size(); ++k) {
        SCOPED_TRACE(movements[k].name);
        for (int n = 0; n < templates[k]->GetNoteCount(); ++n) {
            const RectF head = templates[k]->GetNote(n)->m_headRect;
            const QRect box(int((float(k * cell) + head.x + 0.4f * head.width) * fine), int(head.y * fine),
                            int(0.2f * head.width * fine) + 1, int(head.height * fine) + 1);
            offsets.push_back(BlackCentreY(measured, box) / fine - float(movements[k].gracenotes[size_t(n)]) * q);
        }
    }
    ExpectHeadsOnTheirRows(offsets, q);
}

// Every shipped movement as its palette button shows it, one strip per
// palette (enlarged copies are written for people to look at): each head on
// the row its definition gives it.
TEST(MovementPictures, ShippedPalettes)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    MovementDefinitions definitions;
    ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json"))) << definitions.Error().toStdString();
    const int cell = 32;
    const float q = 1.4f * float(cell) / 19.0f;  // a step of the enlarged group
    int checked = 0;
    for (const MovementDefinitions::Palette& palette : definitions.Palettes()) {
        std::vector<std::unique_ptr<CFixedNoteGroup>> built;
        std::vector<QString> positions;
        for (const MovementDefinitions::Movement& m : palette.movements) {
            if (m.relativeNotePositions.isEmpty())
                continue;  // a single note, not a movement
            auto movement = std::make_unique<CFixedNoteGroup>(m.name);
            movement->Build(m.chars, m.relativeNotePositions, 0, 0);
            EXPECT_EQ(m.chars.size(), m.relativeNotePositions.size()) << m.name.toStdString();
            built.push_back(std::move(movement));
            positions.push_back(m.relativeNotePositions);
        }
        if (built.empty())
            continue;
        const int columns = 12;
        const int rows = (int(built.size()) + columns - 1) / columns;
        // The strip as the buttons show it, and four times as fine to measure.
        const auto drawStrip = [&](int scale) {
            QImage strip(cell * columns * scale, cell * rows * scale, QImage::Format_ARGB32);
            strip.fill(0xFFFFFFFF);
            QPainter painter(&strip);
            for (size_t k = 0; k < built.size(); ++k) {
                Graphics g(&painter, float(scale), float(scale));
                g.TranslateTransform(float(int(k) % columns * cell), float(int(k) / columns * cell));
                g.SetClip(RectF(0, 0, float(cell), float(cell)));
                built[k]->DrawAt(g, 0, 0, float(cell), float(cell), true);
            }
            return strip;
        };
        const QImage strip = drawStrip(1);
        TestSupport::SavePicture(strip.scaled(strip.size() * 3), QStringLiteral("movements-palette-") + palette.name);
        const int fine = 4;
        const QImage measured = drawStrip(fine);

        // Digit d of a definition is the row of High A plus d: 0 High A
        // (on its ledger line) down to 8 Low G.
        std::vector<float> offsets;
        for (size_t k = 0; k < built.size(); ++k) {
            const float left = float(int(k) % columns * cell), top = float(int(k) / columns * cell);
            ASSERT_EQ(built[k]->GetNoteCount(), int(positions[k].size()));
            for (int n = 0; n < built[k]->GetNoteCount(); ++n) {
                const RectF head = built[k]->GetNote(n)->m_headRect;
                const QRect box(int((left + head.x + 0.4f * head.width) * fine), int((top + head.y) * fine),
                                int(0.2f * head.width * fine) + 1, int(head.height * fine) + 1);
                const int pitch = CNoteEx::HighA + (positions[k][n].unicode() - '0');
                offsets.push_back(BlackCentreY(measured, box) / fine - (top + float(pitch) * q));
            }
        }
        SCOPED_TRACE(palette.name.toStdString());
        ExpectHeadsOnTheirRows(offsets, q);
        checked += int(offsets.size());
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
