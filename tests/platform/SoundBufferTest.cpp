// The streaming sound buffer, driven by hand through the manual sound driver:
// ring, play cursor, notification positions, two-part lock regions, status
// and volume, and a refill thread feeding it as the audio output does.

#include "platform/AutoResetEvent.h"
#include "platform/ManualSoundDriver.h"
#include "platform/SoundDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The streaming buffer the audio output makes: a quarter second of 16-bit
// stereo at 44100 Hz, with volume and notification controls.
SoundBuffer::Desc QuarterSecond(uint16_t channels = 2, uint16_t bits = 16)
{
    SoundBuffer::Desc desc;
    desc.flags = SoundBuffer::GlobalFocus | SoundBuffer::CtrlPositionNotify | SoundBuffer::CtrlVolume;
    desc.format = SoundFormat::Pcm(channels, 44100, bits);
    desc.bufferBytes = desc.format.avgBytesPerSec / 4;
    return desc;
}

// Eight positions, one at the last byte of each eighth, all on one event.
std::vector<SoundBuffer::NotifyPosition> Eighths(uint32_t size, const std::shared_ptr<AutoResetEvent>& event)
{
    std::vector<SoundBuffer::NotifyPosition> positions;
    for (uint32_t k = 1; k <= 8; ++k)
        positions.push_back({k * (size / 8) - 1, event});
    return positions;
}

std::vector<uint8_t> Pattern(uint32_t bytes, uint8_t first)
{
    std::vector<uint8_t> pattern(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        pattern[i] = uint8_t(first + i);
    return pattern;
}

void Write(SoundBuffer& buffer, uint32_t offset, const std::vector<uint8_t>& bytes)
{
    SoundBuffer::Region region;
    ASSERT_EQ(buffer.Lock(offset, uint32_t(bytes.size()), region), S_OK);
    std::memcpy(region.part1, bytes.data(), region.bytes1);
    if (region.part2)
        std::memcpy(region.part2, bytes.data() + region.bytes1, region.bytes2);
    ASSERT_EQ(buffer.Unlock(region), S_OK);
}

uint32_t PlayCursor(const SoundBuffer& buffer)
{
    uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer.GetCurrentPosition(&play, &write), S_OK);
    EXPECT_EQ(play, write);
    return play;
}

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SoundDevice::CreateDefault(m_device), S_OK);
        ASSERT_EQ(m_device->CreateSoundBuffer(QuarterSecond(), m_buffer), S_OK);
    }

    ManualSoundDriver m_driver;
    SoundDriver::Scoped m_use{m_driver};
    std::unique_ptr<SoundDevice> m_device;
    std::unique_ptr<SoundBuffer> m_buffer;
    std::shared_ptr<AutoResetEvent> m_event = std::make_shared<AutoResetEvent>();
};

