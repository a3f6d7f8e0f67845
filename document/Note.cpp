/*
 * Reads version-2 note records and turns each legacy type id into a note, gracenote or named
 * movement of the bar model. TypeInfoFor is the one lookup the other paths go through: melody and
 * gracenote ids give a duration type and glyph, ids inside a palette table give a movement name,
 * and everything else is unknown. ConvertToNoteObject builds a note directly, or a movement from
 * its registry definition, and ObjectMovement makes the same choices without a bar. Because a
 * movement is stored as one note per gracenote, both carry a previousMovement string from one call
 * to the next, so the notes after a movement's first are absorbed rather than built again.
 */
#include "document/Note.h"

#include "document/PipeDoc.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/TieEx.h"
#include "platform/Archive.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cstdint>
#include <memory>

TVQ_IMPLEMENT_SERIAL(CNote, Serializable, 1)

int CNote::PitchForType(int typeId, int pitch)
{
    // An inclusive range of type ids and the pitch every id in it is given.
    struct Range {
        int first, last, pitch;
    };
    // Named movements sit on a fixed row whatever pitch they were placed at.
    static constexpr Range kFixed[] = {
        {168, 176, 17},
        {40, 42, 19}, {80, 80, 19}, {82, 93, 19}, {96, 102, 19}, {105, 112, 19},
        {115, 120, 19}, {137, 138, 19}, {142, 142, 19}, {144, 149, 19}, {151, 153, 19},
        {155, 156, 19}, {158, 158, 19}, {162, 163, 19},
        {43, 45, 20}, {94, 94, 20}, {139, 139, 20}, {143, 143, 20}, {150, 150, 20}, {154, 154, 20},
        {46, 48, 21}, {157, 157, 21},
        {49, 51, 22}, {81, 81, 22}, {95, 95, 22}, {104, 104, 22}, {113, 114, 22}, {159, 159, 22},
        {52, 54, 23}, {135, 136, 23}, {160, 160, 23},
        {55, 57, 24}, {133, 134, 24}, {140, 141, 24}, {161, 161, 24},
        {58, 60, 25}, {164, 164, 25},
        {61, 62, 25},  // the doublings on High G keep the row of F
        {63, 63, 26}, {165, 165, 26},
        {31, 31, 27},
    };
    // The first range holding the id wins; for example typeId 44 lies in {43, 45, 20} and gets
    // pitch 20 whatever pitch was passed, while melody id 2 is in no range and keeps its pitch.
    for (const Range& r : kFixed) {
        if (typeId >= r.first && typeId <= r.last)
            return r.pitch;
    }
    return pitch;
}

void CNote::Init(CPipeDoc* doc, int typeId_, int id_, int pitch_, int x_, int sequence_)
{
    document = doc;
    typeId = typeId_;
    id = id_;
    // For a named movement the stored pitch is the row of its type rather than the one the caller
    // gave.
    pitch = PitchForType(typeId_, pitch_);
    x = x_;
    sequence = sequence_;
}

void CNote::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    // The fields are read in the record's order in the file; reordering this chain would misread
    // every field after the change.
    ar >> id >> sequence >> pitch >> typeId >> x >> dotCut >> recordVersion >> reserved1 >> reserved2 >>
        reserved3;
    // Records older than version 2 carry no weighting: a record with recordVersion 1 ends after
    // reserved3, and weighting falls back to 1.0.
    if (recordVersion >= 2)
        ar >> weighting;
    else
        weighting = 1.0;
}

// ---- Legacy note types ---------------------------------------------------------

