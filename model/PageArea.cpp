/*
 * Draws a page area as a white rectangle and, while the active view is a screen showing an
 * unlocked score document, frames it: dashed for the view's selected page area and dotted for the
 * others, with filled handles when this area is selected. The children are drawn last, on top.
 * Handle squares are laid out only during such a draw, so HitHandle answers for the last drawing.
 * Each drag step goes through DragTo, which moves or resizes within the parent's inner rectangle
 * and stores the result with SetRect.
 */
#include "model/PageArea.h"

#include "model/ScoreDocument.h"
#include "model/ScoreViewHook.h"
#include "platform/Graphics.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CPageArea, CGraphObjContainer, 1)

namespace {
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kSelectedFrame = 0xFF0000FF;
constexpr Argb kIdleFrame = 0xFFE6E6E6;
constexpr Argb kHandleFill = 0xFF505050;

// Whether the active document may be edited: a score document, not locked.
bool ActiveDocumentEditable()
{
    const ViewCanvasHook* view = Hooks::ActiveView();
    ScoreDocument* doc = view ? view->GetDocument() : nullptr;
    return doc && !doc->IsLocked();
}

// Left edge dragged by handles 0, 3, 7; top edge by 0, 1, 4.
bool MovesLeftEdge(int handle) { return handle == 0 || handle == 3 || handle == 7; }
bool MovesRightEdge(int handle) { return handle == 1 || handle == 2 || handle == 5; }
bool MovesTopEdge(int handle) { return handle == 0 || handle == 1 || handle == 4; }
bool MovesBottomEdge(int handle) { return handle == 2 || handle == 3 || handle == 6; }
}  // namespace

CPageArea::CPageArea()
{
    SetMargins(0.04f, 0.04f, 0.0f, 0.0f);
}

std::unique_ptr<CPageArea> CPageArea::Clone() const
{
    // Only the minimum size and the frame width are carried into the copy; everything else starts
    // as a new area's defaults.
    auto copy = std::make_unique<CPageArea>();
    copy->m_fMinWidth = m_fMinWidth;
    copy->m_fMinHeight = m_fMinHeight;
    copy->m_fFrameWidth = m_fFrameWidth;
    return copy;
}

void CPageArea::Draw(Graphics& g, int mode)
{
    g.FillRectangle(Brush(kWhite), m_rect);
    const float pixel = g.PixelSizeInInches();
    // Frame and handles are recomputed on every draw so they stay two and four device pixels wide
    // at any zoom: with a pixel of 0.01 units the frame is 0.02 and each handle 0.04 across.
    m_fFrameWidth = 2 * pixel;
    m_fHandleSize = 4 * pixel;

    const ScoreViewHook* view = Hooks::ActiveView();
    // ActiveDocumentEditable is true only when there is an active view, so view is not null when
    // IsScreen is called.
    if (ActiveDocumentEditable() && view->IsScreen()) {
        if (view->SelectionPageArea() == this) {
            g.DrawRectangle(Pen(kSelectedFrame, m_fFrameWidth, DashStyle::Dash), m_rect);
            if (m_bSelected) {
                LayoutHandles();
                for (const RectF& handle : m_handles)
                    g.FillRectangle(Brush(kHandleFill), handle);
            }
        } else {
            g.DrawRectangle(Pen(kIdleFrame, m_fFrameWidth, DashStyle::Dot), m_rect);
        }
    }
    CGraphObjContainer::Draw(g, mode);
}

void CPageArea::LayoutHandles()
{
    const float x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    const PointF centres[kHandleCount] = {
        {x, y}, {x + w, y}, {x + w, y + h}, {x, y + h},
        {x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}, {x, y + h / 2},
    };
    const float s = m_fHandleSize;
    for (int i = 0; i < kHandleCount; ++i)
        m_handles[i] = RectF(centres[i].x - s / 2, centres[i].y - s / 2, s, s);
}

