// The score view's mouse and keyboard editing: the left-click dispatcher,
// the drags (rubber band, moving the selection, bar width, repeat-ending
// handle, page-area move and resize), inserting areas and palette items, the
// cursor shapes, the right button and the single editing keys.

#include "document/MainFrameHook.h"
#include "view/TalvaskerrProView.h"

#include "model/AbbreviationArea.h"
#include "model/BarEx.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/PaletteHook.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "playback/PlayerHook.h"
#include "view/EditRepeatMarker.h"
#include "view/EditTieValue.h"
#include "view/PageAreaTracker.h"
#include "view/Selection.h"
#include "view/ViewDragLoop.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace {
// Bars of a new abbreviation area per inch of its inner width.
constexpr float kAbbreviationBarsPerInch = 0.6f;

bool IsExactly(const CTVQObj* obj, const ClassInfo* cls)
{
    return obj && obj->GetRuntimeClass() == cls;
}

// The object when it is exactly a bar, else its parent when that one is.
CBarEx* BarOf(CTVQObj* obj)
{
    if (IsExactly(obj, RUNTIME_CLASS(CBarEx)))
        return static_cast<CBarEx*>(obj);
    if (obj && IsExactly(obj->GetParent(), RUNTIME_CLASS(CBarEx)))
        return static_cast<CBarEx*>(obj->GetParent());
    return nullptr;
}

// The music area that is the object or holds it.
CStaveArea* MusicAreaOf(CTVQObj* obj)
{
    if (!obj)
        return nullptr;
    if (obj->IsKindOf(RUNTIME_CLASS(CStaveArea)))
        return static_cast<CStaveArea*>(obj);
    return obj->FindAncestor<CStaveArea>();
}

// The topmost area of the page at a point, or null.
CTVQObj* AreaAt(const CTunePage& page, PointF p)
{
    const auto& areas = page.GetChildren();
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if ((*it)->m_rect.contains(p.x, p.y))
            return *it;
    return nullptr;
}

// The note lies whole under an area drawn above its own.
bool IsHiddenByAreaAbove(const CTunePage& page, CTVQObj* note)
{
    const CPageArea* own = note->FindAncestor<CPageArea>();
    const auto& areas = page.GetChildren();
    auto it = std::find(areas.begin(), areas.end(), own);
    if (it == areas.end())
        return false;
    return std::any_of(it + 1, areas.end(), [note](const CTVQObj* above) {
        const RectF r = above->m_rect;
        return note->IsInsideRect(r.x, r.y, r.width, r.height);
    });
}

// A bar in the first ("Written") stave of an abbreviation area's line.
bool IsInWrittenStave(const CBarEx* bar)
{
    const auto* stave = bar->GetParent();
    if (!stave || !bar->FindAncestor<CAbbreviationArea>())
        return false;
    const auto* line = stave->GetParent();
    return line && line->GetChild(0) == stave;
}
}  // namespace

void CTalvaskerrProView::RegisterEditingCommands()
{
    OnCommand(ID_INSERT_TEXT, [this] { ArmArea(RUNTIME_CLASS(CTextArea)); });
    OnCommand(ID_INSERT_MUSIC, [this] { ArmArea(RUNTIME_CLASS(CStaveArea)); });
    OnCommand(ID_INSERT_ABBREVIATION, [this] { ArmArea(RUNTIME_CLASS(CAbbreviationArea)); });
    OnCommand(ID_INSERT_IMAGE, [this] { ArmArea(RUNTIME_CLASS(CImageArea)); });
    for (int id : {ID_PALETTE_NOTES, ID_PALETTE_DOUBLINGS, ID_PALETTE_EMBELLISHMENTS, ID_PALETTE_PIOBAIREACHD})
        OnCommand(id, [this, id] { ArmPaletteItem(id); });
}

bool CTalvaskerrProView::CanArmInsertion() const
{
    return m_pDocument && !m_pDocument->IsLocked();
}

