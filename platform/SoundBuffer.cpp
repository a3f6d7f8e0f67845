#include "platform/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
      m_ring(desc.bufferBytes, SilenceByte()), m_staging(desc.bufferBytes)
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
    std::lock_guard lock(m_mutex);
    if (m_bPlaying)
        return SOUND_E_INVALID_CALL;
    m_positions = positions;
    return S_OK;
}

HRESULT SoundBuffer::Lock(uint32_t offset, uint32_t bytes, Region& region, uint32_t flags)
{
    region = Region();
    std::lock_guard lock(m_mutex);
    if (m_bLocked)
        return SOUND_E_INVALID_CALL;
    if (flags & LockFromWriteCursor)
        offset = m_nPlayCursor;
    if (flags & LockEntireBuffer)
        bytes = m_nSize;
    if (offset >= m_nSize || bytes > m_nSize)
        return E_INVALIDARG;

    const uint32_t first = std::min(bytes, m_nSize - offset);
    const uint32_t second = bytes - first;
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
    m_bLocked = false;

    const bool firstMatches = region.part1 == m_staging.data() && region.bytes1 <= m_nLockBytes1;
    const bool secondMatches = region.bytes2 == 0 ||
                               (region.part2 == m_staging.data() + m_nLockBytes1 && region.bytes2 <= m_nLockBytes2);
    if (!firstMatches || !secondMatches)
        return E_INVALIDARG;

    std::memcpy(m_ring.data() + m_nLockOffset, m_staging.data(), region.bytes1);
    std::memcpy(m_ring.data(), m_staging.data() + m_nLockBytes1, region.bytes2);
    return S_OK;
}

HRESULT SoundBuffer::Play(uint32_t flags)
{
    std::lock_guard lock(m_mutex);
    m_bPlaying = true;
    m_bLooping = (flags & PlayLooping) != 0;
    return S_OK;
}

HRESULT SoundBuffer::Stop()
{
    std::lock_guard lock(m_mutex);
    m_bPlaying = false;
    return S_OK;
}

HRESULT SoundBuffer::GetStatus(uint32_t& status) const
{
    std::lock_guard lock(m_mutex);
    status = 0;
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
        *write = m_nPlayCursor;
    return S_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(uint32_t position)
{
    if (position >= m_nSize)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    m_nPlayCursor = position - position % m_format.blockAlign;
    return S_OK;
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
    uint32_t played = 0;
    int32_t volume = kVolumeMax;
    {
        std::lock_guard lock(m_mutex);
        volume = m_nVolume;
        while (played < bytes && m_bPlaying) {
            const uint32_t chunk = std::min(bytes - played, m_nSize - m_nPlayCursor);
            std::memcpy(out + played, m_ring.data() + m_nPlayCursor, chunk);
            SignalPassed(m_nPlayCursor, m_nPlayCursor + chunk);
            m_nPlayCursor += chunk;
            played += chunk;
            if (m_nPlayCursor == m_nSize) {
                m_nPlayCursor = 0;
                if (!m_bLooping)
                    m_bPlaying = false;
            }
        }
    }
    std::memset(out + played, SilenceByte(), bytes - played);
    Attenuate(out, played, volume);
}

void SoundBuffer::SignalPassed(uint32_t from, uint32_t to)
{
    for (const NotifyPosition& position : m_positions)
        if (position.offset >= from && position.offset < to)
            position.event->Set();
}

void SoundBuffer::Attenuate(uint8_t* sound, uint32_t bytes, int32_t volume) const
{
    if (volume >= kVolumeMax)
        return;
    // Hundredths of a decibel to an amplitude factor; the minimum is silence.
    const double gain = volume <= kVolumeMin ? 0.0 : std::pow(10.0, volume / 2000.0);
    if (m_format.bitsPerSample == 8) {
        for (uint32_t i = 0; i < bytes; ++i)
            sound[i] = uint8_t(std::lround((int(sound[i]) - 128) * gain) + 128);
        return;
    }
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        const int16_t value = int16_t(uint16_t(sound[i] | sound[i + 1] << 8));
        const uint16_t scaled = uint16_t(int16_t(std::lround(value * gain)));
        sound[i] = uint8_t(scaled & 0xFF);
        sound[i + 1] = uint8_t(scaled >> 8);
    }
}
