#include "platform/Graphics.h"

#include "platform/Fonts.h"
#include "platform/GlyphMaskCache.h"
#include "platform/GlyphOutlines.h"

#include "common/TestSupport.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {
constexpr float kDpi = 96.0f;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kWhite = 0xFFFFFFFF;

QImage WhiteImage(int w = 400, int h = 400)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kWhite);
    return image;
}

// Draws on a fresh 96-dpi image through a Graphics and answers the image.
QImage Paint(const std::function<void(Graphics&)>& draw, int w = 400, int h = 400)
{
    QImage image = WhiteImage(w, h);
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    draw(g);
    return image;
}

bool IsInk(QRgb p)
{
    return qGray(p) < 128;
}

// The bounding box of the pixels that pass, and their number.
QRect InkBox(const QImage& image, int* count = nullptr, const std::function<bool(QRgb)>& ink = IsInk)
{
    QRect box;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count)
        *count = n;
    return box;
}

QString FixtureFamily()
{
    static const bool registered =
        Fonts::RegisterFile(QStringLiteral(TVQ_TEST_DATA_DIR "/fonts/FixtureFace.ttf"));
    (void)registered;
    return QStringLiteral("Tvq Fixture Face");
}

void ExpectRectNear(const RectF& actual, const RectF& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}
}  // namespace

TEST(Graphics, FillsInchesAtThePageScaleAndOrigin)
{
    struct Case {
        float scale, dx, dy;
        RectF rect;
        QRect pixels;
    };
    const Case cases[] = {
        {1.5f, 0.0f, 0.0f, {0.5f, 0.25f, 1.0f, 1.0f}, {72, 36, 144, 144}},
        {1.5f, 0.5f, 0.0f, {0.5f, 0.25f, 1.0f, 1.0f}, {144, 36, 144, 144}},  // origin moves in inches before scaling
        {1.0f, 0.0f, 0.0f, {1.0f, 1.0f, 0.5f, 2.0f}, {96, 96, 48, 192}},
        {0.5f, -1.0f, 1.0f, {2.0f, 0.0f, 2.0f, 1.0f}, {48, 48, 96, 48}},
    };
    for (const Case& c : cases) {
        const QImage image = Paint([&](Graphics& g) {
            g.SetPageScale(c.scale);
            g.TranslateTransform(c.dx, c.dy);
            g.FillRectangle(Brush(kBlack), c.rect);
        });
        int count = 0;
        EXPECT_EQ(InkBox(image, &count), c.pixels) << c.scale << " " << c.dx;
        EXPECT_EQ(count, c.pixels.width() * c.pixels.height());
    }
}

TEST(Graphics, PageScaleAndPixelSize)
{
    QImage image = WhiteImage();
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    g.SetPageScale(1.5f);
    g.TranslateTransform(0.3f, -0.2f);
    EXPECT_FLOAT_EQ(g.PixelSizeInInches(), 1.0f / 144.0f);  // the translation plays no part
    const QPointF d = g.PageToDevice({1.0f, 1.0f});
    EXPECT_NEAR(d.x(), 1.3 * 144, 1e-3);
    EXPECT_NEAR(d.y(), 0.8 * 144, 1e-3);
    const PointF p = g.DeviceToPage(d);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.y, 1.0f, 1e-5);

    g.SetPageScale(0.0f);  // refused
    g.SetPageScale(-2.0f);
    EXPECT_FLOAT_EQ(g.GetPageScale(), 1.5f);
}

TEST(Graphics, ThinPensDrawOneDarkDevicePixel)
{
    // Widths below a device pixel, at the zooms a score is seen at.
    for (float scale : {0.5f, 1.0f, 1.5f}) {
        for (float width : {0.0f, 0.001f, 0.004f, 1.0f / (kDpi * scale)}) {
            const QImage image = Paint([&](Graphics& g) {
                g.SetPageScale(scale);
                g.SetSmoothingMode(SmoothingMode::None);
                g.DrawLine(Pen(kBlack, width), {0.2f, 0.5f}, {2.0f, 0.5f});   // horizontal
                g.DrawLine(Pen(kBlack, width), {0.5f, 1.0f}, {2.0f, 2.5f});   // diagonal
            });
            // Every column the horizontal line crosses holds a black pixel, and the
            // line is one pixel tall.
            const int y = int(0.5f * kDpi * scale);
            for (int x = int(0.3f * kDpi * scale); x < int(1.9f * kDpi * scale); ++x) {
                int dark = 0;
                for (int yy = y - 3; yy <= y + 3; ++yy)
                    dark += qGray(image.pixel(x, yy)) < 40 ? 1 : 0;
                ASSERT_EQ(dark, 1) << "scale " << scale << " width " << width << " x " << x;
            }
            // No grey: every pixel is either white or black.
            int count = 0;
            InkBox(image, &count, [](QRgb p) { return qGray(p) > 40 && qGray(p) < 215; });
            EXPECT_EQ(count, 0) << "scale " << scale << " width " << width;
        }
    }
}

