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

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <vector>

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
// sharps when the key signature is shown, then the time signature.
struct StaveHeader {
    CStave stave;
    CClef& clef = stave.m_clef;
    CKeySig& keySig = stave.m_keySig;
    CTimeSig& timeSig = stave.m_timeSig;
    bool showKey;

    StaveHeader(float x, float y, float width, float height, bool showKey = true) : showKey(showKey)
    {
        stave.m_rect = RectF(x, y, width, height);
        stave.LayoutHeader(showKey);
    }

    // Where the first bar starts, right of the header.
    float FirstBarX() const { return stave.m_rect.x + stave.m_fMarginLeft; }

    void Draw(Graphics& g)
    {
        const RectF r = stave.m_rect;
        for (int row = 5; row <= 13; row += 2) {
            const float y = r.y + stave.GetRowOffset(row);
            g.DrawLine(Pen(0xFF000000, r.height / 200), PointF(r.x, y), PointF(r.right(), y));
        }
        clef.Draw(g, 0);
        if (showKey)
            keySig.Draw(g, 0);
        timeSig.Draw(g, 0);
    }
};

// The leftmost and rightmost ink of every pixel row (-1 for a row without).
struct RowInk {
    int left = -1;
    int right = -1;
};

std::vector<RowInk> InkRows(const QImage& image)
{
    std::vector<RowInk> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                RowInk& row = rows[size_t(y)];
                if (row.left < 0)
                    row.left = x;
                row.right = x;
            }
    return rows;
}

// Checks the two-digit numbers of a drawn signature: each pair on its
// line (yN numerator, yD denominator, height e) about the given centre,
// narrowed, with inks that stand apart; a lone glyph unnarrowed on the same
// centre. Drawing shows the placements. Answers the number of pairs.
int CheckPairs(CTimeSig& ts, float centre, float yN, float yD, float e, float width, float height)
{
    const std::vector<CTimeSig::GlyphPlacement> layout = ts.GetGlyphLayout();
    auto fill = [&](const CTimeSig::GlyphPlacement& p) {
        return Render(width, height, [&](Graphics& g) {
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            CTVQChar glyph = ts.GetGlyph(p.position);
            glyph.FillGlyph(g, p.rect, 0xFF000000, p.scaleX);
        });
    };
    auto middle = [](const RectF& r) { return r.x + r.width / 2; };

    int pairs = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        const CTimeSig::GlyphPlacement& first = layout[i];
        const bool paired = i + 1 < layout.size() && layout[i + 1].position == first.position + 1;
        if (!paired) {
            EXPECT_EQ(first.scaleX, 1.0f);
            EXPECT_NEAR(middle(first.rect), centre, 1e-5);
            continue;
        }
        const CTimeSig::GlyphPlacement& second = layout[++i];
        SCOPED_TRACE(first.position);
        ++pairs;
        const float y = first.position == CTimeSig::NumeratorFirst ? yN : yD;
        for (const CTimeSig::GlyphPlacement* p : {&first, &second}) {
            EXPECT_FLOAT_EQ(p->rect.y, y);
            EXPECT_FLOAT_EQ(p->rect.height, e);
            EXPECT_EQ(p->scaleX, CTimeSig::kPairNarrowing);
        }
        EXPECT_NEAR((middle(first.rect) + middle(second.rect)) / 2, centre, 1e-5);

        const QRect a = InkBounds(fill(first));
        const QRect b = InkBounds(fill(second));
        EXPECT_FALSE(a.isEmpty());
        EXPECT_LT(a.right(), b.left());
        // Each digit's ink is centred on its rectangle.
        EXPECT_NEAR((a.left() + a.right() + b.left() + b.right() + 2) / 4.0, centre * kDpi, 1.0);
    }

    const QImage drawn = Render(width, height, [&](Graphics& g) { ts.Draw(g, 0); });
    const QImage placed = Render(width, height, [&](Graphics& g) {
        for (const CTimeSig::GlyphPlacement& p : layout) {
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            CTVQChar glyph = ts.GetGlyph(p.position);
            glyph.FillGlyph(g, p.rect, 0xFF000000, p.scaleX);
        }
    });
    EXPECT_EQ(drawn, placed);
    return pairs;
}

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

