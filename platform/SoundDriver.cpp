#include "platform/SoundDriver.h"

#include "platform/SdlSoundDriver.h"

SoundDriver& SoundDriver::Get()
{
    static SdlSoundDriver sdl;
    SoundDriver* set = Current();
    return set ? *set : sdl;
}
