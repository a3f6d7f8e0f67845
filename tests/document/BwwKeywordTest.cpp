// The embellishment keywords of Bagpipe Music Writer files: each one becomes
// the movement whose gracenotes it plays, or a single gracenote.

#include "common/MovementGracenotes.h"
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
    // The table is indexed by the digit's value, so each entry's place must follow the numbering
    // given above. For the digits "038" the loop yields HA, E and LG.
    static const char* const kNames[] = {"HA", "HG", "F", "E", "D", "C", "B", "LA", "LG"};
    QStringList names;
    for (const QChar c : digits)
        names << QString::fromLatin1(kNames[c.digitValue()]);
    // The names are joined with single spaces so the whole result can be compared with the
    // gracenotes text of the shared table, for example "HA E LG".
    return names.join(QLatin1Char(' '));
}

// Every test reads the one table that BwwKeywordTable::Shared returns. The fixture holds it by
// reference, so no copy is made for each test.
class BwwKeywordTest : public ::testing::Test {
protected:
    const BwwKeywordTable& keywords = BwwKeywordTable::Shared();
};

// For every keyword in the table below, three things must agree: the token is a movement, its type
// info names the expected movement, and the gracenote digits that movements.json defines for that
// movement spell the same pitches as the shared gracenote table.
TEST_F(BwwKeywordTest, EmbellishmentsBecomeTheirMovements)
{
    MovementDefinitions definitions;
    // ASSERT, so the loop never runs against definitions that failed to load.
    ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
    // Each keyword with the movement it names; the gracenotes that
    // movement plays are in the shared table.
    struct Row {
        const char* keyword;
        const char* movement;
    };
    // Names are compared exactly, case and punctuation included. hthrd and lhstd both name "Throw
    // on D from low G", so two keywords may lead to the same movement.
    const Row rows[] = {
        {"dblg", "Low G"},
        {"tdblg", "Low G Back Gracenote"},
        {"hdblg", "Half Doubling on Low G"},
        {"dbla", "Low A"},
        {"tdbla", "Low A Back Gracenote"},
        {"hdbla", "Half Doubling on Low A"},
        {"dbb", "B"},
        {"tdbb", "B Back Gracenote"},
        {"hdbb", "Half Doubling on B"},
        {"dbc", "C"},
        {"tdbc", "C Back Gracenote"},
        {"hdbc", "Half Doubling on C"},
        {"dbd", "D"},
        {"tdbd", "D Back Gracenote"},
        {"hdbd", "Half Doubling on D"},
        {"dbe", "E"},
        {"tdbe", "E Back Gracenote"},
        {"hdbe", "Half Doubling on E"},
        {"dbf", "F"},
        {"tdbf", "F Back Gracenote"},
        {"hdbf", "Half Doubling on F"},
        {"dbhg", "High G"},
        {"dbha", "High A"},
        {"thrd", "Throw On D"},
        {"hthrd", "Throw on D from low G"},
        {"grp", "Leumluath"},
        {"grpb", "Leumluath on D"},
        {"tar", "Taorluath"},
        {"tarb", "Taorluath on D"},
        {"htar", "Taorluath on low G"},
        {"gbr", "Birl with G gracenote"},
        {"abr", "Birl"},
        {"brl", "Birl (2)"},
        {"bubly", "Bubbly note on low G"},
        {"hbubly", "Bubbly note without G gracenote"},
        {"gste", "E Strike"},
        {"lgstd", "D Strike"},
        {"gstd", "Shake on D"},
        {"tstd", "Shake on D, back gracenote"},
        {"ltstd", "D Strike, back gracenote"},
        {"hstd", "Shake on D without gracenote"},
        {"lhstd", "Throw on D from low G"},
        {"gstc", "Shake on C"},
        {"tstc", "Shake on C, back gracenote"},
        {"hstc", "Shake on C without gracenote"},
        {"gstb", "Shake on B"},
        {"tstb", "Shake on B, back gracenote"},
        {"hstb", "Shake on B without G gracenote"},
        {"hstla", "Touch down"},
        {"pele", "Shake on E with F gracenote"},
        {"tpele", "Shake on E with F, back gracenote"},
        {"hpele", "Shake on E without gracenote"},
        {"lpeld", "D Strike with E gracenote"},
        {"ltpeld", "D Strike with back gracenote"},
        {"peld", "Shake on D with E gracenote"},
        {"tpeld", "Shake on D with E, back gracenote"},
        {"hpeld", "Shake on D with E, without gracenote"},
        {"pelc", "Shake on C with E gracenote"},
        {"tpelc", "Shake on C with E, back gracenote"},
        {"hpelc", "Shake on C with E without gracenote"},
        {"pelb", "Shake on B with E gracenote"},
        {"tpelb", "Shake on B with E, back gracenote"},
        {"hpelb", "Shake on B without gracenote"},
        {"embari", "Embari"},
        {"endari", "Endari/Dre/Edri"},
        {"dare", "Dare/Vedare"},
        {"chedari", "Chedari"},
        {"darodo", "Darodo"},
        {"hiharin", "Hiharin"},
    };
    for (const Row& row : rows) {
        const int token = keywords.KeywordToken(row.keyword);
        // ASSERT stops at the first keyword that is not a movement and prints the keyword with the
        // token it got, since every later step of the row uses that token as a movement.
        ASSERT_TRUE(BwwToken::IsMovement(token)) << row.keyword << " " << token;
        const CNote::TypeInfo info = CNote::TypeInfoFor(token);
        EXPECT_EQ(info.movementName, row.movement) << row.keyword;
        // The palette comes from the type code and, with the movement name, keys both lookups
        // below, so a wrong type code shows up as a null movement or a null row.
        const QString palette = CNote::PaletteOfTypeCode(info.typeCode);
        const MovementDefinitions::Movement* movement = definitions.Find(palette, info.movementName);
        const MovementGracenotes::Row* played =
            MovementGracenotes::Find(palette.toLatin1().constData(), info.movementName.toLatin1().constData());
        ASSERT_NE(movement, nullptr) << row.keyword;
        ASSERT_NE(played, nullptr) << row.keyword;
        // The definition's digits become pitch names through PitchNames, so this fails whenever
        // movements.json and the shared table disagree on any gracenote of the movement.
        EXPECT_EQ(PitchNames(movement->relativeNotePositions), played->gracenotes) << row.keyword;
    }
}

// Single gracenotes and strikes each take one token counted from kFirstGracenote in pitch order.
// Double gracenotes take a two-digit offset from kFirstDoubleGracenote, made from the pitch
// offsets of their two notes.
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
    // The offset is the pitch minus 19. "dg" at 23 expects kFirstGracenote + 4 and so does "strd",
    // so a gracenote and the strike on the same pitch share one token.
    for (const Row& row : rows)
        EXPECT_EQ(keywords.KeywordToken(row.keyword), BwwToken::kFirstGracenote + row.pitch - 19) << row.keyword;

    // Double gracenotes: the first letter the first gracenote, the rest the second.
    struct Double {
        const char* keyword;
        int first, second;
    };
    // The token is kFirstDoubleGracenote + 10 × the first offset + the second offset: "dc" (23,
    // 22) gives +43 and "thg" (27, 26) gives +87.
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
