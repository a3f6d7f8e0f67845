// Files handed from a second copy to the running one, on the real application
// and its real main frame: while a dialog is open, and while the running copy
// is still starting or ends before it ever answers.

#include "RealAppFixture.h"

#include "platform/DocTemplate.h"
#include "platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QThread>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Lets the event loop run for a while, as a dialog's own loop would.
void RunEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Waits for a second copy started on another thread (as its own process
// would run) while this thread's event loop runs on; answers its result.
bool Finish(std::future<bool>& copy)
{
    while (copy.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return copy.get();
}

QStringList PathsOpen(const CTalvaskerrProApp& app)
{
    QStringList paths;
    for (const auto& document : app.GetDocTemplate()->Documents())
        paths << document->GetPathName();
    return paths;
}

// ---- While a dialog is open ------------------------------------------------------

class HandOverTest : public RealAppTest {
protected:
    // A second copy started with a score: it hands the file to this one.
    bool StartSecondCopy(const QString& score)
    {
        auto second = MakeApp();
        Hooks::SetApp(app.get());  // the second copy's hooks live in its own process
        auto copy = std::async(std::launch::async, [&] { return second->InitInstance({score}); });
        return Finish(copy);
    }
};

TEST_F(HandOverTest, ScoresHandedOverWhileADialogIsOpenEachOpenWhenItCloses)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb")), jig = MakeScore(QStringLiteral("Jig.tqb"));
    QStringList openBehindTheDialog;
    ui().AnswerDialog([&](ModalDialog&) {
        EXPECT_FALSE(StartSecondCopy(reel));
        EXPECT_FALSE(StartSecondCopy(jig));
        RunEventsFor(600);
        openBehindTheDialog = PathsOpen(*app);
        return IDOK;
    });
    ASSERT_TRUE(Command(ID_APP_ABOUT));
    EXPECT_TRUE(openBehindTheDialog.isEmpty());

    ASSERT_TRUE(WaitFor([&] { return PathsOpen(*app).size() == 2; }));
    EXPECT_EQ(PathsOpen(*app), (QStringList{reel, jig}));
    EXPECT_EQ(Doc()->GetPathName(), jig);
    EXPECT_FALSE(g_bPendingOpenFile);
    // Both senders were told OK: neither showed a message.
    EXPECT_TRUE(ui().MessageBoxes().empty());
}

// ---- Two copies started together -------------------------------------------------

// A first copy that has claimed the marker but does not answer yet, as one
// started a moment before the second copy is between claiming the marker and
// listening; after an unclean exit the socket of the copy that died is still
// there, with nobody behind it.
class StartingCopy {
public:
    explicit StartingCopy(const QString& folder) : m_folder(folder)
    {
        LeaveDeadService();
        m_thread = std::thread([this] { Run(); });
        m_claimed.get_future().wait();
    }
    ~StartingCopy()
    {
        End();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Ends the copy without its service ever answering.
    void End()
    {
        std::call_once(m_ended, [this] { m_end.set_value(); });
    }

private:
    void LeaveDeadService()
    {
        const QByteArray path = QDir(m_folder).filePath(QLatin1String(SingleInstance::kServiceName)).toLocal8Bit();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);  // the file stays, refusing every connection
    }
    void Run()
    {
        SingleInstance marker(m_folder);
        EXPECT_EQ(marker.ClaimMarker(), SingleInstance::Claim::First);
        m_claimed.set_value();
        m_endFuture.wait();
    }

    QString m_folder;
    std::promise<void> m_claimed, m_end;
    std::once_flag m_ended;
    std::shared_future<void> m_endFuture{m_end.get_future()};
    std::thread m_thread;
};

// The reads of the first copy's marker file. A second copy reads it each
// time it tries the marker: once as it starts, then after each try to hand
// its file over that no service answered. The second read is the latch that
// puts the first copy's next step after the second copy's waiting.
class MarkerReads {
public:
    explicit MarkerReads(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        const QByteArray marker =
            QDir(folder).filePath(QLatin1String(SingleInstance::kMarkerName) + QLatin1String(".lock")).toLocal8Bit();
        EXPECT_GE(::inotify_add_watch(m_fd, marker.constData(), IN_OPEN), 0);
    }
    ~MarkerReads() { ::close(m_fd); }
    MarkerReads(const MarkerReads&) = delete;
    MarkerReads& operator=(const MarkerReads&) = delete;

    // Lets the event loop run until the marker has been read `count` times
    // since the watch began (or a bound only a fault reaches).
    bool WaitFor(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_reads < count && timer.elapsed() < 30000) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(m_fd, buffer, sizeof(buffer));
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                m_reads += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_reads >= count;
    }

private:
    int m_fd;
    int m_reads = 0;
};

class TwoCopiesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        MovementDefinitions definitions;
        ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
        ASSERT_GT(definitions.ImportInto(registry), 0);
    }
    void TearDown() override
    {
        copy.reset();
        g_nAppLook = CMainFrame::kDefaultAppLook;
        AppTest::TearDown();
    }

    std::unique_ptr<CTalvaskerrProApp> copy;
    CMainFrame* frame = nullptr;
};

TEST_F(TwoCopiesTest, SecondCopyWaitsForTheFirstToListen)
{
    StartingCopy first(instanceDir.path());
    SingleInstance service(instanceDir.path());  // the first copy's, once it listens
    QStringList handedOver;
    QObject::connect(&service, &SingleInstance::OpenRequested, [&](const QString& path) { handedOver << path; });

    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    copy = MakeApp();
    MarkerReads reads(instanceDir.path());
    auto second = std::async(std::launch::async, [&] { return copy->InitInstance({reel}); });
    ASSERT_TRUE(reads.WaitFor(2));  // refused once, and trying again
    ASSERT_TRUE(service.StartService());
    EXPECT_FALSE(Finish(second));

    EXPECT_EQ(handedOver, QStringList{reel});
    EXPECT_TRUE(ui().MessageBoxes().empty());
    EXPECT_FALSE(copy->IsFirstInstance());
}

TEST_F(TwoCopiesTest, SecondCopyOpensTheFileItselfWhenTheFirstEndsWithoutAnswering)
{
    StartingCopy first(instanceDir.path());
    MarkerReads reads(instanceDir.path());
    std::thread ending([&] {
        EXPECT_TRUE(reads.WaitFor(2));  // the second copy refused once, and trying again
        first.End();
    });
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    copy = MakeAppWithMainFrame(frame);
    const bool started = copy->InitInstance({reel});
    ending.join();

    ASSERT_TRUE(started);
    EXPECT_TRUE(copy->IsFirstInstance());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetActiveScoreDocument(), nullptr);
    EXPECT_EQ(frame->GetActiveScoreDocument()->GetPathName(), reel);
    EXPECT_TRUE(ui().MessageBoxes().empty());
    // It serves the copies started after it, in place of the dead socket.
    const QString jig = MakeScore(QStringLiteral("Jig.tqb"));
    auto third = std::async(std::launch::async, [&] { return SingleInstance::ForwardFile(instanceDir.path(), jig, nullptr); });
    EXPECT_TRUE(Finish(third));
}

}  // namespace
