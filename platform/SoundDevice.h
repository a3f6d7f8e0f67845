#pragma once
// A playback device: the default output of the sound system, opened through
// the process-wide sound driver (SDL2 unless a test sets its own). It makes
// streaming buffers whose sound it plays.

#include "platform/SoundBuffer.h"
#include "platform/SoundStatus.h"

#include <memory>

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // Opens the default playback device. On failure `device` stays null and the
    // status says why (SOUND_E_NO_DEVICE when there is no device to open).
    static HRESULT CreateDefault(std::unique_ptr<SoundDevice>& device);

    // A stopped, silent buffer of the description, played by this device. On
    // failure `buffer` stays null: E_INVALIDARG for a description the buffer
    // refuses (SoundBuffer::CheckDesc), or the device's status. A buffer may
    // outlive the device that made it.
    HRESULT CreateSoundBuffer(const SoundBuffer::Desc& desc, std::unique_ptr<SoundBuffer>& buffer);

protected:
    // Gives a new buffer the output that plays it.
    virtual HRESULT AttachOutput(SoundBuffer& buffer) = 0;
};
