#include "platform/SdlSoundDriver.h"

#include "platform/HeardEstimate.h"
#include "platform/SoundDevice.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <mutex>

namespace {

// SDL's subsystem start and stop and its device opening and closing are not
// meant to race; recursive because a subsystem start is taken inside opening.
std::recursive_mutex g_sdlMutex;

// One start of SDL's audio subsystem, stopped again on destruction (SDL
// counts them).
class AudioSubsystem {
public:
    AudioSubsystem()
    {
        std::lock_guard lock(g_sdlMutex);
        if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, qPrintable(QCoreApplication::applicationName()));
        // Audio brings SDL's event subsystem with it, which would catch
        // SIGINT and SIGTERM for an SDL quit event that nobody reads: the
        // program must end on them as any other.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_bStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!m_bStarted)
            qWarning("Sound: no audio system: %s", SDL_GetError());
    }
    ~AudioSubsystem()
    {
        std::lock_guard lock(g_sdlMutex);
        if (m_bStarted)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool Started() const { return m_bStarted; }

private:
    bool m_bStarted = false;
};

SDL_AudioSpec SpecOf(const SoundFormat& format)
{
    SDL_AudioSpec request{};
    request.freq = int(format.samplesPerSec);
    request.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    request.channels = uint8_t(format.channels);
    // About 23 ms per callback: on a busy machine a stream of 12 ms broke
    // up nearly ten times a second where this one does twice; more would
    // make Stop late, since what the device holds cannot be taken back.
    request.samples = uint16_t(std::bit_floor(std::max<uint32_t>(format.samplesPerSec / 32, 64)));
    return request;
}

// Opens the default playback device; 0 when it cannot be opened. SDL converts
// to the device's own format when that differs.
SDL_AudioDeviceID OpenDefault(SDL_AudioSpec request, SDL_AudioSpec* obtained = nullptr)
{
    std::lock_guard lock(g_sdlMutex);
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &request, obtained, 0);
    if (id == 0)
        qWarning("Sound: the default playback device cannot be opened: %s", SDL_GetError());
    return id;
}

void Close(SDL_AudioDeviceID id)
{
    std::lock_guard lock(g_sdlMutex);
    SDL_CloseAudioDevice(id);  // waits for a running callback
}

// A buffer's stream in the buffer's format: SDL's audio thread calls Consume
// for every piece of sound the device asks for, silence included while the
// buffer is stopped. The sound server holds back about a device buffer and a
// half of what it was given: the time of the last request tells how far the
// sound heard has come since.
class SdlOutput : public SoundOutput {
public:
    explicit SdlOutput(SoundBuffer& buffer)
        : m_buffer(buffer), m_heard(buffer.Format().avgBytesPerSec, buffer.Format().blockAlign)
    {
        if (!m_subsystem.Started())
            return;
        SDL_AudioSpec request = SpecOf(buffer.Format());
        request.callback = &SdlOutput::Callback;
        request.userdata = this;
        SDL_AudioSpec obtained{};
        m_id = OpenDefault(request, &obtained);
        if (m_id == 0)
            return;
        m_nHeldBack = uint64_t(obtained.size) * 3 / 2;
        SDL_PauseAudioDevice(m_id, 0);
    }
    ~SdlOutput() override
    {
        if (m_id != 0)
            Close(m_id);
    }
    bool Opened() const { return m_id != 0; }

    uint64_t HeardBytes(uint64_t delivered) const override
    {
        std::lock_guard lock(m_timing);
        return std::min(m_heard.At(HeardEstimate::Clock::now(), m_nRequested), delivered);
    }
    bool IsLost() const override { return m_id != 0 && SDL_GetAudioDeviceStatus(m_id) == SDL_AUDIO_STOPPED; }

private:
    static void SDLCALL Callback(void* self, Uint8* stream, int bytes)
    {
        auto* output = static_cast<SdlOutput*>(self);
        const auto now = HeardEstimate::Clock::now();
        output->m_buffer.Consume(stream, uint32_t(bytes));
        std::lock_guard lock(output->m_timing);
        output->m_nRequested += uint64_t(bytes);
        // What the device holds back is heard after the time of this request.
        output->m_heard.Mark(int64_t(output->m_nRequested) - int64_t(output->m_nHeldBack), now);
    }

    SoundBuffer& m_buffer;
    AudioSubsystem m_subsystem;  // started before the stream opens, stopped after it closes
    SDL_AudioDeviceID m_id = 0;
    uint64_t m_nHeldBack = 0;
    mutable std::mutex m_timing;
    uint64_t m_nRequested = 0;  // bytes given to the device so far
    HeardEstimate m_heard;      // under m_timing
};

class SdlDevice : public SoundDevice {
public:
    // Tries the default device once, so that a missing one is reported when
    // the device is made rather than with its first buffer.
    bool Open()
    {
        if (!m_subsystem.Started())
            return false;
        const SDL_AudioDeviceID probe = OpenDefault(SpecOf(SoundFormat::Pcm(2, 44100, 16)));
        if (probe == 0)
            return false;
        Close(probe);
        return true;
    }

protected:
    HRESULT AttachOutput(SoundBuffer& buffer) override
    {
        auto output = std::make_unique<SdlOutput>(buffer);
        if (!output->Opened())
            return SOUND_E_NO_DEVICE;
        buffer.AttachOutput(std::move(output));
        return S_OK;
    }

private:
    AudioSubsystem m_subsystem;
};

}  // namespace

HRESULT SdlSoundDriver::CreateDevice(std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    auto sdl = std::make_unique<SdlDevice>();
    if (!sdl->Open())
        return SOUND_E_NO_DEVICE;
    device = std::move(sdl);
    return S_OK;
}
