// Drawing of the clef, the key signature and the time signature, their
// records, and a picture of a stave header with every time signature.

#include "GlyphTestSupport.h"
#include "RecordTestSupport.h"
#include "common/TestSupport.h"
#include "model/Clef.h"
#include "model/KeySig.h"
#include "model/Stave.h"
#include "model/TimeSig.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace GlyphTest;
using namespace RecordTest;

namespace {

class StaveSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestSupport::RegisterBuildFonts()); }
};

Bytes ObjectPart(const RectF& r)
{
    Bytes out;
    out << r.x << r.y << r.width << r.height << 0.0f << 0.0f << 0.0f << 0.0f;
    return out;
}

// A time-signature record of the current version.
QByteArray TimeSigRecord(const RectF& r, int type, uint16_t num1, uint16_t num2, uint16_t den1,
                         uint16_t den2, bool symbol)
{
    Bytes out = ObjectPart(r);
    out << den1 << num1 << int32_t(type) << uint8_t(symbol) << num2 << den2 << int32_t(4) << int32_t(4);
    return out.data();
}

// A stave with its header laid out as a stave lays it out: clef, two
// sharps, then the time signature.
struct StaveHeader {
    CStave stave;
    CClef clef;
    CKeySig keySig;
    CTimeSig timeSig;

    StaveHeader(float x, float y, float width, float height)
    {
        stave.m_rect = RectF(x, y, width, height);
        const float step = height / 19.0f;
        clef.SetClefType(CClef::Treble);
        clef.m_rect = RectF(x, y + 4 * step, height / 3.8f, 0.7f * height);
        float a = 1.2f * height / 3.8f;
        keySig.m_rect = RectF(x + a / 3, y, 0.5f * height, 1.7f * height);
        a *= 2;
        timeSig.SetOwnerStave(&stave);
        timeSig.m_rect = RectF(x + a, y, height / 6, 0.7f * height);
    }

    void Draw(Graphics& g)
    {
        const RectF r = stave.m_rect;
        for (int row = 5; row <= 13; row += 2) {
            const float y = r.y + stave.GetRowOffset(row);
            g.DrawLine(Pen(0xFF000000, r.height / 200), PointF(r.x, y), PointF(r.right(), y));
        }
        clef.Draw(g, 0);
        keySig.Draw(g, 0);
        timeSig.Draw(g, 0);
    }
};

}  // namespace

TEST_F(StaveSymbolsTest, ClefRecordSetsTheGlyphFromTheType)
{
    const RectF r(0.2f, 0.3f, 0.4f, 1.0f);
    const std::pair<int32_t, uint16_t> cases[] = {{0, 0}, {1, 48}, {2, 204}, {7, 64}};
    for (auto [type, code] : cases) {
        SCOPED_TRACE(type);
        Bytes record = ObjectPart(r);
        record << type;
        CClef clef;
        clef.m_glyph.m_nCode = 64;  // an unknown type keeps the glyph it had
        clef.m_glyph.m_bFlipped = true;
        EXPECT_EQ(LoadRecord(clef, record.data()), 0u);
        EXPECT_EQ(clef.m_nClefType, type);
        EXPECT_EQ(clef.m_glyph.m_nCode, code);
        EXPECT_FALSE(clef.m_glyph.m_bFlipped);
        EXPECT_EQ(clef.GetRect(), r);
        EXPECT_EQ(StoreRecord(clef).toHex(), record.data().toHex());
    }
    CClef fresh;
    EXPECT_EQ(fresh.m_nClefType, 0);
    EXPECT_EQ(fresh.m_glyph.m_nCode, 0);
}

TEST_F(StaveSymbolsTest, KeySignatureStoresNothing)
{
    CKeySig keySig;
    keySig.m_rect = RectF(1, 2, 3, 4);
    EXPECT_TRUE(StoreRecord(keySig).isEmpty());
}

