#pragma once
// One musical part of a Bagpipe Music Writer file as read, bar by bar,
// before it is laid out: the symbols of each bar, the bar lines and time
// signatures written at its bars, the notes its ties and triplets join, and
// where its first and second times open and close.

#include <QString>

#include <array>
#include <utility>
#include <vector>

struct BwwPart {
    static constexpr int kBarsPerPart = 24;
    static constexpr int kSymbolsPerBar = 32;

    // One buffered symbol: a legacy note type with its pitch and marks.
    struct SymbolRecord {
        int code = -1;      // below 0: empty slot (0 is a semibreve)
        int pitch = 0;      // 19 Low G ... 27 High A
        int beamed = 0;
        int beamStart = 0;  // 1 right-beamed, opens a group
        int joined = 0;     // tie or triplet mark
        int dotted = 0;
        int further = -1;   // a further movement's token, when code is a gracenote run
    };
    // A buffered symbol: its bar and slot.
    struct Position {
        int bar = -1;
        int symbol = -1;
        bool operator==(const Position& o) const { return bar == o.bar && symbol == o.symbol; }
    };

    // Empties the part for the next one.
    void Clear() { *this = BwwPart{}; }

    std::array<std::array<SymbolRecord, kSymbolsPerBar>, kBarsPerPart> noteBuffer{};
    // A time signature that starts at a buffered bar (empty: none).
    std::array<QString, kBarsPerPart> barTimeSignatures;
    std::array<bool, kBarsPerPart> barRestatesTimeSignature{};
    std::array<int, kBarsPerPart> barLines{};  // the stave line each buffered bar stands on
    // The bar lines written at each buffered bar's start and end, as
    // BarLineCode gives them; 0 none.
    std::array<int, kBarsPerPart> barStarts{};
    std::array<int, kBarsPerPart> barEnds{};

    // Ties and triplets, by the buffered notes they join.
    std::vector<Position> melody;  // the melody notes in order
    std::vector<std::pair<Position, Position>> tiePairs;
    std::vector<std::array<Position, 3>> triplets;
    Position tieFrom;   // an old-form tie waits for its second note
    Position tieStart;  // ^ts: the first note of an open tie
    bool tieStartPending = false;

    Position firstTimeAt;    // where the first-time ending opens
    Position firstTimeEnd;   // where its end mark stands
    Position secondTimeAt;   // where the second-time ending opens
    Position secondTimeEnd;  // where the second-time ending's end mark stands
    QString secondTimeLabel; // the label of the second time, when the file names one
};
