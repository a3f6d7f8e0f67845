/*
 * Tests of the movement definitions: the shipped data file, parsing of hand-made JSON, and
 * importing into a settings store. The shipped checks load the file afresh through Shipped() in
 * each test. They cover palette order and sizes, the names score conversion asks for, and the
 * position digits. They also build each movement into a CFixedNoteGroup and compare its pitches
 * with the table in MovementGracenotes. The parse tests feed one- or two-movement documents and
 * expect any fault to refuse the whole file. The import tests run ImportInto against a fresh
 * in-memory Registry per test and check its returned count of written values, so that repeated
 * imports settle to zero.
 */
#include "common/MovementGracenotes.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "platform/Registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The path is joined at compile time from the source-tree macro, so these tests read the data file
// kept in the source tree.
const QString kShipped = QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json");

// EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void. A
// failed load is reported with its Error text and still returns, leaving the caller's own checks
// to fail.
MovementDefinitions Shipped()
{
    MovementDefinitions definitions;
    EXPECT_TRUE(definitions.Load(kShipped)) << qPrintable(definitions.Error());
    return definitions;
}

// The movement names the conversion of older scores asks for, by palette.
const std::vector<std::pair<QString, QStringList>> kConversionNames = {
    {"Doublings",
     {"Low G", "Low G Back Gracenote", "Half Doubling on Low G", "Low A", "Low A Back Gracenote",
      "Half Doubling on Low A", "B", "B Back Gracenote", "Half Doubling on B", "C", "C Back Gracenote",
      "Half Doubling on C", "D", "D Back Gracenote", "Half Doubling on D", "E", "E Back Gracenote",
      "Half Doubling on E", "F", "F Back Gracenote", "Half Doubling on F", "High G", "Half Doubling on High G",
      "High A"}},
    {"Embellishments",
     {"Throw On D", "Throw on D from low G", "Leumluath", "Leumluath on D", "Taorluath", "Taorluath on D",
      "Birl with G gracenote", "Birl", "Birl (2)", "Birl from C", "Touch down", "Bubbly note on low G",
      "Bubbly note without G gracenote", "Bubbly note on C", "E Strike", "D Strike", "Shake on D",
      "Shake on D, back gracenote", "Shake on B", "Shake on B without G gracenote", "Shake on D with E gracenote",
      "Shake on C with E gracenote", "Shake on B with E gracenote", "D Strike, back gracenote",
      "Shake on D without gracenote", "Shake on C", "Shake on C, back gracenote", "Shake on C without gracenote",
      "Shake on B, back gracenote", "Shake on E with F gracenote", "Shake on E with F, back gracenote",
      "Shake on E without gracenote", "D Strike with E gracenote", "D Strike with back gracenote",
      "Shake on D with E, back gracenote", "Shake on C with E, back gracenote", "Shake on B with E, back gracenote",
      "Shake on B without gracenote", "Shake on D with E, without gracenote", "Shake on C with E without gracenote"}},
    {"Piobaireachd",
     {"Cadence", "Cadence (1)", "Cadence (2)", "Cadence (3)", "Throw on D", "Embari", "Endari/Dre/Edri",
      "Dare/Vedare", "Chedari", "Adeda", "Dreo", "Harodin", "Darodo", "Grip with C gracenote",
      "Grip with B gracenote", "Hiharin", "Taorluath on low G", "Taorluath on low A", "Crunluath",
      "Crunluath staying on low G", "Crunluath on D", "Crunluath from low G", "Crunluath staying on low G, without G",
      "Crunluath on B", "A' Mach on B", "Crunluath on C", "A' Mach on C", "A' Mach on D", "Movement 1", "Movement 2",
      "Movement 3", "Movement 4", "Movement 5"}},
};

TEST(MovementDefinitionsTest, ShippedPalettesHaveTheirButtonStripSizes)
{
    const MovementDefinitions definitions = Shipped();
    // Palette order in the file matters: each index must carry the name PaletteNames gives it.
    ASSERT_EQ(definitions.Palettes().size(), 4u);
    // A palette's count need only match one of these sizes, not a size tied to its index; the
    // Doublings palette holds 24, as the import test counts.
    const std::vector<size_t> stripSizes = {7, 24, 36, 40};
    for (size_t i = 0; i < 4; ++i) {
        const auto& palette = definitions.Palettes()[i];
        EXPECT_EQ(palette.name, MovementDefinitions::PaletteNames()[int(i)]);
        // Notes draws its images; the others show a stored strip chosen by count.
        if (i > 0) {
            // std::find reaches end() when the count is not among the allowed sizes.
            EXPECT_NE(std::find(stripSizes.begin(), stripSizes.end(), palette.movements.size()), stripSizes.end())
                << qPrintable(palette.name);
        }
    }
    // The Notes palette: the seven note values, crotchet third (the gallery's first choice).
    const auto& notes = definitions.Palettes()[0].movements;
    ASSERT_EQ(notes.size(), 7u);
    QString heads;
    for (const auto& note : notes) {
        // An empty position string marks a single note rather than a gracenote movement. The
        // counting and picture tests rely on this to skip the Notes entries.
        EXPECT_TRUE(note.relativeNotePositions.isEmpty()) << qPrintable(note.name);
        heads += note.chars;
    }
    EXPECT_EQ(heads, QStringLiteral("$%&'()+"));  // glyphs 36 to 41 and 43
    EXPECT_EQ(notes[2].name, QStringLiteral("Crotchet"));
}

