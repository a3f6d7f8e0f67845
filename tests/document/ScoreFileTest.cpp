// The score file's top-level stream, its version gates, checked values, bad
// files, ties by id, and the play-only export.

#include "DocumentFixture.h"

#include "model/PageArea.h"
#include "model/TieEx.h"
#include "model/TunePage.h"
#include "platform/Archive.h"

#include <QDir>
#include <QPrinterInfo>

#include <cmath>
#include <limits>
#include <optional>

namespace {
struct FileLayout {
    // Version 7 is the newest layout the score tests read and write; versions 0 and 8 are refused.
    uint32_t version = 7;
    float paperWidth = 8.5f;
    float paperHeight = 11.0f;
    uint32_t tempo = 90;
    // Clearing zoom or locked leaves that field out of the stream, which is how a layout stands in
    // for an older version's file.
    std::optional<float> zoom = 1.25f;
    std::optional<uint32_t> locked = 0u;
    int pages = 1;
    QByteArray ties = U16(0);  // the tie list as stored
    int tieIndices = 0;        // map indices the ties take (classes and objects)
};

// Fills the 220-byte printer settings block with i*7 truncated to a byte (for example, index 40
// gives 280, stored as 24). This gives a non-zero pattern that an all-zero default block can't be
// mistaken for when it is compared after loading.
QByteArray Settings()
{
    QByteArray block(220, '\0');
    for (int i = 0; i < 220; ++i)
        block[i] = char(i * 7);
    return block;
}

QByteArray PageRecord(float y, float w, float h, float margin = 0.4f)
{
    // Builds one page record of 34 bytes: a leading zero float, the page top y, the width and
    // height, four equal margins, and a final 16-bit zero.
    return F32(0) + F32(y) + F32(w) + F32(h) + F32(margin) + F32(margin) + F32(margin) + F32(margin) + U16(0);
}

QByteArray ScoreFile(const FileLayout& s)
{
    // Writes the stream in the order the document reads it: version, tie list, page count, pages,
    // paper size, settings, tempo, then the optional zoom and locked fields.
    QByteArray out = U32(s.version) + s.ties + U16(uint16_t(s.pages));
    // Each new class or object in the stream takes the next map index from 1. The ties use the
    // first tieIndices indices, so the page class lands just after them. With no ties, a second
    // page is written as 0x8001.
    const uint16_t pageClassIndex = uint16_t(s.tieIndices + 1);
    for (int i = 0; i < s.pages; ++i) {
        // Only the first page names its class. Later pages point back to it by index with the high
        // bit set.
        out += i == 0 ? NewClass("CTunePage") : U16(0x8000 | pageClassIndex);
        // Pages are stacked down the paper, so page i starts at i times the paper height (page 1
        // at y 11 with the default layout).
        out += PageRecord(i * s.paperHeight, s.paperWidth, s.paperHeight);
    }
    out += F32(s.paperWidth) + F32(s.paperHeight) + Settings() + U32(s.tempo);
    if (s.zoom)
        out += F32(*s.zoom);
    if (s.locked)
        out += U32(*s.locked);
    return out;
}

// A page area whose record fails while storing when armed.
class FailingArea : public CPageArea {
    // Registered as a serial class so it can sit in a page's children and go through the archive
    // like any area.
    TVQ_DECLARE_SERIAL(FailingArea)

public:
    void Serialize(Archive& ar) override
    {
        CPageArea::Serialize(ar);
        // Fails only on storing, so a file holding this area can still be loaded. The loading
        // tests are unaffected, and clearing armed lets later saves succeed.
        if (armed && ar.IsStoring())
            Archive::Fail(ArchiveException::Generic, "disk trouble");
    }
    bool armed = true;
};
TVQ_IMPLEMENT_SERIAL(FailingArea, CPageArea, 1)

const QByteArray kMarker = QByteArray::fromHex("FFFEFF0576005F0051002D006B00");
}  // namespace

