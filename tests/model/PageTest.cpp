// Pages and page areas: drawing, handles, the drag geometry.

#include "FakeScoreDocument.h"
#include "common/FakeActiveView.h"
#include "common/TestSupport.h"

#include "model/GlobalFlags.h"
#include "model/PageArea.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// Render fills every image with this colour first, so a pixel that still has it was left untouched
// by Draw.
constexpr QRgb kBackground = 0xFF00FF00;  // what no drawing touches
// Tests count pixels of this colour to tell whether the margin hatching was drawn.
constexpr QRgb kHatch = 0xFF778899;

// Draws at 100 dpi, one inch = 100 pixels, on a green image.
QImage Render(const std::function<void(Graphics&)>& draw, int mode, int size = 320)
{
    // The image is square, so the default of 320 pixels covers 3.2 inches: the 3 inch page plus
    // room for its shadow.
    return TestSupport::Paint(size, size, 100, draw, mode, kBackground);
}

// QRect's right() and bottom() are inclusive, so QRect(16, 104, 8, 8) scans x 16..23 and y
// 104..111, which is 64 pixels.
int Count(const QImage& image, QRect area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Each field is compared with a tolerance of 1e-5 because the geometry comes from float arithmetic
// that exact equality would trip on.
void ExpectNear(const RectF& r, const RectF& expected)
{
    EXPECT_NEAR(r.x, expected.x, 1e-5f);
    EXPECT_NEAR(r.y, expected.y, 1e-5f);
    EXPECT_NEAR(r.width, expected.width, 1e-5f);
    EXPECT_NEAR(r.height, expected.height, 1e-5f);
}

// Restores the process-wide flags after a test.
struct FlagsScope {
    // The member initialisers read the flags when the scope is declared, so it must come before
    // any test changes them.
    bool locked = g_bTuneLocked, margins = g_bShowMargins;
    ~FlagsScope()
    {
        g_bTuneLocked = locked;
        g_bShowMargins = margins;
    }
};

// The page runs from (0, 0) to (size, size) in inches and keeps its default margins of 0.4.
std::unique_ptr<CTunePage> Page(float size = 3.0f)
{
    auto page = std::make_unique<CTunePage>();
    page->SetRect(0, 0, size, size);
    return page;
}

// The caller gets the raw pointer back so it can read and change the area after the page holds it.
CPageArea* AddArea(CTunePage& page, RectF r)
{
    auto* area = new CPageArea;
    area->m_rect = r;
    page.AddChild(area, false);
    return area;
}
}  // namespace

TEST(TunePage, ScreenDrawingShowsSheetShadowOutlineAndHatchedMargins)
{
    FlagsScope flags;
    g_bTuneLocked = false;
    g_bShowMargins = true;
    auto page = Page();  // margins 0.4, sheet 0.1 .. 2.9 inch
    const QImage image = Render([&](Graphics& g) { page->Draw(g, Graphics::Screen); }, Graphics::Screen);
    TestSupport::SavePicture(image, "page-screen");

    // At 100 dpi the sheet's 0.1 .. 2.9 inches are pixels 10 .. 290, so x 5 lies outside it.
    EXPECT_EQ(image.pixel(5, 150), kBackground);   // outside the sheet
    EXPECT_EQ(image.pixel(291, 150), 0xFF000000u);  // shadow right of the sheet
    EXPECT_EQ(image.pixel(150, 292), 0xFF000000u);  // and below it
    // With a 0.03 inch offset the shadow begins 3 pixels in, at x 13, so x 12 under the sheet is
    // still background; past the right edge it stops before x 294.
    EXPECT_EQ(image.pixel(12, 292), kBackground);   // the shadow is offset 0.03 inch
    EXPECT_EQ(image.pixel(294, 150), kBackground);
    EXPECT_EQ(image.pixel(150, 150), 0xFFFFFFFFu);  // inner rectangle: white
    // One 8 x 8 tile of the 20% hatch in the left margin band.
    EXPECT_EQ(Count(image, QRect(16, 104, 8, 8), kHatch), 13);
    // 13 hatched and 51 white pixels make up all 64, about 20% hatch.
    EXPECT_EQ(Count(image, QRect(16, 104, 8, 8), 0xFFFFFFFF), 51);
    // The square x and y 41..240 lies inside the 0.4 inch margin line at pixel 40, so no hatching
    // should reach it.
    EXPECT_EQ(Count(image, QRect(41, 41, 200, 200), kHatch), 0);

    g_bTuneLocked = true;
    // Locking hides the hatching but keeps the shadow.
    const QImage locked = Render([&](Graphics& g) { page->Draw(g, Graphics::Screen); }, Graphics::Screen);
    EXPECT_EQ(Count(locked, QRect(11, 11, 280, 280), kHatch), 0);
    EXPECT_EQ(locked.pixel(291, 150), 0xFF000000u);

    g_bTuneLocked = false;
    g_bShowMargins = false;
    const QImage plain = Render([&](Graphics& g) { page->Draw(g, Graphics::Screen); }, Graphics::Screen);
    EXPECT_EQ(Count(plain, QRect(11, 11, 280, 280), kHatch), 0);
    // The outline lies inside the sheet's edges (the hatching, drawn after
    // it, covers it when the margins show).
    EXPECT_EQ(plain.pixel(10, 150), 0xFF000000u);
    // The outline is one pixel wide, on the first and last pixels of the sheet (10 and 289), with
    // white at 11.
    EXPECT_EQ(plain.pixel(289, 150), 0xFF000000u);
    EXPECT_EQ(plain.pixel(150, 10), 0xFF000000u);
    EXPECT_EQ(plain.pixel(11, 150), 0xFFFFFFFFu);
}