TEST(MovementDefinitionsTest, EveryMovementTheConversionAsksForIsShippedComplete)
{
    const MovementDefinitions definitions = Shipped();
    for (const auto& [palette, names] : kConversionNames)
        for (const QString& name : names) {
            // Find looks the movement up by palette and name; null when either is missing.
            const MovementDefinitions::Movement* movement = definitions.Find(palette, name);
            // ASSERT stops at the first missing name, since the checks below dereference it. The
            // backslash only joins the two parts for the message.
            ASSERT_TRUE(movement) << qPrintable(palette + "\\" + name);
            // A negative value here would match what a failed conversion lookup leaves behind (see
            // the 0xFFFFFFFF leftover in the import tests).
            EXPECT_GE(movement->fixedStavePosition, 0) << qPrintable(name);
            EXPECT_FALSE(movement->chars.isEmpty()) << qPrintable(name);
            // One digit per character: Build would otherwise place every note on High A, as the
            // build tests show for unequal lengths.
            EXPECT_EQ(movement->relativeNotePositions.size(), movement->chars.size()) << qPrintable(name);
        }
}

TEST(MovementDefinitionsTest, ShippedGracenotesLieOnTheChanterScale)
{
    const MovementDefinitions definitions = Shipped();
    for (const auto& palette : definitions.Palettes())
        for (const auto& movement : palette.movements)
            for (QChar digit : movement.relativeNotePositions)
                EXPECT_LE(digit, QLatin1Char('8')) << qPrintable(movement.name);  // 0 High A .. 8 Low G
}

// Every doubling starts with a High G gracenote, its thumb form ("Back
// Gracenote") with High A, and the half doubling leaves that first gracenote out.
TEST(MovementDefinitionsTest, ShippedDoublingsFollowOnePattern)
{
    const MovementDefinitions definitions = Shipped();
    // Returns an empty string for a missing movement, so the size assertion fails instead of
    // dereferencing null.
    auto positions = [&](const QString& name) {
        const auto* movement = definitions.Find(QStringLiteral("Doublings"), name);
        return movement ? movement->relativeNotePositions : QString();
    };
    // High G and High A are left out of the loop because their definitions are shorter; the last
    // lines of the test pin them directly.
    for (const QString note : {"Low G", "Low A", "B", "C", "D", "E", "F"}) {
        SCOPED_TRACE(qPrintable(note));
        const QString full = positions(note);
        ASSERT_EQ(full.size(), 3);
        EXPECT_EQ(full[0], QLatin1Char('1'));
        // For D, "143" gives the back form "043" and the half doubling "43".
        EXPECT_EQ(positions(note + " Back Gracenote"), QLatin1Char('0') + full.mid(1));
        EXPECT_EQ(positions("Half Doubling on " + note), full.mid(1));
        // A smaller digit is a higher pitch; in D's "143", '3' (E) lies above '4' (D).
        EXPECT_LT(full[2], full[1]);  // the gracenote after the note lies above it
    }
    EXPECT_EQ(positions("D"), QStringLiteral("143"));
    EXPECT_EQ(positions("High G"), QStringLiteral("12"));
    EXPECT_EQ(positions("High A"), QStringLiteral("01"));
    EXPECT_EQ(positions("Half Doubling on High G"), QStringLiteral("2"));
}