TEST(AutoResetEvent, OneWaitTakesTheSignalAndSetsCountOnce)
{
    AutoResetEvent event;
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0ms));

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.Set();
    });
    event.Wait();  // returns only once the other thread has set it
    setter.join();
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(SoundBufferDesc, RefusesWhatCannotBePlayed)
{
    struct Case {
        const char* what;
        std::function<void(SoundBuffer::Desc&)> change;
        HRESULT expected;
    };
    const Case cases[] = {
        {"stereo 16-bit", [](SoundBuffer::Desc&) {}, S_OK},
        {"mono 16-bit", [](SoundBuffer::Desc& d) { d = QuarterSecond(1); }, S_OK},
        {"stereo 8-bit", [](SoundBuffer::Desc& d) { d = QuarterSecond(2, 8); }, S_OK},
        {"smallest ring", [](SoundBuffer::Desc& d) { d.bufferBytes = 4; }, S_OK},
        {"no channels", [](SoundBuffer::Desc& d) { d.format = SoundFormat::Pcm(0, 44100, 16); }, E_INVALIDARG},
        {"three channels", [](SoundBuffer::Desc& d) { d.format = SoundFormat::Pcm(3, 44100, 16); }, E_INVALIDARG},
        {"24-bit", [](SoundBuffer::Desc& d) { d.format = SoundFormat::Pcm(2, 44100, 24); }, E_INVALIDARG},
        {"not PCM", [](SoundBuffer::Desc& d) { d.format.formatTag = 3; }, E_INVALIDARG},
        {"rate too low", [](SoundBuffer::Desc& d) { d.format = SoundFormat::Pcm(2, 50, 16); }, E_INVALIDARG},
        {"block align wrong", [](SoundBuffer::Desc& d) { d.format.blockAlign = 2; }, E_INVALIDARG},
        {"byte rate wrong", [](SoundBuffer::Desc& d) { d.format.avgBytesPerSec += 1; }, E_INVALIDARG},
        {"empty ring", [](SoundBuffer::Desc& d) { d.bufferBytes = 0; }, E_INVALIDARG},
        {"part of a frame", [](SoundBuffer::Desc& d) { d.bufferBytes = 44102; }, E_INVALIDARG},
        {"too large", [](SoundBuffer::Desc& d) { d.bufferBytes = SoundBuffer::kMaxBytes + 1; }, E_INVALIDARG},
    };
    ManualSoundDriver driver;
    SoundDriver::Scoped use(driver);
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(SoundDevice::CreateDefault(device), S_OK);
    for (const Case& c : cases) {
        SoundBuffer::Desc desc = QuarterSecond();
        c.change(desc);
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), c.expected) << c.what;
        EXPECT_EQ(buffer != nullptr, c.expected == S_OK) << c.what;
    }
}

TEST(SoundDriver, ManualDriverFailsCreationWithTheStatusGiven)
{
    ManualSoundDriver driver;
    SoundDriver::Scoped use(driver);
    std::unique_ptr<SoundDevice> device;

    driver.SetDeviceStatus(SOUND_E_NO_DEVICE);
    EXPECT_EQ(SoundDevice::CreateDefault(device), SOUND_E_NO_DEVICE);
    EXPECT_EQ(device, nullptr);

    driver.SetDeviceStatus(S_OK);
    ASSERT_EQ(SoundDevice::CreateDefault(device), S_OK);
    std::unique_ptr<SoundBuffer> buffer;
    driver.SetBufferStatus(E_FAIL);
    EXPECT_EQ(device->CreateSoundBuffer(QuarterSecond(), buffer), E_FAIL);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(driver.BufferCount(), 0u);

    driver.SetBufferStatus(S_OK);
    ASSERT_EQ(device->CreateSoundBuffer(QuarterSecond(), buffer), S_OK);
    device.reset();  // the buffer outlives its device and still plays
    EXPECT_EQ(driver.BufferCount(), 1u);
    EXPECT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    EXPECT_EQ(driver.Advance(8).size(), 8u);
    EXPECT_EQ(PlayCursor(*buffer), 8u);
    buffer.reset();
    EXPECT_EQ(driver.BufferCount(), 0u);
    EXPECT_TRUE(driver.Advance(8).empty());
}

TEST_F(SoundBufferTest, NotificationsFireWhenTheirByteHasPlayed)
{
    const uint32_t size = m_buffer->Size();
    ASSERT_EQ(size, 44100u);
    const auto positions = Eighths(size, m_event);
    for (uint32_t k = 1; k <= 8; ++k)
        EXPECT_EQ(positions[k - 1].offset, 5511 + 5512 * (k - 1));
    ASSERT_EQ(m_buffer->SetNotificationPositions(positions), S_OK);
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);

    m_driver.Advance(5511);  // up to, not including, the first position's byte
    EXPECT_FALSE(m_event->Wait(0ms));
    m_driver.Advance(1);
    EXPECT_TRUE(m_event->Wait(0ms));
    EXPECT_FALSE(m_event->Wait(0ms));

    // Passing three positions in one piece wakes a waiter once.
    m_driver.Advance(3 * 5512);
    EXPECT_TRUE(m_event->Wait(0ms));
    EXPECT_FALSE(m_event->Wait(0ms));
    EXPECT_EQ(PlayCursor(*m_buffer), 4u * 5512);

    // The last position, at 44095, is passed by a piece that wraps the ring.
    m_driver.Advance(size - 4 * 5512 - 8);  // to 44092, passing 27559 to 38583
    EXPECT_TRUE(m_event->Wait(0ms));
    m_driver.Advance(10);
    EXPECT_TRUE(m_event->Wait(0ms));
    EXPECT_EQ(PlayCursor(*m_buffer), 2u);

    // A stopped buffer neither moves nor signals; the output gets silence.
    ASSERT_EQ(m_buffer->Stop(), S_OK);
    EXPECT_EQ(m_driver.Advance(size), std::vector<uint8_t>(size, 0));
    EXPECT_FALSE(m_event->Wait(0ms));
    EXPECT_EQ(PlayCursor(*m_buffer), 2u);
}