TEST(TunePage, PreviewAndPrintingDrawOnlyTheAreas)
{
    FlagsScope flags;
    g_bTuneLocked = false;
    g_bShowMargins = true;
    auto page = Page();
    AddArea(*page, {1, 1, 1, 1});
    // Both modes must give the same picture: the area only, with no sheet, outline, shadow or
    // hatching.
    for (int mode : {int(Graphics::PrintPreview), int(Graphics::Printing)}) {
        const QImage image = Render([&](Graphics& g) { page->Draw(g, mode); }, mode);
        // The area at (1, 1, 1, 1) inch covers pixels 100 .. 199, so (150, 150) lies inside it.
        EXPECT_EQ(image.pixel(150, 150), 0xFFFFFFFFu);  // the area
        EXPECT_EQ(image.pixel(50, 50), kBackground);   // no sheet
        EXPECT_EQ(image.pixel(10, 150), kBackground);  // no outline
        EXPECT_EQ(image.pixel(291, 150), kBackground);  // no shadow
        EXPECT_EQ(Count(image, QRect(0, 0, 320, 320), kHatch), 0);
    }
}

TEST(TunePage, MovingAPageMovesItsAreasVertically)
{
    auto page = Page();
    // The third argument sets m_fMarginTop, as the check on 0.3 below shows.
    page->SetMargins(0.1f, 0.2f, 0.3f, 0.4f);
    CPageArea* area = AddArea(*page, {0.5f, 1.0f, 2.0f, 0.5f});
    // The page's top moves from 0 to 10, so the area's y goes from 1.0 to 11.0 and its x and size
    // stay.
    page->SetRect(0, 10, 3, 3);
    EXPECT_EQ(area->m_rect, RectF(0.5f, 11.0f, 2.0f, 0.5f));
    EXPECT_EQ(page->m_fMarginTop, 0.3f);  // margins stay
    // A new page starts with a left margin of 0.4 inch.
    EXPECT_EQ(CTunePage().m_fMarginLeft, 0.4f);
    EXPECT_EQ(CTunePage().GetChildClass(), RUNTIME_CLASS(CPageArea));
}

