#pragma once
// A streaming sound buffer: a ring of sound that an output plays round and
// round. The program writes into the ring through Lock and Unlock while the
// output takes sound from it at the play cursor; notification positions tell
// a waiting thread when the cursor has passed them, so that it can refill the
// part just played.
//
// Made by SoundDevice::CreateSoundBuffer. Every call is safe from any thread
// and holds the ring's own mutex only briefly; the mutex is a leaf (nothing
// is called with it held but the events' Set), so callers may hold their own
// locks around these calls. The output reads the ring through Consume.

#include "platform/AutoResetEvent.h"
#include "platform/SoundFormat.h"
#include "platform/SoundOutput.h"
#include "platform/SoundStatus.h"

#include <cstdint>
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
    };
    // Play flags.
    enum : uint32_t { PlayLooping = 0x1 };
    // Lock flags: take the offset from the write cursor; lock the whole ring.
    enum : uint32_t { LockFromWriteCursor = 0x1, LockEntireBuffer = 0x2 };
    // GetStatus flags.
    enum : uint32_t { StatusPlaying = 0x1, StatusLooping = 0x4 };

    static constexpr uint32_t kMinBytes = 4;
    static constexpr uint32_t kMaxBytes = 0x0FFFFFFF;
    // Volume in hundredths of a decibel: 0 is full volume, the minimum silence.
    static constexpr int32_t kVolumeMin = -10000;
    static constexpr int32_t kVolumeMax = 0;

    struct Desc {
        uint32_t flags = 0;
        uint32_t bufferBytes = 0;
        SoundFormat format;
    };

    // When the play cursor has played the byte at `offset`, `event` is set.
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
    // current sound. An empty region is allowed (the output may take sound in
    // pieces that pass several positions at once, so a refill can find nothing
    // to do). One region may be locked at a time.
    HRESULT Lock(uint32_t offset, uint32_t bytes, Region& region, uint32_t flags = 0);
    // Puts the region into the ring: bytes1 and bytes2 say how much of each
    // part was written (at most what was locked). Unlocks even when the region
    // does not match the lock (E_INVALIDARG, nothing written).
    HRESULT Unlock(const Region& region);

    // Plays from the play cursor: round and round with PlayLooping, otherwise
    // to the end of the ring and then stops. Stop keeps the cursor.
    HRESULT Play(uint32_t flags);
    HRESULT Stop();
    HRESULT GetStatus(uint32_t& status) const;

    // The play cursor is the next byte the output takes; sound before it has
    // gone to the device. The write cursor, the first byte safe to write, is
    // the same place here. Either pointer may be null.
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Moves the play cursor (rounded down to a whole block).
    HRESULT SetCurrentPosition(uint32_t position);

    // Needs CtrlVolume; kVolumeMin to kVolumeMax.
    HRESULT SetVolume(int32_t volume);
    HRESULT GetVolume(int32_t& volume) const;

    // Device side. The output that takes the sound; the buffer owns it and
    // destroys it before anything else.
    void AttachOutput(std::unique_ptr<SoundOutput> output);
    // Fills `bytes` of `out` as the output plays them: the ring's sound from
    // the play cursor while playing (scaled by the volume), silence otherwise;
    // moves the cursor and sets the events of the positions passed.
    void Consume(uint8_t* out, uint32_t bytes);

private:
    uint8_t SilenceByte() const { return m_format.bitsPerSample == 8 ? 0x80 : 0x00; }
    void SignalPassed(uint32_t from, uint32_t to);
    void Attenuate(uint8_t* sound, uint32_t bytes, int32_t volume) const;

    const uint32_t m_nFlags;
    const uint32_t m_nSize;
    const SoundFormat m_format;

    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_ring;
    std::vector<uint8_t> m_staging;  // a locked region is written here, then copied in
    std::vector<NotifyPosition> m_positions;
    uint32_t m_nPlayCursor = 0;
    bool m_bPlaying = false;
    bool m_bLooping = false;
    int32_t m_nVolume = kVolumeMax;
    bool m_bLocked = false;
    uint32_t m_nLockOffset = 0;
    uint32_t m_nLockBytes1 = 0;
    uint32_t m_nLockBytes2 = 0;

    std::unique_ptr<SoundOutput> m_output;  // last, so that it goes first
};