TEST(Graphics, WidePensKeepTheirWidthInInches)
{
    // 0.05 inch at 96 dpi and zoom 2 is 9.6 pixels.
    const QImage image = Paint([](Graphics& g) {
        g.SetPageScale(2.0f);
        g.DrawLine(Pen(kBlack, 0.05f), {0.2f, 1.0f}, {1.5f, 1.0f});
    });
    const QRect box = InkBox(image);
    EXPECT_GE(box.height(), 9);
    EXPECT_LE(box.height(), 10);
    EXPECT_EQ(box.left(), int(0.2f * 192));  // flat ends: no cap beyond the end points
    EXPECT_NEAR(box.right() + 1, 1.5 * 192, 1);
}

TEST(Graphics, AntialiasedHairlineStillCoversAPixel)
{
    const QImage image = Paint([](Graphics& g) {
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        g.DrawLine(Pen(kBlack, 0.004f), {0.2f, 0.503f}, {2.0f, 0.503f});
    });
    const int x = 100;
    double coverage = 0;
    for (int y = 40; y < 56; ++y)
        coverage += (255 - qGray(image.pixel(x, y))) / 255.0;
    EXPECT_NEAR(coverage, 1.0, 0.15);
}

TEST(Graphics, DashStylesRepeatInPenWidths)
{
    struct Case {
        DashStyle dash;
        std::vector<int> period;  // alternating on and off pixels for a 2-pixel pen
    };
    const Case cases[] = {
        {DashStyle::Dash, {6, 2}},
        {DashStyle::Dot, {2, 2}},
        {DashStyle::DashDot, {6, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        const QImage image = Paint([&](Graphics& g) {
            g.DrawLine(Pen(kBlack, 2.0f / kDpi, c.dash), {0.0f, 0.5f}, {4.0f, 0.5f});
        });
        // Run lengths along the row through the line.
        std::vector<int> runs;
        bool on = true;
        int run = 0;
        for (int x = 0; x < 300; ++x) {
            const bool ink = IsInk(image.pixel(x, 48));
            if (ink == on) {
                ++run;
            } else {
                runs.push_back(run);
                on = ink;
                run = 1;
            }
        }
        ASSERT_GE(runs.size(), c.period.size() * 4);
        for (size_t i = 0; i < c.period.size() * 4; ++i)
            EXPECT_EQ(runs[i], c.period[i % c.period.size()]) << "run " << i;
    }
}

TEST(Graphics, SmoothingModesSwitchAntialiasing)
{
    QImage image = WhiteImage();
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    const std::pair<SmoothingMode, bool> cases[] = {
        {SmoothingMode::HighQuality, true},
        {SmoothingMode::None, false},
        {SmoothingMode::AntiAlias, true},
        {SmoothingMode::Default, false},
    };
    for (auto [mode, on] : cases) {
        g.SetSmoothingMode(mode);
        EXPECT_EQ(painter.testRenderHint(QPainter::Antialiasing), on);
    }
}

TEST(Graphics, HatchIsADevicePixelPattern)
{
    const Argb fore = 0xFF778899;
    auto hatched = [&](float scale, float dx) {
        return Paint([&](Graphics& g) {
            g.SetPageScale(scale);
            g.TranslateTransform(dx, 0.0f);
            g.FillRectangle(Brush::HatchBrush(HatchStyle::Percent20, fore, kWhite), {0.0f, 0.0f, 8.0f, 8.0f});
        });
    };
    const QImage plain = hatched(1.0f, 0.0f);
    const QImage zoomed = hatched(2.0f, 0.37f);
    TestSupport::SavePicture(plain, "graphics-hatch");

    for (int by = 0; by < 64; by += 8) {
        for (int bx = 0; bx < 64; bx += 8) {
            int foreground = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const QRgb p = plain.pixel(x, y);
                    ASSERT_TRUE(p == fore || p == kWhite) << x << "," << y;
                    foreground += p == fore ? 1 : 0;
                    // The same cell of the device repeats every 8 pixels and does not
                    // move or grow with the zoom or the origin.
                    ASSERT_EQ(p, plain.pixel(x % 8, y % 8));
                    ASSERT_EQ(p, zoomed.pixel(x + 80, y + 80));
                }
            ASSERT_EQ(foreground, 13);  // 20 percent of 64
        }
    }
    // Foreground pixels are scattered, never side by side in a row.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_FALSE(plain.pixel(x, y) == fore && plain.pixel(x + 1, y) == fore) << x << "," << y;
}

TEST(Graphics, VisibilityFollowsTheClipAndTheDevice)
{
    QImage image = WhiteImage(400, 300);  // 4.17 x 3.125 inches at zoom 1
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);

    struct Case {
        RectF rect;
        bool visible;
    };
    // Without a clip, the device bounds decide.
    const Case unclipped[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, true},
        {{4.0f, 3.0f, 1.0f, 1.0f}, true},    // overlaps the device corner
        {{5.0f, 1.0f, 1.0f, 1.0f}, false},   // right of the device
        {{-2.0f, 1.0f, 2.0f, 1.0f}, false},  // touches the left edge only
        {{1.0f, 1.0f, 0.0f, 1.0f}, false},   // empty
    };
    for (const Case& c : unclipped)
        EXPECT_EQ(g.IsVisible(c.rect), c.visible) << c.rect.x << "," << c.rect.y;

    g.SetClip({1.0f, 1.0f, 2.0f, 1.0f});
    const Case clipped[] = {
        {{1.5f, 1.2f, 0.1f, 0.1f}, true},
        {{0.0f, 0.0f, 1.1f, 1.1f}, true},    // overlaps the clip's corner
        {{0.0f, 0.0f, 1.0f, 1.0f}, false},   // touches the corner only
        {{3.0f, 1.0f, 1.0f, 1.0f}, false},   // touches the right edge only
        {{0.0f, 2.5f, 4.0f, 0.5f}, false},   // below
        {{1.5f, 1.5f, 0.0f, 0.0f}, false},   // empty, though inside
    };
    for (const Case& c : clipped)
        EXPECT_EQ(g.IsVisible(c.rect), c.visible) << c.rect.x << "," << c.rect.y;
    ExpectRectNear(g.GetClipBounds(), {1.0f, 1.0f, 2.0f, 1.0f}, 1e-5f);

    // The clip stays on the device when the page moves later.
    g.TranslateTransform(1.0f, 0.0f);
    EXPECT_FALSE(g.IsVisible({2.0f, 1.2f, 0.1f, 0.1f}));
    EXPECT_TRUE(g.IsVisible({0.5f, 1.2f, 0.1f, 0.1f}));
    ExpectRectNear(g.GetClipBounds(), {0.0f, 1.0f, 2.0f, 1.0f}, 1e-5f);
    g.ResetTransform();

    // Intersecting narrows it; a clip beyond the device is cut to the device.
    g.IntersectClip({2.0f, 0.0f, 5.0f, 5.0f});
    EXPECT_FALSE(g.IsVisible({1.5f, 1.2f, 0.1f, 0.1f}));
    EXPECT_TRUE(g.IsVisible({2.5f, 1.2f, 0.1f, 0.1f}));
    g.SetClip({3.0f, 0.0f, 10.0f, 10.0f});
    ExpectRectNear(g.GetClipBounds(), {3.0f, 0.0f, 400.0f / 96 - 3.0f, 300.0f / 96}, 1e-5f);
    g.ResetClip();
    EXPECT_TRUE(g.IsVisible({1.5f, 1.2f, 0.1f, 0.1f}));
}