TEST_F(SoundBufferTest, NotificationPositionsNeedTheControlAStoppedBufferAndValidOffsets)
{
    EXPECT_EQ(m_buffer->SetNotificationPositions({{44100, m_event}}), E_INVALIDARG);
    EXPECT_EQ(m_buffer->SetNotificationPositions({{0, nullptr}}), E_INVALIDARG);
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    EXPECT_EQ(m_buffer->SetNotificationPositions({{0, m_event}}), SOUND_E_INVALID_CALL);
    ASSERT_EQ(m_buffer->Stop(), S_OK);
    EXPECT_EQ(m_buffer->SetNotificationPositions({{0, m_event}}), S_OK);

    SoundBuffer::Desc plain = QuarterSecond();
    plain.flags = 0;
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(m_device->CreateSoundBuffer(plain, buffer), S_OK);
    EXPECT_EQ(buffer->SetNotificationPositions({{0, m_event}}), SOUND_E_CONTROL_UNAVAILABLE);
    int32_t volume = 1;
    EXPECT_EQ(buffer->SetVolume(0), SOUND_E_CONTROL_UNAVAILABLE);
    EXPECT_EQ(buffer->GetVolume(volume), SOUND_E_CONTROL_UNAVAILABLE);
}

TEST_F(SoundBufferTest, ARegionThatWrapsComesInTwoPartsAndPlaysInOrder)
{
    Write(*m_buffer, 0, Pattern(44100, 0));

    SoundBuffer::Region region;
    ASSERT_EQ(m_buffer->Lock(40000, 8000, region), S_OK);
    ASSERT_EQ(region.bytes1, 4100u);
    ASSERT_EQ(region.bytes2, 3900u);
    ASSERT_NE(region.part2, nullptr);
    // The locked parts hold the ring's sound as it is.
    EXPECT_EQ(std::memcmp(region.part1, Pattern(4100, uint8_t(40000)).data(), 4100), 0);
    EXPECT_EQ(std::memcmp(region.part2, Pattern(3900, 0).data(), 3900), 0);
    const auto news = Pattern(8000, 7);
    std::memcpy(region.part1, news.data(), 4100);
    std::memcpy(region.part2, news.data() + 4100, 3900);
    ASSERT_EQ(m_buffer->Unlock(region), S_OK);

    ASSERT_EQ(m_buffer->SetCurrentPosition(40000), S_OK);
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    EXPECT_EQ(m_driver.Advance(8000), news);
    EXPECT_EQ(m_driver.Advance(4), Pattern(4, uint8_t(3900)));  // the old sound after the region
}

