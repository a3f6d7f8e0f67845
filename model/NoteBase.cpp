#include "model/NoteBase.h"

#include "model/Stave.h"

TVQ_IMPLEMENT_DYNAMIC(CNoteBase, CGraphObjContainer)

CNoteBase::CNoteBase(const CNoteBase& source)
    : CGraphObjContainer(static_cast<const CTVQObj&>(source))
{
    m_colours.fill(kBlack);
    m_bPendingPlacement = false;
    for (CTVQObj* child : source.m_children) {
        auto* note = dynamic_cast<CNoteBase*>(child);
        if (!note)
            continue;
        CNoteBase* clone = note->Clone().release();
        m_children.push_back(clone);
        clone->SetParent(this);  // already listed, so only the parent is set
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