TEST(Graphics, DrawingStaysInsideTheClip)
{
    const QImage image = Paint([](Graphics& g) {
        g.SetPageScale(1.5f);
        g.SetClip({1.0f, 0.5f, 1.0f, 1.0f});
        g.FillRectangle(Brush(kBlack), {0.0f, 0.0f, 3.0f, 3.0f});
    });
    EXPECT_EQ(InkBox(image), QRect(144, 72, 144, 144));
}

TEST(Graphics, SaveAndRestoreNest)
{
    QImage image = WhiteImage();
    QPainter painter(&image);
    Graphics g(&painter, kDpi, kDpi);
    g.SetPageScale(2.0f);
    g.Save();
    g.SetPageScale(0.5f);
    g.TranslateTransform(1.0f, 1.0f);
    g.SetSmoothingMode(SmoothingMode::HighQuality);
    g.SetClip({0.0f, 0.0f, 1.0f, 1.0f});
    g.Save();
    g.ResetClip();
    g.Restore();
    EXPECT_FALSE(g.IsVisible({2.0f, 2.0f, 1.0f, 1.0f}));
    g.Restore();
    EXPECT_FLOAT_EQ(g.GetPageScale(), 2.0f);
    EXPECT_EQ(g.GetSmoothingMode(), SmoothingMode::Default);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_TRUE(g.IsVisible({1.5f, 1.5f, 0.1f, 0.1f}));
    EXPECT_NEAR(g.PageToDevice({1.0f, 1.0f}).x(), 192.0, 1e-4);
}

TEST(Graphics, InsetPenStaysInsideTheRectangle)
{
    const QImage image = Paint([](Graphics& g) {
        Pen pen(kBlack, 4.0f / kDpi);
        pen.inset = true;
        g.DrawRectangle(pen, {1.0f, 1.0f, 1.0f, 1.0f});
    });
    EXPECT_EQ(InkBox(image), QRect(96, 96, 96, 96));
    EXPECT_TRUE(IsInk(image.pixel(99, 150)));
    EXPECT_FALSE(IsInk(image.pixel(100, 150)));
}

