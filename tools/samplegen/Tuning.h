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
// (Hz at the named Low A.) The practice chanter and the B-flat smallpipes stand at concert
// B-flat; the other smallpipes at concert A, C and D for Low A. The drones
// sound two octaves (bass) and one octave (tenors) below Low A.
//
// Every partial of a sample repeats exactly over the 65536-frame loop, so its
// frequency is a whole multiple of 44100 / 65536 Hz (about 0.67 Hz). With
// drones the whole instrument is locked to the bass drone, so that chanter
// and drones never beat: Low A is four whole cycles of the bass drone's per
// loop, the nearest such pitch to the instrument's named Low A (within
// 5 cents of it; the pipes sound Low A at 479.11 Hz, the smallpipes at
// 465.66, 438.74, 522.18 and 586.78 Hz). The table above is then scaled to
// that Low A, and each chanter pitch is the nearest loop frequency to its
// entry: within 2 cents of the table.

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
    double namedLowA;  // Hz
};

inline constexpr double kLoopFrames = 65536.0;
inline constexpr double kBinHz = 44100.0 / kLoopFrames;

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

// The bass drone's cycles per loop (0 without drones).
inline constexpr int BassDroneBin(const Instrument& instrument)
{
    return HasDrones(instrument) ? int(instrument.namedLowA / 4.0 / kBinHz + 0.5) : 0;
}

// The Low A the instrument sounds: with drones, locked to them.
inline constexpr double LowA(const Instrument& instrument)
{
    return HasDrones(instrument) ? 4.0 * BassDroneBin(instrument) * kBinHz : instrument.namedLowA;
}

// The table's pitch of a slot.
inline constexpr double Frequency(const Instrument& instrument, int slot)
{
    return LowA(instrument) * kRatios[slot];
}

}  // namespace SampleTuning