TEST_F(SoundBufferTest, LockRegionsOfEveryShape)
{
    SoundBuffer::Region region;
    // The whole ring from the start is one part.
    ASSERT_EQ(m_buffer->Lock(0, 0, region, SoundBuffer::LockEntireBuffer), S_OK);
    EXPECT_EQ(region.bytes1, 44100u);
    EXPECT_EQ(region.part2, nullptr);
    EXPECT_EQ(region.bytes2, 0u);
    // One region at a time.
    SoundBuffer::Region second;
    EXPECT_EQ(m_buffer->Lock(0, 4, second), SOUND_E_INVALID_CALL);
    EXPECT_EQ(second.part1, nullptr);
    ASSERT_EQ(m_buffer->Unlock(region), S_OK);
    EXPECT_EQ(m_buffer->Unlock(region), SOUND_E_INVALID_CALL);

    // An empty region is no error: a refill may find nothing to do.
    ASSERT_EQ(m_buffer->Lock(100, 0, region), S_OK);
    EXPECT_EQ(region.bytes1 + region.bytes2, 0u);
    ASSERT_EQ(m_buffer->Unlock(region), S_OK);

    EXPECT_EQ(m_buffer->Lock(44100, 4, region), E_INVALIDARG);
    EXPECT_EQ(m_buffer->Lock(0, 44101, region), E_INVALIDARG);

    // From the write cursor, wherever the offset says.
    ASSERT_EQ(m_buffer->SetCurrentPosition(44000), S_OK);
    ASSERT_EQ(m_buffer->Lock(5, 200, region, SoundBuffer::LockFromWriteCursor), S_OK);
    EXPECT_EQ(region.bytes1, 100u);
    EXPECT_EQ(region.bytes2, 100u);

    // Only what the caller says it wrote reaches the ring; a region that does
    // not match the lock writes nothing but still unlocks.
    std::memset(region.part1, 0x11, region.bytes1);
    std::memset(region.part2, 0x22, region.bytes2);
    SoundBuffer::Region written = region;
    written.bytes1 = 40;
    written.bytes2 = 0;
    ASSERT_EQ(m_buffer->Unlock(written), S_OK);
    ASSERT_EQ(m_buffer->Lock(0, 100, region), S_OK);
    SoundBuffer::Region wrong = region;
    wrong.bytes1 = 101;
    std::memset(region.part1, 0x33, region.bytes1);
    EXPECT_EQ(m_buffer->Unlock(wrong), E_INVALIDARG);

    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    std::vector<uint8_t> expected(200, 0);
    std::fill_n(expected.begin(), 40, 0x11);
    EXPECT_EQ(m_driver.Advance(200), expected);
}

