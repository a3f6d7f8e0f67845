// The music fonts built from the Emmentaler outlines: every sign a score
// draws is there, and drawn through the surface the way the score objects
// place it (em = 4.2 x rectangle height, centred on the rectangle) it lands
// where a piper expects it.

#include "platform/Fonts.h"
#include "platform/Graphics.h"

#include "common/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>
#include <vector>

namespace {
const QString kMusic = QStringLiteral("Brevand_TalvaskerrPro4");
const QString kText = QStringLiteral("Brevand");

constexpr float kEm = 4.2f;  // em size per rectangle height

// A stave on the test page: 19 rows high, lines on rows 5, 7, 9, 11 and 13.
constexpr float kTop = 1.0f;
constexpr float kHeight = 1.9f;
constexpr float kGap = 2.0f * kHeight / 19.0f;  // 0.2 inch
constexpr float kLeft = 1.5f;
constexpr float kTolerance = 0.05f * kGap;

float Row(float r)
{
    return kTop + r * kHeight / 19.0f;
}

const std::vector<char16_t>& AbbreviationCodes()
{
    static const std::vector<char16_t> codes = {0x0178, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,
                                                0xA6,   0xA7, 0xA8, 0xA9, 0xAA, 0xAB};
    return codes;
}

// Adds a glyph the way a score object does: em 4.2 x the rectangle's height,
// centred on the rectangle's centre. Answers the measured width.
float AddGlyph(GraphicsPath& path, char16_t code, const RectF& r, const QString& family = kMusic)
{
    EXPECT_TRUE(path.AddGlyph(family, code, kEm * r.height, r.center())) << int(code);
    return Graphics::MeasureGlyphWidth(family, code, kEm * r.height);
}

// A picture of the page's top-left 4 x 5.5 inches at 400 dpi (80 pixels to
// a gap), on which one path at a time is filled through the surface.
class Ink {
public:
    static constexpr float kDpi = 400.0f;

    Ink() : m_image(int(4.0f * kDpi), int(5.5f * kDpi), QImage::Format_ARGB32_Premultiplied) {}

    void Fill(const GraphicsPath& path)
    {
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        Graphics g(&painter, kDpi, kDpi);
        g.SetSmoothingMode(SmoothingMode::None);
        g.FillPath(Brush(0xFF000000), path);
    }

    int Px(float inches) const { return int(std::lround(inches * kDpi)); }
    float In(float px) const { return px / kDpi; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    bool Dark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < Width() && y < Height() && qGray(m_image.pixel(x, y)) < 128;
    }

    // From the first to the last ink of a row between the columns (pixels).
    int RowSpan(int y, int x0, int x1) const
    {
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x) {
            if (Dark(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return first < 0 ? 0 : last - first + 1;
    }

    // Topmost and bottommost rows with ink between the columns (inches).
    std::optional<std::pair<float, float>> InkRows(float x0, float x1) const
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < Height(); ++y) {
            if (RowSpan(y, Px(x0), Px(x1)) > 0) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top < 0)
            return std::nullopt;
        return std::make_pair(In(float(top)), In(float(bottom + 1)));
    }

