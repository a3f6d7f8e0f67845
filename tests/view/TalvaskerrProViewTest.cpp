// The score view on screen: the drawing transform with its centring, zoom
// and fit-to-width, scroll sizes, following the play position, the page
// lookups, redrawing an object, painting through the off-screen picture, the
// import after the first paint, activation and going away.

#include "ViewTestSupport.h"
#include "../model/AreaTestSupport.h"

#include "common/TestSupport.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "view/Selection.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

constexpr float kA4Width = CTalvaskerrProDoc::kA4Short;

// ---- Transform -------------------------------------------------------------

TEST_F(ViewTest, NarrowDocumentIsCentredAcrossAndShortOneDown)
{
    // Each case gives the window in pixels, the page count and zoom, and the expected offset of
    // the page origin in inches.
    struct Case {
        int width, height, pages;
        float zoom, tx, ty;
    };
    // At 96 pixels an inch, 1200 pixels is 12.5 inches. The 8.267-inch page is therefore offset
    // (12.5 - 8.267) / 2 = 2.1165 inches. At zoom 0.5 the window spans 25 inches, so two pages
    // totalling 23.384 inches also get (25 - 23.384) / 2 = 0.808 inches down.
    const Case cases[] = {
        {1200, 600, 1, 1.0f, (12.5f - kA4Width) * 0.5f, 0.0f},      // across only
        {1200, 1200, 2, 0.5f, (25.0f - kA4Width) * 0.5f, (25.0f - 2 * 11.692f) * 0.5f},  // zoomed out: both
        {600, 600, 1, 1.0f, 0.0f, 0.0f},                            // wider than the window: left edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.zoom);
        MakeDocument(c.pages);
        MakeView(c.width, c.height);
        view->m_fZoom = c.zoom;
        // The page point under the window's top-left pixel is the negated offset.
        const PointF origin = view->DeviceToPage(false, 0, 0);
        EXPECT_NEAR(origin.x, -c.tx, 1e-4);
        EXPECT_NEAR(origin.y, -c.ty, 1e-4);
        // The offset in pixels is truncated: 2.1165 times 96 is 203.18, giving 203.
        EXPECT_EQ(view->PageToDevice(false, false, 0.0f, 0.0f),
                  QPoint(int(c.tx * kDpi * c.zoom), int(c.ty * kDpi * c.zoom)));
        // Clicks come back to the pixel they were made at.
        for (QPoint p : {QPoint(0, 0), QPoint(317, 211), QPoint(c.width - 1, c.height - 1)}) {
            // Truncation in both directions can lose up to a pixel, so a round trip may land one
            // pixel off.
            const PointF page = view->DeviceToPage(false, p.x(), p.y());
            const QPoint back = view->PageToDevice(false, false, page.x, page.y);
            EXPECT_LE(std::abs(back.x() - p.x()), 1) << p.x();
            EXPECT_LE(std::abs(back.y() - p.y()), 1) << p.y();
        }
    }
}

TEST_F(ViewTest, ScrollingAndNoZoomFlagsOfTheConversions)
{
    MakeDocument(2);
    MakeView(600, 600);
    // 96 pixels is one inch down and 48 is half an inch across. The 600-pixel window is narrower
    // and shorter than the pages, so there is no centring offset.
    view->verticalScrollBar()->setValue(96);
    view->horizontalScrollBar()->setValue(48);
    EXPECT_EQ(view->DeviceToPage(false, 0, 0), PointF(0.5f, 1.0f));
    // A true first argument leaves out the scroll position.
    EXPECT_EQ(view->DeviceToPage(true, 0, 0), PointF(0.0f, 0.0f));
    EXPECT_EQ(view->PageToDevice(false, false, 0.5f, 1.0f), QPoint(0, 0));
    EXPECT_EQ(view->PageToDevice(true, false, 0.5f, 1.0f), QPoint(48, 96));

    view->m_fZoom = 2.0f;
    // A true second argument leaves out the zoom: 8.267 times 96 is 793.6, giving 793, and 2 times
    // 96 is 192. At zoom 2 the same point gives 1587 and 384.
    EXPECT_EQ(view->PageToDevice(true, true, kA4Width, 2.0f), QPoint(793, 192));  // as at zoom 1
    EXPECT_EQ(view->PageToDevice(true, false, kA4Width, 2.0f), QPoint(1587, 384));
    // At zoom 2 an inch is 192 pixels, so (1, 1, 2, 0.5) becomes (192, 192, 384, 96).
    EXPECT_EQ(view->PageToDeviceRect(RectF(1.0f, 1.0f, 2.0f, 0.5f), true, false), QRect(192, 192, 384, 96));
    const RectF back = view->DeviceToPageRect(QRect(192, 192, 384, 96), true);
    EXPECT_FLOAT_EQ(back.x, 1.0f);
    EXPECT_FLOAT_EQ(back.width, 2.0f);
    EXPECT_FLOAT_EQ(back.height, 0.5f);
}

