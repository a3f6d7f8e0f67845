#pragma once
// Builds one musical part read from a Bagpipe Music Writer file into the
// version-2 model: a CPart, one line per stave line of the file with as many
// bars as it has, the notes of each bar spread evenly in the order written
// with their dots, beam groups and movements, the ties and triplets, the bar
// lines, and the notes that open and close its first and second times.

#include "document/bww/BwwPart.h"

#include <array>
#include <vector>

class BwwLeftOut;
class CBar;
class CNote;
class CPart;
class CPipeDoc;

class BwwPartBuilder {
public:
    // barCount: how many bars of the part are buffered.
    BwwPartBuilder(CPipeDoc& document, const BwwPart& part, int barCount, BwwLeftOut& leftOut);

    // Builds the part; the version-2 line of its first bar.
    int Build(int partNumber, int repeatAtEnd);

private:
    using Position = BwwPart::Position;

    // Places buffered bar k as bar inLine of a line; the bar, or null when
    // the layout has no such bar.
    CBar* LayOutBar(int k, int line, int inLine);
    void MakeTiesAndTriplets();
    void MarkPartBarLines(CPart& part, const std::vector<CBar*>& targets, bool hasEndings);
    // Names the notes that open and close the part's first and second time.
    void MarkEndingNotes(CPart& part, const std::vector<CBar*>& targets);
    // The first note made at or after a place, and the last one before it.
    CNote* NoteFrom(const Position& at) const;
    CNote* NoteBefore(const Position& at) const;

    CPipeDoc& document;
    const BwwPart& part;
    const int lastBar;  // the index of the last buffered bar
    BwwLeftOut& leftOut;
    // The note made for each buffered symbol.
    std::array<std::array<CNote*, BwwPart::kSymbolsPerBar>, BwwPart::kBarsPerPart> placed{};
};
