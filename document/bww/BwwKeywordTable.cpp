/*
 * Builds, once per process, a look-up from each Bagpipe Music Writer keyword to its token: each
 * kKeywords row carries a fixed token, while each kFurtherMovements row takes
 * kFirstFurtherMovement plus its row index. Insert copies every keyword, null-terminated, into one
 * flat character array, records its offset and token in a numbered entry, and keys a hash by the
 * text so that Lookup answers without scanning. A token from the further-movement range leads
 * back, through FurtherMovementOf and GracenotePitches, to its row and to the pitches of its
 * gracenotes. The constructor is private, so every reader goes through Shared.
 */
#include "document/bww/BwwKeywordTable.h"

#include "document/bww/BwwToken.h"

#include <algorithm>
#include <iterator>

namespace {

// One keyword and its token. Rows are inserted in array order, so if a spelling appears again
// further down, or again in kFurtherMovements, the later row's token is the one look-up returns.
struct KeywordRow {
    const char* keyword;
    int token;
};

// The keyword table in insertion order; a later row with the same keyword
// wins because look-up runs from the last entry down. Each embellishment is
// the movement whose gracenotes it plays; spellings without such a movement
// are not listed and are reported as left out.
constexpr KeywordRow kKeywords[] = {
    // Single gracenotes, and the strikes written alone, by pitch.
    {"ag", BwwToken::kFirstGracenote + 1},
    {"bg", BwwToken::kFirstGracenote + 2},
    {"cg", BwwToken::kFirstGracenote + 3},
    {"dg", BwwToken::kFirstGracenote + 4},
    {"eg", BwwToken::kFirstGracenote + 5},
    {"fg", BwwToken::kFirstGracenote + 6},
    {"gg", BwwToken::kFirstGracenote + 7},
    {"tg", BwwToken::kFirstGracenote + 8},
    {"strlg", BwwToken::kFirstGracenote + 0},
    {"strla", BwwToken::kFirstGracenote + 1},
    {"strb", BwwToken::kFirstGracenote + 2},
    {"strc", BwwToken::kFirstGracenote + 3},
    {"strd", BwwToken::kFirstGracenote + 4},
    {"stre", BwwToken::kFirstGracenote + 5},
    {"strf", BwwToken::kFirstGracenote + 6},
    {"strhg", BwwToken::kFirstGracenote + 7},
    {"strha", BwwToken::kFirstGracenote + 8},
    // Double gracenotes: the first letter is the first gracenote (d D, e E, f F,
    // g High G, t High A), the rest the second, always lower.
    {"dlg", BwwToken::kFirstDoubleGracenote + 40},
    {"dla", BwwToken::kFirstDoubleGracenote + 41},
    {"db", BwwToken::kFirstDoubleGracenote + 42},
    {"dc", BwwToken::kFirstDoubleGracenote + 43},
    {"elg", BwwToken::kFirstDoubleGracenote + 50},
    {"ela", BwwToken::kFirstDoubleGracenote + 51},
    {"eb", BwwToken::kFirstDoubleGracenote + 52},
    {"ec", BwwToken::kFirstDoubleGracenote + 53},
    {"ed", BwwToken::kFirstDoubleGracenote + 54},
    {"flg", BwwToken::kFirstDoubleGracenote + 60},
    {"fla", BwwToken::kFirstDoubleGracenote + 61},
    {"fb", BwwToken::kFirstDoubleGracenote + 62},
    {"fc", BwwToken::kFirstDoubleGracenote + 63},
    {"fd", BwwToken::kFirstDoubleGracenote + 64},
    {"fe", BwwToken::kFirstDoubleGracenote + 65},
    {"glg", BwwToken::kFirstDoubleGracenote + 70},
    {"gla", BwwToken::kFirstDoubleGracenote + 71},
    {"gb", BwwToken::kFirstDoubleGracenote + 72},
    {"gc", BwwToken::kFirstDoubleGracenote + 73},
    {"gd", BwwToken::kFirstDoubleGracenote + 74},
    {"ge", BwwToken::kFirstDoubleGracenote + 75},
    {"gf", BwwToken::kFirstDoubleGracenote + 76},
    {"tlg", BwwToken::kFirstDoubleGracenote + 80},
    {"tla", BwwToken::kFirstDoubleGracenote + 81},
    {"tb", BwwToken::kFirstDoubleGracenote + 82},
    {"tc", BwwToken::kFirstDoubleGracenote + 83},
    {"td", BwwToken::kFirstDoubleGracenote + 84},
    {"te", BwwToken::kFirstDoubleGracenote + 85},
    {"tf", BwwToken::kFirstDoubleGracenote + 86},
    {"thg", BwwToken::kFirstDoubleGracenote + 87},
    // Doublings: with a G gracenote, a thumb gracenote, or half.
    {"dblg", 40},
    {"tdblg", 41},
    {"hdblg", 42},
    {"dbla", 43},
    {"tdbla", 44},
    {"hdbla", 45},
    {"dbb", 46},
    {"tdbb", 47},
    {"hdbb", 48},
    {"dbc", 49},
    {"tdbc", 50},
    {"hdbc", 51},
    {"dbd", 52},
    {"tdbd", 53},
    {"hdbd", 54},
    {"dbe", 55},
    {"tdbe", 56},
    {"hdbe", 57},
    {"dbf", 58},
    {"tdbf", 59},
    {"hdbf", 60},
    {"dbhg", 61},
    {"dbha", 63},
    // Throws, grips, taorluaths, birls, bubbly notes.
    {"thrd", 80},
    {"hthrd", 81},
    {"grp", 82},
    {"grpb", 83},
    {"tar", 84},
    {"tarb", 85},
    {"htar", 149},
    {"gbr", 86},
    {"abr", 87},
    {"brl", 88},
    {"bubly", 91},
    {"hbubly", 92},
    // Strikes: G gracenote, thumb, half; on D the light ones fall to C.
    {"gste", 94},
    {"lgstd", 95},
    {"gstd", 96},
    {"tstd", 97},
    {"ltstd", 104},
    {"hstd", 105},
    {"lhstd", 81},
    {"gstc", 106},
    {"tstc", 107},
    {"hstc", 108},
    {"gstb", 98},
    {"tstb", 109},
    {"hstb", 99},
    {"hstla", 90},
    // Peles.
    {"pele", 110},
    {"tpele", 111},
    {"hpele", 112},
    {"lpeld", 113},
    {"ltpeld", 114},
    {"peld", 100},
    {"tpeld", 115},
    {"hpeld", 119},
    {"pelc", 101},
    {"tpelc", 116},
    {"hpelc", 120},
    {"pelb", 102},
    {"tpelb", 117},
    {"hpelb", 118},
    // Piobaireachd movements.
    {"embari", 138},
    {"endari", 139},
    {"dare", 140},
    {"chedari", 141},
    {"darodo", 145},
    {"hiharin", 148},
    // Marks the score cannot hold: named in the message of what was left out.
    {"segno", BwwToken::kLeftOutMark},
    {"dalsegno", BwwToken::kLeftOutMark},
    {"fine", BwwToken::kLeftOutMark},
    {"dacapoalfine", BwwToken::kLeftOutMark},
    {"coda", BwwToken::kLeftOutMark},
    {"dacapoalcoda", BwwToken::kLeftOutMark},
    {"codasection", BwwToken::kLeftOutMark},
    // Layout only: no music.
    {"space", BwwToken::kLayoutOnly},
    {"sharpf", BwwToken::kKeySharp},
    {"sharpc", BwwToken::kKeySharp},
    // Notes.
    {"LG_", 279},
    {"LGr_", 280},
    {"LGl_", 281},
    {"LA_", 282},
    {"LAr_", 283},
    {"LAl_", 284},
    {"B_", 285},
    {"Br_", 286},
    {"Bl_", 287},
    {"C_", 288},
    {"Cr_", 289},
    {"Cl_", 290},
    {"D_", 291},
    {"Dr_", 292},
    {"Dl_", 293},
    {"E_", 294},
    {"Er_", 295},
    {"El_", 296},
    {"F_", 297},
    {"Fr_", 298},
    {"Fl_", 299},
    {"HG_", 300},
    {"HGr_", 301},
    {"HGl_", 302},
    {"HA_", 303},
    {"HAr_", 304},
    {"HAl_", 305},
    {"'lg", 315},
    {"'la", 316},
    {"'b", 317},
    {"'c", 318},
    {"'d", 319},
    {"'e", 320},
    {"'f", 321},
    {"'hg", 322},
    {"'ha", 323},
    {"I!", 324},
    {"I!''", 325},
    {"!I", 326},
    {"''!I", 327},
    {"!t", 328},
    {"^tl", 330},
    {"^3", 331},
    {"2_2", 332},
    {"3_2", 333},
    {"2_4", 334},
    {"3_4", 335},
    {"4_4", 336},
    {"5_4", 337},
    {"6_4", 338},
    {"7_4", 339},
    {"6_8", 340},
    {"9_8", 341},
    {"12_8", 342},
    {"_'", 347},
};

// The further embellishments, by keyword.
using FurtherMovement = BwwKeywordTable::FurtherMovement;
// A row's position in this array is its token: row i becomes kFirstFurtherMovement + i, and
// GracenotePitches builds its pitch lists in the same order. Adding or removing a row anywhere but
// at the end therefore renumbers every later token. Rows with a nonzero typeId carry an empty
// gracenote string. The eight rows starting with "fcad" are the only ones with fermata set, and
// each matches the "cad" row above it in every field but that flag.
constexpr FurtherMovement kFurtherMovements[] = {
    {"cadged", 135, "", nullptr, false},
    {"cadge", 133, "", nullptr, false},
    {"caded", 0, "E D", nullptr, false},
    {"cade", 0, "E", nullptr, false},
    {"cadaed", 136, "", nullptr, false},
    {"cadae", 134, "", nullptr, false},
    {"cadgf", 0, "HG F", "Piobaireachd\\Cadence (4)", false},
    {"cadaf", 0, "HA F", nullptr, false},
    {"fcadged", 135, "", nullptr, true},
    {"fcadge", 133, "", nullptr, true},
    {"fcaded", 0, "E D", nullptr, true},
    {"fcade", 0, "E", nullptr, true},
    {"fcadaed", 136, "", nullptr, true},
    {"fcadae", 134, "", nullptr, true},
    {"fcadgf", 0, "HG F", "Piobaireachd\\Cadence (4)", true},
    {"fcadaf", 0, "HA F", nullptr, true},
    {"hedari", 0, "HG F HA F", nullptr, false},
    {"edre", 139, "", nullptr, false},
    {"edreb", 139, "", nullptr, false},
    {"edrec", 139, "", nullptr, false},
    {"edred", 139, "", nullptr, false},
    {"edrela", 139, "", nullptr, false},
    {"edrelg", 138, "", nullptr, false},
    {"chechere", 0, "HG F HA F HG F", nullptr, false},
    {"dili", 63, "", nullptr, false},
    {"tra", 137, "", nullptr, false},
    {"tra8", 137, "", nullptr, false},
    {"htra", 81, "", nullptr, false},
    {"darodo16", 145, "", nullptr, false},
    {"hdarodo", 0, "C LG", nullptr, false},
    {"enbain", 0, "LA LG D LG", nullptr, false},
    {"otro", 147, "", nullptr, false},
    {"odro", 146, "", nullptr, false},
    {"adeda", 142, "", nullptr, false},
    {"pembari", 138, "", nullptr, false},
    {"pendari", 139, "", nullptr, false},
    {"pchedari", 141, "", nullptr, false},
    {"phedari", 0, "HG F HA F", nullptr, false},
    {"pedre", 139, "", nullptr, false},
    {"pedreb", 139, "", nullptr, false},
    {"pedrec", 139, "", nullptr, false},
    {"pedred", 139, "", nullptr, false},
    {"pedrela", 139, "", nullptr, false},
    {"pedrelg", 138, "", nullptr, false},
    {"pdare", 140, "", nullptr, false},
    {"pchechere", 0, "HG F HA F HG F", nullptr, false},
    {"pdili", 63, "", nullptr, false},
    {"ptra", 137, "", nullptr, false},
    {"ptra8", 137, "", nullptr, false},
    {"phtra", 81, "", nullptr, false},
    {"pdarodo", 145, "", nullptr, false},
    {"pdarodo16", 145, "", nullptr, false},
    {"phdarodo", 0, "C LG", nullptr, false},
    {"penbain", 0, "LA LG D LG", nullptr, false},
    {"potro", 147, "", nullptr, false},
    {"podro", 146, "", nullptr, false},
    {"padeda", 142, "", nullptr, false},
    {"phiharin", 148, "", nullptr, false},
    {"dre", 139, "", nullptr, false},
    {"gedre", 0, "HG E LA F LA", nullptr, false},
    {"tedre", 0, "HA E LA F LA", nullptr, false},
    {"gendari", 0, "HG E LA F LA", nullptr, false},
    {"endarig", 0, "HG E LA F LA", nullptr, false},  // the same, its G gracenote named last
    // From E onto D: the F cut onto E (che), then the grip that D takes.
    {"chelalho", 0, "F E LG B LG", nullptr, false},
    {"chedare", 141, "", nullptr, false},
    {"gdare", 0, "HG F E HG E", nullptr, false},
    {"tdare", 0, "HA F E HG E", nullptr, false},
    {"tchechere", 0, "HA HG F HA F HG F", nullptr, false},
    {"hchechere", 0, "F HA F HG F", nullptr, false},
    {"hedale", 0, "E HG E", nullptr, false},
    {"pgrp", 82, "", nullptr, false},
    {"deda", 0, "LG E LG", nullptr, false},
    {"din", 0, "LG D LG", "Piobaireachd\\Grip", false},
    {"rodin", 144, "", nullptr, false},
    {"genbain", 0, "HG LA LG D LG", nullptr, false},
    {"gotro", 0, "HG B LG D LG", nullptr, false},
    {"godro", 0, "HG C LG D LG", nullptr, false},
    {"gadeda", 0, "HG D LG E LG", nullptr, false},
    {"tenbain", 0, "HA LA LG D LG", nullptr, false},
    {"totro", 0, "HA B LG D LG", nullptr, false},
    {"todro", 0, "HA C LG D LG", nullptr, false},
    {"tadeda", 0, "HA D LG E LG", nullptr, false},
    {"lem", 82, "", nullptr, false},
    {"lemb", 83, "", nullptr, false},
    {"pl", 82, "", nullptr, false},
    {"plb", 83, "", nullptr, false},
    {"hlemla", 0, "D LA", nullptr, false},
    {"hlemlg", 0, "D LG", nullptr, false},
    {"phlla", 0, "D LA", nullptr, false},
    {"phllg", 0, "D LG", nullptr, false},
    {"lembrea", 0, "LG D LG LA", nullptr, false},
    {"plbrea", 0, "LG D LG LA", nullptr, false},
    {"lembbrea", 0, "LG B LG LA", nullptr, false},
    {"plbbrea", 0, "LG B LG LA", nullptr, false},
    {"hlemlabrea", 0, "D LA", nullptr, false},
    {"phllabrea", 0, "D LA", nullptr, false},
    {"pt", 84, "", nullptr, false},
    {"ptb", 85, "", nullptr, false},
    {"tarlg", 84, "", nullptr, false},
    {"ptlg", 84, "", nullptr, false},
    {"tarblg", 85, "", nullptr, false},
    {"ptblg", 85, "", nullptr, false},
    {"htarla", 150, "", nullptr, false},
    {"phtla", 150, "", nullptr, false},
    {"htarlg", 149, "", nullptr, false},
    {"phtlg", 149, "", nullptr, false},
    {"tarbrea", 0, "LG D LG E LA", nullptr, false},
    {"ptbrea", 0, "LG D LG E LA", nullptr, false},
    {"tarbbrea", 0, "LG B LG E LA", nullptr, false},
    {"ptbbrea", 0, "LG B LG E LA", nullptr, false},
    {"htarlabrea", 0, "D LA E LA", nullptr, false},
    {"phtlabrea", 0, "D LA E LA", nullptr, false},
    {"ptmb", 84, "", nullptr, false},
    {"ptmc", 84, "", nullptr, false},
    {"ptmd", 85, "", nullptr, false},
    {"crunl", 151, "", nullptr, false},
    {"pc", 151, "", nullptr, false},
    {"crunlb", 153, "", nullptr, false},
    {"pcb", 153, "", nullptr, false},
    {"hcrunl", 154, "", nullptr, false},
    {"hcrunllgla", 154, "", nullptr, false},
    {"hcrunlla", 0, "D LA E LA F LA", nullptr, false},
    {"phcla", 0, "D LA E LA F LA", nullptr, false},
    {"hcrunllg", 155, "", nullptr, false},
    {"phclg", 155, "", nullptr, false},
    {"crunllg", 152, "", nullptr, false},
    {"pclg", 152, "", nullptr, false},
    {"crunlblg", 0, "LG B LG E LG F LG", nullptr, false},
    {"pcblg", 0, "LG B LG E LG F LG", nullptr, false},
    {"crunlbrea", 151, "", nullptr, false},
    {"pcbrea", 151, "", nullptr, false},
    {"crunlbbrea", 153, "", nullptr, false},
    {"pcbbrea", 153, "", nullptr, false},
    {"hcrunllabrea", 0, "D LA E LA F LA", nullptr, false},
    {"phclabrea", 0, "D LA E LA F LA", nullptr, false},
    {"pcmb", 0, "LG D LG E B F", nullptr, false},
    {"pcmc", 0, "LG D LG E C F", nullptr, false},
    {"pcmd", 0, "LG B LG E D F", nullptr, false},
    {"ptriplg", 0, "HG LG D LG D", nullptr, false},
    {"pttriplg", 0, "HA LG D LG D", nullptr, false},
    {"phtriplg", 0, "LG D LG D", nullptr, false},
    {"ptripla", 0, "HG LA LG LA LG", nullptr, false},
    {"pttripla", 0, "HA LA LG LA LG", nullptr, false},
    {"phtripla", 0, "LA LG LA LG", nullptr, false},
    {"ptripb", 0, "HG B LG B LG", nullptr, false},
    {"pttripb", 0, "HA B LG B LG", nullptr, false},
    {"phtripb", 0, "B LG B LG", nullptr, false},
    {"ptripc", 0, "HG C LG C LG", nullptr, false},
    {"pttripc", 0, "HA C LG C LG", nullptr, false},
    {"phtripc", 0, "C LG C LG", nullptr, false},
    {"echolg", 0, "LG", nullptr, false},
    {"echola", 0, "LA", nullptr, false},
    {"echob", 0, "B", nullptr, false},
    {"echoc", 0, "C", nullptr, false},
    {"echod", 0, "D", nullptr, false},
    {"echoe", 0, "E", nullptr, false},
    {"echof", 0, "F", nullptr, false},
    {"echohg", 0, "HG", nullptr, false},
    {"echoha", 0, "HA", nullptr, false},
    {"hvthrd", 0, "LG D LG C", nullptr, false},
    {"hhvthrd", 0, "D LG C", nullptr, false},
    {"tbr", 0, "HA LA LG LA LG", nullptr, false},
    {"gstla", 0, "HG LA LG", nullptr, false},
    {"gstf", 0, "HG F E", nullptr, false},
    {"tstla", 0, "HA LA LG", nullptr, false},
    {"tste", 0, "HA E LA", nullptr, false},
    {"tstf", 0, "HA F E", nullptr, false},
    {"tsthg", 0, "HA HG F", nullptr, false},
    {"hste", 0, "E LA", nullptr, false},
    {"hstf", 0, "F E", nullptr, false},
    {"hsthg", 0, "HG F", nullptr, false},
    // Catches: a G or thumb gracenote onto the note named, then the grip,
    // Low G, D, Low G (B in the place of D in the "db" forms; on F the grip
    // is struck with F).
    {"ggrpla", 0, "HG LA LG D LG", nullptr, false},
    {"ggrpb", 0, "HG B LG D LG", nullptr, false},
    {"ggrpc", 0, "HG C LG D LG", nullptr, false},
    {"ggrpd", 0, "HG D LG D LG", nullptr, false},
    {"ggrpdb", 0, "HG D LG B LG", nullptr, false},
    {"ggrpe", 0, "HG E LG D LG", nullptr, false},
    {"ggrpf", 0, "HG F LG F LG", nullptr, false},
    {"tgrpla", 0, "HA LA LG D LG", nullptr, false},
    {"tgrpb", 162, "", nullptr, false},
    {"tgrpc", 163, "", nullptr, false},
    {"tgrpd", 0, "HA D LG D LG", nullptr, false},
    {"tgrpdb", 0, "HA D LG B LG", nullptr, false},
    {"tgrpe", 0, "HA E LG D LG", nullptr, false},
    {"tgrpf", 0, "HA F LG F LG", nullptr, false},
    {"tgrphg", 0, "HA HG LG D LG", nullptr, false},
    {"hgrp", 0, "D LG", nullptr, false},
    {"hgrpla", 0, "LA LG D LG", nullptr, false},
    {"hgrpb", 147, "", nullptr, false},
    {"hgrpc", 146, "", nullptr, false},
    {"hgrpd", 0, "D LG D LG", nullptr, false},
    {"hgrpdb", 0, "D LG B LG", nullptr, false},
    {"hgrpe", 0, "E LG D LG", nullptr, false},
    {"hgrpf", 0, "F LG F LG", nullptr, false},
    {"hgrphg", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"hgrpha", 161, "", nullptr, false},
    // The pele on Low A is shaken with E, as on B, C and D.
    {"pella", 0, "HG LA E LA LG", nullptr, false},
    {"tpella", 0, "HA LA E LA LG", nullptr, false},
    {"hpella", 0, "LA E LA LG", nullptr, false},
    {"pelf", 0, "HG F HG F E", nullptr, false},
    {"tpelf", 0, "HA F HG F E", nullptr, false},
    {"hpelf", 0, "F HG F E", nullptr, false},
    {"tpelhg", 0, "HA HG HA HG F", nullptr, false},
    {"hpelhg", 0, "HG HA HG F", nullptr, false},
    {"lhpeld", 0, "D E D C", nullptr, false},
    {"dbstf", 164, "", nullptr, false},
    {"dbsthg", 165, "", nullptr, false},
    {"st2la", 0, "LG LA LG", nullptr, false},
    {"gst2la", 0, "HG LA LG LA LG", nullptr, false},
    {"tst2la", 0, "HA LA LG LA LG", nullptr, false},
    {"hst2la", 0, "LA LG LA LG", nullptr, false},
    {"st2b", 0, "LG B LG", nullptr, false},
    {"gst2b", 0, "HG B LG B LG", nullptr, false},
    {"tst2b", 0, "HA B LG B LG", nullptr, false},
    {"hst2b", 0, "B LG B LG", nullptr, false},
    {"st2c", 0, "LG C LG", nullptr, false},
    {"gst2c", 0, "HG C LG C LG", nullptr, false},
    {"tst2c", 0, "HA C LG C LG", nullptr, false},
    {"hst2c", 0, "C LG C LG", nullptr, false},
    {"st2d", 0, "LG D LG", nullptr, false},
    {"gst2d", 0, "HG D LG D LG", nullptr, false},
    {"tst2d", 0, "HA D LG D LG", nullptr, false},
    {"hst2d", 0, "D LG D LG", nullptr, false},
    {"st2e", 0, "LA E LA", nullptr, false},
    {"gst2e", 0, "HG E LA E LA", nullptr, false},
    {"tst2e", 0, "HA E LA E LA", nullptr, false},
    {"hst2e", 0, "E LA E LA", nullptr, false},
    {"st2f", 164, "", nullptr, false},
    {"gst2f", 0, "HG F E F E", nullptr, false},
    {"tst2f", 0, "HA F E F E", nullptr, false},
    {"hst2f", 0, "F E F E", nullptr, false},
    {"st2hg", 165, "", nullptr, false},
    {"tst2hg", 0, "HA HG F HG F", nullptr, false},
    {"hst2hg", 0, "HG F HG F", nullptr, false},
    {"st2ha", 0, "HG HA HG", nullptr, false},
    {"hst2ha", 0, "HA HG HA HG", nullptr, false},
    {"lst2d", 0, "C D C", nullptr, false},
    {"lgst2d", 0, "HG D C D C", nullptr, false},
    {"ltst2d", 0, "HA D C D C", nullptr, false},
    {"lhst2d", 0, "D C D C", nullptr, false},
    {"st3la", 0, "LG LA LG LA LG", nullptr, false},
    {"gst3la", 0, "HG LA LG LA LG LA LG", nullptr, false},
    {"tst3la", 0, "HA LA LG LA LG LA LG", nullptr, false},
    {"hst3la", 0, "LA LG LA LG LA LG", nullptr, false},
    {"st3b", 0, "LG B LG B LG", nullptr, false},
    {"gst3b", 0, "HG B LG B LG B LG", nullptr, false},
    {"tst3b", 0, "HA B LG B LG B LG", nullptr, false},
    {"hst3b", 0, "B LG B LG B LG", nullptr, false},
    {"st3c", 0, "LG C LG C LG", nullptr, false},
    {"gst3c", 0, "HG C LG C LG C LG", nullptr, false},
    {"tst3c", 0, "HA C LG C LG C LG", nullptr, false},
    {"hst3c", 0, "C LG C LG C LG", nullptr, false},
    {"st3d", 0, "LG D LG D LG", nullptr, false},
    {"gst3d", 0, "HG D LG D LG D LG", nullptr, false},
    {"tst3d", 0, "HA D LG D LG D LG", nullptr, false},
    {"hst3d", 0, "D LG D LG D LG", nullptr, false},
    {"st3e", 0, "LA E LA E LA", nullptr, false},
    {"gst3e", 0, "HG E LA E LA E LA", nullptr, false},
    {"tst3e", 0, "HA E LA E LA E LA", nullptr, false},
    {"hst3e", 0, "E LA E LA E LA", nullptr, false},
    {"st3f", 0, "E F E F E", nullptr, false},
    {"gst3f", 0, "HG F E F E F E", nullptr, false},
    {"tst3f", 0, "HA F E F E F E", nullptr, false},
    {"hst3f", 0, "F E F E F E", nullptr, false},
    {"st3hg", 0, "F HG F HG F", nullptr, false},
    {"tst3hg", 0, "HA HG F HG F HG F", nullptr, false},
    {"hst3hg", 0, "HG F HG F HG F", nullptr, false},
    {"st3ha", 0, "HG HA HG HA HG", nullptr, false},
    {"hst3ha", 0, "HA HG HA HG HA HG", nullptr, false},
    {"lst3d", 0, "C D C D C", nullptr, false},
    {"lgst3d", 0, "HG D C D C D C", nullptr, false},
    {"ltst3d", 0, "HA D C D C D C", nullptr, false},
    {"lhst3d", 0, "D C D C D C", nullptr, false},

};
// The number of further-movement tokens. The constructor's second loop, IsFurtherMovement and the
// rows of kPitches all span exactly this many, which keeps the three in step.
constexpr int kFurtherMovementCount = int(std::size(kFurtherMovements));

// The pitch of a pitch name (19 Low G ... 27 High A); 0 for none.
int PitchOfName(const QByteArray& name)
{
    // Index i of this list is the pitch 19 + i, so "LG" gives 19, "F" gives 25 and "HA" gives 27.
    static const char* const kNames[] = {"LG", "LA", "B", "C", "D", "E", "F", "HG", "HA"};
    for (int i = 0; i < 9; ++i) {
        // The comparison is exact and case-sensitive, so "lg", "G" or an empty name matches
        // nothing and falls through to 0.
        if (name == kNames[i])
            return 19 + i;
    }
    return 0;
}

}  // namespace

