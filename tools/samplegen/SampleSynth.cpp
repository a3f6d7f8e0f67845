/*
 * Builds one looping stereo sample by adding sinusoids into left and right buffers, each with a
 * whole number of cycles per loop. AddTone and AddChanter get harmonic amplitudes from
 * HarmonicAmplitude and pick per-harmonic signs with LowPeakSigns. AddTone writes each partial
 * through AddPartial and the shared sine table built in the constructor. AddChanter instead
 * computes its own moving phase and mixes in LoopNoise. The buffers only accumulate, so Clear is
 * needed to start a new sample, and Add sums another synth into this one. Peak and Rms measure the
 * result, and Render scales and clamps it.
 */
#include "SampleSynth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>

namespace {
// Partials above this frequency are dropped whatever their harmonic number, as well as any at or
// above half the loop length in bins.
constexpr double kHighestPartialHz = 16000.0;
constexpr double kQuietest = 1e-4;  // partials below this (relative) are left out
}  // namespace

SampleSynth::SampleSynth()
    : m_sine(kLoopFrames), m_left(kLoopFrames), m_right(kLoopFrames)
{
    // The table holds exactly one cycle over the loop, so stepping through it by `bin` entries per
    // frame gives `bin` cycles per loop.
    for (int i = 0; i < kLoopFrames; ++i)
        m_sine[i] = std::sin(2.0 * std::numbers::pi * i / kLoopFrames);
}

void SampleSynth::Clear()
{
    std::fill(m_left.begin(), m_left.end(), 0.0);
    std::fill(m_right.begin(), m_right.end(), 0.0);
}

double SampleSynth::HarmonicAmplitude(const Timbre& timbre, int harmonic, double frequency)
{
    // For example, tilt 1 gives harmonic 3 an amplitude of 1/3, and harmonic 2 gets 1/2 times
    // evenScale.
    double a = std::pow(double(harmonic), -timbre.tilt);
    if (harmonic % 2 == 0)
        a *= timbre.evenScale;
    double shape = 1.0;
    for (const Formant& f : timbre.formants) {
        // Each formant adds a Gaussian bump: its full gain at the centre, and gain times e^-1 one
        // width away.
        const double x = (frequency - f.centre) / f.width;
        shape += f.gain * std::exp(-x * x);
    }
    // At the cutoff the amplitude is halved (1 + 1), and at twice the cutoff it is divided by 17.
    const double r = frequency / timbre.cutoff;
    return a * shape / (1.0 + r * r * r * r);
}

void SampleSynth::AddTone(int bin, const Timbre& timbre, double level, double left, double right)
{
    std::vector<double> amplitudes;  // index h - 1
    // For a fundamental of bin 712 (about 479.11 Hz), the 16000 Hz limit stops this at harmonic
    // 33.
    for (int h = 1; bin * h < kLoopFrames / 2 && bin * h * kBinHz <= kHighestPartialHz; ++h)
        amplitudes.push_back(HarmonicAmplitude(timbre, h, bin * h * kBinHz));
    const std::vector<double> signs = LowPeakSigns(amplitudes);
    for (size_t i = 0; i < amplitudes.size(); ++i) {
        // Quiet harmonics are skipped only after the signs are chosen, so signs[i] stays aligned
        // with harmonic i + 1.
        if (amplitudes[i] >= kQuietest)
            AddPartial(bin * int(i + 1), signs[i] * level * amplitudes[i], left, right);
    }
}

// Tries a fixed series of sign patterns on one period of the tone and keeps
// the one with the lowest peak; the fundamental keeps its sign.
std::vector<double> SampleSynth::LowPeakSigns(const std::vector<double>& amplitudes)
{
    constexpr int kGrid = 512;  // points per period
    constexpr int kTries = 64;
    std::vector<double> sine(kGrid);
    for (int i = 0; i < kGrid; ++i)
        sine[i] = std::sin(2.0 * std::numbers::pi * i / kGrid);

    auto peakOf = [&](const std::vector<double>& signs) {
        double peak = 0.0;
        for (int x = 0; x < kGrid; ++x) {
            double v = 0.0;
            for (size_t i = 0; i < amplitudes.size(); ++i)
                v += signs[i] * amplitudes[i] * sine[(x * (i + 1)) % kGrid];
            peak = std::max(peak, std::abs(v));
        }
        return peak;
    };

    std::mt19937 random(20240611u);  // the same patterns on every run
    // The all-positive pattern is the starting best, and a try replaces it only when its peak is
    // strictly lower.
    std::vector<double> best(amplitudes.size(), 1.0);
    double bestPeak = peakOf(best);
    for (int t = 0; t < kTries; ++t) {
        std::vector<double> signs(amplitudes.size(), 1.0);
        // Starting at 1 leaves the fundamental positive.
        for (size_t i = 1; i < signs.size(); ++i)
            signs[i] = (random() & 1) ? 1.0 : -1.0;
        const double peak = peakOf(signs);
        if (peak < bestPeak) {
            bestPeak = peak;
            best = signs;
        }
    }
    return best;
}

void SampleSynth::AddPartial(int bin, double amplitude, double left, double right)
{
    // Frame n of a partial with `bin` cycles per loop is sin(2 pi bin n / N):
    // the table index advances by `bin` modulo N.
    const double l = amplitude * left;
    const double r = amplitude * right;
    unsigned index = 0;
    for (int n = 0; n < kLoopFrames; ++n) {
        const double s = m_sine[index];
        m_left[n] += l * s;
        m_right[n] += r * s;
        // Masking with kLoopFrames - 1 wraps the index because the loop length is a power of two.
        index = (index + unsigned(bin)) & (kLoopFrames - 1);
    }
}

