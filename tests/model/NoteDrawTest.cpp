// Drawing a note: head, dot, ledger line, tie and abbreviation sign; the hit
// test on the drawn head; the rubber-band test; the palette picture.

#include "GlyphTestSupport.h"
#include "NoteTestSupport.h"

#include "common/TestSupport.h"
#include "model/NoteEx.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using GlyphTest::kDpi;

// A note as its bar places it: 1.9 inch high, so a gap (two grid rows) is
// 0.2 inch; row r lies at kTop + r / 10.
constexpr float kTop = 0.5f;
constexpr float kHeight = 1.9f;
constexpr float kGap = 0.2f;
constexpr float kLeft = 0.5f;
constexpr float kWidth = 0.4f;

float Row(float r)
{
    return kTop + r * kGap / 2.0f;
}

class NoteDraw : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestSupport::RegisterBuildFonts()); }

    static std::unique_ptr<CNoteEx> Placed(int type, int position, int dotCut = 0)
    {
        auto note = std::make_unique<CNoteEx>(type);
        note->m_rect = RectF(kLeft, kTop, kWidth, kHeight);
        note->m_nStavePosition = position;
        note->m_nDotCut = dotCut;
        return note;
    }

    static QImage Draw(CNoteEx& note)
    {
        return GlyphTest::Render(1.5f, 2.8f, [&](Graphics& g) { note.Draw(g, Graphics::Screen); });
    }

    static int Px(float inches) { return int(inches * kDpi); }
};

// The vertical centre of the ink in a band of columns, in inches.
float InkCentreY(const QImage& image, float fromX, float toX)
{
    QImage band = image.copy(int(fromX * kDpi), 0, int((toX - fromX) * kDpi), image.height());
    const QRect ink = GlyphTest::InkBounds(band);
    EXPECT_FALSE(ink.isEmpty());
    return (float(ink.top()) + float(ink.bottom() + 1)) / 2.0f / kDpi;
}

bool InkAt(const QImage& image, float x, float y)
{
    return qGray(image.pixel(int(x * kDpi), int(y * kDpi))) < 128;
}

// Every kind of note side by side, each on another row: each head's ink
// lies on its own row, in the middle of the head's width.
TEST_F(NoteDraw, Pictures)
{
    std::vector<std::unique_ptr<CNoteEx>> notes;
    int i = 0;
    for (int type : {1, 2, 4, 8, 16, 32, 64, 256}) {
        notes.push_back(Placed(type, 3 + i % 9, i % 2));
        notes.back()->m_rect.x = 0.1f + 0.45f * float(i++);
    }
    const QImage sheet = TestSupport::Paint(Px(4.0f), Px(2.8f), kDpi, [&](Graphics& g) {
        for (auto& note : notes)
            note->Draw(g, 0);
    });
    TestSupport::SavePicture(sheet, "notes");

    for (const auto& note : notes) {
        SCOPED_TRACE(testing::Message() << "type " << note->m_nType);
        const RectF head = note->m_headRect;
        const float row = Row(float(note->m_nStavePosition));
        const int x0 = Px(head.x + head.width / 4), x1 = Px(head.x + 3 * head.width / 4);
        const auto inkedRows = [&](float from, float to) {
            int rows = 0;
            for (int y = Px(from); y <= Px(to); ++y) {
                bool inked = false;
                for (int x = x0; x <= x1; ++x)
                    inked = inked || qGray(sheet.pixel(x, y)) < 128;
                rows += inked;
            }
            return rows;
        };
        // Across the middle of the head, ink fills most of the one-gap box of
        // its row (a hollow head's ring at its top and bottom).
        EXPECT_GE(inkedRows(row - kGap / 2, row + kGap / 2), Px(kGap) / 3);
    }
}