    // The connected regions of ink (dark == true) or of paper enclosed by ink
    // (dark == false, regions touching the picture's edge left out).
    struct Region {
        int pixels = 0;
        float centreX = 0, centreY = 0, top = 0, bottom = 0;  // inches
    };
    std::vector<Region> Regions(bool dark) const
    {
        std::vector<Region> regions;
        std::vector<char> seen(size_t(Width()) * Height(), 0);
        for (int y0 = 0; y0 < Height(); ++y0) {
            for (int x0 = 0; x0 < Width(); ++x0) {
                if (seen[size_t(y0) * Width() + x0] || Dark(x0, y0) != dark)
                    continue;
                std::queue<std::pair<int, int>> todo;
                todo.push({x0, y0});
                seen[size_t(y0) * Width() + x0] = 1;
                double sx = 0, sy = 0;
                int n = 0, top = y0, bottom = y0;
                bool edge = false;
                while (!todo.empty()) {
                    auto [x, y] = todo.front();
                    todo.pop();
                    ++n, sx += x + 0.5, sy += y + 0.5;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    edge |= x == 0 || y == 0 || x == Width() - 1 || y == Height() - 1;
                    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (const auto& s : steps) {
                        const int nx = x + s[0], ny = y + s[1];
                        if (nx < 0 || ny < 0 || nx >= Width() || ny >= Height())
                            continue;
                        char& mark = seen[size_t(ny) * Width() + nx];
                        if (!mark && Dark(nx, ny) == dark) {
                            mark = 1;
                            todo.push({nx, ny});
                        }
                    }
                }
                if (dark || !edge)
                    regions.push_back({n, In(float(sx / n)), In(float(sy / n)), In(float(top)),
                                       In(float(bottom + 1))});
            }
        }
        return regions;
    }

private:
    QImage m_image;
};

class MusicFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        ASSERT_TRUE(Fonts::IsInstalled(kMusic));
        ASSERT_TRUE(Fonts::IsInstalled(kText));
    }
};

TEST_F(MusicFontTest, EveryCodeHasInkInItsFace)
{
    std::vector<char16_t> music = {33, 34, 36, 37, 38, 39, 40, 41, 43, 74, 75, 120,
                                   46, 47, 48, 204, 64};
    for (int d = 0; d <= 9; ++d)
        music.push_back(char16_t(49 + d));
    music.insert(music.end(), AbbreviationCodes().begin(), AbbreviationCodes().end());

    auto check = [](const QString& family, char16_t code) {
        GraphicsPath path;
        EXPECT_TRUE(path.AddGlyph(family, code, 1.0f, {2, 2})) << family.toStdString() << " " << int(code);
        const RectF b = path.GetBounds();
        EXPECT_GT(b.width, 0.01f) << family.toStdString() << " " << int(code);
        EXPECT_GT(b.height, 0.01f) << family.toStdString() << " " << int(code);
        EXPECT_GT(Graphics::MeasureGlyphWidth(family, code, 1.0f), 0.0f);
    };
    for (char16_t code : music)
        check(kMusic, code);
    for (char16_t code : AbbreviationCodes())
        check(kText, code);

    // Nothing else is in the faces, so nothing else can be drawn by mistake.
    GraphicsPath none;
    EXPECT_FALSE(none.AddGlyph(kMusic, u'A', 1.0f, {2, 2}));
    EXPECT_FALSE(none.AddGlyph(kText, u'$', 1.0f, {2, 2}));
}

// How each note glyph is placed: by a note in its bar (head rectangle one gap
// high, a quarter gap above its line), or as a gracenote of a movement
// (small rectangle 0.75 gap high, or the palette's large one 1.3 gap high).
enum class Placement { Bar, Movement, MovementPalette };
enum class Stem { None, Down, Up };

struct NoteCase {
    char16_t code;
    Placement placement;
    Stem stem;
};

struct Placed {
    RectF rect;
    float line;  // y of the note's stave position p (row p)
};

Placed Place(Placement placement, int p)
{
    const float line = Row(float(p));
    const float w = 0.6f;
    const float y2 = kTop + (p - 2) * kGap / 2;
    switch (placement) {
    case Placement::Bar:
        return {{kLeft, line - kGap / 4, w, kGap}, line};
    case Placement::Movement:
        return {{kLeft + w / 8, y2 + 0.4f * kGap, 0.75f * w, 0.75f * kGap}, line};
    case Placement::MovementPalette:
        return {{kLeft - w / 8, y2, 1.2f * w, 1.3f * kGap}, line};
    }
    return {};
}

struct Head {
    float middle;       // y of the head's ink centre
    float left, right;  // extent of its ink
};

