/*
 * Tests the application's open, import, new, about and recent-file commands against a recording
 * main frame and a scripted UI. Each test starts a fresh application on the fixture's in-memory
 * store and checks several things: the dialog requests it made, the frames it created, the folders
 * it remembered in the application and in the store, and what a second application built on the
 * same store finds, which stands in for a restart.
 */
#include "AppFixture.h"

#include "document/TalvaskerrProDoc.h"
#include "platform/DocTemplate.h"

#include <QCoreApplication>

namespace {

class AppCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = MakeApp();
        ASSERT_TRUE(app->InitInstance({}));
        frame = lastFrame;
        // InitInstance has already started the quick-start timer once, so the count is cleared;
        // each test then sees only the starts made by the command under test.
        frame->quickStartTimers = 0;
        app->m_nPaperPreference = 1;  // new documents without the page setup
    }
    // Answers the string of a value under the settings key, or the string of a default RegValue
    // when the store has no such value.
    QString Setting(const QString& name) { return SettingsKey().QueryValue(name).value_or(RegValue()).string; }

    std::unique_ptr<CTalvaskerrProApp> app;
    RecordingMainFrame* frame = nullptr;
};

TEST_F(AppCommandsTest, OpenStartsInTheLastFolderAndRemembersTheNewOne)
{
    const QString score = MakeScore(QStringLiteral("Reel.tqb"));
    ui().AnswerFileDialog(score);
    ASSERT_TRUE(app->RouteCommand(ID_FILE_OPEN));

    // The answer queued with AnswerFileDialog is what this first recorded request returned, so the
    // document opened is the score.
    const FileDialogRequest& request = ui().FileDialogs().at(0).request;
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.filter, QStringLiteral("TalvaskerrPro files (*.tqb)|*.tqb||"));
    EXPECT_EQ(request.initialFolder, Folders::MusicScores());
    EXPECT_TRUE(request.flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(request.defaultExtension.isEmpty());

    ASSERT_EQ(frame->frames.size(), 1u);
    EXPECT_EQ(frame->frames[0]->GetPathName(), score);
    EXPECT_EQ(frame->quickStartTimers, 1);
    // The remembered folder is the score's folder with a trailing slash, as the restart below
    // expects for the dialog's start.
    EXPECT_EQ(Setting(QStringLiteral("UserTQB")), scoreDir.path() + "/");
    EXPECT_EQ(app->GetRecentFileList().Files(), QStringList{score});

    // A restart opens the next dialog there, and keeps the recent file.
    app.reset();
    // The first application is destroyed before this one is made. The new one reads the same
    // store, so the folder and the recent list must come from what the first wrote.
    auto restarted = MakeApp();
    ASSERT_TRUE(restarted->InitInstance({}));
    ui().CancelFileDialog();
    restarted->OnFileOpen();
    EXPECT_EQ(ui().FileDialogs().at(1).request.initialFolder, scoreDir.path() + "/");
    EXPECT_EQ(restarted->GetRecentFileList().Files(), QStringList{score});
}

TEST_F(AppCommandsTest, CancelledDialogsChangeNothing)
{
    const QStringList before = {app->m_strUserTQB, app->m_strUserTQA, app->m_strUserIMP};
    // Each command opens one file dialog, so one cancel is queued per command, and three requests
    // are recorded in all.
    for (int id : {ID_FILE_OPEN, ID_IMPORT_VERSION2,
                   ID_IMPORT_BWW}) {
        ui().CancelFileDialog();
        EXPECT_TRUE(app->RouteCommand(id));
    }
    EXPECT_EQ(ui().FileDialogs().size(), 3u);
    EXPECT_EQ((QStringList{app->m_strUserTQB, app->m_strUserTQA, app->m_strUserIMP}), before);
    EXPECT_TRUE(app->GetDocTemplate()->Documents().empty());
    EXPECT_TRUE(frame->m_strImportPath.isEmpty());
    EXPECT_EQ(frame->quickStartTimers, 0);
}

