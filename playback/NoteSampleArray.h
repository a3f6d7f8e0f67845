#pragma once
// An array of note record pointers. It never owns the records: destroying it
// frees only the pointers. The play sequence owns the records of its arrays
// and deletes them as it drops them (DeleteAll, and the operations below);
// the player's voice lists point into the sequence's arrays.

#include "playback/NoteSample.h"

#include <vector>

class PlaySelection;

class CNoteSampleArray : public std::vector<CNoteSample*> {
public:
    // Deletes every record and empties the array.
    void DeleteAll();

    // Fills this array with copies of a score-order array's note records in
    // the order they sound: a section between repeat signs twice, first-time
    // notes only on the first pass, second-time notes on the others. Starts
    // run from 0 with no gaps; markers are left out.
    void Rebuild(const CNoteSampleArray& source);

    // Keeps only what plays from the selection: from the first note inside a
    // single selected bar to the end, or the first unbroken run of selected
    // notes (or notes of selected groups). Nothing changes without a
    // selection, or with one that holds no bar alone and no note. Starts are
    // renumbered from 0.
    void RestrictToSelection(const PlaySelection* selection);

private:
    void Renumber();
};
