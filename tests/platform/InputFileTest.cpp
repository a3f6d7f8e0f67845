/*
 * Exercises InputFile::Read, which takes a path and an optional byte limit and gives back either
 * the whole content or a status with a reason. Plain files up to the limit are read in full.
 * Folders, pipes, devices and files far over a fixed size are refused from what the path is,
 * before any read. A path that cannot be opened carries the system's message and does not count as
 * refused.
 */
#include "platform/InputFile.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the bytes to a new file and gives back the same path, so a test can create a file and
// read it in one expression.
QString Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(InputFile, ReadsAPlainFileWholeUpToTheLimit)
{
    QTemporaryDir dir;
    const InputFile empty = InputFile::Read(Write(dir.filePath("empty"), QByteArray()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.Bytes().isEmpty());

    const QByteArray tune(100000, 'x');
    const InputFile whole = InputFile::Read(Write(dir.filePath("tune"), tune));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.Bytes(), tune);
    EXPECT_TRUE(whole.Reason().isEmpty());

    // A limit equal to the file's size still reads it; one byte less makes the file TooLarge and
    // leaves no bytes.
    EXPECT_TRUE(InputFile::Read(dir.filePath("tune"), tune.size()));
    const InputFile over = InputFile::Read(dir.filePath("tune"), tune.size() - 1);
    EXPECT_EQ(over.GetStatus(), InputFile::Status::TooLarge);
    EXPECT_TRUE(over.Bytes().isEmpty());
}

// A folder, a pipe (even one a writer would feed) and a device are refused
// at once, without waiting and without reading; so is a file far larger than
// the limit, which is never read.
TEST(InputFile, RefusesWhatIsNoPlainFileOrFarTooLargeBeforeReading)
{
    QTemporaryDir dir;
    TestSupport::FedPipe pipe(dir.filePath("pipe.tqb"), "would be a score");
    ASSERT_TRUE(pipe.IsValid());
    // A sparse file of three gigabytes takes no disk space yet reports a size far over the fixed
    // limit, so only the size check can turn it away.
    ASSERT_TRUE(TestSupport::MakeSparseFile(dir.filePath("huge.tqb"), 3LL << 30));
    const struct {
        QString path;
        InputFile::Status status;
        QString reason;
    } cases[] = {
        {dir.path(), InputFile::Status::NotAFile, "it is a folder, not a file"},
        {dir.filePath("pipe.tqb"), InputFile::Status::NotAFile, "it is a pipe, not a file"},
        {"/dev/zero", InputFile::Status::NotAFile, "it is a device, not a file"},
        {dir.filePath("huge.tqb"), InputFile::Status::TooLarge,
         "it is larger than 64 MB, far larger than any file of its kind"},
    };
    for (const auto& c : cases) {
        const InputFile file = InputFile::Read(c.path);
        EXPECT_FALSE(file) << c.path.toStdString();
        EXPECT_EQ(file.GetStatus(), c.status) << c.path.toStdString();
        EXPECT_TRUE(file.Refused()) << c.path.toStdString();
        EXPECT_EQ(file.Reason(), c.reason);
        EXPECT_TRUE(file.Bytes().isEmpty());
    }
}

TEST(InputFile, AFileThatCannotBeOpenedSaysWhy)
{
    QTemporaryDir dir;
    const InputFile missing = InputFile::Read(dir.filePath("missing.tqb"));
    EXPECT_EQ(missing.GetStatus(), InputFile::Status::CannotOpen);
    EXPECT_FALSE(missing.Refused());
    EXPECT_EQ(missing.Reason(), "No such file or directory");
}

}  // namespace
