// The audio output on a hand-driven sound device: buffer and notifications,
// refills, the busy flag, the drain at the end of a tune, pause and resume,
// failures; and on the real sound path: once when a sound server is there,
// and once on a server of the test's own that ends and comes back.

#include "PlayerTestSupport.h"

#include "common/MonitorRecording.h"
#include "common/PrivateSoundServer.h"
#include "common/TestSupport.h"
#include "platform/ManualClock.h"
#include "platform/ManualSoundDriver.h"
#include "platform/PulseSoundDriver.h"
#include "platform/SoundStatus.h"
#include "platform/ThreadPriority.h"
#include "playback/AudioEngine.h"
#include "playback/PlayerHook.h"
#include "playback/StopWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using PlayerTest::PlayerFrame;
using PlayerTest::SampleValue;
using PlayerTest::Score;

// Waits (bounded, so that a fault cannot hang the run) until the condition holds.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::vector<int16_t> Values(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hooks::SetPlayer(&frame);
        ASSERT_TRUE(player.IsLoaded());
        PlayerTest::FillSlots();
        player.SetPlaySequence(&score.sequence, nullptr);
        player.SetTempo(60);  // rate 480 in 4/4
        TestSupport::DefaultUi().Clear();
    }
    void TearDown() override
    {
        engine.reset();
        QCoreApplication::processEvents();
        Hooks::SetPlayer(nullptr);
    }
    void MakeEngine()
    {
        engine = std::make_unique<CAudioEngine>(&player);
    }
    // Plays on until the sound heard has just passed the next notification
    // position (a fall after a Stop is heard first), and waits for the
    // refill it causes.
    std::vector<uint8_t> PlayEighth()
    {
        const uint64_t before = engine->GetRefillCount();
        const uint32_t size = engine->GetBufferSize();
        std::vector<uint8_t> sound;
        for (int piece = 0; piece < 4; ++piece) {
            uint32_t play = 0;
            engine->GetBuffer()->GetCurrentPosition(&play, nullptr);
            uint32_t bytes = size;
            for (uint32_t offset : engine->GetBuffer()->GetNotificationOffsets())
                bytes = std::min(bytes, (offset + size - play) % size + 1);
            const std::vector<uint8_t> heard = driver.Advance(bytes);
            sound.insert(sound.end(), heard.begin(), heard.end());
            uint32_t now = 0;
            engine->GetBuffer()->GetCurrentPosition(&now, nullptr);
            if ((now + size - play) % size >= bytes || heard.empty())
                break;
        }
        EXPECT_TRUE(WaitFor([&] { return engine->GetRefillCount() > before; }));
        return sound;
    }
    bool Playing()
    {
        uint32_t status = 0;
        engine->GetBuffer()->GetStatus(status);
        return status & SoundBuffer::StatusPlaying;
    }

    ManualSoundDriver driver;
    SoundDriver::Scoped useDriver{driver};
    PlayerFrame frame;
    Score score{1, 1, 4};
    PlayerTest::GeneratedSamples samples;
    CTunePlayer player;  // loads the generated bagpipe set: two channels
    std::unique_ptr<CAudioEngine> engine;
};

TEST_F(AudioEngineTest, ASecondsBufferWithEightNotificationsThatFades)
{
    MakeEngine();
    ASSERT_TRUE(engine->IsInitialised()) << "channels " << player.GetChannels();
    EXPECT_EQ(engine->GetBufferSize(), 176400u);
    EXPECT_EQ(engine->GetBuffer()->Format().blockAlign, 4);
    EXPECT_EQ(engine->GetBuffer()->Flags(), 0x18180u);
    std::vector<uint32_t> expected;
    for (uint32_t k = 1; k <= 8; ++k)
        expected.push_back(22049 + 22050 * (k - 1));
    EXPECT_EQ(engine->GetBuffer()->GetNotificationOffsets(), expected);
    EXPECT_FALSE(Playing());
}

