/*
 * Tests how the application starts: the start-up log, the defaults it stores, what happens when
 * the main frame fails, and files named on the command line. It also covers settings stores that
 * are damaged, unreadable or large, pipes standing where files are expected, and a second copy
 * handing its request to the first. SecondCopyTest keeps the first copy running on the test thread
 * and starts the second on another thread. While that runs it pumps the first copy's event loop,
 * so the hand-over between the two is actually served.
 */
#include "AppFixture.h"
#include "common/ImageLibraryScope.h"

#include "model/MovementDefinitions.h"
#include "playback/TunePlayer.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>
#include <future>

namespace {

// Truncates, so a case can replace a file left by an earlier one. The ASSERT here returns only
// from this helper, not from the test.
void MakeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The log lines of a start with no other copy holding the instance marker, in the order they are
// written.
const QStringList kFirstStartLog = {
    QStringLiteral("Application started."),   QStringLiteral("Semaphore not present."),
    QStringLiteral("Semaphore created."),     QStringLiteral("ReadRegistrySettings."),
    QStringLiteral("WriteRegistrySettings."), QStringLiteral("InitContextMenuManager."),
    QStringLiteral("InitKeyboardManager."),   QStringLiteral("InitTooltipManager."),
    QStringLiteral("SetTooltipParams."),      QStringLiteral("CMultiDocTemplate."),
    QStringLiteral("AddDocTemplate."),
};

TEST_F(AppTest, PlainFirstStartLogsWritesDefaultsAndOpensNoDocument)
{
    auto app = MakeApp();
    // Before the frame exists only the four folders are in the store.
    bool viewOptionsBeforeFrame = true;
    // Replaces MakeApp's factory so the store can be looked at at the moment the frame is made,
    // before start-up writes the view options.
    app->SetMainFrameFactory([&] {
        viewOptionsBeforeFrame = SettingsKey().QueryValue(QStringLiteral("Autozoom")).has_value() ||
                                 SettingsKey().QueryValue(QStringLiteral("Margins")).has_value();
        auto frame = std::make_unique<RecordingMainFrame>();
        lastFrame = frame.get();
        return frame;
    });
    // Set on, so the test shows that start-up sets it from the store, where a missing value counts
    // as off.
    g_bShowMargins = true;

    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_TRUE(app->IsFirstInstance());
    EXPECT_EQ(LogLines(), kFirstStartLog);

    const RegKey key = SettingsKey();
    EXPECT_EQ(key.QueryValue(QStringLiteral("UserTQB")), RegValue::String(Folders::SharedData() + "Music Scores/"));
    EXPECT_EQ(key.QueryValue(QStringLiteral("UserIMP")), RegValue::String(Folders::SharedData() + "Music Scores/"));
    EXPECT_EQ(key.QueryValue(QStringLiteral("UserEXP")), RegValue::String(Folders::SharedData() + "Music Scores/"));
    EXPECT_EQ(key.QueryValue(QStringLiteral("UserTQA")), RegValue::String(Folders::SharedData()));
    EXPECT_FALSE(viewOptionsBeforeFrame);
    EXPECT_EQ(key.QueryValue(QStringLiteral("Autozoom")), RegValue::Dword(0));
    EXPECT_EQ(key.QueryValue(QStringLiteral("Margins")), RegValue::Dword(0));
    EXPECT_FALSE(lastFrame->m_bAutoZoom);
    EXPECT_FALSE(g_bShowMargins);

    EXPECT_TRUE(app->GetDocTemplate()->Documents().empty());
    EXPECT_EQ(lastFrame->shows, 1);
    EXPECT_EQ(lastFrame->quickStartTimers, 1);
    EXPECT_EQ(&Hooks::MainFrame(), lastFrame);
    EXPECT_EQ(ui().MessageBoxes().size(), 0u);
}

TEST_F(AppTest, StoredViewOptionsAreReadAsOnAndWrittenBackAsOne)
{
    const RegKey key = registry.CreateKey(Registry::SplitPath(CTalvaskerrProApp::kSettingsKey));
    // Any nonzero DWORD reads as on, and SaveCustomState writes on back as 1, so 5 and 7 both come
    // back as 1.
    key.SetDword(QStringLiteral("Autozoom"), 5);
    key.SetDword(QStringLiteral("Margins"), 7);
    key.SetString(QStringLiteral("UserTQB"), QStringLiteral("/home/piper/tunes/"));

    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_TRUE(lastFrame->m_bAutoZoom);
    EXPECT_TRUE(g_bShowMargins);
    EXPECT_EQ(app->m_strUserTQB, QStringLiteral("/home/piper/tunes/"));

    app->SaveCustomState();
    EXPECT_EQ(key.QueryValue(QStringLiteral("Autozoom")), RegValue::Dword(1));
    EXPECT_EQ(key.QueryValue(QStringLiteral("Margins")), RegValue::Dword(1));
}

TEST_F(AppTest, FrameThatCannotLoadEndsStartUp)
{
    auto app = MakeApp();
    // This factory does not set lastFrame; the frame refuses to load, so InitInstance must give
    // up.
    app->SetMainFrameFactory([] {
        auto frame = std::make_unique<RecordingMainFrame>();
        frame->loads = false;
        return frame;
    });
    EXPECT_FALSE(app->InitInstance({}));
    // After a failed load the application keeps no main window, and the main-frame hook does not
    // point at the refused frame.
    EXPECT_EQ(app->GetMainWnd(), nullptr);
    EXPECT_EQ(dynamic_cast<RecordingMainFrame*>(&Hooks::MainFrame()), nullptr);

    app.reset();
    auto noFrame = MakeApp();
    // With a null factory no frame can be made. IsFirstInstance still being true shows the marker
    // was claimed before the frame step.
    noFrame->SetMainFrameFactory(nullptr);
    EXPECT_FALSE(noFrame->InitInstance({}));
    EXPECT_TRUE(noFrame->IsFirstInstance());  // it got as far as the frame
}

TEST_F(AppTest, CommandLineFileIsOpenedAndAnUnreadableOneEndsStartUp)
{
    const QString score = MakeScore(QStringLiteral("Reel.tqb"));
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({score}));
    ASSERT_EQ(lastFrame->frames.size(), 1u);
    EXPECT_EQ(lastFrame->frames[0]->GetPathName(), score);
    app.reset();