TEST_F(AppCommandsTest, ImportsAreTitledAfterTheirFilesAndStayUntitledUntilSaved)
{
    // A preference of 0 would normally bring up the page setup for a new document; the empty
    // dialog list below shows that an import skips it.
    app->m_nPaperPreference = 0;  // the pending import must skip the page setup
    // The dots in the folder and file names check that only the last extension is dropped:
    // "Jig.No.1.tqa" titles as "Jig.No.1", and the folder keeps its dot.
    const QString tqa = QStringLiteral("/pipes/old.scores/Jig.No.1.tqa");
    ui().AnswerFileDialog(tqa);
    app->OnImportVersion2();
    EXPECT_EQ(ui().FileDialogs().at(0).request.filter, QStringLiteral("Talvaskerr files (*.tqa)|*.tqa||"));
    EXPECT_EQ(ui().FileDialogs().at(0).request.initialFolder, Folders::SharedData());
    EXPECT_EQ(app->m_strUserTQA, QStringLiteral("/pipes/old.scores/"));
    EXPECT_EQ(Setting(QStringLiteral("UserTQA")), QStringLiteral("/pipes/old.scores/"));
    ASSERT_EQ(frame->frames.size(), 1u);
    EXPECT_EQ(frame->frames[0]->GetTitle(), QStringLiteral("Jig.No.1"));
    EXPECT_TRUE(ui().Dialogs().empty());
    // The path is the new document's, no longer the frame's.
    EXPECT_TRUE(frame->m_strImportPath.isEmpty());
    // The import path moves from the frame to the document, so the frame's field is empty again
    // after every import.
    EXPECT_EQ(dynamic_cast<CTalvaskerrProDoc&>(*frame->frames[0]).m_strImportPath, tqa);

    const QString bww = QStringLiteral("/pipes/bww/Scotland.bww");
    ui().AnswerFileDialog(bww);
    app->OnImportBww();
    EXPECT_EQ(ui().FileDialogs().at(1).request.filter,
              QStringLiteral("Bagpipe Music Writer files (*.bww;*.bmw)|*.bww;*.bmw||"));
    EXPECT_EQ(ui().FileDialogs().at(1).request.initialFolder, Folders::MusicScores());
    EXPECT_TRUE(frame->m_strImportPath.isEmpty());
    EXPECT_EQ(dynamic_cast<CTalvaskerrProDoc&>(*frame->frames[1]).m_strImportPath, bww);
    EXPECT_EQ(app->m_strUserIMP, QStringLiteral("/pipes/bww/"));
    ASSERT_EQ(frame->frames.size(), 2u);
    EXPECT_EQ(frame->frames[1]->GetTitle(), QStringLiteral("Scotland"));
    // An imported document has no path name, so a plain save must ask where to put it.
    EXPECT_TRUE(frame->frames[1]->GetPathName().isEmpty());
    EXPECT_EQ(frame->quickStartTimers, 0);

    // Save asks where to put it, proposing the file's name.
    ui().CancelFileDialog();
    frame->frames[1]->DoFileSave();
    ASSERT_EQ(ui().FileDialogs().size(), 3u);
    EXPECT_FALSE(ui().FileDialogs().at(2).request.open);
    EXPECT_EQ(ui().FileDialogs().at(2).request.fileName, QStringLiteral("Scotland.tqb"));
    EXPECT_TRUE(frame->frames[1]->GetPathName().isEmpty());
}

TEST_F(AppCommandsTest, ImportTitleKeepsANameWithoutExtension)
{
    // A file name with no dot gives its whole name as the title.
    ui().AnswerFileDialog(QStringLiteral("/pipes/Tune"));
    app->OnImportVersion2();
    ASSERT_EQ(frame->frames.size(), 1u);
    EXPECT_EQ(frame->frames[0]->GetTitle(), QStringLiteral("Tune"));
}

