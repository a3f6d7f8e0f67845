// The real sound path: the default playback device through the sound
// server's client library and through SDL2. test.sh starts a PulseAudio
// server with a null sink when none runs; without any device these tests are
// skipped. They play silence, so a developer's speakers stay quiet.

#include "platform/AutoResetEvent.h"
#include "platform/PulseSoundDriver.h"
#include "platform/SdlSoundDriver.h"
#include "platform/SoundDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The handler in force for a signal.
void* HandlerOf(int signal)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return reinterpret_cast<void*>(action.sa_handler);
}

TEST(SdlSound, TheSoundLibraryLeavesSigintAndSigtermToTheProgram)
{
    SdlSoundDriver sdl;
    SoundDriver::Scoped use(sdl);
    void* interrupt = HandlerOf(SIGINT);
    void* terminate = HandlerOf(SIGTERM);
    std::unique_ptr<SoundDevice> device;
    const HRESULT created = SoundDevice::CreateDefault(device);
    if (FAILED(created))
        GTEST_SKIP() << "No playback device: start a sound server, as test.sh does.";
    EXPECT_EQ(HandlerOf(SIGINT), interrupt);
    EXPECT_EQ(HandlerOf(SIGTERM), terminate);
}

// Each driver in turn, and the one the program takes by default.
class RealSound : public ::testing::TestWithParam<const char*> {
protected:
    SoundDriver& Driver()
    {
        const std::string name = GetParam();
        if (name == "server")
            return m_pulse;
        if (name == "sdl")
            return m_sdl;
        return SoundDriver::Get();
    }
    PulseSoundDriver m_pulse;
    SdlSoundDriver m_sdl;
};

INSTANTIATE_TEST_SUITE_P(Drivers, RealSound, ::testing::Values("server", "sdl", "default"));

TEST_P(RealSound, TheDefaultDeviceMovesThePlayCursorAndSignalsEveryEighth)
{
    SoundDriver::Scoped use(Driver());
    std::unique_ptr<SoundDevice> device;
    const HRESULT created = SoundDevice::CreateDefault(device);
    if (FAILED(created))
        GTEST_SKIP() << "No playback device (status 0x" << std::hex << uint32_t(created)
                     << "): start a sound server, as test.sh does with a PulseAudio null sink.";
    ASSERT_NE(device, nullptr);

    SoundBuffer::Desc desc;
    desc.flags = SoundBuffer::GlobalFocus | SoundBuffer::CtrlPositionNotify | SoundBuffer::CtrlVolume;
    desc.format = SoundFormat::Pcm(2, 44100, 16);
    desc.bufferBytes = desc.format.avgBytesPerSec / 4;
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(desc, buffer), S_OK);

    auto event = std::make_shared<AutoResetEvent>();
    std::vector<SoundBuffer::NotifyPosition> positions;
    for (uint32_t k = 1; k <= 8; ++k)
        positions.push_back({k * (desc.bufferBytes / 8) - 1, event});
    ASSERT_EQ(buffer->SetNotificationPositions(positions), S_OK);
    ASSERT_EQ(buffer->SetVolume(0), S_OK);

    // Stopped: the device takes silence without moving the cursor.
    std::this_thread::sleep_for(100ms);
    uint32_t play = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), S_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_FALSE(event->Wait(0ms));

    // Playing: wakes come one or a few eighths apart while the cursor goes
    // round. The limit only keeps a broken device from hanging the run.
    ASSERT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    uint32_t status = 0;
    ASSERT_EQ(buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, SoundBuffer::StatusPlaying | SoundBuffer::StatusLooping);
    int wakes = 0;
    uint32_t last = 0, travelled = 0;
    while (travelled < 2 * desc.bufferBytes) {
        ASSERT_TRUE(event->Wait(10s)) << "no notification after " << wakes << " wakes";
        ++wakes;
        ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), S_OK);
        travelled += (play + desc.bufferBytes - last) % desc.bufferBytes;
        last = play;
    }
    EXPECT_GE(wakes, 2);

    // Stopped again: once the sound on its way has been heard, the cursor
    // stays where it is.
    ASSERT_EQ(buffer->Stop(), S_OK);
    ASSERT_EQ(buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, 0u);
    std::this_thread::sleep_for(500ms);
    uint32_t stoppedAt = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&stoppedAt, nullptr), S_OK);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), S_OK);
    EXPECT_EQ(play, stoppedAt);

    // Destroyed while the device still asks for sound.
    buffer.reset();
    device.reset();
}

}  // namespace