    auto second = MakeApp();
    // A command-line file that cannot be read makes InitInstance fail, after one message box from
    // the document reader.
    EXPECT_FALSE(second->InitInstance({scoreDir.filePath(QStringLiteral("missing.tqb"))}));
    EXPECT_EQ(ui().MessageBoxes().size(), 1u);  // the reader's report
    second.reset();

    // A pipe fed with that same score is no score file: refused, not read.
    QFile reel(score);
    ASSERT_TRUE(reel.open(QIODevice::ReadOnly));
    // The pipe is given the score's bytes under a .tqb name, so the refusal depends on it being a
    // pipe and not on its content.
    TestSupport::FedPipe pipe(scoreDir.filePath(QStringLiteral("pipe.tqb")), reel.readAll());
    ASSERT_TRUE(pipe.IsValid());
    ui().Clear();
    CMainFrame* frame = nullptr;
    auto third = MakeAppWithMainFrame(frame);
    EXPECT_FALSE(third->InitInstance({pipe.Path()}));
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text,
              Document::DamagedFileText(pipe.Path(), QStringLiteral("it is a pipe, not a file")));
}

// A settings store that cannot be loaded leaves the program with an empty
// one: the user hears what became of the file, and the movement palettes
// come back as shipped rather than stay empty.
TEST_F(AppTest, ASettingsStoreThatCannotBeLoadedIsToldAndThePalettesComeBack)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    const QString path = scoreDir.filePath(QStringLiteral("registry.json"));
    // Each case spoils the store file in its own way and gives the exact message the start must
    // show.
    const struct {
        const char* what;
        std::function<void()> make;
        QString message;
    } cases[] = {
        {"damaged", [&] { MakeFile(path, "{ the settings, cut short"); },
         QStringLiteral("The settings file %1 was damaged. It has been set aside as %1.damaged, and the program "
                        "starts with the settings it was installed with.\n\nThe movement palettes have been restored.")
             .arg(path)},
        {"no file", [&] { QDir().mkpath(path); },
         QStringLiteral("The settings file %1 cannot be read. The program starts with the settings it was installed "
                        "with, and keeps no changes to them until the file can be read.\n\nThe movement palettes "
                        "have been restored.")
             .arg(path)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // Load's result is not checked here; the application's start is what must report the
        // failure.
        Registry store(path);
        store.Load();
        Registry::Scoped scope(store);
        ui().Clear();
        CMainFrame* frame = nullptr;
        auto app = MakeAppWithMainFrame(frame);
        ASSERT_TRUE(app->InitInstance({}));
        ASSERT_EQ(ui().MessageBoxes().size(), 1u);
        EXPECT_EQ(ui().MessageBoxes()[0].text, c.message);
        // All four palette counts being above zero shows that the movement definitions were
        // restored.
        for (int count : {frame->m_nNotesCount, frame->m_nDoublingsCount, frame->m_nEmbellishmentsCount,
                          frame->m_nPiobaireachdCount})
            EXPECT_GT(count, 0);
        app.reset();
        // Only the damaged case leaves a file at the path; in the folder case there is none to
        // reread.
        if (QFileInfo(path).isFile()) {
            // The damaged file went aside; the restored definitions are stored.
            EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged")));
            Registry reread(path);
            EXPECT_EQ(reread.Load(), Registry::LoadResult::Loaded);
            EXPECT_TRUE(reread.KeyExists(MovementDefinitions::RootPath()));
        }
        // Removes either the folder or the file, so the next case starts with nothing at the path.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
}

// A pipe that nothing feeds, in the data folder in place of the start-up log
// or of an instrument sample, is passed by at once: the program starts with
// its window, the log line is dropped, and the sample is told as unreadable.
TEST_F(AppTest, PipesInPlaceOfTheLogAndASampleDoNotHoldUpTheStart)
{
    ImageLibraryScope ownDataFolder(false);
    // The shared data folder and the samples are made again inside this scope.
    QDir().mkpath(Folders::SharedData());
    InstallSamples();
    const QString sample = Folders::InstrumentSamples() + QStringLiteral("bp3.wav");
    // mkfifo fails on a path that already exists, so the sample link is removed first.
    ASSERT_TRUE(QFile::remove(sample));
    for (const QString& path : {Folders::LogFile(), sample})
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    ui().Clear();
    CMainFrame* frame = nullptr;
    auto app = MakeAppWithMainFrame(frame);
    ASSERT_TRUE(app->InitInstance({}));
    ASSERT_NE(frame, nullptr);
    // bp3.wav is one of the nine samples of a set, so with it unreadable the player has no set
    // loaded.
    EXPECT_FALSE(frame->m_pTunePlayer->IsLoaded());
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_TRUE(ui().MessageBoxes()[0].text.contains(QDir::toNativeSeparators(sample) +
                                                      QStringLiteral(" is missing or cannot be read")))
        << ui().MessageBoxes()[0].text.toStdString();
    // The log path is still the pipe: the start wrote no regular file in its place.
    EXPECT_FALSE(QFileInfo(Folders::LogFile()).isFile());  // still the pipe, nothing written
    app.reset();
}

// A store that loads is written back at every start so that it loads again:
// 20,000 keys of 20 values (some 17 MB) once grew four times over in an
// indented form, past what the reader takes, and the next start set it aside.
TEST_F(AppTest, ALargeSettingsStoreStillLoadsAfterTheProgramWroteIt)
{
    const QString path = scoreDir.filePath(QStringLiteral("registry.json"));
    // Builds 20000 keys with 20 string values each as compact JSON by hand, all under one key
    // named "Many".
    QByteArray keys;
    for (int k = 0; k < 20000; ++k) {
        QByteArray values;
        for (int v = 0; v < 20; ++v)
            values += QByteArray(v ? "," : "") + "{\"name\":\"V" + QByteArray::number(v) + "\",\"type\":\"REG_SZ\",\"data\":\"x\"}";
        keys += QByteArray(k ? "," : "") + "{\"name\":\"K" + QByteArray::number(k) + "\",\"keys\":[],\"values\":[" + values + "]}";
    }
    MakeFile(path, "{\"format\":\"TalvaskerrPro registry\",\"version\":1,\"values\":[],\"keys\":[{\"name\":\"Many\","
                   "\"values\":[],\"keys\":[" + keys + "]}]}");
    {
        Registry store(path);
        ASSERT_EQ(store.Load(), Registry::LoadResult::Loaded);
        Registry::Scoped scope(store);
        auto app = MakeApp();
        // The inner block ends the store's scope and the application before the file is read
        // again.
        ASSERT_TRUE(app->InitInstance({}));  // writes the settings back
    }
    Registry reread(path);
    EXPECT_EQ(reread.Load(), Registry::LoadResult::Loaded);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    // The last key being found shows that the whole store survived the write-back.
    EXPECT_TRUE(reread.KeyExists({QStringLiteral("Many"), QStringLiteral("K19999")}));
}

// ---- A second copy ------------------------------------------------------------

class SecondCopyTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        first = MakeApp();
        ASSERT_TRUE(first->InitInstance({}));
        firstFrame = lastFrame;
        QFile::remove(Folders::LogFile());
        second = MakeApp();
        Hooks::SetApp(first.get());  // the second copy's hooks live in its own process
    }
    // Starts the second copy on another thread, as its own process would run,
    // while this one serves the first copy's event loop.
    bool StartSecond(const QStringList& arguments)
    {
        // launch::async puts the second copy on its own thread. The loop pumps the first copy's
        // events every millisecond until the second finishes, and one more pump delivers whatever
        // was posted last.
        auto result = std::async(std::launch::async, [&] { return second->InitInstance(arguments); });
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return result.get();
    }

    std::unique_ptr<CTalvaskerrProApp> first, second;
    RecordingMainFrame* firstFrame = nullptr;
};

