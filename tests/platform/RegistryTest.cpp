/*
 * Exercises Registry, a tree of keys holding typed values that is kept in a JSON file and saved
 * after each change. A key is named by a list of segments, usually from SplitPath, and worked on
 * through the RegKey handles that CreateKey and OpenKey give back; names match without regard to
 * case. Load sorts the file into Loaded, Missing, Damaged or Unreadable, sets a damaged file aside
 * and never writes over one it cannot read. Batch holds saving back until its outermost end, and
 * Get gives the process-wide store unless Scoped puts another in its place.
 */
#include "platform/Registry.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Key paths are split once with SplitPath; the trailing backslash of the first one gives no empty
// segment.
const QStringList kMovements =
    Registry::SplitPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\Brevand Software Ltd\\TalvaskerrPro4\\ZAZ Movements\\"));
const QStringList kSettings =
    Registry::SplitPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\Brevand Software Ltd\\TalvaskerrPro4 Book\\Settings"));

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test gets its own temporary folder; the store file sits two folders below it, and those
// folders do not exist yet, so saving has to create them.
class RegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("config/TalvaskerrPro/registry.json"));
};

}  // namespace

TEST_F(RegistryTest, SplitPathDropsEmptySegmentsAndKeepsSlashes)
{
    EXPECT_EQ(kMovements, (QStringList{"HKEY_CURRENT_USER", "Software", "Brevand Software Ltd", "TalvaskerrPro4",
                                       "ZAZ Movements"}));
    // Only the backslash separates segments: doubled, leading and trailing ones leave nothing
    // behind, while forward slashes stay inside one name.
    EXPECT_EQ(Registry::SplitPath(QStringLiteral("\\A\\\\Endari/Dre/Edri\\")), (QStringList{"A", "Endari/Dre/Edri"}));
}

TEST_F(RegistryTest, MovementNameWithSlashesRoundTripsAsOneKey)
{
    {
        // The first store lives only in this block, so the reload below sees only what its writes
        // saved to the file.
        Registry registry(path);
        RegKey doublings = registry.CreateKey(kMovements + QStringList{"Doublings"});
        RegKey edri = doublings.CreateSubKey(QStringLiteral("Endari/Dre/Edri"));
        ASSERT_TRUE(edri);
        EXPECT_TRUE(edri.SetString(QStringLiteral("Chars"), QStringLiteral("ABC")));
        EXPECT_TRUE(edri.SetDword(QStringLiteral("ToolbarIndex"), 7));
        EXPECT_TRUE(doublings.CreateSubKey(QStringLiteral("Dare/Vedare")));
    }
    Registry reloaded(path);
    ASSERT_EQ(reloaded.Load(), Registry::LoadResult::Loaded);
    RegKey doublings = reloaded.OpenKey(kMovements + QStringList{"Doublings"});
    EXPECT_EQ(doublings.SubKeyNames(), (QStringList{"Dare/Vedare", "Endari/Dre/Edri"}));
    // A name with slashes is one subkey, not a path: its first part alone opens nothing.
    EXPECT_FALSE(doublings.OpenSubKey(QStringLiteral("Endari")));
    RegKey edri = doublings.OpenSubKey(QStringLiteral("Endari/Dre/Edri"));
    EXPECT_TRUE(edri.SubKeyNames().isEmpty());
    EXPECT_EQ(edri.QueryValue(QStringLiteral("Chars")), RegValue::String(QStringLiteral("ABC")));
    EXPECT_EQ(edri.QueryValue(QStringLiteral("ToolbarIndex")), RegValue::Dword(7));
}