// The head: the band of rows near the line whose ink spans at least 60% of
// the widest row between the inner columns [x0, x1); its extent is measured
// up to `reach` beyond them.
std::optional<Head> FindHead(const Ink& ink, float line, float x0, float x1, float reach)
{
    const int c0 = ink.Px(x0), c1 = ink.Px(x1);
    int best = -1, widest = 0;
    for (int y = ink.Px(line - kGap); y <= ink.Px(line + kGap); ++y) {
        const int n = ink.RowSpan(y, c0, c1);
        if (n > widest)
            best = y, widest = n;
    }
    if (best < 0)
        return std::nullopt;
    int a = best, b = best;
    while (ink.RowSpan(a - 1, c0, c1) * 10 >= widest * 6)
        --a;
    while (ink.RowSpan(b + 1, c0, c1) * 10 >= widest * 6)
        ++b;
    int left = ink.Width(), right = -1;
    for (int y = a; y <= b; ++y) {
        for (int x = c0 - ink.Px(reach); x < c1 + ink.Px(reach); ++x) {
            if (ink.Dark(x, y))
                left = std::min(left, x), right = std::max(right, x);
        }
    }
    return Head{ink.In((a + b + 1) / 2.0f), ink.In(float(left)), ink.In(float(right + 1))};
}

TEST_F(MusicFontTest, NoteHeadsSitOnTheirLinesAndStemsPointTheRightWay)
{
    const NoteCase cases[] = {
        {36, Placement::Bar, Stem::None},      {37, Placement::Bar, Stem::Down},
        {38, Placement::Bar, Stem::Down},      {39, Placement::Bar, Stem::Down},
        {40, Placement::Bar, Stem::Down},      {41, Placement::Bar, Stem::Down},
        {34, Placement::Bar, Stem::None},      {43, Placement::Bar, Stem::Up},
        {74, Placement::Bar, Stem::Up},        {120, Placement::Bar, Stem::Down},
        {33, Placement::Movement, Stem::None}, {33, Placement::MovementPalette, Stem::None},
        {75, Placement::Movement, Stem::None}, {75, Placement::MovementPalette, Stem::None},
    };
    Ink ink;
    for (const NoteCase& c : cases) {
        for (int p = 3; p <= 11; ++p) {
            SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " placement "
                                            << int(c.placement) << " position " << p);
            const Placed at = Place(c.placement, p);
            GraphicsPath path;
            const float measured = AddGlyph(path, c.code, at.rect);
            ink.Fill(path);

            // The drawn width of a head is the measured width / 2.4 (/ 3.5 for
            // code 33). A single gracenote's ledger runs from 0.75 m left of the
            // centre to 0.25 m right of it; every other head is centred.
            const float m = measured / (c.code == 33 ? 3.5f : 2.4f);
            const float centre = at.rect.center().x;
            float from = centre - m / 2, to = centre + m / 2;
            if (c.code == 43)
                from = centre - 0.75f * m, to = centre + 0.25f * m;

            // Inner columns only: stems stand at the head's edges.
            const float inner = 0.15f * kGap;
            const std::optional<Head> head = FindHead(ink, at.line, from + inner, to - inner, inner + 0.2f * kGap);
            ASSERT_TRUE(head);
            EXPECT_NEAR(head->middle, at.line, kTolerance);
            if (c.code == 43) {
                // The ledger reaches past the head on both sides.
                EXPECT_GT(head->left, from + 0.1f * kGap);
                EXPECT_LT(head->right, to - 0.1f * kGap);
                EXPECT_GT(head->right - head->left, 0.6f * kGap);
            } else {
                EXPECT_NEAR(head->left, from, kTolerance);
                EXPECT_NEAR(head->right, to, kTolerance);
            }

            const auto rows = ink.InkRows(centre - 2 * kGap, centre + 2 * kGap);
            ASSERT_TRUE(rows);
            const float above = at.line - rows->first, below = rows->second - at.line;
            switch (c.stem) {
            case Stem::None:
                EXPECT_LT(above, 0.8f * kGap);
                EXPECT_LT(below, 0.8f * kGap);
                break;
            case Stem::Down:
                EXPECT_LT(above, 0.8f * kGap);
                EXPECT_GT(below, 2.5f * kGap);
                break;
            case Stem::Up:
                EXPECT_GT(above, 2.5f * kGap);
                EXPECT_LT(below, 0.8f * kGap);
                break;
            }
        }
    }
}