TEST_F(AppCommandsTest, NewMakesAnUntitledDocumentAndRestartsTheQuickStart)
{
    EXPECT_TRUE(app->RouteCommand(ID_FILE_NEW));
    ASSERT_EQ(frame->frames.size(), 1u);
    EXPECT_TRUE(frame->frames[0]->GetPathName().isEmpty());
    EXPECT_EQ(frame->quickStartTimers, 1);
}

TEST_F(AppCommandsTest, CommandStates)
{
    // Page setup needs an open document: it is off before OnFileNew and on after it, while the
    // other commands are on without one.
    EXPECT_FALSE(app->UpdateCommand(ID_FILE_PAGE_SETUP).IsEnabled());
    app->OnFileNew();
    EXPECT_TRUE(app->UpdateCommand(ID_FILE_PAGE_SETUP).IsEnabled());
    for (int id : {ID_APP_ABOUT, ID_FILE_NEW, ID_FILE_OPEN,
                   ID_IMPORT_VERSION2, ID_IMPORT_BWW})
        EXPECT_TRUE(app->UpdateCommand(id).IsEnabled()) << id;
}

TEST_F(AppCommandsTest, AboutShowsTheAboutBox)
{
    ui().AnswerDialog(IDOK);
    EXPECT_TRUE(app->RouteCommand(ID_APP_ABOUT));
    ASSERT_EQ(ui().Dialogs().size(), 1u);
    EXPECT_EQ(ui().Dialogs()[0].name, QStringLiteral("CAboutDlg"));
}

TEST_F(AppCommandsTest, AppHookServesTheDocumentsFoldersAndPaper)
{
    AppSettingsHook& hook = Hooks::AppSettings();
    // The settings hook is the application object itself, so folders set through it are the
    // application's own.
    EXPECT_EQ(&hook, app.get());
    hook.SetSettingsFolder(QStringLiteral("UserEXP"), QStringLiteral("/exports/"));
    hook.WriteSettings();
    EXPECT_EQ(hook.GetSettingsFolder(QStringLiteral("UserEXP")), QStringLiteral("/exports/"));
    EXPECT_EQ(Setting(QStringLiteral("UserEXP")), QStringLiteral("/exports/"));
    // A folder name the application does not know answers an empty string.
    EXPECT_EQ(hook.GetSettingsFolder(QStringLiteral("Nothing")), QString());
    EXPECT_EQ(hook.GetPaperPreference(), 1);
}

}  // namespace

namespace {

TEST_F(AppCommandsTest, RecentFileOpensAndOneThatNoLongerOpensLeavesTheList)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb")), jig = MakeScore(QStringLiteral("Jig.tqb"));
    app->OpenDocumentFile(reel);
    app->OpenDocumentFile(jig);
    EXPECT_EQ(app->GetRecentFileList().Files(), (QStringList{jig, reel}));
    // Recent-file ids count from ID_FILE_MRU_FILE1, newest first. With two files, +1 is the second
    // entry (the reel) and is enabled, while +2 has no file.
    EXPECT_TRUE(app->UpdateCommand(ID_FILE_MRU_FILE1 + 1).IsEnabled());
    EXPECT_FALSE(app->UpdateCommand(ID_FILE_MRU_FILE1 + 2).IsEnabled());

    QFile::remove(reel);
    // The reel's document is closed so that the command has to open the deleted file, instead of
    // finding a document already open.
    app->GetDocTemplate()->RemoveDocument(app->GetDocTemplate()->FindOpenDocument(reel));
    EXPECT_TRUE(app->RouteCommand(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(ui().MessageBoxes().size(), 1u);  // why it did not open
    EXPECT_EQ(app->GetRecentFileList().Files(), QStringList{jig});

    // The list on disk follows.
    app.reset();
    // A restart on the same store shows that the shortened list was written back as well.
    auto restarted = MakeApp();
    ASSERT_TRUE(restarted->InitInstance({}));
    EXPECT_EQ(restarted->GetRecentFileList().Files(), QStringList{jig});
}

}  // namespace
