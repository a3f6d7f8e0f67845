// The score document's behaviour: pages, page setup, zoom, templates,
// saving and closing.

#include "DocumentFixture.h"
#include "common/FakeActiveView.h"
#include "common/TestSupport.h"

#include "document/PageSetupDialog.h"
#include "model/PageArea.h"
#include "model/TunePage.h"
#include "platform/Archive.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// Whenever it is storing, this page area throws after its base data is written, so any save of a
// page that holds it fails partway with "disk trouble". Loading is unaffected.
class FailingArea : public CPageArea {
    TVQ_DECLARE_SERIAL(FailingArea)

public:
    void Serialize(Archive& ar) override
    {
        CPageArea::Serialize(ar);
        if (ar.IsStoring())
            Archive::Fail(ArchiveException::Generic, "disk trouble");
    }
};
// Registers FailingArea with CPageArea as its base and a schema of 1, as the archive's serial
// macros require.
TVQ_IMPLEMENT_SERIAL(FailingArea, CPageArea, 1)

// Runs a step as a user whom permissions bind: directly, or, for the
// superuser, in a child process that has given up its rights.
bool RunUnprivileged(const std::function<bool()>& step)
{
    // A user other than root is already bound by permissions, so the step runs in this process.
    if (geteuid() != 0)
        return step();
    const pid_t pid = fork();
    if (pid == 0) {
        const uid_t nobody = 65534;
        // The group is dropped before the user, because after setuid the process can no longer
        // change its group. Exit code 2 marks this failure.
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(2);
        // Exit code 1 means the step returned true and 0 means false. _exit skips the child's test
        // teardown, so only the parent reports.
        _exit(step() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "could not drop the superuser's rights";
    // A child that did not exit normally gives a status that is not 1, so the step counts as
    // failed.
    return WEXITSTATUS(status) == 1;
}

// The top of each page in document order, used to check how the pages stack.
std::vector<float> PageTops(const CTalvaskerrProDoc& doc)
{
    std::vector<float> tops;
    for (const CTunePage* page : doc.GetPages())
        tops.push_back(page->m_rect.y);
    return tops;
}
}  // namespace

TEST_F(DocumentTest, PagesStackUnderEachOther)
{
    auto doc = NewDocument();
    EXPECT_FALSE(doc->IsModified());  // an untouched new score has nothing to save
    doc->m_fPaperWidth = CTalvaskerrProDoc::kA4Short;
    doc->m_fPaperHeight = CTalvaskerrProDoc::kA4Long;
    doc->OnPageAdd();
    doc->OnPageAdd();
    ASSERT_EQ(doc->GetPageCount(), 3);
    // A4 pages are 11.692 high, so the third page starts at 2 × 11.692 = 23.384.
    EXPECT_FLOAT_EQ(doc->GetPages()[2]->m_rect.y, 23.384f);
    EXPECT_EQ(doc->GetPages()[2]->m_rect.width, 8.267f);
    EXPECT_EQ(doc->GetPages()[2]->m_fMarginLeft, 0.4f);

    auto* area = new CPageArea;
    area->m_rect = {1, 24, 2, 1};
    doc->GetPages()[2]->AddChild(area, false);
    doc->SetModifiedFlag(false);
    CTunePage* second = doc->GetPages()[1];
    // The later pages move up one page height: the second to 0, the third to 11.692, and the area
    // on the third page from 24 to 12.308.
    doc->DeletePage(doc->GetPages()[0]);
    ASSERT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetPages()[0], second);
    EXPECT_FLOAT_EQ(second->m_rect.y, 0.0f);
    EXPECT_FLOAT_EQ(doc->GetPages()[1]->m_rect.y, 11.692f);
    EXPECT_FLOAT_EQ(area->m_rect.y, 24.0f - 11.692f);  // the page took its areas along
    EXPECT_TRUE(doc->IsModified());

    // Deleting a page that is not in the document changes neither the page count nor the modified
    // flag.
    CTunePage stranger;
    doc->SetModifiedFlag(false);
    doc->DeletePage(&stranger);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentTest, AddPageAtTheFirstIndexRunsThePageSetupAndInsertsAfterTheFirstPage)
{
    auto doc = NewDocument();
    doc->OnPageAdd();
    doc->GetPages()[0]->SetMargins(0.5f, 0.6f, 0.7f, 0.8f);
    CTunePage* first = doc->GetPages()[0];
    CTunePage* last = doc->GetPages()[1];
    const float paperWidth = doc->m_fPaperWidth;
    ui.Clear();
    PageSetupDialog seen;
    ui.AnswerDialog([&](ModalDialog& d) {
        auto& dialog = dynamic_cast<PageSetupDialog&>(d);
        seen.m_fPageWidth = dialog.m_fPageWidth;
        seen.m_fMarginLeft = dialog.m_fMarginLeft;
        seen.m_fMarginBottom = dialog.m_fMarginBottom;
        dialog.m_fPageWidth = 11.0f;
        dialog.m_fPageHeight = 8.5f;
        dialog.m_fMarginLeft = 1.0f;
        dialog.m_fMarginRight = 1.5f;
        dialog.m_fMarginTop = 2.0f;
        dialog.m_fMarginBottom = 2.5f;
        return IDOK;
    });
    // The page setup runs first and shows the current paper width and the first page's margins
    // (0.5 left, 0.8 bottom). Its values then go to the existing pages. The new page, made
    // afterwards, keeps a top margin of 0.4. With 8.5 high paper the tops are 0, 8.5 and 17.
    CTunePage* added = doc->AddPage(0);
    ASSERT_EQ(ui.Dialogs().size(), 1u);
    EXPECT_EQ(ui.Dialogs()[0].name, "CPageSetup");
    EXPECT_EQ(seen.m_fPageWidth, paperWidth);
    EXPECT_EQ(seen.m_fMarginLeft, 0.5f);
    EXPECT_EQ(seen.m_fMarginBottom, 0.8f);
    EXPECT_EQ(doc->GetPages(), (std::vector<CTunePage*>{first, added, last}));
    EXPECT_EQ(PageTops(*doc), (std::vector<float>{0.0f, 8.5f, 17.0f}));
    EXPECT_EQ(doc->m_fPaperWidth, 11.0f);
    EXPECT_EQ(first->m_fMarginRight, 1.5f);
    EXPECT_EQ(last->m_fMarginTop, 2.0f);
    EXPECT_EQ(added->m_fMarginTop, 0.4f);  // made after the page setup

    // A document made for an import takes the frame's pending path as its
    // own and, while it holds it, runs no page setup.
    frame.importPath = "tune.bww";
    ui.Clear();
    CTalvaskerrProDoc imported;
    EXPECT_TRUE(imported.OnNewDocument());
    EXPECT_TRUE(frame.importPath.isEmpty());
    imported.AddPage(0);
    EXPECT_TRUE(ui.Dialogs().empty());
    EXPECT_EQ(imported.GetPageCount(), 2);
    EXPECT_EQ(imported.TakeImportPath(), "tune.bww");
    EXPECT_TRUE(imported.TakeImportPath().isEmpty());
    // doc holds no import path, so its AddPage shows the page setup again; the Cancel answer is
    // queued for it.
    ui.AnswerDialog(IDCANCEL);
    doc->AddPage(0);  // another document: the page setup as ever
    EXPECT_EQ(ui.Dialogs().size(), 1u);
}

