#pragma once
// Sound through SDL2's audio subsystem (nothing else of SDL is started), where
// no sound server answers. A device is the system's default playback device;
// each buffer opens its own stream on it in the buffer's format, whose
// callback consumes the ring. What the device holds cannot be taken back, so
// its buffer is kept short.

#include "platform/SoundDriver.h"

class SdlSoundDriver : public SoundDriver {
public:
    HRESULT CreateDevice(std::unique_ptr<SoundDevice>& device) override;
};
