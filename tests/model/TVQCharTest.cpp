// Music-font glyphs: the shared font family, outlines placed in a
// rectangle, the flip, the measured width and the font-missing case.

#include "GlyphTestSupport.h"
#include "common/TestSupport.h"
#include "model/Clef.h"
#include "model/KeySig.h"
#include "model/TVQChar.h"
#include "model/TimeSig.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace GlyphTest;

namespace {

// Each test starts with the build fonts registered and no CTVQChar alive, so the instance counts
// and family lookups it checks start from zero.
class GlyphFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        // The family is looked up by the first glyph owner; none may linger.
        ASSERT_EQ(CTVQChar::GetInstanceCount(), 0);
    }
};

// Builds a standalone glyph with only the code and flip set, every other member at its default;
// most callers want the upright outline.
CTVQChar Glyph(uint16_t code, bool flipped = false)
{
    CTVQChar c;
    c.m_nCode = code;
    c.m_bFlipped = flipped;
    return c;
}

}  // namespace

TEST_F(GlyphFontTest, FamilyLivesWhileAnyGlyphOwnerDoes)
{
    EXPECT_EQ(CTVQChar::GetFontFamily(), nullptr);
    {
        auto clef = std::make_unique<CClef>();
        auto timeSig = std::make_unique<CTimeSig>();
        // A clef and a time signature together account for five counted glyph instances, and the
        // first of them to exist gives the shared family.
        EXPECT_EQ(CTVQChar::GetInstanceCount(), 5);
        ASSERT_NE(CTVQChar::GetFontFamily(), nullptr);
        EXPECT_EQ(*CTVQChar::GetFontFamily(), QString::fromLatin1(CTVQChar::kFaceName));
        // Dropping the clef still leaves the time signature's glyphs alive, so the family must
        // survive until the last owner goes.
        clef.reset();
        EXPECT_NE(CTVQChar::GetFontFamily(), nullptr);
    }
    EXPECT_EQ(CTVQChar::GetInstanceCount(), 0);
    EXPECT_EQ(CTVQChar::GetFontFamily(), nullptr);

    // One glyph owner alone, a key signature holding one instance, is enough to look the family up
    // again.
    CKeySig keySig;
    EXPECT_EQ(CTVQChar::GetInstanceCount(), 1);
    EXPECT_NE(CTVQChar::GetFontFamily(), nullptr);
    EXPECT_EQ(keySig.m_glyph.m_nCode, 64);
    EXPECT_FALSE(keySig.m_glyph.m_bFlipped);
    EXPECT_EQ(keySig.m_nSharpsStyle, 1);
}

TEST_F(GlyphFontTest, AddGlyphToPathAnswersTheMeasuredWidthDivided)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    const RectF rect(1.0f, 2.0f, 0.5f, 0.1f);
    const QString face = QString::fromLatin1(CTVQChar::kFaceName);

    for (uint16_t code : {uint16_t(38), uint16_t(33)}) {
        SCOPED_TRACE(code);
        CTVQChar c = Glyph(code);
        GraphicsPath path;
        // The answered width is the glyph measured at 4.2 times the rectangle height, then divided
        // per code: with height 0.1 the font size is 0.42, and code 38 answers that measure over
        // 2.4, code 33 over 3.5.
        const float measured = Graphics::MeasureGlyphWidth(face, code, 4.2f * rect.height);
        ASSERT_GT(measured, 0.0f);
        EXPECT_FLOAT_EQ(c.AddGlyphToPath(g, path, rect), measured / (code == 33 ? 3.5f : 2.4f));
        ASSERT_FALSE(path.IsEmpty());
        // Centred on the rectangle's centre (the advance is centred, the
        // ink of a note head lies within it).
        const RectF b = path.GetBounds();
        // Half the measured width is the tolerance, since only the advance is centred and the ink
        // may sit anywhere inside it.
        EXPECT_NEAR(b.x + b.width / 2, rect.x + rect.width / 2, measured / 2);
    }

    // Code 0 shows nothing.
    CTVQChar none;
    GraphicsPath path;
    EXPECT_EQ(none.AddGlyphToPath(g, path, rect), 0.0f);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(GlyphFontTest, FlipTurnsOnlyTheGlyphAboutTheRectangleCentre)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    const RectF rect(3.0f, 1.0f, 0.4f, 0.2f);
    // The flip pivots on the rectangle centre: 3.0 + 0.4 / 2 = 3.2 across, 1.0 + 0.2 / 2 = 1.1
    // down.
    const float cx = 3.2f;
    const float cy = 1.1f;

    GraphicsPath upright;
    Glyph(48).AddGlyphToPath(g, upright, rect);  // the treble clef is not symmetric
    const RectF u = upright.GetBounds();
    ASSERT_GT(u.height, 0.0f);

    // Something already in the path stays where it is.
    GraphicsPath turned;
    const RectF mark(0.0f, 0.0f, 0.1f, 0.1f);
    turned.AddRectangle(mark);
    const float width = Glyph(48, true).AddGlyphToPath(g, turned, rect);
    EXPECT_GT(width, 0.0f);
    const RectF all = turned.GetBounds();
    // A mark at the origin keeps the union's top-left at 0,0 only if the flip transform touched
    // the new glyph and not the existing path contents.
    EXPECT_FLOAT_EQ(all.x, 0.0f);
    EXPECT_FLOAT_EQ(all.y, 0.0f);

    GraphicsPath alone;
    Glyph(48, true).AddGlyphToPath(g, alone, rect);
    const RectF t = alone.GetBounds();
    // Mirroring swaps the edges: the turned left edge is twice the pivot minus the upright right
    // edge, and likewise for the top.
    EXPECT_NEAR(t.x, 2 * cx - (u.x + u.width), 1e-4);
    EXPECT_NEAR(t.y, 2 * cy - (u.y + u.height), 1e-4);
    EXPECT_NEAR(t.width, u.width, 1e-4);
    EXPECT_NEAR(t.height, u.height, 1e-4);
    // The turned outline must really move vertically, so a flip that did nothing could not pass.
    EXPECT_GT(std::abs(t.y - u.y), 1e-3);
}

