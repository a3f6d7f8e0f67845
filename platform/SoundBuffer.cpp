/*
 * A ring of sound that the program writes through Lock and Unlock, and that an output pulls from
 * through Consume or ConsumeTo. ConsumeLocked gives the rest of a fall first, then ring sound
 * shaped by the rise and the volume, then silence. Remember records each piece as a segment
 * pairing the output's byte count with the ring's taken count. Track maps the output's heard bytes
 * back through these segments to move the play cursor and set the notification events. Play and
 * Stop call GiveBack on what the output can still replace, rewinding the take cursor so that sound
 * is taken again. All state is read and changed under m_mutex.
 */
#include "platform/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {
// Segments kept to find where heard sound came from: far more than any
// device holds back.
constexpr size_t kSegmentsKept = 4096;

// A raised cosine from 0 to 1 over `length` frames, at the middle of a frame.
double Rise(uint64_t frame, uint32_t length)
{
    if (frame >= length)
        return 1.0;
    // Sampling at the middle of each frame keeps the first frame above 0 and the last below 1. For
    // a length of 4, frame 0 gives about 0.038, frame 3 about 0.962 and frame 4 on gives 1. A
    // length of 0 always gives 1.
    return 0.5 - 0.5 * std::cos(std::numbers::pi * (double(frame) + 0.5) / double(length));
}
}  // namespace

HRESULT SoundBuffer::CheckDesc(const Desc& desc)
{
    if (!desc.format.IsPlayable())
        return E_INVALIDARG;
    if (desc.bufferBytes < kMinBytes || desc.bufferBytes > kMaxBytes)
        return E_INVALIDARG;
    // A ring of whole blocks keeps every frame in one piece as the cursor wraps.
    if (desc.bufferBytes % desc.format.blockAlign != 0)
        return E_INVALIDARG;
    return S_OK;
}

SoundBuffer::SoundBuffer(const Desc& desc)
    : m_nFlags(desc.flags), m_nSize(desc.bufferBytes), m_format(desc.format),
      m_ring(desc.bufferBytes, SilenceByte()), m_staging(desc.bufferBytes),
      m_nFadeFrames(desc.flags & CtrlFade ? std::max<uint32_t>(1, desc.format.samplesPerSec * kFadeMs / 1000) : 0),
      m_nRisen(m_nFadeFrames)
{
}

SoundBuffer::~SoundBuffer()
{
    // The output may be inside Consume on its own thread; its destructor waits
    // for that and detaches it before the ring goes.
    m_output.reset();
}

std::vector<uint32_t> SoundBuffer::GetNotificationOffsets() const
{
    std::lock_guard guard(m_mutex);
    std::vector<uint32_t> offsets;
    for (const NotifyPosition& position : m_positions)
        offsets.push_back(position.offset);
    return offsets;
}

HRESULT SoundBuffer::SetNotificationPositions(const std::vector<NotifyPosition>& positions)
{
    if (!(m_nFlags & CtrlPositionNotify))
        return SOUND_E_CONTROL_UNAVAILABLE;
    for (const NotifyPosition& position : positions)
        if (position.offset >= m_nSize || !position.event)
            return E_INVALIDARG;
    // The offsets are checked before the mutex is taken; the list itself changes only while
    // stopped.
    std::lock_guard lock(m_mutex);
    if (m_bPlaying)
        return SOUND_E_INVALID_CALL;
    m_positions = positions;
    return S_OK;
}

HRESULT SoundBuffer::Lock(uint32_t offset, uint32_t bytes, Region& region, uint32_t flags)
{
    // Cleared first, so a failed call leaves an empty region.
    region = Region();
    std::lock_guard lock(m_mutex);
    if (m_bLocked)
        return SOUND_E_INVALID_CALL;
    if (flags & LockFromWriteCursor)
        offset = m_nTakeCursor;
    if (flags & LockEntireBuffer)
        bytes = m_nSize;
    if (offset >= m_nSize || bytes > m_nSize)
        return E_INVALIDARG;

    // With a 1000-byte ring, offset 900 and 300 bytes: part 1 is ring[900..1000) (100 bytes) and
    // part 2 is ring[0..200) (200 bytes).
    const uint32_t first = std::min(bytes, m_nSize - offset);
    const uint32_t second = bytes - first;
    // The caller writes into the staging copy, so the output never reads a half-written ring; the
    // ring changes only in Unlock.
    std::memcpy(m_staging.data(), m_ring.data() + offset, first);
    std::memcpy(m_staging.data() + first, m_ring.data(), second);

    m_bLocked = true;
    m_nLockOffset = offset;
    m_nLockBytes1 = first;
    m_nLockBytes2 = second;
    region.part1 = m_staging.data();
    region.bytes1 = first;
    if (second > 0) {
        region.part2 = m_staging.data() + first;
        region.bytes2 = second;
    }
    return S_OK;
}

