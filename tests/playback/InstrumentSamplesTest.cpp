// The generated instrument sample sets, read back as the player reads them.

#include "playback/RiffWaveIO.h"
#include "tools/samplegen/Tuning.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using SampleTuning::Instrument;

constexpr int kLoopFrames = 65536;
constexpr double kBinHz = 44100.0 / kLoopFrames;

struct Sample {
    std::vector<int16_t> left, right;  // the loop: the first 65536 frames
};

struct Spectrum {
    std::vector<double> power;  // of left + right, per bin up to half the loop
    double Sum(double fromHz, double toHz) const
    {
        double s = 0;
        for (size_t k = 0; k < power.size(); ++k)
            if (k * kBinHz >= fromHz && k * kBinHz < toHz)
                s += power[k];
        return s;
    }
};

QString SamplePath(const Instrument& instrument, int slot)
{
    return QDir(QStringLiteral(TVQ_SAMPLES_DIR))
        .filePath(QStringLiteral("%1%2.wav").arg(QLatin1String(instrument.prefix)).arg(slot + 1));
}

// Reads a sample file the way the player does and checks what it relies on.
bool LoadSample(const QString& path, Sample& sample)
{
    CRiffWaveIO wave;
    wave.OpenForReading(path);
    EXPECT_EQ(wave.ReadHeader(), S_OK) << qPrintable(path);
    const WaveFormat* format = wave.GetFormat();
    if (!format)
        return false;
    EXPECT_EQ(format->formatTag, WaveFormat::kPcmTag);
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->samplesPerSec, 44100u);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->blockAlign, 4);
    EXPECT_EQ(format->avgBytesPerSec, 176400u);
    EXPECT_EQ(wave.SeekToData(), S_OK);
    EXPECT_GE(wave.GetChunkSize(), 524288u);
    std::vector<uint8_t> block(CRiffWaveIO::kReadBlockBytes);
    if (wave.ReadData(block.data()) != S_OK)
        return false;
    for (int n = 0; n < kLoopFrames; ++n) {
        const uint8_t* frame = &block[size_t(n) * 4];
        sample.left.push_back(int16_t(frame[0] | frame[1] << 8));
        sample.right.push_back(int16_t(frame[2] | frame[3] << 8));
    }
    return true;
}

void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

Spectrum SpectrumOf(const Sample& s)
{
    std::vector<std::complex<double>> a(kLoopFrames);
    for (int n = 0; n < kLoopFrames; ++n)
        a[n] = double(s.left[n]) + double(s.right[n]);
    Fft(a);
    Spectrum spectrum;
    for (int k = 0; k < kLoopFrames / 2; ++k)
        spectrum.power.push_back(std::norm(a[k]));
    return spectrum;
}

// The strongest line within a quarter tone of a frequency.
double StrongestNear(const Spectrum& s, double hz)
{
    const double from = hz * std::exp2(-0.5 / 12.0), to = hz * std::exp2(0.5 / 12.0);
    size_t best = 0;
    for (size_t k = 0; k < s.power.size(); ++k)
        if (k * kBinHz >= from && k * kBinHz < to && (best == 0 || s.power[k] > s.power[best]))
            best = k;
    return best * kBinHz;
}

double Cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

// The pitches of a Highland pipe chanter from its Low A, in just intonation
// (mixolydian on A): Low G 8/9, B 9/8, C 5/4, D 4/3, E 3/2, F 5/3, High G
// 16/9, High A 2.
constexpr double kScale[9] = {8.0 / 9, 1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 16.0 / 9, 2.0};

// The share of a spectrum's power below bin `below` that lies within `width`
// bins of a harmonic of the fundamental or exactly on one of the drone's
// (drone 0: none).
double LineShare(const Spectrum& s, double fundamentalBins, int width, size_t below, int drone = 0)
{
    auto near = [](size_t k, double f, int w) {
        const double h = std::round(double(k) / f);
        return h >= 1 && std::abs(double(k) - h * f) <= w;
    };
    double on = 0.0, all = 0.0;
    for (size_t k = 1; k < std::min(below, s.power.size()); ++k) {
        all += s.power[k];
        if (near(k, fundamentalBins, width) || (drone > 0 && near(k, drone, 0)))
            on += s.power[k];
    }
    return all > 0 ? on / all : 0.0;
}

// The jump where the loop starts again, against the largest step inside it.
void ExpectSeamlessLoop(const std::vector<int16_t>& channel)
{
    int largest = 0;
    for (int n = 1; n < kLoopFrames; ++n)
        largest = std::max(largest, std::abs(channel[n] - channel[n - 1]));
    EXPECT_LE(std::abs(channel[0] - channel[kLoopFrames - 1]), largest);
}

