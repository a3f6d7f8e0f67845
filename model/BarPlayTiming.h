#pragma once
// How the notes of one bar of one part sound, in ticks of the time signature
// that governs the bar: the one counting that the play sequence records and
// that the note-value check holds against the metre.
//
// The notes sound in the order of their x, those of beamed groups and
// movements in their place. Gracenotes borrow their time from the melody
// note after them; where they would take more than half of it, they are
// shortened together, so the melody note keeps half and the bar keeps its
// length. Tied notes of one pitch sound as one, from the first; where the
// pitch changes, the run of tied notes ends and the next pitch sounds
// afresh; a gracenote, tied or not, sounds on its own in its place. A
// triplet (CTieEx::IsTriplet) plays each note in two thirds of its length.
// A tie that goes on over the bar line carries its length into the next
// bar, where it joins the first note when that goes on with it; otherwise
// it sounds as the note it was carried from, on its own pitch, before the
// bar's notes. Lengths and times are unsigned 32-bit.

#include <cstddef>
#include <cstdint>
#include <vector>

class CBarEx;
class CNoteEx;
class CTimeSig;

class BarPlayTiming {
public:
    struct Sound {
        uint32_t start;  // in ticks from the part's start
        uint32_t length;
        CNoteEx* note;
    };
    // A tie that goes on over a bar line: its length so far and the note
    // it began on.
    struct CarriedTie {
        uint32_t length = 0;
        CNoteEx* note = nullptr;
    };

    // Times the bar that starts at `start` in its part. carried: the tie
    // the bar before carries into this one; it becomes what this bar
    // carries into the next.
    BarPlayTiming(const CBarEx& bar, const CTimeSig* timeSig, uint32_t start, CarriedTie& carried);
    // The sound of a tie carried into a bar that does not go on with it
    // (none when nothing is carried), which the bar at `start` ends.
    static bool EndCarriedTie(CarriedTie& carried, uint32_t start, Sound& sound);

    // The sounds in order; a note of no length makes none.
    const std::vector<Sound>& Sounds() const { return m_sounds; }
    // The ticks the bar takes in its part.
    uint32_t Length() const { return m_nLength; }
    // The ticks the bar takes before the melody notes' lengths were cut to
    // whole ticks: what it fills of its metre.
    double ExactLength() const { return double(m_nLength) + m_fTruncated; }

private:
    // Appends a sound; false for one of no length, which is left out.
    bool Add(uint32_t start, uint32_t length, CNoteEx* note);
    // Shortens the gracenote sounds at the end of the list, which hold
    // `total` ticks, to `target` ticks together; answers the ticks taken
    // (0 when they cannot be shortened).
    uint32_t ShortenGracenotes(const std::vector<size_t>& graces, uint32_t total, uint32_t target);

    std::vector<Sound> m_sounds;
    uint32_t m_nLength = 0;
    double m_fTruncated = 0.0;  // what the melody notes lost to whole ticks
};
