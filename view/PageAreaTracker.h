#pragma once
// The move or resize drag of a page area: a drag of the view (ViewDragLoop)
// whose every mouse move and final left release step the area
// (CPageArea::DragTo) and repaint the view. A right press, any key but
// Escape (swallowed and ignored) or the loss of the mouse grab end it. There
// is no cancel: the area stays where the last step put it.

#include "platform/Geometry.h"
#include "view/ViewDragLoop.h"

#include <functional>

class CPageArea;
class QWidget;

class PageAreaTracker : public ViewDragLoop {
public:
    // Converts a point of the view widget to page inches (scroll included).
    using DeviceToPage = std::function<PointF(QPoint)>;

    // view: the widget that shows the pages; handle 0-8 as CPageArea::HitHandle.
    PageAreaTracker(QWidget* view, CPageArea* area, int handle, DeviceToPage toPage);

    // Starts at a page point; false (and nothing happens) while some widget
    // already holds the mouse grab.
    bool Start(PointF pagePoint);

private:
    void Step(QPoint devicePoint);

    QWidget* m_view;
    CPageArea* m_area;
    int m_handle;
    DeviceToPage m_toPage;
    PointF m_grabOffset;
};