TEST(GraphicsPath, FiguresAndTheAlternateRule)
{
    GraphicsPath lines;
    lines.AddLine({0, 0}, {1, 0});
    lines.AddLine({1, 0}, {1, 1});
    lines.AddLine({1, 1}, {0, 1});
    EXPECT_FALSE(lines.IsEmpty());
    EXPECT_FALSE(lines.IsVisible({0.5f, 0.5f}));  // lines enclose nothing
    ExpectRectNear(lines.GetBounds(), {0, 0, 1, 1}, 1e-6f);

    GraphicsPath shapes;
    shapes.AddRectangle({0, 0, 2, 2});
    shapes.AddRectangle({1, 1, 2, 2});
    EXPECT_TRUE(shapes.IsVisible({0.5f, 0.5f}));
    EXPECT_FALSE(shapes.IsVisible({1.5f, 1.5f}));  // overlap cancels out
    EXPECT_TRUE(shapes.IsVisible({2.5f, 2.5f}));
    EXPECT_FALSE(shapes.IsVisible({2.0f, 0.5f}));

    GraphicsPath ellipse;
    ellipse.AddEllipse({0, 0, 2, 1});
    EXPECT_TRUE(ellipse.IsVisible({1.0f, 0.5f}));
    EXPECT_FALSE(ellipse.IsVisible({0.1f, 0.1f}));

    GraphicsPath curve;
    curve.AddBezier({0, 0}, {0.25f, -1}, {0.75f, -1}, {1, 0});
    const RectF bounds = curve.GetBounds();
    EXPECT_NEAR(bounds.y, -0.75f, 1e-4f);  // the curve's own top, not its control points
    EXPECT_NEAR(bounds.width, 1.0f, 1e-4f);

    GraphicsPath all;
    all.AddPath(shapes);
    all.AddPath(ellipse);
    all.Transform(QTransform::fromTranslate(10, 0));
    EXPECT_TRUE(all.IsVisible({10.5f, 1.5f}));
    EXPECT_FALSE(all.IsVisible({10.5f, 0.5f}));  // inside the rectangle and the ellipse
    EXPECT_FALSE(all.IsVisible({0.5f, 1.5f}));
    all.Reset();
    EXPECT_TRUE(all.IsEmpty());
}

TEST(GraphicsPath, GlyphOfTheFixtureFontIsCentredOnItsPoint)
{
    const QString family = FixtureFamily();
    // 'A': advance 600/1000 em, ink x 100..500, y 0..700 above the baseline;
    // ascent 800, descent 200. Em 0.5 inch centred on (2, 3): the advance runs
    // 1.85..2.15, the line box 2.75..3.25, so the baseline lies at 3.15.
    GraphicsPath path;
    ASSERT_TRUE(path.AddGlyph(family, u'A', 0.5f, {2.0f, 3.0f}));
    ExpectRectNear(path.GetBounds(), {1.90f, 2.80f, 0.20f, 0.35f}, 1e-4f);
    EXPECT_TRUE(path.IsVisible({2.0f, 3.0f}));
    EXPECT_NEAR(Graphics::MeasureGlyphWidth(family, u'A', 0.5f), 0.3f + 0.5f / 3.0f, 1e-5f);

    // A tiny em keeps the exact shape, only smaller.
    GraphicsPath tiny;
    ASSERT_TRUE(tiny.AddGlyph(family, u'A', 0.0017f, {0.0f, 0.0f}));
    ExpectRectNear(tiny.GetBounds(), {-0.0017f * 0.2f, -0.0017f * 0.4f, 0.0017f * 0.4f, 0.0017f * 0.7f}, 1e-7f);

    // A glyph without an outline adds nothing but still has its width.
    GraphicsPath blank;
    EXPECT_TRUE(blank.AddGlyph(family, u'B', 0.5f, {2.0f, 3.0f}));
    EXPECT_TRUE(blank.IsEmpty());
    EXPECT_NEAR(Graphics::MeasureGlyphWidth(family, u'B', 0.5f), 0.2f + 0.5f / 3.0f, 1e-5f);
}