TEST_F(AudioEngineTest, TheRefillThreadRunsAboveNormalWhereAllowed)
{
    // What this system allows a thread of this process.
    int allowed = -1;
    std::thread([&] { allowed = ThreadPriority::RaiseCurrent(CAudioEngine::kPriorityRaise); }).join();
    MakeEngine();
    ASSERT_TRUE(WaitFor([&] { return engine->GetRefillPriorityGain() >= 0; }));
    EXPECT_EQ(engine->GetRefillPriorityGain(), allowed);
    if (allowed == 0)
        std::printf("This system allows no raised thread priority here.\n");
}

TEST_F(AudioEngineTest, PlayFillsTheWholeBufferAndEachEighthIsRefilled)
{
    MakeEngine();
    engine->Play();
    EXPECT_TRUE(Playing());
    int32_t volume = -1;
    engine->GetBuffer()->GetVolume(volume);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(engine->GetWriteCursor(), 0u);  // the whole buffer, round to the start
    EXPECT_EQ(player.GetPosition(), 88200u);  // the second of values

    const std::vector<int16_t> sound = Values(PlayEighth());
    ASSERT_EQ(sound.size(), 11025u);
    EXPECT_EQ(sound[0], 0);  // the first note rises from silence
    EXPECT_EQ(sound[11024], SampleValue(1, 11024));
    EXPECT_EQ(engine->GetWriteCursor(), 22050u);
    EXPECT_EQ(player.GetPosition(), 99225u);
}

TEST_F(AudioEngineTest, ARefillWhileAnotherIsUnderWayChangesNothing)
{
    MakeEngine();
    engine->Play();
    // Hold the player while the refill thread fills: its fill waits inside.
    std::mutex gate;
    std::condition_variable changed;
    bool held = false, release = false;
    std::thread holder([&] {
        std::lock_guard playerLock(player.Lock());
        std::unique_lock lock(gate);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(gate);
        changed.wait(lock, [&] { return held; });
    }
    driver.Advance(22050);
    ASSERT_TRUE(WaitFor([&] { return engine->IsFilling(); }));
    bool skipped = false;
    EXPECT_EQ(engine->FillBuffer(false, &skipped), E_FAIL);
    EXPECT_TRUE(skipped);
    EXPECT_EQ(engine->GetWriteCursor(), 0u);
    {
        std::lock_guard lock(gate);
        release = true;
    }
    changed.notify_all();
    holder.join();
    ASSERT_TRUE(WaitFor([&] { return engine->GetRefillCount() == 1; }));
    EXPECT_EQ(engine->GetWriteCursor(), 22050u);
    EXPECT_EQ(player.GetPosition(), 99225u);
    EXPECT_TRUE(Playing());
}

TEST_F(AudioEngineTest, ARefillWokenBeforeAStopMixesNothingAfterIt)
{
    MakeEngine();
    engine->Play();
    // The main frame's Stop comes while the refill thread, woken just before
    // it, waits for the player: that refill must not start the tune again on
    // a sequence that a view may rebuild or destroy once the play has stopped.
    std::mutex gate;
    std::condition_variable changed;
    bool held = false, waiting = false;
    std::thread stopper([&] {
        std::lock_guard playerLock(player.Lock());
        {
            std::unique_lock lock(gate);
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return waiting; });
        }
        engine->GetBuffer()->Stop();
        player.Stop(true);
    });
    {
        std::unique_lock lock(gate);
        changed.wait(lock, [&] { return held; });
    }
    driver.Advance(22050);
    const bool filling = WaitFor([&] { return engine->IsFilling(); });
    {
        std::lock_guard lock(gate);
        waiting = true;
    }
    changed.notify_all();
    stopper.join();
    ASSERT_TRUE(filling);
    ASSERT_TRUE(WaitFor([&] { return engine->GetRefillCount() == 1; }));
    EXPECT_FALSE(Playing());
    EXPECT_EQ(player.GetPosition(), 0u);
    EXPECT_EQ(player.VoiceCount(0), 0u);
}

