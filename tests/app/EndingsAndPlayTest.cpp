// Repeat endings, deleted notes and a running play in the running program:
// a score opened from disk, bars and notes picked with the pointer, notes
// deleted with the Delete key, endings put in and taken away with their
// commands, and the tune played meanwhile; the highlight that follows the
// sound the device has played, the fall to silence at Stop, and a sound
// output that goes away and comes back.

#include "OpenScoreFixture.h"
#include "common/MonitorRecording.h"

#include "document/CommandIds.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Folders.h"
#include "platform/ManualClock.h"
#include "platform/ManualSoundDriver.h"
#include "platform/SoundBuffer.h"
#include "playback/AudioEngine.h"
#include "playback/PlaySequence.h"
#include "view/Selection.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using View = CTalvaskerrProView;

using EndingsAndPlayTest = OpenScoreTest;

TEST_F(EndingsAndPlayTest, DeleteRepeatsAfterANoteOfTheEndingWasDeleted)
{
    OpenScore();
    ClickBar(Bar(2));
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Bar(2)});
    ASSERT_TRUE(Command(ID_EDIT_INSERT_REPEATS));
    ASSERT_NE(Bar(2)->m_pRepeatTiming, nullptr);
    const std::vector<CNoteEx*> firstTime = NotesOf(Bar(2));
    const std::vector<CNoteEx*> secondTime = NotesOf(Bar(3));
    ASSERT_EQ(firstTime[0]->m_nRepeatPass, 1);
    ASSERT_EQ(secondTime[0]->m_nRepeatPass, 2);

    ClickNote(firstTime[1]);
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{firstTime[1]});
    const CNoteEx* gone = firstTime[1];
    Key(Qt::Key_Delete);
    ASSERT_EQ(NotesOf(Bar(2)).size(), 1u);
    // No play record names the deleted note (compared, never followed).
    const CPlaySequence& sequence = *View()->GetPlaySequence();
    for (int part = 0; part < PlaySequenceNotes::kParts; ++part)
        for (int i = 0; i < sequence.GetEventCount(part); ++i)
            EXPECT_NE(sequence.GetEventNote(part, i), gone);

    ClickBar(Bar(2));
    ASSERT_TRUE(Command(ID_EDIT_DELETE_REPEATS));
    EXPECT_EQ(Bar(2)->m_pRepeatTiming, nullptr);
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());
    EXPECT_EQ(firstTime[0]->m_nRepeatPass, 0);
    for (CNoteEx* note : secondTime)
        EXPECT_EQ(note->m_nRepeatPass, 0);
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(EndingsAndPlayTest, DeletingANoteAndTheEndingsWhileTheTunePlays)
{
    OpenScore();
    ClickBar(Bar(2));
    ASSERT_TRUE(Command(ID_EDIT_INSERT_REPEATS));
    const std::vector<CNoteEx*> firstTime = NotesOf(Bar(2));

    PlayAWhile();
    ClickNote(firstTime[1]);
    Key(Qt::Key_Delete);  // the play stops before the note goes
    EXPECT_FALSE(frame->IsPlaying());
    ASSERT_EQ(NotesOf(Bar(2)).size(), 1u);
    Settle();  // the play's queued notices arrive after the note has gone

    ClickBar(Bar(2));
    PlayAWhile();
    ASSERT_TRUE(Command(ID_EDIT_DELETE_REPEATS));
    EXPECT_FALSE(frame->IsPlaying());
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());
    Settle();
    for (CBarEx* bar = Bar(1); bar; bar = CStaveArea::GetNextBar(bar))
        for (CNoteEx* note : NotesOf(bar))
            EXPECT_FALSE(note->IsSounding()) << "a note still lit after the play stopped";

    // The tune plays again from the changed music.
    PlayAWhile();
    EXPECT_TRUE(frame->IsPlaying());
    ASSERT_TRUE(Command(ID_PLAY_STOP));
}

// The bytes of sound a crotchet lasts at the score's tempo (74 in 4/4).
constexpr double kCrotchetBytes = 480.0 * 22050.0 / 592.0 * 4.0;