// The 297 bytes are 23 for the version, the empty tie list, the page count and the new class tag
// with CTunePage, then 34 for the page record, 8 for the paper size, 220 for the settings, and 4
// each for tempo, zoom and locked.
TEST_F(DocumentTest, NewScoreSavesTo297BytesAndReadsBackToTheSameBytes)
{
    auto doc = NewDocument();
    const float w = doc->m_fPaperWidth, h = doc->m_fPaperHeight;
    // Paper size and settings depend on the machine's printer, so they are only pinned down when
    // no default printer exists.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // The locale's paper, upright: A4 or Letter.
        const std::pair<float, float> paper(w, h);
        EXPECT_TRUE(paper == std::pair(CTalvaskerrProDoc::kA4Short, CTalvaskerrProDoc::kA4Long)
                    || paper == std::pair(8.5f, 11.0f));
        EXPECT_EQ(doc->m_devMode, (std::array<uint8_t, 220>{}));
    }
    ASSERT_TRUE(doc->OnSaveDocument(Path("new.tqb")));
    const QByteArray saved = ReadFile(Path("new.tqb"));

    const QByteArray devMode(reinterpret_cast<const char*>(doc->m_devMode.data()), 220);
    // The tail holds tempo 74, zoom 1.0 and unlocked, which are the values a new document stores.
    const QByteArray expected = QByteArray::fromHex("07000000" "0000" "0100" "FFFF01000900") + "CTunePage"
                                + F32(0) + F32(0) + F32(w) + F32(h) + F32(0.4f) + F32(0.4f) + F32(0.4f)
                                + F32(0.4f) + QByteArray::fromHex("0000") + F32(w) + F32(h) + devMode
                                + QByteArray::fromHex("4A000000" "0000803F" "00000000");
    EXPECT_EQ(saved.size(), 297);
    EXPECT_EQ(saved.toHex(), expected.toHex());

    CTalvaskerrProDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Path("new.tqb")));
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetTitle(), "new.tqb");
    ASSERT_EQ(loaded.GetPageCount(), 1);
    EXPECT_EQ(loaded.GetPages()[0]->GetParent(), nullptr);
    ASSERT_TRUE(loaded.OnSaveDocument(Path("again.tqb")));
    // Loading and saving again must reproduce the first file byte for byte, so no field is lost or
    // normalised on the way through.
    EXPECT_EQ(ReadFile(Path("again.tqb")).toHex(), saved.toHex());
    EXPECT_EQ(ui.MessageBoxes().size(), 0u);
}

TEST_F(DocumentTest, OlderVersionsLoadWithTheirDefaultsAndSaveAsVersion7)
{
    struct Case {
        uint32_t version;
        std::optional<float> zoom;
        std::optional<uint32_t> locked;
        float expectedZoom;
        bool expectedLocked;
    };
    // Version 1 has neither zoom nor locked and gets 1.0 and false. Version 2 adds zoom, and
    // version 3 onwards adds locked.
    const Case cases[] = {
        {1, std::nullopt, std::nullopt, 1.0f, false},
        {2, 1.5f, std::nullopt, 1.5f, false},
        {3, 1.5f, 1u, 1.5f, true},
        {7, 0.75f, 0u, 0.75f, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.version);
        FileLayout layout;
        layout.version = t.version;
        layout.zoom = t.zoom;
        layout.locked = t.locked;
        layout.pages = 2;
        WriteFile(Path("old.tqb"), ScoreFile(layout));
        // Presets the global to the opposite of the expected value, which proves the load writes
        // it rather than leaving it alone.
        g_bTuneLocked = !t.expectedLocked;

        CTalvaskerrProDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Path("old.tqb")));
        EXPECT_EQ(doc.m_nVersion, t.version);
        EXPECT_EQ(doc.m_fStoredZoom, t.expectedZoom);
        EXPECT_EQ(doc.IsLocked(), t.expectedLocked);
        EXPECT_EQ(g_bTuneLocked, t.expectedLocked);
        // After a load the stored zoom is marked to be applied. The save below clears that mark
        // again.
        EXPECT_EQ(doc.m_bApplyZoom, 1);
        EXPECT_EQ(doc.m_nTempo, 90);
        ASSERT_EQ(doc.GetPageCount(), 2);
        EXPECT_EQ(doc.GetPages()[1]->m_rect, RectF(0, 11, 8.5f, 11));

        // Saved with every field; without a view the zoom written is 1.0.
        ASSERT_TRUE(doc.OnSaveDocument(Path("new.tqb")));
        // The saved file is the same layout raised to version 7, with zoom 1.0 because no view
        // exists and locked written out explicitly.
        FileLayout saved = layout;
        saved.version = 7;
        saved.zoom = 1.0f;
        saved.locked = t.expectedLocked ? 1u : 0u;
        EXPECT_EQ(ReadFile(Path("new.tqb")).toHex(), ScoreFile(saved).toHex());
        EXPECT_EQ(doc.m_nVersion, 7u);
        EXPECT_EQ(doc.m_bApplyZoom, 0);
    }
}