TEST_F(AudioEngineTest, TheEndSoundsOnePassOfSilenceThenStops)
{
    player.SetTempo(240);  // a crotchet is 22050 bytes: the tune 88200
    MakeEngine();
    engine->Play();
    std::vector<int16_t> sound;
    for (int i = 0; i < 40 && Playing(); ++i) {
        const std::vector<int16_t> eighth = Values(PlayEighth());
        sound.insert(sound.end(), eighth.begin(), eighth.end());
    }
    EXPECT_FALSE(Playing());
    // The whole tune (four crotchets of 11025 values, all Low A, so one
    // unbroken sound) was heard, then only silence; the drain adds one more
    // pass of the buffer from the refill that found the end.
    const size_t ring = engine->GetBufferSize() / 2, eighth = ring / 8;
    ASSERT_GE(sound.size(), 44100u);
    EXPECT_LT(sound.size(), ring + ring + 2 * eighth);
    const uint32_t fade = 2 * CTunePlayer::kAttackFrames;
    int wrong = 0;
    for (uint32_t i = fade; i < 44100 - fade; ++i)
        wrong += sound[i] != SampleValue(1, i);
    EXPECT_EQ(wrong, 0);
    size_t last = sound.size();
    while (last > 0 && sound[last - 1] == 0)
        --last;
    EXPECT_GE(last, 44100u - 16);  // the last note falls to silence at its end
    EXPECT_LE(last, 44100u);
    // The play-position timer is stopped from the refill thread by a posted call.
    EXPECT_EQ(frame.timerKills, 0);
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return frame.timerKills > 0;
    }));
    EXPECT_EQ(frame.timerKills, 1);
}

TEST_F(AudioEngineTest, ANewPlayDuringTheDrainIsNotStoppedByIt)
{
    player.SetTempo(240);
    MakeEngine();
    engine->Play();
    for (int i = 0; i < 40 && !player.IsEnded(); ++i)
        PlayEighth();
    ASSERT_TRUE(player.IsEnded());
    PlayEighth();  // the drain is under way
    // The main frame's Stop, then Play again.
    engine->GetBuffer()->Stop();
    player.Stop(true);
    engine->Play();
    // The new play's own drain begins at its first refill and ends a pass
    // later, at the ninth; the old drain would have ended at the eighth.
    for (int i = 0; i < 8; ++i)
        PlayEighth();
    EXPECT_TRUE(Playing());
}

TEST_F(AudioEngineTest, DestroyingDuringTheDrainEndsTheThread)
{
    player.SetTempo(240);
    MakeEngine();
    engine->Play();
    for (int i = 0; i < 40 && !player.IsEnded(); ++i)
        PlayEighth();
    ASSERT_TRUE(player.IsEnded());
    PlayEighth();
    engine.reset();  // must not wait for a pass that never comes
    EXPECT_EQ(frame.timerKills, 1);  // the destructor's stop, on this thread
}

TEST_F(AudioEngineTest, PlayAfterAPauseGoesOnFromTheOldWriteCursor)
{
    MakeEngine();
    engine->Play();
    PlayEighth();
    PlayEighth();
    // The main frame's Pause.
    engine->GetBuffer()->Stop();
    engine->SetPaused(true);
    const uint64_t position = player.GetPosition();
    engine->Play();
    EXPECT_FALSE(engine->IsPaused());
    EXPECT_TRUE(Playing());
    uint32_t cursor = 1;
    engine->GetBuffer()->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(engine->GetWriteCursor(), 44100u);
    EXPECT_EQ(player.GetPosition(), position);  // no new fill
    PlayEighth();  // from 44100 round to 22050
    EXPECT_EQ(engine->GetWriteCursor(), 22050u);
}

