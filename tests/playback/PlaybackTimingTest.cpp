// Rendered tunes against their own timing: every record of the first part
// is found in the sound at its time, with its pitch, and no note change
// jumps more than the sound moves inside a note.
//
// The sound of one part is, value for value, the sample of the sounding
// pitch at the loop offset of the play (the drones run on from note to
// note), with a short crossfade at each change. So each record's inside must
// equal its pitch's sample, and its onset is where the sound turns from the
// pitch before to its own.

#include "../document/ConvertedDocumentTest.h"
#include "../model/ScoreTestSupport.h"
#include "PlayerTestSupport.h"

#include "common/TestSupport.h"
#include "model/BarConfig.h"
#include "model/StaveGroup.h"
#include "model/TimeSig.h"
#include "playback/RiffWaveIO.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kFramesPerSecond = 44100.0;
constexpr uint32_t kLoop = CTunePlayer::kLoopValues;

// The tick rate of a beat unit at a tempo: a bar of beat unit 2, 4 or 8 is
// two tempo beats long.
double Rate(uint32_t tempo, int beatUnit)
{
    const double base = std::trunc(tempo / 60.0 * 480.0 * 0.5);
    return beatUnit == 4 ? 2 * base : beatUnit == 2 ? 4 * base : base;
}

struct Expected {
    double onset;  // frames from the start of the sound
    int slot;
};

struct Findings {
    size_t records = 0;
    int lost = 0;          // records whose inside is not their pitch's sound
    int onsets = 0;        // changes of pitch looked for
    double worstMs = 0.0;  // the largest distance of an onset from its time
    int clicks = 0;        // changes that jump more than the sound inside the notes
    double worstStep = 0;  // the largest step at a change against the largest inside
    double seconds = 0.0;
};

// The records of the first part with their times from their lengths.
std::vector<Expected> ExpectedOnsets(const CPlaySequence& sequence, uint32_t tempo)
{
    std::vector<Expected> out;
    double time = 0.0;
    for (const CNoteSample* r : sequence.GetPlayingArray(0)) {
        out.push_back({time, r->m_nPitchSlot});
        time += r->m_nLength * (kFramesPerSecond / 2.0) / Rate(tempo, r->m_pTimeSig->GetBeatUnit());
    }
    out.push_back({time, -1});  // the end
    return out;
}

std::vector<int16_t> ReadWave(const QString& path)
{
    CRiffWaveIO wave;
    wave.OpenForReading(path);
    std::vector<int16_t> values;
    if (FAILED(wave.ReadHeader()) || FAILED(wave.SeekToData()))
        return values;
    uint32_t left = wave.GetChunkSize();
    wave.SetDataSize(left);
    std::vector<uint8_t> block(CRiffWaveIO::kReadBlockBytes);
    while (left > 0) {
        const uint32_t n = std::min<uint32_t>(left, CRiffWaveIO::kReadBlockBytes);
        if (FAILED(wave.ReadData(block.data())))
            break;
        const size_t at = values.size();
        values.resize(at + n / 2);
        std::memcpy(values.data() + at, block.data(), n);
        left -= n;
    }
    wave.Finish();
    return values;
}

int16_t SampleAt(int slot, uint64_t value)
{
    return SampleArea::Slot(slot)[value % kLoop];
}

// Squared distance of frame f of the sound from a pitch's sample.
double Distance(const std::vector<int16_t>& y, int slot, uint64_t f)
{
    const double l = y[2 * f] - SampleAt(slot, 2 * f);
    const double r = y[2 * f + 1] - SampleAt(slot, 2 * f + 1);
    return l * l + r * r;
}

// The largest step from frame to frame of a pitch's sample, round its loop.
int LargestStep(int slot)
{
    int step = 0;
    for (uint32_t v = 2; v < kLoop + 2; ++v)
        step = std::max(step, std::abs(SampleAt(slot, v) - SampleAt(slot, v - 2)));
    return step;
}

int MaxStep(const std::vector<int16_t>& y, uint64_t from, uint64_t to)
{
    int step = 0;
    for (uint64_t f = std::max<uint64_t>(from, 1); f < to; ++f)
        for (int c = 0; c < 2; ++c)
            step = std::max(step, std::abs(y[2 * f + c] - y[2 * (f - 1) + c]));
    return step;
}