// The stave header as the stave lays it out: clef (x, top + 4 rows, H / 3.8,
// 0.7 H), key signature (x + a / 3, top, 0.5 H, 1.7 H) with a = 1.2 H / 3.8.
RectF ClefRect()
{
    return {kLeft, Row(4), kHeight / 3.8f, 0.7f * kHeight};
}

RectF ClefGlyphRect(int offset, float dx)
{
    const RectF r = ClefRect();
    const float gap = 2 * r.height / 19;
    return {r.x + dx * r.width, r.y + offset * gap / 2.1f, r.width, gap};
}

std::pair<RectF, RectF> SharpRects()
{
    const RectF k(kLeft + 1.2f * kHeight / 3.8f / 3, kTop, 0.5f * kHeight, 1.7f * kHeight);
    const float gap = 2 * k.height / 19;
    return {RectF(k.x, k.y + 2 * gap / 1.9f + gap / 5, k.width, 0.65f * gap),
            RectF(k.x + k.width / 4, k.y + 4 * gap / 1.9f, k.width, 0.65f * gap)};
}

// Time signature with its stave: e = gap / 1.8, numerator from row 7 + gap / 4,
// denominator from row 11 + gap / 4; the sign 1.2 e high, e / 2.5 lower.
RectF DigitRect(bool numerator)
{
    const float w = kHeight / 6;
    return {kLeft - w / 4, Row(numerator ? 7.0f : 11.0f) + kGap / 4, w, kGap / 1.8f};
}

RectF SignRect()
{
    const float w = kHeight / 6, e = kGap / 1.8f;
    return {kLeft + w / 12, Row(7) + kGap / 4 + e / 2.5f, w, 1.2f * e};
}

TEST_F(MusicFontTest, StaveSymbolsSitOnTheirLines)
{
    // The two sharps: on the F line and in the C space.
    const auto [first, second] = SharpRects();
    for (const auto& [rect, target] : {std::pair{first, Row(5)}, std::pair{second, Row(8)}}) {
        GraphicsPath sharp;
        AddGlyph(sharp, 64, rect);
        const RectF b = sharp.GetBounds();
        EXPECT_NEAR(b.center().y, target, kTolerance);
        EXPECT_GT(b.height, 2.0f * kGap);  // a sharp spans more than two gaps
    }

    // The digits fill the upper and the lower half of the stave.
    for (int d = 0; d <= 9; ++d) {
        for (bool numerator : {true, false}) {
            SCOPED_TRACE(testing::Message() << "digit " << d << (numerator ? " over" : " under"));
            GraphicsPath digit;
            AddGlyph(digit, char16_t(49 + d), DigitRect(numerator));
            const RectF b = digit.GetBounds();
            EXPECT_NEAR(b.top(), numerator ? Row(5) : Row(9), kTolerance);
            EXPECT_NEAR(b.bottom(), numerator ? Row(9) : Row(13), kTolerance);
        }
    }

    // Common and cut common time: centred on the middle line.
    for (char16_t code : {u'/', u'.'}) {
        GraphicsPath sign;
        AddGlyph(sign, code, SignRect());
        const RectF b = sign.GetBounds();
        EXPECT_NEAR(b.center().y, Row(9), kTolerance) << int(code);
        EXPECT_GT(b.height, 1.8f * kGap) << int(code);
    }
}