TEST_F(DocumentTest, PageSetupFollowsThePaperPreference)
{
    struct Case {
        int preference;
        int dialogAnswer;  // 0: no dialog expected
        float width, height, margin;
        bool modified;
    };
    // Preference 2 sets A4 upright and preference 1 sets A4 on its side, with no dialog;
    // preference 0 asks. On Cancel the paper fields stay at 5 × 6, but the page keeps its default
    // rectangle, because setting the paper fields directly does not resize it.
    const Case cases[] = {
        {2, 0, 8.267f, 11.692f, 0.4f, true},
        {1, 0, 11.692f, 8.267f, 0.4f, true},
        {0, IDCANCEL, 5.0f, 6.0f, 0.9f, false},
        {0, IDOK, 7.0f, 9.0f, 0.25f, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.preference << " " << t.dialogAnswer);
        auto doc = NewDocument();
        doc->m_fPaperWidth = 5.0f;
        doc->m_fPaperHeight = 6.0f;
        doc->SetAllPageMargins(0.9f, 0.9f, 0.9f, 0.9f);
        doc->SetModifiedFlag(false);
        ui.Clear();
        app.paperPreference = t.preference;
        if (t.dialogAnswer)
            ui.AnswerDialog([&](ModalDialog& d) {
                auto& dialog = static_cast<PageSetupDialog&>(d);
                dialog.m_fPageWidth = 7.0f;
                dialog.m_fPageHeight = 9.0f;
                dialog.m_fMarginLeft = dialog.m_fMarginRight = dialog.m_fMarginTop = dialog.m_fMarginBottom = 0.25f;
                return t.dialogAnswer;
            });
        doc->OnPageSetup();
        EXPECT_EQ(ui.Dialogs().size(), t.dialogAnswer ? 1u : 0u);
        EXPECT_EQ(doc->m_fPaperWidth, t.width);
        EXPECT_EQ(doc->m_fPaperHeight, t.height);
        // The default paper comes from a fresh document, so the expectation follows the locale the
        // test runs in.
        const auto [paperWidth, paperHeight] = CTalvaskerrProDoc().GetDefaultPaperSize();
        EXPECT_EQ(doc->GetPages()[0]->m_rect,
                  t.modified ? RectF(0, 0, t.width, t.height) : RectF(0, 0, paperWidth, paperHeight));
        EXPECT_EQ(doc->GetPages()[0]->m_fMarginBottom, t.margin);
        EXPECT_EQ(doc->IsModified(), t.modified);
        app.paperPreference = 0;
    }
}