// ---- Zoom, extent and scrolling ----------------------------------------------

TEST_F(ViewTest, FitToWidthClampsToHalfAndThreeTimes)
{
    struct Case {
        int width;
        float zoom;
    };
    // 960 pixels at 96 per inch over an A4 page's 8.267 inches.
    for (const Case& c : {Case{960, 1.20963f}, Case{100, 0.5f}, Case{5000, 3.0f}}) {
        // 960 / (96 × 8.267) is 1.20963. 100 pixels would give 0.126, raised to 0.5, and 5000
        // would give 6.3, lowered to 3.
        MakeDocument(1);
        MakeView(c.width, 400);
        view->m_bFitToWidth = true;
        view->Update();
        EXPECT_NEAR(view->m_fZoom, c.zoom, 1e-5) << c.width;
        // The page then fills the window's width.
        const QPoint left = view->PageToDevice(false, false, 0.0f, 0.0f);
        const QPoint right = view->PageToDevice(false, false, kA4Width, 0.0f);
        // Only the unclamped case makes the page span exactly the window.
        if (c.width == 960) {
            EXPECT_LE(std::abs(left.x()), 1);
            EXPECT_LE(std::abs(right.x() - 960), 1);
        }
    }

    // A window with no width keeps its zoom.
    view->resize(0, 400);
    QApplication::processEvents();
    EXPECT_EQ(view->m_fZoom, 3.0f);
}

TEST_F(ViewTest, WithoutPagesThereIsNoWidthToFitAndNothingToFind)
{
    // With no pages, fit-to-width has nothing to measure, so the stored zoom stays. The extents
    // are 0, there is no scroll range, and no page is found.
    MakeDocument(0);
    MakeView(600, 400);
    view->m_fZoom = 1.5f;
    view->m_bFitToWidth = true;
    view->Update();
    EXPECT_EQ(view->m_fZoom, 1.5f);
    EXPECT_EQ(view->m_fDocWidth, 0.0f);
    EXPECT_EQ(view->m_fDocHeight, 0.0f);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->FirstVisiblePage(), nullptr);
    EXPECT_EQ(view->PageAtPoint(PointF(1, 1)), nullptr);
}

TEST_F(ViewTest, ScrollSizesFollowExtentAndZoom)
{
    MakeDocument(2);
    MakeView(600, 600);
    // Two pages are 23.384 inches high. At 96 pixels an inch the extent is 793.6 by 2244.9,
    // truncated to 793 by 2244. The maximum is that size less the 600-pixel window.
    EXPECT_FLOAT_EQ(view->m_fDocWidth, kA4Width);
    EXPECT_FLOAT_EQ(view->m_fDocHeight, 2 * 11.692f);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 793 - 600);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 2244 - 600);

    // SetZoom alone is followed here by an explicit UpdateScrollSizes before the ranges are read.
    // At zoom 2 the sizes are 1587.3 and 4489.7, truncated.
    view->SetZoom(2.0f);
    view->UpdateScrollSizes();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 1587 - 600);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 4489 - 600);
}