namespace {

// The movements of the older program's type ids, by palette, from the
// palette's first id; the registry keys carry these names exactly.
const char* const kDoublings[] = {
    "Low G", "Low G Back Gracenote", "Half Doubling on Low G", "Low A", "Low A Back Gracenote",
    "Half Doubling on Low A", "B", "B Back Gracenote", "Half Doubling on B", "C", "C Back Gracenote",
    "Half Doubling on C", "D", "D Back Gracenote", "Half Doubling on D", "E", "E Back Gracenote",
    "Half Doubling on E", "F", "F Back Gracenote", "Half Doubling on F", "High G", "Half Doubling on High G",
    "High A"};  // 40 to 63
const char* const kEmbellishments[] = {
    "Throw On D", "Throw on D from low G", "Leumluath", "Leumluath on D", "Taorluath", "Taorluath on D",
    "Birl with G gracenote", "Birl", "Birl (2)", "Birl from C", "Touch down", "Bubbly note on low G",
    "Bubbly note without G gracenote", "Bubbly note on C", "E Strike", "D Strike", "Shake on D",
    "Shake on D, back gracenote", "Shake on B", "Shake on B without G gracenote", "Shake on D with E gracenote",
    "Shake on C with E gracenote", "Shake on B with E gracenote",
    nullptr,  // 103 is the flat sign, not a movement
    "D Strike, back gracenote", "Shake on D without gracenote", "Shake on C", "Shake on C, back gracenote",
    "Shake on C without gracenote", "Shake on B, back gracenote", "Shake on E with F gracenote",
    "Shake on E with F, back gracenote", "Shake on E without gracenote", "D Strike with E gracenote",
    "D Strike with back gracenote", "Shake on D with E, back gracenote", "Shake on C with E, back gracenote",
    "Shake on B with E, back gracenote", "Shake on B without gracenote", "Shake on D with E, without gracenote",
    "Shake on C with E without gracenote"};  // 80 to 120
const char* const kPiobaireachd[] = {
    "Cadence", "Cadence (1)", "Cadence (2)", "Cadence (3)", "Throw on D", "Embari", "Endari/Dre/Edri",
    "Dare/Vedare", "Chedari", "Adeda", "Dreo", "Harodin", "Darodo", "Grip with C gracenote",
    "Grip with B gracenote", "Hiharin", "Taorluath on low G", "Taorluath on low A", "Crunluath",
    "Crunluath staying on low G", "Crunluath on D", "Crunluath from low G", "Crunluath staying on low G, without G",
    "Crunluath on B", "A' Mach on B", "Crunluath on C", "A' Mach on C", "A' Mach on D", "Movement 1",
    "Movement 2", "Movement 3", "Movement 4", "Movement 5"};  // 133 to 165

// One palette's run of consecutive ids: names[i] belongs to id firstId + i, and typeCode is the
// palette's code as TypeInfo reports it.
struct MovementTable {
    int firstId;
    int typeCode;
    const char* const* names;
    int count;
};
// The count comes from the array's length, so adding a name widens the table's id range with no
// separate count to keep in step.
template <size_t N> constexpr MovementTable Table(int firstId, int typeCode, const char* const (&names)[N])
{
    return {firstId, typeCode, names, int(N)};
}
const MovementTable kMovementTables[] = {
    Table(40, -1, kDoublings),
    Table(80, -2, kEmbellishments),
    Table(133, -3, kPiobaireachd),
};

// Every converted note gets this width, and a movement gets half of it per gracenote.
constexpr float kNoteWidth = 0.156f;
constexpr float kMovementNoteWidth = 0.078f;

}  // namespace

CNote::TypeInfo CNote::TypeInfoFor(int typeId)
{
    static constexpr int kNoteTypes[] = {1, 2, 4, 8, 16};
    TypeInfo info;
    // kNoteTypes is indexed by the melody id, so typeId 3 gives type code 8 and glyph 36 + 3 = 39.
    if (IsMelodyType(typeId)) {
        info.typeCode = kNoteTypes[typeId];
        info.glyph = 36 + typeId;
        return info;
    }
    // Both gracenote ids share one type code and glyph 43.
    if (typeId == kFirstGracenoteType || typeId == kFirstGracenoteType + 1) {
        info.typeCode = CNoteEx::Gracenote;
        info.glyph = 43;
        return info;
    }
    // An id outside a table's range, or one whose slot is null, moves on: 104 is index 24 of the
    // table from 80 and names a movement, while 103 hits the null slot, matches no later table and
    // ends unknown.
    for (const MovementTable& table : kMovementTables) {
        // Compared before subtracting: a stored id may be anywhere in the range of int.
        if (typeId < table.firstId || typeId >= table.firstId + table.count)
            continue;
        const int index = typeId - table.firstId;
        if (table.names[index]) {
            info.typeCode = table.typeCode;
            info.movementName = QString::fromUtf8(table.names[index]);
            return info;
        }
    }
    // Whatever fell through keeps the defaults: kUnknownType, glyph 32 and an empty name.
    return info;
}

void CNote::GetTypeInfo(int& typeCode, int& glyph, QString& movementName) const
{
    const TypeInfo info = TypeInfoFor(typeId);
    typeCode = info.typeCode;
    glyph = info.glyph;
    movementName = info.movementName;
}

