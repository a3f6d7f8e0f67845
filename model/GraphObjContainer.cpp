#include "model/GraphObjContainer.h"

#include "model/ScoreViewHook.h"
#include "platform/Archive.h"
#include "platform/Graphics.h"

#include <QtGlobal>

#include <algorithm>
#include <stdexcept>

TVQ_IMPLEMENT_SERIAL(CGraphObjContainer, CTVQObj, 1)

CGraphObjContainer::CGraphObjContainer(const CTVQObj& source)
{
    m_rect = source.m_rect;
}

CGraphObjContainer::~CGraphObjContainer()
{
    // Each child leaves the list before it dies, so it finds no list entry to
    // remove and this dying container hears no OnChildRemoved.
    while (!m_children.empty()) {
        CTVQObj* child = m_children.back();
        m_children.pop_back();
        delete child;
    }
}

void CGraphObjContainer::Serialize(Archive& ar)
{
    CTVQObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteList<CTVQObj>(m_children);
        return;
    }
    const size_t first = m_children.size();
    for (uint32_t n = ar.ReadCount(); n > 0; --n) {
        // Owned as soon as it is read, so a failure further on frees it too.
        m_children.push_back(static_cast<CTVQObj*>(ar.ReadOwned(GetChildClass()).release()));
    }
    // The list already holds them: SetParent links without AddChild.
    for (size_t i = first; i < m_children.size(); ++i)
        m_children[i]->SetParent(this);
}

void CGraphObjContainer::CheckGeometry() const
{
    CTVQObj::CheckGeometry();
    for (const CTVQObj* child : m_children)
        child->CheckGeometry();
}

void CGraphObjContainer::Draw(Graphics& g, int mode)
{
    // By index: drawing may not change this list, but stay safe if it does.
    for (size_t i = 0; i < m_children.size(); ++i) {
        CTVQObj* child = m_children[i];
        if (g.IsVisible(child->GetRect()))
            child->Draw(g, mode);
    }
}

void CGraphObjContainer::AddChild(CTVQObj* child, bool notify)
{
    if (!child)
        return;
    Q_ASSERT(IndexOfChild(child) < 0);
    m_children.push_back(child);
    child->SetParent(this);
    OnChildAdded(child, notify);
}

void CGraphObjContainer::InsertChildAfter(int index, CTVQObj* child, bool notify)
{
    if (!child)
        return;
    // Walking index steps from the head may step past the tail once (which
    // appends) but never start a step from beyond it.
    const int count = GetChildCount();
    if (index > count)
        throw std::invalid_argument("InsertChildAfter: index beyond the child list");
    const int at = std::min(std::max(index, 0) + 1, count);
    Q_ASSERT(IndexOfChild(child) < 0);
    m_children.insert(m_children.begin() + at, child);
    child->SetParent(this);
    OnChildAdded(child, notify);
}

void CGraphObjContainer::PasteChild(CTVQObj* child, bool notify)
{
    AddChild(child, notify);
}

void CGraphObjContainer::OnChildAdded(CTVQObj*, bool)
{
}

void CGraphObjContainer::OnChildRemoved(CTVQObj*)
{
}

bool CGraphObjContainer::UnlinkFromList(const CTVQObj* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

void CGraphObjContainer::RemoveChild(CTVQObj* child, bool destroy)
{
    if (!UnlinkFromList(child))
        return;
    OnChildRemoved(child);
    if (destroy) {
        if (SelectionHook* selection = Hooks::ActiveView())
            selection->SelectionRemove(child);
        delete child;
    } else if (child->m_pParent == this) {
        // Off the list, so no longer this container's child.
        child->m_pParent = nullptr;
    }
    RedrawInActiveView();
}

int CGraphObjContainer::IndexOfChild(const CTVQObj* object) const
{
    if (!object)
        return -1;
    auto it = std::find(m_children.begin(), m_children.end(), object);
    return it == m_children.end() ? -1 : int(it - m_children.begin());
}

bool CGraphObjContainer::ContainsDescendant(const CTVQObj* object) const
{
    for (const CTVQObj* child : m_children) {
        if (child == object)
            return true;
        auto* container = dynamic_cast<const CGraphObjContainer*>(child);
        if (container && container->ContainsDescendant(object))
            return true;
    }
    return false;
}

void CGraphObjContainer::SelectNotesInRect(const RectF& r,
                                           const std::function<void(CTVQObj*)>& add) const
{
    for (CTVQObj* child : m_children) {
        // Notes inside a group or a movement go with their group.
        const CGraphObjContainer* parent = child->GetParent();
        if (child->IsNoteFamily() && child->IsInsideRect(r.x, r.y, r.width, r.height)
            && !(parent && parent->IsNoteFamily()))
            add(child);
        auto* container = dynamic_cast<const CGraphObjContainer*>(child);
        if (container && child->GetRect().intersectsWith(r))
            container->SelectNotesInRect(r, add);
    }
}

void CGraphObjContainer::BringChildToFront(CTVQObj* child)
{
    if (UnlinkFromList(child))
        m_children.push_back(child);
    RedrawInActiveView();
}

void CGraphObjContainer::SendChildToBack(CTVQObj* child)
{
    if (UnlinkFromList(child))
        m_children.insert(m_children.begin(), child);
    RedrawInActiveView();
}

CTVQObj* CGraphObjContainer::ChildAtPoint(float x, float y) const
{
    CTVQObj* hit = nullptr;  // the last hit in list order is the topmost
    for (CTVQObj* child : m_children) {
        if (child->IsNoteFamily()) {
            if (child->HitTest(x, y))
                hit = child;
        } else if (child->m_rect.contains(x, y)) {
            auto* container = dynamic_cast<CGraphObjContainer*>(child);
            CTVQObj* inner = container ? container->ChildAtPoint(x, y) : nullptr;
            hit = inner ? inner : child;
        }
    }
    return hit;
}

CTVQObj* CGraphObjContainer::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[size_t(index)] : nullptr;
}
