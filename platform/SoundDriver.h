#pragma once
// The sound system behind SoundDevice::CreateDefault: the sound server when
// one answers, else SDL2's audio devices, unless another driver is set
// (tests set a ManualSoundDriver).

#include "platform/ProcessWide.h"
#include "platform/SoundStatus.h"

#include <memory>

class SoundDevice;

class SoundDriver : public ProcessWide<SoundDriver> {
public:
    virtual ~SoundDriver() = default;

    // Opens the default playback device; on failure `device` stays null.
    virtual HRESULT CreateDevice(std::unique_ptr<SoundDevice>& device) = 0;

    // The process-wide driver.
    static SoundDriver& Get();
    // The system's own driver, which Get answers while none is set.
    static SoundDriver& System();
};
