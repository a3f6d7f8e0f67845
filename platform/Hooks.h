#pragma once
// The narrow hooks through which score objects, the document and playback
// reach the score view, its selection, the main frame and the application.
// The upper layers install their implementations at start-up; tests install
// fakes. With no active view nothing is redrawn or selected; the main frame
// and application hooks answer with do-nothing defaults until replaced.

#include "platform/Geometry.h"
#include "platform/InPlaceEdit.h"

#include <QPoint>
#include <QString>
#include <QtCore/qnamespace.h>

#include <memory>
#include <vector>

class CTVQObj;
class CTunePage;
class CBarEx;
class CNoteEx;
class CNoteBase;
class CPageArea;
class ScoreDocument;
class PlaySequenceNotes;
class CPlaySequence;
class CSelection;
class QPrinter;
class QWidget;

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

// The main frame's fields and state used below it.
class MainFrameHook {
public:
    virtual ~MainFrameHook() = default;
    virtual bool IsPlaying() const { return false; }
    virtual QString GetImportPath() const { return QString(); }
    // The pending import path, emptied as it is taken.
    virtual QString TakeImportPath() { return QString(); }
    virtual void SetZoomDisplay(int /*percent*/) {}
    virtual void UpdateAllViews() {}

    // For the score view that becomes active or goes away.
    virtual void OnStop() {}  // stops any playback
    // The player takes a view's play sequence and selection (null for none)
    // with the frame's current part choice.
    virtual void BindPlayer(CPlaySequence* /*sequence*/, CSelection* /*selection*/) {}
    // The tempo edit shows the text; the tempo slider moves to the value.
    virtual void SetTempoDisplay(const QString& /*text*/, int /*bpm*/) {}
    virtual bool IsAutoZoom() const { return false; }
    // Loop mode off: the frame's flag and, under the player's lock, the player's.
    virtual void TurnLoopOff() {}

    // Playback, always called on the frame's own thread through a posted
    // call: a note starts (on) or stops sounding, and a play has ended (the
    // play-position timer stops when it runs).
    virtual void OnNoteHighlight(CNoteEx* /*note*/, bool /*on*/) {}
    virtual void KillPlayTimer() {}

    // The palettes of movements as one combined list: the template of an
    // entry (null outside the list), and the combined index of the item
    // chosen in the gallery of an insert command, whose button then shows
    // the item (-1 for none).
    virtual CNoteBase* GetPaletteTemplate(int /*combinedIndex*/) const { return nullptr; }
    virtual int ChoosePaletteItem(int /*insertCommandId*/) { return -1; }
    // Playback starts again from the beginning of the selection.
    virtual void OnRewind() {}
    // The score views whose document holds the object, in window order.
    virtual std::vector<ActiveViewHook*> ViewsShowing(const CTVQObj* /*obj*/) const { return {}; }
    // The score views of a document, in window order.
    virtual std::vector<ActiveViewHook*> ViewsOf(const ScoreDocument* /*document*/) const { return {}; }
};

// The application's settings.
class AppHook {
public:
    virtual ~AppHook() = default;
    // 0 ask with the page-setup dialog, 1 landscape, 2 portrait.
    virtual int GetPaperPreference() const { return 0; }
    // A last-used folder setting ("UserTQB", "UserEXP", ...).
    virtual QString GetSettingsFolder(const QString& /*name*/) const { return QString(); }
    virtual void SetSettingsFolder(const QString& /*name*/, const QString& /*folder*/) {}
    virtual void WriteSettings() {}
    virtual void AddToRecentFileList(const QString& /*path*/) {}
    // The application's printer settings, which printing adjusts and keeps;
    // null when there are none.
    virtual QPrinter* GetPrinter() { return nullptr; }
    // Shows a popup menu resource at a screen point through the application's
    // context-menu manager; the target handles the chosen command.
    virtual void ShowPopupMenu(int /*menuId*/, int /*screenX*/, int /*screenY*/, QWidget* /*target*/) {}
};

namespace Hooks {
ActiveViewHook* ActiveView();  // null while no score view is active
void SetActiveView(ActiveViewHook* view);

MainFrameHook& MainFrame();
void SetMainFrame(MainFrameHook* frame);  // null restores the default

AppHook& App();
void SetApp(AppHook* app);  // null restores the default
}  // namespace Hooks
