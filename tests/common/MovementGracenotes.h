/*
 * A constant table pairs each movement, keyed by its palette and name, with the pitches of its
 * gracenotes as a string, and Find looks a row up by that key. Callers get a pointer into the
 * static table, so the row lives as long as the program and needs no freeing. Nothing here parses
 * the gracenote strings; splitting them on spaces and mapping each abbreviation to a pitch is left
 * to whoever reads a row.
 */
#pragma once
// The gracenotes of every shipped movement as a piper plays them, by
// palette and name, written from piping knowledge: the one table the
// shipped definitions and the BWW keywords that name a movement are held
// against. Pitches: HA HG F E D C B LA LG.

#include <cstring>

namespace MovementGracenotes {

// One movement: where it sits in the palettes, what it is called there, and the pitches of its
// gracenotes in the order they are played.
struct Row {
    // The palette's name as the palettes show it, such as "Doublings", "Embellishments" or
    // "Piobaireachd"; it is half of the lookup key.
    const char* palette;
    // The movement's name within its palette, matched exactly and case-sensitively, so "Throw On
    // D" under Embellishments and "Throw on D" under Piobaireachd are separate keys even though
    // their gracenotes agree.
    const char* name;
    // Pitch abbreviations from the list above, separated by single spaces, first played first; for
    // example the D doubling's "HG D E" is High G, D, then E, the same order the writing test
    // expects from the D doubling it puts before a crotchet.
    const char* gracenotes;
};

// Rows are grouped by palette only for reading; the order matters just when two rows share a
// palette and name, since Find stops at the first. Several rows share gracenotes under different
// names, such as "Birl" and "Birl from C", which lookups by name keep apart.
inline constexpr Row kRows[] = {
    {"Doublings", "Low G", "HG LG D"},
    {"Doublings", "Low G Back Gracenote", "HA LG D"},
    {"Doublings", "Half Doubling on Low G", "LG D"},
    {"Doublings", "Low A", "HG LA D"},
    {"Doublings", "Low A Back Gracenote", "HA LA D"},
    {"Doublings", "Half Doubling on Low A", "LA D"},
    {"Doublings", "B", "HG B D"},
    {"Doublings", "B Back Gracenote", "HA B D"},
    {"Doublings", "Half Doubling on B", "B D"},
    {"Doublings", "C", "HG C D"},
    {"Doublings", "C Back Gracenote", "HA C D"},
    {"Doublings", "Half Doubling on C", "C D"},
    {"Doublings", "D", "HG D E"},
    {"Doublings", "D Back Gracenote", "HA D E"},
    {"Doublings", "Half Doubling on D", "D E"},
    {"Doublings", "E", "HG E F"},
    {"Doublings", "E Back Gracenote", "HA E F"},
    {"Doublings", "Half Doubling on E", "E F"},
    {"Doublings", "F", "HG F HG"},
    {"Doublings", "F Back Gracenote", "HA F HG"},
    {"Doublings", "Half Doubling on F", "F HG"},
    {"Doublings", "High G", "HG F"},
    {"Doublings", "Half Doubling on High G", "F"},
    {"Doublings", "High A", "HA HG"},
    {"Embellishments", "Throw On D", "LG D C"},
    {"Embellishments", "Throw on D from low G", "D C"},
    {"Embellishments", "Leumluath", "LG D LG"},
    {"Embellishments", "Leumluath on D", "LG B LG"},
    {"Embellishments", "Taorluath", "LG D LG E"},
    {"Embellishments", "Taorluath on D", "LG B LG E"},
    {"Embellishments", "Birl with G gracenote", "HG LA LG LA LG"},
    {"Embellishments", "Birl", "LA LG LA LG"},
    {"Embellishments", "Birl (2)", "LG LA LG"},
    {"Embellishments", "Birl from C", "LA LG LA LG"},
    {"Embellishments", "Touch down", "LA LG"},
    {"Embellishments", "Bubbly note on low G", "LG D LG C LG"},
    {"Embellishments", "Bubbly note without G gracenote", "D LG C LG"},
    {"Embellishments", "Bubbly note on C", "LG D LG D LG"},
    {"Embellishments", "E Strike", "HG E LA"},
    {"Embellishments", "D Strike", "HG D C"},
    {"Embellishments", "Shake on D", "HG D LG"},
    {"Embellishments", "Shake on D, back gracenote", "HA D LG"},
    {"Embellishments", "Shake on B", "HG B LG"},
    {"Embellishments", "Shake on B without G gracenote", "B LG"},
    {"Embellishments", "Shake on D with E gracenote", "HG D E D LG"},
    {"Embellishments", "Shake on C with E gracenote", "HG C E C LG"},
    {"Embellishments", "Shake on B with E gracenote", "HG B E B LG"},
    {"Embellishments", "D Strike, back gracenote", "HA D C"},
    {"Embellishments", "Shake on D without gracenote", "D LG"},
    {"Embellishments", "Shake on C", "HG C LG"},
    {"Embellishments", "Shake on C, back gracenote", "HA C LG"},
    {"Embellishments", "Shake on C without gracenote", "C LG"},
    {"Embellishments", "Shake on B, back gracenote", "HA B LG"},
    {"Embellishments", "Shake on E with F gracenote", "HG E F E LA"},
    {"Embellishments", "Shake on E with F, back gracenote", "HA E F E LA"},
    {"Embellishments", "Shake on E without gracenote", "E F E LA"},
    {"Embellishments", "D Strike with E gracenote", "HG D E D C"},
    {"Embellishments", "D Strike with back gracenote", "HA D E D C"},
    {"Embellishments", "Shake on D with E, back gracenote", "HA D E D LG"},
    {"Embellishments", "Shake on C with E, back gracenote", "HA C E C LG"},
    {"Embellishments", "Shake on B with E, back gracenote", "HA B E B LG"},
    {"Embellishments", "Shake on B without gracenote", "B E B LG"},
    {"Embellishments", "Shake on D with E, without gracenote", "D E D LG"},
    {"Embellishments", "Shake on C with E without gracenote", "C E C LG"},
    {"Piobaireachd", "Cadence", "HG E"},
    {"Piobaireachd", "Cadence (1)", "HA E"},
    {"Piobaireachd", "Cadence (2)", "HG E D"},
    {"Piobaireachd", "Cadence (3)", "HA E D"},
    {"Piobaireachd", "Throw on D", "LG D C"},
    {"Piobaireachd", "Embari", "E LG F LG"},
    {"Piobaireachd", "Endari/Dre/Edri", "E LA F LA"},
    {"Piobaireachd", "Dare/Vedare", "F E HG E"},
    {"Piobaireachd", "Chedari", "F E HG E F E"},
    {"Piobaireachd", "Adeda", "D LG E LG"},
    {"Piobaireachd", "Dreo", "LA F LA"},
    {"Piobaireachd", "Harodin", "LG D LG"},
    {"Piobaireachd", "Darodo", "D LG C LG"},
    {"Piobaireachd", "Grip with C gracenote", "C LG D LG"},
    {"Piobaireachd", "Grip with B gracenote", "B LG D LG"},
    {"Piobaireachd", "Hiharin", "D LA LG LA LG"},
    {"Piobaireachd", "Taorluath on low G", "D LG E"},
    {"Piobaireachd", "Taorluath on low A", "D LA E"},
    {"Piobaireachd", "Crunluath", "LG D LG E LA F LA"},
    {"Piobaireachd", "Crunluath staying on low G", "LG D LG E LG F LG"},
    {"Piobaireachd", "Crunluath on D", "LG B LG E LA F LA"},
    {"Piobaireachd", "Crunluath from low G", "D LG E LA F LA"},
    {"Piobaireachd", "Crunluath staying on low G, without G", "D LG E LG F LG"},
    {"Piobaireachd", "Crunluath on B", "LG D LG E B"},
    {"Piobaireachd", "A' Mach on B", "E B F B"},
    {"Piobaireachd", "Crunluath on C", "LG D LG E C"},
    {"Piobaireachd", "A' Mach on C", "E C F C"},
    {"Piobaireachd", "A' Mach on D", "E D F D"},
    {"Piobaireachd", "Movement 1", "HA LG D LG"},    // thumb grip
    {"Piobaireachd", "Movement 2", "HA B LG D LG"},  // thumb grip with a B gracenote
    {"Piobaireachd", "Movement 3", "HA C LG D LG"},  // thumb grip with a C gracenote
    {"Piobaireachd", "Movement 4", "E F E"},         // double strike on F
    {"Piobaireachd", "Movement 5", "F HG F"},        // double strike on High G
    {"Piobaireachd", "Grip", "LG D LG"},
    {"Piobaireachd", "Grip with G gracenote", "HG LG D LG"},
    {"Piobaireachd", "Cadence (4)", "HG F"},
};

// The row of a movement; null when the table has none.
inline const Row* Find(const char* palette, const char* name)
{
    // A linear scan over the whole table; it is short and only read by tests, so no index is kept.
    for (const Row& row : kRows) {
        // Both the palette and the name must match, each compared with strcmp, so both arguments
        // must be non-null, NUL-terminated strings. Leading or trailing spaces and differences of
        // case make a miss.
        if (std::strcmp(row.palette, palette) == 0 && std::strcmp(row.name, name) == 0)
            return &row;
    }
    // Reached when no row has that palette and name, for instance a movement that is shipped but
    // has not been given a row; callers must check for null before reading the row's fields.
    return nullptr;
}

}  // namespace MovementGracenotes
