#pragma once
// The settings of one bar column of a line of music: the lines that open and
// close its bars, an editing mark of the repeat commands, and a change of
// time signature. The line owns one per column and every stave's bar of that
// column shares it, so a change applies to every part at once.

#include "model/TimeSig.h"
#include "platform/Serializable.h"

#include <cstdint>

class CBarConfig : public Serializable {
    TVQ_DECLARE_SERIAL(CBarConfig)

public:
    CBarConfig();
    CBarConfig(const CBarConfig&) = delete;
    CBarConfig& operator=(const CBarConfig&) = delete;

    // The time signature's record, then the five bytes: end double line,
    // end repeat, start double line, start repeat, marker number. A
    // play-only export writes the five bytes in an order of its own.
    void Serialize(Archive& ar) override;

    // Start and end: thick and thin line, with two dots for a repeat. The
    // bar dialog keeps each pair exclusive; drawing adds the dots when a
    // repeat is set either way.
    bool m_bStartRepeat = false;
    bool m_bEndRepeat = false;
    bool m_bStartDoubleLine = false;
    bool m_bEndDoubleLine = false;
    // 0 none; 1 on the column where a repeat ending was inserted, 2 on the
    // column after it. Only the repeat commands read it.
    uint8_t m_nMarkerNumber = 0;
    // The column's change of time signature; type 0 is none.
    CTimeSig m_timeSig;

    // A number no other configuration of the process has had, so that an
    // edit that deletes columns and makes others can tell them apart (a
    // freed configuration's address may come back). Not saved.
    uint64_t GetSerial() const { return m_nSerial; }

private:
    uint64_t m_nSerial;
};
