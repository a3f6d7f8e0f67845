// Files whose values lie beyond anything the program writes: a few bytes of a
// file our own code saved are changed, and the readers refuse or tolerate
// them without undefined behaviour (the sanitizer build turns any into a
// failure). And what is no score file at all: folders, pipes, devices, files
// far too large, a file of zeros.

#include "DocumentFixture.h"
#include "Version2Writer.h"
#include "common/TestSupport.h"

#include "document/Note.h"
#include "document/PipeDoc.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "platform/Document.h"
#include "platform/InputFile.h"

#include <QtEndian>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

template <class T> QByteArray LittleBytes(T v)
{
    QByteArray out(sizeof(T), Qt::Uninitialized);
    qToLittleEndian<T>(v, out.data());
    return out;
}

// The bytes with the one occurrence of a value's bytes replaced.
template <class T> QByteArray Patched(const QByteArray& bytes, T from, T to)
{
    const QByteArray needle = LittleBytes(from);
    const qsizetype at = bytes.indexOf(needle);
    EXPECT_GE(at, 0);
    EXPECT_EQ(bytes.indexOf(needle, at + 1), -1) << "the marker value is not unique";
    QByteArray out = bytes;
    if (at >= 0)
        out.replace(at, needle.size(), LittleBytes(to));
    return out;
}

using HostileFileTest = DocumentTest;

TEST_F(HostileFileTest, Version2NoteTypeIdsAtTheEndsOfIntAreUnknownTypes)
{
    constexpr int32_t kMarker = 0x5EEDF00D;
    V2::File file;
    V2::Bar bar;
    bar.notes = {V2::Note{.id = 1, .typeId = kMarker}};
    file.bars = {bar};
    const QByteArray saved = V2::Write(file);

    for (int32_t typeId : {INT_MIN, INT_MIN + 1, INT_MIN + 40, -1, 177, INT_MAX - 10, INT_MAX}) {
        SCOPED_TRACE(typeId);
        WriteFile(Path("types.tqa"), Patched(saved, kMarker, typeId));
        const std::unique_ptr<CPipeDoc> doc = CPipeDoc::ReadVersion2File(Path("types.tqa"));
        ASSERT_NE(doc, nullptr);
        const CNote& note = *doc->bars.at(0)->notes.at(0);
        ASSERT_EQ(note.typeId, typeId);
        EXPECT_EQ(CNote::TypeInfoFor(note.typeId).typeCode, CNote::kUnknownType);
    }
    // The ids at the edges of the movement tables still name their movements.
    EXPECT_EQ(CNote::TypeInfoFor(40).movementName, "Low G");
    EXPECT_EQ(CNote::TypeInfoFor(63).movementName, "High A");
    EXPECT_EQ(CNote::TypeInfoFor(165).movementName, "Movement 5");
    EXPECT_EQ(CNote::TypeInfoFor(39).typeCode, CNote::kUnknownType);
}

// A page and a text area with values that occur once in the file.
class HostileScoreTest : public DocumentTest {
protected:
    static constexpr float kPageWidth = 8.3125f, kPageHeight = 11.6875f, kPageMargin = 0.4375f;
    static constexpr float kAreaX = 1.0625f, kAreaWidth = 5.1875f, kAreaMargin = 0.046875f;

    QByteArray SavedScore()
    {
        auto doc = NewDocument();
        CTunePage* page = doc->GetPages()[0];
        page->m_rect.width = kPageWidth;
        page->m_rect.height = kPageHeight;
        page->m_fMarginTop = kPageMargin;
        auto* text = new CTextArea;
        page->AddChild(text, true);
        text->m_rect = RectF(kAreaX, 2.0f, kAreaWidth, 1.5f);
        text->m_fMarginRight = kAreaMargin;
        EXPECT_TRUE(doc->OnSaveDocument(Path("saved.tqb")));
        return ReadFile(Path("saved.tqb"));
    }
};

