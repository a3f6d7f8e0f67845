// The note's stored record, and joining its tie again on loading.

#include "NoteTestSupport.h"
#include "common/Bytes.h"

#include "model/NoteEx.h"
#include "model/ScoreClasses.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Writes the note through a storing Archive into an in-memory buffer and returns the bytes. The
// optional document goes to the archive: in BytesInOrder it is the document whose tie the note has
// joined, and that tie's id, 0x0102, appears in the record.
QByteArray Store(const CNoteEx& note, ArchiveDocument* doc = nullptr)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Store, &ScoreClassRegistry(), doc);
    ar.WriteObject(&note);
    return data;
}

// Takes the bytes by value so that the QBuffer reads a local copy. A record cut short throws
// ArchiveException, as TruncatedRecordFailsWithoutJoiningTheTie expects.
std::unique_ptr<CNoteEx> Load(QByteArray data, ArchiveDocument* doc = nullptr)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &ScoreClassRegistry(), doc);
    return ar.ReadOwned<CNoteEx>();
}

// A note with every stored field set to a value of its own.
std::unique_ptr<CNoteEx> SampleNote()
{
    // Type 16 is the semiquaver of the glyph table, so the record's type field is 16.
    auto note = std::make_unique<CNoteEx>(16);
    note->m_rect = RectF(1.5f, 2.25f, 0.125f, 0.75f);
    // SetMargins takes left, right, top, bottom, while the record holds left, top, right, bottom.
    // So these four values are stored as 0.01, 0.03, 0.02, 0.04.
    note->SetMargins(0.01f, 0.02f, 0.03f, 0.04f);
    note->m_bStandalone = false;
    note->m_bInMovement = true;
    // Not standalone but in a movement: the head glyph becomes 33, the movement gracenote head,
    // whatever the type.
    note->UpdateGlyphs();  // head 33
    note->m_nAbbreviation = 0xA2;
    // The second UpdateGlyphs makes the abbreviation glyph follow the 0xA2 just set, which the
    // round trip checks through m_abbreviation.m_nCode.
    note->UpdateGlyphs();
    note->m_nStavePosition = 4;
    note->m_nDotCut = CNoteEx::Cut;
    note->m_nRepeatPass = 2;
    note->m_nRepeatMarkerId = 6;
    note->m_fWeighting = 0.75f;
    return note;
}

TEST(NoteRecord, BytesInOrder)
{
    TieDocument doc;
    // The note is joined to a tie with a known id so that the id field is not empty in the
    // expected bytes.
    CTieEx& tie = doc.AddTie(0x0102);
    auto note = SampleNote();
    tie.AddNote(note.get());

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Header of a new class: the FF FF marker, schema 1, then the name length 7, which is
    // strlen("CNoteEx").
    out << quint16(0xFFFF) << quint16(1) << quint16(7);
    out.writeRawData("CNoteEx", 7);
    // Rectangle, then the margins left, top, right, bottom; no child list.
    out << 1.5f << 2.25f << 0.125f << 0.75f << 0.01f << 0.03f << 0.02f << 0.04f;
    // The head glyph 33 set up by SampleNote, then two one-byte values.
    out << quint16(33) << quint8(0) << quint8(1);
    // Type 16, abbreviation 0xA2, stave position 4, then the tie id taken from the joined tie, the
    // dot/cut and repeat pass (both 2 here), the marker id 6 and the weighting. WithTieId relies
    // on the tie id being the fifth 4-byte value from the end.
    out << qint32(16) << qint32(0xA2) << qint32(4) << qint32(0x0102) << qint32(2) << qint32(2)
        << qint32(6) << 0.75f;

    // Both sides are compared as spaced hex so that a failure prints a readable byte dump.
    EXPECT_EQ(Store(*note, &doc).toHex(' '), expected.toHex(' '));
}

TEST(NoteRecord, RoundTripKeepsEveryFieldAndARowBelowLowG)
{
    auto note = SampleNote();
    note->m_nStavePosition = 14;  // a row below the stave, as older scores convert
    // The flip is set only to show it does not survive: the loaded head is expected unflipped.
    note->m_head.m_bFlipped = true;

    auto loaded = Load(Store(*note));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_rect, note->m_rect);
    EXPECT_EQ(loaded->m_fMarginLeft, 0.01f);
    EXPECT_EQ(loaded->m_fMarginRight, 0.02f);
    EXPECT_EQ(loaded->m_fMarginTop, 0.03f);
    EXPECT_EQ(loaded->m_fMarginBottom, 0.04f);
    EXPECT_EQ(loaded->m_head.m_nCode, 33);
    EXPECT_FALSE(loaded->m_head.m_bFlipped);
    EXPECT_FALSE(loaded->m_bStandalone);
    EXPECT_TRUE(loaded->m_bInMovement);
    EXPECT_EQ(loaded->m_nType, 16);
    EXPECT_EQ(loaded->m_nAbbreviation, 0xA2);
    EXPECT_EQ(loaded->m_abbreviation.m_nCode, 0xA2);
    EXPECT_EQ(loaded->m_nStavePosition, 14);
    // Position 14 lies past 11, where the pitch slot is clamped to 0.
    EXPECT_EQ(loaded->GetPitchSlot(), 0);
    EXPECT_EQ(loaded->m_nDotCut, CNoteEx::Cut);
    EXPECT_EQ(loaded->m_nRepeatPass, 2);
    EXPECT_EQ(loaded->m_nRepeatMarkerId, 6);
    EXPECT_EQ(loaded->m_fWeighting, 0.75f);
    // No document was given to the archive, so the tie id cannot be resolved.
    EXPECT_EQ(loaded->GetTie(), nullptr);
    EXPECT_EQ(loaded->GetChildCount(), 0);
}