// The table is a function-local static. It is built on the first call, and C++ runs that
// initialization only once, even when several threads make the first call together; every later
// call returns the same object.
const BwwKeywordTable& BwwKeywordTable::Shared()
{
    // Constructing the table runs every Insert of both arrays.
    static const BwwKeywordTable table;
    return table;
}

// Keywords go in first and further movements after, both in array order. Because Insert overwrites
// a spelling's hash value, the last row with a given spelling is the one Lookup finds, so a
// further movement would shadow a kKeywords row spelled the same.
BwwKeywordTable::BwwKeywordTable()
{
    // Each kKeywords row keeps the token written in it, whether a BwwToken constant, a constant
    // plus an offset, or a plain number.
    for (const KeywordRow& row : kKeywords)
        Insert(QByteArray(row.keyword), row.token);
    // Row i's token is computed from its index here. That is why FurtherMovementOf and
    // GracenotePitches can index their arrays with the token minus kFirstFurtherMovement.
    for (int i = 0; i < kFurtherMovementCount; ++i)
        Insert(QByteArray(kFurtherMovements[i].keyword), BwwToken::kFirstFurtherMovement + i);
}

// Appends the lexeme's bytes and a null after the last stored text, gives them the next entry
// number, and makes that entry the lexeme's latest in the hash.
int BwwKeywordTable::Insert(const QByteArray& lexeme, int token)
{
    const int length = int(lexeme.size());
    // The text starts at lastchar + 1 and its null lands at lastchar + 1 + length, which must stay
    // below kLexemeSize. For example, with lastchar 8186 a four-byte keyword fills 8187 to 8190
    // and puts its null at 8191. Entries run from 1 to kSymbolTableSize - 1, so 0 can mean "none".
    // When either limit is reached, nothing is stored and 0 is returned.
    if (lastentry + 1 >= kSymbolTableSize || lastchar + 1 + length >= kLexemeSize)
        return 0;
    // Pre-incrementing from 0 means entry 0 is never filled, which Lookup and KeywordToken rely
    // on.
    ++lastentry;
    symtable[lastentry].token = token;
    symtable[lastentry].lexeme = lastchar + 1;
    std::copy(lexeme.begin(), lexeme.end(), lexemes.begin() + lastchar + 1);
    // Trace of the first row "ag": lastentry goes from 0 to 1, its offset is lastchar + 1 = 0, the
    // bytes fill lexemes[0..1], lastchar becomes -1 + 2 + 1 = 2, and lexemes[2] receives the null.
    // The next row "bg" then starts at offset 3.
    lastchar += length + 1;
    lexemes[lastchar] = '\0';
    // The key is rebuilt from the stored null-terminated text, so any bytes after an embedded null
    // would not be part of it, which matches how Lookup cuts its argument. QHash::insert replaces
    // the value of a key already present, making this entry the latest for its spelling.
    lexemeEntries.insert(QByteArray(&lexemes[symtable[lastentry].lexeme]), lastentry);
    return lastentry;
}

