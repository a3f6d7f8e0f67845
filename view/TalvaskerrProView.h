#pragma once
// The score view: one window on a score document that shows its pages one
// under another at the view's zoom, drawn page by page through an off-screen
// picture. It converts between client pixels and page inches (a document
// narrower or shorter than the window is centred in it), fits its scroll
// range to the pages, follows the play position, prints and previews one
// tune page per printed page, and owns the selection. While it is the active
// view, score objects reach it through the active-view hook, concern by
// concern: to redraw themselves, to join or leave the selection, and so on.
//
// Mouse and keyboard editing and the edit commands build on this class; the
// main frame creates it, routes commands to it and activates it.

#include "document/CommandIds.h"
#include "document/TalvaskerrProDoc.h"
#include "model/ScoreViewHook.h"
#include "platform/CommandTarget.h"
#include "platform/Graphics.h"
#include "view/PrintInfo.h"

#include <QAbstractScrollArea>
#include <QString>

#include <functional>
#include <memory>

class CBarEx;
class CNoteBase;
class CPlaySequence;
class CRepeatTiming;
class CSelection;
class CStaveArea;
class CTVQObj;
class CTunePage;
class QPainter;
class QPrinter;
struct ClassInfo;
class Serializable;

class CTalvaskerrProView : public QAbstractScrollArea, public ScoreViewHook, public CommandTarget {
public:
    static constexpr Argb kBackground = 0xFF646464;
    static constexpr Argb kPreviewColour = 0xFF0000FF;
    static constexpr float kMinZoom = 0.5f;
    static constexpr float kMaxZoom = 3.0f;
    // Printing leaves this band of the sheet's edge out.
    static constexpr float kPrintInset = 0.105f;

    // Reading an imported file into the document: a version-2 score or a
    // Bagpipe Music Writer file. Set by the layer that provides the readers.
    enum class ImportKind { Version2, Bww };
    using ImportFunction = std::function<void(CTalvaskerrProDoc&, const QString& path, ImportKind)>;
    static void SetImportFunction(ImportFunction import);

    explicit CTalvaskerrProView(CTalvaskerrProDoc* document, QWidget* parent = nullptr);
    ~CTalvaskerrProView() override;

    CTalvaskerrProDoc* GetDocument() const override { return m_pDocument; }

    // ---- Life cycle (called by the frame) ----
    void OnInitialUpdate();
    // Refits extent, zoom and scroll sizes; redraws the hint object's
    // rectangle when it is a score object, else the whole window.
    void OnUpdate(CTalvaskerrProView* sender, int hint, const Serializable* hintObject);
    void OnActivateView(bool activate, CTalvaskerrProView* activated, CTalvaskerrProView* deactivated);

    // ---- Coordinates: client pixels and page inches ----
    // noScroll: the client point is taken as a point of the scrolled
    // document picture (the scroll position is not added or subtracted).
    PointF DeviceToPage(bool noScroll, int x, int y) const;
    // noZoom: as at zoom 1 (the centring still follows the zoom).
    QPoint PageToDevice(bool noScroll, bool noZoom, float x, float y) const;
    RectF DeviceToPageRect(const QRect& client, bool noScroll) const;
    QRect PageToDeviceRect(const RectF& page, bool noScroll, bool noZoom) const;

    CTunePage* PageAtPoint(PointF page) override;
    CTunePage* PageAtDevicePoint(QPoint client);
    CTunePage* FirstVisiblePage() const override;

    // ---- Zoom and scrolling ----
    void CalcExtent();
    void UpdateScrollSizes();
    void ZoomToFitWidth();
    void ScrollToPlayPosition(float y);
    // Screen resolution in pixels per inch; 0 takes the screen's own.
    void SetResolution(float dpiX, float dpiY);
    float GetDpiX() const;
    float GetDpiY() const;

    // ---- Drawing ----
    // Paints the clip (client pixels) of the window through an off-screen
    // picture in one transfer.
    void OnDraw(QPainter& painter, const QRect& clip);
    // Reads a pending import into the document and clears the selection.
    void ImportFile(const QString& path);