int CPageArea::HitHandle(float x, float y) const
{
    // Handles are tested first, so a handle square sticking out of the rectangle wins over the
    // outside and the band. For a rectangle at (0, 0) of size 4 by 3 with no handle under the
    // point, (0.02, 1) lies in the 0.03 band and gives the move handle, while (1, 1) lies inside
    // and gives -1.
    for (int i = 0; i < kHandleCount; ++i) {
        if (m_handles[i].contains(x, y))
            return i;
    }
    if (!m_rect.contains(x, y))
        return -1;
    if (m_rect.inflated(-kBorderBand, -kBorderBand).contains(x, y))
        return -1;  // the interior belongs to the content
    return kMoveHandle;
}

std::optional<Qt::CursorShape> CPageArea::HandleCursor(int handle)
{
    switch (handle) {
    case 0: case 2: return Qt::SizeFDiagCursor;
    case 1: case 3: return Qt::SizeBDiagCursor;
    case 4: case 6: return Qt::SizeVerCursor;
    case 5: case 7: return Qt::SizeHorCursor;
    case kMoveHandle: return Qt::SizeAllCursor;
    default: return std::nullopt;
    }
}

void CPageArea::SetHandleCursor(int handle) const
{
    const std::optional<Qt::CursorShape> shape = HandleCursor(handle);
    if (shape && ActiveDocumentEditable())
        Hooks::ActiveView()->SetCursor(*shape);
}

std::optional<RectF> CPageArea::ParentInnerRect() const
{
    if (!m_pParent)
        return std::nullopt;
    return m_pParent->GetInnerRect();
}

RectF CPageArea::ComputeResizedRect(int handle, float px, float py) const
{
    if (handle < 0 || handle >= kHandleCount)
        return m_rect;
    const float x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    // An area already below its minimum may stay so, but never below zero.
    const float minW = std::max(0.0f, std::min(m_fMinWidth, w));
    const float minH = std::max(0.0f, std::min(m_fMinHeight, h));
    if (const std::optional<RectF> inner = ParentInnerRect()) {
        // The point is clamped into the parent's inner rectangle; std::max keeps the upper bound
        // at or above the lower one if that rectangle has a negative extent, which std::clamp does
        // not allow.
        px = std::clamp(px, inner->left(), std::max(inner->left(), inner->right()));
        py = std::clamp(py, inner->top(), std::max(inner->top(), inner->bottom()));
    }

    float left = x, top = y, right = x + w, bottom = y + h;
    if (MovesLeftEdge(handle))
        left = px;
    if (MovesRightEdge(handle))
        right = px;
    if (MovesTopEdge(handle))
        top = py;
    if (MovesBottomEdge(handle))
        bottom = py;

    // A drag past the opposite edge gives a negative width or height, which the minimum then
    // replaces, so the rectangle never turns inside out.
    RectF r(left, top, right - left, bottom - top);
    if (r.width < minW) {
        r.width = minW;
        // When the left edge was dragged the right edge stays put: with right at 5, minW 2 and
        // left dragged to 4.5, the width 0.5 becomes 2 and x becomes 3.
        if (MovesLeftEdge(handle))
            r.x = right - minW;
    }
    if (r.height < minH) {
        r.height = minH;
        if (MovesTopEdge(handle))
            r.y = bottom - minH;
    }
    return r;
}

RectF CPageArea::ComputeMovedRect(float px, float py, PointF grabOffset) const
{
    RectF r(px - grabOffset.x, py - grabOffset.y, m_rect.width, m_rect.height);
    if (const std::optional<RectF> inner = ParentInnerRect()) {
        // Left and top are fixed first, then right and bottom, so an area larger than the inner
        // rectangle ends flush with its right or bottom edge.
        if (r.x < inner->left())
            r.x = inner->left();
        if (r.y < inner->top())
            r.y = inner->top();
        if (r.right() > inner->right())
            r.x = inner->right() - r.width;
        if (r.bottom() > inner->bottom())
            r.y = inner->bottom() - r.height;
    }
    return r;
}

void CPageArea::DragTo(int handle, float x, float y, PointF grabOffset)
{
    SetRect(handle == kMoveHandle ? ComputeMovedRect(x, y, grabOffset) : ComputeResizedRect(handle, x, y));
}
