// The embellishment keywords of Bagpipe Music Writer files: each one becomes
// the movement whose gracenotes it plays, or a single gracenote.

#include "document/Note.h"
#include "document/bww/BwwKeywordTable.h"
#include "document/bww/BwwToken.h"
#include "model/MovementDefinitions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Pitch letters of a movement's gracenotes, by the digits of its definition
// (0 High A ... 8 Low G).
QString PitchNames(const QString& digits)
{
    static const char* const kNames[] = {"HA", "HG", "F", "E", "D", "C", "B", "LA", "LG"};
    QStringList names;
    for (const QChar c : digits)
        names << QString::fromLatin1(kNames[c.digitValue()]);
    return names.join(QLatin1Char(' '));
}

class BwwKeywordTest : public ::testing::Test {
protected:
    const BwwKeywordTable& keywords = BwwKeywordTable::Shared();
};

TEST_F(BwwKeywordTest, EmbellishmentsBecomeTheirMovements)
{
    MovementDefinitions definitions;
    ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
    struct Row {
        const char* keyword;
        const char* movement;
        const char* gracenotes;  // as played; empty where only the name is checked
    };
    // The gracenotes of each embellishment as a piper plays it.
    const Row rows[] = {
        {"dblg", "Low G", "HG LG D"},
        {"tdblg", "Low G Back Gracenote", "HA LG D"},
        {"hdblg", "Half Doubling on Low G", "LG D"},
        {"dbla", "Low A", "HG LA D"},
        {"tdbla", "Low A Back Gracenote", "HA LA D"},
        {"hdbla", "Half Doubling on Low A", "LA D"},
        {"dbb", "B", "HG B D"},
        {"tdbb", "B Back Gracenote", "HA B D"},
        {"hdbb", "Half Doubling on B", "B D"},
        {"dbc", "C", "HG C D"},
        {"tdbc", "C Back Gracenote", "HA C D"},
        {"hdbc", "Half Doubling on C", "C D"},
        {"dbd", "D", "HG D E"},
        {"tdbd", "D Back Gracenote", "HA D E"},
        {"hdbd", "Half Doubling on D", "D E"},
        {"dbe", "E", "HG E F"},
        {"tdbe", "E Back Gracenote", "HA E F"},
        {"hdbe", "Half Doubling on E", "E F"},
        {"dbf", "F", "HG F HG"},
        {"tdbf", "F Back Gracenote", "HA F HG"},
        {"hdbf", "Half Doubling on F", "F HG"},
        {"dbhg", "High G", "HG F"},
        {"dbha", "High A", "HA HG"},
        {"thrd", "Throw On D", "LG D C"},
        {"hthrd", "Throw on D from low G", "D C"},
        {"grp", "Leumluath", "LG D LG"},
        {"grpb", "Leumluath on D", "LG B LG"},
        {"tar", "Taorluath", "LG D LG E"},
        {"tarb", "Taorluath on D", "LG B LG E"},
        {"htar", "Taorluath on low G", "D LG E"},
        {"gbr", "Birl with G gracenote", "HG LA LG LA LG"},
        {"abr", "Birl", "LA LG LA LG"},
        {"brl", "Birl (2)", "LG LA LG"},
        {"bubly", "Bubbly note on low G", "LG D LG C LG"},
        {"hbubly", "Bubbly note without G gracenote", "D LG C LG"},
        {"gste", "E Strike", "HG E LA"},
        {"lgstd", "D Strike", "HG D C"},
        {"gstd", "Shake on D", "HG D LG"},
        {"tstd", "Shake on D, back gracenote", "HA D LG"},
        {"ltstd", "D Strike, back gracenote", "HA D C"},
        {"hstd", "Shake on D without gracenote", "D LG"},
        {"lhstd", "Throw on D from low G", "D C"},
        {"gstc", "Shake on C", "HG C LG"},
        {"tstc", "Shake on C, back gracenote", "HA C LG"},
        {"hstc", "Shake on C without gracenote", "C LG"},
        {"gstb", "Shake on B", "HG B LG"},
        {"tstb", "Shake on B, back gracenote", "HA B LG"},
        {"hstb", "Shake on B without G gracenote", "B LG"},
        {"hstla", "Touch down", "LA LG"},
        {"pele", "Shake on E with F gracenote", "HG E F E LA"},
        {"tpele", "Shake on E with F, back gracenote", "HA E F E LA"},
        {"hpele", "Shake on E without gracenote", "E F E LA"},
        {"lpeld", "D Strike with E gracenote", "HG D E D C"},
        {"ltpeld", "D Strike with back gracenote", "HA D E D C"},
        {"peld", "Shake on D with E gracenote", "HG D E D LG"},
        {"tpeld", "Shake on D with E, back gracenote", "HA D E D LG"},
        {"hpeld", "Shake on D with E, without gracenote", "D E D LG"},
        {"pelc", "Shake on C with E gracenote", "HG C E C LG"},
        {"tpelc", "Shake on C with E, back gracenote", "HA C E C LG"},
        {"hpelc", "Shake on C with E without gracenote", "C E C LG"},
        {"pelb", "Shake on B with E gracenote", "HG B E B LG"},
        {"tpelb", "Shake on B with E, back gracenote", "HA B E B LG"},
        {"hpelb", "Shake on B without gracenote", "B E B LG"},
        {"tgrpb", "Movement 1", "HA LG D LG"},
        {"tgrpe", "Movement 1", "HA LG D LG"},
        {"embari", "Embari", ""},
        {"endari", "Endari/Dre/Edri", ""},
        {"dare", "Dare/Vedare", ""},
        {"chedari", "Chedari", ""},
        {"darodo", "Darodo", ""},
        {"hiharin", "Hiharin", ""},
    };
    for (const Row& row : rows) {
        const int token = keywords.KeywordToken(row.keyword);
        ASSERT_TRUE(BwwToken::IsMovement(token)) << row.keyword << " " << token;
        const CNote::TypeInfo info = CNote::TypeInfoFor(token);
        EXPECT_EQ(info.movementName, row.movement) << row.keyword;
        if (row.gracenotes[0] == '\0')
            continue;
        const MovementDefinitions::Movement* movement =
            definitions.Find(CNote::PaletteOfTypeCode(info.typeCode), info.movementName);
        ASSERT_NE(movement, nullptr) << row.keyword;
        EXPECT_EQ(PitchNames(movement->relativeNotePositions), row.gracenotes) << row.keyword;
    }
}