// A bass clef read from a file shows glyph 204 a tenth of its width right of
// where the same glyph would stand unshifted.
TEST_F(StaveSymbolsTest, BassClefIsDrawnATenthOfItsWidthToTheRight)
{
    const RectF r(0.3f, 0.2f, 1.0f, 0.6f);
    Bytes record = ObjectPart(r);
    record << int32_t(2);
    CClef clef;
    EXPECT_EQ(LoadRecord(clef, record.data()), 0u);
    ASSERT_EQ(clef.m_glyph.m_nCode, 204);

    const float gap = 2 * r.height / 19;
    QImage drawn = Render(2.0f, 1.0f, [&](Graphics& g) {
        clef.Draw(g, 0);
        EXPECT_EQ(g.GetSmoothingMode(), SmoothingMode::None);
    });
    CTVQChar bass;
    bass.m_nCode = 204;
    QImage unshifted = Render(2.0f, 1.0f, [&](Graphics& g) {
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        bass.FillGlyph(g, RectF(r.x, r.y + 2 * gap / 2.1f, r.width, gap), 0xFF000000);
    });
    const QRect a = InkBounds(drawn);
    const QRect b = InkBounds(unshifted);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NEAR(a.left() - b.left(), 0.1 * r.width * kDpi, 1.0);
    EXPECT_EQ(a.top(), b.top());
    EXPECT_EQ(a.size(), b.size());
}

TEST_F(StaveSymbolsTest, TrebleClefAndSharpsSitOnTheirRows)
{
    StaveHeader header(0.1f, 0.1f, 2.0f, 0.6f);
    const float step = 0.6f / 19;
    QImage clefOnly = Render(2.2f, 1.2f, [&](Graphics& g) { header.clef.Draw(g, 0); });
    QImage sharps = Render(2.2f, 1.2f, [&](Graphics& g) { header.keySig.Draw(g, 0); });
    const QRect clef = InkBounds(clefOnly);
    ASSERT_FALSE(clef.isEmpty());
    // The treble clef reaches above the top line and below the bottom line.
    EXPECT_LT(clef.top(), (0.1f + 5 * step) * kDpi);
    EXPECT_GT(clef.bottom(), (0.1f + 13 * step) * kDpi);
    // Two sharps side by side: the first on the F line (row 5), the second
    // in the C space (row 8), each centred within a grid step.
    const RectF k = header.keySig.GetRect();
    const int split = int((k.x + k.width / 2 + k.width / 8) * kDpi);
    const QRect first = InkBounds(sharps.copy(0, 0, split, sharps.height()));
    const QRect second = InkBounds(sharps.copy(split, 0, sharps.width() - split, sharps.height()));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NEAR((first.top() + first.bottom() + 1) / 2.0, (0.1f + 5 * step) * kDpi, step * kDpi);
    EXPECT_NEAR((second.top() + second.bottom() + 1) / 2.0, (0.1f + 8 * step) * kDpi, step * kDpi);

    // Exactly: the clef is one gap high, 9 / 2.1 gaps below its top; each
    // sharp is 0.65 gap high at its own offset.
    auto filled = [](uint16_t code, std::initializer_list<RectF> rects) {
        CTVQChar glyph;
        glyph.m_nCode = code;
        return Render(2.2f, 1.2f, [&](Graphics& g) {
            for (const RectF& r : rects) {
                g.SetSmoothingMode(SmoothingMode::HighQuality);
                glyph.FillGlyph(g, r, 0xFF000000);
            }
        });
    };
    const RectF c = header.clef.GetRect();
    const float cg = 2 * c.height / 19;
    EXPECT_EQ(clefOnly, filled(48, {RectF(c.x, c.y + 9 * cg / 2.1f, c.width, cg)}));
    const float kg = 2 * k.height / 19;
    EXPECT_EQ(sharps, filled(64, {RectF(k.x, k.y + 2 * kg / 1.9f + kg / 5, k.width, 0.65f * kg),
                                  RectF(k.x + k.width / 4, k.y + 4 * kg / 1.9f, k.width, 0.65f * kg)}));
}