HRESULT SoundBuffer::Unlock(const Region& region)
{
    std::lock_guard lock(m_mutex);
    if (!m_bLocked)
        return SOUND_E_INVALID_CALL;
    // Cleared before the checks, so a mismatched region still ends the lock.
    m_bLocked = false;

    const bool firstMatches = region.part1 == m_staging.data() && region.bytes1 <= m_nLockBytes1;
    const bool secondMatches = region.bytes2 == 0 ||
                               (region.part2 == m_staging.data() + m_nLockBytes1 && region.bytes2 <= m_nLockBytes2);
    if (!firstMatches || !secondMatches)
        return E_INVALIDARG;

    // Only the counts the caller says it wrote are copied back, each into the place its part was
    // locked from.
    std::memcpy(m_ring.data() + m_nLockOffset, m_staging.data(), region.bytes1);
    std::memcpy(m_ring.data(), m_staging.data() + m_nLockBytes1, region.bytes2);
    return S_OK;
}

bool SoundBuffer::IsLost() const
{
    return m_output && m_output->IsLost();
}

HRESULT SoundBuffer::Play(uint32_t flags)
{
    if (IsLost())
        return SOUND_E_BUFFER_LOST;
    bool replace = false;
    {
        std::lock_guard lock(m_mutex);
        // Only a stopped buffer restarts. The cursor is brought up to date, the output's
        // replaceable sound is given back and the rise starts again. A playing buffer only changes
        // its looping flag.
        if (!m_bPlaying) {
            // What the output holds after the last sound (silence) makes
            // way for the new sound, which rises from silence.
            Track();
            GiveBack(Replaceable());
            m_nRisen = 0;
            replace = true;
        }
        m_bPlaying = true;
        m_bLooping = (flags & PlayLooping) != 0;
    }
    // Replace is called after the mutex is released.
    if (replace && m_output)
        m_output->Replace();
    return S_OK;
}

HRESULT SoundBuffer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_bPlaying)
            return S_OK;
        // The sound falls from the first byte the output can still change,
        // after whatever of an earlier fall is still to come.
        Track();
        GiveBack(Replaceable());
        const uint32_t block = m_format.blockAlign;
        // The part of an earlier fall already taken is dropped. m_nFallTaken moves with it, so it
        // still names where the remaining fall starts.
        m_fall.erase(m_fall.begin(), m_fall.begin() + std::ptrdiff_t(m_nFallPlayed));
        m_nFallTaken += m_nFallPlayed;
        m_nFallPlayed = 0;
        // With no fall left, the new fall starts at the current take position.
        if (m_fall.empty())
            m_nFallTaken = m_nTaken;
        const size_t old = m_fall.size();
        // Up to one fade of ring sound is taken; a ring that ends without looping, or the limit
        // ahead of the play cursor, can give less.
        m_fall.resize(old + size_t(m_nFadeFrames) * block);
        const uint32_t taken = TakeFromRing(m_fall.data() + old, m_nFadeFrames * block);
        m_fall.resize(old + taken);
        m_nTaken += taken;
        const uint32_t risen = m_nRisen;
        const double volume = VolumeGain();
        Scale(m_fall.data() + old, taken, [&](uint32_t frame) {
            // A Stop during a rise keeps rising while it falls. With 176 fade frames and 50 frames
            // risen, frame f gets volume * Rise(50 + f) * (1 - Rise(f)).
            return volume * Rise(uint64_t(risen) + frame, m_nFadeFrames) * (1.0 - Rise(frame, m_nFadeFrames));
        });
        // With playing cleared, TakeFromRing gives nothing more, so after the fall the output gets
        // silence.
        m_bPlaying = false;
    }
    if (m_output)
        m_output->Replace();
    return S_OK;
}