void CTalvaskerrProView::ArmArea(const ClassInfo* cls)
{
    if (!CanArmInsertion())
        return;
    // A second click on the armed tool's button puts it down.
    m_pArmedAreaClass = m_pArmedAreaClass == cls ? nullptr : cls;
    m_nArmedPaletteItem = -1;
    ClearInsertPreview();
    // The tool is for this window: its keys (Escape puts the tool down) come
    // here, wherever they went before (the tempo box, the zoom slider).
    if (m_pArmedAreaClass)
        setFocus();
}

void CTalvaskerrProView::DisarmArea()
{
    m_pArmedAreaClass = nullptr;
    UpdatePointer(viewport()->mapFromGlobal(QCursor::pos()));
}

void CTalvaskerrProView::ArmPaletteItem(int commandId)
{
    if (!CanArmInsertion())
        return;
    // The frame adds the counts of the palettes before the gallery's own and
    // shows the chosen item on the gallery's button.
    const int index = Hooks::Palettes().ChoosePaletteItem(commandId);
    if (index >= 0)
        m_nArmedPaletteItem = index;
}

void CTalvaskerrProView::MarkModified()
{
    m_pDocument->SetModifiedFlag(true);
}

bool CTalvaskerrProView::IsDragging() const
{
    auto* loop = dynamic_cast<ViewDragLoop*>(m_pDrag.get());
    return loop && loop->IsActive();
}

void CTalvaskerrProView::StartDrag(std::unique_ptr<QObject> drag)
{
    // A finished drag may still be on the stack that called us; free it later.
    if (m_pDrag)
        m_pDrag.release()->deleteLater();
    m_pDrag = std::move(drag);
}

// ---- Qt events ----

void CTalvaskerrProView::mousePressEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint();
    // The pointer's place is taken up before every press: a click without a
    // move before it has no preview of its own yet, and a preview left
    // from earlier must not take the click.
    if (!IsDragging())
        UpdatePointer(client);
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->modifiers(), client);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(client);
    else
        QAbstractScrollArea::mousePressEvent(event);
}

