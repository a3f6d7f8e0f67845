#include "platform/AtomicFile.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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