TEST_F(AudioEngineTest, ThePlayPositionIsTheSoundTheDeviceHasPlayed)
{
    ManualClock clock;
    Clock::Scoped useClock(clock);
    // The device holds back a fifth of a second of what it takes.
    driver.SetHeldBack(35280);
    MakeEngine();
    engine->Play();
    EXPECT_EQ(engine->GetPlayedMs(), 0.0);
    driver.Advance(35280);
    EXPECT_EQ(engine->GetPlayedMs(), 0.0);  // taken, not yet heard
    driver.Advance(88200);
    EXPECT_DOUBLE_EQ(engine->GetPlayedMs(), 500.0);
    // Time alone moves nothing: the sound heard does.
    clock.AdvanceMs(50);
    EXPECT_DOUBLE_EQ(engine->GetPlayedMs(), 500.0);

    // The highlight follows: at 500 ms the second crotchet (tempo 60, each
    // half a second) begins.
    player.UpdatePosition(engine->GetPlayedMs());  // the first call shows the first note
    player.UpdatePosition(engine->GetPlayedMs());
    QCoreApplication::processEvents();
    ASSERT_FALSE(frame.highlights.empty());
    EXPECT_EQ(frame.highlights.back(), std::make_pair(score.notes[1], true));

    // Paused, the sound falls from what was heard (not from what the
    // device held), and the position stays where the fall ended.
    engine->GetBuffer()->Stop();
    engine->SetPaused(true);
    driver.Advance(88200);
    const double paused = engine->GetPlayedMs();
    EXPECT_NEAR(paused, 500.0 + SoundBuffer::kFadeMs, 0.1);
    driver.Advance(88200);
    EXPECT_DOUBLE_EQ(engine->GetPlayedMs(), paused);
}

TEST_F(AudioEngineTest, AnOutputWhoseDeviceWentIsOpenedAgainOnTheNextPlay)
{
    MakeEngine();
    engine->Play();
    PlayEighth();
    driver.LoseDevice();  // the sound server ended
    uint32_t status = 0;
    engine->GetBuffer()->GetStatus(status);
    EXPECT_EQ(status, SoundBuffer::StatusBufferLost);
    EXPECT_FALSE(Playing());

    // It came back: Play opens the device again and plays from the start.
    EXPECT_EQ(engine->Play(), S_OK);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(driver.BufferCount(), 1u);
    const std::vector<int16_t> sound = Values(PlayEighth());
    EXPECT_EQ(sound[11024], SampleValue(1, 11024));
    EXPECT_TRUE(TestSupport::DefaultUi().MessageBoxes().empty());

    // Gone for good: Play says why and nothing plays; once the device is
    // back, the Play after that plays.
    driver.LoseDevice();
    driver.SetDeviceStatus(SOUND_E_NO_DEVICE);
    EXPECT_EQ(engine->Play(), SOUND_E_NO_DEVICE);
    EXPECT_FALSE(engine->GetBuffer() && Playing());
    ASSERT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 1u);
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes().front().text,
              QStringLiteral("The audio engine could not be initialised.\n\nError code: 0x88780078"));
    driver.SetDeviceStatus(S_OK);
    EXPECT_EQ(engine->Play(), S_OK);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(Values(PlayEighth())[11024], SampleValue(1, 11024));
}

TEST_F(AudioEngineTest, FailuresLeaveTheOutputUninitialised)
{
    driver.SetDeviceStatus(SOUND_E_NO_DEVICE);
    MakeEngine();
    EXPECT_FALSE(engine->IsInitialised());
    ASSERT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 1u);
    const auto& box = TestSupport::DefaultUi().MessageBoxes().front();
    EXPECT_EQ(box.text, QStringLiteral("The audio engine could not be initialised.\n\nError code: 0x88780078"));
    EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    engine->Play();  // nothing to play on
    engine.reset();

    TestSupport::DefaultUi().Clear();
    driver.SetDeviceStatus(S_OK);
    driver.SetBufferStatus(E_FAIL);
    MakeEngine();
    EXPECT_FALSE(engine->IsInitialised());
    EXPECT_EQ(engine->GetBuffer(), nullptr);
    EXPECT_TRUE(TestSupport::DefaultUi().MessageBoxes().empty());
    engine->Play();
}

}  // namespace

