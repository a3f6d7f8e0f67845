/*
 * Implements probe callbacks that record what the base container calls. Child additions are
 * counted in one static shared by every probe and, when a journal is set, logged with the probe's
 * name. Rect changes widen proposals to minWidth and keep the old rectangles. Draw counts its
 * calls, then defers to the base.
 */
#include "ProbeObjects.h"

TVQ_IMPLEMENT_SERIAL(ProbeContainer, CGraphObjContainer, 1)
TVQ_IMPLEMENT_SERIAL(ProbeNote, CGraphObjContainer, 1)
TVQ_IMPLEMENT_SERIAL(ProbeGroup, ProbeNote, 1)

int ProbeContainer::s_addedCalls = 0;

void ProbeContainer::OnChildAdded(CTVQObj* child, bool notify)
{
    ++s_addedCalls;
    if (journal)
        journal->push_back(name + " added " + NameOf(child) + (notify ? " notify" : ""));
}

void ProbeContainer::OnChildRemoved(CTVQObj* child)
{
    if (journal)
        journal->push_back(name + " removed " + NameOf(child));
}

void ProbeContainer::OnRectChanging(RectF& proposed)
{
    if (proposed.width < minWidth)
        proposed.width = minWidth;
}

void ProbeContainer::OnRectChanged(const RectF& old)
{
    oldRects.push_back(old);
}

void ProbeContainer::OnSelectionChanged(bool selected)
{
    selectionCalls.push_back(selected);
}

bool ProbeNote::HitTest(float x, float y)
{
    const PointF c = m_rect.center();
    // A note is hit only within the 0.1 inch square centred on its rectangle.
    return RectF(c.x - 0.05f, c.y - 0.05f, 0.1f, 0.1f).contains(x, y);
}

bool ProbeNote::IsInsideRect(float x, float y, float w, float h)
{
    const RectF r(x, y, w, h);
    // The note must lie wholly within the given rectangle; touching its edges still counts.
    return m_rect.x >= r.x && m_rect.y >= r.y && m_rect.right() <= r.right()
           && m_rect.bottom() <= r.bottom();
}

void ProbeContainer::Draw(Graphics& g, int mode)
{
    ++drawCalls;
    CGraphObjContainer::Draw(g, mode);
}