TEST_F(DocumentTest, UnusableValuesFromAFileLoadAsDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> defaultPaper = CTalvaskerrProDoc().GetDefaultPaperSize();
    struct Case {
        float zoom, width, height;
        uint32_t tempo;
        float expectedZoom;
        bool defaultPaperExpected;
        int expectedTempo;
    };
    // Zoom of zero, NaN or infinity falls back to 1.0, but a negative zoom is kept as
    // fit-to-width. Tempo 0, or uint32 -5 (4294967291), falls back to 74. Zero, negative,
    // non-finite or huge paper sizes fall back to the default paper as a pair.
    const Case cases[] = {
        {0.0f, 8.5f, 11.0f, 90, 1.0f, false, 90},
        {nan, 8.5f, 11.0f, 90, 1.0f, false, 90},
        {inf, 8.5f, 11.0f, 90, 1.0f, false, 90},
        {-1.0f, 8.5f, 11.0f, 90, -1.0f, false, 90},  // fit to width
        {1.0f, 8.5f, 11.0f, 0, 1.0f, false, 74},
        {1.0f, 8.5f, 11.0f, uint32_t(-5), 1.0f, false, 74},
        {1.0f, 0.0f, 11.0f, 90, 1.0f, true, 90},
        {1.0f, 8.5f, -2.0f, 90, 1.0f, true, 90},
        {1.0f, nan, 11.0f, 90, 1.0f, true, 90},
        {1.0f, 8.5f, inf, 90, 1.0f, true, 90},
        {1.0f, 1e30f, 11.0f, 90, 1.0f, true, 90},  // larger than any paper
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.zoom << " " << t.width << "x" << t.height << " " << t.tempo);
        FileLayout layout;
        layout.zoom = t.zoom;
        layout.paperWidth = t.width;
        layout.paperHeight = t.height;
        layout.tempo = t.tempo;
        // No pages, so the fields after the page count are the only thing under test.
        layout.pages = 0;
        WriteFile(Path("values.tqb"), ScoreFile(layout));
        CTalvaskerrProDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Path("values.tqb")));
        EXPECT_EQ(doc.m_fStoredZoom, t.expectedZoom);
        EXPECT_EQ(doc.m_nTempo, t.expectedTempo);
        const std::pair<float, float> paper{doc.m_fPaperWidth, doc.m_fPaperHeight};
        const std::pair<float, float> expected =
            t.defaultPaperExpected ? defaultPaper : std::pair<float, float>(t.width, t.height);
        EXPECT_EQ(paper, expected);
        // The settings block is kept exactly as read even when other values were replaced.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(doc.m_devMode.data()), 220), Settings());
    }
}

TEST_F(DocumentTest, BadFilesGiveAClearErrorAndLeaveDocumentAndFileAlone)
{
    FileLayout good;
    good.pages = 2;
    // One tie: the CTieEx class tag, then its 32-bit id 3. Together they take map indices 1 and 2,
    // so the page class takes index 3.
    good.ties = U16(1) + NewClass("CTieEx") + U32(3);
    good.tieIndices = 2;
    const QByteArray valid = ScoreFile(good);

    const QByteArray page = PageRecord(0, 8.5f, 11);
    const QByteArray tail = F32(8.5f) + F32(11) + Settings() + U32(90) + F32(1) + U32(0);
    std::vector<std::pair<std::string, QByteArray>> files;
    // Every proper prefix of a valid file, from empty up to one byte short, must be refused.
    for (int n = 0; n < valid.size(); ++n)
        files.push_back({"cut at " + std::to_string(n), valid.left(n)});
    files.push_back({"garbage", QByteArray("This is not a score at all, just some words.")});
    for (uint32_t version : {0u, 8u, 0xFFFFFFFFu})
        files.push_back({"version " + std::to_string(version), U32(version) + valid.mid(4)});
    files.push_back({"unknown class", U32(7) + U16(0) + U16(1) + NewClass("CBogus") + page + tail});
    files.push_back({"tie where a page should be", U32(7) + U16(0) + U16(1) + NewClass("CTieEx") + U32(1) + tail});
    files.push_back({"page where a tie should be", U32(7) + U16(1) + NewClass("CTunePage") + page + U16(0) + tail});
    // The page record loses its final 16-bit zero, which is replaced by 1 and a reference to the
    // page class, so a page appears as a page's child.
    files.push_back({"page inside a page", U32(7) + U16(0) + U16(1) + NewClass("CTunePage") + page.left(32) + U16(1)
                                               + U16(0x8001) + page + tail});
    files.push_back({"null page", U32(7) + U16(0) + U16(1) + U16(0) + tail});
    // The second entry refers back to object index 2, the page already read, instead of a new
    // page.
    files.push_back({"page listed twice", U32(7) + U16(0) + U16(2) + NewClass("CTunePage") + page + U16(2) + tail});
    // A CTunePage tag by hand, with schema 2 where the new page tag carries 1.
    files.push_back({"wrong schema", U32(7) + U16(0) + U16(1) + U16(0xFFFF) + U16(2) + U16(9) + "CTunePage" + page
                                         + tail});

    auto doc = NewDocument();
    doc->m_nTempo = 120;
    ASSERT_TRUE(doc->OnSaveDocument(Path("mine.tqb")));
    doc->SetPathName(Path("mine.tqb"));
    // A saved document with a path and unsaved changes, so each refusal can be checked to leave
    // path, pages, tempo and the modified flag as they were.
    doc->SetModifiedFlag(true);
    const CTunePage* page0 = doc->GetPages()[0];
    ui.Clear();
    g_bTuneLocked = false;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ExpectOpenRefused(*doc, bytes);
        // The document is as it was: same pages, settings, path and state.
        EXPECT_EQ(doc->GetPageCount(), 1);
        EXPECT_EQ(doc->GetPages()[0], page0);
        EXPECT_EQ(doc->m_nTempo, 120);
        EXPECT_EQ(doc->GetPathName(), QFileInfo(Path("mine.tqb")).absoluteFilePath());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_FALSE(g_bTuneLocked);
        // Opening a bad file must not rewrite it.
        EXPECT_EQ(ReadFile(Path("bad.tqb")), bytes);
    }

    WriteFile(Path("good.tqb"), valid);
    // After every refusal the same document still opens a good file normally and takes its path.
    ASSERT_TRUE(doc->OnOpenDocument(Path("good.tqb")));
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), QFileInfo(Path("good.tqb")).absoluteFilePath());
}

