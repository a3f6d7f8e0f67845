// The page-area drag without a modal loop, driven by synthetic events.

#include "model/PageArea.h"
#include "model/TunePage.h"
#include "view/PageAreaTracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A shown widget whose pixels are hundredths of an inch.
class TrackerFixture : public testing::Test {
protected:
    // Each pixel of the shown 1000 by 1000 view maps to a hundredth of a page unit through the
    // converter in Track. The area starts at (2, 2), 3 wide and 1 high, which is well inside the
    // page's inner rectangle.
    void SetUp() override
    {
        view.resize(1000, 1000);
        view.show();
        page.SetRect(0, 0, 10, 10);  // inner rectangle 0.4 .. 9.6
        area = new CPageArea;
        area->m_rect = {2, 2, 3, 1};
        page.AddChild(area, false);
    }
    // The mouse grabber is global to the application, so a grab left by a failing test is released
    // here rather than seen by the next test's grabber checks.
    void TearDown() override
    {
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
    }

    // The converter divides by 100, so QPoint(325, 450) becomes (3.25, 4.5). The tracker is
    // returned by pointer so tests can still ask IsActive after the drag has ended; finished
    // counts the calls of the finish callback.
    std::unique_ptr<PageAreaTracker> Track(int handle, PointF start)
    {
        auto tracker = std::make_unique<PageAreaTracker>(
            &view, area, handle, [](QPoint p) { return PointF(p.x() / 100.0f, p.y() / 100.0f); });
        tracker->SetOnFinished([this] { ++finished; });
        EXPECT_TRUE(tracker->Start(start));
        return tracker;
    }

    // Moves report the left button as held, as during a drag. Presses and releases report only the
    // given button. sendEvent delivers at once, so each effect can be checked on the next line.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseMove ? Qt::LeftButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

    // Only the press is sent; no key release follows.
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
    }

    QWidget view;
    CTunePage page;
    CPageArea* area = nullptr;
    int finished = 0;
};
}  // namespace

// The start (2.25, 2.5) lies 0.25 and 0.5 inside the area's corner (2, 2). Every step subtracts
// that offset from the pointer: (3.25, 4.5) gives (3, 4), and the release at (5.25, 6.5) gives (5,
// 6).
TEST_F(TrackerFixture, MoveFollowsTheMouseIgnoresEscapeAndEndsAfterTheLastStep)
{
    auto tracker = Track(CPageArea::kMoveHandle, PointF(2.25f, 2.5f));
    EXPECT_EQ(QWidget::mouseGrabber(), &view);

    Mouse(QEvent::MouseMove, QPoint(325, 450));
    EXPECT_EQ(area->m_rect, RectF(3, 4, 3, 1));  // grab offset (0.25, 0.5) kept
    Key(Qt::Key_Escape);
    EXPECT_TRUE(tracker->IsActive());
    // (0.01, 0.01) less the offset is (-0.24, -0.49), which is raised to the inner rectangle's
    // corner at 0.4.
    Mouse(QEvent::MouseMove, QPoint(1, 1));  // kept inside the inner rectangle
    EXPECT_EQ(area->m_rect, RectF(0.4f, 0.4f, 3, 1));
    Mouse(QEvent::MouseButtonRelease, QPoint(525, 650), Qt::LeftButton);
    EXPECT_EQ(area->m_rect, RectF(5, 6, 3, 1));
    EXPECT_FALSE(tracker->IsActive());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Once the drag has ended, the view's moves no longer reach the area.
    Mouse(QEvent::MouseMove, QPoint(700, 700));  // over: the area stays
    EXPECT_EQ(area->m_rect, RectF(5, 6, 3, 1));
}

TEST_F(TrackerFixture, ResizeSteps)
{
    // (5, 3) is the lower-right corner of (2, 2, 3, 1). The move to (7, 4) gives width 7 - 2 = 5
    // and height 4 - 2 = 2, with the top-left corner fixed.
    auto tracker = Track(2, PointF(5, 3));
    Mouse(QEvent::MouseMove, QPoint(700, 400));
    EXPECT_EQ(area->m_rect, RectF(2, 2, 5, 2));
    // The pointer would give width 1 and height 0.1. The expected rectangle has width 2 and height
    // 0.2 instead.
    Mouse(QEvent::MouseButtonRelease, QPoint(300, 210), Qt::LeftButton);  // below the minimum
    EXPECT_EQ(area->m_rect, RectF(2, 2, 2, 0.2f));
    EXPECT_EQ(finished, 1);
}

// Each ending stops the drag once and leaves the area where the last move put it. The following
// release changes nothing.
TEST_F(TrackerFixture, RightButtonOtherKeysAndLostGrabEndWithoutAStep)
{
    enum Ending { RightButton, OtherKey, LostGrab };
    for (Ending ending : {RightButton, OtherKey, LostGrab}) {
        SCOPED_TRACE(int(ending));
        finished = 0;
        // The previous pass moved the area, so it is put back before each drag.
        area->m_rect = {2, 2, 3, 1};
        // The start is 0.01 inside the corner, so the move to (4.01, 4.01) places the area at (4,
        // 4).
        auto tracker = Track(CPageArea::kMoveHandle, PointF(2.01f, 2.01f));
        Mouse(QEvent::MouseMove, QPoint(401, 401));
        const RectF afterMove = area->m_rect;
        // Declared inside the loop, so each pass's grabbing widget is destroyed at the end of that
        // pass.
        QWidget other;
        switch (ending) {
        case RightButton:
            Mouse(QEvent::MouseButtonPress, QPoint(600, 600), Qt::RightButton);
            break;
        case OtherKey:
            Key(Qt::Key_A);
            break;
        case LostGrab:
            other.show();
            // The next move reaches the view while another widget holds the grab, and that ends
            // the drag.
            other.grabMouse();
            Mouse(QEvent::MouseMove, QPoint(600, 600));
            other.releaseMouse();
            break;
        }
        EXPECT_FALSE(tracker->IsActive());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(area->m_rect, afterMove);  // no cancel, no further step
        Mouse(QEvent::MouseButtonRelease, QPoint(700, 700), Qt::LeftButton);
        EXPECT_EQ(area->m_rect, afterMove);
    }
}

// Start refuses while another widget holds the mouse and leaves that grab untouched.
TEST_F(TrackerFixture, DoesNotStartWhileAnotherWidgetHoldsTheMouse)
{
    QWidget other;
    other.show();
    other.grabMouse();
    PageAreaTracker tracker(&view, area, 8, [](QPoint) { return PointF(); });
    EXPECT_FALSE(tracker.Start(PointF(2, 2)));
    EXPECT_FALSE(tracker.IsActive());
    EXPECT_EQ(QWidget::mouseGrabber(), &other);
    other.releaseMouse();
}