TEST_F(SoundBufferTest, PlayStopStatusAndCursor)
{
    uint32_t status = 99;
    ASSERT_EQ(m_buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    ASSERT_EQ(m_buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, SoundBuffer::StatusPlaying | SoundBuffer::StatusLooping);

    m_driver.Advance(1000);
    ASSERT_EQ(m_buffer->Stop(), S_OK);
    ASSERT_EQ(m_buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(PlayCursor(*m_buffer), 1000u);  // a stopped buffer plays on from there
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    m_driver.Advance(1000);
    EXPECT_EQ(PlayCursor(*m_buffer), 2000u);

    // The cursor moves to whole frames only, and stays inside the ring.
    EXPECT_EQ(m_buffer->SetCurrentPosition(4003), S_OK);
    EXPECT_EQ(PlayCursor(*m_buffer), 4000u);
    EXPECT_EQ(m_buffer->SetCurrentPosition(44100), E_INVALIDARG);
    EXPECT_EQ(PlayCursor(*m_buffer), 4000u);

    // Without looping the ring plays to its end once, then silence.
    Write(*m_buffer, 44000, std::vector<uint8_t>(100, 0x5A));
    ASSERT_EQ(m_buffer->SetCurrentPosition(44000), S_OK);
    ASSERT_EQ(m_buffer->Play(0), S_OK);
    ASSERT_EQ(m_buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, SoundBuffer::StatusPlaying);
    std::vector<uint8_t> expected(300, 0);
    std::fill_n(expected.begin(), 100, 0x5A);
    EXPECT_EQ(m_driver.Advance(300), expected);
    ASSERT_EQ(m_buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(PlayCursor(*m_buffer), 0u);
}

TEST_F(SoundBufferTest, VolumeInHundredthsOfADecibel)
{
    int32_t volume = 1;
    ASSERT_EQ(m_buffer->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(m_buffer->SetVolume(1), E_INVALIDARG);
    EXPECT_EQ(m_buffer->SetVolume(-10001), E_INVALIDARG);

    // Frames of 10000 and -20000.
    std::vector<uint8_t> frames;
    for (int i = 0; i < 4; ++i)
        frames.insert(frames.end(), {0x10, 0x27, 0xE0, 0xB1});
    Write(*m_buffer, 0, frames);
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);

    EXPECT_EQ(m_driver.Advance(4), std::vector<uint8_t>(frames.begin(), frames.begin() + 4));  // full volume: exact
    ASSERT_EQ(m_buffer->SetVolume(-600), S_OK);  // -6 dB: about half
    const auto half = m_driver.Advance(4);
    EXPECT_EQ(int16_t(half[0] | half[1] << 8), 5012);
    EXPECT_EQ(int16_t(half[2] | half[3] << 8), -10024);
    ASSERT_EQ(m_buffer->SetVolume(SoundBuffer::kVolumeMin), S_OK);
    EXPECT_EQ(m_driver.Advance(4), std::vector<uint8_t>(4, 0));
    ASSERT_EQ(m_buffer->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -10000);
}

std::vector<int16_t> Values(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

// A buffer that fades, its ring holding `value` in every sample.
std::unique_ptr<SoundBuffer> FadingBuffer(SoundDevice& device, int16_t value)
{
    SoundBuffer::Desc desc = QuarterSecond();
    desc.flags |= SoundBuffer::CtrlFade;
    std::unique_ptr<SoundBuffer> buffer;
    EXPECT_EQ(device.CreateSoundBuffer(desc, buffer), S_OK);
    std::vector<uint8_t> ring(desc.bufferBytes);
    for (size_t i = 0; i < ring.size(); i += 2) {
        ring[i] = uint8_t(uint16_t(value) & 0xFF);
        ring[i + 1] = uint8_t(uint16_t(value) >> 8);
    }
    Write(*buffer, 0, ring);
    return buffer;
}

TEST_F(SoundBufferTest, PlayRisesFromSilenceAndStopFallsToItWithoutAJump)
{
    constexpr int16_t kFull = 16000;
    constexpr uint32_t kFade = 44100 * SoundBuffer::kFadeMs / 1000;  // frames
    // A raised cosine over the fade never steps by more than full x pi / 2 per frame of it.
    const int kStep = int(kFull * 3.1416 / (2 * kFade)) + 2;
    auto buffer = FadingBuffer(*m_device, kFull);
    auto left = [](const std::vector<int16_t>& v, uint32_t frame) { return int(v[2 * frame]); };

    ASSERT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    const auto rise = Values(m_driver.Advance(4 * (kFade + 100)));
    EXPECT_LT(left(rise, 0), kStep);
    for (uint32_t f = 1; f < kFade + 100; ++f) {
        ASSERT_GE(left(rise, f), left(rise, f - 1)) << f;
        ASSERT_LE(left(rise, f) - left(rise, f - 1), kStep) << f;
    }
    EXPECT_EQ(left(rise, kFade), kFull);

    // Stop answers at once; the fall follows from where the sound was.
    ASSERT_EQ(buffer->Stop(), S_OK);
    uint32_t status = 1;
    ASSERT_EQ(buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, 0u);
    const auto fall = Values(m_driver.Advance(4 * (kFade + 100)));
    EXPECT_GT(left(fall, 0), kFull - kStep);
    for (uint32_t f = 1; f < kFade + 100; ++f) {
        ASSERT_LE(left(fall, f), left(fall, f - 1)) << f;
        ASSERT_LE(left(fall, f - 1) - left(fall, f), kStep) << f;
    }
    EXPECT_LT(left(fall, kFade - 1), kStep);
    EXPECT_EQ(left(fall, kFade), 0);

    // Stopped during the rise, the fall starts from the risen part only.
    ASSERT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    const auto early = Values(m_driver.Advance(4 * 20));
    ASSERT_EQ(buffer->Stop(), S_OK);
    const auto after = Values(m_driver.Advance(4 * kFade));
    EXPECT_LE(std::abs(left(after, 0) - left(early, 19)), kStep);
    EXPECT_LE(left(after, 0), left(early, 19) + kStep);
}

TEST_F(SoundBufferTest, SoundHeldBackIsGivenBackAtStopAndTheCursorFollowsTheSoundHeard)
{
    // Every 16-bit value of the ring is its own index; the device holds back
    // its last 4000 bytes.
    std::vector<uint8_t> count(44100);
    for (size_t i = 0; i < count.size(); i += 2) {
        count[i] = uint8_t((i / 2) & 0xFF);
        count[i + 1] = uint8_t((i / 2) >> 8);
    }
    SoundBuffer::Desc desc = QuarterSecond();
    desc.flags |= SoundBuffer::CtrlFade;
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(m_device->CreateSoundBuffer(desc, buffer), S_OK);
    Write(*buffer, 0, count);
    ASSERT_EQ(buffer->SetNotificationPositions(Eighths(44100, m_event)), S_OK);
    m_driver.SetHeldBack(4000);

    ASSERT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    // A position signals when its byte is heard, not when it is taken.
    m_driver.Advance(15000);  // heard to 11000: past 5511, not 11023
    EXPECT_TRUE(m_event->Wait(0ms));
    EXPECT_FALSE(m_event->Wait(0ms));
    m_driver.Advance(5000);  // heard to 16000: past 11023, not 16535
    EXPECT_TRUE(m_event->Wait(0ms));
    EXPECT_FALSE(m_event->Wait(0ms));
    uint32_t play = 0, write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), S_OK);
    EXPECT_EQ(play, 16000u);
    EXPECT_EQ(write, 20000u);
    EXPECT_EQ(buffer->GetHeardBytes(), 16000u);
    EXPECT_EQ(buffer->GetTakenBytes(), 20000u);

    // The sound falls from what was heard, not from what was taken.
    ASSERT_EQ(buffer->Stop(), S_OK);
    const auto fall = Values(m_driver.Advance(4000));
    EXPECT_EQ(fall[0], 8000);  // the value at byte 16000, at the fall's full start
    EXPECT_EQ(fall[1], 8001);
    EXPECT_LT(fall[2 * 175], 50);
    EXPECT_EQ(fall[2 * 176], 0);
    const uint32_t fallBytes = 4 * 176;
    EXPECT_EQ(buffer->GetTakenBytes(), 16000u + fallBytes);
    m_driver.Advance(4000);  // the device plays its queue out
    EXPECT_EQ(buffer->GetHeardBytes(), 16000u + fallBytes);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), S_OK);
    EXPECT_EQ(play, 16000u + fallBytes);

    // Played again, the silence held back makes way: the sound goes on from
    // after the fall, rising.
    ASSERT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    const auto resumed = Values(m_driver.Advance(4 * 400));
    EXPECT_LT(std::abs(resumed[0]), 100);
    EXPECT_EQ(resumed[2 * 200], int16_t((16000 + fallBytes) / 2 + 400));
}