HRESULT SoundBuffer::GetStatus(uint32_t& status) const
{
    status = 0;
    // A lost buffer reports only StatusBufferLost, even if it was playing.
    if (IsLost()) {
        status = StatusBufferLost;
        return S_OK;
    }
    std::lock_guard lock(m_mutex);
    if (m_bPlaying)
        status |= StatusPlaying | (m_bLooping ? uint32_t(StatusLooping) : 0u);
    return S_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const
{
    std::lock_guard lock(m_mutex);
    if (play)
        *play = m_nPlayCursor;
    if (write)
        *write = m_nTakeCursor;
    return S_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(uint32_t position)
{
    if (position >= m_nSize)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    // With 4-byte blocks, position 1003 becomes 1000.
    m_nPlayCursor = position - position % m_format.blockAlign;
    m_nTakeCursor = m_nPlayCursor;
    // Sound on its way from before no longer moves the cursor.
    m_nHeardTaken = m_nTaken;
    return S_OK;
}

uint64_t SoundBuffer::GetTakenBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_nTaken;
}

uint64_t SoundBuffer::GetHeardBytes() const
{
    std::lock_guard lock(m_mutex);
    // The output's heard count is capped at what was delivered, then mapped to the ring's taken
    // bytes.
    const uint64_t heard = m_output ? std::min(m_output->HeardBytes(m_nDelivered), m_nDelivered) : m_nDelivered;
    return TakenAt(heard);
}

HRESULT SoundBuffer::SetVolume(int32_t volume)
{
    if (!(m_nFlags & CtrlVolume))
        return SOUND_E_CONTROL_UNAVAILABLE;
    if (volume < kVolumeMin || volume > kVolumeMax)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    m_nVolume = volume;
    return S_OK;
}

HRESULT SoundBuffer::GetVolume(int32_t& volume) const
{
    if (!(m_nFlags & CtrlVolume))
        return SOUND_E_CONTROL_UNAVAILABLE;
    std::lock_guard lock(m_mutex);
    volume = m_nVolume;
    return S_OK;
}

void SoundBuffer::AttachOutput(std::unique_ptr<SoundOutput> output)
{
    m_output = std::move(output);
}

void SoundBuffer::Consume(uint8_t* out, uint32_t bytes)
{
    std::lock_guard lock(m_mutex);
    ConsumeLocked(out, bytes);
}

uint64_t SoundBuffer::ConsumeTo(std::vector<uint8_t>& out, uint64_t end)
{
    std::lock_guard lock(m_mutex);
    const uint64_t from = m_nDelivered;
    // An end at or before the delivered count takes nothing. The cap keeps the count within
    // uint32_t, and it is rounded down to whole blocks.
    uint64_t wanted = end > from ? end - from : 0;
    wanted = std::min<uint64_t>(wanted, kMaxBytes);
    wanted -= wanted % m_format.blockAlign;
    out.resize(size_t(wanted));
    ConsumeLocked(out.data(), uint32_t(wanted));
    return from;
}

bool SoundBuffer::IsAtRest(uint64_t& silentFrom) const
{
    std::lock_guard lock(m_mutex);
    // A fall not yet fully given out means the sound has not ended.
    if (m_bPlaying || m_nFallPlayed < m_fall.size())
        return false;
    silentFrom = m_nSoundEnd;
    return true;
}

uint64_t SoundBuffer::GetDeliveredBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_nDelivered;
}

