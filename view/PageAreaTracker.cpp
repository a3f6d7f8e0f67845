#include "view/PageAreaTracker.h"

#include "model/PageArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

PageAreaTracker::PageAreaTracker(QWidget* view, CPageArea* area, int handle, DeviceToPage toPage)
    : m_view(view), m_area(area), m_handle(handle), m_toPage(std::move(toPage))
{
}

PageAreaTracker::~PageAreaTracker()
{
    if (m_active) {
        m_onFinished = nullptr;  // the owner is going away
        Finish();
    }
}

bool PageAreaTracker::Start(PointF pagePoint)
{
    if (m_active || !m_view || !m_area || QWidget::mouseGrabber())
        return false;
    m_view->grabMouse();
    m_grabOffset = PointF(pagePoint.x - m_area->m_rect.x, pagePoint.y - m_area->m_rect.y);
    m_active = true;
    qApp->installEventFilter(this);
    return true;
}

bool PageAreaTracker::HasLostGrab() const
{
    return !m_view || QWidget::mouseGrabber() != m_view;
}

bool PageAreaTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active)
        return false;
    if (HasLostGrab()) {
        Finish();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched != m_view)
            return false;
        Step(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (watched != m_view || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        Step(static_cast<QMouseEvent*>(event)->position().toPoint());
        Finish();
        return true;
    case QEvent::MouseButtonPress:
        if (watched != m_view || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        Finish();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            Finish();
        return true;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The window lost activation or the view went away: the grab is gone.
        if (watched == m_view || watched == m_view->window())
            Finish();
        return false;
    default:
        return false;
    }
}

void PageAreaTracker::Step(QPoint devicePoint)
{
    const PointF p = m_toPage(devicePoint);
    m_area->DragTo(m_handle, p.x, p.y, m_grabOffset);
    m_view->update();
}

void PageAreaTracker::Finish()
{
    if (!m_active)
        return;
    m_active = false;
    qApp->removeEventFilter(this);
    if (m_view && QWidget::mouseGrabber() == m_view)
        m_view->releaseMouse();
    if (m_onFinished)
        m_onFinished();
}
