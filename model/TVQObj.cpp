/*
 * Holds the geometry, container link and selection flag that every score object shares, and the
 * checks that refuse impossible geometry on load. Rectangle changes go through SetRect, which lets
 * derived hooks adjust the proposal before it is stored and then hear the old rectangle. SetParent
 * and the destructor unlink the object and notify the old container, and SetParent also adds the
 * object to the new one. The line-width scale is asked up the container chain and ends at the root
 * constant.
 */
#include "model/TVQObj.h"

#include "model/GraphObjContainer.h"
#include "model/ScoreViewHook.h"
#include "platform/Archive.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

TVQ_IMPLEMENT_SERIAL(CTVQObj, Serializable, 1)

namespace {
// Thin line widths are multiples of this, in inches.
constexpr float kRootScale = 0.004f;
}  // namespace

CTVQObj::~CTVQObj()
{
    // The container is notified and redrawn only when the object was really in its list.
    if (m_pParent && m_pParent->UnlinkFromList(this)) {
        m_pParent->OnChildRemoved(this);
        m_pParent->RedrawInActiveView();
    }
    m_pParent = nullptr;
}

void CTVQObj::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        // Loading always reads the score-file order, so this branch writes a record that the load
        // branch below does not read back.
        if (ar.IsPlayerExport()) {
            // The export's own order: the score-file order reversed.
            ar << m_fMarginBottom << m_fMarginRight << m_fMarginTop << m_fMarginLeft
               << m_rect.height << m_rect.width << m_rect.y << m_rect.x;
        } else {
            ar << m_rect.x << m_rect.y << m_rect.width << m_rect.height
               << m_fMarginLeft << m_fMarginTop << m_fMarginRight << m_fMarginBottom;
        }
    } else {
        ar >> m_rect.x >> m_rect.y >> m_rect.width >> m_rect.height
           >> m_fMarginLeft >> m_fMarginTop >> m_fMarginRight >> m_fMarginBottom;
        CheckLoadedGeometry();
    }
}

void CTVQObj::CheckGeometry() const
{
    CheckLoadedGeometry();
}

void CTVQObj::CheckLoadedGeometry() const
{
    // Members laid out by their owner may reach 100200 inches from the origin, other objects
    // 100000; width, height and margins are held to 200 either way.
    const float reach = IsLaidOutByOwner() ? kMaxCoordinate + kMaxPageSide : kMaxCoordinate;
    // Also false for NaN.
    const auto within = [](float v, float limit) { return std::fabs(v) <= limit; };
    if (!within(m_rect.x, reach) || !within(m_rect.y, reach))
        Archive::Fail(ArchiveException::Generic, std::string(GetRuntimeClass()->name) + " lies beyond any page");
    // Layout places what an object holds from its size and margins: none is
    // larger than a page.
    const float sizes[] = {m_rect.width, m_rect.height, m_fMarginLeft, m_fMarginTop, m_fMarginRight, m_fMarginBottom};
    for (float v : sizes) {
        if (!within(v, kMaxPageSide))
            Archive::Fail(ArchiveException::Generic,
                          std::string(GetRuntimeClass()->name) + " is larger than any page");
    }
    if (!IsPageSized())
        return;
    // Only pages and page areas must have no negative size or margin; a negative margin elsewhere
    // passes.
    if (!std::all_of(std::begin(sizes), std::end(sizes), [](float v) { return v >= 0.0f; }))
        Archive::Fail(ArchiveException::Generic,
                      std::string(GetRuntimeClass()->name) + " has a size or margin no page can have");
    // A sheet needs both sides strictly positive, so a width of 0 is refused even though it passed
    // the sign test.
    if (IsSheet() && !(m_rect.width > 0.0f && m_rect.height > 0.0f))
        Archive::Fail(ArchiveException::Generic, std::string(GetRuntimeClass()->name) + " has no width or height");
}

RectF CTVQObj::GetRect() const
{
    return m_rect;
}

CTVQObj* CTVQObj::FindAncestor(const ClassInfo* cls) const
{
    // The walk starts at the object itself, so an object of the class answers itself.
    for (const CTVQObj* obj = this; obj; obj = obj->m_pParent) {
        if (obj->IsKindOf(cls))
            return const_cast<CTVQObj*>(obj);
    }
    return nullptr;
}

float CTVQObj::GetScale() const
{
    // Only an object without a container answers the constant.
    return m_pParent ? m_pParent->GetScale() : kRootScale;
}

PointF CTVQObj::DropAt(float, float)
{
    return PointF(0.0f, 0.0f);
}

bool CTVQObj::MoveBy(float, float)
{
    return false;
}

void CTVQObj::Draw(Graphics&, int)
{
}

void CTVQObj::OnRectChanging(RectF&)
{
}

void CTVQObj::OnRectChanged(const RectF&)
{
}

void CTVQObj::OnSelectionChanged(bool)
{
}

bool CTVQObj::HitTest(float x, float y)
{
    return m_rect.contains(x, y);
}

bool CTVQObj::IsInsideRect(float, float, float, float)
{
    return false;
}

void CTVQObj::SetRect(float x, float y, float width, float height)
{
    RectF proposed(x, y, width, height);
    // The old rectangle is taken before the hook runs, so OnRectChanged hears it even when
    // OnRectChanging alters the proposal.
    const RectF old = m_rect;
    OnRectChanging(proposed);
    m_rect = proposed;
    OnRectChanged(old);
}

void CTVQObj::SetSelected(bool selected)
{
    if (selected != m_bSelected) {
        m_bSelected = selected;
        if (SelectionHook* selection = Hooks::ActiveView()) {
            if (selected)
                selection->SelectionAdd(this);
            else
                selection->SelectionRemove(this);
        }
    }
    // The selection hook hears only real changes, but the notification and the redraw run on every
    // call.
    OnSelectionChanged(selected);
    RedrawInActiveView();
}

void CTVQObj::SetParent(CGraphObjContainer* newParent)
{
    if (newParent == m_pParent)
        return;
    if (m_pParent && m_pParent->UnlinkFromList(this)) {
        m_pParent->OnChildRemoved(this);
        m_pParent->RedrawInActiveView();
    }
    m_pParent = newParent;
    // The check keeps an object already somewhere under the new container from being added twice.
    if (newParent && !newParent->ContainsDescendant(this))
        newParent->AddChild(this, true);
}

void CTVQObj::DrawIfVisible(Graphics& g, int mode)
{
    if (g.IsVisible(GetRect()))
        Draw(g, mode);
}

void CTVQObj::RedrawInActiveView() const
{
    if (ViewCanvasHook* view = Hooks::ActiveView())
        view->InvalidateObject(this);
}

RectF CTVQObj::GetInnerRect() const
{
    // Margins wider than the rectangle give a negative size: width 1 with margins 0.6 and 0.5
    // gives -0.1.
    return RectF(m_rect.x + m_fMarginLeft, m_rect.y + m_fMarginTop,
                 m_rect.width - (m_fMarginLeft + m_fMarginRight),
                 m_rect.height - (m_fMarginTop + m_fMarginBottom));
}

void CTVQObj::SetMargins(float left, float right, float top, float bottom)
{
    // The argument order is left, right, top, bottom, unlike the record's left, top, right,
    // bottom.
    m_fMarginLeft = left;
    m_fMarginRight = right;
    m_fMarginTop = top;
    m_fMarginBottom = bottom;
}
