#pragma once
// A streaming sound buffer: a ring of sound that an output plays round and
// round. The program writes into the ring through Lock and Unlock while the
// output takes sound from it; the play cursor is the sound heard, and
// notification positions tell a waiting thread when it has passed them, so
// that the part heard can be refilled. An output may take sound ahead of
// the play cursor (a sound server's queue): that part of the ring must stay
// as it is until it is heard, which the program keeps by writing only
// behind the play cursor.
//
// With CtrlFade, Play and Stop never cut the sound: it rises from silence
// after Play and falls back to it after Stop over a few milliseconds. An
// output that can give back sound it holds does so at Play and Stop, so that
// the change is heard soon, however much sound it holds. The buffer keeps count of what
// has been heard, so that the position of the sound is known whatever the
// device held back or dropped.
//
// Made by SoundDevice::CreateSoundBuffer. Every call is safe from any thread
// and holds the ring's own mutex only briefly; nothing is called with it
// held but the events' Set and the output's positions, so callers may hold
// their own locks around these calls. The output reads the ring through
// Consume.

#include "platform/AutoResetEvent.h"
#include "platform/SoundFormat.h"
#include "platform/SoundOutput.h"
#include "platform/SoundStatus.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class SoundBuffer {
public:
    // Creation flags: the controls a buffer offers.
    enum : uint32_t {
        CtrlVolume = 0x0080,          // SetVolume
        CtrlPositionNotify = 0x0100,  // SetNotificationPositions
        GlobalFocus = 0x8000,         // sounds whichever program has the focus (always so here)
        CtrlFade = 0x10000,           // Play rises from silence and Stop falls to it over kFadeMs
    };
    // Play flags.
    enum : uint32_t { PlayLooping = 0x1 };
    // Lock flags: take the offset from the write cursor; lock the whole ring.
    enum : uint32_t { LockFromWriteCursor = 0x1, LockEntireBuffer = 0x2 };
    // GetStatus flags. A lost buffer's device has gone: it plays nothing
    // until a new device and buffer are made.
    enum : uint32_t { StatusPlaying = 0x1, StatusBufferLost = 0x2, StatusLooping = 0x4 };

    static constexpr uint32_t kMinBytes = 4;
    static constexpr uint32_t kMaxBytes = 0x0FFFFFFF;
    // Volume in hundredths of a decibel: 0 is full volume, the minimum silence.
    static constexpr int32_t kVolumeMin = -10000;
    static constexpr int32_t kVolumeMax = 0;
    // How long the sound takes to rise after Play and to fall after Stop.
    static constexpr uint32_t kFadeMs = 4;

    struct Desc {
        uint32_t flags = 0;
        uint32_t bufferBytes = 0;
        SoundFormat format;
    };

    // When the play cursor has passed the byte at `offset`, `event` is set.
    struct NotifyPosition {
        uint32_t offset = 0;
        std::shared_ptr<AutoResetEvent> event;
    };

    // A locked region: the bytes from the lock offset to the end of the ring in
    // part 1, and when the region wraps, the rest from the ring's start in part
    // 2 (otherwise null with 0 bytes).
    struct Region {
        void* part1 = nullptr;
        uint32_t bytes1 = 0;
        void* part2 = nullptr;
        uint32_t bytes2 = 0;
    };

    // S_OK when a buffer can be made of the description: a playable format, a
    // size from kMinBytes to kMaxBytes in whole blocks; else E_INVALIDARG.
    static HRESULT CheckDesc(const Desc& desc);

    // A stopped, silent ring at position 0, with no output yet. The
    // description must pass CheckDesc.
    explicit SoundBuffer(const Desc& desc);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t Size() const { return m_nSize; }
    const SoundFormat& Format() const { return m_format; }
    uint32_t Flags() const { return m_nFlags; }

    // Replaces the notification positions (an empty list removes them). Needs
    // CtrlPositionNotify and a stopped buffer; every offset must lie in the
    // ring and every position have an event.
    HRESULT SetNotificationPositions(const std::vector<NotifyPosition>& positions);
    // The offsets of the notification positions in place.
    std::vector<uint32_t> GetNotificationOffsets() const;

    // Locks `bytes` from `offset` for writing; the region holds the ring's
    // current sound. An empty region is allowed (the cursor may pass several
    // positions at once, so a refill can find nothing to do). One region may
    // be locked at a time.
    HRESULT Lock(uint32_t offset, uint32_t bytes, Region& region, uint32_t flags = 0);
    // Puts the region into the ring: bytes1 and bytes2 say how much of each
    // part was written (at most what was locked). Unlocks even when the region
    // does not match the lock (E_INVALIDARG, nothing written).
    HRESULT Unlock(const Region& region);

    // Plays from the play cursor: round and round with PlayLooping, otherwise
    // to the end of the ring and then stops; a stopped buffer rises from
    // silence. A lost buffer does not play (SOUND_E_BUFFER_LOST). Stop falls
    // to silence from the first sound the output can still change, and the
    // play cursor ends after the fall.
    HRESULT Play(uint32_t flags);
    HRESULT Stop();
    HRESULT GetStatus(uint32_t& status) const;

    // The play cursor is where the sound heard has come to; the write
    // cursor is the first byte the output has not taken, the ring between
    // them being on its way to the listener. Either pointer may be null.
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Moves the play cursor (rounded down to a whole block) for the sound
    // the output takes from now on.
    HRESULT SetCurrentPosition(uint32_t position);

    // Bytes of the ring's sound taken by the output since the buffer was
    // made (a fall after Stop counts when Stop takes it): what a play
    // starting now is counted from.
    uint64_t GetTakenBytes() const;
    // Of those, the bytes the listener has heard. Sound that never reached
    // the listener (a pause, silence the device put in when it ran dry)
    // does not move it, so it follows the sound, not the time.
    uint64_t GetHeardBytes() const;

    // Needs CtrlVolume; kVolumeMin to kVolumeMax.
    HRESULT SetVolume(int32_t volume);
    HRESULT GetVolume(int32_t& volume) const;

    // Device side. The output that takes the sound; the buffer owns it and
    // destroys it before anything else.
    void AttachOutput(std::unique_ptr<SoundOutput> output);
    // Fills `bytes` of `out` as the output takes them: what is left of a fall
    // after Stop, then the ring's sound while playing (scaled by the volume),
    // then silence; moves the play cursor as far as the output says is heard
    // and sets the events of the positions passed.
    void Consume(uint8_t* out, uint32_t bytes);
    // Consume for an output that keeps a queue it may be asked to replace:
    // takes up to its byte `end`, in whole blocks, and answers the output's
    // byte the sound starts at.
    uint64_t ConsumeTo(std::vector<uint8_t>& out, uint64_t end);
    // Stopped with its fall given out: until the next Play the output gets
    // nothing but silence, from its byte `silentFrom` on. An output may rest
    // once that has been heard.
    bool IsAtRest(uint64_t& silentFrom) const;
    // The output's byte that Consume gives next.
    uint64_t GetDeliveredBytes() const;

