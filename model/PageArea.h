#pragma once
// The common base of the areas a user draws on a page (music, abbreviations,
// text, pictures): a white rectangle with a frame while it can be edited,
// eight resize handles while it is selected, and the geometry of moving or
// resizing it inside the page's inner rectangle. The score view drives the
// drag (PageAreaTracker); every step lands here in DragTo.

#include "model/GraphObjContainer.h"

#include <QtCore/qnamespace.h>

#include <memory>
#include <optional>

class CPageArea : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CPageArea)

public:
    // Handles 0-7 resize (corners clockwise from top-left, then the middles of
    // the top, right, bottom and left edges); 8 is the border band (move).
    static constexpr int kHandleCount = 8;
    static constexpr int kMoveHandle = 8;
    static constexpr float kBorderBand = 0.03f;

    CPageArea();

    // The background, then while the view may edit the score the frame (and
    // the handles of a selected area), then the children.
    void Draw(Graphics& g, int mode) override;
    bool IsSelectable() const override { return true; }
    bool HasResizeHandles() const override { return true; }
    bool IsPageSized() const override { return true; }

    // A new area of the same class and content, owned by the caller.
    virtual std::unique_ptr<CPageArea> Clone() const;

    // 0-7 for a handle, 8 for the border band, -1 for none; the handles are
    // those of the last drawing.
    int HitHandle(float x, float y) const;
    void SetHandleCursor(int handle) const;
    static std::optional<Qt::CursorShape> HandleCursor(int handle);
    // The rectangle a resize drag of a handle to (x, y) gives.
    RectF ComputeResizedRect(int handle, float x, float y) const;
    // The rectangle a move drag gives: the same size with its top-left
    // corner at the point less the grab offset, kept on the page.
    RectF ComputeMovedRect(float x, float y, PointF grabOffset) const;
    // One step of a drag: the moved or resized rectangle through SetRect.
    void DragTo(int handle, float x, float y, PointF grabOffset);
    void LayoutHandles();

    float m_fMinWidth = 2.0f;
    float m_fMinHeight = 0.2f;
    RectF m_handles[kHandleCount];
    float m_fFrameWidth = 0.0f;
    float m_fHandleSize = 0.0f;

private:
    // The parent's inner rectangle, where drags keep the area.
    std::optional<RectF> ParentInnerRect() const;
};