void CTalvaskerrProView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!IsDragging())
        UpdatePointer(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    // The right release does nothing; the menu comes from the press.
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CTalvaskerrProView::mouseMoveEvent(QMouseEvent* event)
{
    UpdatePointer(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool CTalvaskerrProView::viewportEvent(QEvent* event)
{
    // The preview shows where a click would put the item: not once the
    // pointer has left the page's window.
    if (event->type() == QEvent::Leave && !IsDragging())
        ClearInsertPreview();
    return QAbstractScrollArea::viewportEvent(event);
}

void CTalvaskerrProView::UpdatePointer(QPoint client)
{
    if (!OnSetCursor(client) && !IsDragging())
        viewport()->unsetCursor();
}

bool CTalvaskerrProView::eventFilter(QObject* watched, QEvent* event)
{
    // The view hears of presses on its child controls before they do.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* child = qobject_cast<QWidget*>(watched);
        if (child && child != viewport() && viewport()->isAncestorOf(child)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            OnParentNotify(mouse->button(), child->mapTo(viewport(), mouse->position().toPoint()));
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CTalvaskerrProView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C, Ctrl+X, Ctrl+V and Shift+Delete belong to the clipboard
    // commands, not to the single keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const bool clipboardChord = ((mods & Qt::ControlModifier) &&
                                 (event->key() == Qt::Key_C || event->key() == Qt::Key_X ||
                                  event->key() == Qt::Key_V || event->key() == Qt::Key_Insert)) ||
                                ((mods & Qt::ShiftModifier) &&
                                 (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Insert));
    if (!clipboardChord && OnKeyDown(event->key()))
        return;
    if (event->key() == Qt::Key_Escape && m_pArmedAreaClass) {
        DisarmArea();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- Handlers ----

bool CTalvaskerrProView::OnKeyDown(int key)
{
    int command = 0;
    switch (key) {
    case Qt::Key_Delete: command = ID_EDIT_DELETE; break;
    case Qt::Key_C: command = ID_EDIT_NOTE_CUT; break;
    case Qt::Key_D: command = ID_EDIT_DOT; break;
    case Qt::Key_G: command = ID_EDIT_GROUP; break;
    case Qt::Key_T: command = ID_EDIT_TIE; break;
    case Qt::Key_U: command = ID_EDIT_UNGROUP; break;
    default: return false;
    }
    // The handlers are run whatever the commands' enabled state; each checks
    // the selection itself.
    OnCmdMsg(command);
    return true;
}

void CTalvaskerrProView::OnRButtonDown(QPoint client)
{
    SetCursor(Qt::ArrowCursor);
    if (m_nArmedPaletteItem != -1) {
        m_nArmedPaletteItem = -1;
        ClearInsertPreview();
        return;
    }
    OnContextMenu(viewport()->mapToGlobal(client));
}

void CTalvaskerrProView::OnParentNotify(Qt::MouseButton button, QPoint client)
{
    if (button == Qt::RightButton) {
        OnRButtonDown(client);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const PointF p = DeviceToPage(false, client.x(), client.y());
    CTunePage* page = PageAtPoint(p);
    if (CTVQObj* obj = page ? page->ChildAtPoint(p.x, p.y) : nullptr) {
        m_pSelection->Clear();
        m_pSelection->Add(obj);
    }
}

void CTalvaskerrProView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client)
{
    if (IsDragging())
        return;
    if (m_nArmedPaletteItem != -1) {
        m_pSelection->Clear();  // the release inserts
        return;
    }
    CTunePage* page = PageAtDevicePoint(client);
    const PointF p = DeviceToPage(false, client.x(), client.y());
    if (page && m_pArmedAreaClass) {
        InsertNewArea(page, client);
        return;
    }
    const bool locked = m_pDocument->IsLocked();
    if (!locked) {
        if (auto* area = m_pSelection->GetSingle<CPageArea>()) {
            const int handle = area->HitHandle(p.x, p.y);
            if (handle > -1) {
                auto tracker = std::make_unique<PageAreaTracker>(
                    viewport(), area, handle, [this](QPoint c) { return DeviceToPage(false, c.x(), c.y()); });
                PageAreaTracker* started = tracker.get();
                tracker->SetPressPoint(client);
                tracker->SetOnFinished([this, started] {
                    if (started->HasStepped())
                        MarkModified();
                    viewport()->update();
                });
                StartDrag(std::move(tracker));
                started->Start(p);
                return;
            }
        }
    }
    if (!page)
        return;
    CTVQObj* obj = page->ChildAtPoint(p.x, p.y);
    if (!locked) {
        if (!obj) {
            m_pSelection->Clear();
            m_pSelection->Add(page);
            return;
        }
        if (IsExactly(obj, RUNTIME_CLASS(CBarEx))) {
            auto* bar = static_cast<CBarEx*>(obj);
            if (bar->HitTestStartLine(p.x, p.y)) {
                TrackBarWidth(client, bar);
                return;
            }
            if (!bar->GetInnerRect().contains(p))
                if (CTVQObj* area = bar->FindAncestor<CStaveArea>())
                    obj = area;
        }
        if (CStaveArea* area = MusicAreaOf(obj)) {
            if (CRepeatTiming* ending = area->HitTestRepeatTiming(p.x, p.y)) {
                if (const int handle = ending->HitTestHandle(p.x, p.y); handle >= 1 && handle <= 3) {
                    TrackRepeatHandle(client, ending, handle);
                    return;
                }
                if (const int label = ending->HitTestLabel(p.x, p.y); label == 1 || label == 2) {
                    CEditRepeatMarker dialog(ending, label, this);
                    dialog.DoModal();
                    MarkModified();
                    return;
                }
                if (ending->HitTestLine(p.x, p.y)) {
                    m_pSelection->Clear();
                    ending->SetSelected(true);
                    return;
                }
            }
        }
        if (CTieEx* tie = m_pDocument->HitTestTie(p.x, p.y)) {
            CEditTieValue dialog(tie);
            dialog.DoModal();
            MarkModified();
            return;
        }
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (!(!ctrl && obj && obj->IsSelected())) {
        if (!locked && ctrl && obj && obj->IsKindOf(RUNTIME_CLASS(CNoteGroupEx)))
            obj = static_cast<CNoteGroupEx*>(obj)->ChildHitTest(p.x, p.y);
        if (obj && (!locked || !obj->IsKindOf(RUNTIME_CLASS(CTextArea)))) {
            m_pSelection->Clear();
            m_pSelection->Add(obj);
        }
    }
    if (obj && obj->IsSelected() && !locked && obj->IsMovable()) {
        TrackMoveSelection(client, p, obj);
        return;
    }
    TrackRubberBand(client, [this, page](const RectF& band) { AfterRubberBand(band, page); });
}

void CTalvaskerrProView::AfterRubberBand(const RectF& band, CTunePage* page)
{
    if (band.width > 0 && band.height > 0) {
        m_pSelection->Clear();
        // The band takes notes of the area it starts in only (of any area
        // when it starts on the bare page), and none that lies hidden under
        // an area drawn above its own: a pasted area overlaps its original,
        // and notes out of sight must not be cut or deleted with the rest.
        auto take = [this, page](CTVQObj* note) {
            if (!IsHiddenByAreaAbove(*page, note))
                m_pSelection->Add(note);
        };
        if (auto* area = dynamic_cast<CGraphObjContainer*>(AreaAt(*page, PointF(band.x, band.y))))
            area->SelectNotesInRect(band, take);
        else
            page->SelectNotesInRect(band, take);
    }
    if (m_pSelection->GetSingle<CBarEx>()) {
        if (Hooks::MainFrame().IsPlaying())
            Hooks::Player().OnRewind();
        else if (!m_pDocument->IsLocked())
            m_bBarClicked = true;
    } else {
        m_bBarClicked = false;
    }
}

void CTalvaskerrProView::OnLButtonUp(QPoint client)
{
    if (!PageAtDevicePoint(client))
        return;
    if (m_nArmedPaletteItem != -1 && m_pPreviewObject && m_pPreviewBar) {
        CNoteBase* placed = m_pPreviewObject->Clone().release();
        m_pPreviewBar->AddChildSortedByX(placed);
        placed->RedrawInActiveView();
        // The blue preview would cover the placed note until the pointer
        // moves on; it shows again with the next move.
        ClearInsertPreview();
        MarkModified();
        return;
    }
    // A click anywhere but in the checked music area ends its value check.
    if (!m_pDocument->IsValueCheck())
        return;
    CStaveArea* area = nullptr;
    if (CTVQObj* head = m_pSelection->GetHead())
        area = MusicAreaOf(head);
    if (area && area == m_pValueCheckArea)
        return;
    m_pDocument->m_bValueCheck = 0;
    ApplyValueCheck(m_pValueCheckArea);
    m_pValueCheckArea = nullptr;
}

// ---- Cursor and palette preview ----

bool CTalvaskerrProView::OnSetCursor(QPoint client)
{
    const PointF p = DeviceToPage(false, client.x(), client.y());
    if (UpdateInsertPreview(p))
        return true;
    if (auto* area = m_pSelection->GetSingle<CPageArea>()) {
        const int handle = area->HitHandle(p.x, p.y);
        if (handle > -1) {
            area->SetHandleCursor(handle);
            return true;
        }
    }
    CTunePage* page = PageAtPoint(p);
    if (CTVQObj* obj = page ? page->ChildAtPoint(p.x, p.y) : nullptr) {
        bool sizing = IsExactly(obj, RUNTIME_CLASS(CBarEx)) &&
                      static_cast<CBarEx*>(obj)->HitTestStartLine(p.x, p.y);
        if (!sizing)
            if (CStaveArea* area = MusicAreaOf(obj))
                if (CRepeatTiming* ending = area->HitTestRepeatTiming(p.x, p.y))
                    sizing = ending->HitTestHandle(p.x, p.y) > 0;
        if (sizing) {
            SetCursor(Qt::SizeHorCursor);
            return true;
        }
    }
    if (page && m_pArmedAreaClass) {
        SetCursor(Qt::CrossCursor);
        return true;
    }
    return false;
}

bool CTalvaskerrProView::UpdateInsertPreview(PointF p)
{
    CBarEx* bar = nullptr;
    if (m_nArmedPaletteItem != -1)
        if (CTunePage* page = PageAtPoint(p))
            bar = BarOf(page->ChildAtPoint(p.x, p.y));
    CNoteBase* templ = nullptr;
    if (bar && !IsInWrittenStave(bar)) {
        templ = Hooks::Palettes().GetPaletteTemplate(m_nArmedPaletteItem);
        // An item that is not in the palettes any more is disarmed.
        if (!templ)
            m_nArmedPaletteItem = -1;
    }
    if (templ) {
        m_pPreviewObject = templ;
        InvalidateObject(templ);
        bar->PlaceNote(templ, p.x, p.y);
        InvalidateObject(templ);
        m_pPreviewBar = bar;
        return true;
    }
    ClearInsertPreview();
    return false;
}

void CTalvaskerrProView::ClearInsertPreview()
{
    if (m_pPreviewObject)
        InvalidateObject(m_pPreviewObject);
    m_pPreviewObject = nullptr;
    m_pPreviewBar = nullptr;
}

CBarEx* CTalvaskerrProView::BarAtPoint(PointF p)
{
    CTunePage* page = PageAtPoint(p);
    return page ? BarOf(page->ChildAtPoint(p.x, p.y)) : nullptr;
}

// ---- Inserting a page area ----

void CTalvaskerrProView::InsertNewArea(CTunePage* page, QPoint client)
{
    TrackRubberBand(client, [this, page](const RectF& band) {
        // A plain click, or a band of a few pixels, draws no area: the
        // click has used the armed class up.
        const QRect drawn = PageToDeviceRect(band, false, false);
        const int least = QApplication::startDragDistance();
        if (std::abs(drawn.width()) < least || std::abs(drawn.height()) < least) {
            m_pArmedAreaClass = nullptr;
            return;
        }
        if (!m_pArmedAreaClass || !m_pArmedAreaClass->create)
            return;
        std::unique_ptr<Serializable> made(m_pArmedAreaClass->create());
        auto* area = dynamic_cast<CPageArea*>(made.get());
        if (!area)
            return;
        // A band dragged up or left still spans the same rectangle.
        RectF r = band;
        if (r.width < 0) {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0) {
            r.y += r.height;
            r.height = -r.height;
        }
        area->SetRect(r);
        if (IsExactly(area, RUNTIME_CLASS(CStaveArea)))
            static_cast<CStaveArea*>(area)->InitLayout();
        if (auto* abbreviation = dynamic_cast<CAbbreviationArea*>(area)) {
            const int n = std::max(1, int(std::trunc(abbreviation->GetInnerRect().width * kAbbreviationBarsPerInch)));
            if (CStaveGroup* line = abbreviation->GetStaveGroup(0)) {
                while (line->GetColumnCount() < n)
                    if (!line->InsertBar(line->GetColumnCount()))
                        break;
                while (line->GetColumnCount() > n) {
                    const int before = line->GetColumnCount();
                    line->DeleteBar(before - 1, true);
                    if (line->GetColumnCount() == before)
                        break;
                }
                line->RecalcLayout();
            }
            abbreviation->LayoutStaveGroup();
        }
        made.release();
        page->AddChild(area, true);
        MarkModified();
        viewport()->update();
        m_pArmedAreaClass = nullptr;
        m_pSelection->Clear();
        m_pSelection->Add(area);
        if (m_pSelection->GetHead() && m_pSelection->GetHead()->IsKindOf(RUNTIME_CLASS(CImageArea)))
            OnCmdMsg(ID_EDIT_PROPERTIES);
    });
}

// ---- The drags ----

void CTalvaskerrProView::TrackRubberBand(QPoint client, std::function<void(const RectF&)> done)
{
    CTunePage* page = PageAtDevicePoint(client);
    QPoint limit;
    if (page) {
        const RectF inner = page->GetInnerRect();
        limit = PageToDevice(false, false, inner.x + inner.width, inner.y + inner.height);
    }
    QPointer<QRubberBand> band = new QRubberBand(QRubberBand::Rectangle, viewport());
    auto corner = std::make_shared<QPoint>(client.x() + 1, client.y() + 1);
    band->setGeometry(QRect(client, *corner).normalized());
    band->show();
    auto loop = std::make_unique<ViewDragLoop>(viewport(), ViewDragLoop::Keys::EscapeIgnored, [=](QPoint at) {
        *corner = page ? QPoint(std::min(at.x(), limit.x()), std::min(at.y(), limit.y())) : at;
        if (band)
            band->setGeometry(QRect(client, *corner).normalized());
    });
    loop->SetDispatchRelease(true);
    loop->SetOnFinished([this, band, corner, client, page, done] {
        if (band)
            band->deleteLater();
        RectF r;
        if (page) {
            const PointF a = DeviceToPage(false, client.x(), client.y());
            const PointF b = DeviceToPage(false, corner->x(), corner->y());
            r = RectF(a.x, a.y, b.x - a.x, b.y - a.y);
        }
        done(r);
    });
    ViewDragLoop* started = loop.get();
    StartDrag(std::move(loop));
    if (!started->Start())
        done(RectF());
}

void CTalvaskerrProView::TrackMoveSelection(QPoint client, PointF p, CTVQObj* obj)
{
    m_pSelection->BeginMove();
    const float grab = obj->m_rect.x + obj->m_rect.width / 2 - p.x;
    auto accepted = std::make_shared<bool>(false);
    auto loop = std::make_unique<ViewDragLoop>(viewport(), ViewDragLoop::Keys::EscapeEnds, [=, this](QPoint at) {
        const PointF q = DeviceToPage(false, at.x(), at.y());
        *accepted = m_pSelection->MoveTo(obj, q.x + grab, q.y);
        viewport()->update();
    });
    ViewDragLoop* started = loop.get();
    loop->SetPressPoint(client);
    loop->SetOnFinished([this, started, accepted] {
        if (!*accepted || !started->HasStepped())
            m_pSelection->CancelMove();
        if (started->HasStepped())
            MarkModified();
        viewport()->update();
    });
    StartDrag(std::move(loop));
    if (!started->Start())
        m_pSelection->CancelMove();
}

void CTalvaskerrProView::TrackBarWidth(QPoint client, CBarEx* bar)
{
    auto loop = std::make_unique<ViewDragLoop>(viewport(), ViewDragLoop::Keys::EscapeIgnored, [=, this](QPoint at) {
        CStave* stave = bar->FindAncestor<CStave>();
        auto* line = stave ? dynamic_cast<CStaveGroup*>(stave->GetParent()) : nullptr;
        if (line)
            line->MoveBarLineEx(bar, DeviceToPage(false, at.x(), at.y()));
        viewport()->update();
    });
    ViewDragLoop* started = loop.get();
    loop->SetPressPoint(client);
    loop->SetOnFinished([this, started] {
        if (started->HasStepped())
            MarkModified();
    });
    StartDrag(std::move(loop));
    started->Start();
}

void CTalvaskerrProView::TrackRepeatHandle(QPoint client, CRepeatTiming* ending, int handle)
{
    auto loop = std::make_unique<ViewDragLoop>(viewport(), ViewDragLoop::Keys::EscapeIgnored, [=, this](QPoint at) {
        const PointF q = DeviceToPage(false, at.x(), at.y());
        if (CBarEx* bar = BarAtPoint(q))
            ending->MoveHandle(handle, bar, q.x - bar->m_rect.x);
        viewport()->update();
    });
    ViewDragLoop* started = loop.get();
    loop->SetPressPoint(client);
    loop->SetOnFinished([this, started, ending] {
        ending->RefreshPlaySequence();
        if (started->HasStepped())
            MarkModified();
    });
    StartDrag(std::move(loop));
    if (!started->Start())
        ending->RefreshPlaySequence();
}
