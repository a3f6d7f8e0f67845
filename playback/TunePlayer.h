#pragma once
// The tune player: turns the playing arrays of the active view's play
// sequence into 16-bit sound. It holds the nine pitch samples of the chosen
// instrument in the sample area, keeps up to 30 voices per part, mixes the
// parts, moves the play position, switches the note highlight as the music
// goes on, and renders a whole tune into a WAVE file.
//
// Timing counts 44100 16-bit values per second of tick time; the sample
// sets have two channels, so that is half a second of sound. Each record
// plays at the rate of its own time signature. When a play starts, every
// record is given the whole frame at which it begins and ends, from the
// exact sum of the times before it, so no rounding ever adds up.
//
// Every voice reads its sample at the loop offset of the play (the value
// count modulo the loop): a new note takes over at the offset the one before
// it reached, and since every sample of a set holds the same drones at equal
// offsets, the drones run on unbroken while the chanter crossfades for a
// few milliseconds. A part's first note rises from silence and its last
// falls back to it.
//
// With loop on the tune goes round in the same stream: each pass lasts as
// long as the first part, the next begins where it ends, and the last note
// crossfades into the first as any two notes do.
//
// Threads: FillBuffer runs on the audio output's refill thread (and on the
// UI thread for the first fill of a play and for a rendering); Stop runs on
// either. Both hold the lock for their whole work, and so does every write
// of the tempo and the loop flag. The sequence, selection and part are set
// only while nothing plays.

#include "playback/NoteSampleArray.h"
#include "platform/Status.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class CPlaySequence;
class CTimeSig;
class PlaySelection;

class CTunePlayer {
public:
    static constexpr int kTracks = 4;
    static constexpr size_t kMaxVoices = 30;
    static constexpr uint32_t kLoopValues = 131072;  // a longer note repeats these
    static constexpr uint32_t kValuesPerSecond = 44100;
    static constexpr uint32_t kSampleBytes = 524288;  // loaded of each sample file
    static constexpr uint32_t kRenderValues = 20480;   // per fill of a rendering
    static constexpr uint32_t kChannels = 2;           // values per frame
    static constexpr uint32_t kCrossfadeFrames = 128;  // about 3 ms across a note change
    static constexpr uint32_t kAttackFrames = 256;     // a part's first rise and last fall
    // A piper's gracenote: a crisp cut of about 35 ms whatever the tempo,
    // long enough for its pitch to be heard through the chanter's attack,
    // short enough to stay a cut and not become a note of its own. A
    // gracenote written longer at a slow tempo sounds this long; the melody
    // note it belongs to takes what it gives up.
    static constexpr double kGracenoteMs = 35.0;

    // Loads the bagpipe set (its status is not checked).
    CTunePlayer();
    ~CTunePlayer();
    CTunePlayer(const CTunePlayer&) = delete;
    CTunePlayer& operator=(const CTunePlayer&) = delete;

    // The instrument sample sets: nine files from the shared data folder's
    // "Instrument Samples". Smallpipes: key 0 for B-flat, 'a', 'c' or 'd'.
    HRESULT LoadBagpipeSamples();
    HRESULT LoadChanterSamples();
    HRESULT LoadSmallpipeSamples(char key);

    // Ticks per second of tick time for the tempo and the sequence's time
    // signature; 0 without either.
    uint32_t GetTickRate() const;
    uint32_t TicksAtTime(double ms) const;
    // The rate of one time signature at the player's tempo.
    uint32_t RateOf(const CTimeSig* timeSig) const;
    // The share of its written length a gracenote sounds at the tempo: 1
    // where a gracenote of weighting 1.0 is no longer than kGracenoteMs.
    double GracenoteScale() const;

    // Mixes `count` values into the destination and answers how many were
    // made (0 after the end of the tune or a finished stop). E_FAIL once the
    // first part has been played out, also when this fill found the end.
    HRESULT FillBuffer(int16_t* destination, uint32_t& count);
    // The two steps of a fill: the voices from the value `position` of the
    // play on, and the mix of the values from there.
    void ScheduleVoices(uint64_t position);
    uint32_t MixTracks(int16_t* destination, uint32_t count);

