#pragma once
// What a score view builds from the music, kept right by score objects as
// they change: its play sequence, built again when an ending moves, and the
// music area whose note-value check it switched on, forgotten as it goes.

class CTVQObj;
class PlaySequenceNotes;

class MusicChangeHook {
public:
    virtual ~MusicChangeHook() = default;
    // Rebuilds the view's play sequence from its document with no selection
    // and answers it (null when the view has none). The view must not pull
    // records from under a play that is running.
    virtual PlaySequenceNotes* RebuildPlaySequence() { return nullptr; }
    // A music area is going: the view forgets it when it is the area whose
    // note-value check the view switched on.
    virtual void ForgetValueCheckArea(const CTVQObj* /*area*/) {}
};
