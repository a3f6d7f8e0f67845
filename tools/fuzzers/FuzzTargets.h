#pragma once
// One entry point per reader of outside input, and one that goes on with what
// the score readers built. Each takes any bytes and runs the reader on them
// the way the program does; it returns normally for every input, and aborts
// only where the program itself would be wrong (a saved score that cannot be
// read back). The libFuzzer executables (tools/fuzz) and the regression test
// of the normal suite both call these.

#include <QString>

#include <cstddef>
#include <cstdint>

using FuzzTarget = int (*)(const uint8_t* data, size_t size);

// The readers, each in a target of its own that stops where reading ends.
int FuzzScoreFile(const uint8_t* data, size_t size);      // open
int FuzzVersion2File(const uint8_t* data, size_t size);   // import into a new score and convert
int FuzzBwwFile(const uint8_t* data, size_t size);        // read into the older model
int FuzzClipboard(const uint8_t* data, size_t size);      // paste onto a page and into a bar
int FuzzWaveSample(const uint8_t* data, size_t size);     // load as the instrument samples
int FuzzSettingsStore(const uint8_t* data, size_t size);  // load, read every value, save, load again

// The draw target: the input's first byte picks the reader (score, version-2,
// BWW, clipboard, by its value modulo 4) of the rest; what that reader built
// is drawn once, on screen or for print as the input's length decides,
// played, saved and read back.
int FuzzDrawnScore(const uint8_t* data, size_t size);
// The draw target's readers, by the first byte's value modulo their count.
enum DrawnReader { DrawnScoreFile, DrawnVersion2File, DrawnBwwFile, DrawnClipboard, kDrawnReaders };

// A BWW file imported as the program imports one, shown and saved: a real
// saved score, for the score readers' seeds. False when nothing was saved.
bool SaveImportedBww(const QString& bww, const QString& saved);

// Replaying the kept inputs: every target goes on with what its reader
// built as the program would, drawing it on screen and for print, playing,
// saving and reading it back, and drawing that copy too.
void SetFuzzReplay(bool replay);

struct FuzzTargetEntry {
    const char* name;  // also the folder of its seeds and regressions
    FuzzTarget function;
};
// Every target, by name: score, version2, bww, clipboard, wave, settings, draw.
extern const FuzzTargetEntry kFuzzTargets[7];