TEST_F(SoundBufferTest, ABufferWhoseDeviceWentIsLost)
{
    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    m_driver.LoseDevice();
    uint32_t status = 0;
    ASSERT_EQ(m_buffer->GetStatus(status), S_OK);
    EXPECT_EQ(status, SoundBuffer::StatusBufferLost);  // no longer playing
    EXPECT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), SOUND_E_BUFFER_LOST);
    EXPECT_TRUE(m_driver.Advance(8).empty());

    std::unique_ptr<SoundBuffer> fresh;
    ASSERT_EQ(m_device->CreateSoundBuffer(QuarterSecond(), fresh), S_OK);
    ASSERT_EQ(fresh->Play(SoundBuffer::PlayLooping), S_OK);
    ASSERT_EQ(fresh->GetStatus(status), S_OK);
    EXPECT_EQ(status, SoundBuffer::StatusPlaying | SoundBuffer::StatusLooping);
    EXPECT_EQ(m_driver.Advance(8).size(), 8u);
}

TEST(SoundBuffer8Bit, SilenceIsTheMidValue)
{
    ManualSoundDriver driver;
    SoundDriver::Scoped use(driver);
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(SoundDevice::CreateDefault(device), S_OK);
    ASSERT_EQ(device->CreateSoundBuffer(QuarterSecond(1, 8), buffer), S_OK);
    EXPECT_EQ(driver.Advance(6), std::vector<uint8_t>(6, 0x80));  // stopped
    ASSERT_EQ(buffer->Play(SoundBuffer::PlayLooping), S_OK);
    EXPECT_EQ(driver.Advance(6), std::vector<uint8_t>(6, 0x80));  // a new ring holds silence
    Write(*buffer, 6, {0xFF, 0x00});
    ASSERT_EQ(buffer->SetVolume(SoundBuffer::kVolumeMin), S_OK);
    EXPECT_EQ(driver.Advance(2), std::vector<uint8_t>(2, 0x80));
}