TEST_F(MusicFontTest, ClefsMarkTheirLines)
{
    Ink ink;
    // The treble clef curls round the G line: one of the eyes its strokes
    // enclose is centred on that line.
    GraphicsPath treble;
    AddGlyph(treble, 48, ClefGlyphRect(9, 0.0f));
    ink.Fill(treble);
    const auto eyes = ink.Regions(false);
    ASSERT_FALSE(eyes.empty());
    const auto nearest = std::min_element(eyes.begin(), eyes.end(), [](const auto& a, const auto& b) {
        return std::abs(a.centreY - Row(11)) < std::abs(b.centreY - Row(11));
    });
    EXPECT_NEAR(nearest->centreY, Row(11), 0.25f * kGap);
    EXPECT_LT(nearest->top, Row(11));
    EXPECT_GT(nearest->bottom, Row(11));
    // ... and stands over the whole stave, from above the top line to below the bottom one.
    const RectF b = treble.GetBounds();
    EXPECT_LT(b.top(), Row(5) - kGap);
    EXPECT_GT(b.bottom(), Row(13) + kGap / 2);
    // It starts right of the stave's start and ends before the key signature.
    EXPECT_GT(b.left(), kLeft);
    EXPECT_LT(b.right(), SharpRects().first.center().x - 0.5f * kGap);

    // The bass clef's two dots lie either side of the F line.
    GraphicsPath bass;
    AddGlyph(bass, 204, ClefGlyphRect(2, 0.1f));
    ink.Fill(bass);
    auto parts = ink.Regions(true);
    ASSERT_EQ(parts.size(), 3u);
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.pixels < b.pixels; });
    EXPECT_NEAR((parts[0].centreY + parts[1].centreY) / 2, Row(7), kTolerance);
    EXPECT_NEAR(std::abs(parts[0].centreY - parts[1].centreY), kGap, 0.1f * kGap);
}

TEST_F(MusicFontTest, AbbreviationSignsAreDistinctWhenSmall)
{
    // Each sign at about 12 pixels, as the note dialog's 12-point list and a
    // zoomed-out page show it; every pair differs in a good part of its ink.
    for (const QString& family : {kMusic, kText}) {
        std::vector<QImage> signs;
        for (char16_t code : AbbreviationCodes()) {
            QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            Graphics g(&painter, 96, 96);
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            GraphicsPath path;
            path.AddGlyph(family, code, 22.0f / 96, {12.0f / 96, 12.0f / 96});
            const RectF b = path.GetBounds();
            // Compact: inside the picture, and not a speck.
            EXPECT_GT(b.left(), 0.0f);
            EXPECT_LT(b.right(), 24.0f / 96);
            EXPECT_GT(b.height, 8.0f / 96);
            path.Transform(QTransform::fromTranslate(0, 12.0f / 96 - b.center().y));
            g.FillPath(Brush(0xFF000000), path);
            signs.push_back(image);
        }
        for (size_t i = 0; i < signs.size(); ++i) {
            for (size_t j = i + 1; j < signs.size(); ++j) {
                int differ = 0, inked = 0;
                for (int y = 0; y < 24; ++y) {
                    for (int x = 0; x < 24; ++x) {
                        const int a = qGray(signs[i].pixel(x, y)), b = qGray(signs[j].pixel(x, y));
                        differ += std::abs(a - b) > 128;
                        inked += a < 128 || b < 128;
                    }
                }
                EXPECT_GT(differ * 5, inked) << family.toStdString() << " signs " << i << " and " << j;
            }
        }
    }
}


// --- Pictures for people -------------------------------------------------------