QString CNote::GetTypeAbbreviation(int typeId)
{
    static const std::pair<int, const char*> kCodes[] = {
        {5, "minhd"},     {6, "crotchd"},    {103, "flat"},      {130, "pg1"},       {131, "pg2"},
        {132, "pg3"},     {166, "prest"},    {167, "pabbr1"},    {168, "pabbr2"},    {169, "pgrpabb"},
        {170, "pgrpdabb"}, {171, "ptarabb"}, {172, "ptardabb"},  {173, "pcrunabbr"}, {174, "pcrundabb"},
        {175, "pmachabb"}, {176, "pthrd2"},
    };
    for (const auto& [id, code] : kCodes) {
        if (id == typeId)
            return QString::fromLatin1(code);
    }
    return QStringLiteral("??");
}

QString CNote::PaletteOfTypeCode(int typeCode)
{
    // Only the three movement codes name a palette; this name is also the first key part under
    // which BuildMovement looks a movement up.
    switch (typeCode) {
    case -1: return QStringLiteral("Doublings");
    case -2: return QStringLiteral("Embellishments");
    case -3: return QStringLiteral("Piobaireachd");
    default: return QString();
    }
}

namespace {

// The movement the registry store defines under a key below the movement
// root, or null when it defines none.
std::unique_ptr<CFixedNoteGroup> BuildDefinedMovement(const QStringList& key_, const QString& name, int repeatPass,
                                                      int repeatMarkerId)
{
    // The lookup writes the defaults of missing values, as every registry
    // read of the program does.
    const RegKey key = Registry::Get().CreateKey(MovementDefinitions::RootPath() + key_);
    if (!key)
        return nullptr;
    const QString chars = key.ReadString(QStringLiteral("Chars"), QString());
    const QString positions = key.ReadString(QStringLiteral("RelativeNotePositions"), QString());
    // The default uint32_t(-1) reads back as -1 once cast to int32_t, so a key without
    // FixedStavePosition is rejected below just as one with a negative value is.
    const auto fixedPosition = int32_t(key.ReadDword(QStringLiteral("FixedStavePosition"), uint32_t(-1)));
    if (fixedPosition < 0 || chars.isEmpty() || positions.isEmpty())
        return nullptr;
    // The movement takes the caller's name, not the key's, and Build receives the pass and marker
    // unchanged.
    auto movement = std::make_unique<CFixedNoteGroup>(name);
    movement->Build(chars, positions, repeatPass, repeatMarkerId);
    return movement;
}

// The movement of a type, or null when the registry store defines none;
// an unknown type looks under "unknown".
std::unique_ptr<CFixedNoteGroup> BuildMovement(const CNote::TypeInfo& info, int repeatPass, int repeatMarkerId)
{
    // An unknown type's name is empty, so it is looked up under the single key part "unknown"
    // rather than under a palette and a name.
    if (info.typeCode == CNote::kUnknownType)
        return BuildDefinedMovement({QStringLiteral("unknown")}, info.movementName, repeatPass, repeatMarkerId);
    // For example type code -2 with the name "Birl" is looked up under Embellishments, then Birl.
    return BuildDefinedMovement({CNote::PaletteOfTypeCode(info.typeCode), info.movementName}, info.movementName,
                                repeatPass, repeatMarkerId);
}

}  // namespace

std::unique_ptr<CFixedNoteGroup> CNote::BuildGracenoteRun(int repeatPass, int repeatMarkerId) const
{
    // The movement the definitions give it, else its own gracenotes.
    if (!movementKey.isEmpty()) {
        // The parts become the key path below the root, and the last part is the movement's name.
        const QStringList key = movementKey.split(QLatin1Char('\\'));
        if (auto movement = BuildDefinedMovement(key, key.last(), repeatPass, repeatMarkerId))
            return movement;
    }
    // Without a usable definition the run's own digits become the positions, with one '!' char per
    // gracenote: gracenotes "40" builds from chars "!!" and positions "40".
    if (gracenotes.isEmpty())
        return nullptr;
    auto movement = std::make_unique<CFixedNoteGroup>(QString());
    movement->Build(QString(gracenotes.size(), QLatin1Char('!')), gracenotes, repeatPass, repeatMarkerId);
    return movement;
}