TEST_F(BwwKeywordTest, SingleGracenotesAndStrikesTakeTheirPitch)
{
    struct Row {
        const char* keyword;
        int pitch;  // 19 Low G ... 27 High A
    };
    const Row rows[] = {
        {"ag", 20},    {"bg", 21},    {"cg", 22},   {"dg", 23},    {"eg", 24},    {"fg", 25},
        {"gg", 26},    {"tg", 27},    {"strlg", 19}, {"strla", 20}, {"strb", 21}, {"strc", 22},
        {"strd", 23},  {"stre", 24},  {"strf", 25}, {"strhg", 26}, {"strha", 27},
    };
    for (const Row& row : rows)
        EXPECT_EQ(keywords.KeywordToken(row.keyword), BwwToken::kFirstGracenote + row.pitch - 19) << row.keyword;

    // Double gracenotes: the first letter the first gracenote, the rest the second.
    struct Double {
        const char* keyword;
        int first, second;
    };
    const Double doubles[] = {{"dlg", 23, 19}, {"dc", 23, 22}, {"ela", 24, 20}, {"ed", 24, 23}, {"fb", 25, 21},
                              {"fe", 25, 24}, {"gla", 26, 20}, {"gf", 26, 25}, {"tlg", 27, 19}, {"thg", 27, 26}};
    for (const Double& row : doubles) {
        EXPECT_EQ(keywords.KeywordToken(row.keyword),
                  BwwToken::kFirstDoubleGracenote + 10 * (row.first - 19) + (row.second - 19))
            << row.keyword;
    }

    // Spellings that are no movement of ours, or not the BWW ones, are not keywords.
    for (const char* keyword : {"heplb", "ggrbp", "thr", "lstd", "tad", "std", "bub"})
        EXPECT_EQ(keywords.KeywordToken(keyword), BwwToken::kNone) << keyword;
}

}  // namespace