TEST_F(ViewTest, StoredZoomsAreKeptToTheControlsRange)
{
    MakeDocument(1);
    MakeView(600, 400);
    // Values outside 0.5 to 3 are brought to the nearer end. Zero, NaN and infinity become 1
    // instead, although 1e30 becomes 3.
    const float cases[][2] = {{1.5f, 1.5f},
                              {0.1f, 0.5f},
                              {1e30f, 3.0f},
                              {0.0f, 1.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                              {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        view->SetZoom(c[0]);
        EXPECT_EQ(view->GetZoom(), c[1]) << c[0];
    }
}

TEST_F(ViewTest, PlayPositionStaysInTheUpperFourFifths)
{
    MakeDocument(2);
    MakeView(600, 500);
    QScrollBar* bar = view->verticalScrollBar();
    struct Step {
        float y;
        int scroll;
    };
    // 96 pixels an inch, a band of 100 pixels at the bottom.
    const Step steps[] = {{4.0f, 0}, {4.5f, 332}, {6.0f, 332}, {10.0f, 860}, {8.0f, 668}, {0.5f, 0}};
    for (const Step& s : steps) {
        view->ScrollToPlayPosition(s.y);
        EXPECT_EQ(bar->value(), s.scroll) << s.y;
    }
}

// ---- Page lookups --------------------------------------------------------------

TEST_F(ViewTest, PageAtPointIsHalfOpenOnTheInnerRectangle)
{
    MakeDocument(2);
    MakeView(600, 600);
    // The inner rectangle's left and top edges belong to the page; its right and bottom edges do
    // not.
    const RectF inner = Page(0)->GetInnerRect();
    EXPECT_EQ(view->PageAtPoint(PointF(inner.x, inner.y)), Page(0));
    EXPECT_EQ(view->PageAtPoint(PointF(inner.right(), 1.0f)), nullptr);
    EXPECT_EQ(view->PageAtPoint(PointF(1.0f, inner.bottom())), nullptr);
    EXPECT_EQ(view->PageAtPoint(PointF(0.2f, 1.0f)), nullptr);  // in the margin
    // The second page starts at 11.692 inches, so 12.5 inches down lies on it.
    EXPECT_EQ(view->PageAtPoint(PointF(1.0f, 12.5f)), Page(1));

    // With the view scrolled 12 inches, device (96, 48) is page point (1, 12.5).
    view->verticalScrollBar()->setValue(1152);  // 12 inches down
    EXPECT_EQ(view->PageAtDevicePoint(QPoint(96, 48)), Page(1));
}

TEST_F(ViewTest, FirstVisiblePageNeedsAStrictOverlap)
{
    MakeDocument(2);
    MakeView(600, 600);
    EXPECT_EQ(view->FirstVisiblePage(), Page(0));
    // The first page ends at 11.692 inches, 1122.4 pixels down.
    view->verticalScrollBar()->setValue(1122);
    EXPECT_EQ(view->FirstVisiblePage(), Page(0));
    view->verticalScrollBar()->setValue(1123);
    EXPECT_EQ(view->FirstVisiblePage(), Page(1));

    // A window with no height overlaps no page.
    view->resize(600, 0);
    QApplication::processEvents();
    EXPECT_EQ(view->FirstVisiblePage(), nullptr);
}

// ---- Redrawing -------------------------------------------------------------------

// Records the rectangles the viewport is asked to paint.
class PaintSpy : public QObject {
public:
    // Returning false lets each paint event go on to the viewport after it is recorded.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> rects;
};

TEST_F(ViewTest, AnEditRedrawsTheObjectGrownByATenthOfAnInch)
{
    MakeDocument(1);
    MakeView(1200, 600);
    auto* area = new CPageArea;
    area->m_rect = RectF(1.0f, 1.0f, 2.0f, 1.0f);
    Page(0)->AddChild(area, false);
    // Delivers the paint caused by adding the area before the spy starts recording.
    QApplication::processEvents();

    PaintSpy spy;
    view->viewport()->installEventFilter(&spy);
    view->InvalidateObject(area);
    QApplication::processEvents();
    // With a hint object only its own rectangle is redrawn, without the tenth-inch growth.
    view->OnUpdate(nullptr, 0, area);  // a hint object: its own rectangle only
    QApplication::processEvents();
    view->viewport()->removeEventFilter(&spy);

    // Centred 2.1165 inches across: (0.9 + 2.1165) x 96 = 289.6 ...
    ASSERT_EQ(spy.rects.size(), 2u);
    // The grown rectangle is (0.9, 0.9, 2.2, 1.2) inches. With the 2.1165-inch centring that is
    // 289.6 to 500.8 across and 86.4 to 201.6 down. QRect's corner points are inclusive, so the
    // right and bottom edges are one less than the truncated ends.
    EXPECT_EQ(spy.rects[0], QRect(QPoint(289, 86), QPoint(499, 200)));
    // The area itself spans 299.2 to 491.2 across and 96 to 192 down, so the inclusive corners are
    // 299, 96, 490 and 191.
    EXPECT_EQ(spy.rects[1], QRect(QPoint(299, 96), QPoint(490, 191)));
}

// ---- Painting --------------------------------------------------------------------

class ViewPaintTest : public ViewTest {
protected:
    // Two pages; a music area of two lines with notes on the first.
    void MakeScore()
    {
        // The build makes the music font; without it nothing here is drawn.
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        MakeDocument(2);
        auto* area = new CStaveArea;
        Page(0)->AddChild(area, false);
        area->SetRect(0.6f, 0.8f, 7.0f, 2.2f);
        area->InitLayout();
        // Each bar gets one to four notes, varied by line and bar, so the pictures do not repeat a
        // single pattern.
        for (int line = 0; line < area->GetStaveGroupCount(); ++line) {
            CStave* stave = area->GetStaveGroup(line)->GetStave(0);
            for (int b = 0; b < stave->GetBarCount(); ++b)
                AreaTest::AddNotes(stave->GetBar(b), 1 + (line + b) % 4);
        }
    }

    // The grab is converted to RGB32 so that its pixels compare directly against opaque colour
    // values.
    QImage Grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

constexpr QRgb kGrey = 0xFF646464;
constexpr QRgb kWhite = 0xFFFFFFFF;

TEST_F(ViewPaintTest, PagesOnGreyAtZoomsAndFitToWidth)
{
    MakeScore();
    MakeView(900, 700);
    struct Case {
        const char* name;
        float zoom;
        bool fit;
    };
    for (const Case& c : {Case{"view-zoom-100", 1.0f, false}, Case{"view-zoom-50", 0.5f, false},
                          Case{"view-fit-width", 1.0f, true}}) {
        SCOPED_TRACE(c.name);
        view->m_bFitToWidth = c.fit;
        view->SetZoom(c.zoom);
        // Update recomputes the zoom when fit-to-width is on, so the zoom is read back after it.
        view->Update();
        const QImage picture = Grab();
        TestSupport::SavePicture(picture, c.name);

        const float zoom = view->m_fZoom;
        // The sheet (0.1 inch inside the page) is white, the window round it grey.
        const QPoint sheetCorner = view->PageToDevice(false, false, 0.15f, 0.15f);
        const QPoint blank = view->PageToDevice(false, false, 4.0f, 6.0f);
        EXPECT_EQ(picture.pixel(blank), kWhite);
        EXPECT_NE(picture.pixel(sheetCorner), kGrey);
        // At zoom 1 a 900-pixel window leaves 0.554 inch, about 53 pixels, of grey on each side.
        // Only fit-to-width puts the page's edge near the window's edge, at zoom 900 / (96 ×
        // 8.267) = 1.134.
        if (view->PageToDevice(false, false, 0.0f, 0.0f).x() > 4) {
            EXPECT_EQ(picture.pixel(2, 2), kGrey);
        } else {
            EXPECT_NEAR(zoom, 900.0f / (96.0f * kA4Width), 1e-4);
        }
    }
    // Zoomed out, both pages show: the second page's sheet below the first.
    view->m_bFitToWidth = false;
    view->SetZoom(0.5f);
    view->Update();
    const QImage half = Grab();
    // At half zoom the second page is in view. 1.5 inches into it is its white sheet, while the
    // boundary between the pages falls in the grey outside both sheets.
    EXPECT_EQ(half.pixel(view->PageToDevice(false, false, 4.0f, 11.692f + 1.5f)), kWhite);
    EXPECT_EQ(half.pixel(view->PageToDevice(false, false, 4.0f, 11.692f)), kGrey);  // between the sheets
}

TEST_F(ViewPaintTest, APartialRepaintMatchesTheWholePicture)
{
    MakeScore();
    MakeView(700, 500);
    // Odd scroll offsets make the clip rectangles fall at unaligned page positions.
    view->verticalScrollBar()->setValue(37);
    view->horizontalScrollBar()->setValue(13);
    const QImage whole = Grab();

    for (const QRect clip : {QRect(137, 211, 300, 250), QRect(3, 5, 40, 30), QRect(0, 0, 700, 500)}) {
        // The image starts red, so any pixel OnDraw leaves unpainted shows up. Inside each clip
        // the result must equal the full grab; outside it, the corner pixel must still be red.
        QImage part(whole.size(), QImage::Format_RGB32);
        part.fill(Qt::red);
        QPainter painter(&part);
        view->OnDraw(painter, clip);
        painter.end();
        EXPECT_EQ(part.copy(clip), whole.copy(clip)) << clip.x() << "," << clip.y();
        if (!clip.contains(699, 499)) {
            EXPECT_EQ(part.pixel(699, 499), QColor(Qt::red).rgb());
        }
    }
}

TEST_F(ViewPaintTest, PalettePreviewDrawsBlue)
{
    MakeScore();
    MakeView(900, 700);
    CNoteEx preview(CNoteEx::Crotchet);
    preview.m_rect = RectF(3.0f, 5.0f, 0.12f, 0.5f);
    preview.m_nStavePosition = CNoteEx::B;
    view->m_pPreviewObject = &preview;
    const QImage picture = Grab();
    // The preview is a local object, so the view's pointer to it is cleared right after the grab.
    view->m_pPreviewObject = nullptr;
    EXPECT_EQ(preview.GetColour(), CTalvaskerrProView::kPreviewColour);

    // The blue ink is the preview's: inside its rectangle, its head on the
    // row of B (row 9 of the 20 in its height), and nowhere else.
    QRect blue;
    int blueCount = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qBlue(picture.pixel(x, y)) > 200 && qRed(picture.pixel(x, y)) < 100) {
                blue |= QRect(x, y, 1, 1);
                ++blueCount;
            }
    EXPECT_GT(blueCount, 10);
    const QRect spot = view->PageToDeviceRect(preview.GetRect(), false, false);
    EXPECT_TRUE(spot.adjusted(-2, -2, 2, 2).contains(blue)) << blue.x() << "," << blue.y();
    // Twenty rows spread over the 0.5-inch height leave 19 gaps, so row 9 lies 9 × 0.5 / 19 inch
    // below the top.
    const int rowB = view->PageToDevice(false, false, 3.0f, 5.0f + 9 * 0.5f / 19).y();
    EXPECT_LE(std::abs(blue.bottom() - rowB), 6);  // the head hangs from the stem down to B
}

// ---- Import after the first paint -----------------------------------------------

TEST_F(ViewTest, APendingImportIsReadOnceAfterThePaintByItsEnding)
{
    struct Import {
        QString path;
        CTalvaskerrProView::ImportKind kind;
    };
    std::vector<Import> imports;
    // Records each import instead of reading a file. The lambda captures the local list, which is
    // why the function is reset at the end of the test.
    CTalvaskerrProView::SetImportFunction(
        [&](CTalvaskerrProDoc&, const QString& path, CTalvaskerrProView::ImportKind kind) {
            imports.push_back({path, kind});
        });
    using Kind = CTalvaskerrProView::ImportKind;
    // Only the lowercase .tqa ending gives Version2; the uppercase TQA ending gives Bww, like
    // .bww.
    const Import cases[] = {{"/scores/tune.tqa", Kind::Version2},
                            {"/scores/TUNE.TQA", Kind::Bww},
                            {"/scores/tune.bww", Kind::Bww}};
    for (const Import& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        imports.clear();
        MakeDocument(1);
        MakeView(400, 300);
        view->OnActivateView(true, view.get(), view.get());
        auto* area = new CPageArea;
        area->m_rect = RectF(1, 1, 2, 1);
        Page(0)->AddChild(area, false);
        // A selection is made before the import so the test can show that the import empties it.
        area->SetSelected(true);
        ASSERT_FALSE(view->GetSelection()->IsEmpty());

        doc->m_strImportPath = c.path;
        // The paint clears the path at once, but the import only runs once processEvents delivers
        // it.
        view->viewport()->grab();
        EXPECT_TRUE(doc->m_strImportPath.isEmpty());
        QApplication::processEvents();
        ASSERT_EQ(imports.size(), 1u);
        EXPECT_EQ(imports[0].path, c.path);
        EXPECT_EQ(imports[0].kind, c.kind);
        EXPECT_TRUE(view->GetSelection()->IsEmpty());
        EXPECT_FALSE(area->IsSelected());

        // A second paint with the path already cleared brings no second import.
        view->viewport()->grab();
        QApplication::processEvents();
        EXPECT_EQ(imports.size(), 1u);
    }
    CTalvaskerrProView::SetImportFunction(nullptr);
}

// An imported tune's header texts are what the view shows, prints and saves:
// the in-place editors each area makes hold the area's own text.
TEST_F(ViewTest, AnImportedTuneShowsPrintsAndSavesItsTitles)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tune = dir.filePath(QStringLiteral("brave.bww"));
    {
        QFile file(tune);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Bagpipe Reader:1.0\r\n"
                   "\"Scotland the Brave\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n"
                   "\"March\",(Y,C,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n"
                   "\"Trad.\",(M,R,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n"
                   "& 2_4 I!'' LA_4 D_4 ! E_4 F_4 ! HA_4 F_4 ! D_4 C_4 !t\r\n"
                   "& B_4 LA_4 ! B_4 C_4 ! D_4 E_4 ! LA_4 LA_4 ''!I\r\n");
    }
    MakeDocument(1);
    MakeView(800, 1100);
    view->OnActivateView(true, view.get(), view.get());
    doc->m_strImportPath = tune;
    view->viewport()->grab();
    QApplication::processEvents();

    const auto texts = [](CTalvaskerrProDoc& d) {
        std::vector<CTextArea*> areas;
        // Collects the text areas among the first page's children, in child order.
        for (CTVQObj* child : d.GetPages().front()->GetChildren())
            if (auto* text = dynamic_cast<CTextArea*>(child))
                areas.push_back(text);
        return areas;
    };
    const std::string expected[] = {"Scotland the Brave", "March", "Trad."};  // heading, then left and right
    std::vector<CTextArea*> areas = texts(*doc);
    ASSERT_EQ(areas.size(), 3u);
    // This paint comes before each area's editor is checked.
    view->viewport()->grab();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(areas[size_t(i)]->GetEdit(), nullptr);
        EXPECT_EQ(areas[size_t(i)]->GetText().toStdString(), expected[i]);
    }

    // The view draws each title in its own rectangle: the dark ink of each
    // area's inner rectangle, in the view's own picture (its editors left
    // out), begins where the area's alignment puts it.
    QImage shown(view->viewport()->size(), QImage::Format_RGB32);
    {
        // The painter is closed at the end of the block before the image's pixels are read.
        QPainter painter(&shown);
        view->OnDraw(painter, shown.rect());
    }
    const auto inkIn = [&](const CTextArea* area) {
        // Each area's ink is the bounding box of the pixels darker than mid-grey within the device
        // rectangle of its inner rectangle. Points outside the image are skipped.
        const QRect box = view->PageToDeviceRect(area->GetInnerRect(), false, false);
        QRect ink;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        return std::make_pair(box, ink);
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i]);
        const auto [box, ink] = inkIn(areas[size_t(i)]);
        ASSERT_FALSE(ink.isEmpty());
        const int leftGap = ink.left() - box.left(), rightGap = box.right() - ink.right();
        // Alignment 0 should put the ink nearer the left edge, 1 within 4 pixels of centred, and
        // any other value nearer the right.
        switch (areas[size_t(i)]->m_nAlignment) {
        case 0: EXPECT_LT(leftGap, rightGap); break;
        case 1: EXPECT_LE(std::abs(leftGap - rightGap), 4); break;
        default: EXPECT_GT(leftGap, rightGap); break;
        }
    }

    const QString saved = dir.filePath(QStringLiteral("brave.tqb"));
    // Saving and reopening reads the texts from a fresh document, not from the one shown.
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    CTalvaskerrProDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(saved));
    areas = texts(reopened);
    ASSERT_EQ(areas.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(areas[size_t(i)]->m_strText.toStdString(), expected[i]);
}