int CNote::StavePositionOfPitch(int pitch)
{
    // Subtracting in 64 bits keeps 30 - pitch from overflowing int for any stored pitch; pitch 24
    // gives 6 before BringOntoStave.
    return CNoteEx::BringOntoStave(30 - int64_t(pitch));
}

std::unique_ptr<CFixedNoteGroup> CNote::ObjectMovement(QString& previousMovement) const
{
    // A run with gracenotes ends any pending movement, just as ConvertToNoteObject's run branch
    // answers empty.
    if (typeId == kGracenoteRun && !gracenotes.isEmpty()) {
        previousMovement.clear();
        return BuildGracenoteRun(0, 0);
    }
    const TypeInfo info = TypeInfoFor(typeId);
    // While a movement is pending, every id with a negative code, unknown ones included, is
    // absorbed: nothing is made and previousMovement stays as it is.
    if (!previousMovement.isEmpty() && info.typeCode < 0)
        return nullptr;
    previousMovement.clear();
    // A note or gracenote ends the pending movement and makes no movement.
    if (info.typeCode >= 0)
        return nullptr;
    std::unique_ptr<CFixedNoteGroup> movement = BuildMovement(info, 0, 0);
    // Only a movement actually built becomes pending, and an unknown type's name is empty, so
    // nothing after it is absorbed.
    if (movement)
        previousMovement = info.movementName;
    return movement;
}

QString CNote::ConvertToNoteObject(CBarEx* bar, float x, float y, float /*width*/, float height, CTieEx* tie,
                                   int repeatPass, int repeatMarkerId, const QString& previousMovement,
                                   int& noteCount) const
{
    // Zeroed first, so every early return reports no notes made.
    noteCount = 0;
    if (typeId == kGracenoteRun && !gracenotes.isEmpty()) {
        std::unique_ptr<CFixedNoteGroup> movement = BuildGracenoteRun(repeatPass, repeatMarkerId);
        if (!movement)
            return QString();
        noteCount = movement->GetNoteCount();
        // The width grows with the gracenotes: three of them give 3 * 0.078 = 0.234.
        movement->SetRect(x, y, float(noteCount) * kMovementNoteWidth, height);
        // The bar takes the movement on release; without a bar the unique_ptr deletes it on
        // return.
        if (bar)
            bar->AddChildSortedByX(movement.release());
        return QString();  // one note of the model holds the whole movement
    }
    const TypeInfo info = TypeInfoFor(typeId);

    // The further notes of a movement: the first one made it whole.
    if (!previousMovement.isEmpty() && info.typeCode < 0)
        return previousMovement;

    if (info.typeCode >= 0) {
        auto* note = new CNoteEx;
        note->SetRect(x, y, kNoteWidth, height);
        note->m_nStavePosition = StavePositionOfPitch(pitch);
        note->m_nType = info.typeCode;
        note->m_head.m_nCode = uint16_t(info.glyph);
        note->m_head.m_bFlipped = false;
        note->m_nDotCut = dotCut;
        note->m_bStandalone = true;
        note->m_bInMovement = false;
        note->m_fWeighting = 1.0f;
        note->m_nRepeatPass = repeatPass;
        // The marker id is kept only on a repeat pass above 0, so notes outside a repeat carry
        // marker 0.
        note->m_nRepeatMarkerId = repeatPass > 0 ? repeatMarkerId : 0;
        if (tie)
            tie->AddNote(note);
        if (bar)
            bar->AddChildSortedByX(note);
        else
            delete note;
        noteCount = 1;
        return QString();
    }

    // The message is shown but conversion carries on, trying a definition under "unknown".
    if (info.typeCode == kUnknownType) {
        CPipeDoc::ShowMessage(
            QStringLiteral("Unknown note type [%1]. This will be ignored.").arg(GetTypeAbbreviation(typeId)), true);
    }
    std::unique_ptr<CFixedNoteGroup> movement = BuildMovement(info, repeatPass, repeatMarkerId);
    if (!movement)
        return QString();
    const int n = movement->GetNoteCount();
    movement->SetRect(x, y, float(n) * kMovementNoteWidth, height);
    if (bar)
        bar->AddChildSortedByX(movement.release());
    noteCount = n;
    // The caller passes this name back as previousMovement, so the movement's further stored notes
    // are absorbed; an unknown type answers its empty name and absorbs nothing.
    return info.movementName;
}
