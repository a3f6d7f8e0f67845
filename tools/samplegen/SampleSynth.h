#pragma once
// Additive synthesis of one looping stereo sample: a reed chanter note with
// optional drones. Everything in it repeats a whole number of times per loop
// (the partials, the slight movements of the chanter's pitch and loudness,
// the reed's noise), so the loop repeats without a click. Each harmonic
// starts at phase 0 or 180 degrees, chosen per harmonic to keep the wave's
// peaks low (the ear hardly hears it), which lets a bright tone be louder at
// the same peak level. How a note begins is the player's business.

#include <cstdint>
#include <vector>

class SampleSynth {
public:
    static constexpr int kLoopFrames = 65536;
    static constexpr double kSampleRate = 44100.0;
    // Frequency step between partials that fit the loop exactly.
    static constexpr double kBinHz = kSampleRate / kLoopFrames;

    struct Formant {
        double centre;  // Hz
        double width;   // Hz
        double gain;    // added to 1 at the centre
    };

    // The harmonic spectrum of a bore and reed.
    struct Timbre {
        double tilt;       // harmonic h has amplitude h^-tilt ...
        double evenScale;  // ... times this for even h (a cylindrical bore favours odd ones)
        double cutoff;     // Hz, a gentle fourth-order roll-off above
        std::vector<Formant> formants;
    };

    SampleSynth();

    void Clear();
    // Adds a harmonic tone whose fundamental is `bin` cycles per loop, at
    // `level` for the fundamental, with the left/right gains.
    void AddTone(int bin, const Timbre& timbre, double level, double left, double right);

    // A slow sine movement: `cycles` per loop, of `depth`, from `phase` (radians).
    struct Wobble {
        int cycles;
        double depth;
        double phase;
    };
    // What keeps a held chanter note alive: its pitch wanders by a few cents
    // (depth in cents), its loudness by a few per cent (depth as a share),
    // and the reed adds a breath of noise (level against the fundamental,
    // band-passed around `noiseHz`, louder as the reed closes each cycle).
    struct Life {
        std::vector<Wobble> pitch;
        std::vector<Wobble> loudness;
        double noiseLevel;
        double noiseHz;
        unsigned seed;
    };
    // Adds a chanter note (centred) whose fundamental is `bin` cycles per
    // loop on average, with its life.
    void AddChanter(int bin, const Timbre& timbre, double level, const Life& life);
    void Add(const SampleSynth& other);

    double Peak() const;
    double Rms() const;
    // Interleaved 16-bit frames: the loop, `repeats` times, scaled by `gain`.
    std::vector<int16_t> Render(double gain, int repeats) const;

    static double HarmonicAmplitude(const Timbre& timbre, int harmonic, double frequency);

private:
    static std::vector<double> LowPeakSigns(const std::vector<double>& amplitudes);
    // Band-passed noise that repeats over the loop, of root mean square 1.
    static std::vector<double> LoopNoise(double centreHz, unsigned seed);
    void AddPartial(int bin, double amplitude, double left, double right);

    std::vector<double> m_sine;  // one cycle over the loop
    std::vector<double> m_left;
    std::vector<double> m_right;
};
