#pragma once
// A timed note record of a play sequence: when a note starts and how long it
// lasts in ticks, the note and bar it comes from, its pitch slot and sample,
// how far the player has read into the sample, and whether the note is shown
// as sounding. A record without a note marks a repeat: length 1 a start,
// length 2 an end.

#include <cstdint>

class CBarEx;
class CNoteEx;
class CTimeSig;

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
    // The time signature that governs the note: the record plays at its rate.
    const CTimeSig* m_pTimeSig = nullptr;  // not owned
    // Set by the player when a play starts: the 16-bit values from the start
    // of the play at which the record begins and ends (whole frames), and the
    // values over which it fades in at its start and out at its end.
    uint64_t m_nFirstValue = 0;
    uint64_t m_nEndValue = 0;
    uint32_t m_nFadeIn = 0;
    uint32_t m_nFadeOut = 0;

    // Mark the note as sounding or not. The main frame is told with a posted
    // call on its own thread, whichever thread this runs on.
    void BeginHighlight();
    void EndHighlight();
};
