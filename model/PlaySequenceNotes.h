#pragma once
// What score objects read of a play sequence: for each of its four parts,
// the events in score order, each with the note it sounds or none (a repeat
// marker). The play sequence implements it; repeat endings walk it to write
// their first- and second-time marks into the notes.

class CNoteEx;

class PlaySequenceNotes {
public:
    static constexpr int kParts = 4;

    virtual ~PlaySequenceNotes() = default;
    virtual int GetEventCount(int part) const = 0;
    // The note of an event, or null for an event without one.
    virtual CNoteEx* GetEventNote(int part, int index) const = 0;
};
