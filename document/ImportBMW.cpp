#include "document/ImportBMW.h"

#include "document/PipeDoc.h"
#include "platform/Ui.h"
#include "platform/Windows1252.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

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
    {"ag", CImportBMW::kFirstGracenote + 1},
    {"bg", CImportBMW::kFirstGracenote + 2},
    {"cg", CImportBMW::kFirstGracenote + 3},
    {"dg", CImportBMW::kFirstGracenote + 4},
    {"eg", CImportBMW::kFirstGracenote + 5},
    {"fg", CImportBMW::kFirstGracenote + 6},
    {"gg", CImportBMW::kFirstGracenote + 7},
    {"tg", CImportBMW::kFirstGracenote + 8},
    {"strlg", CImportBMW::kFirstGracenote + 0},
    {"strla", CImportBMW::kFirstGracenote + 1},
    {"strb", CImportBMW::kFirstGracenote + 2},
    {"strc", CImportBMW::kFirstGracenote + 3},
    {"strd", CImportBMW::kFirstGracenote + 4},
    {"stre", CImportBMW::kFirstGracenote + 5},
    {"strf", CImportBMW::kFirstGracenote + 6},
    {"strhg", CImportBMW::kFirstGracenote + 7},
    {"strha", CImportBMW::kFirstGracenote + 8},
    // Double gracenotes: the first letter is the first gracenote (d D, e E, f F,
    // g High G, t High A), the rest the second, always lower.
    {"dlg", CImportBMW::kFirstDoubleGracenote + 40},
    {"dla", CImportBMW::kFirstDoubleGracenote + 41},
    {"db", CImportBMW::kFirstDoubleGracenote + 42},
    {"dc", CImportBMW::kFirstDoubleGracenote + 43},
    {"elg", CImportBMW::kFirstDoubleGracenote + 50},
    {"ela", CImportBMW::kFirstDoubleGracenote + 51},
    {"eb", CImportBMW::kFirstDoubleGracenote + 52},
    {"ec", CImportBMW::kFirstDoubleGracenote + 53},
    {"ed", CImportBMW::kFirstDoubleGracenote + 54},
    {"flg", CImportBMW::kFirstDoubleGracenote + 60},
    {"fla", CImportBMW::kFirstDoubleGracenote + 61},
    {"fb", CImportBMW::kFirstDoubleGracenote + 62},
    {"fc", CImportBMW::kFirstDoubleGracenote + 63},
    {"fd", CImportBMW::kFirstDoubleGracenote + 64},
    {"fe", CImportBMW::kFirstDoubleGracenote + 65},
    {"glg", CImportBMW::kFirstDoubleGracenote + 70},
    {"gla", CImportBMW::kFirstDoubleGracenote + 71},
    {"gb", CImportBMW::kFirstDoubleGracenote + 72},
    {"gc", CImportBMW::kFirstDoubleGracenote + 73},
    {"gd", CImportBMW::kFirstDoubleGracenote + 74},
    {"ge", CImportBMW::kFirstDoubleGracenote + 75},
    {"gf", CImportBMW::kFirstDoubleGracenote + 76},
    {"tlg", CImportBMW::kFirstDoubleGracenote + 80},
    {"tla", CImportBMW::kFirstDoubleGracenote + 81},
    {"tb", CImportBMW::kFirstDoubleGracenote + 82},
    {"tc", CImportBMW::kFirstDoubleGracenote + 83},
    {"td", CImportBMW::kFirstDoubleGracenote + 84},
    {"te", CImportBMW::kFirstDoubleGracenote + 85},
    {"tf", CImportBMW::kFirstDoubleGracenote + 86},
    {"thg", CImportBMW::kFirstDoubleGracenote + 87},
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
    // Thumb grips with a D gracenote.
    {"tgrpla", 161},
    {"tgrpb", 161},
    {"tgrpc", 161},
    {"tgrpe", 161},
    {"tgrpf", 161},
    {"tgrphg", 161},
    // Piobaireachd movements.
    {"embari", 138},
    {"endari", 139},
    {"dare", 140},
    {"chedari", 141},
    {"darodo", 145},
    {"hiharin", 148},
    // Marks the score cannot hold: named in the message of what was left out.
    {"segno", CImportBMW::kLeftOutMark},
    {"dalsegno", CImportBMW::kLeftOutMark},
    {"fine", CImportBMW::kLeftOutMark},
    {"dacapoalfine", CImportBMW::kLeftOutMark},
    {"coda", CImportBMW::kLeftOutMark},
    {"dacapoalcoda", CImportBMW::kLeftOutMark},
    {"codasection", CImportBMW::kLeftOutMark},
    // Layout only: no music.
    {"space", CImportBMW::kLayoutOnly},
    {"sharpf", CImportBMW::kKeySharp},
    {"sharpc", CImportBMW::kKeySharp},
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

// The further embellishments, above all of piobaireachd: each becomes the
// movement of its legacy id, else the movement definition it names, else
// its own gracenotes as a piper plays them (LG LA B C D E F HG HA). The
// prefixes follow the file's own spelling: g a G gracenote, t a thumb
// gracenote, h half (without the high gracenote), p the piobaireachd form.
struct FurtherMovement {
    const char* keyword;
    int typeId;              // a movement of the legacy types; 0: none
    const char* gracenotes;  // when it has no legacy id
    const char* movement;    // a definition without a legacy id that plays them, or null
    bool fermata;            // the symbol also holds a fermata, which the score cannot
};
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
    {"ggrpla", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"ggrpb", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"ggrpc", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"ggrpd", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"ggrpe", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"ggrpf", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"ggrpdb", 0, "HG LG B LG", nullptr, false},
    {"tgrpd", 161, "", nullptr, false},
    {"tgrpdb", 0, "HA LG B LG", nullptr, false},
    {"hgrp", 0, "D LG", nullptr, false},
    {"hgrpla", 0, "LA LG D LG", nullptr, false},
    {"hgrpb", 147, "", nullptr, false},
    {"hgrpc", 146, "", nullptr, false},
    {"hgrpd", 0, "D LG D LG", nullptr, false},
    {"hgrpdb", 0, "D LG B LG", nullptr, false},
    {"hgrpe", 0, "E LG D LG", nullptr, false},
    {"hgrpf", 0, "F LG D LG", nullptr, false},
    {"hgrphg", 0, "HG LG D LG", "Piobaireachd\\Grip with G gracenote", false},
    {"hgrpha", 161, "", nullptr, false},
    {"pella", 0, "HG LA D LA LG", nullptr, false},
    {"tpella", 0, "HA LA D LA LG", nullptr, false},
    {"hpella", 0, "LA D LA LG", nullptr, false},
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
constexpr int kFurtherMovementCount = int(std::size(kFurtherMovements));