TEST(TunePage, AreasOffTheInnerRectangleAreBroughtInsideAsOneBlock)
{
    // A page of 6 x 4 inches with margins of 0.5: inner (0.5, 0.5, 5 x 3).
    struct Case {
        const char* name;
        RectF a, b;  // two areas, a above b
        // The expected rectangles once both areas are moved and scaled together as one block.
        RectF fittedA, fittedB;
    };
    // Worked cases: "below the bottom" overshoots the inner bottom of 3.5 by 1, so both areas move
    // up by 1. "above and left" moves right 0.5 and down 0.3. "too tall" scales y by 3/6 about the
    // top 0.5, so b's y is 0.5 + 3.5 * 0.5 = 2.25. "too wide" scales x by 5/8, so b's x is 0.5 + 4
    // * 0.625 = 3.
    const Case cases[] = {
        {"inside", {1, 1, 2, 1}, {1, 2.5f, 2, 0.5f}, {1, 1, 2, 1}, {1, 2.5f, 2, 0.5f}},
        {"below the bottom", {1, 2, 2, 1}, {1, 3.5f, 2, 1}, {1, 1, 2, 1}, {1, 2.5f, 2, 1}},
        {"above and left", {0, 0.2f, 2, 1}, {0.5f, 1.5f, 2, 1}, {0.5f, 0.5f, 2, 1}, {1, 1.8f, 2, 1}},
        // Six inches of areas in three inches: the block shrinks by half.
        {"too tall", {1, 0.5f, 2, 2}, {1, 4, 2, 2.5f}, {1, 0.5f, 2, 1}, {1, 2.25f, 2, 1.25f}},
        {"too wide", {0.5f, 1, 6, 1}, {4.5f, 2, 4, 1}, {0.5f, 1, 3.75f, 1}, {3, 2, 2.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_unique<CTunePage>();
        page->SetRect(0, 0, 6, 4);
        page->SetMargins(0.5f, 0.5f, 0.5f, 0.5f);
        CPageArea* a = AddArea(*page, c.a);
        CPageArea* b = AddArea(*page, c.b);
        // FitAreasInside reports true only when it had to change something, which here is every
        // case but "inside".
        EXPECT_EQ(page->FitAreasInside(), std::string(c.name) != "inside");
        ExpectNear(a->m_rect, c.fittedA);
        ExpectNear(b->m_rect, c.fittedB);
    }
}

TEST(PageArea, FrameAndHandlesFollowTheViewSelectionAndTheLock)
{
    auto page = Page();
    CPageArea* area = AddArea(*page, {1, 1, 1, 1});
    FakeScoreDocument doc;
    FakeActiveView view;
    view.document = &doc;
    ActiveViewScope scope(&view);
    auto draw = [&] { return Render([&](Graphics& g) { area->Draw(g, Graphics::Screen); }, Graphics::Screen); };
    // Covers x 100..200 and y 99..100, the top frame line of the area at 1 inch; that is 202
    // pixels.
    const QRect topEdge(100, 99, 101, 2);

    view.pageArea = area;
    area->SetSelected(true);
    QImage image = draw();
    TestSupport::SavePicture(image, "page-area-selected");
    const int blue = Count(image, topEdge, 0xFF0000FF);
    // Dashed means between 40 and 170 of the 202 pixels are blue.
    EXPECT_GT(blue, 40);  // dashed: a good part, not all of it
    EXPECT_LT(blue, 170);
    EXPECT_FLOAT_EQ(area->m_fFrameWidth, 0.02f);
    EXPECT_FLOAT_EQ(area->m_fHandleSize, 0.04f);
    // The four points are two corners and two edge midpoints of the area. With handles of 0.04
    // inch (4 pixels) each centre pixel falls inside one.
    for (QPoint centre : {QPoint(100, 100), QPoint(200, 200), QPoint(150, 100), QPoint(100, 150)})
        EXPECT_EQ(image.pixel(centre), 0xFF505050u) << centre.x() << "," << centre.y();

    area->SetSelected(false);  // still the selection's area (through a child): no handles
    image = draw();
    EXPECT_GT(Count(image, topEdge, 0xFF0000FF), 40);
    EXPECT_EQ(Count(image, QRect(95, 95, 110, 110), 0xFF505050), 0);

    // With no page area in the view, the frame turns light grey instead of blue.
    view.pageArea = nullptr;
    image = draw();
    EXPECT_EQ(Count(image, topEdge, 0xFF0000FF), 0);
    EXPECT_GT(Count(image, topEdge, 0xFFE6E6E6), 40);

    // Variant 0 locks the document, 1 draws for a non-screen view and 2 takes the document away.
    // Each one alone removes the grey frame, while the interior stays white.
    for (int variant = 0; variant < 3; ++variant) {
        doc.locked = variant == 0;
        view.screen = variant != 1;
        view.document = variant == 2 ? nullptr : &doc;
        image = draw();
        EXPECT_EQ(Count(image, QRect(95, 95, 110, 110), 0xFFE6E6E6), 0) << variant;
        EXPECT_EQ(image.pixel(150, 150), 0xFFFFFFFFu);
    }
}

TEST(PageArea, HandlesBandAndInterior)
{
    auto page = Page(8);
    CPageArea* area = AddArea(*page, {1, 1, 4, 2});
    area->m_fHandleSize = 0.04f;
    area->LayoutHandles();
    // The order of the handles: corners clockwise from top-left (0..3), then edge midpoints top,
    // right, bottom, left (4..7).
    const PointF centres[8] = {{1, 1}, {5, 1}, {5, 3}, {1, 3}, {3, 1}, {5, 2}, {3, 3}, {1, 2}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(area->m_handles[i], RectF(centres[i].x - 0.02f, centres[i].y - 0.02f, 0.04f, 0.04f));
        EXPECT_EQ(area->HitHandle(centres[i].x, centres[i].y), i);
    }
    // Index 8 means the frame band, which is about 0.04 inch wide inside the edges; -1 means
    // neither a handle nor the band.
    EXPECT_EQ(area->HitHandle(1.02f, 1.5f), 8);   // 0.02 inside the left edge
    EXPECT_EQ(area->HitHandle(1.05f, 1.5f), -1);  // 0.05 inside: content
    EXPECT_EQ(area->HitHandle(2.0f, 2.99f), 8);
    // Points on the right and bottom edges count as outside.
    EXPECT_EQ(area->HitHandle(5.0f, 1.5f), -1);  // exactly on the right edge: outside
    EXPECT_EQ(area->HitHandle(2.0f, 3.0f), -1);  // exactly on the bottom edge
    EXPECT_EQ(area->HitHandle(0.5f, 1.5f), -1);
    EXPECT_TRUE(area->IsSelectable() && area->HasResizeHandles());
    EXPECT_EQ(area->m_fMarginLeft, 0.04f);
    EXPECT_EQ(area->m_fMarginTop, 0.0f);
}

TEST(PageArea, CursorsOnlyWhileTheDocumentCanBeEdited)
{
    CPageArea area;
    area.SetHandleCursor(0);  // no view: nothing to do
    FakeScoreDocument doc;
    FakeActiveView view;
    ActiveViewScope scope(&view);
    area.SetHandleCursor(0);  // no score document
    view.document = &doc;
    // Eleven calls from -1 to 9 give nine cursors, matching handles 0..8: diagonal at the corners,
    // vertical or horizontal at the edges, and the move cursor for 8.
    for (int handle = -1; handle <= 9; ++handle)
        area.SetHandleCursor(handle);
    EXPECT_EQ(view.cursors, (std::vector<Qt::CursorShape>{
                                Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeHorCursor,
                                Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeAllCursor}));
    doc.locked = true;
    // Once the document is locked, no cursor is set.
    area.SetHandleCursor(8);
    EXPECT_EQ(view.cursors.size(), 9u);
}

TEST(PageArea, ResizeKeepsTheOppositeEdgesAndTheMinimum)
{
    auto page = Page(10);  // inner rectangle 0.4 .. 9.6
    struct Case {
        RectF start;
        int handle;
        PointF to;
        RectF expected;
    };
    // Worked example for the first case: the bottom-right (5, 3) stays. Dragging the top-left to
    // (6, 4) is clamped to the minimum 2 x 0.2, so x = 5 - 2 = 3 and y = 3 - 0.2 = 2.8. Where the
    // width is already below 2, that width becomes the minimum, but never below 0.
    const Case cases[] = {
        // Top-left dragged past the bottom-right: minimum size, bottom-right fixed.
        {{2, 2, 3, 1}, 0, {6, 4}, {3, 2.8f, 2, 0.2f}},
        {{2, 2, 3, 1}, 2, {6, 4}, {2, 2, 4, 2}},
        {{2, 2, 3, 1}, 1, {4, 1}, {2, 1, 2, 2}},
        {{2, 2, 3, 1}, 3, {1, 3.5f}, {1, 2, 4, 1.5f}},
        {{2, 2, 3, 1}, 4, {9, 2.5f}, {2, 2.5f, 3, 0.5f}},
        {{2, 2, 3, 1}, 6, {0, 2.1f}, {2, 2, 3, 0.2f}},
        // An area below the minimum width may grow but not shrink further.
        {{2, 2, 1.5f, 1}, 5, {4, 0}, {2, 2, 2, 1}},
        {{2, 2, 1.5f, 1}, 5, {2.5f, 0}, {2, 2, 1.5f, 1}},
        {{2, 2, 1.5f, 1}, 7, {3, 0}, {2, 2, 1.5f, 1}},
        // The point is kept inside the page's inner rectangle.
        {{2, 2, 3, 1}, 7, {-5, 0}, {0.4f, 2, 4.6f, 1}},
        {{2, 2, 3, 1}, 2, {20, 20}, {2, 2, 7.6f, 7.6f}},
        // A degenerate area never gets a negative minimum.
        {{2, 2, -1, -1}, 5, {1, 0}, {2, 2, 0, 0}},
        {{2, 2, -1, -1}, 6, {0, 3}, {2, 2, 0, 1}},
        // Not a resize handle: unchanged.
        {{2, 2, 3, 1}, 8, {0, 0}, {2, 2, 3, 1}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << t.handle << " to " << t.to.x << "," << t.to.y);
        CPageArea* area = AddArea(*page, t.start);
        ExpectNear(area->ComputeResizedRect(t.handle, t.to.x, t.to.y), t.expected);
        // The area is removed after each case so the next one starts alone on the page.
        page->RemoveChild(area, true);
    }
}

TEST(PageArea, MoveKeepsTheAreaOnThePageAndStepsThroughTheResizingProtocol)
{
    auto page = Page(10);  // inner rectangle 0.4 .. 9.6
    CPageArea* area = AddArea(*page, {2, 2, 3, 1});
    const PointF grab(0.5f, 0.25f);
    // The top-left is the point less the grab offset: (4.5 - 0.5, 5.25 - 0.25) = (4, 5).
    ExpectNear(area->ComputeMovedRect(4.5f, 5.25f, grab), RectF(4, 5, 3, 1));
    ExpectNear(area->ComputeMovedRect(0.0f, 0.0f, grab), RectF(0.4f, 0.4f, 3, 1));
    // Clamped so the right and bottom stay on the inner rectangle: 9.6 - 3 = 6.6 and 9.6 - 1 =
    // 8.6.
    ExpectNear(area->ComputeMovedRect(20.0f, 20.0f, grab), RectF(6.6f, 8.6f, 3, 1));

    // Wider than the inner rectangle: right edge on the inner right.
    area->m_rect = {1, 1, 12, 1};
    const RectF wide = area->ComputeMovedRect(3.0f, 3.0f, PointF(0, 0));
    EXPECT_FLOAT_EQ(wide.right(), 9.6f);
    EXPECT_LT(wide.x, 0.4f);

    area->m_rect = {2, 2, 3, 1};
    area->DragTo(CPageArea::kMoveHandle, 4.5f, 5.25f, grab);
    ExpectNear(area->m_rect, RectF(4, 5, 3, 1));
    // Handle 2 resizes instead of moving: the bottom-right goes to (8, 7) from the top-left (4,
    // 5), so the size becomes 4 x 2 and grab plays no part.
    area->DragTo(2, 8.0f, 7.0f, grab);
    ExpectNear(area->m_rect, RectF(4, 5, 4, 2));
}

TEST(PageArea, CloneKeepsTheSizeLimitsOnly)
{
    CPageArea area;
    area.m_rect = {1, 2, 3, 4};
    area.m_fMinWidth = 0.2f;
    area.m_fMinHeight = 1.5f;
    area.m_fFrameWidth = 0.02f;
    area.AddChild(new CTVQObj, false);
    // The copy keeps the class, minimum sizes and frame width, but has an empty rectangle and no
    // children.
    std::unique_ptr<CPageArea> copy = area.Clone();
    EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CPageArea));
    EXPECT_EQ(copy->m_rect, RectF());
    EXPECT_EQ(copy->GetChildCount(), 0);
    EXPECT_EQ(copy->m_fMinWidth, 0.2f);
    EXPECT_EQ(copy->m_fMinHeight, 1.5f);
    EXPECT_EQ(copy->m_fFrameWidth, 0.02f);
}