TEST(GraphicsPath, MissingGlyphsAddNothing)
{
    struct Case {
        QString family;
        char16_t code;
        float em;
    };
    const Case cases[] = {
        {QStringLiteral("Brevand_NoSuchFace"), u'A', 0.5f},
        {QString(), u'A', 0.5f},
        {FixtureFamily(), u'Z', 0.5f},  // not in the font
        {FixtureFamily(), 0, 0.5f},
        {FixtureFamily(), u'A', 0.0f},
        {FixtureFamily(), u'A', -1.0f},
    };
    for (const Case& c : cases) {
        GraphicsPath path;
        EXPECT_FALSE(path.AddGlyph(c.family, c.code, c.em, {1.0f, 1.0f})) << int(c.code);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(Graphics::MeasureGlyphWidth(c.family, c.code, c.em), 0.0f);
    }
    GraphicsPath text;
    EXPECT_FALSE(text.AddString(QStringLiteral("Brevand_NoSuchFace"), QStringLiteral("1st"), 0.2f, {1, 1}));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(GraphicsPath, SystemFontGlyphCentresItsAdvanceBox)
{
    const QString family = QStringLiteral("DejaVu Sans");
    ASSERT_TRUE(Fonts::IsInstalled(family));
    // The font's own metrics at a large size, scaled to the em.
    QFont font(family);
    font.setPixelSize(2048);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font);
    const float em = 0.3f;
    const double k = em / 2048.0;
    const PointF centre{1.5f, 2.0f};
    for (char16_t code : {u'H', u'o', u'x'}) {
        GraphicsPath path;
        ASSERT_TRUE(path.AddGlyph(family, code, em, centre));
        const QRectF ink = fm.tightBoundingRect(QString(QChar(code)));
        const double originX = centre.x - k * fm.horizontalAdvance(QChar(code)) / 2;
        const double baseline = centre.y - k * (fm.ascent() + fm.descent()) / 2 + k * fm.ascent();
        const RectF bounds = path.GetBounds();
        EXPECT_NEAR(bounds.x, originX + k * ink.left(), 0.002) << char(code);
        EXPECT_NEAR(bounds.right(), originX + k * ink.right(), 0.002) << char(code);
        EXPECT_NEAR(bounds.bottom(), baseline + k * ink.bottom(), 0.002) << char(code);
        EXPECT_NEAR(bounds.y, baseline + k * ink.top(), 0.002) << char(code);
        EXPECT_NEAR(Graphics::MeasureGlyphWidth(family, code, em),
                    k * fm.horizontalAdvance(QChar(code)) + em / 3.0, 0.001);
    }
    // 'H' has equal side bearings: its ink is centred on the point.
    GraphicsPath h;
    h.AddGlyph(family, u'H', em, centre);
    EXPECT_NEAR(h.GetBounds().center().x, centre.x, 0.002);
}

TEST(GraphicsPath, StringOutlineHangsFromItsOrigin)
{
    // "AB" of the fixture font at em 0.5 from (1, 1): the line box top is at y 1,
    // the baseline 0.4 lower, 'A' ink 0.05..0.25 across, 0.35 tall.
    GraphicsPath path;
    ASSERT_TRUE(path.AddString(FixtureFamily(), QStringLiteral("AB"), 0.5f, {1.0f, 1.0f}));
    ExpectRectNear(path.GetBounds(), {1.05f, 1.05f, 0.20f, 0.35f}, 1e-4f);
}

TEST(Graphics, FilledGlyphLandsOnItsPixels)
{
    const QString family = FixtureFamily();
    const QImage image = Paint([&](Graphics& g) {
        g.SetPageScale(1.5f);
        GraphicsPath path;
        path.AddGlyph(family, u'A', 1.0f, {1.0f, 1.0f});
        g.FillPath(Brush(kBlack), path);
    });
    // Ink 0.8..1.2 x 0.6..1.3 inches at 144 pixels per inch.
    EXPECT_EQ(InkBox(image), QRect(115, 86, 58, 101));
}

TEST(Graphics, TextIsLaidOutInInches)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    const RectF box{0.5f, 0.5f, 3.0f, 1.0f};
    auto draw = [&](TextAlign h, TextAlign v, const QFont& f) {
        return Paint([&](Graphics& g) {
            g.SetPageScale(1.5f);
            g.DrawString(QStringLiteral("Written"), f, 0.25f, kBlack, box, h, v);
        }, 600, 300);
    };
    const QImage centred = draw(TextAlign::Center, TextAlign::Center, font);
    TestSupport::SavePicture(centred, "graphics-text-centred");
    const QRect ink = InkBox(centred);
    ASSERT_FALSE(ink.isEmpty());
    // Centred in (0.5..3.5) x (0.5..1.5) inches, at 144 pixels per inch.
    EXPECT_NEAR(ink.center().x(), 2.0 * 144, 4);
    EXPECT_NEAR(ink.center().y(), 1.0 * 144, 10);
    // The capital W is about 0.73 em tall: 0.25 inch em at 144 pixels per inch.
    EXPECT_NEAR(ink.height(), 0.73 * 0.25 * 144, 4);
    const RectF measured = Graphics::MeasureString(QStringLiteral("Written"), font, 0.25f);
    EXPECT_NEAR(ink.width(), measured.width * 144, 8);

    const QRect near = InkBox(draw(TextAlign::Near, TextAlign::Near, font));
    EXPECT_NEAR(near.left(), 0.5 * 144, 3);
    EXPECT_GE(near.top(), 0.5 * 144);
    EXPECT_LT(near.top(), 0.5 * 144 + 0.1 * 144);
    const QRect far = InkBox(draw(TextAlign::Far, TextAlign::Far, font));
    EXPECT_LE(far.right(), 3.5 * 144);
    EXPECT_GE(far.right(), 3.5 * 144 - 6);  // the 'n' keeps its right side bearing
    EXPECT_LE(far.bottom(), 1.5 * 144);

    // An unknown face falls back to the generic sans-serif family.
    QFont unknown(QStringLiteral("Brevand_NoSuchFace"));
    EXPECT_EQ(InkBox(draw(TextAlign::Center, TextAlign::Center, unknown)), ink);
}