// A position no program writes lands on the nearest row of the stave's grid
// (rows 0 to 19), so that nothing drawn or saved again lies off the page.
TEST(NoteRecord, APositionOffTheStaveIsBroughtOntoIt)
{
    // Each stored position and the position expected after loading. The INT32 extremes check that
    // clamping does not overflow.
    const struct {
        int32_t stored, loaded;
    } cases[] = {
        {INT32_MIN, 0}, {-1, 0}, {0, 0}, {3, 3}, {11, 11}, {19, 19}, {20, 19}, {40, 19}, {INT32_MAX, 19},
    };
    for (const auto& c : cases) {
        auto note = SampleNote();
        note->m_nStavePosition = c.stored;
        auto loaded = Load(Store(*note));
        ASSERT_TRUE(loaded);
        // The stored value is streamed into the message so that a failure names its case.
        EXPECT_EQ(loaded->m_nStavePosition, c.loaded) << c.stored;
    }
}

// The record as stored, with the tie id replaced.
QByteArray WithTieId(QByteArray record, qint32 id)
{
    // The last five 4-byte values are tie id, dot/cut, repeat pass, marker id and weighting, so
    // the tie id starts 4 × 5 = 20 bytes before the end.
    const int tieOffset = int(record.size()) - 4 * 5;
    return record.replace(tieOffset, 4, TestSupport::U32(uint32_t(id)));
}

TEST(NoteRecord, LoadingJoinsTheTieOfTheDocument)
{
    TieDocument doc;
    // A second tie with another id shows that loading joins only the tie whose id matches.
    CTieEx& other = doc.AddTie(3);
    CTieEx& tie = doc.AddTie(9);
    CNoteEx first(4);
    // A note already in the tie means the loaded note must be appended at index 1.
    tie.AddNote(&first);

    const QByteArray record = WithTieId(Store(*SampleNote()), 9);
    auto loaded = Load(record, &doc);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetTie(), &tie);
    ASSERT_EQ(tie.GetNotes().size(), 2u);
    EXPECT_EQ(tie.GetNotes()[1], loaded.get());
    EXPECT_TRUE(other.GetNotes().empty());
    // Storing again with the document writes id 9 from the joined tie, so the bytes match the
    // record exactly.
    EXPECT_EQ(Store(*loaded, &doc), record);
}

TEST(NoteRecord, TiesAreNotResolvedWithoutADocumentOrAKnownId)
{
    TieDocument doc;
    CTieEx& tie = doc.AddTie(9);

    // The clipboard's archive has no document.
    auto pasted = Load(WithTieId(Store(*SampleNote()), 9));
    EXPECT_EQ(pasted->GetTie(), nullptr);

    // 0 and 8 name no tie in the document. -9 becomes a large unsigned key in the document's map
    // and is not found either.
    for (qint32 id : {0, 8, -9}) {
        auto loaded = Load(WithTieId(Store(*SampleNote()), id), &doc);
        EXPECT_EQ(loaded->GetTie(), nullptr) << id;
    }
    EXPECT_TRUE(tie.GetNotes().empty());
}

TEST(NoteRecord, TruncatedRecordFailsWithoutJoiningTheTie)
{
    TieDocument doc;
    CTieEx& tie = doc.AddTie(9);
    const QByteArray record = WithTieId(Store(*SampleNote()), 9);
    // Two bytes are cut from the weighting, after the tie id has been read. The tie must still
    // hold no note afterwards.
    EXPECT_THROW(Load(record.left(record.size() - 2), &doc), ArchiveException);
    EXPECT_TRUE(tie.GetNotes().empty());
}

// Neither a destroyed note nor a destroyed tie stays referenced by the other.
TEST(NoteTie, DestroyingEitherSideUnlinksTheOther)
{
    CTieEx tie;
    auto first = std::make_unique<CNoteEx>(4);
    auto second = std::make_unique<CNoteEx>(4);
    auto third = std::make_unique<CNoteEx>(4);
    tie.AddNote(first.get());
    tie.AddNote(second.get());
    tie.AddNote(third.get());
    // The tie's value counts its notes: three here.
    EXPECT_EQ(tie.m_nValue, 3);
    EXPECT_EQ(second->GetTie(), &tie);

    second.reset();
    // Destroying the middle note removes it from the tie and keeps the others in order.
    EXPECT_EQ(tie.GetNotes(), (std::vector<CNoteEx*>{first.get(), third.get()}));

    {
        auto shortLived = std::make_unique<CTieEx>();
        shortLived->AddNote(first.get());  // first keeps its own tie
        EXPECT_EQ(first->GetTie(), &tie);
        // Like first, third stays with its earlier tie. So destroying shortLived at the end of the
        // block must leave both notes' tie untouched.
        shortLived->AddNote(third.get());
    }
    EXPECT_EQ(first->GetTie(), &tie);
    EXPECT_EQ(third->GetTie(), &tie);

    auto owned = std::make_unique<CTieEx>();
    auto lone = std::make_unique<CNoteEx>(4);
    owned->AddNote(lone.get());
    // Destroying the tie clears the tie pointer of the note it held.
    owned.reset();
    EXPECT_EQ(lone->GetTie(), nullptr);
}

}  // namespace
