#include "model/TieEx.h"

#include "platform/Archive.h"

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
