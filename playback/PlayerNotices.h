#pragma once
// What playback tells the main frame, always on the main frame's own thread:
// a note starts or stops sounding (posted, never waited for), and a play has
// ended so the play-position timer must stop (at once on that thread, else
// posted). Posted calls queue to the application's thread; without an
// application they are dropped.

class CNoteEx;

namespace PlayerNotices {
void PostHighlight(CNoteEx* note, bool on);
void PlayEnded();
}  // namespace PlayerNotices