std::vector<int16_t> Values(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

TEST_F(EndingsAndPlayTest, TheHighlightFollowsTheSoundTheDeviceHasPlayed)
{
    ManualClock clock;  // the play clock moves only when the test moves it
    Clock::Scoped useClock(clock);
    OpenScore();
    const std::vector<CNoteEx*> first = NotesOf(Bar(1)), second = NotesOf(Bar(2));
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    frame->OnPlayTimer();  // the first tick shows the first note
    Settle();
    EXPECT_TRUE(first[0]->IsSounding());

    // Two crotchets and a half heard: the third note sounds, however little
    // time has passed.
    for (int bytes = int(2.5 * kCrotchetBytes); bytes > 0; bytes -= 16000) {
        soundDriver.Advance(uint32_t(std::min(bytes, 16000)) & ~3u);
        Settle();
    }
    frame->OnPlayTimer();
    Settle();
    EXPECT_FALSE(first[0]->IsSounding());
    EXPECT_FALSE(first[1]->IsSounding());
    EXPECT_TRUE(second[0]->IsSounding());

    // Time without sound (a device that ran dry, a busy machine) holds the
    // highlight where the sound is.
    clock.AdvanceMs(700);
    frame->OnPlayTimer();
    Settle();
    EXPECT_TRUE(second[0]->IsSounding());
    EXPECT_FALSE(second[1]->IsSounding());
    ASSERT_TRUE(Command(ID_PLAY_STOP));
}

TEST_F(EndingsAndPlayTest, StopFallsToSilenceInAFewMilliseconds)
{
    OpenScore();
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    const std::vector<int16_t> before = Values(soundDriver.Advance(40000));
    ASSERT_NE(before.back(), 0);
    ASSERT_TRUE(Command(ID_PLAY_STOP));
    EXPECT_FALSE(frame->IsPlaying());
    // The sound goes on from where it was, falling, and is silent once the
    // fall is over.
    const std::vector<int16_t> after = Values(soundDriver.Advance(4000));
    const size_t fall = 2 * 44100 * SoundBuffer::kFadeMs / 1000;
    EXPECT_LT(std::abs(after[0] - before.back()), 2000);
    EXPECT_TRUE(std::any_of(after.begin(), after.begin() + std::ptrdiff_t(fall / 2), [](int16_t v) { return v != 0; }));
    EXPECT_TRUE(std::all_of(after.begin() + std::ptrdiff_t(fall), after.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(EndingsAndPlayTest, ASoundOutputThatWentIsOpenedAgainOnTheNextPlay)
{
    OpenScore();
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    soundDriver.Advance(20000);
    soundDriver.LoseDevice();  // the sound server ended
    Settle();
    EXPECT_FALSE(frame->IsPlaying());  // no silent "playing"

    // It came back: Play plays again, on a new output.
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    EXPECT_TRUE(frame->IsPlaying());
    const std::vector<int16_t> sound = Values(soundDriver.Advance(20000));
    EXPECT_TRUE(std::any_of(sound.begin(), sound.end(), [](int16_t v) { return v != 0; }));
    EXPECT_TRUE(ui().MessageBoxes().empty());

    // Gone for good: Play says why and leaves the transport stopped, ready
    // to try again.
    soundDriver.LoseDevice();
    soundDriver.SetDeviceStatus(SOUND_E_NO_DEVICE);
    Settle();
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    EXPECT_FALSE(frame->IsPlaying());
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes().front().text,
              QStringLiteral("The audio engine could not be initialised.\n\nError code: 0x88780078"));
    EXPECT_FALSE(app->UpdateCommand(ID_PLAY_STOP).IsEnabled());
    soundDriver.SetDeviceStatus(S_OK);
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    EXPECT_TRUE(frame->IsPlaying());
    ASSERT_TRUE(Command(ID_PLAY_STOP));
}

// The real sound path on the real main frame: the system's sound output
// (test.sh starts a sound server with a null sink), taken up as a piper
// takes it, by choosing the instrument; the tune is heard until Stop and not
// after. Skipped where no device can be opened. Nothing here is timed: the
// machine may be loaded, so each step is waited for with a generous bound.
TEST_F(EndingsAndPlayTest, TheTuneSoundsThroughTheRealOutputUntilStop)
{
    OpenScore();
    SoundDriver::Scoped system(SoundDriver::System());
    ASSERT_TRUE(ChooseGalleryItem(frame->m_pInstrumentGallery, 0));  // bagpipes, on a new output
    if (!frame->m_pAudioEngine->IsInitialised()) {
        ui().Clear();
        GTEST_SKIP() << "No playback device: start a sound server, as test.sh does with a PulseAudio null sink.";
    }
    MonitorRecording recording;
    if (!recording.IsRecording() || !recording.WaitUntilConnected())
        GTEST_SKIP() << "parec not found or not connected: the sound cannot be heard here.";

    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    EXPECT_TRUE(frame->IsPlaying());
    EXPECT_TRUE(recording.WaitForSound());
    EXPECT_TRUE(WaitFor([&] { return std::any_of(Bar(1)->GetChildren().begin(), Bar(1)->GetChildren().end(),
                                                 [](CTVQObj* n) { return static_cast<CNoteEx*>(n)->IsSounding(); }); }))
        << "no note of the first bar lit while it sounded";
    ASSERT_TRUE(Command(ID_PLAY_STOP));
    EXPECT_FALSE(frame->IsPlaying());
    recording.WaitForSilentEnd(8820);  // a tenth of a second of silence
    const std::vector<int16_t> heard = recording.Stop();
    ASSERT_GT(heard.size(), 8820u);
    EXPECT_TRUE(std::all_of(heard.end() - 8820, heard.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(EndingsAndPlayTest, TheProgramEndsWhileTheTunePlays)
{
    OpenScore();
    PlayAWhile();
    ASSERT_TRUE(frame->IsPlaying());
    // The application goes with the score open and sounding. The sound must
    // stop before the view takes its play sequence with it: a read of the
    // sequence after that is what the AddressSanitizer run of the suite sees.
    app.reset();
    frame = nullptr;
}

}  // namespace