// The bounding box of the dark pixels of an image within a rectangle.
QRect InkBounds(const QImage& image, const QRect& within)
{
    QRect box;
    const QRect r = within & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

constexpr Argb kBlack = 0xFF000000;
constexpr Argb kGrey = 0xFF909090;

// A picture drawn in page inches at 300 dpi.
struct Sheet {
    static constexpr float kDpi = 300.0f;
    QImage image;
    QPainter painter;
    Graphics g;

    Sheet(float w, float h)
        : image(int(w * kDpi), int(h * kDpi), QImage::Format_ARGB32_Premultiplied),
          painter((image.fill(Qt::white), &image)),
          g(&painter, kDpi, kDpi)
    {
    }

    void Glyph(char16_t code, const RectF& r, const QString& family = kMusic, Argb colour = kBlack)
    {
        GraphicsPath path;
        path.AddGlyph(family, code, kEm * r.height, r.center());
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        g.FillPath(Brush(colour), path);
        g.SetSmoothingMode(SmoothingMode::None);
    }

    void Label(const QString& text, const RectF& r)
    {
        g.DrawString(text, QFont(Fonts::GenericSansSerif()), 0.09f, kGrey, r, TextAlign::Center);
    }
};

// One stave drawn with the score's rules: top y, height h (19 rows).
struct SheetStave {
    Sheet& s;
    float x, y, h;

    float Gap() const { return 2 * h / 19; }
    float RowY(float r) const { return y + r * h / 19; }

    void Lines(float x0, float x1)
    {
        for (int r = 5; r <= 13; r += 2)
            s.g.DrawLine(Pen(kBlack, h / 200), {x0, RowY(float(r))}, {x1, RowY(float(r))});
    }

    // Header: clef, key signature, time signature; answers where bars start.
    float Header(int clef, int numerator, int denominator)
    {
        const RectF c(x, RowY(4), h / 3.8f, 0.7f * h);
        const float cg = 2 * c.height / 19;
        if (clef == 1)
            s.Glyph(48, {c.x, c.y + 9 * cg / 2.1f, c.width, cg});
        else
            s.Glyph(204, {c.x + 0.1f * c.width, c.y + 2 * cg / 2.1f, c.width, cg});
        float a = 1.2f * h / 3.8f;
        const RectF k(x + a / 3, y, 0.5f * h, 1.7f * h);
        const float kg = 2 * k.height / 19;
        s.Glyph(64, {k.x, k.y + 2 * kg / 1.9f + kg / 5, k.width, 0.65f * kg});
        s.Glyph(64, {k.x + k.width / 4, k.y + 4 * kg / 1.9f, k.width, 0.65f * kg});
        a *= 2;
        TimeSignature(x + a, numerator, denominator);
        return x + a + h / 6;
    }

    // numerator 0: common time, -1: cut common time.
    void TimeSignature(float tx, int numerator, int denominator)
    {
        const float w = h / 6, e = Gap() / 1.8f;
        const float yN = RowY(7) + Gap() / 4, yD = RowY(11) + Gap() / 4;
        if (numerator <= 0) {
            s.Glyph(numerator == 0 ? 47 : 46, {tx + w / 12, yN + e / 2.5f, w, 1.2f * e});
            return;
        }
        auto number = [&](int v, float line) {
            if (v >= 10) {
                s.Glyph(char16_t(49 + v / 10), {tx - w / 8, line, w / 2, e});
                s.Glyph(char16_t(49 + v % 10), {tx + w / 8, line, w / 2, e});
            } else {
                s.Glyph(char16_t(49 + v), {tx - w / 4, line, w, e});
            }
        };
        number(denominator, yD);
        number(numerator, yN);
    }

    // A note in a bar: head rectangle, ledger for High A.
    void Note(char16_t code, int p, float nx, float nw)
    {
        const RectF r(nx, y + p * Gap() / 2 - Gap() / 4, nw, Gap());
        s.Glyph(code, r);
        const float m = Graphics::MeasureGlyphWidth(kMusic, code, kEm * r.height) / 2.4f;
        if (p == 3) {
            const float c = r.center().x, right = (code == 43 || code == 75) ? 0.25f : 0.75f;
            s.g.DrawLine(Pen(kBlack, 0.004f), {c - 0.75f * m, RowY(3)}, {c + right * m, RowY(3)});
        }
    }

    // A movement of gracenotes: small heads, stems up to three beams.
    void Movement(const std::vector<int>& positions, float mx, float mw)
    {
        const int n = int(positions.size());
        const float c = (2 * mw / n) / 3, q = h / 19, yB = y + h / 40, scale = 0.004f;
        std::vector<float> stems;
        for (int i = 0; i < n; ++i) {
            const int p = positions[size_t(i)];
            const float y2 = y + (p - 2) * Gap() / 2;
            const RectF r(mx + i * c + c / 8, y2 + 0.4f * Gap(), 0.75f * c, 0.75f * Gap());
            const char16_t code = n > 1 ? 33 : 75;
            s.Glyph(code, r);
            const float m = Graphics::MeasureGlyphWidth(kMusic, code, kEm * r.height) / (n > 1 ? 3.5f : 2.4f);
            const float xh = mx + i * c + c / 2 - m / 2, xs = xh + m;
            if (p == 3)
                s.g.DrawLine(Pen(kBlack, 2 * scale), {xh + m / 2 - m, RowY(3)}, {xh + m / 2 + m, RowY(3)});
            if (n > 1)
                s.g.DrawLine(Pen(kBlack, 2 * scale), {xs, yB}, {xs, y + p * q});
            stems.push_back(xs);
        }
        s.g.SetSmoothingMode(SmoothingMode::HighQuality);
        for (int k = 0; k < 3; ++k) {
            const float by = yB + k * q / 1.75f;
            if (n > 1)
                s.g.DrawLine(Pen(kBlack, 3 * scale), {stems.front() - scale, by}, {stems.back() + scale, by});
            else
                s.g.DrawLine(Pen(kBlack, 3 * scale), {stems.front() - 0.3f * c, by}, {stems.front() + scale, by});
        }
        s.g.SetSmoothingMode(SmoothingMode::None);
    }
};

TEST_F(MusicFontTest, PicturesOfTheGlyphsAndOfALineOfMusic)
{
    // Every glyph of both faces in a cell of its own, with the centre of its
    // rectangle marked.
    std::vector<std::pair<QString, char16_t>> all;
    for (char16_t code : {36, 37, 38, 39, 40, 41, 34, 43, 74, 120, 33, 75, 48, 204, 64, 47, 46})
        all.push_back({kMusic, code});
    for (int d = 0; d <= 9; ++d)
        all.push_back({kMusic, char16_t(49 + d)});
    for (char16_t code : AbbreviationCodes())
        all.push_back({kMusic, code});
    for (char16_t code : AbbreviationCodes())
        all.push_back({kText, code});

    const int columns = 10;
    const float cell = 0.9f, rowHeight = 1.8f * cell;
    const int rows = int(all.size() + columns - 1) / columns;
    Sheet glyphs(columns * cell, rows * rowHeight);
    for (size_t i = 0; i < all.size(); ++i) {
        const float cx = (i % columns) * cell, cy = (i / columns) * rowHeight;
        const RectF r(cx + 0.2f * cell, cy + 0.8f * cell - 0.06f, 0.6f * cell, 0.12f);
        const PointF c = r.center();
        glyphs.g.DrawLine(Pen(kGrey, 0.003f), {c.x - 0.05f, c.y}, {c.x + 0.05f, c.y});
        glyphs.g.DrawLine(Pen(kGrey, 0.003f), {c.x, c.y - 0.05f}, {c.x, c.y + 0.05f});
        glyphs.Glyph(all[i].second, r, all[i].first);
        glyphs.Label(QStringLiteral("%1 %2").arg(all[i].first == kMusic ? "" : "Brevand").arg(int(all[i].second)),
                     {cx, cy + rowHeight - 0.2f, cell, 0.2f});
    }
    glyphs.painter.end();
    TestSupport::SavePicture(glyphs.image, QStringLiteral("music-font-glyphs"));
    // Each cell shows its glyph (the marks and labels are grey) over the
    // centre of its rectangle, where the glyph is placed.
    const auto px = [](float inches) { return int(std::lround(inches * Sheet::kDpi)); };
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(testing::Message() << all[i].first.toStdString() << " " << int(all[i].second));
        const float cx = (i % columns) * cell, cy = (i / columns) * rowHeight;
        const QRect own(px(cx), px(cy), px(cell), px(rowHeight));
        const QRect ink = InkBounds(glyphs.image, own);
        ASSERT_FALSE(ink.isEmpty());
        const RectF r(cx + 0.2f * cell, cy + 0.8f * cell - 0.06f, 0.6f * cell, 0.12f);
        EXPECT_TRUE(ink.contains(px(r.center().x), px(r.center().y)));
    }

    // A line of music: header, every note kind on a few positions, more time
    // signatures, movements, then a bass-clef stave with the abbreviation signs.
    Sheet line(11.0f, 3.2f);
    SheetStave treble{line, 0.2f, 0.2f, 0.95f};
    float x = treble.Header(1, 6, 8);
    treble.Lines(treble.x, 10.8f);
    const float step = 0.24f;
    struct Head {
        const SheetStave& stave;
        float x, halfWidth;  // centre and half the head's width
        int row;
    };
    std::vector<Head> heads;
    for (char16_t code : {36, 37, 38, 39, 40, 41, 34, 43, 74, 120}) {
        for (int p : {3, 7, 11}) {
            treble.Note(code, p, x, step);
            const float m = Graphics::MeasureGlyphWidth(kMusic, code, kEm * treble.Gap()) / 2.4f;
            heads.push_back({treble, x + step / 2, m / 2, p});
            x += step;
        }
        x += 0.06f;
    }
    treble.TimeSignature(x + 0.1f, 12, 8);
    treble.TimeSignature(x + 0.6f, 0, 4);
    treble.TimeSignature(x + 1.0f, -1, 2);

    SheetStave lower{line, 0.2f, 1.4f, 0.95f};
    x = lower.Header(2, 3, 4);
    lower.Lines(lower.x, 10.8f);
    const struct {
        std::vector<int> rows;
        float x, width;
    } figures[] = {
        {{4, 11, 8, 11}, x + 0.1f, 0.7f},  // a grip-like figure
        {{4, 9, 6}, x + 0.9f, 0.55f},      // a doubling-like figure
        {{3}, x + 1.5f, 0.25f},            // one gracenote alone
        {{3, 4, 3, 11, 10, 11}, x + 1.9f, 1.0f},
    };
    for (const auto& f : figures) {
        lower.Movement(f.rows, f.x, f.width);
        const int n = int(f.rows.size());
        const float c = (2 * f.width / n) / 3;
        const char16_t code = n > 1 ? 33 : 75;
        const float m = Graphics::MeasureGlyphWidth(kMusic, code, kEm * 0.75f * lower.Gap()) / (n > 1 ? 3.5f : 2.4f);
        for (int i = 0; i < n; ++i)
            heads.push_back({lower, f.x + i * c + c / 2, m / 2, f.rows[size_t(i)]});
    }
    x += 3.2f;
    for (char16_t code : AbbreviationCodes()) {
        line.Glyph(code, {x, lower.RowY(4), 0.4f, 0.06f});
        line.Glyph(code, {x, lower.RowY(19), 0.4f, 0.06f}, kText);
        x += 0.42f;
    }
    line.painter.end();
    TestSupport::SavePicture(line.image, QStringLiteral("music-font-stave"));
    // Every head on its row: the ink across the middle of the head, within
    // a row and a half of its own (so no other line of the stave), is
    // centred there.
    for (const Head& head : heads) {
        SCOPED_TRACE(testing::Message() << "head at " << head.x << " on row " << head.row);
        const float row = head.stave.h / 19;
        const QRect band(px(head.x - head.halfWidth / 2), px(head.stave.RowY(float(head.row)) - 1.5f * row),
                         px(head.halfWidth), px(3 * row));
        const QRect ink = InkBounds(line.image, band);
        ASSERT_FALSE(ink.isEmpty());
        const float centre = float(ink.top() + ink.bottom() + 1) / 2.0f / Sheet::kDpi;
        EXPECT_LT(ink.height(), band.height());  // a head, not a stem across the band
        EXPECT_NEAR(centre, head.stave.RowY(float(head.row)), row / 2);
    }
}

}  // namespace