TEST(Graphics, ImagesFillTheirRectangle)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0xFFFF0000);
    picture.setPixel(1, 0, 0xFF0000FF);
    const QImage image = Paint([&](Graphics& g) { g.DrawImage(picture, {1.0f, 1.0f, 1.0f, 0.5f}); });
    EXPECT_EQ(InkBox(image, nullptr, [](QRgb p) { return p != kWhite; }), QRect(96, 96, 96, 48));
    EXPECT_EQ(image.pixel(100, 120), 0xFFFF0000);
    EXPECT_EQ(image.pixel(188, 120), 0xFF0000FF);
}

TEST(Graphics, PageDrawingPicture)
{
    // A page in the way a score page is drawn on screen: shadow, sheet, outline,
    // hatched margins, a dashed and a dotted frame, and a few glyphs and text.
    const QImage image = Paint([](Graphics& g) {
        g.SetPageScale(0.5f);
        g.SetClip({0.0f, 0.0f, 8.0f, 12.0f});
        const RectF sheet{0.1f, 0.1f, 7.0f, 10.0f};
        g.FillRectangle(Brush(kBlack), sheet.offset(0.03f, 0.03f));
        g.FillRectangle(Brush(kWhite), sheet);
        Pen outline(kBlack, g.PixelSizeInInches());
        outline.inset = true;
        g.DrawRectangle(outline, sheet);
        GraphicsPath margin;
        margin.AddRectangle(sheet);
        margin.AddRectangle({0.6f, 0.6f, 6.0f, 9.0f});
        g.FillPath(Brush::HatchBrush(HatchStyle::Percent20, 0xFF778899, kWhite), margin);
        g.DrawRectangle(Pen(0xFF0000FF, 2 * g.PixelSizeInInches(), DashStyle::Dash), {0.8f, 0.8f, 5.6f, 2.0f});
        g.DrawRectangle(Pen(0xFFE6E6E6, 2 * g.PixelSizeInInches(), DashStyle::Dot), {0.8f, 3.0f, 5.6f, 2.0f});
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        GraphicsPath glyphs;
        glyphs.AddGlyph(QStringLiteral("DejaVu Sans"), u'\u266A', 0.8f, {1.5f, 1.8f});
        glyphs.AddGlyph(QStringLiteral("DejaVu Sans"), u'\u266F', 0.8f, {2.5f, 1.8f});
        g.FillPath(Brush(kBlack), glyphs);
        GraphicsPath tie;
        tie.AddBezier({3.0f, 2.0f}, {3.5f, 1.5f}, {5.0f, 1.5f}, {5.5f, 2.0f});
        g.DrawPath(Pen(kBlack, 0.01f), tie);
        g.SetSmoothingMode(SmoothingMode::None);
        g.DrawString(QStringLiteral("Pipe Major's Tune"), QFont(QStringLiteral("DejaVu Serif")), 0.3f, kBlack,
                     {0.8f, 3.0f, 5.6f, 2.0f}, TextAlign::Center, TextAlign::Center);
    });
    TestSupport::SavePicture(image, "graphics-page");
    // The margin band (0.1..0.6 inch = pixels 4.8..28.8 at 48 per inch) is hatched,
    // the inner page is not.
    auto hatched = [&](const QRect& r) {
        int n = 0;
        InkBox(image.copy(r), &n, [](QRgb p) { return p == 0xFF778899; });
        return n;
    };
    EXPECT_EQ(hatched(QRect(8, 104, 16, 96)), 16 * 96 / 64 * 13);
    const int hatch = hatched(QRect(48, 288, 100, 100));
    EXPECT_EQ(hatch, 0);
}

// Glyphs on screen are blended from pictures kept between draws: they must
// ink what filling their outlines inks, at any zoom and position within a
// pixel, turned about or not, the first time and from the kept picture.
TEST(Graphics, GlyphPicturesInkWhatAFillOfTheOutlineInks)
{
    const QString family = QStringLiteral("DejaVu Sans");
    auto draw = [](const GraphicsPath& path, float scale, bool direct) {
        QImage image = WhiteImage(200, 200);
        QPainter painter(&image);
        Graphics g(&painter, kDpi, kDpi);
        g.SetPageScale(scale);
        g.TranslateTransform(0.013, 0.029);
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        if (direct)
            painter.fillPath(path.qt(), QColor::fromRgba(0xFF203040));
        else
            g.FillPath(Brush(0xFF203040), path);
        return image;
    };
    GlyphMaskCache::Clear();
    for (float scale : {1.0f, 1.37f}) {
        for (float shift : {0.0f, 0.0031f, 0.0057f}) {
            for (char16_t code : {u'\u266A', u'S', u'@'}) {
                for (bool turned : {false, true}) {
                    GraphicsPath path;
                    path.AddGlyph(family, code, 0.3f, {0.5f + shift, 0.5f + 2 * shift});
                    if (turned)
                        path.Transform(QTransform().translate(0.5, 0.5).rotate(180).translate(-0.5, -0.5));
                    const QImage direct = draw(path, scale, true);
                    const QImage first = draw(path, scale, false);
                    int worst = 0;
                    for (int y = 0; y < 200; ++y)
                        for (int x = 0; x < 200; ++x)
                            worst = std::max(worst, std::abs(qGray(direct.pixel(x, y)) - qGray(first.pixel(x, y))));
                    EXPECT_LE(worst, 2) << scale << " " << shift << " " << int(code) << " " << turned;
                    EXPECT_EQ(draw(path, scale, false), first);
                }
            }
        }
    }
}

