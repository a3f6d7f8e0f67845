/*
 * Tests how stored note records (CNote) become objects of the bar model. A type id maps to a type
 * code, a glyph and, for movements, a name. ConvertToNoteObject then adds a standalone CNoteEx for
 * a plain note or a gracenote, or a CFixedNoteGroup for the first note of a movement, built from
 * definitions read from the registry. The fixture loads the shipped movements.json into a private
 * registry scoped to each test, so conversion reads those definitions and any keys it writes stay
 * inside the test. The name a call returns is passed as the previous name of the next call, and
 * this chains the notes that follow a movement into it.
 */
#include "document/Note.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/TieEx.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

// A private registry store holding the shipped movement definitions, as
// install-data writes them.
class LegacyNoteTest : public testing::Test {
protected:
    // If the definitions fail to load or import nothing, no test body runs; the loader's error is
    // shown.
    void SetUp() override
    {
        MovementDefinitions definitions;
        ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")))
            << qPrintable(definitions.Error());
        ASSERT_GT(definitions.ImportInto(registry), 0);
    }

    // Builds a stored note from the three fields these tests vary; all other fields keep CNote's
    // defaults.
    static CNote Note(int typeId, int pitch = 24, int dotCut = 0)
    {
        CNote note;
        note.typeId = typeId;
        note.pitch = pitch;
        note.dotCut = dotCut;
        return note;
    }
    // Keys are addressed under MovementDefinitions::RootPath(), the same root that conversion
    // reads and writes.
    RegKey MovementKey(const QStringList& below) { return registry.OpenKey(MovementDefinitions::RootPath() + below); }

    Registry registry;
    // Declared after registry, so the scope is built after it and released before it.
    Registry::Scoped registryScope{registry};
    ScriptedUi ui;
    Ui::Scoped uiScope{ui};
    // Every conversion in a test adds to this one bar, so children accumulate across calls.
    CBarEx bar;
};

TEST_F(LegacyNoteTest, TypeTableCoversNotesGracenotesMovementsAndUnknownIds)
{
    struct Case {
        int typeId, typeCode, glyph;
        const char* name;
    };
    // Ids 0–4 give codes 1–16 with glyphs 36–40; 30 and 31 give code 64 with glyph 43; 40–63 give
    // -1; 80–120 give -2 except 103; 133–165 give -3. Every id outside these ranges gives -10 with
    // glyph 32 and an empty name, including the gaps between ranges, negative ids and large ids.
    const Case cases[] = {
        {0, 1, 36, ""}, {1, 2, 37, ""}, {2, 4, 38, ""}, {3, 8, 39, ""}, {4, 16, 40, ""},
        {30, 64, 43, ""}, {31, 64, 43, ""},
        {40, -1, 32, "Low G"}, {63, -1, 32, "High A"},
        {80, -2, 32, "Throw On D"}, {102, -2, 32, "Shake on B with E gracenote"},
        {104, -2, 32, "D Strike, back gracenote"}, {120, -2, 32, "Shake on C with E without gracenote"},
        {133, -3, 32, "Cadence"}, {139, -3, 32, "Endari/Dre/Edri"}, {165, -3, 32, "Movement 5"},
        {-1, -10, 32, ""}, {5, -10, 32, ""}, {29, -10, 32, ""}, {32, -10, 32, ""}, {39, -10, 32, ""},
        {64, -10, 32, ""}, {79, -10, 32, ""}, {103, -10, 32, ""}, {121, -10, 32, ""}, {132, -10, 32, ""},
        {166, -10, 32, ""}, {1000000, -10, 32, ""},
    };
    for (const Case& c : cases) {
        // The seeds match no expected value, so the test proves that each output is written,
        // including an empty name over "x".
        int typeCode = 0, glyph = 0;
        QString name = QStringLiteral("x");
        Note(c.typeId).GetTypeInfo(typeCode, glyph, name);
        EXPECT_EQ(typeCode, c.typeCode) << c.typeId;
        EXPECT_EQ(glyph, c.glyph) << c.typeId;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.typeId;
    }
    EXPECT_EQ(CNote::GetTypeAbbreviation(5), "minhd");
    EXPECT_EQ(CNote::GetTypeAbbreviation(103), "flat");
    EXPECT_EQ(CNote::GetTypeAbbreviation(176), "pthrd2");
    EXPECT_EQ(CNote::GetTypeAbbreviation(7), "??");
    EXPECT_EQ(CNote::GetTypeAbbreviation(177), "??");
}

