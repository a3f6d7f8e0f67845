#include "model/RepeatTiming.h"

#include "model/StaveArea.h"
#include "platform/Archive.h"

TVQ_IMPLEMENT_SERIAL(CRepeatTiming, CTVQObj, 1)

CRepeatTiming::CRepeatTiming() : m_strLabel1(QStringLiteral("1")), m_strLabel2(QStringLiteral("2"))
{
}

CRepeatTiming::~CRepeatTiming()
{
    if (m_pOwnerArea)
        m_pOwnerArea->RemoveRepeatTiming(this);
}

void CRepeatTiming::Serialize(Archive& ar)
{
    CTVQObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strLabel1 << m_strLabel2 << m_fStart << m_fSplit << m_fEnd << m_nFirstLine << m_nSplitLine
           << m_nLastLine << m_nId;
    } else {
        ar >> m_strLabel1 >> m_strLabel2 >> m_fStart >> m_fSplit >> m_fEnd >> m_nFirstLine >> m_nSplitLine
           >> m_nLastLine >> m_nId;
    }
}
