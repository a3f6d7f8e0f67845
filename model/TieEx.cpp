#include "model/TieEx.h"

#include "model/NoteEx.h"
#include "platform/Archive.h"
#include "platform/Hooks.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CTieEx, CTVQObj, 1)

void CTieEx::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(m_nId);
    } else {
        uint32_t id = 0;
        ar >> id;
        m_nId = int32_t(id);
    }
}

CTieEx::~CTieEx()
{
    for (CNoteEx* note : m_notes) {
        if (note->m_pTie == this)
            note->m_pTie = nullptr;
    }
}

void CTieEx::AddNote(CNoteEx* note)
{
    if (!note)
        return;
    m_notes.push_back(note);
    if (!note->m_pTie)
        note->m_pTie = this;
    const int32_t count = int32_t(m_notes.size());
    m_nValue = count > 3 ? count - 1 : count;
}

void CTieEx::RemoveNote(CNoteEx* note)
{
    auto it = std::find(m_notes.begin(), m_notes.end(), note);
    if (it == m_notes.end())
        return;
    RedrawInActiveView();
    m_notes.erase(it);
}