// The pitch of a pitch name (19 Low G ... 27 High A); 0 for none.
int PitchOfName(const QByteArray& name)
{
    static const char* const kNames[] = {"LG", "LA", "B", "C", "D", "E", "F", "HG", "HA"};
    for (int i = 0; i < 9; ++i) {
        if (name == kNames[i])
            return 19 + i;
    }
    return 0;
}

// The pitches of a further movement's gracenotes in the order played, read
// from its row once for every import.
const std::vector<int>& GracenotePitches(int row)
{
    static const std::vector<std::vector<int>> kPitches = [] {
        std::vector<std::vector<int>> rows;
        for (const FurtherMovement& movement : kFurtherMovements) {
            std::vector<int>& pitches = rows.emplace_back();
            for (const QByteArray& name : QByteArray(movement.gracenotes).split(' '))
                pitches.push_back(PitchOfName(name));
        }
        return rows;
    }();
    return kPitches[size_t(row)];
}

// A lexeme read in place: a copy only where it is kept.
QByteArray Owned(const QByteArray& lexeme)
{
    return QByteArray(lexeme.constData(), lexeme.size());
}

bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsLineEnd(int c)
{
    return c == '\r' || c == '\n' || c == -1;
}

// A note value written with more digits than any real value saturates here.
constexpr int kLargestValue = 1000000;

constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

CImportBMW::CImportBMW(QIODevice* file_, CPipeDoc* document_) : file(file_), document(document_)
{
    // Every file is read against the same keywords and nothing is added to
    // them while reading: start from the table built once.
    const CImportBMW& keywords = Keywords();
    lexemes = keywords.lexemes;
    symtable = keywords.symtable;
    lastchar = keywords.lastchar;
    lastentry = keywords.lastentry;
    lexemeEntries = keywords.lexemeEntries;
}

CImportBMW::CImportBMW(KeywordsOnly)
{
    InsertKeywords();
}

const CImportBMW& CImportBMW::Keywords()
{
    static const CImportBMW keywords{KeywordsOnly{}};
    return keywords;
}

CImportBMW::~CImportBMW() = default;

void CImportBMW::InsertKeywords()
{
    for (const KeywordRow& row : kKeywords)
        Insert(QByteArray(row.keyword), row.token);
    for (int i = 0; i < kFurtherMovementCount; ++i)
        Insert(QByteArray(kFurtherMovements[i].keyword), kFirstFurtherMovement + i);
}

int CImportBMW::CodeForValue(int value, bool beamed)
{
    switch (value) {
    case 1: return 0;
    case 2: return 1;
    case 4: return beamed ? 1 : 2;
    case 8: return beamed ? 2 : 3;
    case 16: return beamed ? 3 : 4;
    case 32: return 4;
    default: return 2;
    }
}

// ---------------------------------------------------------------- characters

int CImportBMW::GetChar()
{
    if (pushedBack != -2) {
        const int c = pushedBack;
        pushedBack = -2;
        if (c == '\n')
            ++fileLine;
        return c;
    }
    if (inPos >= inBuffer.size()) {
        if (atEnd || !file)
            return -1;
        // What is left of a file, up to a chunk: a tune is read in one
        // piece, into a buffer no larger than it.
        qint64 want = kReadChunk;
        if (!file->isSequential())
            want = std::min(want, file->bytesAvailable());
        inBuffer.resize(qsizetype(std::max<qint64>(want, 0)));
        const qint64 got = want > 0 ? file->read(inBuffer.data(), want) : 0;
        inBuffer.resize(qsizetype(std::max<qint64>(got, 0)));
        inPos = 0;
        if (inBuffer.isEmpty()) {
            atEnd = true;
            return -1;
        }
    }
    const int c = static_cast<unsigned char>(inBuffer[inPos++]);
    if (c == '\n')
        ++fileLine;
    return c;
}

void CImportBMW::UngetChar(int c)
{
    pushedBack = c;
    if (c == '\n')
        --fileLine;
}

QString CImportBMW::LexemeExcerpt() const
{
    constexpr int kShown = 24;
    const QByteArray text(lexbuf.data());
    return DecodeWindows1252(text.left(kShown)) + (text.size() > kShown ? QStringLiteral("...") : QString());
}

QByteArray CImportBMW::Lexeme() const
{
    return QByteArray::fromRawData(lexbuf.data(), qsizetype(std::strlen(lexbuf.data())));
}

bool CImportBMW::AppendLexeme(int c, const char* kind)
{
    const auto n = std::strlen(lexbuf.data());
    if (n + 1 >= lexbuf.size()) {
        Stop(QStringLiteral("the %1 \"%2\" is longer than %3 characters, longer than any in a tune")
                 .arg(QLatin1String(kind), LexemeExcerpt())
                 .arg(kLexBufferSize - 1));
        return false;
    }
    lexbuf[n] = char(c);
    lexbuf[n + 1] = '\0';
    return true;
}

// ---------------------------------------------------------------- lexer