// Every shipped movement's gracenotes as pipers name them, built as the
// palettes build them.
TEST(MovementDefinitionsTest, ShippedMovementsPlayTheGracenotesTheirNamesSay)
{
    // Maps the short pitch names used in MovementGracenotes rows to stave-position constants.
    const std::map<QString, int> pitch = {{"HA", CNoteEx::HighA}, {"HG", CNoteEx::HighG}, {"F", CNoteEx::F},
                                          {"E", CNoteEx::E},       {"D", CNoteEx::D},      {"C", CNoteEx::C},
                                          {"B", CNoteEx::B},       {"LA", CNoteEx::LowA},  {"LG", CNoteEx::LowG}};
    const MovementDefinitions definitions = Shipped();
    // Counts the movements with position digits, so that adding a shipped movement without a
    // matching row fails the count below.
    size_t shipped = 0;
    for (const auto& palette : definitions.Palettes())
        for (const auto& movement : palette.movements)
            shipped += movement.relativeNotePositions.isEmpty() ? 0 : 1;
    EXPECT_EQ(shipped, std::size(MovementGracenotes::kRows)) << "every shipped movement has its row";

    for (const auto& [palette, name, gracenotes] : MovementGracenotes::kRows) {
        SCOPED_TRACE(name);
        const MovementDefinitions::Movement* movement = definitions.Find(palette, name);
        ASSERT_NE(movement, nullptr);
        // Built with pass 0 and marker 0, as a palette builds it, so the row is checked against
        // what a score actually gets.
        CFixedNoteGroup built(movement->name);
        built.Build(movement->chars, movement->relativeNotePositions, 0, 0);
        std::vector<int> got;
        // Build creates only notes as children, which the cast depends on.
        for (CTVQObj* child : built.GetChildren())
            got.push_back(static_cast<CNoteEx*>(child)->m_nStavePosition);
        std::vector<int> expected;
        // Rows list names separated by single spaces. An unknown name makes map::at throw, which
        // gtest reports as a failure of this test.
        for (const QString& name : QString::fromLatin1(gracenotes).split(QLatin1Char(' ')))
            expected.push_back(pitch.at(name));
        EXPECT_EQ(got, expected);
    }
}

// A one-movement file with one field of the movement changed by `edit`.
QByteArray Definitions(const std::function<void(QJsonObject&)>& edit)
{
    // A valid movement mirroring the shipped D doubling. Each fault below changes exactly one
    // thing, so any refusal comes from that edit.
    QJsonObject movement{{"name", "D"},      {"Chars", "!!!"},          {"RelativeNotePositions", "143"},
                         {"DrawStave", 1},   {"FixedStavePosition", 0}, {"ToolbarIndex", 0}};
    edit(movement);
    QJsonObject palette{{"name", "Doublings"}, {"ToolbarIndex", 1}, {"MenuButtonIndex", 1},
                        {"movements", QJsonArray{movement}}};
    // The whole document is serialised to bytes because Parse takes raw JSON, as Load's file
    // contents would be.
    return QJsonDocument(QJsonObject{{"palettes", QJsonArray{palette}}}).toJson();
}

TEST(MovementDefinitionsTest, AFaultyFileIsRefusedWhole)
{
    MovementDefinitions definitions;
    // The unedited document must parse, or the refusals below would prove nothing.
    ASSERT_TRUE(definitions.Parse(Definitions([](QJsonObject&) {})));
    ASSERT_EQ(definitions.Palettes().size(), 1u);

    // Worked cases: "14" gives two digits for three characters. ToolbarIndex 1 lies outside the
    // single slot 0 of a one-movement palette. "0" as a string is not a number. ShippedBefore must
    // be an array of objects, each carrying both Chars and positions.
    const std::vector<std::pair<const char*, std::function<void(QJsonObject&)>>> faults = {
        {"no name", [](QJsonObject& m) { m.remove("name"); }},
        {"a backslash in the name", [](QJsonObject& m) { m["name"] = "D\\E"; }},
        {"a name too long for a key", [](QJsonObject& m) { m["name"] = QString(255, QLatin1Char('x')); }},
        {"no characters", [](QJsonObject& m) { m["Chars"] = ""; }},
        {"a position per character", [](QJsonObject& m) { m["RelativeNotePositions"] = "14"; }},
        {"positions are digits", [](QJsonObject& m) { m["RelativeNotePositions"] = "1-3"; }},
        {"the slot lies in the palette", [](QJsonObject& m) { m["ToolbarIndex"] = 1; }},
        {"the slot is a whole number", [](QJsonObject& m) { m["ToolbarIndex"] = 0.5; }},
        {"a signed stave position", [](QJsonObject& m) { m["FixedStavePosition"] = "0"; }},
        {"earlier definitions are a list", [](QJsonObject& m) { m["ShippedBefore"] = "143"; }},
        {"an earlier definition has both strings",
         [](QJsonObject& m) { m["ShippedBefore"] = QJsonArray{QJsonObject{{"Chars", "!!!"}}}; }},
    };
    for (const auto& [what, edit] : faults) {
        EXPECT_FALSE(definitions.Parse(Definitions(edit))) << what;
        // The first refusal follows the successful parse above, so this also shows that a refused
        // file clears what an earlier parse held.
        EXPECT_TRUE(definitions.Palettes().empty()) << what;
        EXPECT_FALSE(definitions.Error().isEmpty()) << what;
    }
    // Besides field faults: text that is not JSON, a document whose root holds no palette list,
    // and a file that cannot be opened.
    EXPECT_FALSE(definitions.Parse("{\"palettes\": [")) << "not JSON";
    EXPECT_FALSE(definitions.Parse("[]")) << "no palette list";
    EXPECT_FALSE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/no-such-file.json")));
}

