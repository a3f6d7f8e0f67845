/*
 * Numbers each configuration from a process-wide counter and reads or writes its record: the time
 * signature first, then the five bytes in score-file or export order.
 */
#include "model/BarConfig.h"

#include "platform/Archive.h"

#include <atomic>

TVQ_IMPLEMENT_SERIAL(CBarConfig, Serializable, 1)

CBarConfig::CBarConfig()
{
    // Atomic, so configurations made on different threads still get distinct serials; the first
    // one made gets 1.
    static std::atomic<uint64_t> made{0};
    m_nSerial = ++made;
}

void CBarConfig::Serialize(Archive& ar)
{
    m_timeSig.Serialize(ar);
    if (ar.IsStoring()) {
        if (ar.IsPlayerExport()) {
            // The export's own order: the score-file order reversed.
            ar << m_nMarkerNumber;
            ar.WriteBool(m_bStartRepeat);
            ar.WriteBool(m_bStartDoubleLine);
            ar.WriteBool(m_bEndRepeat);
            ar.WriteBool(m_bEndDoubleLine);
        } else {
            ar.WriteBool(m_bEndDoubleLine);
            ar.WriteBool(m_bEndRepeat);
            ar.WriteBool(m_bStartDoubleLine);
            ar.WriteBool(m_bStartRepeat);
            ar << m_nMarkerNumber;
        }
        return;
    }
    // Loading reads only the score-file order, end double line first, matching the non-export
    // branch above.
    m_bEndDoubleLine = ar.ReadBool();
    m_bEndRepeat = ar.ReadBool();
    m_bStartDoubleLine = ar.ReadBool();
    m_bStartRepeat = ar.ReadBool();
    ar >> m_nMarkerNumber;
}