// ---- Activation and going away ------------------------------------------------

TEST_F(ViewTest, FirstActivationAppliesTheStoredZoomOnce)
{
    struct Case {
        float stored;
        bool autoZoom;
        float zoom;
    };
    // 960 / (96 × 8.267) is about 1.2096, the zoom that fits the page to the window.
    const float fit = 960.0f / (96.0f * kA4Width);
    // A stored zoom of 1.5 is used as it is. A stored -1, or the frame's auto zoom, gives the
    // fitted zoom instead. A stored 7 is lowered to 3.
    for (const Case& c : {Case{1.5f, false, 1.5f}, Case{-1.0f, false, fit}, Case{1.5f, true, fit},
                          Case{7.0f, false, 3.0f}}) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.autoZoom ? " auto" : ""));
        MakeDocument(2);
        MakeView(960, 600);
        doc->m_nTempo = 92;
        doc->m_fStoredZoom = c.stored;
        doc->m_bApplyZoom = 1;
        frame.autoZoom = c.autoZoom;
        frame.calls.clear();
        frame.zoomDisplays.clear();

        view->OnActivateView(true, view.get(), view.get());
        EXPECT_EQ(Hooks::ActiveView(), view.get());
        EXPECT_NEAR(view->m_fZoom, c.zoom, 1e-5);
        // The status shows the zoom as a truncated percentage, e.g. 120 for 1.2096. The vertical
        // range uses the zoom now in effect.
        EXPECT_EQ(frame.zoomDisplays, std::vector<int>{int(c.zoom * 100.0f)});
        EXPECT_EQ(view->verticalScrollBar()->maximum(), int(96.0f * 2 * 11.692f * view->m_fZoom) - 600);
        EXPECT_EQ(frame.calls, (std::vector<std::string>{"stop", "bind"}));
        EXPECT_EQ(frame.boundSelection, view->GetSelection());
        EXPECT_EQ(frame.tempoText, "92 bpm");
        EXPECT_EQ(frame.tempoValue, 92);
        EXPECT_FALSE(view->m_bFirstActivation);

        // Later activations hand the view to the player again and keep the
        // zoom, which the status bar shows again.
        doc->m_fStoredZoom = 2.0f;
        doc->m_bApplyZoom = 1;
        frame.autoZoom = true;
        // Deactivating and activating again leaves the zoom alone, even with a new stored zoom and
        // auto zoom on. It adds two more player calls and one more zoom display.
        view->OnActivateView(false, nullptr, view.get());
        view->OnActivateView(true, view.get(), view.get());
        EXPECT_NEAR(view->m_fZoom, c.zoom, 1e-5);
        EXPECT_EQ(frame.zoomDisplays, (std::vector<int>(2, int(c.zoom * 100.0f))));
        EXPECT_EQ(frame.calls.size(), 4u);
    }
}