TEST_F(DocumentTest, TiesAreStoredByIdBeforeThePagesAndFoundById)
{
    auto doc = NewDocument();
    // Id 3 is added twice. Lookup returns the first tie with that id.
    for (int id : {3, 5, 3}) {
        auto* tie = new CTieEx;
        tie->m_nId = id;
        doc->AddTie(tie);
    }
    CTieEx* first = doc->GetTies()[0];
    EXPECT_EQ(doc->FindTieById(3), first);
    EXPECT_EQ(doc->FindTieById(5), doc->GetTies()[1]);
    EXPECT_EQ(doc->FindTieById(4), nullptr);

    ASSERT_TRUE(doc->OnSaveDocument(Path("ties.tqb")));
    const QByteArray saved = ReadFile(Path("ties.tqb"));
    // The tie list comes right after the version: a count of 3, the CTieEx class tag with id 3,
    // then two back-references to class index 1 with ids 5 and 3. That is 30 bytes.
    EXPECT_EQ(saved.mid(4, 30).toHex(),
              (U16(3) + NewClass("CTieEx") + U32(3) + U16(0x8001) + U32(5) + U16(0x8001) + U32(3)).toHex());
    EXPECT_EQ(saved.mid(4 + 30, 4).toHex(), (U16(1) + U16(0xFFFF)).toHex());  // then the pages

    CTalvaskerrProDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Path("ties.tqb")));
    ASSERT_EQ(loaded.GetTies().size(), 3u);
    EXPECT_EQ(loaded.FindTieById(5)->m_nId, 5);
    EXPECT_EQ(loaded.FindTieById(3), loaded.GetTies()[0]);
    EXPECT_EQ(loaded.GetTies()[0]->m_nValue, 2);

    // The outline spans x from 1 to 2. A hit at 1.5 is inside, and one at 2.0 on the right edge is
    // not.
    first->m_outline.AddRectangle(RectF(1, 1, 1, 1));
    EXPECT_EQ(doc->HitTestTie(1.5f, 1.5f), first);
    EXPECT_EQ(doc->HitTestTie(2.0f, 1.5f), nullptr);
    EXPECT_TRUE(doc->RemoveTie(first, true));
    // With the first tie removed, the remaining id-3 tie, now at index 1, is found.
    EXPECT_EQ(doc->FindTieById(3), doc->GetTies()[1]);
}

