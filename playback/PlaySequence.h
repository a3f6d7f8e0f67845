#pragma once
// The play sequence of one score view: the document's music as timed note
// records, per part (at most four). The score arrays hold the records in
// score order with repeat markers; the playing arrays hold copies in the
// order they sound (repeats expanded, restricted to the selection), starting
// from 0. The player reads the playing arrays; the repeat endings read the
// notes of the score arrays.
//
// Builds run on the UI thread; a build while the player reads the arrays
// must be guarded by the player's lock (the player's own rebuild is), or
// made only while nothing plays.

#include "model/BarPlayTiming.h"
#include "model/PlaySequenceNotes.h"
#include "playback/NoteSampleArray.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CBarEx;
class CStaveArea;
class CTalvaskerrProDoc;
class CTimeSig;
class PlaySelection;

class CPlaySequence : public PlaySequenceNotes {
public:
    explicit CPlaySequence(CTalvaskerrProDoc* document);
    ~CPlaySequence() override;
    CPlaySequence(const CPlaySequence&) = delete;
    CPlaySequence& operator=(const CPlaySequence&) = delete;

    // Deletes every record; all arrays end empty.
    void Clear();
    // Rebuilds every array from the document's pages; with a selection the
    // playing arrays hold only what plays from it.
    void Build(const PlaySelection* selection);
    // The parts the document has now: the most staves in the first line of
    // any music area that plays, at most four.
    int GetPartCount() const;
    // The steps of a build: the bars of every line of a music area for one
    // part, and the notes of one bar.
    void AddBarEvents(CStaveArea* area, int part);
    void AddNoteEvents(CBarEx* bar, int part);

    // PlaySequenceNotes: the score arrays.
    int GetEventCount(int part) const override;
    CNoteEx* GetEventNote(int part, int index) const override;

    const CNoteSampleArray& GetScoreArray(int part) const { return m_scoreArrays[size_t(part)]; }
    CNoteSampleArray& GetPlayingArray(int part) { return m_playingArrays[size_t(part)]; }
    const CNoteSampleArray& GetPlayingArray(int part) const { return m_playingArrays[size_t(part)]; }
    // Whether a record of the playing arrays sounds the note: a notice about
    // a note that no record holds any more may name one that is gone.
    bool PlaysNote(const CNoteEx* note) const;
    // The time signature that governed the last bar read (null before a build).
    const CTimeSig* GetTimeSig() const { return m_pTimeSig; }
    CTalvaskerrProDoc* GetDocument() const { return m_pDocument; }

private:
    // The music areas that play (every stave area but an abbreviation area),
    // page by page in list order.
    std::vector<CStaveArea*> PlayingAreas() const;
    static int PartCountOf(const std::vector<CStaveArea*>& areas);
    // Each ending marks the notes under its halves afresh, so that notes
    // written, moved or pasted since it was made play on their own pass.
    void MarkEndings(const std::vector<CStaveArea*>& areas);
    void AppendMarker(int part, uint32_t kind);
    void AppendRecord(int part, uint32_t start, uint32_t length, CNoteEx* note, CBarEx* bar);

    std::array<CNoteSampleArray, kParts> m_scoreArrays;
    CTalvaskerrProDoc* m_pDocument;  // not owned
    std::array<CNoteSampleArray, kParts> m_playingArrays;
    const CTimeSig* m_pTimeSig = nullptr;  // not owned
    std::array<uint32_t, kParts> m_nRunningTime{};
    std::array<BarPlayTiming::CarriedTie, kParts> m_carriedTies{};
};
