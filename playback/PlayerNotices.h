#pragma once
// What playback tells the main frame, always on the main frame's own thread:
// a note starts or stops sounding (posted, never waited for), and a play has
// ended so the play-position timer must stop. The calls queue to the
// application's thread; without an application they are dropped.

class CNoteEx;

namespace PlayerNotices {
void PostHighlight(CNoteEx* note, bool on);
void PostPlayEnded();
}  // namespace PlayerNotices