// On a line the dot goes into the space above; in a space it stays there.
TEST_F(NoteDraw, DotSitsInTheSpaceOfItsNote)
{
    const struct {
        int position;
        float dotRow;
    } cases[] = {{CNoteEx::B, 8.0f}, {CNoteEx::C, 8.0f}, {CNoteEx::HighG, 4.0f}, {CNoteEx::LowG, 10.0f},
                 {CNoteEx::LowA, 10.0f}};
    for (const auto& c : cases) {
        auto note = Placed(4, c.position, CNoteEx::Dotted);
        const QImage image = Draw(*note);
        const RectF head = note->m_headRect;
        const float m = head.width;
        EXPECT_NEAR(InkCentreY(image, head.right() + m / 8.0f, 1.5f), Row(c.dotRow), 1.5f / kDpi)
            << c.position;
        // The head sits on its own row, and the dot is part of what a click hits.
        EXPECT_NEAR(InkCentreY(image, head.x + m / 4.0f, head.x + 3.0f * m / 4.0f), Row(c.position), 0.1f * kGap);
        EXPECT_TRUE(note->HitTest(head.right() + 1.5f * m / 4.0f, Row(c.dotRow))) << c.position;
        // The dot is a quarter of the head wide, one dot clear of it.
        EXPECT_NEAR(note->m_headPath.GetBounds().right(), head.x + 1.5f * m, 1e-4f) << c.position;
    }

    auto plain = Placed(4, CNoteEx::B);
    const QImage image = Draw(*plain);
    EXPECT_TRUE(GlyphTest::IsBlank(image.copy(Px(plain->m_headRect.right() + 0.01f), 0, Px(0.5f), image.height())));
}

TEST_F(NoteDraw, HighAHasItsLedgerLine)
{
    for (int type : {4, 1, 64, 256}) {
        auto note = Placed(type, CNoteEx::HighA);
        const QImage image = Draw(*note);
        const float centre = note->m_headRect.center().x;
        const float m = note->m_headRect.width;
        const bool shortLine = type == 64 || type == 256;
        const RectF ledger = note->m_ledgerPath.GetBounds();
        EXPECT_NEAR(ledger.x, centre - 0.75f * m, 1e-5f) << type;
        EXPECT_NEAR(ledger.right(), centre + (shortLine ? 0.25f : 0.75f) * m, 1e-5f) << type;
        EXPECT_NEAR(ledger.y, Row(CNoteEx::HighA), 1e-5f) << type;

        EXPECT_TRUE(InkAt(image, centre - 0.7f * m, Row(3))) << type;
        EXPECT_FALSE(InkAt(image, centre - 0.8f * m, Row(3))) << type;
        EXPECT_FALSE(InkAt(image, centre - 0.7f * m, Row(2.5f))) << type;
    }

    // Only High A has one.
    for (int position = CNoteEx::HighG; position <= CNoteEx::LowG; ++position) {
        auto note = Placed(4, position);
        Draw(*note);
        EXPECT_TRUE(note->m_ledgerPath.IsEmpty()) << position;
    }
}

TEST_F(NoteDraw, HitTestOnTheHeadOnly)
{
    auto note = Placed(8, CNoteEx::D);
    EXPECT_FALSE(note->HitTest(kLeft + kWidth / 2.0f, Row(7)));  // nothing drawn yet
    Draw(*note);
    const RectF head = note->m_headRect;
    const PointF centre(head.center().x, Row(7));
    EXPECT_TRUE(note->HitTest(centre.x, centre.y));
    EXPECT_FALSE(note->HitTest(head.right() + head.width / 2.0f, centre.y));
    EXPECT_FALSE(note->HitTest(centre.x, Row(5)));
    EXPECT_FALSE(note->HitTest(centre.x, Row(9.5f)));
}

TEST_F(NoteDraw, RubberBandTakesTheWholeHeadEdgesIncluded)
{
    auto note = Placed(4, CNoteEx::E);
    Draw(*note);
    const RectF head = note->m_headRect;
    EXPECT_TRUE(note->IsInsideRect(head.x, head.y, head.width, head.height));
    EXPECT_TRUE(note->IsInsideRect(0.0f, 0.0f, 3.0f, 3.0f));
    EXPECT_FALSE(note->IsInsideRect(head.x + 0.01f, head.y, head.width, head.height));
    EXPECT_FALSE(note->IsInsideRect(head.x, head.y, head.width, head.height - 0.01f));
}

