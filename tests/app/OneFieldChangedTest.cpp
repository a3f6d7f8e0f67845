// Real saved scores with one field changed, opened with the Open command of
// the running program: a value no score holds is refused at opening with the
// damaged file's message; everything the program opens it plays to the end,
// saves, and opens again.

#include "RealAppFixture.h"
#include "common/TestSupport.h"

#include "document/CommandIds.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Document.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <climits>
#include <functional>
#include <limits>

namespace {

template <class T> QByteArray LittleBytes(T v)
{
    QByteArray out(sizeof(T), Qt::Uninitialized);
    qToLittleEndian<T>(v, out.data());
    return out;
}

class OneFieldChangedTest : public RealAppWithSamplesTest {
protected:
    static QByteArray Template(const char* name)
    {
        return ReadAll(QStringLiteral(TVQ_BUILD_DIR "/templates/") + QLatin1String(name));
    }
    // Where a run of bytes stands in a file, once.
    static qsizetype Find(const QByteArray& bytes, const QByteArray& needle)
    {
        const qsizetype at = bytes.indexOf(needle);
        EXPECT_GE(at, 0);
        EXPECT_EQ(bytes.indexOf(needle, at + 1), -1) << "the bytes are not unique";
        return at;
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    template <class T> static QByteArray Changed(const QByteArray& bytes, qsizetype at, T value)
    {
        QByteArray out = bytes;
        out.replace(at, qsizetype(sizeof(T)), LittleBytes(value));
        return out;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = scoreDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Opens with the Open command; true when a score window shows it.
    bool Open(const QString& path)
    {
        ui().Clear();
        ui().AnswerFileDialog(path);
        EXPECT_TRUE(Command(ID_FILE_OPEN));
        return View() != nullptr && Doc()->GetPathName() == path;
    }
    void ExpectRefusedAsDamaged(const QString& path)
    {
        EXPECT_FALSE(Open(path));
        ASSERT_EQ(ui().MessageBoxes().size(), 1u);
        EXPECT_TRUE(ui().MessageBoxes()[0].text.startsWith(Document::DamagedFileText(path, QString()).chopped(2)))
            << ui().MessageBoxes()[0].text.toStdString();
        EXPECT_EQ(View(), nullptr);
    }
    void CloseAll()
    {
        while (Doc()) {
            Doc()->SetModifiedFlag(false);
            ASSERT_TRUE(Command(ID_FILE_CLOSE));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Settle();
        }
    }
    // A corpus tune imported with the Import BWW command and saved with Save
    // As: a real saved score, still open.
    QString ImportAndSave(const char* tune)
    {
        ui().AnswerFileDialog(QDir(TestSupport::CorpusDir()).filePath(QLatin1String(tune)));
        EXPECT_TRUE(Command(ID_IMPORT_BWW));
        EXPECT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
        View()->viewport()->grab();  // the first paint builds the tune
        Settle();
        const QString path = scoreDir.filePath(QStringLiteral("Saved.tqb"));
        ui().AnswerFileDialog(path);
        EXPECT_TRUE(Command(ID_FILE_SAVE_AS));
        return path;
    }
    // The first object of the open score the test picks, in page order.
    CTVQObj* First(const std::function<bool(CTVQObj*)>& wanted) const
    {
        std::function<CTVQObj*(CTVQObj*)> search = [&](CTVQObj* object) -> CTVQObj* {
            if (wanted(object))
                return object;
            if (auto* container = dynamic_cast<CGraphObjContainer*>(object))
                for (CTVQObj* child : container->GetChildren())
                    if (CTVQObj* found = search(child))
                        return found;
            return nullptr;
        };
        for (CTunePage* page : Doc()->GetPages())
            if (CTVQObj* found = search(page))
                return found;
        return nullptr;
    }
    // Where an object's record starts in the saved bytes: at its rectangle.
    static qsizetype RecordOf(const QByteArray& saved, const CTVQObj* object)
    {
        const RectF r = object->m_rect;
        return Find(saved, LittleBytes(r.x) + LittleBytes(r.y) + LittleBytes(r.width) + LittleBytes(r.height));
    }
    // Played until the tune ends by itself.
    void PlayToTheEnd()
    {
        ASSERT_TRUE(Command(ID_PLAY_PLAY));
        for (int i = 0; i < 20000 && frame->IsPlaying(); ++i) {
            soundDriver.Advance(4410 * 4);
            Settle();
        }
        EXPECT_FALSE(frame->IsPlaying());
    }
    // Opened: played to its end, saved, closed and opened again.
    void ExpectKept(const QString& path)
    {
        ASSERT_TRUE(Open(path));
        View()->viewport()->grab();
        PlayToTheEnd();
        SaveAndOpenAgain();
        CloseAll();
    }

    // Saved with the Save command, closed, and opened again.
    void SaveAndOpenAgain()
    {
        const QString path = Doc()->GetPathName();
        ui().Clear();
        ASSERT_TRUE(Command(ID_FILE_SAVE));
        EXPECT_TRUE(ui().MessageBoxes().empty());
        CloseAll();
        EXPECT_TRUE(Open(path));
        EXPECT_TRUE(ui().MessageBoxes().empty());
    }
};

// An ending's lines are counted from its area's first and its halves follow
// one another. Lines past the area's last are what a conversion or a
// shortened area leaves, shown on the last line.
TEST_F(OneFieldChangedTest, AnEndingNamesLinesOfItsAreaInOrder)
{
    // The quick-start template whose last part opens on its second time:
    // an ending from line 6 to line 7 of 8.
    const QByteArray saved = Template("4_Parts_Start_2ndTime_Portrait.tqb");
    const qsizetype first = Find(saved, LittleBytes<int32_t>(5) + LittleBytes<int32_t>(6) + LittleBytes<int32_t>(6));
    const qsizetype split = first + 4, last = first + 8;
    const struct {
        const char* what;
        qsizetype at;
        int32_t line;
        bool opens;
    } cases[] = {
        {"first line INT_MIN", first, INT_MIN, false},
        {"first line before the area's", first, -1, false},
        {"second time before the first", split, 4, false},
        {"end before the second time", last, 5, false},
        {"end one line past the area", last, 8, true},
        {"end far past the area", last, INT_MAX, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("Ending.tqb"), Changed(saved, c.at, c.line));
        if (!c.opens) {
            ExpectRefusedAsDamaged(path);
            continue;
        }
        ASSERT_TRUE(Open(path));
        View()->viewport()->grab();
        SaveAndOpenAgain();
        CloseAll();
    }
}

// What layout places from a movement's or a stave's rectangle and margins
// must lie on the pages; a value that would take it beyond is refused at
// opening, never after a save.
TEST_F(OneFieldChangedTest, WhatLayoutPlacesFromAScoreStaysWithinThePages)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString original = ImportAndSave("limepipes-bww__pio_throws_and_doublings.bww");
    const QByteArray saved = ReadAll(original);
    const CTVQObj* movement = First([](CTVQObj* o) { return dynamic_cast<CFixedNoteGroup*>(o) != nullptr; });
    const CTVQObj* stave = First([](CTVQObj* o) { return dynamic_cast<CStave*>(o) != nullptr; });
    ASSERT_TRUE(movement && stave);
    const qsizetype movementAt = RecordOf(saved, movement), staveAt = RecordOf(saved, stave);
    const float staveWidth = stave->m_rect.width;
    CloseAll();
    const struct {
        const char* what;
        qsizetype at;
        float value;
        bool opens;
    } cases[] = {
        // The notes of the movement drawn past 100,000 inches.
        {"movement's left margin 99,999", movementAt + 16, 99999.0f, false},
        {"movement wider than a page", movementAt + 8, 500.0f, false},
        // Refitted to the header at opening, the bars stretch a
        // hundred-thousandth of an inch to the stave's width.
        {"stave's left margin leaving its bars no room", staveAt + 16, staveWidth - 1e-5f, false},
        {"movement's left margin a page holds", movementAt + 16, 0.05f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("Layout.tqb"), Changed(saved, c.at, c.value));
        if (c.opens)
            ExpectKept(path);
        else
            ExpectRefusedAsDamaged(path);
    }
}

// A weighting is a length the program gives a note, from nothing to a
// movement's longest gracenote; one flipped bit that makes it infinite (a
// note of 2^32 ticks, a play that never ends) is refused at opening.
TEST_F(OneFieldChangedTest, ANotesWeightingIsALengthTheProgramGives)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString original = ImportAndSave("limepipes-bww__pio_throws_and_doublings.bww");
    const QByteArray saved = ReadAll(original);
    const CTVQObj* note = First([](CTVQObj* o) {
        auto* n = dynamic_cast<CNoteEx*>(o);
        return n && !n->IsGracenote() && dynamic_cast<CBarEx*>(n->GetParent());
    });
    ASSERT_NE(note, nullptr);
    // After the rectangle, the margins, the head, two flags and seven numbers.
    const qsizetype weighting = RecordOf(saved, note) + 64;
    ASSERT_EQ(saved.mid(weighting, 4), LittleBytes(1.0f));
    CloseAll();
    const struct {
        const char* what;
        float value;
        bool opens;
    } cases[] = {
        {"one bit flipped to infinity", std::numeric_limits<float>::infinity(), false},
        {"no number", std::numeric_limits<float>::quiet_NaN(), false},
        {"negative", -1.0f, false},
        {"past a cadence's longest note", 2.2f, false},
        {"a cadence's longest note", CNoteEx::kMaxWeighting, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("Weighting.tqb"), Changed(saved, weighting, c.value));
        if (c.opens)
            ExpectKept(path);
        else
            ExpectRefusedAsDamaged(path);
    }
}

}  // namespace
