/*
 * Draws a score page and keeps its page areas, which are its only child class, in place. On screen
 * Draw paints a white sheet with a shadow and an outline, and hatches the margins while they are
 * shown and the tune is unlocked, before drawing the children. Other drawing modes draw only the
 * children. FitAreasInside moves and, if needed, shrinks the areas as one block into the inner
 * rectangle, and OnRectChanged carries the areas along with the page's vertical moves.
 */
#include "model/TunePage.h"

#include "model/GlobalFlags.h"
#include "model/PageArea.h"
#include "platform/Graphics.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CTunePage, CGraphObjContainer, 1)

namespace {
constexpr float kSheetInset = 0.1f;
constexpr float kShadowOffset = 0.03f;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kMarginHatch = 0xFF778899;

void FillIfNotEmpty(Graphics& g, const Brush& brush, float left, float top, float right, float bottom)
{
    if (right > left && bottom > top)
        g.FillRectangle(brush, RectF(left, top, right - left, bottom - top));
}

// Fills what of the sheet lies outside the inner rectangle.
void FillBand(Graphics& g, const Brush& brush, const RectF& sheet, const RectF& inner)
{
    // The top and bottom strips span the full width, and the side strips fill only the height
    // between them, so no part is filled twice. Every strip is clipped to the sheet, and
    // FillIfNotEmpty skips any strip left with no size.
    const float innerTop = std::max(sheet.top(), inner.top());
    const float innerBottom = std::min(sheet.bottom(), inner.bottom());
    FillIfNotEmpty(g, brush, sheet.left(), sheet.top(), sheet.right(), std::min(sheet.bottom(), inner.top()));
    FillIfNotEmpty(g, brush, sheet.left(), std::max(sheet.top(), inner.bottom()), sheet.right(), sheet.bottom());
    FillIfNotEmpty(g, brush, sheet.left(), innerTop, std::min(sheet.right(), inner.left()), innerBottom);
    FillIfNotEmpty(g, brush, std::max(sheet.left(), inner.right()), innerTop, sheet.right(), innerBottom);
}
}  // namespace

CTunePage::CTunePage()
{
    SetMargins(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin);
}

const ClassInfo* CTunePage::GetChildClass() const
{
    return RUNTIME_CLASS(CPageArea);
}

void CTunePage::Draw(Graphics& g, int mode)
{
    const float pixel = g.PixelSizeInInches();
    const RectF sheet = m_rect.inflated(-kSheetInset, -kSheetInset);
    if (mode == Graphics::Screen) {
        // The shadow is filled before the sheet, so only its strip along the right and bottom
        // edges stays visible.
        g.FillRectangle(Brush(kBlack), sheet.offset(kShadowOffset, kShadowOffset));
        g.FillRectangle(Brush(kWhite), sheet);
        Pen outline(kBlack, pixel);
        outline.inset = true;
        g.DrawRectangle(outline, sheet);
        if (!g_bTuneLocked && g_bShowMargins)
            FillBand(g, Brush::HatchBrush(HatchStyle::Percent20, kMarginHatch, kWhite), sheet, GetInnerRect());
    }
    CGraphObjContainer::Draw(g, mode);
}

namespace {
// Where a block from `start`, `extent` long, goes along one direction of an
// inner span, and the factor it shrinks by: unchanged when it fits inside.
struct Fit {
    float start;
    float scale;
};
Fit FitSpan(float start, float extent, float innerStart, float innerExtent)
{
    // For example, a block 12 long in an inner span of 10 starting at 1 gets scale 10/12 and start
    // 1. A block 4 long starting at 9 keeps scale 1 and is clamped back to start 7, so it ends at
    // 11.
    const float scale = extent > innerExtent ? innerExtent / extent : 1.0f;
    return {std::clamp(start, innerStart, innerStart + innerExtent - extent * scale), scale};
}
// A coordinate of an area inside the block, after the block's fit.
float Refit(float v, float blockStart, const Fit& fit)
{
    // When nothing shrinks, each coordinate only moves by the block's shift.
    if (fit.scale == 1.0f)
        return v + (fit.start - blockStart);
    return fit.start + (v - blockStart) * fit.scale;
}
}  // namespace

bool CTunePage::FitAreasInside()
{
    const RectF inner = GetInnerRect();
    // The negated comparisons also return false when the inner size is not a number.
    if (m_children.empty() || !(inner.width > 0.0f) || !(inner.height > 0.0f))
        return false;
    RectF block = m_children.front()->m_rect;
    // The block is the bounding rectangle of every area, so the areas keep their positions
    // relative to each other when the block is fitted.
    for (const CTVQObj* area : m_children)
        block = block.bounding(area->m_rect);
    const Fit x = FitSpan(block.x, block.width, inner.x, inner.width);
    const Fit y = FitSpan(block.y, block.height, inner.y, inner.height);
    bool changed = false;
    for (CTVQObj* area : m_children) {
        const RectF r = area->m_rect;
        const RectF fitted(Refit(r.x, block.x, x), Refit(r.y, block.y, y), r.width * x.scale, r.height * y.scale);
        // Only areas that actually move are given a new rectangle, so the return value is true
        // only when at least one area changed.
        if (fitted == r)
            continue;
        area->SetRect(fitted);
        changed = true;
    }
    return changed;
}

void CTunePage::OnRectChanged(const RectF& old)
{
    // Only the page's vertical move is passed on: a horizontal move or a change of size leaves the
    // areas where they are.
    const float dy = m_rect.y - old.y;
    for (size_t i = 0; i < m_children.size(); ++i) {
        const RectF r = m_children[i]->m_rect;
        m_children[i]->SetRect(r.x, r.y + dy, r.width, r.height);
    }
}