    // ---- Printing ----
    bool OnPreparePrinting(PrintInfo& info);
    bool DoPreparePrinting(PrintInfo& info);
    // The printer's document name, and where its pages go when they go to a
    // file: the score's name with ".pdf", beside the score.
    void ProposePrintFile(QPrinter& printer) const;
    void OnBeginPrinting(QPrinter& printer, PrintInfo& info);
    void OnPrint(QPainter& painter, PrintInfo& info);
    void OnEndPrinting(PrintInfo& info);
    // Print (with the print dialog), Quick Print (without), Print Preview.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Prints the chosen range onto a printer, one tune page per sheet; false
    // when the printer cannot be started.
    bool PrintPages(QPrinter& printer, PrintInfo& info);

    void OnContextMenu(QPoint screen);

    // ---- Clipboard commands ----
    // Cut copies the selection, deletes it and marks the document modified;
    // Paste goes into the first selected object, else the first visible page.
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    bool CanEditCut() const;
    bool CanEditCopy() const;
    // The selection is the document's only page, which neither Delete nor
    // Cut takes (the Delete key still may, after asking).
    bool IsOnlyPageSelected() const;
    bool CanEditPaste() const;

    // ---- Edit commands ----
    // Each acts on the selection and does nothing when its own test fails;
    // the Can... rules give the commands' enabled state.
    void OnProperties();
    // Also the Delete key, which does not ask the enable rule first.
    void OnEditDelete();
    void OnAutoOrganise();
    void OnBringToFront();
    void OnSendToBack();
    void OnJustifyLeft();
    void OnJustifyRight();
    void OnJustifyCentre();
    void OnCheckValues();
    void OnGroup();
    void OnUngroup();
    void OnToggleDot();
    void OnToggleCut();
    void OnToggleTie();
    void OnInsertBar();
    void OnInsertRepeats();
    void OnDeleteRepeats();
    bool CanProperties() const;
    bool CanEditDelete() const;
    bool CanAutoOrganise() const;
    bool CanChangeLayer() const;
    bool CanJustify() const;
    bool CanCheckValues() const;
    bool CanGroup() const;
    bool CanUngroup() const;
    bool CanToggleDotCut() const;
    bool CanToggleTie() const;
    bool CanInsertBar() const;
    bool CanInsertRepeats() const;
    bool CanDeleteRepeats() const;
    // Every edit that changes the music calls this first: a running or
    // paused play stops, the notes lose their highlight, and the play
    // sequence lets go of its records, so that none outlives its note.
    void StopPlayForEdit();
    // The selected bars' column leaves its line, with any repeat ending
    // begun at one of its bars.
    void DeleteSelectedBar();
    // The first selected bar when the selection is one bar, or bars of one
    // column (a deleted column leaves the next one's bar selected in every
    // part): they stand for their column. Else null.
    CBarEx* SelectedColumn() const;
    // Every bar of the area checks its note values against the document's
    // check flag and redraws; nothing without an area.
    void ApplyValueCheck(CStaveArea* area);

    // ---- Active-view services ----
    void InvalidateObject(const CTVQObj* obj) override;
    void InvalidateRect(const RectF& page);
    float GetZoom() const override { return m_fZoom; }
    void SetZoom(float zoom) override;
    void SetFitToWidth(bool fit) override { m_bFitToWidth = fit; }
    void Update() override { OnUpdate(nullptr, 0, nullptr); }
    void SelectionAdd(CTVQObj* obj) override;
    void SelectionRemove(CTVQObj* obj) override;
    void SelectionClear() override;
    CTVQObj* SelectionFirst() const override;
    CPageArea* SelectionPageArea() const override;
    void ForgetValueCheckArea(const CTVQObj* area) override;
    // Rebuild the play sequence without a selection, stopping a play first
    // so that no record goes from under it.
    void RefreshPlaySequence();
    PlaySequenceNotes* RebuildPlaySequence() override;
    CPlaySequence* GetPlaySequence() const { return m_pPlaySequence; }
    bool IsScreen() const override { return m_bScreen; }
    void SetCursor(Qt::CursorShape shape) override;
    QPoint PageToDevice(PointF page) const override { return PageToDevice(false, false, page.x, page.y); }
    void SetFocus() override { setFocus(); }
    std::unique_ptr<InPlaceEdit> CreateInPlaceEdit(CTVQObj* owner, int alignment) override;
    bool HostsInPlaceEdit(const InPlaceEdit* edit) const override;
    // The object lies on a page of the view's document.
    bool ShowsObject(const CTVQObj* obj) const override;

