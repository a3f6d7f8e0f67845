#pragma once
// A sound driver for exact tests: its devices play nothing by themselves.
// The test moves a buffer's play cursor with Advance, which takes sound out of
// the ring exactly as a device would (and sets the events of the positions
// passed), can make device or buffer creation fail, and can take the device
// away from the buffers there are, as a sound server that ends does. What is
// advanced counts as heard at once, unless the devices hold some of it back
// as a sound server's queue does (SetHeldBack).
//
// Set it with SoundDriver::Scoped for the time of a test; it must outlive the
// devices and buffers made through it.

#include "platform/SoundDriver.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class SoundBuffer;

class ManualSoundDriver : public SoundDriver {
public:
    ManualSoundDriver() = default;
    ~ManualSoundDriver() override;

    HRESULT CreateDevice(std::unique_ptr<SoundDevice>& device) override;

    // The status later device or buffer creations fail with; S_OK (the
    // default) lets them succeed.
    void SetDeviceStatus(HRESULT status) { m_deviceStatus = status; }
    void SetBufferStatus(HRESULT status) { m_bufferStatus = status; }
    HRESULT BufferStatus() const { return m_bufferStatus; }

    // The number of this driver's buffers that exist.
    size_t BufferCount() const;
    // The devices hold back the last `bytes` they took before they are
    // heard, and can give them back to be taken again. 0 (the default):
    // what they take is heard at once.
    void SetHeldBack(uint32_t bytes) { m_nHeldBack = bytes; }
    uint32_t HeldBack() const { return m_nHeldBack; }
    // Every buffer there is now loses its device for good; later buffers
    // have theirs.
    void LoseDevice();
    bool IsLost(const SoundBuffer* buffer) const;
    // Plays `bytes` of the newest buffer, as its device would, and answers the
    // sound taken (empty when no buffer exists). Safe while other threads use
    // or destroy the buffer.
    std::vector<uint8_t> Advance(uint32_t bytes);

    // Used by the outputs of this driver's buffers.
    void Attach(SoundBuffer* buffer);
    void Detach(SoundBuffer* buffer);

private:
    HRESULT m_deviceStatus = S_OK;
    HRESULT m_bufferStatus = S_OK;
    std::atomic<uint32_t> m_nHeldBack{0};
    mutable std::mutex m_mutex;
    std::vector<SoundBuffer*> m_buffers;  // oldest first
    std::vector<const SoundBuffer*> m_lost;
};