// The way the audio output streams: a whole fill before playing, then a
// thread that wakes at each notification and fills from its write cursor up
// to the play cursor. The device here takes odd-sized pieces, so positions
// pass singly, together or not at all; what it plays must be one unbroken
// count.
TEST_F(SoundBufferTest, ARefillThreadKeepsTheStreamUnbroken)
{
    const uint32_t size = m_buffer->Size();
    ASSERT_EQ(m_buffer->SetNotificationPositions(Eighths(size, m_event)), S_OK);

    uint16_t next = 0;  // the next value of the count
    uint32_t writeCursor = 0;
    auto fill = [&](uint8_t* part, uint32_t bytes) {
        for (uint32_t i = 0; i + 1 < bytes; i += 2, ++next) {
            part[i] = uint8_t(next & 0xFF);
            part[i + 1] = uint8_t(next >> 8);
        }
    };
    auto refill = [&](bool whole) {
        uint32_t play = 0;
        ASSERT_EQ(m_buffer->GetCurrentPosition(&play, nullptr), S_OK);
        const uint32_t bytes = whole ? 0 : (writeCursor <= play ? play - writeCursor : play + size - writeCursor);
        SoundBuffer::Region region;
        ASSERT_EQ(m_buffer->Lock(writeCursor, bytes, region, whole ? uint32_t(SoundBuffer::LockEntireBuffer) : 0u), S_OK);
        fill(static_cast<uint8_t*>(region.part1), region.bytes1);
        if (region.part2)
            fill(static_cast<uint8_t*>(region.part2), region.bytes2);
        writeCursor = (writeCursor + region.bytes1 + region.bytes2) % size;
        ASSERT_EQ(m_buffer->Unlock(region), S_OK);
    };

    refill(true);
    ASSERT_EQ(writeCursor, 0u);
    std::atomic<bool> running = true;
    std::atomic<uint32_t> filledTo = 0;
    std::jthread refiller([&] {
        while (true) {
            m_event->Wait();
            if (!running)
                break;
            refill(false);
            filledTo = writeCursor;
        }
    });
    // Ends the thread however the test leaves (the jthread then joins it).
    struct Ending {
        std::function<void()> end;
        ~Ending() { end(); }
    } ending{[&] {
        running = false;
        m_event->Set();
    }};

    ASSERT_EQ(m_buffer->Play(SoundBuffer::PlayLooping), S_OK);
    uint16_t expected = 0;
    const uint32_t pieces[] = {4096, 1000, 12000, 5512, 44, 2048, 7000, 6000};
    for (int pass = 0; pass < 40; ++pass) {
        const uint32_t piece = pieces[pass % 8];
        const uint32_t from = PlayCursor(*m_buffer);
        const auto sound = m_driver.Advance(piece);
        for (uint32_t i = 0; i < piece; i += 2, ++expected)
            ASSERT_EQ(uint16_t(sound[i] | sound[i + 1] << 8), expected) << "pass " << pass << " byte " << i;
        // When the piece passed a position, the device takes the next one only
        // after the refill thread has had its turn.
        bool passed = false;
        for (uint32_t k = 1; k <= 8; ++k)
            passed = passed || (k * 5512 - 1 + size - from) % size < piece;
        if (passed) {
            const uint32_t played = PlayCursor(*m_buffer);
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            while (filledTo != played && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
            ASSERT_EQ(filledTo, played) << "pass " << pass;
        }
    }
}

}  // namespace
