// The tune player: tick rate, fills and mixing, voices, highlight, stop,
// the sample sets and the WAVE rendering.

#include "PlayerTestSupport.h"

#include "playback/PlayerHook.h"
#include "playback/RiffWaveIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using PlayerTest::PlayerFrame;
using PlayerTest::Score;
using PlayerTest::SampleValue;

class TunePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hooks::SetPlayer(&frame);
        PlayerTest::FillSlots();
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        Hooks::SetPlayer(nullptr);
    }
    // Binds the player to the score and prepares a play.
    void Bind(Score& score, int part = 0, uint32_t tempo = 120)
    {
        player.SetPlaySequence(&score.sequence, nullptr);
        player.SetPart(part);
        player.SetTempo(tempo);
        player.Stop(false);
    }
    PlayerFrame frame;
    CTunePlayer player;
};

TEST_F(TunePlayerTest, TickRateFollowsTempoAndBeatUnit)
{
    struct Case {
        uint32_t tempo;
        int timeSig;
        uint32_t rate;
    };
    Score score(1, 1, 1);
    player.SetPlaySequence(&score.sequence, nullptr);
    EXPECT_EQ(player.GetTickRate(), 0u);  // not built: no time signature
    for (const Case& c : {Case{74, CTimeSig::FourFour, 592}, Case{120, CTimeSig::SixEight, 480},
                          Case{60, CTimeSig::FourFour, 480}, Case{60, CTimeSig::TwoTwo, 960},
                          Case{0, CTimeSig::FourFour, 0}, Case{0xFFFFFFFFu, CTimeSig::TwoTwo, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.tempo);
        score.area->GetTimeSig().SetType(c.timeSig);
        score.sequence.Build(nullptr);
        player.SetTempo(c.tempo);
        EXPECT_EQ(player.GetTickRate(), c.rate);
    }
    player.SetTempo(60);
    score.area->GetTimeSig().SetType(CTimeSig::FourFour);
    score.sequence.Build(nullptr);
    EXPECT_EQ(player.TicksAtTime(1000.0) * 2, 960u);
    EXPECT_EQ(player.TicksAtTime(-5.0), 0u);
}

TEST_F(TunePlayerTest, FillAdvancesThePositionByItsValuesAndTheFirstNoteRisesFromSilence)
{
    Score score(1, 1, 2);
    Bind(score, 0, 60);  // rate 480
    std::vector<int16_t> out(2756);
    uint32_t count = 2756;
    EXPECT_EQ(player.FillBuffer(out.data(), count), S_OK);
    EXPECT_EQ(count, 2756u);
    EXPECT_EQ(player.GetPosition(), 2756u);
    // A few milliseconds of rise, then the sample as it stands.
    EXPECT_LT(std::abs(out[0]), SampleValue(1, 0) / 100);
    EXPECT_LT(std::abs(out[1]), SampleValue(1, 1) / 100);
    EXPECT_GT(out[300], out[100]);
    EXPECT_EQ(out[2 * CTunePlayer::kAttackFrames], SampleValue(1, 2 * CTunePlayer::kAttackFrames));
    EXPECT_EQ(out[2755], SampleValue(1, 2755));
}

TEST_F(TunePlayerTest, ATempoOfZeroEndsAtOnce)
{
    Score score(1, 1, 1);
    Bind(score, 0, 0);
    std::vector<int16_t> out(100, 7);
    uint32_t count = 100;
    EXPECT_EQ(player.FillBuffer(out.data(), count), E_FAIL);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(out, std::vector<int16_t>(100, 0));
}

// "All" mixes the parts that sound, each at its share, so that a tune of
// one part is as loud as that part alone and no mix goes beyond the
// samples' own range; a part chosen plays alone. Every part's note is on
// Low A (20000 throughout) but the second part's, on High A (10000).
TEST_F(TunePlayerTest, AllMixesThePartsThatSoundEachAtItsShare)
{
    struct Case {
        const char* name;
        int parts;
        int choice;
        bool secondSilent;  // the second part has no notes
        int16_t expected;
    };
    const Case cases[] = {
        {"one part, all", 1, -1, false, 20000},
        {"two parts, all", 2, -1, false, 15000},
        {"four parts, all: no wrap, no clipping", 4, -1, false, 17500},
        {"two parts of which one is silent, all", 2, -1, true, 20000},
        {"four parts, the second alone", 4, 1, false, 10000},
        {"four parts, the first alone", 4, 0, false, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill_n(SampleArea::Slot(1), 2000, int16_t(20000));
        std::fill_n(SampleArea::Slot(8), 2000, int16_t(10000));
        Score score(c.parts, 1, 1);
        if (c.parts > 1) {
            CBarEx* second = ScoreTest::Bar(*score.area, 0, 1, 0);
            auto* note = static_cast<CNoteEx*>(second->GetChildren().front());
            if (c.secondSilent)
                delete note;
            else
                note->m_nStavePosition = CNoteEx::HighA;
        }
        Bind(score, c.choice);
        std::vector<int16_t> out(2000);
        uint32_t count = 2000;
        ASSERT_EQ(player.FillBuffer(out.data(), count), S_OK);
        EXPECT_EQ(out[1000], c.expected);
        EXPECT_EQ(out[1999], c.expected);
    }
}

TEST_F(TunePlayerTest, NoMoreThanThirtyVoicesPerTrack)
{
    Score score(1, 4, 10);  // 40 crotchets of 22050 values
    Bind(score);
    const uint64_t fade = CTunePlayer::kCrossfadeFrames;  // values of a crossfade's second half
    player.ScheduleVoices(0);
    EXPECT_EQ(player.VoiceCount(0), 30u);
    player.ScheduleVoices(22050 + fade - 2);  // the first note still fades out
    EXPECT_EQ(player.VoiceCount(0), 30u);
    player.ScheduleVoices(22050 + fade);  // it has ended: the 31st takes its place
    EXPECT_EQ(player.VoiceCount(0), 30u);
    player.ScheduleVoices(30 * 22050 + fade);  // thirty have ended: the last ten sound
    EXPECT_EQ(player.VoiceCount(0), 10u);
    EXPECT_FALSE(player.IsEnded());
    player.ScheduleVoices(40 * 22050);  // all have ended
    EXPECT_EQ(player.VoiceCount(0), 0u);
    EXPECT_TRUE(player.IsEnded());
}

TEST_F(TunePlayerTest, ANewNoteTakesOverAtTheOffsetTheOneBeforeReached)
{
    Score score(1, 1, 2);
    score.notes[1]->m_nStavePosition = CNoteEx::B;
    Bind(score, 0, 120);  // rate 960: a crotchet is 22050 values
    std::vector<int16_t> out(30000);
    uint32_t count = 30000;
    ASSERT_EQ(player.FillBuffer(out.data(), count), S_OK);
    const int half = int(CTunePlayer::kCrossfadeFrames);  // values on each side of the change
    EXPECT_EQ(out[22050 - half - 1], SampleValue(1, 22050 - half - 1));
    EXPECT_EQ(out[22050 + half], SampleValue(2, 22050 + half));  // not from its sample's start
    // Between them a crossfade: at the change itself, half of each.
    EXPECT_NEAR(out[22050], (SampleValue(1, 22050) + SampleValue(2, 22050)) / 2.0, 20.0);
    // Left and right stay in their places.
    EXPECT_EQ(player.GetPosition() % 2, 0u);
}

// With loop on the tune goes round in the same stream: the next pass begins
// where the last note ends, crossfading into the first note as any two
// notes do, the drones running on; the highlight starts again at the first
// note when the sound heard reaches the next pass. A rendering holds the
// tune once.
TEST_F(TunePlayerTest, WithLoopOnTheTuneGoesRoundWithoutAGap)
{
    Score score(1, 1, 2);
    score.notes[1]->m_nStavePosition = CNoteEx::B;
    Bind(score, 0, 120);  // rate 960: a crotchet is 22050 values, a pass 44100
    {
        std::lock_guard lock(player.Lock());
        player.SetLoop(true);
    }
    std::vector<int16_t> out(100000);
    uint32_t count = 100000;
    ASSERT_EQ(player.FillBuffer(out.data(), count), S_OK);
    EXPECT_EQ(count, 100000u);
    EXPECT_FALSE(player.IsEnded());
    const int half = int(CTunePlayer::kCrossfadeFrames);
    EXPECT_EQ(out[44100 - half - 1], SampleValue(2, 44100 - half - 1));
    EXPECT_NEAR(out[44100], (SampleValue(2, 44100) + SampleValue(1, 44100)) / 2.0, 20.0);
    EXPECT_EQ(out[44100 + half], SampleValue(1, 44100 + half));
    EXPECT_EQ(out[66150 + half], SampleValue(2, 66150 + half));  // the second note again
    EXPECT_EQ(out[88200 + half], SampleValue(1, (88200 + half) % CTunePlayer::kLoopValues));

    // The highlight: values heard are 88.2 a millisecond.
    for (double ms : {0.0, 300.0, 600.0})
        player.UpdatePosition(ms);
    QCoreApplication::processEvents();
    using H = std::vector<std::pair<CNoteEx*, bool>>;
    const auto& n = score.notes;
    EXPECT_EQ(frame.highlights, (H{{n[0], true}, {n[0], false}, {n[1], true}, {n[1], false}, {n[0], true}}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.wav"));
    ASSERT_EQ(player.ExportWaveFile(path), S_OK);
    // Once: three fills of sound and the one that finds the end.
    EXPECT_EQ(QFileInfo(path).size(), 56 + 4 * 2 * int(CTunePlayer::kRenderValues));
    EXPECT_TRUE(player.IsLoop());
}

TEST_F(TunePlayerTest, LongNotesRepeatTheFirst131072Values)
{
    Score score(1, 1, 1);
    auto* note = static_cast<CNoteEx*>(score.notes.front());
    note->m_nType = CNoteEx::Semibreve;  // 1920 ticks = 88200 values at 960
    Bind(score, 0, 30);                  // rate 240: 352800 values
    std::vector<int16_t> out(140000);
    uint32_t count = 140000;
    ASSERT_EQ(player.FillBuffer(out.data(), count), S_OK);
    EXPECT_EQ(out[131071], SampleValue(1, 131071));
    EXPECT_EQ(out[131072], SampleValue(1, 0));
    EXPECT_EQ(out[131073], SampleValue(1, 1));
}

TEST_F(TunePlayerTest, HighlightFollowsTheFirstPartFromTheStopwatch)
{
    Score score(1, 1, 3);
    Bind(score, 0, 60);  // rate 480, highlight position 960 per second
    const auto& n = score.notes;
    player.UpdatePosition(5000.0);  // the first call highlights the first note
    // The mix runs a buffer ahead of the sound: it has ended while the
    // highlight still follows the notes.
    std::vector<int16_t> out(CTunePlayer::kRenderValues);
    for (int i = 0; i < 20 && !player.IsEnded(); ++i) {
        uint32_t count = CTunePlayer::kRenderValues;
        player.FillBuffer(out.data(), count);
    }
    ASSERT_TRUE(player.IsEnded());
    player.UpdatePosition(400.0);   // 384 < 480
    player.UpdatePosition(600.0);   // 576: the second note
    player.UpdatePosition(1100.0);  // 1056: the third
    QCoreApplication::processEvents();
    using H = std::vector<std::pair<CNoteEx*, bool>>;
    EXPECT_EQ(frame.highlights, (H{{n[0], true}, {n[0], false}, {n[1], true}, {n[1], false}, {n[2], true}}));

    frame.highlights.clear();
    player.Stop(true);
    EXPECT_EQ(frame.timerKills, 1);  // at once on the UI thread
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.highlights, (H{{n[2], false}}));
    EXPECT_FALSE(player.IsEnded());

    // When the refill thread ends the play, the timer's stop is posted: a tick
    // already on its way begins no highlight on the ended play.
    player.UpdatePosition(100.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.highlights, (H{{n[2], false}}));
    // The next play follows the notes again.
    player.Stop(false);
    player.UpdatePosition(0.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.highlights, (H{{n[2], false}, {n[0], true}}));
}

TEST_F(TunePlayerTest, AnEmptyFirstPartEndsThePlayAfterOneFill)
{
    Score score(2, 2, 1);
    PlayerTest::Selection selection;
    selection.items = {ScoreTest::Bar(*score.area, 0, 1, 1)};  // in the second part
    player.SetPlaySequence(&score.sequence, &selection);
    player.SetPart(-1);
    player.Stop(false);
    EXPECT_TRUE(score.sequence.GetPlayingArray(0).empty());
    EXPECT_EQ(score.sequence.GetPlayingArray(1).size(), 1u);
    std::vector<int16_t> out(2756);
    uint32_t count = 2756;
    EXPECT_EQ(player.FillBuffer(out.data(), count), E_FAIL);
    EXPECT_EQ(count, 2756u);  // this fill still sounds
    player.UpdatePosition(10.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.highlights.empty());
}

TEST_F(TunePlayerTest, StopWithoutASequenceDoesNothing)
{
    player.Stop(true);
    EXPECT_EQ(frame.timerKills, 0);
    std::vector<int16_t> out(10);
    uint32_t count = 10;
    EXPECT_EQ(player.FillBuffer(out.data(), count), E_FAIL);
}

// ---- Sample sets ---------------------------------------------------------------

class SampleSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("TVQ_COMMON_APPDATA");
        qputenv("TVQ_COMMON_APPDATA", dir.path().toUtf8() + "/");
        samples = dir.filePath(QStringLiteral("BrevandLtd/TalvaskerrPro4/Instrument Samples"));
        QDir().mkpath(samples);
    }
    void TearDown() override { qputenv("TVQ_COMMON_APPDATA", saved); }

    // A WAVE file of `bytes` data bytes, every 16-bit value `value`.
    void Write(const QString& name, uint32_t bytes, int16_t value, uint16_t channels = 2, uint32_t rate = 44100)
    {
        CRiffWaveIO wave;
        wave.OpenForWriting(QDir(samples).filePath(name));
        ASSERT_EQ(wave.WriteHeader(WaveFormat::Pcm(channels, rate, 16)), S_OK);
        ASSERT_EQ(wave.SeekToData(), S_OK);
        std::vector<int16_t> data(bytes / 2, value);
        uint32_t written = 0;
        ASSERT_EQ(wave.WriteData(bytes, reinterpret_cast<const uint8_t*>(data.data()), &written), S_OK);
        ASSERT_EQ(wave.Finish(), S_OK);
    }
    void WriteSet(const QString& prefix, int16_t base)
    {
        for (int n = 1; n <= 9; ++n)
            Write(QStringLiteral("%1%2.wav").arg(prefix).arg(n), 524288, int16_t(base + n));
    }

    QTemporaryDir dir;
    QByteArray saved;
    QString samples;
};

TEST_F(SampleSetTest, EachInstrumentLoadsItsNineFiles)
{
    WriteSet(QStringLiteral("bp"), 100);
    WriteSet(QStringLiteral("ch"), 200);
    WriteSet(QStringLiteral("sp"), 300);
    WriteSet(QStringLiteral("spa"), 400);
    WriteSet(QStringLiteral("spd"), 500);
    CTunePlayer player;  // loads the bagpipes
    EXPECT_TRUE(player.IsLoaded());
    EXPECT_EQ(player.GetChannels(), 2u);
    EXPECT_EQ(SampleArea::Slot(0)[0], 101);
    EXPECT_EQ(SampleArea::Slot(8)[262143], 109);
    EXPECT_EQ(player.LoadChanterSamples(), S_OK);
    EXPECT_EQ(SampleArea::Slot(4)[7], 205);
    EXPECT_EQ(player.LoadSmallpipeSamples(0), S_OK);
    EXPECT_EQ(SampleArea::Slot(2)[0], 303);
    EXPECT_EQ(player.LoadSmallpipeSamples('a'), S_OK);
    EXPECT_EQ(SampleArea::Slot(2)[0], 403);
    EXPECT_EQ(player.LoadSmallpipeSamples('d'), S_OK);
    EXPECT_EQ(SampleArea::Slot(2)[0], 503);
    EXPECT_EQ(player.LoadSmallpipeSamples('c'), E_FAIL);  // no such set here
    EXPECT_FALSE(player.IsLoaded());
}

TEST_F(SampleSetTest, AShortFileStopsTheLoadPartWay)
{
    WriteSet(QStringLiteral("bp"), 100);
    CTunePlayer player;
    ASSERT_TRUE(player.IsLoaded());
    WriteSet(QStringLiteral("ch"), 200);
    Write(QStringLiteral("ch5.wav"), 400 * 1024, 777);
    EXPECT_EQ(player.LoadChanterSamples(), E_FAIL);
    EXPECT_FALSE(player.IsLoaded());
    EXPECT_EQ(SampleArea::Slot(3)[0], 204);  // the new set
    EXPECT_EQ(SampleArea::Slot(4)[204799], 777);  // the short file over the old contents
    EXPECT_EQ(SampleArea::Slot(4)[204800], 105);
    EXPECT_EQ(SampleArea::Slot(5)[0], 106);  // the old set
}

TEST_F(SampleSetTest, MissingOrUnfitFilesFail)
{
    WriteSet(QStringLiteral("bp"), 100);
    CTunePlayer player;
    ASSERT_TRUE(player.IsLoaded());
    // No chanter set at all.
    EXPECT_EQ(player.LoadChanterSamples(), E_FAIL);
    // A one-channel file is refused before it reaches the slot.
    WriteSet(QStringLiteral("ch"), 200);
    Write(QStringLiteral("ch1.wav"), 524288, 555, 1);
    EXPECT_EQ(player.LoadChanterSamples(), E_FAIL);
    EXPECT_EQ(SampleArea::Slot(0)[0], 101);
    // So is one at another sample rate.
    Write(QStringLiteral("ch1.wav"), 524288, 555, 2, 48000);
    EXPECT_EQ(player.LoadChanterSamples(), E_FAIL);
    EXPECT_EQ(SampleArea::Slot(0)[0], 101);
    // Not a WAVE file.
    QFile bad(QDir(samples).filePath(QStringLiteral("ch1.wav")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a wave file");
    bad.close();
    EXPECT_EQ(player.LoadChanterSamples(), E_FAIL);
    EXPECT_FALSE(player.IsLoaded());
}

// ---- Rendering -----------------------------------------------------------------

TEST_F(TunePlayerTest, RenderingOneCrotchet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.wav"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older rendering");
    }
    Score score(1, 1, 1);
    player.SetPlaySequence(&score.sequence, nullptr);
    player.SetPart(0);
    player.SetTempo(120);
    ASSERT_EQ(player.ExportWaveFile(path), S_OK);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tune.wav")});

    CRiffWaveIO wave;
    wave.OpenForReading(path);
    ASSERT_EQ(wave.ReadHeader(), S_OK);
    EXPECT_EQ(wave.GetFormat()->channels, 2);
    EXPECT_EQ(wave.GetFormat()->avgBytesPerSec, 176400u);
    ASSERT_EQ(wave.SeekToData(), S_OK);
    EXPECT_EQ(wave.GetChunkSize(), 122880u);  // three fills
    EXPECT_EQ(QFileInfo(path).size(), 122936);
    std::vector<uint8_t> bytes(CRiffWaveIO::kReadBlockBytes);
    ASSERT_EQ(wave.ReadData(bytes.data()), S_OK);
    const auto* values = reinterpret_cast<const int16_t*>(bytes.data());
    // The crotchet is 22050 values: after its rise and before its fall the
    // sample as it stands, then silence.
    const uint32_t fade = 2 * CTunePlayer::kAttackFrames;
    int wrong = 0;
    for (uint32_t i = 0; i < 61440; ++i) {
        if (i < fade || (i >= 22050 - fade && i < 22050))
            continue;
        wrong += values[i] != (i < 22050 ? SampleValue(1, i) : 0);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(values[22049 - fade], 0);
    wave.Finish();
}

// A rendering ends with the first part; a longer second part still has a
// voice then. An edit rebuilds the sequence while nothing plays, and the
// next play must not reach the records that went with it.
TEST_F(TunePlayerTest, ThePlayAfterARenderingAndAnEditReadsOnlyTheNewRecords)
{
    QTemporaryDir dir;
    Score score(2, 1, 1);
    auto* longer = static_cast<CNoteEx*>(ScoreTest::Bar(*score.area, 0, 1, 0)->GetChildren().front());
    longer->m_nType = CNoteEx::Semibreve;
    player.SetPlaySequence(&score.sequence, nullptr);
    player.SetPart(-1);
    player.SetTempo(120);
    ASSERT_EQ(player.ExportWaveFile(dir.filePath(QStringLiteral("tune.wav"))), S_OK);
    EXPECT_EQ(player.VoiceCount(1), 1u);
    score.sequence.Build(nullptr);
    player.Stop(false);
    std::vector<int16_t> out(2000);
    uint32_t count = 2000;
    EXPECT_EQ(player.FillBuffer(out.data(), count), S_OK);
    EXPECT_EQ(player.VoiceCount(1), 1u);
}

TEST_F(TunePlayerTest, AFailedRenderingLeavesNothingBehind)
{
    QTemporaryDir dir;
    Score score(1, 1, 1);
    player.SetPlaySequence(&score.sequence, nullptr);
    player.SetTempo(120);
    EXPECT_EQ(player.ExportWaveFile(dir.filePath(QStringLiteral("missing/tune.wav"))), E_FAIL);
    // A folder in the target's place is not replaced.
    const QString taken = dir.filePath(QStringLiteral("taken.wav"));
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/inside")));
    EXPECT_EQ(player.ExportWaveFile(taken), E_FAIL);
    EXPECT_TRUE(QFileInfo(taken + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken.wav")});
}

}  // namespace