// A horizontal scale narrows the outline about the rectangle's centre, with
// or without the flip, and the answered width with it; the height stays.
TEST_F(GlyphFontTest, HorizontalScaleNarrowsAboutTheRectangleCentre)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    const RectF rect(3.0f, 1.0f, 0.4f, 0.2f);
    const float cx = 3.2f;
    const float scale = 0.5f;

    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        const CTVQChar clef = Glyph(48, flipped);  // off-centre ink shows a wrong pivot
        GraphicsPath full;
        const float fullWidth = clef.AddGlyphToPath(g, full, rect);
        GraphicsPath narrow;
        EXPECT_FLOAT_EQ(clef.AddGlyphToPath(g, narrow, rect, scale), scale * fullWidth);
        const RectF f = full.GetBounds();
        const RectF n = narrow.GetBounds();
        ASSERT_GT(f.width, 0.0f);
        // Only x is scaled about the centre: an upright left edge at 3.1 would land at 3.2 + 0.5 ×
        // (3.1 − 3.2) = 3.15.
        EXPECT_NEAR(n.x, cx + scale * (f.x - cx), 1e-4);
        EXPECT_NEAR(n.width, scale * f.width, 1e-4);
        EXPECT_NEAR(n.y, f.y, 1e-4);
        EXPECT_NEAR(n.height, f.height, 1e-4);

        CTVQChar filled = clef;
        filled.FillGlyph(g, rect, 0xFF000000, scale);
        // FillGlyph with a scale must keep in m_path exactly the outline AddGlyphToPath builds
        // with that scale.
        EXPECT_EQ(filled.m_path.GetBounds(), n);
    }
}

TEST_F(GlyphFontTest, FillGlyphRebuildsItsPathAndPaints)
{
    CTVQChar c = Glyph(64);
    const RectF rect(0.5f, 0.5f, 0.5f, 0.08f);
    // The first fill would centre near (0.35, 0.14); checking the path against the second
    // rectangle's centre (0.75, 0.54) shows it is rebuilt, not appended to.
    QImage image = Render(1.5f, 1.5f, [&](Graphics& g) {
        c.FillGlyph(g, RectF(0.1f, 0.1f, 0.5f, 0.08f), 0xFF000000);
        c.FillGlyph(g, rect, 0xFF000000);
        // Painting must leave the graphics' smoothing mode at Default.
        EXPECT_EQ(g.GetSmoothingMode(), SmoothingMode::Default);
    });
    // The path holds the last glyph only.
    const RectF b = c.m_path.GetBounds();
    EXPECT_NEAR(b.x + b.width / 2, 0.75f, 0.1f);
    EXPECT_NEAR(b.y + b.height / 2, 0.54f, 0.15f);
    EXPECT_FALSE(InkBounds(image).isEmpty());
}

// Without the music face nothing is drawn or measured, and nothing is said.
TEST_F(GlyphFontTest, WithoutTheFontNothingIsDrawn)
{
    // While missing lives, the glyphs look for a face that is not registered, so four owners alive
    // still give no family.
    FaceName missing(QStringLiteral("TVQ No Such Face 4f1c"));
    {
        CClef clef;
        clef.SetClefType(CClef::Treble);
        clef.m_rect = RectF(0.1f, 0.2f, 0.16f, 0.42f);
        CKeySig keySig;
        keySig.m_rect = RectF(0.3f, 0.1f, 0.3f, 1.0f);
        CTimeSig common(CTimeSig::Common);
        common.m_rect = RectF(0.6f, 0.1f, 0.4f, 0.4f);
        CTimeSig twelveEight(CTimeSig::TwelveEight);
        twelveEight.m_rect = RectF(1.0f, 0.1f, 0.4f, 0.4f);
        EXPECT_EQ(CTVQChar::GetFontFamily(), nullptr);

        CTVQChar c = Glyph(48);
        QImage image = Render(1.5f, 1.2f, [&](Graphics& g) {
            GraphicsPath path;
            EXPECT_EQ(c.AddGlyphToPath(g, path, RectF(0.5f, 0.5f, 0.5f, 0.1f)), 0.0f);
            EXPECT_TRUE(path.IsEmpty());
            c.FillGlyph(g, RectF(0.5f, 0.5f, 0.5f, 0.1f), 0xFF000000);
            clef.Draw(g, 0);
            keySig.Draw(g, 0);
            common.Draw(g, 0);
            twelveEight.Draw(g, 0);
        });
        EXPECT_TRUE(c.m_path.IsEmpty());
        // Neither the raw glyph nor any of the four owners' Draw calls may leave any ink.
        EXPECT_TRUE(IsBlank(image));
    }
    // Leaving the scope frees every owner, keeping the fixture's zero-instance rule for the next
    // test.
    EXPECT_EQ(CTVQChar::GetInstanceCount(), 0);
}