TEST_F(DocumentTest, PlayerExportHasTheMarkerAndItsOwnFloatOrderAndChangesNothingElse)
{
    auto doc = NewDocument();
    ASSERT_TRUE(doc->DoSave(Path("score.tqb")));
    doc->SetModifiedFlag(true);
    const QString pathBefore = doc->GetPathName();
    const float w = doc->m_fPaperWidth, h = doc->m_fPaperHeight;

    struct Case {
        QString chosen, written;
    };
    // The .tqp extension is matched case-sensitively: x.TQP gets a second extension, and only an
    // exact .tqp is kept as chosen.
    const Case cases[] = {{"x.TQP", "x.TQP.tqp"}, {"x", "x.tqp"}, {"y.tqp", "y.tqp"}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.chosen.toStdString());
        ui.AnswerFileDialog(Path(t.chosen));
        doc->OnExportPlayerFile();
        const QByteArray exported = ReadFile(Path(t.written));
        // An export puts the marker after the version and writes the page's floats in another
        // order: the four margins, height, width, then the two zeros. The paper size follows.
        const QByteArray expectedStart = U32(7) + kMarker + U16(0) + U16(1) + NewClass("CTunePage") + F32(0.4f)
                                         + F32(0.4f) + F32(0.4f) + F32(0.4f) + F32(h) + F32(w) + F32(0) + F32(0)
                                         + U16(0) + F32(w) + F32(h);
        EXPECT_EQ(exported.left(expectedStart.size()).toHex(), expectedStart.toHex());
        EXPECT_EQ(exported.size(), 297 + kMarker.size());
        EXPECT_EQ(doc->GetPathName(), pathBefore);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_FALSE(doc->IsPlayerExport());
    }
    EXPECT_FALSE(QFile::exists(Path("x.TQP")));

    ASSERT_EQ(ui.FileDialogs().size(), 3u);
    const FileDialogRequest& request = ui.FileDialogs()[0].request;
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.filter, "TalvaskerrPro Player files (*.tqp)|*.tqp||");
    // The dialog does not ask before overwriting, and it has no default extension or file name;
    // the extension is added by the export itself.
    EXPECT_EQ(request.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_TRUE(request.defaultExtension.isEmpty());
    EXPECT_TRUE(request.fileName.isEmpty());
    // The folder of the last export is remembered, and the next dialog opens there. Each of the
    // three exports writes the settings once.
    EXPECT_EQ(app.folders["UserEXP"], dir.path() + "/");
    EXPECT_EQ(ui.FileDialogs()[1].request.initialFolder, dir.path() + "/");
    EXPECT_EQ(app.settingsWrites, 3);

    ui.CancelFileDialog();
    // A cancelled dialog writes nothing, including the settings.
    doc->OnExportPlayerFile();
    EXPECT_EQ(app.settingsWrites, 3);

    // A file that cannot be created.
    ui.AnswerFileDialog(Path("missing/folder/z"));
    doc->OnExportPlayerFile();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Error creating the file");
    // A file that can't be created gives a single OK/Cancel message.
    EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OKCANCEL);
}

TEST_F(DocumentTest, AFailedExportLeavesNoPartialFileAndNoExportFlag)
{
    auto doc = NewDocument();
    auto* area = new FailingArea;
    doc->GetPages()[0]->AddChild(area, false);
    WriteFile(Path("old.tqp"), "an earlier export");

    // A failing export must keep an earlier file's content and create nothing new, not even a
    // leftover temporary file in the folder.
    EXPECT_FALSE(doc->ExportPlayerFile(Path("old.tqp")));
    EXPECT_FALSE(doc->ExportPlayerFile(Path("new.tqp")));
    EXPECT_FALSE(doc->IsPlayerExport());
    EXPECT_EQ(ReadFile(Path("old.tqp")), "an earlier export");
    EXPECT_FALSE(QFile::exists(Path("new.tqp")));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_TRUE(ui.MessageBoxes()[0].text.contains("disk trouble"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.tqp"});

    // The next ordinary save is a score file, not an export.
    area->armed = false;
    ASSERT_TRUE(doc->OnSaveDocument(Path("after.tqb")));
    // Bytes 4 to 8 are the empty tie count and one page, the score layout, where an export would
    // have its marker.
    EXPECT_EQ(ReadFile(Path("after.tqb")).mid(4, 4).toHex(), (U16(0) + U16(1)).toHex());
}

TEST_F(DocumentTest, LoadingLeavesNoCurrentStaveArea)
{
    auto doc = NewDocument();
    // Only a non-null pointer is needed, to see that both saving and opening clear it.
    auto* stale = reinterpret_cast<CStaveArea*>(doc.get());  // never dereferenced
    doc->SetLoadingStaveArea(stale);
    ASSERT_TRUE(doc->OnSaveDocument(Path("a.tqb")));
    EXPECT_EQ(doc->GetLoadingStaveArea(), nullptr);
    doc->SetLoadingStaveArea(stale);
    ASSERT_TRUE(doc->OnOpenDocument(Path("a.tqb")));
    EXPECT_EQ(doc->GetLoadingStaveArea(), nullptr);
}
