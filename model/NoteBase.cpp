/*
 * Holds what every note-like object shares: cloning note children, selection and playback
 * colouring, finding the stave above, finding the bar under a page point, dropping onto that bar,
 * and the rubber-band bounds test. Selection and sounding both go through the virtual SetColour,
 * so an override that recolours children highlights the whole object.
 */
#include "model/NoteBase.h"

#include "model/BarEx.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/TunePage.h"

TVQ_IMPLEMENT_DYNAMIC(CNoteBase, CGraphObjContainer)

CNoteBase::CNoteBase(const CNoteBase& source)
    : CGraphObjContainer(static_cast<const CTVQObj&>(source))
{
    // All four slots start black, unlike a default-built object, whose slots 1 and 2 hold green
    // and brown.
    m_colours.fill(kBlack);
    m_bPendingPlacement = false;
    for (CTVQObj* child : source.m_children) {
        auto* note = dynamic_cast<CNoteBase*>(child);
        if (!note)
            continue;
        CNoteBase* clone = note->Clone().release();
        m_children.push_back(clone);
        clone->SetParent(this);  // already listed, so only the parent is set
        // Inside this constructor the virtual call resolves to the version CNoteBase sees, not a
        // derived class's override, because the derived part is not built yet.
        OnChildAdded(clone, true);
    }
}

void CNoteBase::OnSelectionChanged(bool selected)
{
    SetColour(selected ? kSelectedBlue : kBlack);
}

void CNoteBase::SetColour(Argb colour)
{
    m_colours[0] = colour;
}

void CNoteBase::SetSounding(bool sounding)
{
    if (sounding == IsSounding())
        return;  // a second call must not save the highlight as the colour
    if (sounding) {
        // Example: when a selected note starts sounding, blue is saved in slot 3 and orange-red is
        // drawn; ending the sound puts blue back.
        m_colours[3] = m_colours[0];
        m_bSounding = 1;
        SetColour(kSoundingOrangeRed);
    } else {
        SetColour(m_colours[3]);
        m_bSounding = 0;
    }
}

CStave* CNoteBase::GetStave() const
{
    return FindAncestor<CStave>();
}

CBarEx* CNoteBase::BarUnderPoint(PointF point)
{
    ViewCanvasHook* view = Hooks::ActiveView();
    CTunePage* page = view ? view->PageAtPoint(point) : nullptr;
    CTVQObj* obj = page ? page->ChildAtPoint(point.x, point.y) : nullptr;
    if (!obj)
        return nullptr;
    auto exactBar = [](CTVQObj* o) {
        return o && o->GetRuntimeClass() == RUNTIME_CLASS(CBarEx) ? static_cast<CBarEx*>(o) : nullptr;
    };
    CBarEx* bar = exactBar(obj);
    // Only one level up is tried: a hit on a note inside a group finds the group, which is no bar,
    // so the answer is null.
    return bar ? bar : exactBar(obj->GetParent());
}

PointF CNoteBase::DropAt(float x, float y)
{
    if (!Hooks::ActiveView())
        return PointF(0.0f, 0.0f);

    CBarEx* bar = BarUnderPoint(PointF(x, y));
    CGraphObjContainer* parent = m_pParent;
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CNoteBase))) {
        if (!bar || static_cast<CGraphObjContainer*>(bar) != parent->GetParent())
            return PointF(0.0f, 0.0f);
    }

    const RectF before = GetRect();
    if (bar) {
        bar->PlaceNote(this, x, y);
        // Only an object sitting directly in a bar changes container; one inside a group keeps its
        // group.
        if (parent && parent->IsKindOf(RUNTIME_CLASS(CBarEx)))
            SetParent(bar);
    }
    const RectF after = GetRect();
    return PointF(after.x - before.x, after.y - before.y);
}

bool CNoteBase::PathBoundsInside(const GraphicsPath& path, float x, float y, float w, float h)
{
    if (path.IsEmpty())
        return false;
    const RectF b = path.GetBounds();
    return b.x >= x && b.y >= y && b.right() <= x + w && b.bottom() <= y + h;
}