TEST_F(LegacyNoteTest, PlainNoteAndGracenoteBecomeStandaloneNotes)
{
    CTieEx tie;
    int count = -1;
    // Although "Low G" is passed as the previous name, plain type 3 is not absorbed: it becomes
    // its own quaver and returns an empty name with a count of 1.
    const QString name = Note(3, 23, 1).ConvertToNoteObject(&bar, 1.0f, 2.0f, 9.0f, 0.8f, &tie, 1, 4,
                                                            QStringLiteral("Low G"), count);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(count, 1);
    ASSERT_EQ(bar.GetChildCount(), 1);
    auto* note = dynamic_cast<CNoteEx*>(bar.GetChild(0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->m_nType, CNoteEx::Quaver);
    EXPECT_EQ(note->m_head.m_nCode, 39);
    EXPECT_EQ(note->m_nStavePosition, CNoteEx::D);
    EXPECT_EQ(note->m_nDotCut, 1);
    EXPECT_FLOAT_EQ(note->m_rect.x, 1.0f);
    EXPECT_FLOAT_EQ(note->m_rect.y, 2.0f);
    EXPECT_FLOAT_EQ(note->m_rect.width, 0.156f);
    EXPECT_FLOAT_EQ(note->m_rect.height, 0.8f);
    EXPECT_TRUE(note->m_bStandalone);
    EXPECT_FALSE(note->m_bInMovement);
    EXPECT_EQ(note->m_nRepeatPass, 1);
    EXPECT_EQ(note->m_nRepeatMarkerId, 4);
    EXPECT_EQ(note->GetTie(), &tie);

    // A gracenote; without a pass the marker id is dropped.
    Note(31, 27).ConvertToNoteObject(&bar, 0.5f, 2.0f, 0.0f, 0.8f, nullptr, 0, 4, QString(), count);
    ASSERT_EQ(bar.GetChildCount(), 2);
    // The gracenote at x 0.5 is inserted before the quaver at x 1.0, so index 0 now holds the
    // newer child.
    auto* grace = dynamic_cast<CNoteEx*>(bar.GetChild(0));  // sorted by x
    ASSERT_NE(grace, nullptr);
    EXPECT_EQ(grace->m_nType, CNoteEx::Gracenote);
    EXPECT_EQ(grace->m_head.m_nCode, 43);
    EXPECT_EQ(grace->m_nStavePosition, CNoteEx::HighA);
    // With a repeat pass of 0, the marker id 4 is stored as 0.
    EXPECT_EQ(grace->m_nRepeatMarkerId, 0);

    // A pitch far out of range lands on the stave's lowest row, without overflowing.
    Note(2, std::numeric_limits<int>::min()).ConvertToNoteObject(&bar, 3.0f, 2.0f, 0, 0.8f, nullptr, 0, 0, {}, count);
    // A pitch of INT_MIN is clamped to stave position 19 rather than wrapping around.
    EXPECT_EQ(static_cast<CNoteEx*>(bar.GetChild(2))->m_nStavePosition, 19);
}

TEST_F(LegacyNoteTest, MovementIsMadeByItsFirstNoteAndAbsorbsTheOthers)
{
    int count = -1;
    QString previous;
    // The first Low G note creates the group and reports 3, the movement's note count. The next
    // two calls pass "Low G" back in, return 0 and add no child.
    previous = Note(40, 19).ConvertToNoteObject(&bar, 1.0f, 2.0f, 0, 0.8f, nullptr, 2, 3, previous, count);
    EXPECT_EQ(previous, "Low G");
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 2; ++i) {
        previous = Note(40, 19).ConvertToNoteObject(&bar, 1.1f, 2.0f, 0, 0.8f, nullptr, 2, 3, previous, count);
        EXPECT_EQ(previous, "Low G");
        EXPECT_EQ(count, 0);
    }
    ASSERT_EQ(bar.GetChildCount(), 1);
    auto* movement = dynamic_cast<CFixedNoteGroup*>(bar.GetChild(0));
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->GetName(), "Low G");
    EXPECT_EQ(movement->GetNoteCount(), 3);
    // The group is 3 notes × 0.078 wide.
    EXPECT_FLOAT_EQ(movement->m_rect.width, 3 * 0.078f);
    int pass = 0, marker = 0;
    // The pass of 2 and the marker of 3 given with the first note are kept on the group.
    movement->GetRepeatMark(pass, marker);
    EXPECT_EQ(pass, 2);
    EXPECT_EQ(marker, 3);

    // A taorluath has four gracenotes.
    Note(84).ConvertToNoteObject(&bar, 2.0f, 2.0f, 0, 0.8f, nullptr, 0, 0, QString(), count);
    EXPECT_EQ(count, 4);
    EXPECT_FLOAT_EQ(bar.GetChild(1)->m_rect.width, 0.312f);
}