TEST_F(RegistryTest, StringAndDwordValuesKeepTheirTypesThroughSaveAndLoad)
{
    QString glyphs;
    glyphs += QChar(0xE0A4);  // music-font glyphs live in the private use area
    glyphs += QChar(0xD800);  // a lone surrogate survives too
    glyphs += QLatin1Char('$');
    const std::pair<QString, RegValue> values[] = {
        {"Text5", RegValue::String(QStringLiteral("5"))},
        {"Number5", RegValue::Dword(5)},
        {"Empty", RegValue::String(QString())},
        {"Zero", RegValue::Dword(0)},
        {"FixedStavePosition", RegValue::Dword(0xFFFFFFFFu)},  // -1 as the movements store it
        {"Chars", RegValue::String(glyphs)},
        {"UserTQB", RegValue::String(QStringLiteral("/home/piper/Music Scores/"))},
        {"Expandable", RegValue::ExpandString(QStringLiteral("%HOME%/x"))},  // kept as written
    };
    {
        Registry registry(path);
        RegKey key = registry.CreateKey(kSettings);
        for (const auto& [name, value] : values)
            EXPECT_TRUE(key.SetValue(name, value));
    }
    Registry reloaded(path);
    ASSERT_EQ(reloaded.Load(), Registry::LoadResult::Loaded);
    RegKey key = reloaded.OpenKey(kSettings);
    for (const auto& [name, value] : values) {
        const std::optional<RegValue> read = key.QueryValue(name);
        ASSERT_TRUE(read) << qPrintable(name);
        // The type is checked on its own before the whole value, so a value loaded with the wrong
        // type fails with its own message.
        EXPECT_EQ(read->type, value.type) << qPrintable(name);
        EXPECT_EQ(*read, value) << qPrintable(name);
    }
}

TEST_F(RegistryTest, BytesAreWhatARegistryReaderGets)
{
    // Strings become little-endian UTF-16 with a two-byte zero terminator, so even the empty
    // string is two bytes; a DWORD becomes four bytes, lowest first.
    EXPECT_EQ(RegValue::String(QStringLiteral("ab")).Bytes(), QByteArray("a\0b\0\0\0", 6));
    EXPECT_EQ(RegValue::String(QString()).Bytes(), QByteArray("\0\0", 2));
    EXPECT_EQ(RegValue::ExpandString(QStringLiteral("%a")).Bytes(), QByteArray("%\0a\0\0\0", 6));
    EXPECT_EQ(RegValue::Dword(0x01020304).Bytes(), QByteArray("\x04\x03\x02\x01", 4));
}

TEST_F(RegistryTest, EnumerationOrderAndCaseRulesSurviveReload)
{
    {
        Registry registry(path);
        RegKey root = registry.CreateKey({"Root"});
        for (const char* name : {"b", "Notes", "A", "c"})
            root.CreateSubKey(QString::fromLatin1(name));
        // Creating an existing subkey under another case opens it; the handle reports the name as
        // asked, while the listing below keeps the first spelling.
        EXPECT_EQ(root.CreateSubKey(QStringLiteral("NOTES")).Name(), QStringLiteral("NOTES"));
        root.SetDword(QStringLiteral("z"), 1);
        root.SetDword(QStringLiteral("a"), 2);
        root.SetDword(QStringLiteral("m"), 3);
        root.SetDword(QStringLiteral("A"), 4);  // the same value, written again
    }
    Registry reloaded(path);
    ASSERT_EQ(reloaded.Load(), Registry::LoadResult::Loaded);
    RegKey root = reloaded.OpenKey({"ROOT"});
    EXPECT_EQ(root.SubKeyNames(), (QStringList{"A", "b", "c", "Notes"}));
    // Values keep the order they were first written in; writing "A" replaced the data of "a" but
    // kept its place and its spelling.
    EXPECT_EQ(root.ValueNames(), (QStringList{"z", "a", "m"}));
    EXPECT_EQ(root.QueryValue(QStringLiteral("a")), RegValue::Dword(4));
    EXPECT_TRUE(root.OpenSubKey(QStringLiteral("notes")));
}

// A file whose keys are not in name order (written by hand, or by another
// program) loads them in name order; its values keep their order.
TEST_F(RegistryTest, KeysOutOfOrderInTheFileLoadInNameOrder)
{
    // The folders are made by hand because this file is written directly rather than saved by a
    // store.
    QDir().mkpath(QFileInfo(path).path());
    WriteFile(path, R"({"format":"TalvaskerrPro registry","version":1,"values":[
        {"name":"z","type":"REG_DWORD","data":1},{"name":"a","type":"REG_SZ","data":"x"}],"keys":[
        {"name":"Notes","keys":[],"values":[]},{"name":"b","keys":[],"values":[]},
        {"name":"A","keys":[{"name":"y","keys":[],"values":[]},{"name":"X","keys":[],"values":[]}],"values":[]}]})");
    Registry registry(path);
    ASSERT_EQ(registry.Load(), Registry::LoadResult::Loaded);
    const RegKey root = registry.OpenKey({});
    EXPECT_EQ(root.SubKeyNames(), (QStringList{"A", "b", "Notes"}));
    // Sorting reaches nested keys too: y and X come back as X, y, and opening "a" finds "A".
    EXPECT_EQ(root.OpenSubKey(QStringLiteral("a")).SubKeyNames(), (QStringList{"X", "y"}));
    EXPECT_EQ(root.ValueNames(), (QStringList{"z", "a"}));
}