int BwwKeywordTable::Lookup(const QByteArray& lexeme) const
{
    // The latest entry of the text up to its first null, as a scan of the
    // table from its last entry finds it; every word of a file is looked up,
    // in place.
    const char* text = lexeme.constData();
    // qstrnlen counts bytes up to the first null but never beyond the array's size, so a buffer
    // holding "tar\0x" is looked up as "tar". fromRawData wraps those bytes without copying them,
    // and value() with a default of 0 answers 0 for any text never inserted, a number no real
    // entry holds.
    return lexemeEntries.value(QByteArray::fromRawData(text, qsizetype(qstrnlen(text, size_t(lexeme.size())))), 0);
}

int BwwKeywordTable::KeywordToken(const QByteArray& keyword) const
{
    // An unknown keyword gives entry 0.
    const int entry = Lookup(keyword);
    // Entry 0 is mapped to kNone rather than reading symtable[0], whose token is the default 0.
    return entry != 0 ? TokenAt(entry) : BwwToken::kNone;
}

bool BwwKeywordTable::IsFurtherMovement(int token)
{
    // With N rows, this is true for exactly the tokens the constructor assigned, from
    // kFirstFurtherMovement to kFirstFurtherMovement + N - 1.
    return token >= BwwToken::kFirstFurtherMovement && token < BwwToken::kFirstFurtherMovement + kFurtherMovementCount;
}

