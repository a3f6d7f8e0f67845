// Writes the instrument sample sets: for each instrument of the tuning table,
// nine WAVE files (44100 Hz, 16-bit, stereo) named by pitch slot + 1. Each
// holds a 65536-frame loop twice, 524288 bytes of data, which is what the
// player loads (512 KiB) and repeats (the first 65536 frames).
//
// Usage: samplegen <output folder>

#include "SampleSynth.h"
#include "Tuning.h"

#include "playback/RiffWaveIO.h"

#include <QDir>
#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using SampleTuning::Family;
using SampleTuning::Instrument;

constexpr int kLoopRepeats = 2;

struct Voice {
    SampleSynth::Timbre chanter;
    double bassLevel;   // drones, relative to the chanter's fundamental; 0 for none
    double tenorLevel;  // each of the two tenors
    double rms;         // loudness of the set (root mean square sample value)
};

// No sample value goes beyond this: four parts mixed at half level each stay
// below full scale up to 16383.
constexpr double kPeakLimit = 16000.0;

Voice VoiceOf(Family family)
{
    switch (family) {
    case Family::HighlandPipes:
        // Conical bore, bright and loud, with the nasal hump of the reed.
        return {{0.8, 1.0, 6000.0, {{1800.0, 700.0, 0.8}, {3500.0, 900.0, 0.5}}}, 0.45, 0.3, 7000.0};
    case Family::Smallpipes:
        // Cylindrical bore: odd harmonics stronger, mellower and softer.
        return {{0.9, 0.6, 4000.0, {{1500.0, 600.0, 0.5}}}, 0.35, 0.25, 4800.0};
    case Family::PracticeChanter:
        // Narrow cylindrical bore: darker (formants and roll-off an octave
        // lower than the pipes) and softer, without drones.
        return {{1.0, 0.5, 3000.0, {{900.0, 350.0, 0.6}, {1750.0, 450.0, 0.4}}}, 0.0, 0.0, 4000.0};
    }
    return {};
}

// Drones: cylindrical bores, odd harmonics, no reed formant.
const SampleSynth::Timbre kDroneTimbre{1.0, 0.3, 2500.0, {}};

int NearestBin(double hz)
{
    return int(std::lround(hz / SampleSynth::kBinHz));
}

// Fundamentals of the nine pitch slots as whole cycles per loop: the nearest
// to the table (with drones, Low A is exactly four times the bass drone).
std::vector<int> PitchBins(const Instrument& instrument)
{
    std::vector<int> bins;
    for (int slot = 0; slot < SampleTuning::kPitchCount; ++slot)
        bins.push_back(NearestBin(SampleTuning::Frequency(instrument, slot)));
    return bins;
}

// The life of a held note: slow movements that differ from pitch to pitch
// (so no two notes wander alike) and the reed's noise, a little stronger on
// the brighter instruments.
SampleSynth::Life LifeOf(Family family, int slot)
{
    const double turn = 1.0 + 0.7 * slot;
    SampleSynth::Life life;
    life.pitch = {{2, 1.5, turn}, {7, 0.8, 2.0 * turn}};
    life.loudness = {{3, 0.03, 1.0 + turn}, {11, 0.015, 0.5 * turn}};
    life.noiseLevel = family == Family::HighlandPipes ? 0.05 : 0.035;
    life.noiseHz = family == Family::PracticeChanter ? 1800.0 : 3000.0;
    life.seed = 7919u * unsigned(slot + 1) + unsigned(family);
    return life;
}

bool WriteSample(const QString& path, const std::vector<int16_t>& values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 2);
    for (int16_t v : values) {
        bytes.push_back(uint8_t(uint16_t(v)));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    CRiffWaveIO wave;
    wave.OpenForWriting(path);
    uint32_t written = 0;
    if (FAILED(wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16))) || FAILED(wave.SeekToData()) ||
        FAILED(wave.WriteData(uint32_t(bytes.size()), bytes.data(), &written)) ||
        written != bytes.size())
        return false;
    return SUCCEEDED(wave.Finish());
}

bool WriteInstrument(const Instrument& instrument, const QDir& folder)
{
    const Voice voice = VoiceOf(instrument.family);
    const int bassBin = SampleTuning::BassDroneBin(instrument);

    SampleSynth drones;
    if (SampleTuning::HasDrones(instrument)) {
        drones.AddTone(bassBin, kDroneTimbre, voice.bassLevel, 1.0, 0.7);
        drones.AddTone(2 * bassBin, kDroneTimbre, voice.tenorLevel, 0.8, 1.0);
        drones.AddTone(2 * bassBin, kDroneTimbre, voice.tenorLevel, 1.0, 0.8);
    }

    // One gain for the whole set keeps the pitches and the drones level.
    std::vector<SampleSynth> notes(SampleTuning::kPitchCount);
    double peak = 0.0, rms = 0.0;
    const std::vector<int> bins = PitchBins(instrument);
    for (int slot = 0; slot < SampleTuning::kPitchCount; ++slot) {
        notes[slot].AddChanter(bins[slot], voice.chanter, 1.0, LifeOf(instrument.family, slot));
        notes[slot].Add(drones);
        peak = std::max(peak, notes[slot].Peak());
        rms += notes[slot].Rms() / SampleTuning::kPitchCount;
    }
    const double gain = std::min(voice.rms / rms, kPeakLimit / peak);

    for (int slot = 0; slot < SampleTuning::kPitchCount; ++slot) {
        const QString name = QStringLiteral("%1%2.wav").arg(QLatin1String(instrument.prefix)).arg(slot + 1);
        if (!WriteSample(folder.filePath(name), notes[slot].Render(gain, kLoopRepeats))) {
            std::fprintf(stderr, "samplegen: cannot write %s\n", qPrintable(folder.filePath(name)));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplegen <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "samplegen: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const Instrument& instrument : SampleTuning::kInstruments) {
        if (!WriteInstrument(instrument, folder))
            return 1;
    }
    return 0;
}
