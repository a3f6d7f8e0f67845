#pragma once
// A score view's window as score objects draw in it, are pointed at in it
// and redraw themselves: the document it shows, whether it draws to the
// screen, where its pages lie, and its cursor and focus.

#include "platform/Geometry.h"

#include <QtCore/qnamespace.h>
#include <QPoint>

class CBarEx;
class CTVQObj;
class CTunePage;
class ScoreDocument;

class ViewCanvasHook {
public:
    virtual ~ViewCanvasHook() = default;

    // The view's score document (null for none), and whether the view draws
    // to the screen rather than printing or previewing.
    virtual ScoreDocument* GetDocument() const { return nullptr; }
    virtual bool IsScreen() const { return true; }

    // Redraw an object's rectangle (grown by 0.1 inch).
    virtual void InvalidateObject(const CTVQObj*) {}

    virtual float GetZoom() const { return 1.0f; }
    // A page point (inches) in client pixels of the view, with zoom and scroll.
    virtual QPoint PageToDevice(PointF) const { return QPoint(); }
    virtual CTunePage* PageAtPoint(PointF) { return nullptr; }
    virtual CBarEx* BarAtPoint(PointF) { return nullptr; }
    // The first page showing in the view's window; null for none.
    virtual CTunePage* FirstVisiblePage() const { return nullptr; }

    virtual void SetCursor(Qt::CursorShape) {}
    // Gives the view the keyboard focus.
    virtual void SetFocus() {}
};
