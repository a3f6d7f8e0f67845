/*
 * Unit tests, run without the main window, for the log writer, the registry read helpers, the
 * command-line parser and the recent-file list. Each test makes its own temporary folder or
 * Registry object, so no state carries from one test to the next. The two registry-read tests
 * share the fixture's Settings key, which is made fresh for each of them. Expected results are
 * spelled out as literal text, numbers and error codes, so a change in format or fallback shows at
 * once.
 */
#include "app/CommandLineInfo.h"
#include "app/RegRead.h"
#include "app/TVQLogFile.h"
#include "platform/Registry.h"
#include "platform/RecentFileList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a log that was never
// written compares unequal to any expected text instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TVQLogFile, AppendsOneLinePerLogAndWalksTheTypeCodes)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // The static WriteLine and an instance's Log both append to kFileName in the same folder, so
    // the expected text is their two lines in call order.
    CTVQLogFile::WriteLine(folder, QStringLiteral("Application started.\r\n"));
    {
        // The log object lives only in this inner scope, so the file is read back after the object
        // is gone.
        CTVQLogFile log(folder);
        // The format's s and d take the arguments in order, "page" and then 12, and the other
        // characters stay as written, giving "page 12-x".
        log.Log(QStringLiteral("s d-x\r\n"), {QStringLiteral("page"), 12LL});
    }
    EXPECT_EQ(ReadAll(dir.filePath(CTVQLogFile::kFileName)), QByteArray("Application started.\r\npage 12-x\r\n"));
}

TEST(TVQLogFile, UnreachableFolderOrPlantedLinkWritesNothing)
{
    QTemporaryDir dir;
    // An empty folder and a folder that does not exist both leave the log bad. Log is still called
    // on the bad one, with no file to look for afterwards.
    CTVQLogFile none{QString()};
    EXPECT_TRUE(none.IsBad());
    none.Log(QStringLiteral("s"), {QStringLiteral("dropped")});

    CTVQLogFile missing(dir.filePath(QStringLiteral("no/such/")));
    EXPECT_TRUE(missing.IsBad());

    const QString target = dir.filePath(QStringLiteral("victim"));
    // The log's file name is made a symbolic link to a file that does not exist. After WriteLine
    // the target must still not exist, so the writer does not write through the link.
    ASSERT_TRUE(QFile::link(target, dir.filePath(CTVQLogFile::kFileName)));
    CTVQLogFile::WriteLine(dir.path() + "/", QStringLiteral("x\r\n"));
    EXPECT_FALSE(QFile::exists(target));
}

class RegReadTest : public testing::Test {
protected:
    Registry registry;
    // Each test gets a fresh Registry with a Settings key made under HKEY_CURRENT_USER.
    RegKey key = registry.CreateKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Settings")});
};

TEST_F(RegReadTest, MissingValueGetsTheDefaultWrittenAndThePresentOneIsRead)
{
    uint32_t number = 99;
    // A missing DWORD returns ERROR_FILE_NOT_FOUND, sets the target to the default (uint32_t(-1),
    // not the 99 it held) and writes that default into the key, so the next read finds a value.
    EXPECT_EQ(RegReadDword(&key, QStringLiteral("FixedStavePosition"), &number, uint32_t(-1)), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(number, uint32_t(-1));
    EXPECT_EQ(key.QueryValue(QStringLiteral("FixedStavePosition")), RegValue::Dword(uint32_t(-1)));
    key.SetDword(QStringLiteral("FixedStavePosition"), 4);
    EXPECT_EQ(RegReadDword(&key, QStringLiteral("FixedStavePosition"), &number, 0), ERROR_SUCCESS);
    EXPECT_EQ(number, 4u);

    QString text = QStringLiteral("old");
    // Strings follow the same rule: "old" is replaced by the empty default, and an empty string
    // value is created in the key.
    EXPECT_EQ(RegReadString(&key, QStringLiteral("Chars"), &text, QString()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(key.QueryValue(QStringLiteral("Chars")), RegValue::String(QString()));
    key.SetString(QStringLiteral("Chars"), QStringLiteral("ab"));
    // Once the value is present, the stored "ab" wins over the "zz" default passed in.
    EXPECT_EQ(RegReadString(&key, QStringLiteral("Chars"), &text, QStringLiteral("zz")), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("ab"));
}

TEST_F(RegReadTest, NullKeyOrTargetTouchesNothing)
{
    uint32_t number = 7;
    QString text = QStringLiteral("kept");
    // A null key or a null target gives ERROR_INVALID_PARAMETER before anything else happens. The
    // targets keep 7 and "kept", and no value at all is written to the key.
    EXPECT_EQ(RegReadDword(nullptr, QStringLiteral("A"), &number, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegReadDword(&key, QStringLiteral("A"), nullptr, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegReadString(nullptr, QStringLiteral("B"), &text, QString()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegReadString(&key, QStringLiteral("B"), nullptr, QString()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_TRUE(key.ValueNames().isEmpty());
}

TEST(CommandLineInfo, WhatTheCommandLineAsks)
{
    struct Case {
        QStringList arguments;
        CCommandLineInfo::ShellCommand command;
        QString file;
    };
    const QString here = QDir::currentPath();
    // No arguments asks for a new file. A relative name is made absolute against the current
    // folder. An unknown option is skipped and only the first file is kept. -p prints the file
    // after it, while --print with no file falls back to FileNew.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, QString()},
        {{QStringLiteral("/s/Reel.tqb")}, CCommandLineInfo::FileOpen, QStringLiteral("/s/Reel.tqb")},
        {{QStringLiteral("Reel.tqb")}, CCommandLineInfo::FileOpen, here + "/Reel.tqb"},
        {{QStringLiteral("--unknown"), QStringLiteral("/a.tqb"), QStringLiteral("/b.tqb")}, CCommandLineInfo::FileOpen,
         QStringLiteral("/a.tqb")},
        {{QStringLiteral("-p"), QStringLiteral("/a.tqb")}, CCommandLineInfo::FilePrint, QStringLiteral("/a.tqb")},
        {{QStringLiteral("--print")}, CCommandLineInfo::FileNew, QString()},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        info.ParseCommandLine(c.arguments);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, c.file) << c.arguments.join(' ').toStdString();
    }
}

TEST(RecentFileList, NewestFirstWithoutRepeatsKeptInTheRegistry)
{
    // With room for three, adding /a again moves it to the front rather than repeating it, and /b,
    // the oldest, drops out when /d arrives, leaving /d, /a, /c.
    RecentFileList list(3);
    for (const char* path : {"/a", "/b", "/c", "/a", "/d"})
        list.Add(QString::fromLatin1(path));
    EXPECT_EQ(list.Files(), (QStringList{"/d", "/a", "/c"}));

    Registry registry;
    const RegKey key = registry.CreateKey({QStringLiteral("Recent File List")});
    // A stale File3 is left in the key. After /c is removed, WriteList must write File1 and File2
    // and delete File3.
    key.SetString(QStringLiteral("File3"), QStringLiteral("/stale"));
    list.Remove(QStringLiteral("/c"));
    list.WriteList(key);
    EXPECT_EQ(key.ValueNames(), (QStringList{"File1", "File2"}));

    // ReadList skips a value that is not a string, so this DWORD File3 adds nothing to the two
    // files read.
    key.SetDword(QStringLiteral("File3"), 5);  // not text: skipped
    RecentFileList read(3);
    read.ReadList(key);
    EXPECT_EQ(read.Files(), (QStringList{"/d", "/a"}));
}

}  // namespace
