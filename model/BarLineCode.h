#pragma once
// The codes a version-2 bar (and the BWW importer) gives the bar lines at a
// column's start and end: a start code of kStartRepeat or above opens a
// part; a start code of 11 or an end code of 1 is a plain bar line.

namespace BarLineCode {

constexpr int kEndRepeat = 2;
constexpr int kEndDoubleLine = 3;
constexpr int kStartRepeat = 12;
constexpr int kStartDoubleLine = 13;

inline bool OpensPart(int startCode)
{
    return startCode >= kStartRepeat;
}

}  // namespace BarLineCode
