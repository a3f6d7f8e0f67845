#pragma once
// The main frame's tune player as the score view and playback reach it: the
// view binds its play sequence and selection and rewinds; playback tells of
// the notes it sounds and of a play's end. The main frame installs itself;
// tests install fakes. Until then nothing is bound and notices go nowhere.

class CNoteEx;
class CPlaySequence;
class PlaySelection;

class PlayerHook {
public:
    virtual ~PlayerHook() = default;

    // The player takes a view's play sequence and selection (null for none)
    // with the frame's current part choice.
    virtual void BindPlayer(CPlaySequence* /*sequence*/, PlaySelection* /*selection*/) {}
    // Playback starts again from the beginning of the selection.
    virtual void OnRewind() {}

    // Playback, always called on the frame's own thread through a posted
    // call: a note starts (on) or stops sounding, and a play has ended (the
    // play-position timer stops when it runs).
    virtual void OnNoteHighlight(CNoteEx* /*note*/, bool /*on*/) {}
    virtual void KillPlayTimer() {}
};

namespace Hooks {
PlayerHook& Player();
void SetPlayer(PlayerHook* player);  // null restores the default
}  // namespace Hooks