TEST_F(DocumentTest, LayoutPagesFitsTheActiveViewAndShowsItsZoom)
{
    auto doc = NewDocument();
    frame.viewUpdates = 0;
    FakeActiveView view;
    view.zoom = 0.758f;
    view.document = doc.get();
    ActiveViewScope scope(&view);
    // Since the view shows this document, fit to width is turned on and the view is updated once.
    // Its zoom of 0.758 reaches the status bar as 75, truncated rather than rounded to 76.
    doc->LayoutPages();
    EXPECT_TRUE(view.fitToWidth);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(frame.zoomDisplays, std::vector<int>{75});
    EXPECT_EQ(frame.viewUpdates, 1);

    // The active view of another score keeps its zoom and the status bar
    // its figure.
    auto other = NewDocument();
    view.fitToWidth = false;
    // The view belongs to doc, so the other document's layout changes neither the view nor the
    // zoom figure.
    other->LayoutPages();
    EXPECT_FALSE(view.fitToWidth);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(frame.zoomDisplays, std::vector<int>{75});
}

TEST(LocalePaperTest, LetterWhereTheLocaleUsesItElseA4)
{
    const std::pair<float, float> a4(CTalvaskerrProDoc::kA4Short, CTalvaskerrProDoc::kA4Long);
    const std::pair<float, float> letter(8.5f, 11.0f);
    // Letter is chosen for the US, Canada, Mexico and the Philippines whatever the encoding or
    // modifier. Other territories, C, POSIX, an empty name and a name with only a language give
    // A4.
    const std::pair<const char*, std::pair<float, float>> cases[] = {
        {"en_US.UTF-8", letter}, {"fr_CA", letter},      {"es_MX.utf8@euro", letter}, {"en_ph", letter},
        {"en_GB.UTF-8", a4},     {"de_DE@euro", a4},     {"C.UTF-8", a4},             {"POSIX", a4},
        {"", a4},                {"en", a4},
    };
    for (const auto& [name, paper] : cases)
        EXPECT_EQ(CTalvaskerrProDoc::LocalePaper(QString::fromLatin1(name)), paper) << name;
}

TEST_F(DocumentTest, StoredZoomIsTheViewsAndIsAppliedOnceOnFirstActivation)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    // A positive stored zoom sets the view's factor and turns off fit to width; -1 turns fit to
    // width on and leaves the factor at 1.
    for (float zoom : {1.5f, -1.0f}) {
        SCOPED_TRACE(zoom);
        auto doc = NewDocument();
        view.zoom = zoom;
        view.document = doc.get();
        ASSERT_TRUE(doc->OnSaveDocument(Path("zoom.tqb")));
        EXPECT_EQ(doc->m_fStoredZoom, zoom);

        CTalvaskerrProDoc loaded;
        view.document = &loaded;
        ASSERT_TRUE(loaded.OnOpenDocument(Path("zoom.tqb")));
        view.zoom = 1.0f;
        view.fitToWidth = zoom > 0;
        loaded.ApplyZoomToView();
        EXPECT_EQ(view.fitToWidth, zoom < 0);
        EXPECT_EQ(view.zoom, zoom > 0 ? zoom : 1.0f);
        view.zoom = 2.0f;
        // Applying it again after the first activation leaves the view's zoom at 2.
        loaded.ApplyZoomToView();  // once per view, not on later activations
        EXPECT_EQ(view.zoom, 2.0f);
    }
}

