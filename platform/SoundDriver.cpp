#include "platform/SoundDriver.h"

#include "platform/PulseSoundDriver.h"
#include "platform/SdlSoundDriver.h"

namespace {
// The sound server when one answers (it keeps the sound whole on a busy
// machine and answers Play and Stop at once); SDL2's devices otherwise.
class SystemSoundDriver : public SoundDriver {
public:
    HRESULT CreateDevice(std::unique_ptr<SoundDevice>& device) override
    {
        if (SUCCEEDED(m_pulse.CreateDevice(device)))
            return S_OK;
        return m_sdl.CreateDevice(device);
    }

private:
    PulseSoundDriver m_pulse;
    SdlSoundDriver m_sdl;
};
}  // namespace

SoundDriver& SoundDriver::System()
{
    static SystemSoundDriver system;
    return system;
}

SoundDriver& SoundDriver::Get()
{
    SoundDriver* set = Current();
    return set ? *set : System();
}
