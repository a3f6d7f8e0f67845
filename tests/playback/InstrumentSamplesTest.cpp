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

double StrongestFrequency(const Spectrum& s, double fromHz, double toHz)
{
    size_t best = 0;
    for (size_t k = 0; k < s.power.size(); ++k)
        if (k * kBinHz >= fromHz && k * kBinHz < toHz && s.power[k] > s.power[best])
            best = k;
    return best * kBinHz;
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
            const double lowest = SampleTuning::Frequency(instrument, 0);
            const double highest = SampleTuning::Frequency(instrument, 8);
            const double expected = SampleTuning::Frequency(instrument, slot);
            EXPECT_NEAR(StrongestFrequency(spectrum, 0.85 * lowest, 1.1 * highest), expected, 0.01 * expected);

            // Drones sound below the chanter's compass, on all but the practice chanter.
            const double droneShare = spectrum.Sum(1.0, 0.8 * lowest) / spectrum.Sum(0.0, 22050.0);
            if (SampleTuning::HasDrones(instrument))
                EXPECT_GT(droneShare, 0.01);
            else
                EXPECT_LT(droneShare, 1e-6);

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