namespace {

// The player hook for the time of a test, given back on every way out (a
// failed assertion included), so that no later posted call reaches a frame
// that has gone.
class ScopedMainFrame {
public:
    explicit ScopedMainFrame(PlayerHook& frame) { Hooks::SetPlayer(&frame); }
    ~ScopedMainFrame()
    {
        QCoreApplication::processEvents();
        Hooks::SetPlayer(nullptr);
    }
    ScopedMainFrame(const ScopedMainFrame&) = delete;
    ScopedMainFrame& operator=(const ScopedMainFrame&) = delete;
};

// The real sound path, with a tune of four crotchets on generated samples.
// Nothing here is timed: the machine may be loaded, so the tests wait for
// each step with a generous bound.
class AudioEngineRealSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(player.IsLoaded());
        player.SetPlaySequence(&score.sequence, nullptr);
    }
    PlayerTest::GeneratedSamples samples;
    PlayerFrame frame;
    ScopedMainFrame useFrame{frame};
    Score score{1, 1, 4};
    CTunePlayer player;
};

// The default device (through the sound server that test.sh starts with a
// null sink, so nothing reaches a speaker). Skipped where no device can be
// opened.
TEST_F(AudioEngineRealSound, ATunePlaysToTheDeviceAndStopsByItself)
{
    player.SetTempo(240);  // half a second of sound: each note an eighth

    TestSupport::DefaultUi().Clear();
    auto engine = std::make_unique<CAudioEngine>(&player);
    if (!engine->IsInitialised()) {
        TestSupport::DefaultUi().Clear();
        GTEST_SKIP() << "No playback device: start a sound server, as test.sh does with a PulseAudio null sink.";
    }

    MonitorRecording recording;
    const bool recorded = recording.IsRecording() && recording.WaitUntilConnected();
    CStopWatch stopwatch;
    stopwatch.Restart();
    engine->Play();
    uint32_t status = 0;
    engine->GetBuffer()->GetStatus(status);
    EXPECT_TRUE(status & SoundBuffer::StatusPlaying);
    // The main frame's play-position timer, until the buffer stops by itself
    // (bounded so that a fault cannot hang the run). Each tick holds the
    // player's lock while it sees the buffer playing, so the refill thread's
    // end of the play (which stops the buffer, then the player under that
    // lock) cannot come between: every tick counted here was on the play.
    double lastTick = -1.0;
    bool firstTickInTime = false;  // before the mix had reached the end
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < limit) {
        {
            std::lock_guard lock(player.Lock());
            engine->GetBuffer()->GetStatus(status);
            if (!(status & SoundBuffer::StatusPlaying))
                break;
            if (lastTick < 0.0)
                firstTickInTime = !player.IsEnded();
            lastTick = stopwatch.GetElapsedMs();
            player.UpdatePosition(lastTick);
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(status & SoundBuffer::StatusPlaying) << "the play did not end";
    // The end of the play stops the play-position timer by a posted call.
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return frame.timerKills > 0;
    }));
    EXPECT_EQ(frame.timerKills, 1);
    std::vector<CNoteEx*> begun;
    for (const auto& [note, on] : frame.highlights)
        if (on)
            begun.push_back(note);
    // The notes in turn from the first; a busy machine may step over one
    // between two ticks. A machine that held the first tick back until the
    // whole tune was mixed sees no highlight (the play ended before any
    // began). The last note begins 375 ms in: when the machine let the timer
    // tick that late in the play, the highlight reached it.
    if (firstTickInTime) {
        ASSERT_FALSE(begun.empty());
        EXPECT_EQ(begun.front(), score.notes.front());
        if (lastTick >= 375.0)
            EXPECT_EQ(begun.back(), score.notes.back()) << "last tick at " << lastTick << " ms";
        else
            std::cout << "[          ] the last tick came at " << lastTick << " ms: the last note is not checked\n";
    } else {
        std::cout << "[          ] the first tick came after the whole tune was mixed\n";
    }
    EXPECT_TRUE(std::includes(score.notes.begin(), score.notes.end(), begun.begin(), begun.end(),
                              [&](CNoteEx* a, CNoteEx* b) {
                                  auto index = [&](CNoteEx* n) {
                                      return std::find(score.notes.begin(), score.notes.end(), n) - score.notes.begin();
                                  };
                                  return index(a) < index(b);
                              }));

    if (recorded) {
        // Silence once the play has stopped: a tenth of a second of it.
        recording.WaitForSilentEnd(8820);
        const std::vector<int16_t> heard = recording.Stop();
        int peak = 0;
        for (int16_t v : heard)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 1000) << heard.size() << " values recorded";
        ASSERT_GT(heard.size(), 8820u);
        EXPECT_TRUE(std::all_of(heard.end() - 8820, heard.end(), [](int16_t v) { return v == 0; }));
    } else {
        std::cout << "[          ] parec not found or not connected: the sound itself is not checked\n";
    }
    engine.reset();
}