TEST_F(HostileScoreTest, GeometryNoPageCanHaveIsRefusedAsDamaged)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QByteArray saved = SavedScore();
    struct Case {
        const char* what;
        float value, replacement;
    };
    const Case cases[] = {
        {"infinite page width", kPageWidth, inf},
        {"page height no number", kPageHeight, nan},
        {"huge page height", kPageHeight, 1e30f},
        {"negative page width", kPageWidth, -8.5f},
        {"page wider than any paper", kPageWidth, 500.0f},
        {"page without width", kPageWidth, 0.0f},
        {"page without height", kPageHeight, 0.0f},
        {"page width of minus zero", kPageWidth, -0.0f},
        {"negative page margin", kPageMargin, -0.5f},
        {"page margin no number", kPageMargin, -nan},
        {"area far beyond the pages", kAreaX, 3e9f},
        {"area x no number", kAreaX, nan},
        {"negative area width", kAreaWidth, -5.0f},
        {"infinite area margin", kAreaMargin, inf},
    };

    auto doc = NewDocument();
    doc->m_nTempo = 120;
    ASSERT_TRUE(doc->OnSaveDocument(Path("mine.tqb")));
    doc->SetPathName(Path("mine.tqb"));
    const CTunePage* page0 = doc->GetPages()[0];
    ui.Clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectOpenRefused(*doc, Patched(saved, c.value, c.replacement));
        EXPECT_EQ(doc->GetPageCount(), 1);
        EXPECT_EQ(doc->GetPages()[0], page0);
        EXPECT_EQ(doc->m_nTempo, 120);
    }
    // The refusal is the damaged file's.
    WriteFile(Path("bad.tqb"), Patched(saved, kPageWidth, inf));
    EXPECT_FALSE(doc->OnOpenDocument(Path("bad.tqb")));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(ui.MessageBoxes()[0].text.contains("It is damaged or is not a file of this kind"));

    // The file as saved, and with values a page may have, opens; so does an
    // area without width, as older saves hold.
    WriteFile(Path("fine.tqb"), Patched(saved, kAreaX, 0.0f));
    ASSERT_TRUE(doc->OnOpenDocument(Path("fine.tqb")));
    EXPECT_EQ(doc->GetPages()[0]->m_rect.width, kPageWidth);
    WriteFile(Path("flat.tqb"), Patched(saved, kAreaWidth, 0.0f));
    ASSERT_TRUE(doc->OnOpenDocument(Path("flat.tqb")));
}

// What no score file can be: a folder, a pipe (even one another program feeds
// with a good score, which would otherwise keep the reader waiting), a device
// and a file far larger than any score. Each is refused with the damaged
// file's message before a byte of it is read, and the open score stays.
class NoScoreFileTest : public HostileScoreTest {
protected:
    struct Case {
        QString path;
        QString reason;
    };
    std::vector<Case> Cases(const QString& extension, const QByteArray& good)
    {
        pipe = std::make_unique<TestSupport::FedPipe>(Path("pipe" + extension), good);
        EXPECT_TRUE(pipe->IsValid());
        EXPECT_TRUE(TestSupport::MakeSparseFile(Path("huge" + extension), 3LL << 30));
        EXPECT_TRUE(TestSupport::MakeSparseFile(Path("over" + extension), InputFile::kMaxBytes + 1));
        EXPECT_TRUE(QDir(dir.path()).mkdir("folder" + extension));
        const QString tooLarge = "it is larger than 64 MB, far larger than any file of its kind";
        return {
            {Path("folder" + extension), "it is a folder, not a file"},
            {Path("pipe" + extension), "it is a pipe, not a file"},
            {"/dev/zero", "it is a device, not a file"},
            {Path("huge" + extension), tooLarge},
            {Path("over" + extension), tooLarge},
        };
    }
    std::unique_ptr<TestSupport::FedPipe> pipe;
};

TEST_F(NoScoreFileTest, AScoreIsRefusedAsDamagedBeforeItIsRead)
{
    auto doc = NewDocument();
    doc->m_nTempo = 120;
    const QByteArray good = SavedScore();
    ui.Clear();
    for (const Case& c : Cases(".tqb", good)) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_FALSE(doc->OnOpenDocument(c.path));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, Document::DamagedFileText(c.path, c.reason));
        EXPECT_TRUE(ui.MessageBoxes()[0].text.contains("It is damaged or is not a file of this kind (" + c.reason));
        EXPECT_EQ(doc->m_nTempo, 120);
        ui.Clear();
    }
}

TEST_F(NoScoreFileTest, ImportsRefuseWhatIsNoTuneFileAsDamaged)
{
    V2::File version2;
    version2.bars.resize(1);
    version2.bars[0].notes = {V2::Note{}};
    const QByteArray tune = "\"Tune\",(T,L)\n& 2_4 I!'' E_4 ! F_4 !t\n";
    const struct {
        const char* extension;
        QByteArray good;
        void (CTalvaskerrProDoc::*import)(const QString&);
    } kinds[] = {
        {".tqa", V2::Write(version2), &CTalvaskerrProDoc::ImportVersion2File},
        {".bww", tune, &CTalvaskerrProDoc::ImportBwwFile},
    };
    for (const auto& kind : kinds) {
        for (const Case& c : Cases(kind.extension, kind.good)) {
            SCOPED_TRACE(c.path.toStdString());
            auto doc = NewDocument();
            ui.Clear();
            (doc.get()->*kind.import)(c.path);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text, Document::DamagedFileText(c.path, c.reason));
            EXPECT_EQ(doc->GetPages().front()->GetChildCount(), 0);
        }
        pipe.reset();
    }
}

// A file that reads as a version-2 file but holds nothing but zeros has no
// page and is no score: it is refused like a damaged one.
TEST_F(HostileFileTest, AVersion2FileOfZerosIsRefused)
{
    for (int size : {200, 4096}) {
        WriteFile(Path("zeros.tqa"), QByteArray(size, '\0'));
        auto doc = NewDocument();
        ui.Clear();
        doc->ImportVersion2File(Path("zeros.tqa"));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u) << size;
        EXPECT_EQ(ui.MessageBoxes()[0].text, "File does not appear to be v2.3 format");
        EXPECT_EQ(doc->GetPages().front()->GetChildCount(), 0);
    }
}

}  // namespace
