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
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>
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

    void Draw(Graphics& g, bool lines = true)
    {
        const RectF r = stave.m_rect;
        for (int row = 5; row <= 13 && lines; row += 2) {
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

// The sheet of stave headers: every time signature (Custom as 7/16, then a
// few more two-digit Custom numbers) on a header with the key signature and
// on one without it, the first bar's start marked in grey, and as a
// combo-box picture beside them. On each stave the treble clef reaches past
// both outer lines, the sharps stand on the F line and in the C space, the
// signature shows its numerator's digits above the middle line and its
// denominator's below (a sign stands on the middle line), and nothing is
// drawn right of where the first bar starts.
TEST_F(StaveSymbolsTest, StaveHeaderSheet)
{
    struct Row {
        int type, numerator, denominator;  // 0 / 0: a sign; -1 / -1: nothing
    };
    // The metre each type names.
    const std::vector<Row> rows = {
        {CTimeSig::None, -1, -1},         {CTimeSig::Common, 0, 0},        {CTimeSig::CutCommon, 0, 0},
        {CTimeSig::TwoTwo, 2, 2},         {CTimeSig::ThreeTwo, 3, 2},      {CTimeSig::FourTwo, 4, 2},
        {CTimeSig::TwoFour, 2, 4},        {CTimeSig::ThreeFour, 3, 4},     {CTimeSig::FourFour, 4, 4},
        {CTimeSig::FiveFour, 5, 4},       {CTimeSig::SixFour, 6, 4},       {CTimeSig::SevenFour, 7, 4},
        {CTimeSig::SixEight, 6, 8},       {CTimeSig::NineEight, 9, 8},     {CTimeSig::TwelveEight, 12, 8},
        {CTimeSig::FifteenEight, 15, 8},  {CTimeSig::EighteenEight, 18, 8}, {CTimeSig::Custom, 7, 16},
        {CTimeSig::Custom, 32, 16},       {CTimeSig::Custom, 28, 32},      {CTimeSig::Custom, 11, 10},
    };
    ASSERT_EQ(int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.type != CTimeSig::Custom; })),
              CTimeSig::TypeCount - 1);
    auto setType = [](CTimeSig& ts, const Row& row) {
        if (row.type == CTimeSig::Custom) {
            ts.SetCustomNumerator(row.numerator);
            ts.SetCustomDenominator(row.denominator);
        }
        ts.SetType(row.type);
    };
    struct Header {
        float x, width;
        bool showKey;
    };
    const Header headers[] = {{0.2f, 1.4f, true}, {1.8f, 1.2f, false}};

    const float staveHeight = 0.6f;
    const float rowHeight = 0.9f;
    auto rowTop = [&](size_t i) { return 0.1f + float(i) * rowHeight; };
    // The sheet, and the same without the stave lines and marks to measure
    // the symbols' ink on.
    const auto drawSheet = [&](bool lines) {
      return Render(4.0f, rowHeight * float(rows.size()) + 0.2f, [&](Graphics& g) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const float y = rowTop(i);
            for (const Header& h : headers) {
                StaveHeader header(h.x, y, h.width, staveHeight, h.showKey);
                setType(header.timeSig, rows[i]);
                header.Draw(g, lines);
                if (!lines)
                    continue;
                const float barX = header.FirstBarX();
                g.DrawLine(Pen(0xFF808080, 0.005f), PointF(barX, y + header.stave.GetRowOffset(5)),
                           PointF(barX, y + header.stave.GetRowOffset(13)));
            }

            CTimeSig picture;
            setType(picture, rows[i]);
            picture.m_rect = RectF(3.2f, y + 0.05f, 0.6f, 0.6f);
            if (lines)
                g.DrawRectangle(Pen(0xFF808080, 0.005f), picture.m_rect);
            picture.Draw(g, 0);
        }
      });
    };
    const QImage sheet = drawSheet(true);
    const QImage unlined = drawSheet(false);

    // A region of a sheet given in inches.
    const auto px = [](float inches) { return int(std::lround(inches * kDpi)); };
    const auto region = [&](const QImage& image, float left, float top, float right, float bottom) {
        return image.copy(QRect(QPoint(px(left), px(top)), QPoint(px(right) - 1, px(bottom) - 1)));
    };
    // The runs of columns with ink across an image, as [first, last] pixels.
    const auto inkRuns = [](const QImage& image) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < image.height() && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 128;
            if (ink && (runs.empty() || runs.back().second != x - 1))
                runs.push_back({x, x});
            else if (ink)
                runs.back().second = x;
        }
        return runs;
    };
    const auto digits = [](int n) { return n >= 10 ? 2u : 1u; };

    // The ink of each number as first seen, by its value: every signature
    // showing the same number shows the same ink, other numbers other inks.
    // (Rows lie a fraction of a pixel apart, so the same ink may differ at
    // its edges: compared as the share of pixels inked in one and not the
    // other, top-left corners together.)
    const auto difference = [](const QImage& a, const QImage& b) {
        const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inA = a.rect().contains(x, y) && qGray(a.pixel(x, y)) < 128;
                const bool inB = b.rect().contains(x, y) && qGray(b.pixel(x, y)) < 128;
                differing += inA != inB;
            }
        return float(differing) / float(w * h);
    };
    std::map<int, QImage> numerators, denominators;
    const auto sameNumber = [&](std::map<int, QImage>& seen, int value, const QImage& part) {
        const QImage ink = part.copy(InkBounds(part));
        const auto [it, first] = seen.insert({value, ink});
        if (!first) {
            EXPECT_LT(difference(it->second, ink), 0.02f) << value;
        }
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        for (const Header& h : headers) {
            SCOPED_TRACE(h.showKey ? "with the key signature" : "without it");
            StaveHeader header(h.x, rowTop(i), h.width, staveHeight, h.showKey);
            const CStave& stave = header.stave;
            const auto line = [&](int r) { return stave.m_rect.y + stave.GetRowOffset(r); };
            const float step = stave.GetGridStep();
            const float left = stave.m_rect.x;
            const float top = line(5) - 3 * step;
            const float bottom = line(13) + 3 * step;
            // A sign may reach a hair past the first bar's start; right of
            // that only the grey mark shows.
            const float end = header.FirstBarX() + 0.02f;
            EXPECT_TRUE(InkBounds(region(unlined, end, top, stave.m_rect.right(), bottom)).isEmpty());
            const auto centreOf = [&](int firstColumn, int lastColumn, float regionTop, float regionBottom) {
                const float x0 = left + float(firstColumn) / kDpi;
                const QRect ink = InkBounds(region(unlined, x0, regionTop, left + float(lastColumn + 1) / kDpi,
                                                   regionBottom));
                return ink.isEmpty() ? -1.0f : regionTop + float(ink.top() + ink.bottom() + 1) / 2.0f / kDpi;
            };

            // The clef crosses every line and stands out past the outer ones.
            const auto runs = inkRuns(region(unlined, left, top, end, bottom));
            ASSERT_FALSE(runs.empty());
            const QRect clef = InkBounds(region(unlined, left, top, header.clef.GetRect().right(), bottom));
            ASSERT_FALSE(clef.isEmpty());
            EXPECT_LT(top + float(clef.top()) / kDpi, line(5) - step);
            EXPECT_GT(top + float(clef.bottom() + 1) / kDpi, line(13) + step);

            // Each symbol stands clear of the ink before it, as engraved
            // music sets them: the clef, the sharps, the signature, with
            // white of three quarters of a line gap at least between them.
            const int clearance = int(0.75f * 2.0f * step * kDpi);
            for (size_t r : {size_t(1), size_t(3)}) {
                const size_t previous = h.showKey ? r - 1 : 0;
                if (r >= runs.size() || (!h.showKey && r == 3))
                    continue;
                EXPECT_GE(runs[r].first - runs[previous].second - 1, clearance) << "before run " << r;
            }

            if (!h.showKey) {
                // The signature stands right of the clef's box.
                const float from = header.clef.GetRect().right() + 0.01f;
                const bool upper = !InkBounds(region(unlined, from, top, end, line(9) - step)).isEmpty();
                const bool lower = !InkBounds(region(unlined, from, line(9) + step, end, bottom)).isEmpty();
                EXPECT_EQ(upper, row.numerator >= 0);
                EXPECT_EQ(lower, row.numerator >= 0);
                continue;
            }
            // Clef, the two sharps (the F line, the C space), the signature.
            ASSERT_GE(runs.size(), 3u);
            EXPECT_NEAR(centreOf(runs[1].first, runs[1].second, top, bottom), line(5), step);
            EXPECT_NEAR(centreOf(runs[2].first, runs[2].second, top, bottom), line(8), step);
            if (row.numerator < 0) {
                EXPECT_EQ(runs.size(), 3u);
                continue;
            }
            ASSERT_GT(runs.size(), 3u);
            const float from = left + float(runs[3].first) / kDpi;
            if (row.numerator == 0) {
                EXPECT_NEAR(centreOf(runs[3].first, runs.back().second, top, bottom), line(9), step);
                continue;
            }
            // The numerator's digits above the middle line, the
            // denominator's below, each digit apart from the next.
            const QImage upper = region(unlined, from, top, end, line(9));
            const QImage lower = region(unlined, from, line(9), end, bottom);
            EXPECT_EQ(inkRuns(upper).size(), digits(row.numerator));
            EXPECT_EQ(inkRuns(lower).size(), digits(row.denominator));
            sameNumber(numerators, row.numerator, upper);
            sameNumber(denominators, row.denominator, lower);
            const float numerator = centreOf(runs[3].first, runs.back().second, top, line(9));
            const float denominator = centreOf(runs[3].first, runs.back().second, line(9), bottom);
            EXPECT_NEAR(numerator, line(7), step);
            EXPECT_NEAR(denominator, line(11), step);
        }
        // The combo box's picture stands in the middle of its frame.
        const RectF frame(3.2f, rowTop(i) + 0.05f, 0.6f, 0.6f);
        const QRect cell = InkBounds(region(unlined, frame.x - 0.1f, frame.y - 0.1f, frame.right() + 0.1f,
                                            frame.bottom() + 0.1f));
        EXPECT_EQ(cell.isEmpty(), row.numerator < 0);
        if (!cell.isEmpty()) {
            EXPECT_NEAR(float(cell.left() + cell.right() + 1) / 2.0f / kDpi, 0.4f, 0.05f);
            EXPECT_NEAR(float(cell.top() + cell.bottom() + 1) / 2.0f / kDpi, 0.4f, 0.1f);
        }
    }
    for (const std::map<int, QImage>* seen : {&numerators, &denominators})
        for (auto a = seen->begin(); a != seen->end(); ++a)
            for (auto b = std::next(a); b != seen->end(); ++b)
                EXPECT_GT(difference(a->second, b->second), 0.05f) << a->first << " and " << b->first;
    TestSupport::SavePicture(sheet, QStringLiteral("stave-headers"));

    // The combo box's strip: eighteen 32 x 32 pixel cells at 96 dpi.
    const QImage strip = TestSupport::Paint(576, 32, 96.0f, [](Graphics& g) {
        for (int type = 0; type < CTimeSig::TypeCount; ++type) {
            CTimeSig cell(type);
            cell.m_rect = RectF(type / 3.0f, 0.0f, 1 / 3.0f, 1 / 3.0f);
            cell.Draw(g, 0);
        }
    });
    TestSupport::SavePicture(strip, QStringLiteral("time-signature-combo"));
    // Each signature draws in its own cell, and "None" draws nothing.
    for (int type = 0; type < CTimeSig::TypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(InkBounds(strip.copy(type * 32, 0, 32, 32)).isEmpty(), type == CTimeSig::None);
    }
}
