/*
 * Drives a page area's move or resize. Start records where inside the area the drag grabbed it,
 * and each step turns the mouse point into page inches and hands it, with that offset, to DragTo.
 */
#include "view/PageAreaTracker.h"

#include "model/PageArea.h"

#include <QWidget>

PageAreaTracker::PageAreaTracker(QWidget* view, CPageArea* area, int handle, DeviceToPage toPage)
    : ViewDragLoop(view, Keys::EscapeIgnored, [this](QPoint at) { Step(at); }), m_view(view), m_area(area),
      m_handle(handle), m_toPage(std::move(toPage))
{
}

bool PageAreaTracker::Start(PointF pagePoint)
{
    if (!m_area)
        return false;
    // The offset keeps the grabbed point under the mouse instead of the area's corner.
    m_grabOffset = PointF(pagePoint.x - m_area->m_rect.x, pagePoint.y - m_area->m_rect.y);
    return ViewDragLoop::Start();
}

void PageAreaTracker::Step(QPoint devicePoint)
{
    const PointF p = m_toPage(devicePoint);
    m_area->DragTo(m_handle, p.x, p.y, m_grabOffset);
    m_view->update();
}