TEST(MovementDefinitionsTest, TwoMovementsMayNotShareANameOrASlot)
{
    QJsonObject d{{"name", "D"}, {"Chars", "!!!"}, {"RelativeNotePositions", "143"},
                  {"DrawStave", 1}, {"FixedStavePosition", 0}, {"ToolbarIndex", 0}};
    // E starts as a copy of D, with a different name and slot, so the pair is valid; each case
    // below then undoes one of those two differences.
    QJsonObject e = d;
    e["name"] = "E";
    e["ToolbarIndex"] = 1;
    auto file = [](const QJsonObject& a, const QJsonObject& b) {
        const QJsonObject palette{{"name", "Doublings"}, {"ToolbarIndex", 1}, {"MenuButtonIndex", 1},
                                  {"movements", QJsonArray{a, b}}};
        return QJsonDocument(QJsonObject{{"palettes", QJsonArray{palette}}}).toJson();
    };
    MovementDefinitions definitions;
    EXPECT_TRUE(definitions.Parse(file(d, e)));
    QJsonObject sameName = e;
    sameName["name"] = "d";  // the store does not tell them apart
    // "D" and "d" clash: names are compared without case.
    EXPECT_FALSE(definitions.Parse(file(d, sameName)));
    QJsonObject sameSlot = e;
    sameSlot["ToolbarIndex"] = 0;
    // Distinct names but the same slot 0 are refused as well.
    EXPECT_FALSE(definitions.Parse(file(d, sameSlot)));
}

// gtest builds a new fixture for each test, so every import starts from an empty registry and a
// freshly loaded definition set.
class MovementImportTest : public ::testing::Test {
protected:
    Registry registry;  // in memory
    MovementDefinitions definitions = Shipped();
    // Opens the key for a palette, or for one movement under it, below the definitions' root path;
    // an empty movement name stops at the palette.
    RegKey Key(const QString& palette, const QString& movement = QString())
    {
        QStringList path = MovementDefinitions::RootPath() << palette;
        if (!movement.isEmpty())
            path << movement;
        return registry.OpenKey(path);
    }
};

TEST_F(MovementImportTest, FillsAnEmptyStoreWithTypedValues)
{
    EXPECT_GT(definitions.ImportInto(registry), 0);
    const RegKey root = registry.OpenKey(MovementDefinitions::RootPath());
    EXPECT_EQ(root.SubKeyNames().size(), 4);
    EXPECT_EQ(Key("Doublings").SubKeyNames().size(), 24);
    EXPECT_EQ(Key("Doublings").QueryValue("ToolbarIndex"), RegValue::Dword(1));

    // Slashes in a name stay within one key, because the path is passed as a list of parts rather
    // than as a joined string.
    const RegKey slashes = Key("Piobaireachd", "Endari/Dre/Edri");
    ASSERT_TRUE(slashes);
    EXPECT_EQ(slashes.QueryValue("Chars"), RegValue::String("!!!!"));
    const RegKey d = Key("Doublings", "D");
    EXPECT_EQ(d.QueryValue("Chars"), RegValue::String("!!!"));
    EXPECT_EQ(d.QueryValue("RelativeNotePositions"), RegValue::String("143"));
    EXPECT_EQ(d.QueryValue("DrawStave"), RegValue::Dword(1));
    EXPECT_EQ(d.QueryValue("FixedStavePosition"), RegValue::Dword(0));
    // Numeric fields are stored as DWORDs and text as strings, not everything as text.
    EXPECT_EQ(d.QueryValue("ToolbarIndex"), RegValue::Dword(12));
}