TEST_F(RegistryTest, ReadsWriteTheDefaultOnlyWhenTheValueIsMissing)
{
    {
        Registry registry(path);
        RegKey key = registry.CreateKey(kSettings);
        key.SetDword(QStringLiteral("Autozoom"), 5);
        key.SetString(QStringLiteral("UserTQA"), QStringLiteral("/data/"));
        key.SetString(QStringLiteral("UserEXP"), QStringLiteral("/exp/") + QChar(0) + QStringLiteral("tail"));

        // A missing value is written with the default and the default is given back, so the reload
        // below finds UserTQB and Margins stored.
        EXPECT_EQ(key.ReadString(QStringLiteral("UserTQB"), QStringLiteral("/data/Music Scores/")),
                  QStringLiteral("/data/Music Scores/"));
        EXPECT_EQ(key.ReadDword(QStringLiteral("Margins"), 0), 0u);
        EXPECT_EQ(key.ReadDword(QStringLiteral("Autozoom"), 0), 5u);
        EXPECT_EQ(key.ReadString(QStringLiteral("UserTQA"), QStringLiteral("other")), QStringLiteral("/data/"));
        // A string read gives only the text before its first zero unit.
        EXPECT_EQ(key.ReadString(QStringLiteral("UserEXP"), QString()), QStringLiteral("/exp/"));
        // The other type: the default answered, the stored value kept.
        EXPECT_EQ(key.ReadString(QStringLiteral("Autozoom"), QStringLiteral("x")), QStringLiteral("x"));
        EXPECT_EQ(key.ReadDword(QStringLiteral("UserTQA"), 9), 9u);
    }
    Registry reloaded(path);
    reloaded.Load();
    RegKey key = reloaded.OpenKey(kSettings);
    EXPECT_EQ(key.QueryValue(QStringLiteral("UserTQB")), RegValue::String(QStringLiteral("/data/Music Scores/")));
    EXPECT_EQ(key.QueryValue(QStringLiteral("Margins")), RegValue::Dword(0));
    EXPECT_EQ(key.QueryValue(QStringLiteral("Autozoom")), RegValue::Dword(5));
    EXPECT_EQ(key.QueryValue(QStringLiteral("UserTQA")), RegValue::String(QStringLiteral("/data/")));
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndItsHandlesStopWorking)
{
    Registry registry(path);
    RegKey palette = registry.CreateKey({"M", "Doublings"});
    RegKey movement = palette.CreateSubKey(QStringLiteral("D Doubling"));
    movement.SetString(QStringLiteral("Chars"), QStringLiteral("x"));
    // Deleting matches names without regard to case and takes the whole subtree; a second delete
    // of the same path fails.
    EXPECT_TRUE(registry.DeleteKey({"m", "doublings"}));
    EXPECT_FALSE(registry.DeleteKey({"M", "Doublings"}));
    // A handle to a deleted key fails every query and write, and its Read calls give the default
    // without creating the key again.
    EXPECT_FALSE(movement.Exists());
    EXPECT_FALSE(movement.QueryValue(QStringLiteral("Chars")));
    EXPECT_FALSE(movement.SetString(QStringLiteral("Chars"), QStringLiteral("y")));
    EXPECT_FALSE(movement.CreateSubKey(QStringLiteral("Below")));
    EXPECT_EQ(movement.ReadString(QStringLiteral("Chars"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(registry.KeyExists({"M", "Doublings"}));

    // The handle follows its path, not the deleted node: recreating the key brings it back, with
    // none of the old values.
    registry.CreateKey({"M", "Doublings", "D Doubling"});
    EXPECT_TRUE(movement.Exists());
    EXPECT_TRUE(movement.ValueNames().isEmpty());

    EXPECT_TRUE(movement.SetDword(QStringLiteral("ToolbarIndex"), 1));
    // Value names match without regard to case as well, and the root itself cannot be deleted.
    EXPECT_TRUE(movement.DeleteValue(QStringLiteral("toolbarindex")));
    EXPECT_FALSE(movement.DeleteValue(QStringLiteral("ToolbarIndex")));
    EXPECT_FALSE(registry.DeleteKey({}));
}

TEST_F(RegistryTest, KeyNamesThatCannotBeSegmentsAreRefused)
{
    Registry registry(path);
    // A segment must be non-empty, hold no backslash and be at most 255 units long; a refused path
    // creates none of its parent keys either.
    EXPECT_FALSE(registry.CreateKey({"A", ""}));
    EXPECT_FALSE(registry.CreateKey({"A", "B\\C"}));
    EXPECT_FALSE(registry.CreateKey({"A", QString(256, QLatin1Char('k'))}));
    EXPECT_FALSE(registry.KeyExists({"A"}));
    EXPECT_TRUE(registry.CreateKey({"A", QString(255, QLatin1Char('k'))}));
}

TEST_F(RegistryTest, BatchSavesOnceAtItsOutermostEnd)
{
    Registry registry(path);
    {
        Registry::Batch outer(registry);
        {
            Registry::Batch inner(registry);
            registry.CreateKey({"M", "Notes"}).SetDword(QStringLiteral("ToolbarIndex"), 0);
        }
        // While any Batch is alive no file is written, even after the inner one ends; the single
        // save at the outer end holds both values, in the order written.
        EXPECT_FALSE(QFile::exists(path));
        registry.OpenKey({"M", "Notes"}).SetString(QStringLiteral("Chars"), QStringLiteral("$"));
        EXPECT_FALSE(QFile::exists(path));
    }
    Registry reloaded(path);
    ASSERT_EQ(reloaded.Load(), Registry::LoadResult::Loaded);
    EXPECT_EQ(reloaded.OpenKey({"M", "Notes"}).ValueNames(), (QStringList{"ToolbarIndex", "Chars"}));
}

TEST_F(RegistryTest, AFailedWriteLeavesThePreviousFileIntact)
{
    Registry registry(path);
    RegKey key = registry.CreateKey(kSettings);
    ASSERT_TRUE(key.SetString(QStringLiteral("UserTQB"), QStringLiteral("/old/")));
    // The first write already saved the file; its bytes are kept to compare against after each
    // failed write.
    const QByteArray before = ReadFile(path);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_LT(before.size(), 4096);

    // Larger and smaller than Qt's write buffer.
    for (int size : {20000, 5000}) {
        const QString big(size, QLatin1Char('x'));
        bool written = true;
        {
            // The size limit lasts only for this write; the new content goes past it, so saving
            // fails.
            TestSupport::FileSizeLimit limit(4096);
            written = key.SetString(QStringLiteral("Long"), big);
        }
        EXPECT_FALSE(written) << size;
        EXPECT_EQ(ReadFile(path), before) << size;
        // No temporary file is left beside the store after the failure.
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"registry.json"});
        EXPECT_EQ(key.QueryValue(QStringLiteral("Long")), RegValue::String(big));  // kept in memory
    }

    // The next write that succeeds saves it too.
    EXPECT_TRUE(key.SetDword(QStringLiteral("Margins"), 1));
    // The reload holds the 5000-unit string, the last one kept in memory, which the Margins write
    // saved.
    Registry reloaded(path);
    reloaded.Load();
    EXPECT_EQ(reloaded.OpenKey(kSettings).QueryValue(QStringLiteral("Long")),
              RegValue::String(QString(5000, QLatin1Char('x'))));
}

TEST_F(RegistryTest, AFolderThatCannotBeMadeFailsTheWriteWithoutHarm)
{
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    WriteFile(blocker, "a file where a folder should be");
    // The store's folder would have to be made inside a regular file, which cannot succeed: Load
    // reports Missing, writes fail, and the blocking file stays as it was.
    Registry registry(blocker + QStringLiteral("/TalvaskerrPro/registry.json"));
    EXPECT_EQ(registry.Load(), Registry::LoadResult::Missing);
    RegKey key = registry.CreateKey(kSettings);
    EXPECT_TRUE(key);  // the store still works in memory
    EXPECT_FALSE(key.SetDword(QStringLiteral("Autozoom"), 1));
    EXPECT_FALSE(registry.Save());
    EXPECT_EQ(ReadFile(blocker), QByteArray("a file where a folder should be"));
}

TEST_F(RegistryTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty)
{
    // Load rejects each text: not JSON, not an object, another format or version, no values list,
    // a DWORD that is not a whole number within 32 bits, an unknown type, sibling keys equal but
    // for case, value names equal but for case, or key names that cannot be segments.
    const char* damaged[] = {
        "",
        "{ not json",
        "[]",
        "\x89PNG\r\n\x1a\n\0\0garbage",
        R"({"format":"something else","version":1,"keys":[],"values":[]})",
        R"({"format":"TalvaskerrPro registry","version":2,"keys":[],"values":[]})",
        R"({"format":"TalvaskerrPro registry","version":1,"keys":[]})",
        R"({"format":"TalvaskerrPro registry","version":1,"keys":[],"values":[{"name":"A","type":"REG_DWORD","data":"5"}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"keys":[],"values":[{"name":"A","type":"REG_DWORD","data":4294967296}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"keys":[],"values":[{"name":"A","type":"REG_DWORD","data":1.5}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"keys":[],"values":[{"name":"A","type":"REG_BINARY","data":""}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"values":[],"keys":[{"name":"a","keys":[],"values":[]},{"name":"A","keys":[],"values":[]}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"keys":[],"values":[{"name":"Z","type":"REG_DWORD","data":1},{"name":"m","type":"REG_DWORD","data":1},{"name":"z","type":"REG_SZ","data":""}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"values":[],"keys":[{"name":"a\\b","keys":[],"values":[]}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"values":[],"keys":[{"name":"","keys":[],"values":[]}]})",
        R"({"format":"TalvaskerrPro registry","version":1,"values":[],"keys":[5]})",
    };
    QDir().mkpath(QFileInfo(path).path());
    int n = 0;
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // The fourth text holds zero bytes, so it is taken by length rather than up to its first
        // zero.
        const QByteArray bytes = n == 3 ? QByteArray(text, 18) : QByteArray(text);
        WriteFile(path, bytes);
        Registry registry(path);
        EXPECT_EQ(registry.Load(), Registry::LoadResult::Damaged);
        EXPECT_TRUE(registry.OpenKey({}).SubKeyNames().isEmpty());
        // Earlier copies stay in the folder, so each copy set aside gets a new name: the first is
        // .damaged, the next .damaged-2, then -3 and so on.
        const QString expectedAside = path + QStringLiteral(".damaged") + (n ? QStringLiteral("-%1").arg(n + 1) : QString());
        EXPECT_EQ(registry.SetAsidePath(), expectedAside);
        EXPECT_EQ(ReadFile(registry.SetAsidePath()), bytes);
        EXPECT_FALSE(QFile::exists(path));

        // Working on: a fresh file, the damaged copy untouched.
        EXPECT_TRUE(registry.CreateKey({"Fresh"}));
        EXPECT_EQ(ReadFile(registry.SetAsidePath()), bytes);
        Registry reloaded(path);
        EXPECT_EQ(reloaded.Load(), Registry::LoadResult::Loaded);
        EXPECT_TRUE(reloaded.KeyExists({"fresh"}));
        ++n;
    }
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    QDir().mkpath(path);  // a folder where the file should be
    Registry registry(path);
    // A path that exists but cannot be read as a file gives Unreadable; from then on saves fail,
    // so whatever is there is kept.
    EXPECT_EQ(registry.Load(), Registry::LoadResult::Unreadable);
    EXPECT_TRUE(registry.CreateKey({"A"}));
    EXPECT_FALSE(registry.Save());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(RegistryTest, TheProcessStoreLivesInTheUserConfigFolder)
{
    // The shared test main points XDG_CONFIG_HOME at a private folder.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/TalvaskerrPro/registry.json");
    EXPECT_EQ(Registry::DefaultFilePath(), expected);
    // The process-wide store uses that path and saves at once, creating the folders.
    EXPECT_EQ(Registry::Get().FilePath(), expected);
    EXPECT_TRUE(Registry::Get().CreateKey(kSettings).SetDword(QStringLiteral("Autozoom"), 1));
    EXPECT_TRUE(QFile::exists(expected));

    Registry mine;
    {
        // Scoped makes Get return another store until it ends; afterwards the process-wide one is
        // back with its key still there.
        Registry::Scoped use(mine);
        EXPECT_EQ(&Registry::Get(), &mine);
        EXPECT_FALSE(Registry::Get().KeyExists(kSettings));
    }
    EXPECT_TRUE(Registry::Get().KeyExists(kSettings));
}