const BwwKeywordTable::FurtherMovement& BwwKeywordTable::FurtherMovementOf(int token)
{
    // There is no range check: the caller must first pass the token through IsFurtherMovement, or
    // the index falls outside the array.
    return kFurtherMovements[token - BwwToken::kFirstFurtherMovement];
}

// Returns the pitch list of one further movement. The lists of all rows are built together on the
// first call, each by splitting the row's gracenote string at spaces and mapping every name with
// PitchOfName.
const std::vector<int>& BwwKeywordTable::GracenotePitches(int token)
{
    // Read from the rows once for every import.
    static const std::vector<std::vector<int>> kPitches = [] {
        std::vector<std::vector<int>> rows;
        for (const FurtherMovement& movement : kFurtherMovements) {
            // A list is added for every row, even one with no gracenotes, so list i stays aligned
            // with token kFirstFurtherMovement + i.
            std::vector<int>& pitches = rows.emplace_back();
            // For example, "HG F" of "cadgf" gives {26, 25}, and "LA LG D LG" of "enbain" gives
            // {20, 19, 23, 19}. An empty string, as in the rows with a legacy typeId, splits into
            // one empty name and so gives {0}.
            for (const QByteArray& name : QByteArray(movement.gracenotes).split(' '))
                pitches.push_back(PitchOfName(name));
        }
        return rows;
    }();
    // Same precondition as FurtherMovementOf. The reference stays valid for the life of the
    // program, since kPitches is never changed after it is built.
    return kPitches[size_t(token - BwwToken::kFirstFurtherMovement)];
}
