#pragma once
// Where the first/second-time endings of a music area stand among its bars,
// taken before an edit of the area's bars, columns or lines and given back
// after it, so that every ending stays over the bars it covered. An ending
// keeps its places as fractions of its lines' widths, which an edit that
// inserts, deletes or widens bars, or removes a line, would leave over
// other bars: here each handle is held as a bar column and a place in that
// column's bar. A handle whose column went moves to the nearest column that
// stayed on its side (a start or split handle to the next one, the end
// handle to the one before); an ending whose bars all went is taken away.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class CRepeatTiming;
class CStaveArea;

class EndingAnchors {
public:
    explicit EndingAnchors(const CStaveArea& area);

    // Places each ending again over its bars; destroys those that have none
    // left, with their marks in the notes and the bars' links to them.
    void Restore(CStaveArea& area) const;

private:
    // A handle held in a bar column, at the line's start (an ending of the
    // converted shape), or, on a line the area does not have (an ending
    // that goes on into a later page's music), by its line index.
    struct Anchor {
        enum Kind { InColumn, LineStart, Outside } kind = Outside;
        size_t column = 0;     // index in m_columns
        float offset = 0.0f;   // in the bar's inner width: 0 its left edge, 1 its right
        int32_t line = 0;      // Outside: the line index as it was
        float fraction = 0.0f; // Outside: the place as it was
    };
    struct Held {
        CRepeatTiming* ending = nullptr;
        bool converted = false;  // only the start is held; the lines keep their distances
        Anchor start, split, end;
    };
    // Where a handle stands after the edit.
    struct Place {
        int32_t line = 0;
        float fraction = 0.0f;
        float x = 0.0f;         // on the page; for ordering on one line
        int column = -1;        // in its line; -1 for a line the area does not have
        bool moved = false;     // its own column went
        bool operator<(const Place& other) const
        {
            return line != other.line ? line < other.line : x < other.x;
        }
    };

    // Each column's line and place in it, by serial, as the area has them.
    using Columns = std::unordered_map<uint64_t, std::pair<int, int>>;

    Anchor Hold(const CRepeatTiming& ending, int handle, bool lineStart) const;
    std::optional<Place> Find(const CStaveArea& area, const Columns& columns, const Anchor& anchor,
                              bool opening) const;
    // False when the ending has no bar left.
    bool Follow(CStaveArea& area, const Columns& columns, const Held& held) const;

    std::vector<uint64_t> m_columns;    // every column's serial, line by line
    std::vector<size_t> m_lineColumns;  // the index of each line's first column
    int m_nLines = 0;
    std::vector<Held> m_endings;
};