TEST_F(SecondCopyTest, FileIsOpenedByTheFirstCopyAndTheSecondEndsSilently)
{
    const QString score = MakeScore(QStringLiteral("Jig.tqb"));
    EXPECT_FALSE(StartSecond({score}));
    EXPECT_EQ(ui().MessageBoxes().size(), 0u);
    EXPECT_FALSE(second->IsFirstInstance());
    // The second copy logs its start, then ends at the marker check with the [SEM] line.
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("Application started."),
                                       QStringLiteral("Application terminated abnormally [SEM].")}));

    ASSERT_EQ(firstFrame->frames.size(), 1u);
    EXPECT_EQ(firstFrame->frames[0]->GetPathName(), score);
    // Once the forwarded file is open, no open request is left pending.
    EXPECT_FALSE(g_bPendingOpenFile);
    EXPECT_TRUE(g_pendingOpenFiles.isEmpty());

    // The same file again brings its window forward.
    EXPECT_FALSE(StartSecond({score}));
    EXPECT_EQ(firstFrame->frames.size(), 1u);
    EXPECT_EQ(firstFrame->activated.size(), 1u);
}

TEST_F(SecondCopyTest, PlainStartOrPrintShowsAlreadyRunning)
{
    // Both a plain start and a print request (-p) get the already-running box; neither opens
    // anything in the first copy.
    for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("-p"), QStringLiteral("/a.tqb")}}) {
        ui().Clear();
        EXPECT_FALSE(StartSecond(arguments));
        ASSERT_EQ(ui().MessageBoxes().size(), 1u);
        EXPECT_EQ(ui().MessageBoxes()[0].text, CTalvaskerrProApp::kAlreadyRunningText);
        EXPECT_EQ(ui().MessageBoxes()[0].caption, QStringLiteral("Brevand Software Ltd"));
        EXPECT_EQ(ui().MessageBoxes()[0].type, MB_OK | MB_TASKMODAL);
    }
    EXPECT_TRUE(firstFrame->frames.empty());
}