double Rms(const Sample& s)
{
    double sum = 0;
    for (int n = 0; n < kLoopFrames; ++n)
        sum += double(s.left[n]) * s.left[n] + double(s.right[n]) * s.right[n];
    return std::sqrt(sum / (2.0 * kLoopFrames));
}

void SavePicture(const std::vector<Sample>& lowAs)
{
    const int width = 1200, rowHeight = 120, frames = 1323;  // 30 ms
    QImage image(width, rowHeight * int(lowAs.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (size_t i = 0; i < lowAs.size(); ++i) {
        const double mid = rowHeight * (i + 0.5);
        p.setPen(Qt::lightGray);
        p.drawLine(0, int(mid), width, int(mid));
        p.setPen(Qt::black);
        p.drawText(4, int(rowHeight * i) + 14, QLatin1String(SampleTuning::kInstruments[i].name));
        QPointF last(0, mid);
        for (int n = 0; n < frames; ++n) {
            const QPointF point(n * double(width) / frames, mid - lowAs[i].left[n] * (rowHeight / 2.0) / 32768.0);
            p.drawLine(last, point);
            last = point;
        }
    }
    TestSupport::SavePicture(image, QStringLiteral("instrument-samples-low-a"));
}

TEST(InstrumentSamplesTest, EverySetLoadsLoopsAndIsInTune)
{
    std::vector<double> setRms;
    std::vector<Sample> lowAs;
    for (const Instrument& instrument : SampleTuning::kInstruments) {
        double rms = 0;
        Sample first;
        for (int slot = 0; slot < SampleTuning::kPitchCount; ++slot) {
            const QString path = SamplePath(instrument, slot);
            SCOPED_TRACE(qPrintable(path));
            Sample sample;
            ASSERT_TRUE(LoadSample(path, sample));
            ExpectSeamlessLoop(sample.left);
            ExpectSeamlessLoop(sample.right);

            // Four parts are mixed at half level each; they must not wrap.
            for (int n = 0; n < kLoopFrames; ++n)
                ASSERT_LE(std::max(std::abs(int(sample.left[n])), std::abs(int(sample.right[n]))), 16383);

            const Spectrum spectrum = SpectrumOf(sample);
            // In tune: within 2 cents of the scale on the instrument's Low A.
            const double expected = SampleTuning::LowA(instrument) * kScale[slot];
            EXPECT_NEAR(Cents(StrongestNear(spectrum, expected), expected), 0.0, 2.0);
            const double lowest = SampleTuning::LowA(instrument) * kScale[0];
            const double fundamentalBins = StrongestNear(spectrum, expected) / kBinHz;

            // Alive: the pitch and loudness move a little around the
            // harmonic lines, and the reed adds noise between them.
            const size_t top = size_t(12000.0 / kBinHz);
            const int drone = SampleTuning::BassDroneBin(instrument);
            EXPECT_LT(LineShare(spectrum, fundamentalBins, 0, top, drone), 0.995);
            EXPECT_GT(1.0 - LineShare(spectrum, fundamentalBins, 24, top, drone), 1e-4);

            // Drones sound below the chanter's compass, on all but the
            // practice chanter, steady: each the same in every sample of the
            // set, so they run on from note to note, on single lines.
            const double droneShare = spectrum.Sum(1.0, 0.8 * lowest) / spectrum.Sum(0.0, 22050.0);
            if (SampleTuning::HasDrones(instrument)) {
                EXPECT_GT(droneShare, 0.01);
                EXPECT_GT(LineShare(spectrum, drone, 0, size_t(0.8 * lowest / kBinHz)), 0.999);
                if (slot > 0) {
                    Sample difference = sample;
                    for (int n = 0; n < kLoopFrames; ++n) {
                        difference.left[n] = int16_t(sample.left[n] - first.left[n]);
                        difference.right[n] = int16_t(sample.right[n] - first.right[n]);
                    }
                    EXPECT_LT(SpectrumOf(difference).Sum(1.0, 0.8 * lowest), 1e-4 * spectrum.Sum(1.0, 0.8 * lowest));
                }
            } else {
                EXPECT_LT(droneShare, 1e-4);
            }
            if (slot == 0)
                first = sample;

            rms += Rms(sample) / SampleTuning::kPitchCount;
            if (slot == 1)
                lowAs.push_back(sample);
        }
        setRms.push_back(rms);
    }
    // Highland pipes loudest; smallpipes and the practice chanter softer.
    for (size_t i = 1; i < setRms.size(); ++i)
        EXPECT_LT(setRms[i], 0.8 * setRms[0]) << SampleTuning::kInstruments[i].name;
    SavePicture(lowAs);
}

}  // namespace