    // The note highlight from the stopwatch time (UI thread).
    void UpdatePosition(double elapsedMs);
    // Resets the play: finished = false prepares a new start (and rebuilds
    // the sequence), true ends a play.
    void Stop(bool finished);
    // Renders the tune into a WAVE file; a file already there is replaced
    // only when the whole rendering succeeded.
    HRESULT ExportWaveFile(const QString& path);

    // What the view and the main frame set while nothing plays.
    void SetPlaySequence(CPlaySequence* sequence, const PlaySelection* selection);
    CPlaySequence* GetPlaySequence() const { return m_pPlaySequence; }
    const PlaySelection* GetSelection() const { return m_pSelection; }
    void SetPart(int part) { m_nPart = part; }
    int GetPart() const { return m_nPart; }

    // Written under the lock.
    void SetTempo(uint32_t tempo);
    uint32_t GetTempo() const;
    void SetLoop(bool loop);
    bool IsLoop() const;
    bool IsEnded() const;
    // The values of the play mixed so far.
    uint64_t GetPosition() const;

    bool IsLoaded() const { return m_bLoaded; }
    // Why the last sample set did not load, in words for the user: the
    // file and what is wrong with it. Empty after a set loaded.
    QString GetLoadFailure() const { return m_strLoadFailure; }
    uint32_t GetChannels() const { return m_nChannels; }
    // The voices of a track (for the tests, under the lock).
    size_t VoiceCount(int track) const;

    std::recursive_mutex& Lock() const { return m_lock; }

private:
    // Loads slot n - 1 from the file of each n = 1 to 9.
    template <class MakeName> HRESULT LoadSampleSet(MakeName makeName);
    HRESULT LoadSample(const QString& path, int slot);
    CNoteSampleArray* PlayingArray(int part) const;
    // A record sounding: the record, the value of the play at which its
    // pass begins, and its fades at this place.
    struct Voice {
        CNoteSample* record = nullptr;
        uint64_t offset = 0;
        uint32_t fadeIn = 0;
        uint32_t fadeOut = 0;
        bool first = false;  // rises from silence
        bool last = false;   // falls to silence
        // The values it writes: a crossfade begins before the record and
        // ends after it.
        uint64_t Begin() const;
        uint64_t End() const;
    };

    // Gives every record of the playing arrays its values and fades.
    void TimeRecords();
    // Ticks per second of tick time for a beat unit of 8 at the tempo.
    uint32_t BaseRate() const;
    // Adds what a voice sounds within the track buffer, which starts at the
    // play's value `from`.
    void MixVoice(const Voice& voice, std::vector<float>& track, uint64_t from) const;
    // The tune goes round: loop is on, and not for a rendering.
    bool IsLooping() const;

    uint32_t m_nChannels = 0;
    bool m_bLoaded = false;
    QString m_strLoadFailure;
    uint64_t m_nPosition = 0;  // in values from the start of the play
    bool m_bTimed = false;     // the records have their values for this play
    uint32_t m_nTempo = 120;
    CPlaySequence* m_pPlaySequence = nullptr;   // not owned: the view's
    int m_nPart = 0;                            // -1 all parts
    const PlaySelection* m_pSelection = nullptr;  // not owned: the view's
    std::array<std::vector<Voice>, kTracks> m_voices;
    uint32_t m_nHighlightIndex = 0;
    uint64_t m_nHighlightPass = 0;  // the pass the highlight is in
    std::array<uint32_t, kTracks> m_nCursors{};
    // Per track, the value at which the pass of the record at the cursor
    // begins, and the crossfade from a pass's last note into the next's
    // first; the values of one pass: where the first part ends.
    std::array<uint64_t, kTracks> m_nPassOffsets{};
    std::array<uint32_t, kTracks> m_nSeamFades{};
    uint64_t m_nPassLength = 0;
    bool m_bRendering = false;
    bool m_bEnded = false;
    // Stop(true) has ended the play; Stop(false) prepares the next. Until
    // then a fill makes silence, and the timer's last ticks (its stop may
    // still be on its way to the UI thread) begin no highlight.
    bool m_bFinished = false;
    bool m_bLoop = false;
    std::array<std::vector<float>, kTracks> m_tracks;  // a fill's work buffers
    mutable std::recursive_mutex m_lock;
};
