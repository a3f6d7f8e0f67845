// Every input that ever made a fuzz target fail, kept in tests/data/fuzz/<target>
// and run again through the same target. Under the sanitizer build a memory
// error or undefined behaviour ends the run; in every build an input must
// leave the target returning normally.

#include "FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class FuzzRegression : public testing::TestWithParam<FuzzTargetEntry> {};

TEST_P(FuzzRegression, EveryKeptInputIsHandled)
{
    const FuzzTargetEntry entry = GetParam();
    SetFuzzReplay(true);
    const QDir folder(QStringLiteral(TVQ_TEST_DATA_DIR "/fuzz/") + QString::fromLatin1(entry.name));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no inputs kept in " << folder.path().toStdString();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(entry.function(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, testing::ValuesIn(kFuzzTargets),
                         [](const testing::TestParamInfo<FuzzTargetEntry>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