// The sound server ends during a play, as when it crashes or is restarted,
// and comes back: the next Play opens a new stream on it and the tune is
// heard again, where a Play while it is away says why nothing plays. Through
// the real sound server's client, on a server of the test's own.
TEST_F(AudioEngineRealSound, AnOutputWhoseSoundServerEndedIsOpenedAgainOnTheNextPlay)
{
    PrivateSoundServer server;
    if (!server.Start())
        GTEST_SKIP() << "PulseAudio is not installed or does not start: no server of the test's own.";
    PulseSoundDriver pulse;
    SoundDriver::Scoped usePulse(pulse);
    player.SetTempo(60);  // four seconds: the play is still on when the server ends
    TestSupport::DefaultUi().Clear();
    auto engine = std::make_unique<CAudioEngine>(&player);
    ASSERT_TRUE(engine->IsInitialised());
    ASSERT_EQ(engine->Play(), S_OK);

    server.Kill();
    uint32_t status = 0;
    EXPECT_TRUE(WaitFor([&] {
        engine->GetBuffer()->GetStatus(status);
        return (status & SoundBuffer::StatusBufferLost) != 0;
    })) << "status " << status;
    EXPECT_FALSE(status & SoundBuffer::StatusPlaying);

    // Away: Play says why nothing plays.
    EXPECT_TRUE(FAILED(engine->Play()));
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 1u);
    TestSupport::DefaultUi().Clear();

    // Back: Play plays, and the tune is heard on the new server.
    ASSERT_TRUE(server.Start());
    MonitorRecording recording;
    const bool recorded = recording.IsRecording() && recording.WaitUntilConnected();
    ASSERT_EQ(engine->Play(), S_OK);
    ASSERT_TRUE(engine->GetBuffer());
    engine->GetBuffer()->GetStatus(status);
    EXPECT_EQ(status & (SoundBuffer::StatusPlaying | SoundBuffer::StatusBufferLost), SoundBuffer::StatusPlaying);
    if (recorded)
        EXPECT_TRUE(recording.WaitForSound());
    else
        std::cout << "[          ] parec not found or not connected: the sound itself is not checked\n";
    EXPECT_TRUE(TestSupport::DefaultUi().MessageBoxes().empty());
    engine.reset();
}

// The sound server's playback streams of this program, as the server lists
// them; -1 when it cannot be asked.
int ServerStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(30000) || pactl.exitCode() != 0)
        return -1;
    return int(pactl.readAllStandardOutput().count('\n'));
}

// With nothing to play the program keeps no stream open on the sound server,
// so that the device can rest; a play opens one, and once the tune has been
// heard to its end it goes again.
TEST_F(AudioEngineRealSound, TheSoundStreamRestsWhileNothingPlays)
{
    PrivateSoundServer server;
    if (!server.Start() || ServerStreams() < 0)
        GTEST_SKIP() << "PulseAudio (with pactl) is not installed or does not start: no server of the test's own.";
    PulseSoundDriver pulse;
    SoundDriver::Scoped usePulse(pulse);
    player.SetTempo(240);  // half a second of sound
    auto engine = std::make_unique<CAudioEngine>(&player);
    ASSERT_TRUE(engine->IsInitialised());
    EXPECT_TRUE(WaitFor([] { return ServerStreams() == 0; })) << "a stream while nothing was played";

    ASSERT_EQ(engine->Play(), S_OK);
    EXPECT_EQ(ServerStreams(), 1);
    uint32_t status = 0;
    EXPECT_TRUE(WaitFor([&] {
        engine->GetBuffer()->GetStatus(status);
        return !(status & SoundBuffer::StatusPlaying);
    })) << "the play did not end";
    EXPECT_TRUE(WaitFor([] { return ServerStreams() == 0; })) << "a stream after the play ended";
    // And it plays again.
    ASSERT_EQ(engine->Play(), S_OK);
    EXPECT_EQ(ServerStreams(), 1);
    engine.reset();
}