int CImportBMW::Lexan()
{
    unknownSymbol.clear();
    for (;;) {
        if (stopped)
            return kDone;
        const int c = GetChar();
        if (c == -1)
            return kDone;
        if (c == ' ' || c == '\t')
            continue;
        switch (c) {
        case '&':
            ++lineNumber;
            return kStaveLine;
        case '_': {
            const int d = GetChar();
            if (d == '\'')
                return kEndingEnd;
            UngetChar(d);
            return kNone;
        }
        case '^': {
            const int d = GetChar();
            if (d == '3') {
                // "^3" with the letters after it: "^3s" opens a triplet, any
                // other form ("^3e", or the old "^3<pitch>") closes one.
                QByteArray letters;
                int e = GetChar();
                while (IsLetter(e) && letters.size() < 2) {
                    letters += char(e);
                    e = GetChar();
                }
                UngetChar(e);
                return letters == "s" ? kTripletStart : kTriplet;
            }
            if (d == 't') {
                const int e = GetChar();
                if (e == 's')
                    return kTieStart;
                if (e == 'e')
                    return kTieEnd;  // ends an open ^ts, else the old tie on E
                if (e == 'b' || e == 'c' || e == 'd' || e == 'f')
                    return kTie;
                if (e == 'h' || e == 'l') {
                    const int f = GetChar();
                    if (f == 'a' || f == 'g')
                        return kTie;
                    UngetChar(f);
                    return kNone;
                }
                UngetChar(e);
                return kNone;
            }
            // Another mark ("^2s", "^43e", ...): read whole, reported as left out.
            QByteArray text("^");
            int e = d;
            while ((IsLetter(e) || IsDigit(e)) && text.size() < kLexBufferSize - 1) {
                text += char(e);
                e = GetChar();
            }
            UngetChar(e);
            if (text.size() > 1)
                unknownSymbol = text;
            return kNone;
        }
        case 'I': {
            const int d = GetChar();
            if (d != '!')
                continue;  // both skipped
            const int e = GetChar();
            if (e == '\'') {
                const int f = GetChar();
                if (f == '\'')
                    return kStartRepeat;
                UngetChar(f);
                return kNone;
            }
            UngetChar(e);
            return kStartBar;
        }
        case '!': {
            const int d = GetChar();
            if (d == 'I')
                return kEndBar;
            if (d == 't')
                return kLineEnd;
            UngetChar(d);
            return kBarLine;
        }
        case '\'': {
            const int d = GetChar();
            if (IsDigit(d)) {
                if (d != '1' && d != '2') {
                    UngetChar(d);  // the quote is dropped
                    continue;
                }
                // '22, '23 ... and '224: the times a second time is played.
                tokenval = 0;
                const int e = GetChar();
                if (IsDigit(e)) {
                    tokenval = e - '0';
                    const int f = GetChar();
                    if (IsDigit(f))
                        tokenval = tokenval * 10 + (f - '0');
                    else
                        UngetChar(f);
                } else {
                    UngetChar(e);
                }
                return d == '1' ? kFirstEnding : kSecondEnding;
            }
            if (d == '\'') {
                int e = GetChar();
                if (e == '!') {
                    const int f = GetChar();
                    if (f == 'I')
                        return kEndRepeat;
                    UngetChar(f);
                    return kNone;
                }
                if (IsLetter(e)) {
                    // A double dot: not read.
                    QByteArray word("''");
                    while (IsLetter(e) && word.size() < 8) {
                        word += char(e);
                        e = GetChar();
                    }
                    unknownSymbol = word;
                }
                UngetChar(e);
                return kNone;
            }
            if (IsLetter(d)) {
                // A dot ('b, 'hg, ...) or a time-line word ('intro, 'bis).
                QByteArray word(1, char(d));
                int e = GetChar();
                while (IsLetter(e) && word.size() < kLexBufferSize - 2) {
                    word += char(e);
                    e = GetChar();
                }
                if (e != -1)
                    UngetChar(e);
                static const char* const kDots[] = {"lg", "la", "b", "c", "d", "e", "f", "hg", "ha"};
                for (int i = 0; i < 9; ++i) {
                    if (word == kDots[i])
                        return kFirstDot + i;
                }
                unknownSymbol = "'" + word;
                return kNone;
            }
            if (d == -1)
                continue;
            UngetChar(d);
            return kNone;
        }
        case '"':
            return LexQuotedString();
        default:
            if (IsDigit(c))
                return LexDigits(c);
            if (IsLetter(c))
                return LexWord(c);
            tokenval = -1;
            continue;
        }
    }
}

int CImportBMW::LexQuotedString()
{
    headerTag = 'X';
    formatList.clear();
    lexbuf[0] = '\0';
    int length = 0;
    int c = GetChar();
    while (c != '"' && !IsLineEnd(c)) {
        // A longer text keeps its first 127 characters; the rest of the
        // string is passed over so that the file stays in step.
        if (length < kLexBufferSize - 1) {
            lexbuf[length++] = char(c);
            lexbuf[length] = '\0';
        }
        c = GetChar();
    }
    if (c != '"') {
        UngetChar(c);
        return kString;
    }
    // The text's format list after it, "(" with the tag letter and up to
    // ")", belongs to the string; music after a plain string is kept.
    c = GetChar();
    while (c == ' ' || c == '\t' || c == ',')
        c = GetChar();
    if (c == '(') {
        c = GetChar();
        if (c == 'T' || c == 'M' || c == 'Y')
            headerTag = char(c);
        while (!IsLineEnd(c) && c != ')') {
            if (formatList.size() < kLexBufferSize)
                formatList += char(c);
            c = GetChar();
        }
        if (c == ')')
            return kString;
    }
    UngetChar(c);
    return kString;
}

int CImportBMW::LexDigits(int first)
{
    lexbuf[0] = '\0';
    int c = first;
    while (IsDigit(c) || c == '_') {
        if (!AppendLexeme(c, "number"))
            return kDone;
        c = GetChar();
    }
    UngetChar(c);
    const int entry = Lookup(Lexeme());
    return entry != 0 ? symtable[entry].token : kNumber;
}

int CImportBMW::LexWord(int first)
{
    lexbuf[0] = '\0';
    int c = first;
    bool endsInUnderscore = false;
    for (;;) {
        if (!AppendLexeme(c, "word"))
            return kDone;
        if (c == '_') {
            endsInUnderscore = true;
            break;
        }
        c = GetChar();
        if (!IsLetter(c) && !IsDigit(c) && c != '_')
            break;
    }
    const QByteArray text = Lexeme();

    if (text == "C_") {
        const int d = GetChar();
        UngetChar(d);
        if (!IsDigit(d))
            return kCutTime;
    } else if (text == "C") {
        // c is the character after the text: common time unless a digit.
        UngetChar(c);
        return IsDigit(c) ? kNone : kCommonTime;
    } else if (!endsInUnderscore) {
        UngetChar(c);
    }

    const int entry = Lookup(text);
    if (entry != 0 && symtable[entry].token == kLeftOutMark)
        unknownSymbol = Owned(text);  // named when it is left out
    if (entry == 0) {
        // A symbol this importer does not read; a value written after it
        // ("REST_4") belongs to it.
        unknownSymbol = Owned(text);
        if (endsInUnderscore) {
            int d = GetChar();
            while (IsDigit(d))
                d = GetChar();
            UngetChar(d);
        }
        return kNone;
    }
    if (endsInUnderscore) {
        // A note keyword: its value follows; with none the value stays unset.
        tokenval = -1;
        int d = GetChar();
        if (IsDigit(d)) {
            int value = 0;
            int digits = 0;
            while (IsDigit(d)) {
                if (++digits >= kLexBufferSize) {
                    Stop(QStringLiteral("the note \"%1\" has a value of more than %2 digits, longer than any in a tune")
                             .arg(LexemeExcerpt())
                             .arg(kLexBufferSize - 1));
                    return kDone;
                }
                value = std::min(value * 10 + (d - '0'), kLargestValue);
                d = GetChar();
            }
            tokenval = value;
        }
        UngetChar(d);
    }
    return symtable[entry].token;
}

int CImportBMW::KeywordToken(const QByteArray& keyword) const
{
    const int entry = Lookup(keyword);
    return entry != 0 ? symtable[entry].token : kNone;
}