Findings Analyse(const std::vector<int16_t>& y, const std::vector<Expected>& expected)
{
    Findings found;
    found.records = expected.size() - 1;
    found.seconds = expected.back().onset / kFramesPerSecond;
    const uint64_t frames = y.size() / 2;
    std::vector<uint64_t> at;  // each record's start frame, and the end
    for (const Expected& e : expected)
        at.push_back(uint64_t(std::llround(e.onset)));
    std::vector<uint64_t> insideFrom(found.records), insideTo(found.records);
    for (size_t k = 0; k < found.records; ++k) {
        const uint64_t length = at[k + 1] - at[k];
        // Fades: a part's first rise and last fall, otherwise a crossfade of
        // at most a quarter of a note on each side of a change.
        const uint64_t in = k == 0 ? std::min<uint64_t>(CTunePlayer::kAttackFrames, length / 2)
                                   : std::min<uint64_t>(CTunePlayer::kCrossfadeFrames / 2, length / 4);
        const uint64_t out = k + 1 == found.records ? std::min<uint64_t>(CTunePlayer::kAttackFrames, length / 2)
                                                    : std::min<uint64_t>(CTunePlayer::kCrossfadeFrames / 2, length / 4);
        insideFrom[k] = at[k] + in + 1;
        insideTo[k] = at[k + 1] > out + 1 ? at[k + 1] - out - 1 : 0;
        if (insideTo[k] > frames) {
            ++found.lost;
            continue;
        }
        for (uint64_t f = insideFrom[k]; f < insideTo[k]; ++f) {
            if (Distance(y, expected[k].slot, f) > 2.0) {
                ++found.lost;
                break;
            }
        }
    }
    for (size_t k = 1; k < found.records; ++k) {
        if (expected[k].slot == expected[k - 1].slot || at[k] >= frames)
            continue;
        ++found.onsets;
        // The change point between the two pitches, within half of either note.
        const uint64_t reach = std::min<uint64_t>({220, (at[k] - at[k - 1]) / 2, (at[k + 1] - at[k]) / 2});
        const uint64_t from = at[k] - reach, to = std::min(at[k] + reach, frames);
        double cost = 0.0;
        for (uint64_t f = from; f < to; ++f)
            cost += Distance(y, expected[k].slot, f);
        double best = cost;
        uint64_t change = from;
        for (uint64_t f = from; f < to; ++f) {
            cost += Distance(y, expected[k - 1].slot, f) - Distance(y, expected[k].slot, f);
            if (cost < best) {
                best = cost;
                change = f + 1;
            }
        }
        found.worstMs = std::max(found.worstMs, std::abs(double(change) - expected[k].onset) * 1000.0 / kFramesPerSecond);
        // The largest step at the change against the largest inside a note
        // of either pitch.
        const int inside = std::max(LargestStep(expected[k - 1].slot), LargestStep(expected[k].slot));
        const int step = MaxStep(y, at[k] - reach, std::min(at[k] + reach, frames));
        found.worstStep = std::max(found.worstStep, double(step) / inside);
        if (step > inside)
            ++found.clicks;
    }
    return found;
}

class PlaybackTimingTest : public ConvertedDocumentTest {
protected:
    void SetUp() override
    {
        ConvertedDocumentTest::SetUp();
        view.makesEdits = false;
        ASSERT_TRUE(player.IsLoaded());
    }
    void TearDown() override
    {
        player.SetPlaySequence(nullptr, nullptr);
        QCoreApplication::processEvents();
        ConvertedDocumentTest::TearDown();
    }

    // Renders the first part of the sequence's document at the tempo.
    std::vector<int16_t> Render(CPlaySequence& sequence, uint32_t tempo)
    {
        player.SetPlaySequence(&sequence, nullptr);
        player.SetPart(0);
        player.SetTempo(tempo);
        const QString path = dir.filePath(QStringLiteral("tune.wav"));
        EXPECT_EQ(player.ExportWaveFile(path), S_OK);
        return ReadWave(path);
    }
    static void ExpectInTime(const Findings& f)
    {
        EXPECT_GT(f.records, 0u);
        EXPECT_EQ(f.lost, 0);
        EXPECT_LE(f.worstMs, 1.0);
        EXPECT_EQ(f.clicks, 0);
    }

    PlayerTest::GeneratedSamples samples;
    CTunePlayer player;  // the generated bagpipes
};

// Scores of our own: one area of one part, two bars.
class OwnScoreTimingTest : public PlaybackTimingTest {
protected:
    void SetUp() override
    {
        PlaybackTimingTest::SetUp();
        area = ScoreTest::MusicArea(1, 1, 2).release();
        doc->GetPages().front()->AddChild(area, false);
    }
    CNoteEx* Note(int bar, float fraction, int type, int position, int dotCut = 0)
    {
        CNoteEx* note = ScoreTest::AddNote(ScoreTest::Bar(*area, 0, 0, bar), fraction, position);
        note->m_nType = type;
        note->m_nDotCut = dotCut;
        return note;
    }
    CStaveArea* area = nullptr;
};