// The whole program held up for over a second while a tune plays (the
// machine stopped it): the sound server ran dry meanwhile and played
// silence. The tune goes on where it was, and the position the highlight
// follows is that of the sound heard, not a second ahead of it. Found by
// laying the newest recorded sound against the tune's own rendering.
TEST_F(AudioEngineRealSound, AfterTheProgramWasHeldUpThePlayPositionStaysOnTheSound)
{
    PrivateSoundServer server;
    if (!server.Start())
        GTEST_SKIP() << "PulseAudio is not installed or does not start: no server of the test's own.";
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty())
        GTEST_SKIP() << "parec not found: the sound cannot be heard here.";
    PulseSoundDriver pulse;
    SoundDriver::Scoped usePulse(pulse);

    // Twelve crotchets, each half a second of sound at 60 beats a minute,
    // each on the next pitch, rendered as the device will play them.
    Score tune(1, 3, 4);
    for (size_t i = 0; i < tune.notes.size(); ++i)
        tune.notes[i]->m_nStavePosition = CNoteEx::LowG - int(i % 9);
    player.SetPlaySequence(&tune.sequence, nullptr);
    player.SetPart(0);
    player.SetTempo(60);
    std::vector<uint32_t> rendered;  // whole frames
    player.Stop(false);
    std::vector<int16_t> values(CTunePlayer::kRenderValues);
    while (!player.IsEnded()) {
        uint32_t count = uint32_t(values.size());
        player.FillBuffer(values.data(), count);
        const size_t at = rendered.size();
        rendered.resize(at + count / 2);
        std::memcpy(rendered.data() + at, values.data(), size_t(count / 2) * 4);
    }

    // The device's sound, recorded into a file that the recorder writes
    // while this program is stopped.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heard.raw"));
    QProcess recorder;
    recorder.setStandardOutputFile(path);
    recorder.start(parec, {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                           QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted(30000));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(path).size() > 0; })) << "the recorder hears nothing";

    auto engine = std::make_unique<CAudioEngine>(&player);
    ASSERT_TRUE(engine->IsInitialised());
    ASSERT_EQ(engine->Play(), S_OK);
    std::this_thread::sleep_for(1s);
    // Held up for a second and a quarter.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QProcess::startDetached(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -STOP %1; sleep 1.25; kill -CONT %1").arg(pid)}));
    std::this_thread::sleep_for(3s);  // the stop comes and goes within it

    // Where the newest sound heard lies in the tune, against where the
    // output says the sound heard has come to.
    const double playedMs = engine->GetPlayedMs();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<uint32_t> heard(size_t(bytes.size() / 4));
    std::memcpy(heard.data(), bytes.constData(), heard.size() * 4);
    constexpr size_t kWindow = 64;
    ASSERT_GT(heard.size(), kWindow);
    const auto last = std::search(rendered.begin(), rendered.end(), heard.end() - kWindow, heard.end());
    ASSERT_NE(last, rendered.end()) << "the newest sound is not the tune's";
    const double lastHeardMs = double(last - rendered.begin() + std::ptrdiff_t(kWindow)) * 1000.0 / 44100.0;
    // The recorder is a little behind the sound, as the output's estimate
    // of it may be: far less than the second by which the fault put it.
    EXPECT_NEAR(playedMs, lastHeardMs, 300.0);
    recorder.kill();
    recorder.waitForFinished(30000);
    engine.reset();
}

}  // namespace