// In our music font a digit is wider than the quarter of the signature's
// width (in the combo box's pictures the sixth) that the layouts leave
// between a number's two digits. The two are narrowed and set apart about
// the same centre, so they no longer print over each other; on the stave
// they keep clear of the clef, the key signature and the first bar.
TEST_F(StaveSymbolsTest, TwoDigitNumbersStandSideBySide)
{
    struct Signature {
        int type, numerator, denominator, pairs;
    };
    const Signature signatures[] = {{CTimeSig::TwelveEight, 4, 4, 1}, {CTimeSig::Custom, 32, 16, 2}};
    for (const Signature& s : signatures) {
        SCOPED_TRACE(s.type);
        auto setType = [&](CTimeSig& ts) {
            ts.SetCustomNumerator(s.numerator);
            ts.SetCustomDenominator(s.denominator);
            ts.SetType(s.type);
        };

        for (bool showKey : {true, false}) {
            SCOPED_TRACE(showKey ? "with the key signature" : "without it");
            StaveHeader header(0.1f, 0.1f, 3.0f, 1.9f, showKey);  // a gap of 0.2 inch
            setType(header.timeSig);
            ASSERT_NE(CTVQChar::GetFontFamily(), nullptr);
            const CStave& stave = header.stave;
            const RectF r = header.timeSig.GetRect();
            const float g = stave.GetRowOffset(2);
            EXPECT_EQ(CheckPairs(header.timeSig, r.x + r.width / 4, r.y + stave.GetRowOffset(7) + g / 4,
                                 r.y + stave.GetRowOffset(11) + g / 4, g / 1.8f, 2.0f, 2.2f),
                      s.pairs);

            // Row by row, the signature's ink keeps within a tenth of a gap
            // of the clef and the sharps and stays left of the first bar.
            const auto neighbours = InkRows(Render(2.0f, 2.2f, [&](Graphics& gr) {
                header.clef.Draw(gr, 0);
                if (showKey)
                    header.keySig.Draw(gr, 0);
            }));
            const auto signature = InkRows(Render(2.0f, 2.2f, [&](Graphics& gr) { header.timeSig.Draw(gr, 0); }));
            float clearance = 1e9f;
            int rightmost = -1;
            for (size_t y = 0; y < signature.size(); ++y) {
                if (signature[y].left < 0)
                    continue;
                if (neighbours[y].right >= 0)
                    clearance = std::min(clearance, float(signature[y].left - neighbours[y].right));
                rightmost = std::max(rightmost, signature[y].right);
            }
            EXPECT_GT(clearance, -0.1f * g * kDpi);
            EXPECT_LT(float(rightmost), header.FirstBarX() * kDpi);
        }

        CTimeSig cell;
        setType(cell);
        cell.m_rect = RectF(0.1f, 0.1f, 1.0f, 1.0f);
        const float e = 1.0f / 8;
        EXPECT_EQ(CheckPairs(cell, 0.6f, 0.1f + 2 * e, 0.1f + 6 * e, e, 1.2f, 1.2f), s.pairs);
    }
}

// For people to look at: every time signature (Custom as 7/16, then a few
// more two-digit Custom numbers) on a stave header with the key signature
// and on one without it, the first bar's start marked in grey, and as a
// combo-box picture beside them.
TEST_F(StaveSymbolsTest, PictureOfStaveHeaders)
{
    struct Row {
        int type, numerator, denominator;
    };
    std::vector<Row> rows;
    for (int type = 0; type < CTimeSig::TypeCount; ++type)
        rows.push_back({type, 7, 16});
    for (Row custom : {Row{CTimeSig::Custom, 32, 16}, Row{CTimeSig::Custom, 28, 32},
                       Row{CTimeSig::Custom, 11, 10}})
        rows.push_back(custom);

    const float staveHeight = 0.6f;
    const float rowHeight = 0.9f;
    QImage sheet = Render(4.0f, rowHeight * float(rows.size()) + 0.2f, [&](Graphics& g) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row row = rows[i];
            const float y = 0.1f + float(i) * rowHeight;
            auto setType = [&](CTimeSig& ts) {
                ts.SetCustomNumerator(row.numerator);
                ts.SetCustomDenominator(row.denominator);
                ts.SetType(row.type);
            };
            for (auto [x, width, showKey] : {std::tuple(0.2f, 1.4f, true), std::tuple(1.8f, 1.2f, false)}) {
                StaveHeader header(x, y, width, staveHeight, showKey);
                setType(header.timeSig);
                header.Draw(g);
                const float barX = header.FirstBarX();
                g.DrawLine(Pen(0xFF808080, 0.005f), PointF(barX, y + header.stave.GetRowOffset(5)),
                           PointF(barX, y + header.stave.GetRowOffset(13)));
            }

            CTimeSig picture;
            setType(picture);
            picture.m_rect = RectF(3.2f, y + 0.05f, 0.6f, 0.6f);
            g.DrawRectangle(Pen(0xFF808080, 0.005f), picture.m_rect);
            picture.Draw(g, 0);
        }
    });
    const QString path = TestSupport::SavePicture(sheet, QStringLiteral("stave-headers"));
    EXPECT_FALSE(InkBounds(sheet).isEmpty());

    // The combo box's strip: eighteen 32 x 32 pixel cells at 96 dpi.
    const QImage strip = TestSupport::Paint(576, 32, 96.0f, [](Graphics& g) {
        for (int type = 0; type < CTimeSig::TypeCount; ++type) {
            CTimeSig cell(type);
            cell.m_rect = RectF(type / 3.0f, 0.0f, 1 / 3.0f, 1 / 3.0f);
            cell.Draw(g, 0);
        }
    });
    TestSupport::SavePicture(strip, QStringLiteral("time-signature-combo"));
    EXPECT_FALSE(path.isEmpty());
    // Each signature draws in its own cell, and "None" draws nothing.
    for (int type = 0; type < CTimeSig::TypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(InkBounds(strip.copy(type * 32, 0, 32, 32)).isEmpty(), type == CTimeSig::None);
    }
}
