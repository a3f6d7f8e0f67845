#pragma once
// Pitches of the instrument sample sets.
//
// The chanter plays the Highland pipe scale: mixolydian on A, tuned in just
// intonation against Low A. Pitch slot s (0 Low G .. 8 High A) sounds at
// Low A x kRatios[s]; its file is <prefix><s + 1>.wav.
//
//   slot  note     ratio   Highland   practice   smallpipes smallpipes smallpipes smallpipes
//                          pipes      chanter    in B-flat  in A       in C       in D
//   0     Low G    8/9     426.67     414.36     414.36     391.11     465.11     522.07
//   1     Low A    1       480.00     466.16     466.16     440.00     523.25     587.33
//   2     B        9/8     540.00     524.43     524.43     495.00     588.66     660.75
//   3     C        5/4     600.00     582.70     582.70     550.00     654.06     734.16
//   4     D        4/3     640.00     621.55     621.55     586.67     697.67     783.11
//   5     E        3/2     720.00     699.24     699.24     660.00     784.88     881.00
//   6     F        5/3     800.00     776.93     776.93     733.33     872.08     978.88
//   7     High G   16/9    853.33     828.73     828.73     782.22     930.22    1044.14
//   8     High A   2       960.00     932.32     932.32     880.00    1046.50    1174.66
//
// (Hz.) The practice chanter and the B-flat smallpipes stand at concert
// B-flat; the other smallpipes at concert A, C and D for Low A. The drones
// sound two octaves (bass) and one octave (tenors) below Low A.
//
// Every partial of a sample repeats exactly over the 65536-frame loop, so its
// frequency is a whole multiple of 44100 / 65536 Hz (about 0.67 Hz). With
// drones the whole instrument is locked to the bass drone (Low A is four
// times the bass, the tenors twice it) so that chanter and drones never beat;
// a pitch then lies within 0.33 % (6 cents, at most 2.5 Hz on High A) of the
// table. Without drones each pitch is rounded on its own (within 0.34 Hz).

#include <array>

namespace SampleTuning {

inline constexpr int kPitchCount = 9;

inline constexpr std::array<double, kPitchCount> kRatios = {
    8.0 / 9.0, 1.0, 9.0 / 8.0, 5.0 / 4.0, 4.0 / 3.0, 3.0 / 2.0, 5.0 / 3.0, 16.0 / 9.0, 2.0};

enum class Family { HighlandPipes, PracticeChanter, Smallpipes };

struct Instrument {
    const char* prefix;  // file names are prefix + (pitch slot + 1) + ".wav"
    const char* name;
    Family family;
    double lowA;  // Hz
};

inline constexpr std::array<Instrument, 6> kInstruments = {{
    {"bp", "Highland bagpipes", Family::HighlandPipes, 480.0},
    {"ch", "practice chanter", Family::PracticeChanter, 466.16},
    {"sp", "smallpipes in B-flat", Family::Smallpipes, 466.16},
    {"spa", "smallpipes in A", Family::Smallpipes, 440.0},
    {"spc", "smallpipes in C", Family::Smallpipes, 523.25},
    {"spd", "smallpipes in D", Family::Smallpipes, 587.33},
}};

inline constexpr bool HasDrones(const Instrument& instrument)
{
    return instrument.family != Family::PracticeChanter;
}

inline constexpr double Frequency(const Instrument& instrument, int slot)
{
    return instrument.lowA * kRatios[slot];
}

}  // namespace SampleTuning