TEST_F(DocumentTest, PlayableTuneNeedsANoteInTheFirstBarOfAnArea)
{
    auto doc = NewDocument();
    EXPECT_FALSE(doc->HasPlayableTune());
    auto* area = new CPageArea;
    doc->GetPages()[0]->AddChild(area, false);
    EXPECT_FALSE(doc->HasPlayableTune());  // an area without content

    // HasPlayableTune looks down area, line, stave and first bar; the first bar must hold at least
    // one object of any kind.
    auto* line = new CGraphObjContainer;
    auto* stave = new CGraphObjContainer;
    auto* bar = new CGraphObjContainer;
    area->AddChild(line, false);
    line->AddChild(stave, false);
    stave->AddChild(bar, false);
    EXPECT_FALSE(doc->HasPlayableTune());  // an empty first bar
    EXPECT_FALSE(doc->OnUpdateExportPlayerFile());
    bar->AddChild(new CTVQObj, false);
    EXPECT_TRUE(doc->HasPlayableTune());
    EXPECT_TRUE(doc->OnUpdateExportPlayerFile());
}

TEST_F(DocumentTest, TemplatesOpenUntitledAndTheirFirstSaveAsksForAName)
{
    auto doc = NewDocument();
    const QString untitled = doc->GetTitle();
    EXPECT_TRUE(untitled.startsWith("TalvaskerrPro"));
    // The template extension is matched regardless of case, and the path is refused: the document
    // stays untitled.
    for (const char* name : {"Tune.tqw", "Tune.TQW", "Tune.tQw"}) {
        doc->SetPathName(Path(name));
        EXPECT_TRUE(doc->GetPathName().isEmpty()) << name;
        EXPECT_TRUE(doc->GetTitle().startsWith("TalvaskerrPro")) << name;
    }
    doc->SetPathName(Path("Tune.tqb"));
    EXPECT_EQ(doc->GetPathName(), QFileInfo(Path("Tune.tqb")).absoluteFilePath());
    EXPECT_EQ(doc->GetTitle(), "Tune.tqb");

    // Saving to a .tqw name writes the file, and opening it gives an untitled document.
    ASSERT_TRUE(doc->OnSaveDocument(Path("March.tqw")));
    CTalvaskerrProDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("March.tqw")));
    EXPECT_TRUE(opened.GetPathName().isEmpty());
    const QString title = opened.GetTitle();
    EXPECT_TRUE(title.startsWith("TalvaskerrPro"));

    // The first Save of an untitled document asks for a name. The dialog starts in the stored
    // UserTQB folder and proposes the title plus .tqb. Afterwards the chosen file's folder, with a
    // trailing slash, is stored, the settings are written and the path joins the recent files.
    app.folders["UserTQB"] = "/scores/";
    ui.Clear();
    ui.AnswerFileDialog(Path("Saved March.tqb"));
    ASSERT_TRUE(opened.DoFileSave());
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const FileDialogRequest& request = ui.FileDialogs()[0].request;
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.initialFolder, "/scores/");
    EXPECT_EQ(request.fileName, title + ".tqb");
    EXPECT_EQ(request.defaultExtension, ".tqb");
    EXPECT_EQ(request.filter, "TalvaskerrPro Files (*.tqb)|*.tqb|");
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    EXPECT_EQ(app.folders["UserTQB"], dir.path() + "/");
    EXPECT_GE(app.settingsWrites, 1);
    EXPECT_EQ(opened.GetPathName(), QFileInfo(Path("Saved March.tqb")).absoluteFilePath());
    EXPECT_EQ(opened.GetTitle(), "Saved March.tqb");
    EXPECT_EQ(app.recent.back(), opened.GetPathName());
    EXPECT_TRUE(QFile::exists(Path("Saved March.tqb")));

    // Once named, Save writes in place without asking.
    ui.Clear();
    ASSERT_TRUE(opened.DoFileSave());
    EXPECT_TRUE(ui.FileDialogs().empty());

    // Cancelling the Save As dialog makes OnFileSaveAs return false.
    ui.CancelFileDialog();
    EXPECT_FALSE(opened.OnFileSaveAs());
}