// A record of a pitch slot at a time in seconds; the last gives the end.
Expected At(double seconds, int slot = -1)
{
    return {seconds * kFramesPerSecond, slot};
}

TEST_F(OwnScoreTimingTest, AMarchThenAJigEachKeepTheTempo)
{
    // At 60 beats a minute a 2/4 crotchet and a 6/8 dotted crotchet are
    // each one beat: one second.
    area->GetTimeSig().SetType(CTimeSig::TwoFour);
    area->GetStaveGroup(0)->GetBarConfig(1)->m_timeSig.SetType(CTimeSig::SixEight);
    Note(0, 0.1f, CNoteEx::Crotchet, CNoteEx::LowA);
    Note(0, 0.5f, CNoteEx::Crotchet, CNoteEx::B);
    Note(1, 0.1f, CNoteEx::Crotchet, CNoteEx::C, CNoteEx::Dotted);
    Note(1, 0.5f, CNoteEx::Crotchet, CNoteEx::D, CNoteEx::Dotted);
    CPlaySequence sequence(doc.get());
    const std::vector<int16_t> sound = Render(sequence, 60);
    const Findings f = Analyse(sound, {At(0, 1), At(1, 2), At(2, 3), At(3, 4), At(4)});
    ExpectInTime(f);
    EXPECT_EQ(f.onsets, 3);
}

TEST_F(OwnScoreTimingTest, ANoteLongerThanTheSampleLoopEndsOnTime)
{
    // At 30 beats a minute a 4/4 semibreve lasts four seconds, more than
    // twice the sample's loop; the crotchet after it comes at four.
    area->GetTimeSig().SetType(CTimeSig::FourFour);
    Note(0, 0.1f, CNoteEx::Semibreve, CNoteEx::E);
    Note(1, 0.1f, CNoteEx::Crotchet, CNoteEx::F);
    CPlaySequence sequence(doc.get());
    const std::vector<int16_t> sound = Render(sequence, 30);
    const Findings f = Analyse(sound, {At(0, 5), At(4, 6), At(5)});
    ExpectInTime(f);
    EXPECT_EQ(f.onsets, 1);
}

TEST_F(OwnScoreTimingTest, FourGracenotesBeforeADemisemiquaver)
{
    // The gracenotes share the demisemiquaver's time with it (60 ticks of
    // a 4/4 bar), so the crotchet after it comes a demisemiquaver after the
    // first gracenote: 60 / 640 of a second of tick time at tempo 80, which
    // is half that of sound.
    area->GetTimeSig().SetType(CTimeSig::FourFour);
    const int graces[] = {CNoteEx::HighG, CNoteEx::D, CNoteEx::E, CNoteEx::F};
    for (int i = 0; i < 4; ++i)
        Note(0, 0.05f + 0.05f * float(i), CNoteEx::Gracenote, graces[i]);
    Note(0, 0.3f, CNoteEx::Demisemiquaver, CNoteEx::LowA);
    Note(0, 0.5f, CNoteEx::Crotchet, CNoteEx::B);
    Note(0, 0.8f, CNoteEx::Crotchet, CNoteEx::C);
    CPlaySequence sequence(doc.get());
    const std::vector<int16_t> sound = Render(sequence, 80);
    const std::vector<Expected> expected = ExpectedOnsets(sequence, 80);
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_NEAR(expected[5].onset, 60.0 / 640.0 / 2.0 * kFramesPerSecond, 1e-6);
    EXPECT_EQ(expected[5].slot, 2);
    const Findings f = Analyse(sound, expected);
    ExpectInTime(f);
    EXPECT_EQ(f.onsets, 6);
}