// Common time shows its sign alone, in both layouts: drawing it looks the
// same as drawing a signature that has no denominator glyph at all.
TEST_F(StaveSymbolsTest, CommonTimeDrawsOnlyTheSign)
{
    CStave stave;
    stave.m_rect = RectF(0.1f, 0.1f, 2.0f, 0.6f);
    struct Layout {
        CStave* owner;
        RectF rect;
    } layouts[] = {
        {&stave, RectF(0.5f, 0.1f, 0.1f, 0.42f)},
        {nullptr, RectF(0.2f, 0.2f, 0.5f, 0.5f)},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.owner ? "owner stave" : "own rectangle");
        auto render = [&](CTimeSig& ts) {
            ts.SetOwnerStave(layout.owner);
            return Render(1.0f, 1.0f, [&](Graphics& g) { ts.Draw(g, 0); });
        };
        CTimeSig common(CTimeSig::Common);
        common.m_rect = layout.rect;
        const QImage drawn = render(common);
        EXPECT_FALSE(InkBounds(drawn).isEmpty());

        CTimeSig signOnly;
        EXPECT_EQ(LoadRecord(signOnly, TimeSigRecord(layout.rect, 1, 47, 0, 0, 0, true)), 0u);
        EXPECT_EQ(drawn, render(signOnly));

        // Read as numbers the same glyphs show the 4 as well.
        CTimeSig asNumbers;
        EXPECT_EQ(LoadRecord(asNumbers, TimeSigRecord(layout.rect, 1, 47, 0, 53, 0, false)), 0u);
        EXPECT_NE(drawn, render(asNumbers));
    }
}

TEST_F(StaveSymbolsTest, TypeNoneDrawsNothing)
{
    StaveHeader header(0.1f, 0.1f, 2.0f, 0.6f);
    CTimeSig loose(CTimeSig::None);
    loose.m_rect = RectF(0.1f, 0.1f, 0.5f, 0.5f);
    // Glyphs loaded for a type that shows nothing stay hidden.
    const QByteArray record = TimeSigRecord(header.timeSig.GetRect(), 0, 52, 0, 53, 0, false);
    EXPECT_EQ(LoadRecord(header.timeSig, record), 0u);
    QImage image = Render(2.2f, 1.0f, [&](Graphics& g) {
        header.timeSig.Draw(g, 0);
        loose.Draw(g, 0);
    });
    EXPECT_TRUE(IsBlank(image));
}

// For people to look at: every time signature on a stave header (clef, two
// sharps, the signature) and as a combo-box picture beside it.
TEST_F(StaveSymbolsTest, PictureOfStaveHeaders)
{
    const float staveHeight = 0.6f;
    const float rowHeight = 0.9f;
    QImage sheet = Render(4.0f, rowHeight * int(CTimeSig::TypeCount) + 0.2f, [&](Graphics& g) {
        for (int type = 0; type < CTimeSig::TypeCount; ++type) {
            const float y = 0.1f + type * rowHeight;
            StaveHeader header(0.2f, y, 2.2f, staveHeight);
            header.timeSig.SetCustomNumerator(7);
            header.timeSig.SetCustomDenominator(16);
            header.timeSig.SetType(type);
            header.Draw(g);

            CTimeSig picture;
            picture.SetCustomNumerator(7);
            picture.SetCustomDenominator(16);
            picture.SetType(type);
            picture.m_rect = RectF(2.8f, y + 0.05f, 0.6f, 0.6f);
            g.DrawRectangle(Pen(0xFF808080, 0.005f), picture.m_rect);
            picture.Draw(g, 0);
        }
    });
    const QString path = TestSupport::SavePicture(sheet, QStringLiteral("stave-headers"));
    EXPECT_FALSE(InkBounds(sheet).isEmpty());

    // The combo box's strip: eighteen 32 x 32 pixel cells at 96 dpi.
    QImage strip(576, 32, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    {
        QPainter painter(&strip);
        Graphics g(&painter, 96.0f, 96.0f);
        for (int type = 0; type < CTimeSig::TypeCount; ++type) {
            CTimeSig cell(type);
            cell.m_rect = RectF(type / 3.0f, 0.0f, 1 / 3.0f, 1 / 3.0f);
            cell.Draw(g, 0);
        }
    }
    TestSupport::SavePicture(strip, QStringLiteral("time-signature-combo"));
    EXPECT_FALSE(path.isEmpty());
}
