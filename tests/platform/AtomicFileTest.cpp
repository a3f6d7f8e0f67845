#include "platform/AtomicFile.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(path, "first"));
    ASSERT_TRUE(AtomicFile::Write(path, "second, longer"));
    EXPECT_EQ(ReadFile(path), "second, longer");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tune.tqb"});
}

TEST(AtomicFile, AWriteCutShortLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(path, "the good file"));
    // Smaller and larger than Qt's write buffer.
    for (int size : {5000, 20000}) {
        QString error;
        bool written = true;
        {
            TestSupport::FileSizeLimit limit(4096);
            written = AtomicFile::Write(path, QByteArray(size, 'x'), &error);
        }
        EXPECT_FALSE(written) << size;
        // The system's reason, not a write that merely came up short.
        EXPECT_EQ(error.toStdString(), std::strerror(EFBIG)) << size;
        EXPECT_EQ(ReadFile(path), "the good file") << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tune.tqb"}) << size;
    }
}

TEST(AtomicFile, AMissingFolderFailsWithAReason)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(AtomicFile::Write(dir.filePath(QStringLiteral("missing/tune.tqb")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A save killed between making its temporary file and putting it in place
// leaves the temporary, named for the file; the next save of that file
// removes it, and leaves alone another file's and a running process's.
TEST(AtomicFile, AKilledSaveLeavesARecognisableTemporaryThatTheNextSaveRemoves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(path, "the good file"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(path);
        if (file.Open())
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const QStringList left = AtomicFile::TemporariesOf(path);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QFileInfo(left[0]).fileName().startsWith(
        QStringLiteral("tune.tqb.tvq-save.%1.").arg(child)));
    EXPECT_EQ(ReadFile(path), "the good file");

    // Another score's leftover, and one of a process still running (this one's parent).
    const QString other = dir.filePath(QStringLiteral("other.tqb.tvq-save.%1.abcdef").arg(child));
    const QString running = dir.filePath(QStringLiteral("tune.tqb.tvq-save.%1.ghijkl").arg(getppid()));
    for (const QString& p : {other, running}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    ASSERT_TRUE(AtomicFile::Write(path, "saved again"));
    EXPECT_EQ(ReadFile(path), "saved again");
    EXPECT_FALSE(QFile::exists(left[0]));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(running));
}