TEST_F(MovementImportTest, KeepsWhatIsThereAndAddsOnlyWhatIsMissing)
{
    ASSERT_GT(definitions.ImportInto(registry), 0);
    const RegKey d = Key("Doublings", "D");
    // A changed value stands for the piper's own edit, which import must not overwrite.
    d.SetString("RelativeNotePositions", "043");  // the piper's own choice
    d.DeleteValue("DrawStave");
    Key("Doublings").CreateSubKey("My doubling").SetString("Chars", "!!");

    EXPECT_EQ(definitions.ImportInto(registry), 1);  // DrawStave only
    EXPECT_EQ(d.QueryValue("RelativeNotePositions"), RegValue::String("043"));
    EXPECT_EQ(d.QueryValue("DrawStave"), RegValue::Dword(1));
    // A movement absent from the shipped file is left in place.
    EXPECT_TRUE(Key("Doublings", "My doubling"));
    // With nothing missing, a further import writes no values.
    EXPECT_EQ(definitions.ImportInto(registry), 0);
}

TEST_F(MovementImportTest, FillsTheKeyAFailedConversionLookupLeftBehind)
{
    // What the conversion writes for a movement it could not find.
    const RegKey leftover = registry.CreateKey(MovementDefinitions::RootPath() << "Doublings" << "Low G");
    leftover.SetString("Chars", "");
    leftover.SetString("RelativeNotePositions", "");
    // The all-ones DWORD is what the leftover holds for its stave position; import replaces it
    // with the shipped 0.
    leftover.SetDword("FixedStavePosition", 0xFFFFFFFFu);
    // A movement of the user's own with an empty definition is not touched.
    const RegKey own = registry.CreateKey(MovementDefinitions::RootPath() << "Doublings" << "Low A");
    own.SetString("Chars", "");
    own.SetString("RelativeNotePositions", "");
    own.SetDword("FixedStavePosition", 0xFFFFFFFFu);
    // Apart from its name, this key differs from the leftover only by having a ToolbarIndex. That
    // is what leads import to leave its empty definition alone.
    own.SetDword("ToolbarIndex", 3);

    ASSERT_GT(definitions.ImportInto(registry), 0);
    // The Low G doubling as shipped: High G, Low G, then D above it.
    EXPECT_EQ(leftover.QueryValue("RelativeNotePositions"), RegValue::String("184"));
    EXPECT_EQ(leftover.QueryValue("FixedStavePosition"), RegValue::Dword(0));
    EXPECT_EQ(leftover.QueryValue("ToolbarIndex"), RegValue::Dword(0));
    EXPECT_EQ(own.QueryValue("RelativeNotePositions"), RegValue::String(""));
    EXPECT_EQ(own.QueryValue("FixedStavePosition"), RegValue::Dword(0xFFFFFFFFu));
}

// An installation made by an earlier release holds its definitions: those
// still as shipped are corrected, those the piper changed stay.
TEST_F(MovementImportTest, CorrectsWhatAnEarlierReleaseShippedAndKeepsThePipersOwn)
{
    ASSERT_GT(definitions.ImportInto(registry), 0);
    // One stored definition per case, with the positions expected after import.
    struct Case {
        const char* palette;
        const char* name;
        const char* chars;
        const char* positions;
        const char* after;  // the positions the import leaves
    };
    const Case cases[] = {
        {"Embellishments", "Shake on B with E gracenote", "!!!!!", "16568", "16368"},  // as shipped before
        {"Piobaireachd", "Dreo", "!!!", "828", "727"},                                 // as shipped before
        {"Piobaireachd", "Grip with B gracenote", "!!!", "868", "6848"},               // a note more now
        {"Piobaireachd", "Embari", "!!!!", "3838", "3838"},                            // the piper's own
        {"Piobaireachd", "Grip with C gracenote", "!!!", "868", "868"},                // the piper's own
        {"Doublings", "D", "!!!", "043", "043"},                                       // never shipped so
    };
    for (const Case& c : cases) {
        // Overwrites both strings that the first import wrote, imitating an installation from an
        // earlier release.
        Key(c.palette, c.name).SetString("Chars", c.chars);
        Key(c.palette, c.name).SetString("RelativeNotePositions", c.positions);
    }
    // Three cases are corrected, each rewriting Chars and positions: 3 × 2 = 6.
    EXPECT_EQ(definitions.ImportInto(registry), 6);  // both strings of the three corrected
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegKey key = Key(c.palette, c.name);
        EXPECT_EQ(key.QueryValue("RelativeNotePositions"), RegValue::String(c.after));
        // Chars is checked only where positions changed, and must hold one '!' per new digit. For
        // example, "6848" needs four, where the stored "!!!" held three.
        if (QLatin1String(c.after) != QLatin1String(c.positions)) {
            EXPECT_EQ(key.QueryValue("Chars"), RegValue::String(QString(int(strlen(c.after)), QLatin1Char('!'))));
        }
    }
    // After corrections, another import changes nothing.
    EXPECT_EQ(definitions.ImportInto(registry), 0);
}

}  // namespace