// A glyph placed beyond any device pixel an int numbers, or larger than a
// picture is worth keeping, gets no picture: its outline is filled instead.
TEST(Graphics, GlyphsFarBeyondThePageGetNoPicture)
{
    const QString family = QStringLiteral("DejaVu Sans");
    const qreal k = 0.3 / GlyphOutlines::kReferenceSize;
    const QTransform world = QTransform::fromScale(kDpi, kDpi);
    auto find = [&](const QTransform& toPage) {
        GlyphMaskCache::Mask mask;
        return GlyphMaskCache::Find(family, u'S', toPage, world, 0xFF000000, Qt::WindingFill, true, mask);
    };
    ASSERT_TRUE(find(QTransform(k, 0, 0, k, 0.5, 0.5)));
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    for (qreal far : {3e9, -3e9, 1e30, std::numeric_limits<qreal>::infinity(), nan}) {
        EXPECT_FALSE(find(QTransform(k, 0, 0, k, far, 0.5))) << far;
        EXPECT_FALSE(find(QTransform(k, 0, 0, k, 0.5, far))) << far;
    }
    EXPECT_FALSE(find(QTransform(1e12, 0, 0, 1e12, 0.5, 0.5)));
}

TEST(Graphics, GlyphsThatOverlapStillCancelOutAsOneFill)
{
    // Two copies of a glyph in one path: the alternate rule cancels their
    // inside out, which blending two pictures would not.
    auto overlapping = [](bool direct, int copies = 2) {
        return Paint([direct, copies](Graphics& g) {
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            GraphicsPath path;
            for (int i = 0; i < copies; ++i)
                path.AddGlyph(QStringLiteral("DejaVu Sans"), u'H', 0.5f, {1.0f, 1.0f});
            if (direct)
                g.painter()->fillPath(path.qt(), Qt::black);
            else
                g.FillPath(Brush(kBlack), path);
        });
    };
    const QImage image = overlapping(false);
    EXPECT_EQ(image, overlapping(true));
    int twice = 0, once = 0;
    InkBox(image, &twice);
    InkBox(overlapping(false, 1), &once);
    EXPECT_LT(twice, once / 2);
    // A glyph and a dot apart from it are both inked.
    const QImage dotted = Paint([](Graphics& g) {
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        GraphicsPath path;
        path.AddGlyph(QStringLiteral("DejaVu Sans"), u'H', 0.5f, {1.0f, 1.0f});
        path.AddEllipse({1.5f, 1.0f, 0.1f, 0.1f});
        g.FillPath(Brush(kBlack), path);
    });
    const QRect ink = InkBox(dotted);
    EXPECT_LT(ink.left(), 96);
    EXPECT_GE(ink.right(), int(1.55 * 96));
}

TEST(Graphics, PrintedGlyphsStayOutlines)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("glyphs.pdf"));
    {
        QPdfWriter writer(file);
        writer.setResolution(600);
        QPainter painter(&writer);
        for (int mode : {Graphics::Screen, Graphics::Printing}) {
            Graphics g(&painter, 600.0f, 600.0f, mode);
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            GraphicsPath path;
            path.AddGlyph(QStringLiteral("DejaVu Sans"), u'\u266A', 0.5f, {1.0f, 1.0f});
            g.FillPath(Brush(kBlack), path);
        }
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
    EXPECT_FALSE(bytes.contains("/Subtype/Image"));
}

// A paint device that calls itself a PDF, as a printout or a PDF file does,
// and keeps on a 600-dpi device what reaches it: the text drawn (as the
// font's outlines) and the paths filled.
class PdfRecorder : public QPaintDevice {
public:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return Pdf; }
        void drawPath(const QPainterPath& path) override
        {
            (inText ? text : paths).addPath(painter()->combinedTransform().map(path));
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            ++textItems;
            inText = true;
            QPaintEngine::drawTextItem(p, item);  // the font's outlines, as a path
            inText = false;
        }
        QPainterPath text, paths;
        int textItems = 0;
        bool inText = false;
    };
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: case PdmHeight: return 1200;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 600;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    mutable Engine engine;
};