    CSelection* GetSelection() const { return m_pSelection; }

    // ---- Mouse and keyboard editing (client points of the viewport) ----
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client);
    void OnLButtonUp(QPoint client);
    void OnRButtonDown(QPoint client);
    // False for a key the view does not edit with.
    bool OnKeyDown(int key);
    // Shows the palette preview or sets the editing cursor; false when the
    // default cursor applies.
    bool OnSetCursor(QPoint client);
    bool UpdateInsertPreview(PointF page);
    // The preview goes (its place is redrawn); nothing is inserted until the
    // pointer shows a new one.
    void ClearInsertPreview();
    // A mouse button went down on a child control of the view (a text area's
    // edit control) at a client point of the view: the left button selects
    // the object under it, the right one acts as on the view itself.
    void OnParentNotify(Qt::MouseButton button, QPoint client);
    CBarEx* BarAtPoint(PointF page) override;
    void InsertNewArea(CTunePage* page, QPoint client);
    // Arm an area class or a palette item for the next click; arming the
    // armed area class again puts it down.
    void ArmArea(const ClassInfo* cls);
    // Puts the armed area class down (Escape).
    void DisarmArea();
    void ArmPaletteItem(int commandId);
    // A mouse drag is running.
    bool IsDragging() const;

    CStaveArea* m_pValueCheckArea = nullptr;
    float m_fZoom = 1.0f;
    float m_fDocWidth = 0.0f;
    float m_fDocHeight = 0.0f;
    bool m_bFitToWidth = false;
    CNoteBase* m_pPreviewObject = nullptr;  // a palette's, not owned
    CBarEx* m_pPreviewBar = nullptr;
    CPlaySequence* m_pPlaySequence = nullptr;
    bool m_bScreen = true;
    bool m_bFirstActivation = true;
    bool m_bBarClicked = false;
    const ClassInfo* m_pArmedAreaClass = nullptr;
    int m_nArmedPaletteItem = -1;
    CSelection* m_pSelection = nullptr;  // owned

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The centring translation (inches) of the drawing transform.
    PointF CentringOffset() const;
    QPoint ScrollPosition() const;
    // Draws the pages seen through a page clip onto a surface whose device
    // origin lies at a point of the scrolled document picture.
    void DrawPages(Graphics& g, const RectF& clip, QPoint deviceOrigin);
    void DrawPreviewObject(Graphics& g);
    void CreateTextEditControls();
    // The text areas' edit controls follow the pages on the screen.
    void PlaceTextEditControls();
    void RunPrintJob(PrintInfo& info);
    // After a job: a job that did not start is reported; the settings of
    // one that printed become the application's.
    void FinishPrintJob(const QPrinter& job, bool started);
    CTVQObj* PasteTarget() const;
    void RegisterEditCommands();
    void Justify(int alignment);
    // Takes away the repeat ending that begins at the bar, if any.
    void DeleteRepeatsOf(CBarEx* bar);
    void RegisterEditingCommands();
    bool CanArmInsertion() const;
    void MarkModified();
    // The drags; each ends through its finishing step. Those that edit start
    // from the client point pressed and mark the score modified when the
    // pointer moved from it.
    void TrackRubberBand(QPoint client, std::function<void(const RectF&)> done);
    void TrackMoveSelection(QPoint client, PointF p, CTVQObj* obj);
    void TrackBarWidth(QPoint client, CBarEx* bar);
    void TrackRepeatHandle(QPoint client, CRepeatTiming* ending, int handle);
    void AfterRubberBand(const RectF& band, CTunePage* page);
    // The cursor and the preview follow the pointer (what a cursor update
    // does); the default cursor where neither applies.
    void UpdatePointer(QPoint client);
    void StartDrag(std::unique_ptr<QObject> drag);

    CTalvaskerrProDoc* m_pDocument;
    float m_fDpiX = 0.0f;
    float m_fDpiY = 0.0f;
    std::unique_ptr<QObject> m_pDrag;  // the running or last mouse drag
};
