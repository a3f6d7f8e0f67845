#pragma once
// The move or resize drag of a page area, without a modal loop: the view
// grabs the mouse, every mouse move and the final left release step the area
// (CPageArea::DragTo) and repaint the view. A right press, any key but Escape
// (swallowed and ignored) or the loss of the mouse grab end it. There is no
// cancel: the area stays where the last step put it.

#include "platform/Geometry.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class CPageArea;
class QWidget;

class PageAreaTracker : public QObject {
public:
    // Converts a point of the view widget to page inches (scroll included).
    using DeviceToPage = std::function<PointF(QPoint)>;

    // view: the widget that shows the pages; handle 0-8 as CPageArea::HitHandle.
    PageAreaTracker(QWidget* view, CPageArea* area, int handle, DeviceToPage toPage);
    ~PageAreaTracker() override;

    // Starts at a page point; false (and nothing happens) while some widget
    // already holds the mouse grab.
    bool Start(PointF pagePoint);
    bool IsActive() const { return m_active; }
    // Called once when the drag ends, however it ends.
    void SetOnFinished(std::function<void()> onFinished) { m_onFinished = std::move(onFinished); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(QPoint devicePoint);
    void Finish();
    bool HasLostGrab() const;

    QPointer<QWidget> m_view;
    CPageArea* m_area;
    int m_handle;
    DeviceToPage m_toPage;
    PointF m_grabOffset;
    bool m_active = false;
    std::function<void()> m_onFinished;
};
