#pragma once
// One entry point per reader of outside input. Each takes any bytes, runs the
// reader on them the way the program does, and goes on with what it built
// (drawing, playing, saving); it returns normally for every input, and
// aborts only where the program itself would be wrong (a saved score that
// cannot be read back). The libFuzzer executables (tools/fuzz) and the
// regression test of the normal suite both call these.

#include <cstddef>
#include <cstdint>

using FuzzTarget = int (*)(const uint8_t* data, size_t size);

int FuzzScoreFile(const uint8_t* data, size_t size);      // open, draw, play sequence, save, reopen
int FuzzVersion2File(const uint8_t* data, size_t size);   // read and convert
int FuzzBwwFile(const uint8_t* data, size_t size);        // import and convert
int FuzzClipboard(const uint8_t* data, size_t size);      // paste into a score
int FuzzWaveSample(const uint8_t* data, size_t size);     // load as an instrument sample
int FuzzSettingsStore(const uint8_t* data, size_t size);  // load, read every value, save

// How much a target draws the score it built. Fuzzing draws each input once,
// on screen or for print as its length decides, for speed; replaying the kept
// inputs draws on screen and for print, the score and its saved copy.
enum class FuzzDrawing { Once, EveryWay };
void SetFuzzDrawing(FuzzDrawing drawing);

struct FuzzTargetEntry {
    const char* name;  // also the folder of its seeds and regressions
    FuzzTarget function;
};
// Every target, by name: score, version2, bww, clipboard, wave, settings.
extern const FuzzTargetEntry kFuzzTargets[6];