// A piper plays a gracenote as a quick cut of about 35 ms whatever the
// tempo, and the note it belongs to takes the rest of the time written for
// both. Written, a gracenote of weighting 1.0 is a 48th of a bar of two
// tempo beats: 2500 / tempo ms. Where that is longer than 35 ms, every
// gracenote before the note sounds 35 / (2500 / tempo) of its written
// time; the note still ends where it is written.
TEST_F(OwnScoreTimingTest, AGracenoteSoundsAPipersLengthWhateverTheTempo)
{
    struct Case {
        const char* name;
        int timeSig;
        uint32_t tempo;
        std::vector<float> graces;  // the weightings of the gracenotes before the note
        std::vector<double> graceMs;
        double barFraction;  // of the note after the gracenotes, and of the next
        int noteType = CNoteEx::Crotchet;
    };
    const Case cases[] = {
        {"a 2/4 march at 90: as written", CTimeSig::TwoFour, 90, {1.0f}, {2500.0 / 90.0}, 0.5},
        {"a 4/4 march at 90 crotchets a minute", CTimeSig::FourFour, 45, {1.0f}, {35.0}, 0.25},
        {"a 6/8 slow air", CTimeSig::SixEight, 30, {1.0f}, {35.0}, 0.5},
        {"a doubling in 4/4 at 90 crotchets a minute", CTimeSig::FourFour, 45, {0.75f, 1.5f, 0.75f},
         {26.25, 52.5, 26.25}, 0.25},
        // Four gracenotes may take only half of a semiquaver: each is
        // written 20.8 ms, shorter than a piper's, and keeps that.
        {"four gracenotes before a semiquaver in 4/4 at 90 crotchets a minute", CTimeSig::FourFour, 45,
         {1.0f, 1.0f, 1.0f, 1.0f}, {250.0 / 12.0, 250.0 / 12.0, 250.0 / 12.0, 250.0 / 12.0}, 1.0 / 16.0,
         CNoteEx::Semiquaver},
    };
    const int graceSlots[] = {7, 3, 4, 5};  // High G, C, D: a doubling on C; then E
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = NewDocument();
        view.document = doc.get();
        area = ScoreTest::MusicArea(1, 1, 1).release();
        doc->GetPages().front()->AddChild(area, false);
        area->GetTimeSig().SetType(c.timeSig);
        for (size_t i = 0; i < c.graces.size(); ++i) {
            const int position = 11 - graceSlots[i];
            Note(0, 0.05f + 0.05f * float(i), CNoteEx::Gracenote, position)->m_fWeighting = c.graces[i];
        }
        // Crotchets (or the case's notes), dotted in 6/8.
        const int dot = c.timeSig == CTimeSig::SixEight ? CNoteEx::Dotted : 0;
        Note(0, 0.4f, c.noteType, CNoteEx::C, dot);
        Note(0, 0.7f, c.noteType, CNoteEx::E, dot);
        CPlaySequence sequence(doc.get());
        const std::vector<int16_t> sound = Render(sequence, c.tempo);

        const double note = c.barFraction * 120.0 / double(c.tempo);  // seconds
        std::vector<Expected> expected;
        double t = 0.0;
        for (size_t i = 0; i < c.graceMs.size(); ++i) {
            expected.push_back(At(t, graceSlots[i]));
            t += c.graceMs[i] / 1000.0;
        }
        expected.push_back(At(t, 3));
        expected.push_back(At(note, 5));
        expected.push_back(At(2.0 * note));
        const Findings f = Analyse(sound, expected);
        ExpectInTime(f);
        EXPECT_EQ(f.onsets, int(c.graceMs.size()) + 1);
        player.SetPlaySequence(nullptr, nullptr);
    }
}

// Real tunes, a long one full of heavy movements among them: every record
// of the first part sounds at its time to the end.
TEST_F(PlaybackTimingTest, CorpusTunesKeepTimeToTheEnd)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString corpus = TestSupport::CorpusDir();
    TestSupport::RegisterBuildFonts();
    int rendered = 0;
    for (const char* name : {"PipeScore__Andy_Renwicks_Ferret.bww", "limepipes-bww__all_piobaireached_symbols.bww",
                             "BagpipeMusic_L__Rejected_Suitor.bww"}) {
        SCOPED_TRACE(name);
        doc = NewDocument();
        view.document = doc.get();
        view.page = doc->GetPages().front();
        ui.Clear();
        doc->ImportBwwFile(QDir(corpus).filePath(QLatin1String(name)));
        if (!ui.MessageBoxes().empty())
            continue;  // not readable by this importer (yet)
        CPlaySequence sequence(doc.get());
        const uint32_t tempo = uint32_t(doc->m_nTempo);
        const std::vector<int16_t> sound = Render(sequence, tempo);
        const Findings f = Analyse(sound, ExpectedOnsets(sequence, tempo));
        ExpectInTime(f);
        EXPECT_GT(f.onsets, 0);
        std::printf("%s: %.1f s, %zu records, %d changes of pitch, worst onset %.3f ms\n", name, f.seconds,
                    f.records, f.onsets, f.worstMs);
        ++rendered;
        player.SetPlaySequence(nullptr, nullptr);
    }
    EXPECT_GT(rendered, 0);
}

}  // namespace