int CImportBMW::Lookup(const QByteArray& lexeme) const
{
    // The latest entry of the text up to its first null, as a scan of the
    // table from its last entry finds it; every word of a file is looked up,
    // in place.
    const char* text = lexeme.constData();
    return lexemeEntries.value(QByteArray::fromRawData(text, qsizetype(qstrnlen(text, size_t(lexeme.size())))), 0);
}

int CImportBMW::Insert(const QByteArray& lexeme, int token)
{
    const int length = int(lexeme.size());
    if (lastentry + 1 >= kSymbolTableSize) {
        Stop(QStringLiteral("symbol table full"));
        return 0;
    }
    if (lastchar + 1 + length >= kLexemeSize) {
        Stop(QStringLiteral("lexemes array full"));
        return 0;
    }
    ++lastentry;
    symtable[lastentry].token = token;
    symtable[lastentry].lexeme = lastchar + 1;
    std::copy(lexeme.begin(), lexeme.end(), lexemes.begin() + lastchar + 1);
    lastchar += length + 1;
    lexemes[lastchar] = '\0';
    lexemeEntries.insert(QByteArray(&lexemes[symtable[lastentry].lexeme]), lastentry);
    return lastentry;
}

void CImportBMW::Match(int token)
{
    if (lookahead != token) {
        Error(QStringLiteral("token misMatch"));
        return;
    }
    lastMatched = token;
    lookahead = Lexan();
}

QString CImportBMW::MatchString()
{
    const QString text = DecodeWindows1252(QByteArray(lexbuf.data()));
    Match(kString);
    return text;
}

void CImportBMW::Error(const QString& message)
{
    error = 1;
    errorText = QStringLiteral("Error on line %1 of the file: %2.").arg(fileLine).arg(message);
    CPipeDoc::ShowMessage(errorText, false);
}

void CImportBMW::Stop(const QString& message)
{
    Error(message);
    stopped = true;
}

// ---------------------------------------------------------------- parser

void CImportBMW::ResetParseState()
{
    partNumber = 1;
    lineIndex = 1;
    barInLine = 1;
    barIndex = -1;
    symbolIndex = 0;
    barLineCount = 0;
    lineShape = 2;
    hasEndings = 0;
    repeatAtEnd = 0;
    firstEndingOpen = 0;
    secondEndingOpen = 0;
    error = 0;
    stopped = false;
    lineNumber = 0;
    tokenval = -1;
    partsBuilt = 0;
    timeSignatureText.clear();
    pendingTimeSignature.clear();
    pendingRestatement = false;
    leftOut.clear();
    fileTexts.clear();
    waitingTexts.clear();
    partIndex = 0;
    barCounts.fill(0);
    endingCount = 0;
    firstTimeAt = Position{};
    firstTimeEnd = Position{};
    secondTimeAt = Position{};
    secondTimeEnd = Position{};
    pendingStart = 0;
    inBar = false;
}

void CImportBMW::ClearNoteBuffer()
{
    for (auto& bar : noteBuffer)
        bar.fill(SymbolRecord{});
    for (QString& text : barTimeSignatures)
        text.clear();
    barRestatesTimeSignature.fill(false);
    barStarts.fill(0);
    barEnds.fill(0);
    ResetPartMarks();
}