TEST_F(NoteDraw, DrawsInItsColour)
{
    auto note = Placed(4, CNoteEx::B);
    note->SetSelected(true);
    QImage image = Draw(*note);
    const PointF centre(note->m_headRect.center().x, Row(9));
    EXPECT_EQ(image.pixel(Px(centre.x), Px(centre.y)), 0xFF0000FFu);

    note->SetSounding(true);
    image = Draw(*note);
    EXPECT_EQ(image.pixel(Px(centre.x), Px(centre.y)), 0xFFFF4500u);
    note->SetSounding(true);  // a second highlight keeps the saved colour
    note->SetSounding(false);
    EXPECT_EQ(note->GetColour(), 0xFF0000FFu);
    note->SetSelected(false);
    EXPECT_EQ(note->GetColour(), 0xFF000000u);
}

// The sign stands below the bar, or at the top for the codes drawn there,
// an eighth of the bar's bottom margin high (a fixed small height when the
// bar has none).
TEST_F(NoteDraw, AbbreviationSignBelowTheBarOrAtTheTop)
{
    const struct {
        int code;
        float bottomMargin;
        float signHeight;
    } cases[] = {{0xA3, 0.8f, 0.1f}, {0xA0, 0.8f, 0.1f}, {0x178, 0.8f, 0.1f}, {0xA3, 0.0f, 0.0242f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CBarEx bar;
        bar.m_rect = RectF(kLeft, kTop, kWidth, kHeight);
        bar.m_fMarginBottom = c.bottomMargin;
        auto note = CNoteEx::CreateForAbbreviation(c.code);
        note->m_rect = bar.m_rect;
        note->m_rect.height -= 0.8f;  // a note stands in the bar's band
        CNoteEx* placed = note.get();
        bar.AddChild(note.release(), true);

        const QImage image = GlyphTest::Render(1.5f, 2.8f, [&](Graphics& g) { placed->Draw(g, 0); });
        const bool atTop = c.code != 0xA3;
        const float signTop = atTop ? kTop : kTop + kHeight;
        const QRect ink = GlyphTest::InkBounds(image.copy(0, Px(signTop - 0.2f), image.width(), Px(0.5f)));
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_NEAR(float(ink.center().y()) / kDpi + signTop - 0.2f, signTop + c.signHeight / 2.0f, 0.1f);

        GraphicsPath reference;
        GlyphTest::Render(0.1f, 0.1f, [&](Graphics& g) {
            placed->m_abbreviation.AddGlyphToPath(g, reference, RectF(kLeft, signTop, kWidth, c.signHeight));
        });
        EXPECT_EQ(placed->m_abbreviation.m_path.GetBounds(), reference.GetBounds());
    }
}

// A movement places each head itself: a gracenote head large or small, any
// other head in one gap two rows above its own row.
TEST_F(NoteDraw, HeadLayoutInAMovement)
{
    const float g = kGap;
    const struct {
        int type;
        bool large;
        RectF rect;
    } cases[] = {
        {4, false, RectF(kLeft, Row(6 - 2), kWidth, g)},
        {4, true, RectF(kLeft, Row(6 - 2), kWidth, g)},
        {64, true, RectF(kLeft - kWidth / 8.0f, Row(6 - 2), 1.2f * kWidth, 1.3f * g)},
        {256, false, RectF(kLeft + kWidth / 8.0f, Row(6 - 2) + 0.4f * g, 0.75f * kWidth, 0.75f * g)},
    };
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics graphics(&painter, kDpi, kDpi);
    for (const auto& c : cases) {
        auto note = Placed(c.type, CNoteEx::E);
        GraphicsPath outline;
        const float m = note->LayoutHeadInGroup(graphics, outline, c.large);
        EXPECT_NEAR(note->m_headRect.x, c.rect.x, 1e-5f) << c.type;
        EXPECT_NEAR(note->m_headRect.y, c.rect.y, 1e-5f) << c.type;
        EXPECT_NEAR(note->m_headRect.width, c.rect.width, 1e-5f) << c.type;
        EXPECT_NEAR(note->m_headRect.height, c.rect.height, 1e-5f) << c.type;
        EXPECT_GT(m, 0.0f);
        GraphicsPath reference;
        EXPECT_EQ(note->m_head.AddGlyphToPath(graphics, reference, c.rect), m);
        EXPECT_EQ(outline.GetBounds(), reference.GetBounds());
        EXPECT_EQ(note->m_headPath.GetBounds(), reference.GetBounds());
    }
}

TEST_F(NoteDraw, PaletteImageOfLowGIsTurned)
{
    // One device pixel per unit, as a palette button image.
    const float size = 64.0f;
    auto picture = [&](const std::function<void(Graphics&)>& paint) {
        return TestSupport::Paint(int(size), 2 * int(size), 1.0f, paint);
    };
    // Semibreves and gracenotes stand lower in their picture than the
    // others; an abbreviation note shows its sign.
    const struct {
        int type;
        int position;
        int abbreviation;
        uint16_t glyph;
        float k;
    } cases[] = {
        {4, CNoteEx::LowG, 0, 38, 0.5f}, {4, CNoteEx::LowA, 0, 38, 0.5f}, {4, CNoteEx::B, 0, 38, 0.5f},
        {1, CNoteEx::LowG, 0, 36, 0.8f}, {64, CNoteEx::E, 0, 43, 0.8f},   {4, CNoteEx::C, 0xA0, 0xA0, 0.5f},
    };
    for (const auto& c : cases) {
        CNoteEx note(c.type);
        note.m_nStavePosition = c.position;
        note.m_nAbbreviation = c.abbreviation;
        note.UpdateGlyphs();
        const QImage palette = picture([&](Graphics& g) { note.DrawAt(g, 0.0f, size / 2.0f, size, size, true); });
        const bool turned = c.position > CNoteEx::B;
        EXPECT_EQ(note.m_head.m_bFlipped, turned) << c.position;

        // The glyph placed where the palette puts it, both ways up.
        const float step3 = 3.0f * size / 19.0f;
        const RectF rect(0.0f, size / 2.0f - size * (1.0f - c.k) + float(c.position - 1) * step3 / 2.0f, size,
                         step3);
        for (bool flipped : {false, true}) {
            CTVQChar glyph;
            glyph.m_nCode = c.glyph;
            glyph.m_bFlipped = flipped;
            const QImage reference = picture([&](Graphics& g) {
                g.SetSmoothingMode(SmoothingMode::HighQuality);
                glyph.FillGlyph(g, rect, 0xFF000000);
            });
            EXPECT_EQ(palette == reference, flipped == turned) << c.type << " " << c.position << " " << flipped;
        }
    }

    // High A's ledger line spans the head's measured width on either side.
    CNoteEx highA(4);
    highA.m_nStavePosition = CNoteEx::HighA;
    picture([&](Graphics& g) { highA.DrawAt(g, 0.0f, size / 2.0f, size, size, true); });
    const RectF head = highA.m_headRect;
    const RectF ledger = highA.m_ledgerPath.GetBounds();
    EXPECT_FLOAT_EQ(ledger.x, head.center().x - head.width);
    EXPECT_FLOAT_EQ(ledger.right(), head.center().x + head.width);
    EXPECT_FLOAT_EQ(ledger.y, head.center().y);
}

// Positions at the ends of what the field holds (set in code; loading brings
// them onto the stave) lie far above or below the bar, never wrapped round
// to the other side.
TEST_F(NoteDraw, PositionsFarOffTheStaveStayOnTheirSide)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics graphics(&painter, kDpi, kDpi);
    for (int position : {INT_MIN, INT_MAX}) {
        const bool above = position < 0;
        auto note = Placed(CNoteEx::MovementGracenote, position);
        GraphicsPath outline;
        note->LayoutHeadInGroup(graphics, outline, true);
        EXPECT_EQ(note->m_headRect.y < kTop, above) << position;

        note->DrawAt(graphics, 0.0f, 32.0f, 64.0f, 64.0f, false);
        EXPECT_EQ(note->m_headRect.y < 0.0f, above) << position;
    }
}

}  // namespace