TEST_F(LegacyNoteTest, UnknownTypeIsReportedAndLeavesTheUnknownKey)
{
    for (const auto& [typeId, code] : {std::pair{5, "minhd"}, std::pair{7, "??"}}) {
        ui.Clear();
        int count = -1;
        // An unknown type returns an empty name and a count of 0, adds nothing, and asks with an
        // OK/Cancel box.
        EXPECT_TRUE(Note(typeId).ConvertToNoteObject(&bar, 1, 2, 0, 0.8f, nullptr, 0, 0, {}, count).isEmpty());
        EXPECT_EQ(count, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, QStringLiteral("Unknown note type [%1]. This will be ignored.").arg(code));
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, MB_OKCANCEL);
    }
    EXPECT_EQ(bar.GetChildCount(), 0);
    // Reporting an unknown type leaves a key named "unknown" under the root, with empty Chars and
    // a FixedStavePosition of -1 stored as an unsigned value.
    const RegKey unknown = MovementKey({"unknown"});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown.ReadString("Chars", "x"), "");
    EXPECT_EQ(unknown.ReadDword("FixedStavePosition", 0), uint32_t(-1));

    // A movement note after a movement is absorbed without any message.
    ui.Clear();
    int count = -1;
    // Type 5 following "Birl" is taken as part of that movement: the name passes through, and no
    // message appears.
    EXPECT_EQ(Note(5).ConvertToNoteObject(&bar, 1, 2, 0, 0.8f, nullptr, 0, 0, "Birl", count), "Birl");
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(LegacyNoteTest, IncompleteDefinitionMakesNothingAndLeavesItsKey)
{
    // A definition that is not usable by the conversion, and one that is missing.
    const RegKey birl = MovementKey({"Embellishments", "Birl"});
    ASSERT_TRUE(birl);
    // The Birl definition gets a FixedStavePosition of -1, and the key for type 139
    // (Endari/Dre/Edri in the table above) is deleted.
    birl.SetDword("FixedStavePosition", uint32_t(-1));
    ASSERT_TRUE(registry.DeleteKey(MovementDefinitions::RootPath() + QStringList{"Piobaireachd", "Endari/Dre/Edri"}));

    int count = -1;
    // Both a broken definition and a missing one make nothing, with a count of 0, and, unlike an
    // unknown type, show no message.
    EXPECT_TRUE(Note(87).ConvertToNoteObject(&bar, 1, 2, 0, 0.8f, nullptr, 0, 0, {}, count).isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Note(139).ConvertToNoteObject(&bar, 1, 2, 0, 0.8f, nullptr, 0, 0, {}, count).isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bar.GetChildCount(), 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // The deleted key comes back empty after the conversion, with the same -1 position as the
    // unknown key.
    const RegKey made = MovementKey({"Piobaireachd", "Endari/Dre/Edri"});
    ASSERT_TRUE(made);
    EXPECT_EQ(made.ReadString("Chars", "x"), "");
    EXPECT_EQ(made.ReadString("RelativeNotePositions", "x"), "");
    EXPECT_EQ(made.ReadDword("FixedStavePosition", 0), uint32_t(-1));
}

}  // namespace