bool CImportBMW::Import()
{
    ResetParseState();
    ClearNoteBuffer();
    // The type sizes a tune's texts have when its file gives none.
    for (CText* text : {&document->titleText, &document->typeText, &document->composerText}) {
        text->faceName = QStringLiteral("Times New Roman");
        text->pointSize = text == &document->titleText ? 16.0 : 12.0;
        text->style = text == &document->titleText ? CText::Bold : 0;
    }
    lookahead = Lexan();

    if (lookahead == kString && headerTag == 'X') {
        // BMW: type, title, composer and one more string, in a row.
        QString* texts[] = {&typeString, &titleString, &composerString};
        for (QString* text : texts) {
            *text = MatchString();
            if (lookahead != kString) {
                Ui::Get().AppMessageBox(QStringLiteral("Invalid BMW file!"), MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
        }
        MatchString();
    } else if (!ReadBwwHeader()) {
        return false;
    }
    if (stopped)
        return false;

    document->titleText.text = titleString;
    document->typeText.text = typeString;
    document->composerText.text = composerString;

    while (lookahead != kDone && !stopped && !error) {
        if (lookahead == kStaveLine) {
            StaveLine();
        } else if (IsMusic(lookahead)) {
            // Music after a line end or a part's end bar line without a
            // new "&" goes on as a stave line of its own.
            NewStaveLine();
        } else if (lookahead == kString) {
            MatchMusicText();
            continue;
        } else {
            if (lookahead == kLeftOutMark)
                LeaveOut(unknownSymbol);  // a mark after a part's end
            lookahead = Lexan();
            continue;
        }
        TimeSignature();
        Bars();
    }
    // The part still open at the end of the file.
    if (!error && !stopped && HasBufferedMusic())
        BuildLine();
    if (error)
        return false;
    // Texts after the last bar stand at it.
    if (!document->bars.empty()) {
        const CBar& last = *document->bars.back();
        for (const FileText& text : fileTexts)
            document->musicTexts.push_back({text.text, last.line, last.barInLine});
        for (const CText& text : waitingTexts)
            document->musicTexts.push_back({text, last.line, last.barInLine});
    }
    // A file of no notes at all builds nothing to show.
    const bool anyNote = std::any_of(document->bars.begin(), document->bars.end(),
                                     [](const auto& bar) { return !bar->notes.empty(); });
    if (partsBuilt == 0 || !anyNote) {
        CPipeDoc::ShowMessage(QStringLiteral("No music was found in the file."), false);
        return false;
    }
    ReportLeftOut();
    return true;
}

bool CImportBMW::ReadBwwHeader()
{
    // The texts tagged T, M and Y, and the tempo, up to the first stave line.
    while (lookahead != kStaveLine && lookahead != kDone && !stopped) {
        if (lookahead == kString) {
            const char tag = headerTag;
            const QByteArray format = formatList;
            const QString text = MatchString();
            QString* target = tag == 'T' ? &titleString : tag == 'M' ? &composerString : tag == 'Y' ? &typeString
                                                                                                    : nullptr;
            CText* look = tag == 'T' ? &document->titleText : tag == 'M' ? &document->composerText
                          : tag == 'Y'                     ? &document->typeText
                                                           : nullptr;
            if (target && !text.contains(QStringLiteral("Converted"))) {
                *target = text;
                ApplyFormat(*look, format);
            } else if (format.startsWith('I')) {
                AddMusicText(text, format);  // a text of the music written before its first line
            }
            continue;
        }
        if (lookahead == kNone && unknownSymbol == "TuneTempo") {
            lookahead = Lexan();
            if (lookahead == kNumber) {
                bool ok = false;
                const int tempo = QByteArray(lexbuf.data()).toInt(&ok);
                if (ok)
                    document->tuneTempo = tempo;
            }
            continue;
        }
        lookahead = Lexan();
    }
    if (lookahead == kDone && !stopped) {
        Ui::Get().AppMessageBox(QStringLiteral("Invalid BWW file!"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CImportBMW::ApplyFormat(CText& text, const QByteArray& list)
{
    // Tag, alignment, two offsets, face, point size, weight, italic, then
    // fields of no use here; any of them may be missing or empty.
    const QList<QByteArray> fields = list.split(',');
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i].trimmed() : QByteArray(); };
    const QByteArray align = field(1);
    if (align == "L" || align == "C" || align == "R")
        text.alignment = align == "L" ? 0 : align == "C" ? 1 : 2;
    if (!field(4).isEmpty())
        text.faceName = DecodeWindows1252(field(4));
    bool ok = false;
    const double size = field(5).toDouble(&ok);
    if (ok && size > 0.0)
        text.pointSize = size;
    const int weight = field(6).toInt(&ok);
    if (ok)
        text.style = weight >= 600 ? text.style | CText::Bold : text.style & ~CText::Bold;
    const int italic = field(7).toInt(&ok);
    if (ok)
        text.style = italic != 0 ? text.style | CText::Italic : text.style & ~CText::Italic;
}

bool CImportBMW::HasBufferedMusic() const
{
    for (int k = 0; k <= barIndex; ++k) {
        if (noteBuffer[size_t(k)][0].code >= 0)
            return true;
    }
    return false;
}

void CImportBMW::MatchMusicText()
{
    const QByteArray format = formatList;
    AddMusicText(MatchString(), format);
}

void CImportBMW::AddMusicText(const QString& words, const QByteArray& format)
{
    const QString text = words.trimmed();
    // A converter's own note is no text of the tune.
    if (text.isEmpty() || text.contains(QStringLiteral("Converted")))
        return;
    CText made;
    made.text = text;
    made.faceName = QStringLiteral("Times New Roman");
    made.pointSize = 10.0;
    made.style = 0;
    made.alignment = 0;
    ApplyFormat(made, format);
    if (inBar)
        fileTexts.push_back({made, partIndex, barCounts[size_t(partIndex)]});
    else
        waitingTexts.push_back(made);
}

void CImportBMW::PlaceMusicTexts(int firstLine)
{
    // The part's bars lie on its stave lines in order, one line of the
    // model each.
    std::vector<int> fileLines;
    for (int k = 0; k <= barIndex; ++k) {
        if (fileLines.empty() || fileLines.back() != barLines[size_t(k)])
            fileLines.push_back(barLines[size_t(k)]);
    }
    for (auto it = fileTexts.begin(); it != fileTexts.end();) {
        const auto at = std::find(fileLines.begin(), fileLines.end(), it->fileLine);
        if (at == fileLines.end()) {
            ++it;
            continue;
        }
        document->musicTexts.push_back({it->text, firstLine + int(at - fileLines.begin()), it->bar});
        it = fileTexts.erase(it);
    }
}

void CImportBMW::LeaveOut(const QByteArray& kind, int count)
{
    leftOut[kind] += count;
}

void CImportBMW::ReportLeftOut()
{
    if (leftOut.isEmpty())
        return;
    // The kinds most often met first.
    std::vector<std::pair<int, QByteArray>> kinds;
    int total = 0;
    for (auto it = leftOut.cbegin(); it != leftOut.cend(); ++it) {
        kinds.emplace_back(it.value(), it.key());
        total += it.value();
    }
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr size_t kShown = 12;
    QStringList named;
    for (size_t i = 0; i < kinds.size() && i < kShown; ++i)
        named << QStringLiteral("%1 (%2)").arg(DecodeWindows1252(kinds[i].second)).arg(kinds[i].first);
    if (kinds.size() > kShown)
        named << QStringLiteral("%1 other kinds").arg(kinds.size() - kShown);
    const QString text = total == 1
        ? QStringLiteral("1 symbol of the file was left out: %1.").arg(named.join(QStringLiteral(", ")))
        : QStringLiteral("%1 symbols of the file were left out: %2.").arg(total).arg(named.join(QStringLiteral(", ")));
    CPipeDoc::ShowMessage(text, false);
}

bool CImportBMW::IsMusic(int token)
{
    // A second time written after the end repeat of its first time belongs
    // to the music too.
    return IsMovement(token) || IsFurtherMovement(token) || (token >= kFirstNote && token <= kLastNote) ||
           (token >= kFirstGracenote && token <= kLastGracenote) ||
           (token >= kFirstDoubleGracenote && token <= kLastDoubleGracenote) || token == kStartBar ||
           token == kStartRepeat || token == kFirstEnding || token == kSecondEnding;
}

void CImportBMW::StaveLine()
{
    Match(kStaveLine);
    NewStaveLine();
}

void CImportBMW::NewStaveLine()
{
    // Every stave line of the file is a line of the score; one without
    // bars (a text or tempo line) takes no line.
    if (partIndex > 0 && barCounts[partIndex] == 0)
        return;
    if (partIndex + 1 >= kLineCount) {
        Stop(QStringLiteral("too many lines of music"));
        return;
    }
    ++partIndex;
}

void CImportBMW::TimeSignature()
{
    static const char* const kCharacters[] = {"!", "+", "\"", "#", "$", "%", ")", "*", "&", "'", "(", ".", "-"};
    if (!IsTimeSignature(lookahead))
        return;
    const int token = lookahead;
    const QString text = QString::fromLatin1(kCharacters[token - kFirstTimeSig]);
    Match(token);
    // The first signature is the tune's; a later different one starts at
    // the bar it stands before.
    if (timeSignatureText.isEmpty()) {
        document->timeSignatureText = text;
    } else if (text != timeSignatureText) {
        if (barIndex >= 0 && symbolIndex == 0)
            barTimeSignatures[size_t(barIndex)] = text;
        else
            pendingTimeSignature = text;
    } else if (barIndex >= 0 && symbolIndex == 0) {
        barRestatesTimeSignature[size_t(barIndex)] = true;
    } else {
        pendingRestatement = true;
    }
    timeSignatureText = text;
}

void CImportBMW::Bars()
{
    while (lookahead != kDone && !stopped) {
        const int barLine = BarLine();
        if (barLine == kEndBar || barLine == kEndRepeat || barLine == kLineEnd)
            return;
        ParseRepeatTiming();
        Bar();
    }
}

int CImportBMW::BarLine()
{
    const int token = lookahead;
    switch (token) {
    case kStartBar:
    case kStartRepeat:
        Match(token);
        pendingStart = token == kStartRepeat ? 12 : 13;
        break;
    case kBarLine:
        if (lastMatched != kStaveLine)  // a bar line right after "&" opens the line
            ++barLineCount;
        Match(token);
        break;
    case kEndBar:
    case kEndRepeat: {
        const int before = lastMatched;
        Match(token);
        if (token == kEndRepeat)
            repeatAtEnd = 1;
        if (barIndex >= 0)
            barEnds[size_t(barIndex)] = token == kEndRepeat ? 2 : 3;
        ++barLineCount;
        // A first time's end mark written just after its end bar line closes it there.
        const bool closedAfter = lookahead == kEndingEnd && FirstTimeOpen();
        if (closedAfter)
            CloseEnding();
        // A first-time ending just closed: the part goes on to its second time.
        const bool firstTimeJustClosed = (before == kEndingEnd || closedAfter) && AwaitsSecondTime();
        if (!firstTimeJustClosed && barLineCount >= 2)
            BuildLine();
        break;
    }
    case kLineEnd: {
        const int before = lastMatched;
        Match(token);
        ++barLineCount;
        if (barLineCount % 2 == 1 && lineShape == 2)
            lineShape = 0;
        // A first-time ending just closed: the part goes on to its second time.
        const bool firstTimeJustClosed = before == kEndingEnd && AwaitsSecondTime();
        if (!firstTimeJustClosed &&
            ((lineShape == 0 && barLineCount >= 9) || (lineShape == 2 && barLineCount >= 8))) {
            repeatAtEnd = 0;
            BuildLine();
        }
        break;
    }
    default:
        break;
    }
    return token;
}

bool CImportBMW::FirstTimeOpen() const
{
    return endingCount < kEndingCount && endings[endingCount].type == 1 && firstEndingOpen != 0;
}

bool CImportBMW::AwaitsSecondTime() const
{
    return endingCount > 0 && endings[endingCount - 1].type == 1 && secondEndingOpen == 0;
}

QString CImportBMW::SecondTimeLabel(int times)
{
    // '22 is the second of two times; '23 ... '29 the second of more, and
    // '224 the second and fourth. A part repeats once in the score, so the
    // times after the second are named as left out.
    QString label = QStringLiteral("2");
    if (times >= 2 && times <= 9)
        label = QStringLiteral("2 of %1").arg(times);
    else if (times >= 20 && times % 10 > 2)
        label = QStringLiteral("2 & %1").arg(times % 10);
    if (label != QLatin1String("2") && label != QLatin1String("2 of 2"))
        LeaveOut("times after the second of '2" + QByteArray::number(times));
    return label;
}

void CImportBMW::ParseRepeatTiming()
{
    if (lookahead != kFirstEnding && lookahead != kSecondEnding)
        return;
    if (endingCount >= kEndingCount) {
        Stop(QStringLiteral("too many repeat endings"));
        return;
    }
    EndingRecord& record = endings[endingCount];
    const bool first = lookahead == kFirstEnding;
    record.type = first ? 1 : 2;
    record.partNumber = partNumber;
    record.partIndex = partIndex;
    (first ? firstEndingOpen : secondEndingOpen) = 1;
    if (!first) {
        const QString label = SecondTimeLabel(tokenval);
        if (secondTimeLabel.isEmpty())
            secondTimeLabel = label;
    }
    // An alternative may also open in the middle of a bar, at the next symbol.
    const Position opens = inBar ? Position{barIndex, symbolIndex} : Position{barIndex + 1, 0};
    Position& at = first ? firstTimeAt : secondTimeAt;
    if (at.bar < 0)
        at = opens;
    Match(lookahead);
}

void CImportBMW::Bar()
{
    if (barIndex + 1 >= kBarsPerPart) {
        Stop(QStringLiteral("too many bars in one part"));
        return;
    }
    ++barIndex;
    symbolIndex = 0;
    ++barCounts[partIndex];
    barTimeSignatures[size_t(barIndex)] = pendingTimeSignature;
    barRestatesTimeSignature[size_t(barIndex)] = std::exchange(pendingRestatement, false);
    barLines[size_t(barIndex)] = partIndex;
    barStarts[size_t(barIndex)] = std::exchange(pendingStart, 0);
    pendingTimeSignature.clear();
    inBar = true;
    for (const CText& text : waitingTexts)
        fileTexts.push_back({text, partIndex, barCounts[size_t(partIndex)]});
    waitingTexts.clear();
    // A bar line right after the one that opened the bar leaves it empty:
    // taken as a symbol it would carry the line end, and the next line's
    // music would run on in this line. A start bar line after notes (a
    // pickup before "I!''") ends the bar too.
    while (lookahead != kDone && lookahead != kBarLine && lookahead != kEndBar && lookahead != kEndRepeat &&
           lookahead != kLineEnd && !((lookahead == kStartBar || lookahead == kStartRepeat) && symbolIndex > 0)) {
        Symbol();
        if (stopped)
            break;
    }
    inBar = false;
}

void CImportBMW::CloseEnding()
{
    // Only an ending that is open and not yet closed is closed.
    if (endingCount < kEndingCount) {
        const int type = endings[endingCount].type;
        if ((firstEndingOpen != 0 && type == 1) || (secondEndingOpen != 0 && type == 2)) {
            // An end mark after the bar line closes the bar before it.
            Position& end = type == 1 ? firstTimeEnd : secondTimeEnd;
            if (end.bar < 0)
                end = inBar ? Position{barIndex, symbolIndex} : Position{barIndex, kSymbolsPerBar};
            ++endingCount;
        }
    }
    Match(kEndingEnd);
}

bool CImportBMW::IsMovement(int token)
{
    return (token >= 40 && token <= 63) || (token >= 80 && token <= 102) || (token >= 104 && token <= 120) ||
           (token >= 133 && token <= 165);
}

bool CImportBMW::IsFurtherMovement(int token)
{
    return token >= kFirstFurtherMovement && token < kFirstFurtherMovement + kFurtherMovementCount;
}

CImportBMW::SymbolRecord* CImportBMW::NextRecord()
{
    if (symbolIndex >= kSymbolsPerBar) {
        Stop(QStringLiteral("too many symbols in one bar"));
        return nullptr;
    }
    SymbolRecord* record = &noteBuffer[barIndex][symbolIndex];
    record->beamed = 0;
    record->beamStart = 0;
    record->joined = 0;
    record->dotted = 0;
    record->further = -1;
    return record;
}

void CImportBMW::NoteMelody()
{
    const Position here{barIndex, symbolIndex};
    if (tieFrom.bar >= 0) {
        tiePairs.push_back({tieFrom, here});
        tieFrom = Position{};
    }
    if (tieStartPending) {
        tieStart = here;
        tieStartPending = false;
    }
    melody.push_back(here);
}

void CImportBMW::Symbol()
{
    const int token = lookahead;
    SymbolRecord* const bar = noteBuffer[barIndex].data();

    if (IsMovement(token)) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        record->code = token;
        record->pitch = CNote::PitchForType(token, 0);
    } else if (IsFurtherMovement(token)) {
        const int index = token - kFirstFurtherMovement;
        const FurtherMovement& row = kFurtherMovements[index];
        if (row.fermata)
            LeaveOut(QByteArrayLiteral("fermata of ") + row.keyword);
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        const std::vector<int>& gracenotes = GracenotePitches(index);
        if (row.typeId != 0) {
            record->code = row.typeId;
            record->pitch = CNote::PitchForType(row.typeId, 0);
        } else if (gracenotes.size() == 1) {
            record->code = 30;
            record->pitch = gracenotes[0];
        } else {
            record->code = CNote::kGracenoteRun;
            record->pitch = gracenotes[0];
            record->further = index;
        }
    } else if (token >= kFirstNote && token <= kLastNote) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        const int index = token - kFirstNote;
        const int form = index % 3;  // 0 plain, 1 right-beamed, 2 left-beamed
        record->pitch = 19 + index / 3;
        record->beamed = form != 0 ? 1 : 0;
        record->beamStart = form == 1 ? 1 : 0;
        record->code = CodeForValue(tokenval, form != 0);
        NoteMelody();
    } else if (token >= kFirstGracenote && token <= kLastGracenote) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        record->code = 30;
        record->pitch = 19 + (token - kFirstGracenote);
    } else if (token >= kFirstDoubleGracenote && token <= kLastDoubleGracenote) {
        // Two single gracenotes, the first buffered here, the second below.
        const int pitches[] = {19 + (token - kFirstDoubleGracenote) / 10, 19 + (token - kFirstDoubleGracenote) % 10};
        for (int i = 0; i < 2; ++i) {
            SymbolRecord* record = NextRecord();
            if (!record)
                return;
            record->code = 30;
            record->pitch = pitches[i];
            if (i == 0)
                ++symbolIndex;
        }
    } else {
        switch (token) {
        case kBarLine:
            return;  // the bar ends
        case kFirstEnding:
        case kSecondEnding:
            ParseRepeatTiming();
            return;
        case kEndingEnd:
            CloseEnding();
            return;
        case kTieStart:
            tieStartPending = true;
            break;
        case kTieEnd:
            if (tieStart.bar >= 0 || tieStartPending) {
                // The new form ties the first and last notes between ^ts and ^te.
                if (tieStart.bar >= 0 && !melody.empty() && !(melody.back() == tieStart))
                    tiePairs.push_back({tieStart, melody.back()});
                tieStart = Position{};
                tieStartPending = false;
                break;
            }
            [[fallthrough]];  // the old tie on E
        case kTie:
            // The note before the mark in its bar is tied to the next one.
            if (!melody.empty() && melody.back().bar == barIndex)
                tieFrom = melody.back();
            break;
        case kTriplet:
            // The last three notes of the bar.
            if (melody.size() >= 3 && melody[melody.size() - 3].bar == barIndex)
                triplets.push_back({melody[melody.size() - 3], melody[melody.size() - 2], melody.back()});
            break;
        case kString:
            MatchMusicText();
            return;
        case kKeySharp:
            // Before the first note of a line it is the key; elsewhere a
            // sharp on a note the chanter plays sharp anyway.
            if (barCounts[size_t(partIndex)] == 1 && symbolIndex == 0)
                document->keySignature = true;
            break;
        case kStartBar:
        case kStartRepeat:
            // Written after the key at a stave's start: the bar opens with it.
            barStarts[size_t(barIndex)] = token == kStartRepeat ? 12 : 13;
            break;
        case kTripletStart:
        case kLayoutOnly:
            break;
        default:
            if (token >= kFirstDot && token <= kLastDot) {
                if (symbolIndex > 0)
                    bar[symbolIndex - 1].dotted = 1;
            } else if (IsTimeSignature(token)) {
                TimeSignature();
                return;
            } else if (!unknownSymbol.isEmpty()) {
                LeaveOut(unknownSymbol);
            }
            break;
        }
        Match(token);
        return;
    }
    ++symbolIndex;
    Match(token);
}

// ---------------------------------------------------------------- parts

void CImportBMW::BuildLine()
{
    const int nBars = barIndex + 1;
    // The first-time ending starts at the first note of the bar it opens; a
    // second time written without a first is an ending of its own.
    const auto opensHere = [nBars](const Position& at) { return at.bar >= 0 && at.bar < nBars; };
    hasEndings = opensHere(firstTimeAt) || opensHere(secondTimeAt) ? 1 : 0;

    auto part = std::make_unique<CPart>();
    part->kind = 2;
    part->noteId = 0;
    part->number = partNumber;
    part->lineShape = 2;
    part->repeatAtEnd = repeatAtEnd;
    if (!secondTimeLabel.isEmpty())
        part->secondLabel = secondTimeLabel;
    part->barCount = nBars;
    part->document = document;
    CPart* const built = part.get();
    document->parts.push_back(std::move(part));

    // One line per stave line of the file, with as many bars as it has.
    std::vector<int> lineBars;
    for (int k = 0; k < nBars; ++k) {
        if (k == 0 || barLines[size_t(k)] != barLines[size_t(k - 1)])
            lineBars.push_back(0);
        ++lineBars.back();
    }
    const int firstLine = document->nextLine;
    document->AddLinesOfBars(lineBars);
    ++partsBuilt;

    for (auto& bar : placed)
        bar.fill(nullptr);
    std::vector<CBar*> targets;
    int line = firstLine;
    int inLine = 1;
    for (int k = 0; k < nBars; ++k) {
        if (k > 0 && barLines[size_t(k)] != barLines[size_t(k - 1)]) {
            ++line;
            inLine = 1;
        }
        targets.push_back(LayOutBar(k, line, inLine++));
    }
    MakeTiesAndTriplets();
    MarkPartBarLines(*built, targets);
    PlaceMusicTexts(firstLine);

    // Ready for the next part.
    ++partNumber;
    lineShape = 2;
    hasEndings = 0;
    repeatAtEnd = 0;
    symbolIndex = 0;
    barIndex = -1;
    barLineCount = 0;
    barInLine = 1;
    firstEndingOpen = 0;
    secondEndingOpen = 0;
    endingCount = 0;
    firstTimeAt = Position{};
    firstTimeEnd = Position{};
    secondTimeAt = Position{};
    secondTimeEnd = Position{};
    secondTimeLabel.clear();
    ClearNoteBuffer();
}

void CImportBMW::MarkPartBarLines(CPart& part, const std::vector<CBar*>& targets)
{
    // Each bar takes the lines written at its start and end; a plain bar
    // line or a line end leaves it plain.
    for (size_t k = 0; k < targets.size(); ++k) {
        if (!targets[k])
            continue;
        if (barStarts[k] != 0)
            targets[k]->startLine = barStarts[k];
        if (barEnds[k] != 0)
            targets[k]->endLine = barEnds[k];
    }
    if (hasEndings != 0)
        MarkEndingNotes(part, targets);
}

CNote* CImportBMW::NoteFrom(const Position& at) const
{
    for (int k = std::max(at.bar, 0); k <= barIndex && k < kBarsPerPart; ++k) {
        for (int slot = k == at.bar ? std::max(at.symbol, 0) : 0; slot < kSymbolsPerBar; ++slot) {
            if (CNote* note = placed[size_t(k)][size_t(slot)])
                return note;
        }
    }
    return nullptr;
}

CNote* CImportBMW::NoteBefore(const Position& at) const
{
    for (int k = std::min(at.bar, kBarsPerPart - 1); k >= 0; --k) {
        for (int slot = k == at.bar ? std::min(at.symbol, kSymbolsPerBar) - 1 : kSymbolsPerBar - 1; slot >= 0; --slot) {
            if (CNote* note = placed[size_t(k)][size_t(slot)])
                return note;
        }
    }
    return nullptr;
}

void CImportBMW::MarkEndingNotes(CPart& part, const std::vector<CBar*>& targets)
{
    // The ending hangs on the first note written after its first-time mark.
    // Each time runs from the first note after its mark to the last note
    // before its end mark, or to the part's end when that mark is missing.
    // Notes are numbered in the order they are written. A second time
    // written alone is played on the repeat only: its ending has no first
    // time and hangs on its own first note.
    const bool firstWritten = firstTimeAt.bar >= 0;
    CNote* first = NoteFrom(firstWritten ? firstTimeAt : secondTimeAt);
    for (size_t k = size_t(std::max(firstTimeAt.bar, 0)); first && k < targets.size() && !part.note; ++k) {
        if (targets[k] && targets[k]->HasNote(first)) {
            part.note = first;
            part.noteBar = targets[k];
            part.noteId = first->id;
        }
    }
    part.hasEndings = part.note ? 2 : 0;
    if (!part.note)
        return;
    const Position partEnd{barIndex, kSymbolsPerBar};
    if (!firstWritten) {
        part.secondNoteId = first->id;
        const CNote* last = NoteBefore(secondTimeEnd.bar >= 0 ? secondTimeEnd : partEnd);
        part.secondLastNoteId = last && last->id >= first->id ? last->id : first->id;
        return;
    }
    const bool hasSecond = secondTimeAt.bar >= 0;
    const Position firstEnd = firstTimeEnd.bar >= 0 ? firstTimeEnd : hasSecond ? secondTimeAt : partEnd;
    if (const CNote* last = NoteBefore(firstEnd); last && last->id >= first->id)
        part.firstLastNoteId = last->id;
    const CNote* second = hasSecond ? NoteFrom(secondTimeAt) : nullptr;
    if (second && second->id > first->id) {
        part.secondNoteId = second->id;
        const CNote* last = NoteBefore(secondTimeEnd.bar >= 0 ? secondTimeEnd : partEnd);
        part.secondLastNoteId = last && last->id >= second->id ? last->id : second->id;
    }
}

void CImportBMW::MakeTiesAndTriplets()
{
    const auto at = [this](const Position& p) -> CNote* {
        return p.bar >= 0 && p.symbol >= 0 ? placed[size_t(p.bar)][size_t(p.symbol)] : nullptr;
    };
    for (const auto& [from, to] : tiePairs) {
        CNote* first = at(from);
        CNote* last = at(to);
        if (!first || !last || first == last)
            continue;
        // In the order written, also across a bar line.
        auto tie = std::make_unique<CTie>();
        tie->kind = CTie::Tie;
        tie->firstId = first->id;
        tie->lastId = last->id;
        tie->middleId = 0;
        document->ties.push_back(std::move(tie));
    }
    for (const auto& three : triplets)
        document->AddTriple(at(three[0]), at(three[1]), at(three[2]));
}

void CImportBMW::ResetPartMarks()
{
    melody.clear();
    tiePairs.clear();
    triplets.clear();
    tieFrom = Position{};
    tieStart = Position{};
    tieStartPending = false;
}

CBar* CImportBMW::LayOutBar(int k, int line, int inLine)
{
    const SymbolRecord* const records = noteBuffer[k].data();
    int n = 0;
    while (n < kSymbolsPerBar && records[n].code >= 0)
        ++n;

    // The first bar of a line is wider by the clef and key.
    const int lead = inLine == 1 ? 600 : 0;
    CBar* target = document->FindBar(line, inLine);
    if (!target) {
        if (n > 0)
            LeaveOut(QByteArrayLiteral("bars without a place in the layout"));
        return nullptr;
    }
    target->timeSignatureText = barTimeSignatures[size_t(k)];
    target->restatesTimeSignature = barRestatesTimeSignature[size_t(k)];
    if (n == 0)
        return target;
    target->notes.reserve(target->notes.size() + size_t(n));
    const int step = (target->width - lead) / (n + 1);
    bool needGroup = true;
    for (int s = 0; s < n; ++s) {
        const SymbolRecord& record = records[s];
        const QPoint point(target->x + lead + step * (s + 1), target->y + target->RoundedPitchRow(record.pitch));
        CNote* note = target->AddNote(record.code, point);
        if (!note)
            continue;
        if (record.dotted == 1)
            note->dotCut = 1;
        if (record.further >= 0) {
            // One digit per gracenote, as a movement definition writes its positions.
            const FurtherMovement& row = kFurtherMovements[record.further];
            for (const int pitch : GracenotePitches(record.further))
                note->gracenotes += QChar(u'0' + (27 - pitch));
            note->movementKey = row.movement ? QString::fromLatin1(row.movement) : QString();
        }
        if (record.beamed == 1) {
            if (record.beamStart == 1) {
                if (needGroup) {
                    target->NewNoteGroup();
                    needGroup = false;
                }
                target->AddNoteToGroup(*note);
            } else {
                target->AddNoteToGroup(*note);
                needGroup = true;
            }
        }

        placed[size_t(k)][size_t(s)] = note;
    }
    return target;
}