TEST_F(SecondCopyTest, FailedForwardShowsThePathAndWhy)
{
    // The first copy lets go of the marker and its service; the test then holds the marker, so the
    // second copy finds a holder that never answers.
    first->ExitInstance();  // no service answers; hold the marker ourselves
    SingleInstance marker(instanceDir.path());
    ASSERT_EQ(marker.ClaimMarker(), SingleInstance::Claim::First);

    const QString path = scoreDir.filePath(QStringLiteral("Tune.tqb"));
    // A 300 ms hand-over timeout keeps the failed connection short.
    second->SetHandOverTimeout(300);  // a holder that never listens
    EXPECT_FALSE(StartSecond({path}));
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text, QStringLiteral("Could not use DDEML on:\r\n") + path + " [CONNECT]");
    // MB_TYPEMASK keeps only the button bits, so other style flags do not affect the check.
    EXPECT_EQ(ui().MessageBoxes()[0].type & MB_TYPEMASK, MB_OKCANCEL);
}

TEST_F(SecondCopyTest, RelativePathIsForwardedAsTheSecondCopySeesIt)
{
    const QString score = MakeScore(QStringLiteral("Strathspey.tqb"));
    const QString saved = QDir::currentPath();
    // The relative name is resolved against the second copy's current folder. That folder is
    // restored before any check, so a failing assertion cannot leave it changed.
    QDir::setCurrent(scoreDir.path());
    const bool started = StartSecond({QStringLiteral("Strathspey.tqb")});
    QDir::setCurrent(saved);
    EXPECT_FALSE(started);
    ASSERT_EQ(firstFrame->frames.size(), 1u);
    // Canonical paths are compared, since the temporary folder may be reached through links.
    EXPECT_EQ(QFileInfo(firstFrame->frames[0]->GetPathName()).canonicalFilePath(), QFileInfo(score).canonicalFilePath());
}

TEST_F(SecondCopyTest, RequestsBeforeIdleTimeOpenInTheOrderTheyCame)
{
    const QString a = MakeScore(QStringLiteral("A.tqb")), b = MakeScore(QStringLiteral("B.tqb"));
    // These requests are only queued; they open at idle time, in the order they arrived.
    first->OnOpenRequested(a);
    first->OnOpenRequested(b);
    EXPECT_TRUE(firstFrame->frames.empty());  // not before idle time
    // Several rounds of event processing let the queued opens run at idle time.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(firstFrame->frames.size(), 2u);
    EXPECT_EQ(firstFrame->frames[0]->GetPathName(), a);
    EXPECT_EQ(firstFrame->frames[1]->GetPathName(), b);
    EXPECT_FALSE(g_bPendingOpenFile);
}

}  // namespace