void SoundBuffer::ConsumeLocked(uint8_t* out, uint32_t bytes)
{
    uint32_t done = 0;
    // First what is left of the fall after a Stop.
    if (m_nFallPlayed < m_fall.size()) {
        const uint32_t chunk = uint32_t(std::min<size_t>(bytes, m_fall.size() - m_nFallPlayed));
        std::memcpy(out, m_fall.data() + m_nFallPlayed, chunk);
        // The fall's bytes are counted as the ring bytes they were taken from, so the play cursor
        // passes them as they are heard.
        Remember(m_nDelivered, m_nFallTaken + m_nFallPlayed, chunk);
        m_nFallPlayed += chunk;
        done = chunk;
        // Replaceable never gives back sound before this byte.
        if (m_nFallPlayed == m_fall.size())
            m_nFallEnd = m_nDelivered + chunk;
    }
    // Then the ring, rising after a Play.
    const uint32_t taken = TakeFromRing(out + done, bytes - done);
    Remember(m_nDelivered + done, m_nTaken, taken);
    m_nTaken += taken;
    const uint32_t risen = m_nRisen;
    const double volume = VolumeGain();
    // Frames are shaped only while rising or below full volume.
    if (risen < m_nFadeFrames || volume < 1.0)
        Scale(out + done, taken, [&](uint32_t frame) { return volume * Rise(uint64_t(risen) + frame, m_nFadeFrames); });
    // Whole frames taken advance the rise, capped at the fade's length.
    m_nRisen = uint32_t(std::min<uint64_t>(m_nFadeFrames, uint64_t(risen) + taken / m_format.blockAlign));
    done += taken;
    std::memset(out + done, SilenceByte(), bytes - done);
    // Only a call that gave sound moves the end of sound; silence alone leaves it.
    if (done > 0)
        m_nSoundEnd = m_nDelivered + done;
    m_nDelivered += bytes;
    // Tracked after each delivery, so the play cursor and events follow the output.
    Track();
}

uint32_t SoundBuffer::TakeFromRing(uint8_t* out, uint32_t bytes)
{
    // Never round the ring past sound that has not been heard yet.
    const uint64_t ahead = m_nTaken - std::min(m_nTaken, m_nHeardTaken);
    bytes = uint32_t(std::min<uint64_t>(bytes, m_nSize > ahead ? m_nSize - ahead : 0));
    uint32_t played = 0;
    // The loop ends early when a ring without looping reaches its end and stops playing.
    while (played < bytes && m_bPlaying) {
        const uint32_t chunk = std::min(bytes - played, m_nSize - m_nTakeCursor);
        std::memcpy(out + played, m_ring.data() + m_nTakeCursor, chunk);
        m_nTakeCursor += chunk;
        played += chunk;
        if (m_nTakeCursor == m_nSize) {
            m_nTakeCursor = 0;
            if (!m_bLooping)
                m_bPlaying = false;
        }
    }
    return played;
}

uint64_t SoundBuffer::Replaceable() const
{
    // The output's replaceable byte is capped at what was delivered.
    uint64_t from = m_output ? std::min(m_output->ReplaceableFrom(m_nDelivered), m_nDelivered) : m_nDelivered;
    // A fall is heard whole: it is never given back.
    if (m_nFallPlayed < m_fall.size())
        return m_nDelivered;
    // Nothing before the end of the last fall given out is given back.
    return std::max(from, m_nFallEnd);
}

void SoundBuffer::GiveBack(uint64_t delivered)
{
    if (delivered >= m_nDelivered)
        return;
    // The ring's sound delivered from there on is untaken: the latest
    // segments, which end at the take position.
    uint64_t untaken = 0;
    // Walks segments from the newest. With the last at delivered 1000, 400 bytes, giving back from
    // 1200 keeps 200 of it and counts 200 as untaken.
    while (!m_segments.empty()) {
        Segment& last = m_segments.back();
        if (last.delivered + last.bytes <= delivered)
            break;
        if (last.delivered >= delivered) {
            untaken += last.bytes;
            m_segments.pop_back();
        } else {
            const uint32_t keep = uint32_t(delivered - last.delivered);
            untaken += last.bytes - keep;
            last.bytes = keep;
        }
    }
    untaken = std::min(untaken, m_nTaken);
    m_nTaken -= untaken;
    m_nHeardTaken = std::min(m_nHeardTaken, m_nTaken);
    // The take cursor moves back by the untaken bytes around the ring: cursor 100, ring 1000, 300
    // untaken gives 800.
    m_nTakeCursor = uint32_t((uint64_t(m_nTakeCursor) + m_nSize - untaken % m_nSize) % m_nSize);
    m_nSoundEnd = std::min(m_nSoundEnd, delivered);
    // A ring that stopped at its end is taken again from before the end.
    if (untaken > 0 && !m_bLooping)
        m_bPlaying = true;
    m_nDelivered = delivered;
}