void SampleSynth::AddChanter(int bin, const Timbre& timbre, double level, const Life& life)
{
    std::vector<double> amplitudes;  // index h - 1
    for (int h = 1; bin * h < kLoopFrames / 2 && bin * h * kBinHz <= kHighestPartialHz; ++h)
        amplitudes.push_back(HarmonicAmplitude(timbre, h, bin * h * kBinHz));
    const std::vector<double> signs = LowPeakSigns(amplitudes);
    std::vector<double> weights(amplitudes.size());
    for (size_t i = 0; i < amplitudes.size(); ++i)
        weights[i] = amplitudes[i] >= kQuietest ? signs[i] * amplitudes[i] : 0.0;
    const std::vector<double> noise = LoopNoise(life.noiseHz, life.seed);

    // A pitch movement of c cents at f cycles per loop is a phase movement
    // of depth (2^(c/1200) - 1) x bin / f radians of the fundamental.
    auto wobble = [](const std::vector<Wobble>& wobbles, int n, auto depthOf) {
        double sum = 0.0;
        for (const Wobble& w : wobbles)
            sum += depthOf(w) * std::sin(2.0 * std::numbers::pi * w.cycles * n / kLoopFrames + w.phase);
        return sum;
    };
    const auto phaseDepth = [bin](const Wobble& w) {
        // For example, 5 cents at 2 cycles per loop on bin 712 gives 0.002892 x 712 / 2, about
        // 1.03 radians.
        return (std::exp2(w.depth / 1200.0) - 1.0) * bin / w.cycles;
    };
    const auto loudnessDepth = [](const Wobble& w) { return w.depth; };

    for (int n = 0; n < kLoopFrames; ++n) {
        // bin x n is formed in 64 bits and reduced modulo the loop before scaling, which keeps the
        // product from overflowing and keeps the base phase within one turn.
        const double theta = 2.0 * std::numbers::pi * double(int64_t(bin) * n % kLoopFrames) / kLoopFrames +
                             wobble(life.pitch, n, phaseDepth);
        const std::complex<double> step(std::cos(theta), std::sin(theta));
        // Each multiply raises the power of step, so harmonic h sounds sin(h theta), and the pitch
        // wobble scales with h as a real pitch change does.
        std::complex<double> partial = step;
        double tone = 0.0;
        for (double weight : weights) {
            tone += weight * partial.imag();
            partial *= step;
        }
        // The reed closes once a cycle; its noise swells as it does.
        const double closing = 0.5 - 0.5 * std::cos(theta);
        const double value = level * (1.0 + wobble(life.loudness, n, loudnessDepth)) *
                             (tone + life.noiseLevel * (0.4 + 1.2 * closing) * noise[size_t(n)]);
        m_left[n] += value;
        m_right[n] += value;
    }
}

std::vector<double> SampleSynth::LoopNoise(double centreHz, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> white(0.0, 1.0);
    std::vector<double> source(kLoopFrames);
    for (double& v : source)
        v = white(random);
    // A band-pass biquad run over the loop twice: on the second pass it has
    // long forgotten its start, so its output repeats with the loop.
    const double w = 2.0 * std::numbers::pi * centreHz / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * 0.8);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> out(kLoopFrames);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < kLoopFrames; ++n) {
            const double x = source[size_t(n)];
            // The b1 coefficient of this band-pass is zero, so only x2 appears.
            const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            // Only the second pass's outputs remain in out.
            out[size_t(n)] = y;
        }
    }
    double power = 0.0;
    for (double v : out)
        power += v * v;
    // Scaling by the inverse RMS gives the noise a root mean square of 1.
    const double scale = 1.0 / std::sqrt(power / kLoopFrames);
    for (double& v : out)
        v *= scale;
    return out;
}

void SampleSynth::Add(const SampleSynth& other)
{
    // Both synths have kLoopFrames samples per channel, since every constructor sizes them so.
    for (int n = 0; n < kLoopFrames; ++n) {
        m_left[n] += other.m_left[n];
        m_right[n] += other.m_right[n];
    }
}

double SampleSynth::Peak() const
{
    double peak = 0.0;
    for (int n = 0; n < kLoopFrames; ++n)
        peak = std::max({peak, std::abs(m_left[n]), std::abs(m_right[n])});
    return peak;
}

double SampleSynth::Rms() const
{
    double sum = 0.0;
    for (int n = 0; n < kLoopFrames; ++n)
        sum += m_left[n] * m_left[n] + m_right[n] * m_right[n];
    // Both channels are pooled, hence the division by 2 x kLoopFrames.
    return std::sqrt(sum / (2.0 * kLoopFrames));
}

std::vector<int16_t> SampleSynth::Render(double gain, int repeats) const
{
    std::vector<int16_t> values;
    values.reserve(size_t(kLoopFrames) * 2 * size_t(repeats));
    auto toValue = [gain](double v) {
        // Rounded values are clamped to ±32767, so -32768 is never produced.
        return int16_t(std::clamp(std::lround(v * gain), -32767L, 32767L));
    };
    for (int r = 0; r < repeats; ++r) {
        for (int n = 0; n < kLoopFrames; ++n) {
            values.push_back(toValue(m_left[n]));
            values.push_back(toValue(m_right[n]));
        }
    }
    return values;
}