TEST_F(DocumentTest, FailedSavesLeaveTheOldFileWholeAndSayWhy)
{
    auto doc = NewDocument();
    ASSERT_TRUE(doc->DoSave(Path("tune.tqb")));
    const QByteArray old = ReadFile(Path("tune.tqb"));
    // FailingArea makes every store of this score throw.
    doc->GetPages()[0]->AddChild(new FailingArea, false);
    doc->SetModifiedFlag(true);
    ui.Clear();

    // Save to the existing path and Save As over an existing file both fail. Both old files keep
    // their bytes, no stray file is left in the folder, and the document stays modified under its
    // old path. Each failure shows one message.
    EXPECT_FALSE(doc->DoFileSave());  // Save
    ui.AnswerFileDialog(Path("other.tqb"));
    WriteFile(Path("other.tqb"), "someone else's score");
    EXPECT_FALSE(doc->OnFileSaveAs());  // Save As over an existing file

    EXPECT_EQ(ReadFile(Path("tune.tqb")), old);
    EXPECT_EQ(ReadFile(Path("other.tqb")), "someone else's score");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"other.tqb", "tune.tqb"}));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), QFileInfo(Path("tune.tqb")).absoluteFilePath());
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_TRUE(ui.MessageBoxes()[0].text.contains("could not be saved"));
    EXPECT_TRUE(ui.MessageBoxes()[0].text.contains("disk trouble"));
}

TEST_F(DocumentTest, ADiskThatFillsUpFailsSaveAndExportWithTheOldFilesIntact)
{
    auto doc = NewDocument();
    ASSERT_TRUE(doc->DoSave(Path("tune.tqb")));
    ASSERT_TRUE(doc->ExportPlayerFile(Path("tune.tqp")));
    const QByteArray oldScore = ReadFile(Path("tune.tqb"));
    const QByteArray oldExport = ReadFile(Path("tune.tqp"));
    doc->SetModifiedFlag(true);
    ui.Clear();
    bool saved = true;
    bool exported = true;
    {
        // Room for less than either file.
        TestSupport::FileSizeLimit limit(rlim_t(std::min(oldScore.size(), oldExport.size()) / 2));
        saved = doc->DoFileSave();
        exported = doc->ExportPlayerFile(Path("tune.tqp"));
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(exported);
    EXPECT_EQ(ReadFile(Path("tune.tqb")), oldScore);
    EXPECT_EQ(ReadFile(Path("tune.tqp")), oldExport);
    // Hidden is included so that any leftover dot-named file would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"tune.tqb", "tune.tqp"}));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_TRUE(ui.MessageBoxes()[0].text.contains("could not be saved"));
    EXPECT_TRUE(ui.MessageBoxes()[1].text.contains("could not be saved"));
}

TEST_F(DocumentTest, SavingIntoAFolderWithoutWritePermissionFailsWithTheOldFileIntact)
{
    auto doc = NewDocument();
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString folder = Path("locked");
    const QString file = folder + "/tune.tqb";
    ASSERT_TRUE(doc->OnSaveDocument(file));
    const QByteArray old = ReadFile(file);
    doc->OnPageAdd();
    // The file itself stays writable; only the folder is closed.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                     | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(dir.path(), all);
    // The file is writable by its owner and by others, so even the unprivileged user could write
    // it in place.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    // No one may write to the folder, so no new file can be made in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    ui.Clear();
    // The file could be written in place, but the folder takes no new file.
    EXPECT_TRUE(RunUnprivileged([&] { return QFile(file).open(QIODevice::ReadWrite); }));
    const bool saved = RunUnprivileged([&] { return doc->OnSaveDocument(file); });
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(folder, all);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"tune.tqb"});
    // Under root the save ran in a child process, whose message boxes never reach this ui, so they
    // are counted only when running as a normal user.
    if (geteuid() != 0) {
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    }
}

TEST_F(DocumentTest, ClosingIsRefusedWhileSoundPlaysAndAModifiedScoreOffersToSave)
{
    auto doc = NewDocument();
    // While sound plays, closing is refused without any message.
    frame.playing = true;
    EXPECT_FALSE(doc->OnCloseDocument());
    EXPECT_TRUE(ui.MessageBoxes().empty());
    frame.playing = false;
    EXPECT_TRUE(doc->OnCloseDocument());

    doc->SetModifiedFlag();
    // A modified score asks to save: Cancel refuses to close and No allows it without saving. An
    // unmodified score asks nothing.
    ui.AnswerMessageBox(IDCANCEL);
    EXPECT_FALSE(doc->SaveModified());
    ui.AnswerMessageBox(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Save changes to " + doc->GetTitle() + "?");
    doc->SetModifiedFlag(false);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
}
