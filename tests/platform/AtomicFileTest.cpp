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
#include <functional>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs work in a child process that has ended when this answers; the child's
// id and its wait status.
std::pair<pid_t, int> RunInChild(const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = -1;
    if (child > 0)
        waitpid(child, &status, 0);
    return {child, status};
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

// A save killed while its content is being made leaves nothing: the
// temporary file is made only once the content is whole.
TEST(AtomicFile, ASaveKilledWhileItsContentIsMadeLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(path, "the good file"));

    const auto [child, status] = RunInChild([&] {
        AtomicFile file(path);
        if (file.Open() && file.Device().write("half a sc") > 0)
            raise(SIGKILL);
    });
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(path), "the good file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tune.tqb"});
}

// A save killed while it writes its temporary leaves it, named for the file
// and the process; the next save of that file removes it, and leaves alone
// another file's and a running process's.
TEST(AtomicFile, TheNextSaveRemovesATemporaryOfAKilledSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(path, "the good file"));

    const pid_t ended = RunInChild([] {}).first;
    ASSERT_GT(ended, 0);

    const QString left = dir.filePath(QStringLiteral("tune.tqb.tvq-save.%1.abcdef").arg(ended));
    const QString other = dir.filePath(QStringLiteral("other.tqb.tvq-save.%1.abcdef").arg(ended));
    const QString running = dir.filePath(QStringLiteral("tune.tqb.tvq-save.%1.ghijkl").arg(getppid()));
    for (const QString& p : {left, other, running}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(AtomicFile::TemporariesOf(path).size(), 2);

    ASSERT_TRUE(AtomicFile::Write(path, "saved again"));
    EXPECT_EQ(ReadFile(path), "saved again");
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(running));
}

// Saving through links, also a chain of them and relative ones, replaces the
// file at the end of the chain and keeps every link; a loop is refused.
TEST(AtomicFile, SavingThroughAChainOfLinksReplacesTheFileAtItsEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(real, "old"));
    const QString middle = dir.filePath(QStringLiteral("middle.tqb"));
    const QString first = dir.filePath(QStringLiteral("first.tqb"));
    ASSERT_EQ(::symlink("real/tune.tqb", QFile::encodeName(middle).constData()), 0);
    ASSERT_EQ(::symlink("middle.tqb", QFile::encodeName(first).constData()), 0);

    ASSERT_TRUE(AtomicFile::Write(first, "new"));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"tune.tqb"});

    // A chain that ends where no file is yet makes the file there.
    const QString dangling = dir.filePath(QStringLiteral("dangling.tqb"));
    ASSERT_EQ(::symlink("real/later.tqb", QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(AtomicFile::Write(dangling, "later"));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("real/later.tqb"))), "later");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());

    const QString loop = dir.filePath(QStringLiteral("loop.tqb"));
    ASSERT_EQ(::symlink("loop.tqb", QFile::encodeName(loop).constData()), 0);
    QString error;
    EXPECT_FALSE(AtomicFile::Write(loop, "x", &error));
    EXPECT_EQ(error.toStdString(), std::strerror(ELOOP));
    EXPECT_TRUE(QFileInfo(loop).isSymLink());
}

// A link's ".." leads from the folder the link really stands in: through a
// linked folder, the file the system opens is the one replaced, and no new
// file appears beside the linked folder's name.
TEST(AtomicFile, SavingThroughALinkedFolderReplacesTheFileTheSystemOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real/deep")));
    const QString real = dir.filePath(QStringLiteral("real/tune.tqb"));
    ASSERT_TRUE(AtomicFile::Write(real, "old"));
    ASSERT_EQ(::symlink("../tune.tqb", QFile::encodeName(dir.filePath(QStringLiteral("real/deep/tune.tqb"))).constData()), 0);
    ASSERT_EQ(::symlink("real/deep", QFile::encodeName(dir.filePath(QStringLiteral("linked"))).constData()), 0);
    const QString opened = dir.filePath(QStringLiteral("linked/tune.tqb"));
    ASSERT_EQ(ReadFile(opened), "old");

    QString error;
    ASSERT_TRUE(AtomicFile::Write(opened, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(ReadFile(opened), "new");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tune.tqb"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("real/deep/tune.tqb"))).isSymLink());
}

// A name the system follows to a file other than the one its link text
// names (a process's open file that was deleted) is no save of it: the save
// fails, the file the text names is left alone, and no new file appears.
TEST(AtomicFile, ASaveWhoseNameLeadsElsewhereFails)
{
    for (const bool textNamesAFile : {false, true}) {
        SCOPED_TRACE(textNamesAFile);
        QTemporaryDir dir;
        const QString tune = dir.filePath(QStringLiteral("tune.tqb"));
        ASSERT_TRUE(AtomicFile::Write(tune, "opened"));
        QFile opened(tune);
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QFile::remove(tune));
        const QString named = tune + QStringLiteral(" (deleted)");  // the open file's link text
        if (textNamesAFile) {
            ASSERT_TRUE(AtomicFile::Write(named, "other"));
        }

        QString error;
        EXPECT_FALSE(AtomicFile::Write(QStringLiteral("/proc/self/fd/%1").arg(opened.handle()), "new", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(named), textNamesAFile ? QByteArray("other") : QByteArray());
        EXPECT_EQ(QFileInfo::exists(named), textNamesAFile);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), textNamesAFile ? 1 : 0);
    }
}

// Every name a folder takes saves, up to 255 bytes, also one whose last
// characters take several bytes each.
TEST(AtomicFile, TheLongestFileNamesSave)
{
    QTemporaryDir dir;
    const QString names[] = {
        QString(251, QLatin1Char('a')) + QStringLiteral(".tqb"),
        QString(230, QLatin1Char('b')) + QStringLiteral(".tqb"),
        QStringLiteral("c") + QString(125, QChar(0x00E4)) + QStringLiteral(".tqb"),  // 255 bytes
        QString(83, QChar(0x266A)) + QStringLiteral("dd.tqb"),                      // 255 bytes
    };
    for (const QString& name : names) {
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString path = dir.filePath(name);
        for (const char* content : {"first", "second"}) {
            QString error;
            EXPECT_TRUE(AtomicFile::Write(path, content, &error)) << name.size() << " " << error.toStdString();
            EXPECT_EQ(ReadFile(path), content);
        }
        EXPECT_TRUE(AtomicFile::TemporariesOf(path).isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}
