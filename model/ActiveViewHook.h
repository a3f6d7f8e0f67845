#pragma once
// The active score view and its selection, as score objects and the document
// reach them. The view installs itself when it becomes active; tests install
// fakes. With no active view nothing is redrawn or selected.

#include "platform/Geometry.h"
#include "platform/InPlaceEdit.h"

#include <QtCore/qnamespace.h>
#include <QPoint>

#include <memory>

class CTVQObj;
class CTunePage;
class CBarEx;
class CPageArea;
class ScoreDocument;
class PlaySequenceNotes;

// The active score view and its selection.
class ActiveViewHook {
public:
    virtual ~ActiveViewHook() = default;

    // Redraw an object's rectangle (grown by 0.1 inch), or a page rectangle.
    virtual void InvalidateObject(const CTVQObj*) {}
    virtual void InvalidateRect(const RectF&) {}

    virtual CTunePage* PageAtPoint(PointF) { return nullptr; }
    virtual CBarEx* BarAtPoint(PointF) { return nullptr; }
    // The first page showing in the view's window; null for none.
    virtual CTunePage* FirstVisiblePage() const { return nullptr; }

    virtual float GetZoom() const { return 1.0f; }
    virtual void SetZoom(float) {}
    virtual bool IsFitToWidth() const { return false; }
    virtual void SetFitToWidth(bool) {}
    virtual void Update() {}  // re-fit scroll sizes and repaint

    // Selection.
    virtual void SelectionAdd(CTVQObj*) {}
    virtual void SelectionRemove(CTVQObj*) {}
    virtual void SelectionClear() {}
    virtual CTVQObj* SelectionFirst() const { return nullptr; }
    virtual CPageArea* SelectionPageArea() const { return nullptr; }

    virtual void RefreshPlaySequence() {}
    // Rebuilds the view's play sequence from its document with no selection
    // and answers it (null when the view has none). The view must not pull
    // records from under a play that is running.
    virtual PlaySequenceNotes* RebuildPlaySequence() { return nullptr; }
    // A music area is going: the view forgets it when it is the area whose
    // note-value check the view switched on.
    virtual void ForgetValueCheckArea(const CTVQObj* /*area*/) {}

    // The view's score document (null for none), and whether the view draws
    // to the screen rather than printing or previewing.
    virtual ScoreDocument* GetDocument() const { return nullptr; }
    virtual bool IsScreen() const { return true; }
    virtual void SetCursor(Qt::CursorShape) {}

    // A page point (inches) in client pixels of the view, with zoom and scroll.
    virtual QPoint PageToDevice(PointF) const { return QPoint(); }
    // Gives the view the keyboard focus.
    virtual void SetFocus() {}
    // A new in-place edit control for a text area (owner) as a child of the
    // view: shown, with an empty rectangle, its text aligned as given
    // (InPlaceEdit::Alignment). Null when the view makes none.
    virtual std::unique_ptr<InPlaceEdit> CreateInPlaceEdit(CTVQObj* /*owner*/, int /*alignment*/) { return nullptr; }
    // Whether an edit control this view's CreateInPlaceEdit made still lives
    // in this view: a score shown in two windows has a view in each, and a
    // text area's control belongs to one of them.
    virtual bool HostsInPlaceEdit(const InPlaceEdit* /*edit*/) const { return true; }
    // Whether the view's document holds the object (on one of its pages).
    virtual bool ShowsObject(const CTVQObj* /*obj*/) const { return true; }
};

namespace Hooks {
ActiveViewHook* ActiveView();  // null while no score view is active
void SetActiveView(ActiveViewHook* view);
}  // namespace Hooks
