#pragma once
// A timed note record of a play sequence: when a note starts and how long it
// lasts in ticks, the note and bar it comes from, its pitch slot and sample,
// how far the player has read into the sample, and whether the note is shown
// as sounding. A record without a note marks a repeat: length 1 a start,
// length 2 an end.

#include <cstdint>

class CBarEx;
class CNoteEx;

struct CNoteSample {
    enum : uint32_t { RepeatStart = 1, RepeatEnd = 2 };

    uint32_t m_nStart = 0;
    uint32_t m_nLength = 0;
    CNoteEx* m_pNote = nullptr;  // not owned
    CBarEx* m_pBar = nullptr;    // not owned
    int32_t m_nPitchSlot = 0;
    const int16_t* m_pSample = nullptr;
    uint32_t m_nReadPosition = 0;
    bool m_bHighlighted = false;

    // Mark the note as sounding or not. The main frame is told with a posted
    // call on its own thread, whichever thread this runs on.
    void BeginHighlight();
    void EndHighlight();
};