TEST_F(ViewTest, AViewGoingAwayStopsThePlayerBeforeLettingGo)
{
    MakeDocument(1);
    MakeView(400, 300);
    view->OnActivateView(true, view.get(), view.get());
    frame.calls.clear();
    // Destroying the view stops the player first, then unbinds the selection, and leaves no active
    // view.
    view.reset();
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"stop", "unbind"}));
    EXPECT_EQ(frame.boundSelection, nullptr);
    EXPECT_EQ(Hooks::ActiveView(), nullptr);
}

TEST_F(ViewTest, ContextMenuIsMenu119AtThePoint)
{
    MakeDocument(1);
    MakeView(400, 300);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 20), QPoint(110, 220));
    // Only the keyboard event opens a menu; the mouse one after it adds none. The popup is placed
    // at the event's global position (110, 220).
    QApplication::sendEvent(view->viewport(), &event);
    // The one a right click brings follows its press, which showed the menu.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(10, 20), QPoint(110, 220));
    QApplication::sendEvent(view->viewport(), &mouse);
    ASSERT_EQ(app.popups.size(), 1u);
    EXPECT_EQ(app.popups[0].menuId, 119);
    EXPECT_EQ(app.popups[0].x, 110);
    EXPECT_EQ(app.popups[0].y, 220);
    EXPECT_EQ(app.popups[0].target, view.get());
}

}  // namespace