// Glyphs go into a PDF as characters of their font, each standing where its
// outline would be filled; glyphs that overlap are filled as one path, so the
// alternate rule still cancels them out.
TEST(Graphics, GlyphsIntoAPdfAreTextOfTheirFontInTheirPlace)
{
    struct Case {
        std::vector<char16_t> codes;  // placed 0.4 inch apart
        bool turned;
        bool dot;        // and a dot apart from them in the same path
        bool overlap;    // every glyph on the same point
    };
    const Case cases[] = {
        {{u'\u266A'}, false, false, false},
        {{u'S', u'@'}, true, false, false},
        {{u'H'}, false, true, false},
        {{u'H', u'H'}, false, false, true},
    };
    const QString family = QStringLiteral("DejaVu Sans");
    for (const Case& c : cases) {
        GraphicsPath path;
        for (size_t i = 0; i < c.codes.size(); ++i)
            path.AddGlyph(family, c.codes[i], 0.3f, {0.4f + (c.overlap ? 0.0f : 0.4f * float(i)), 0.5f});
        if (c.dot)
            path.AddEllipse({1.5f, 0.5f, 0.1f, 0.1f});
        if (c.turned)
            path.Transform(QTransform().translate(0.5, 0.5).rotate(180).translate(-0.5, -0.5));
        PdfRecorder pdf;
        {
            QPainter painter(&pdf);
            Graphics g(&painter, 600.0f, 600.0f, Graphics::Printing);
            g.TranslateTransform(0.013, 0.029);
            g.FillPath(Brush(kBlack), path);
        }
        const QPainterPath& text = pdf.engine.text;
        const QPainterPath& paths = pdf.engine.paths;
        const QTransform toDevice = QTransform::fromTranslate(0.013, 0.029) * QTransform::fromScale(600, 600);
        if (c.overlap) {
            EXPECT_EQ(pdf.engine.textItems, 0);
            EXPECT_EQ(paths.boundingRect(), toDevice.map(path.qt()).boundingRect());
            continue;
        }
        EXPECT_EQ(pdf.engine.textItems, int(c.codes.size()));
        EXPECT_EQ(paths.isEmpty(), !c.dot);
        // The text inks what the glyph outlines would.
        QPainterPath outlines;
        for (const GraphicsPath::PlacedGlyph& glyph : path.glyphs()) {
            GlyphOutlines::Glyph outline;
            ASSERT_TRUE(GlyphOutlines::Find(glyph.family, glyph.code, outline));
            outlines.addPath((glyph.toPage * toDevice).map(outline.outline));
        }
        auto ink = [](const QPainterPath& device) {
            QImage image = WhiteImage(1200, 1200);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(device, Qt::black);
            return image;
        };
        const QImage expected = ink(outlines), drawn = ink(text);
        int worst = 0;
        for (int y = 0; y < 1200; ++y)
            for (int x = 0; x < 1200; ++x)
                worst = std::max(worst, std::abs(qGray(expected.pixel(x, y)) - qGray(drawn.pixel(x, y))));
        EXPECT_LE(worst, 2) << int(c.codes[0]);
        int inked = 0;
        InkBox(drawn, &inked);
        EXPECT_GT(inked, 1000);
    }
}

// Thin lines along a row or column are filled as rectangles: they must ink
// the pixels the line stroker inks, whatever the ends, direction and zoom.
TEST(Graphics, ThinStraightLinesInkWhatTheStrokerInks)
{
    std::srand(7);
    std::vector<std::pair<PointF, PointF>> lines;
    for (int i = 0; i < 200; ++i) {
        const float x1 = 0.1f + float(std::rand() % 10000) / 5000.0f, x2 = 0.1f + float(std::rand() % 10000) / 5000.0f;
        const float y = 0.1f + float(std::rand() % 10000) / 5000.0f;
        lines.push_back(i % 2 ? std::pair{PointF(x1, y), PointF(x2, y)} : std::pair{PointF(y, x1), PointF(y, x2)});
    }
    // Ends on whole and half pixels, a line shorter than a pixel, and one
    // running out of the picture.
    for (float y : {0.5f, 0.5f + 0.5f / kDpi, 1.0f / kDpi}) {
        lines.push_back({PointF(0.25f, y), PointF(1.0f + 0.5f / kDpi, y)});
        lines.push_back({PointF(y, 1.0f + 0.5f / kDpi), PointF(y, 0.25f)});
    }
    lines.push_back({PointF(0.5f, 0.5f), PointF(0.5f + 0.3f / kDpi, 0.5f)});
    lines.push_back({PointF(-0.5f, 1.5f), PointF(3.5f, 1.5f)});
    for (float scale : {1.0f, 1.37f, 0.5f}) {
        for (const auto& line : lines) {
            const PointF a = line.first, b = line.second;
            auto draw = [&](bool asLine) {
                return Paint([&](Graphics& g) {
                    g.SetPageScale(scale);
                    g.TranslateTransform(0.0013, 0.0029);
                    g.SetClip({0.0f, 0.0f, 2.0f, 2.0f});
                    const Pen pen(0xFF336699, 0.0f);
                    if (asLine) {
                        g.DrawLine(pen, a, b);
                        return;
                    }
                    GraphicsPath path;
                    path.AddLine(a, b);
                    g.DrawPath(pen, path);
                }, 300, 300);
            };
            EXPECT_EQ(draw(true), draw(false)) << scale << " (" << a.x << ", " << a.y << ") (" << b.x << ", " << b.y << ")";
        }
    }
}
