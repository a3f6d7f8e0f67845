/*
 * Tests the single-instance guard: the first copy claims a marker in a temporary folder and serves
 * a local socket, and a second copy sees that marker until the first stops. A peer forwards a file
 * path, which the service answers with a status word and announces through OpenRequested. Peers
 * run on another thread while the test thread pumps the event loop, as a separate process would.
 * Request lines are also checked alone through CheckRequestPath.
 */
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace {

// Forwards from another thread while this one runs the service's event loop,
// as a second copy of the program would from its own process.
bool ForwardFromPeer(const QString& folder, const QString& path, QString* status)
{
    // ForwardFile blocks on its own thread, so the service only accepts and answers while this
    // thread keeps processing events; one more pass after the peer is done handles what it left
    // before the result is read.
    auto result = std::async(std::launch::async, [&] { return SingleInstance::ForwardFile(folder, path, status); });
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return result.get();
}

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test starts with the fixture's copy holding the marker and serving, with every
        // announced path gathered in requested.
        ASSERT_EQ(first.ClaimMarker(), SingleInstance::Claim::First);
        ASSERT_TRUE(first.StartService());
        QObject::connect(&first, &SingleInstance::OpenRequested,
                         [this](const QString& path) { requested.push_back(path); });
    }

    QTemporaryDir dir;
    SingleInstance first{dir.path()};
    std::vector<QString> requested;
};

TEST_F(SingleInstanceTest, SecondCopyFindsTheMarkerUntilTheFirstStops)
{
    SingleInstance second(dir.path());
    EXPECT_EQ(second.ClaimMarker(), SingleInstance::Claim::Second);
    EXPECT_FALSE(second.HoldsMarker());

    first.Stop();
    EXPECT_EQ(second.ClaimMarker(), SingleInstance::Claim::First);
    EXPECT_TRUE(second.StartService());
}

TEST_F(SingleInstanceTest, ForwardedPathIsAnsweredOkAndAnnounced)
{
    QString status;
    EXPECT_TRUE(ForwardFromPeer(dir.path(), QStringLiteral("/scores/Jig No 1.tqb"), &status));
    EXPECT_EQ(status, QStringLiteral("OK"));
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], QStringLiteral("/scores/Jig No 1.tqb"));
}

TEST_F(SingleInstanceTest, UnusablePathsAreAnsweredErrorAndCountAsFailure)
{
    // A leading slash plus kMaxPathBytes letters makes a path one byte longer than kMaxPathBytes.
    const QString tooLong = QLatin1Char('/') + QString(SingleInstance::kMaxPathBytes, QLatin1Char('a'));
    // The empty, relative and overlong paths each get ERROR, and none reaches OpenRequested.
    for (const QString& path : {QString(), QStringLiteral("relative/tune.tqb"), tooLong}) {
        QString status;
        EXPECT_FALSE(ForwardFromPeer(dir.path(), path, &status)) << path.left(40).toStdString();
        EXPECT_EQ(status, QStringLiteral("ERROR"));
    }
    EXPECT_TRUE(requested.empty());
}

TEST_F(SingleInstanceTest, NoServiceGivesConnectAndNoFolderGivesNull)
{
    first.Stop();
    QString status;
    EXPECT_FALSE(ForwardFromPeer(dir.path(), QStringLiteral("/a.tqb"), &status));
    EXPECT_EQ(status, QStringLiteral("CONNECT"));
    // An empty folder gives NULL, unlike the stopped service above, which gives CONNECT.
    EXPECT_FALSE(SingleInstance::ForwardFile(QString(), QStringLiteral("/a.tqb"), &status));
    EXPECT_EQ(status, QStringLiteral("NULL"));
}

TEST_F(SingleInstanceTest, PeerWithAnotherTopicIsDroppedUnanswered)
{
    // A raw socket sends a request under another topic; the peer reads nothing back and no path is
    // announced.
    auto result = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        socket.connectToServer(dir.filePath(QLatin1String(SingleInstance::kServiceName)));
        if (!socket.waitForConnected(1000))
            return QByteArray("no connection");
        socket.write("PRINT\n/a.tqb\n");
        socket.waitForBytesWritten(1000);
        socket.waitForReadyRead(1000);
        return socket.readAll();
    });
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(result.get(), QByteArray());
    EXPECT_TRUE(requested.empty());
}

TEST(SingleInstanceRequest, PathLineRules)
{
    struct Case {
        QByteArray line;
        QByteArray answer;
        QString path;
    };
    // Each case is a raw line, the answer expected and the path it yields: a carriage return ends
    // the path and drops what follows, and UTF-8 is decoded. Empty, relative, NUL-holding or
    // invalid UTF-8 lines give ERROR with no path.
    const Case cases[] = {
        {"/home/piper/Tune.tqb", "OK", QStringLiteral("/home/piper/Tune.tqb")},
        {"/home/piper/Tune.tqb\r", "OK", QStringLiteral("/home/piper/Tune.tqb")},
        {"/a/b.tqb\rrest", "OK", QStringLiteral("/a/b.tqb")},
        {"/a/Pìobaireachd.tqb", "OK", QString::fromUtf8("/a/Pìobaireachd.tqb")},
        {"", "ERROR", QString()},
        {"\r", "ERROR", QString()},
        {"Tune.tqb", "ERROR", QString()},
        {QByteArray("/a\0b.tqb", 8), "ERROR", QString()},
        {"/a/\xff\xfe.tqb", "ERROR", QString()},
    };
    for (const Case& c : cases) {
        QString path;
        EXPECT_EQ(SingleInstance::CheckRequestPath(c.line, &path), c.answer) << c.line.toStdString();
        EXPECT_EQ(path, c.path) << c.line.toStdString();
    }
}

}  // namespace