void SoundBuffer::Track()
{
    const uint64_t heard = m_output ? std::min(m_output->HeardBytes(m_nDelivered), m_nDelivered) : m_nDelivered;
    // Capped at the taken count, since heard bytes cannot run ahead of what was taken.
    const uint64_t taken = std::min(TakenAt(heard), m_nTaken);
    if (taken <= m_nHeardTaken)
        return;
    const uint64_t moved = taken - m_nHeardTaken;
    m_nHeardTaken = taken;
    // Events are set for at most one whole ring, even if more was heard since the last call.
    SignalPassed(m_nPlayCursor, uint32_t(std::min<uint64_t>(moved, m_nSize)));
    m_nPlayCursor = uint32_t((m_nPlayCursor + moved) % m_nSize);
}

uint64_t SoundBuffer::TakenAt(uint64_t delivered) const
{
    // The latest segment that began by then.
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it) {
        // Bytes past a segment's end (silence after it) map to that segment's end.
        if (it->delivered <= delivered)
            return it->taken + std::min<uint64_t>(delivered - it->delivered, it->bytes);
    }
    // A byte before every kept segment maps to the oldest one's start. With no segments,
    // everything taken counts as heard.
    return m_segments.empty() ? m_nTaken : m_segments.front().taken;
}

void SoundBuffer::Remember(uint64_t delivered, uint64_t taken, uint32_t bytes)
{
    if (bytes == 0)
        return;
    if (!m_segments.empty()) {
        Segment& last = m_segments.back();
        // Merges a piece that continues the last segment in both counts; the size check keeps the
        // uint32_t count from overflowing.
        if (last.delivered + last.bytes == delivered && last.taken + last.bytes == taken &&
            last.bytes <= UINT32_MAX - bytes) {
            last.bytes += bytes;  // goes on from the last
            return;
        }
    }
    m_segments.push_back({delivered, taken, bytes});
    // The oldest segment is dropped beyond kSegmentsKept.
    if (m_segments.size() > kSegmentsKept)
        m_segments.pop_front();
}

void SoundBuffer::SignalPassed(uint32_t from, uint32_t bytes)
{
    for (const NotifyPosition& position : m_positions) {
        // The distance from `from` to the offset around the ring: ring 1000, from 900, 200 bytes
        // passed and offset 50 give distance 150, so that event is set.
        const uint32_t distance = (position.offset + m_nSize - from) % m_nSize;
        if (distance < bytes)
            position.event->Set();
    }
}

double SoundBuffer::VolumeGain() const
{
    // Hundredths of a decibel to an amplitude factor; the minimum is silence.
    if (m_nVolume >= kVolumeMax)
        return 1.0;
    return m_nVolume <= kVolumeMin ? 0.0 : std::pow(10.0, m_nVolume / 2000.0);
}

template <class Gain> void SoundBuffer::Scale(uint8_t* sound, uint32_t bytes, Gain gain) const
{
    const uint32_t block = m_format.blockAlign;
    const uint32_t channels = m_format.channels;
    // Only whole frames are scaled; a trailing partial frame is left as it is.
    for (uint32_t frame = 0; (frame + 1) * block <= bytes; ++frame) {
        const double g = gain(frame);
        if (g == 1.0)
            continue;
        uint8_t* at = sound + size_t(frame) * block;
        for (uint32_t c = 0; c < channels; ++c) {
            if (m_format.bitsPerSample == 8) {
                // 8-bit samples are unsigned around 128, so they are centred before scaling.
                at[c] = uint8_t(std::lround((int(at[c]) - 128) * g) + 128);
            } else {
                uint8_t* v = at + 2 * c;
                // 16-bit samples are signed little-endian, read and written a byte at a time.
                const int16_t value = int16_t(uint16_t(v[0] | v[1] << 8));
                const uint16_t scaled = uint16_t(int16_t(std::lround(value * g)));
                v[0] = uint8_t(scaled & 0xFF);
                v[1] = uint8_t(scaled >> 8);
            }
        }
    }
}
