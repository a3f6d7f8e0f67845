/*
 * Opens the default playback device through whichever sound driver Get answers, and makes buffers
 * whose description is checked before this device attaches its output.
 */
#include "platform/SoundDevice.h"

#include "platform/SoundDriver.h"

HRESULT SoundDevice::CreateDefault(std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    return SoundDriver::Get().CreateDevice(device);
}

HRESULT SoundDevice::CreateSoundBuffer(const SoundBuffer::Desc& desc, std::unique_ptr<SoundBuffer>& buffer)
{
    buffer.reset();
    HRESULT status = SoundBuffer::CheckDesc(desc);
    if (FAILED(status))
        return status;
    auto made = std::make_unique<SoundBuffer>(desc);
    status = AttachOutput(*made);
    if (FAILED(status))
        return status;
    // The buffer is handed out only after its output is attached; on a failed attach the new
    // buffer is destroyed and `buffer` stays null.
    buffer = std::move(made);
    return S_OK;
}