private:
    // Where sound handed to the output came from: `bytes` from the output's
    // byte `delivered` on were the ring's sound from its taken byte `taken`.
    struct Segment {
        uint64_t delivered = 0;
        uint64_t taken = 0;
        uint32_t bytes = 0;
    };

    uint8_t SilenceByte() const { return m_format.bitsPerSample == 8 ? 0x80 : 0x00; }
    bool IsLost() const;
    void ConsumeLocked(uint8_t* out, uint32_t bytes);
    // Copies up to `bytes` of the ring from the take position on, never more
    // than a ring ahead of the play cursor, and stops at the end of a ring
    // that does not loop. Answers the bytes copied.
    uint32_t TakeFromRing(uint8_t* out, uint32_t bytes);
    // Gives back what the output delivered from `delivered` on: the ring's
    // sound in it is taken again later.
    void GiveBack(uint64_t delivered);
    // The first byte the output can take again: never inside a fall.
    uint64_t Replaceable() const;
    // Moves the play cursor to the sound heard, setting the events passed.
    void Track();
    // The taken byte heard at the output's byte `delivered`.
    uint64_t TakenAt(uint64_t delivered) const;
    void SignalPassed(uint32_t from, uint32_t bytes);
    void Remember(uint64_t delivered, uint64_t taken, uint32_t bytes);
    // Scales each frame of the sound by gain(frame index).
    template <class Gain> void Scale(uint8_t* sound, uint32_t bytes, Gain gain) const;
    double VolumeGain() const;

    const uint32_t m_nFlags;
    const uint32_t m_nSize;
    const SoundFormat m_format;

    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_ring;
    std::vector<uint8_t> m_staging;  // a locked region is written here, then copied in
    std::vector<NotifyPosition> m_positions;
    uint32_t m_nPlayCursor = 0;  // the sound heard
    uint32_t m_nTakeCursor = 0;  // the next byte the output takes
    bool m_bPlaying = false;
    bool m_bLooping = false;
    int32_t m_nVolume = kVolumeMax;
    bool m_bLocked = false;
    uint32_t m_nLockOffset = 0;
    uint32_t m_nLockBytes1 = 0;
    uint32_t m_nLockBytes2 = 0;

    const uint32_t m_nFadeFrames;
    uint32_t m_nRisen = 0;          // frames taken since Play, up to the fade's length
    std::vector<uint8_t> m_fall;    // the fall after the last Stop, faded
    size_t m_nFallPlayed = 0;       // of which the output has taken this much
    uint64_t m_nFallTaken = 0;      // the taken byte the fall begins at
    uint64_t m_nFallEnd = 0;        // the output's byte after the last fall delivered
    uint64_t m_nDelivered = 0;      // bytes handed to the output, silence included
    uint64_t m_nSoundEnd = 0;       // the output's byte after the last sound it was given
    uint64_t m_nTaken = 0;          // bytes of the ring's sound taken
    uint64_t m_nHeardTaken = 0;     // taken bytes the play cursor has gone past
    std::deque<Segment> m_segments; // the latest, oldest first

    std::unique_ptr<SoundOutput> m_output;  // last, so that it goes first
};
