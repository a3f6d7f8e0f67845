#include "view/Selection.h"

#include "model/NoteEx.h"
#include "model/PageArea.h"
#include "model/TunePage.h"

#include <algorithm>

namespace {
CTVQObj* NearestSelectable(CTVQObj* obj)
{
    for (CTVQObj* o = obj; o; o = o->GetParent()) {
        if (o->IsSelectable())
            return o;
    }
    return nullptr;
}

// The area's selection marks follow its contents' selection.
void RedrawWithPageArea(const CTVQObj* obj)
{
    obj->RedrawInActiveView();
    if (const CPageArea* area = obj->FindAncestor<CPageArea>())
        area->RedrawInActiveView();
}
}  // namespace

void CSelection::Add(CTVQObj* obj)
{
    if (!obj || Contains(obj))
        return;
    if (obj->IsKindOf(RUNTIME_CLASS(CTunePage))) {
        m_items.push_back(obj);
        obj->SetSelected(true);
        return;
    }
    obj = NearestSelectable(obj);
    if (!obj || Contains(obj))
        return;
    // Listed before it is marked, so that the mark's call back here finds it.
    m_items.push_back(obj);
    obj->SetSelected(true);
    if (auto* note = dynamic_cast<CNoteEx*>(obj))
        m_notePitch.insert(note, note->m_nStavePosition);
    RedrawWithPageArea(obj);
}

void CSelection::Remove(CTVQObj* obj)
{
    auto it = std::find(m_items.begin(), m_items.end(), obj);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    if (auto* note = dynamic_cast<CNoteEx*>(obj))
        m_notePitch.remove(note);
    if (obj->IsSelected()) {
        obj->SetSelected(false);
        obj->RedrawInActiveView();
    }
}

void CSelection::Clear()
{
    while (!m_items.empty()) {
        CTVQObj* obj = m_items.back();
        m_items.pop_back();
        if (obj->IsSelected()) {
            obj->SetSelected(false);
            obj->RedrawInActiveView();
        }
        if (const CPageArea* area = obj->FindAncestor<CPageArea>())
            area->RedrawInActiveView();
    }
    m_notePitch.clear();
}

bool CSelection::Contains(const CTVQObj* obj) const
{
    return std::find(m_items.begin(), m_items.end(), obj) != m_items.end();
}

CPageArea* CSelection::GetPageArea() const
{
    if (m_items.empty())
        return nullptr;
    if (m_items.size() == 1) {
        if (auto* area = dynamic_cast<CPageArea*>(m_items.front()))
            return area;
    }
    return m_items.front()->FindAncestor<CPageArea>();
}
