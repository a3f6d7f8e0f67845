// tools/install-data: the shared data folder laid out from the build tree,
// and the movement definitions brought into the user's registry store.

#include "model/MovementDefinitions.h"
#include "platform/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The five folders the first run must create directly under the shared data folder; the first test
// checks each one is a directory.
const QStringList kFolders = {QStringLiteral("Music Scores"), QStringLiteral("Instrument Samples"),
                              QStringLiteral("Templates"), QStringLiteral("Image Library"),
                              QStringLiteral("Fonts")};

// What one installer run gives back. An exitCode of -1 stands for a run that did not reach a
// normal exit, such as a crash or a timeout, so it can never match the 0, 1 or 2 the tests expect.
struct InstallRun {
    int exitCode = -1;
    QString errors;
};

// Runs the installer on a build folder (the build tree unless named) with the
// given environment changes (an empty value removes the variable).
InstallRun Install(const QMap<QString, QString>& environment, QStringList arguments = {QStringLiteral(TVQ_BUILD_DIR)})
{
    // Starts from the inherited environment so that only the listed variables differ. An empty
    // value removes a variable, which lets a case run with TVQ_COMMON_APPDATA or XDG_DATA_HOME
    // unset.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    QProcess process;
    process.setProcessEnvironment(env);
    // The installer is started from the source tree and is given the build folder as its argument.
    // Passing an empty argument list, as RefusesAMissingBuildFolder does, replaces the default, so
    // the installer then gets no arguments at all.
    process.start(QStringLiteral(TVQ_SOURCE_DIR "/tools/install-data"), arguments);
    // EXPECT rather than ASSERT, because this function returns a value. After a 120 s timeout the
    // process has not exited normally, so the line below reports -1.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A stand-in build folder for tests of what the installer decides rather
// than what it copies: one small sample, and the build tree's movement
// importer and definitions, so that a run takes moments.
class StandInBuild {
public:
    // Makes the three folders the installer reads, and a four-byte bp1.wav that is only a file
    // with a sample's name. The importer and movements.json are symbolic links into the real build
    // tree, so the registry step runs real code without copying the full sample set.
    StandInBuild()
    {
        const QDir root(m_dir.path());
        root.mkpath(QStringLiteral("samples"));
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("data"));
        QFile sample(root.filePath(QStringLiteral("samples/bp1.wav")));
        // The sample is written only if it opens. FindsTheCommonApplicationDataFolder later looks
        // for this file in each chosen folder.
        if (sample.open(QIODevice::WriteOnly))
            sample.write("RIFF");
        QFile::link(QStringLiteral(TVQ_BUILD_DIR "/bin/tvq_import_movements"),
                    root.filePath(QStringLiteral("bin/tvq_import_movements")));
        QFile::link(QStringLiteral(TVQ_BUILD_DIR "/data/movements.json"),
                    root.filePath(QStringLiteral("data/movements.json")));
    }
    QStringList Arguments() const { return {m_dir.path()}; }

private:
    // The temporary folder is removed together with the object, so the object must stay alive
    // across every install run that uses it.
    QTemporaryDir m_dir;
};

// Reads a whole file. A file that cannot be opened gives an empty array, so it compares equal only
// to another empty or unreadable file.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below `root` with its size and modification time.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    // Hidden entries are included and subfolders are walked. Each entry is "path size msecs" with
    // the modification time in milliseconds, so rewriting a file with the same bytes still shows
    // up as a change.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // The iterator's order is not fixed, so sorting lets two snapshots be compared as plain lists.
    entries.sort();
    return entries;
}

// Compares each file directly in `built` that matches the patterns with the file of the same name
// in `installed`, byte for byte. There is no recursion into subfolders. An empty pattern list
// matches every file, as the Fonts check uses.
void ExpectSameFiles(const QString& built, const QString& installed, const QStringList& patterns)
{
    const QStringList names = QDir(built).entryList(patterns, QDir::Files);
    for (const QString& name : names)
        EXPECT_EQ(Contents(QDir(built).filePath(name)), Contents(QDir(installed).filePath(name)))
            << qPrintable(name);
}

// Three runs against one temporary tree. The first lays everything out. The second must keep the
// user's changes while repairing a damaged sample and an outdated definition. The third must
// change nothing at all.
TEST(InstallDataTest, LaysOutTheFolderOnceAndKeepsUsersFiles)
{
    QTemporaryDir appdata;
    const QString shared = appdata.filePath(QStringLiteral("BrevandLtd/TalvaskerrPro4"));
    const QString config = appdata.filePath(QStringLiteral("config"));
    const QString desktop = appdata.filePath(QStringLiteral("xdg-data"));
    // All three locations point inside the temporary folder, so no run writes into the real user's
    // data, configuration or desktop folders.
    const QMap<QString, QString> env = {{QStringLiteral("TVQ_COMMON_APPDATA"), appdata.path()},
                                        {QStringLiteral("XDG_CONFIG_HOME"), config},
                                        {QStringLiteral("XDG_DATA_HOME"), desktop}};

    const InstallRun first = Install(env);
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.errors);
    for (const QString& folder : kFolders)
        EXPECT_TRUE(QFileInfo(shared + QLatin1Char('/') + folder).isDir()) << qPrintable(folder);
    // The user guide, and the program and its file types made known to the desktop.
    EXPECT_EQ(Contents(shared + QStringLiteral("/Help/TalvaskerrPro.html")),
              Contents(QStringLiteral(TVQ_SOURCE_DIR "/data/help/TalvaskerrPro.html")));
    EXPECT_TRUE(QFileInfo(desktop + QStringLiteral("/applications/talvaskerrpro.desktop")).isFile());
    EXPECT_TRUE(QFileInfo(desktop + QStringLiteral("/mime/packages/talvaskerrpro.xml")).isFile());
    const QDir samples(shared + QStringLiteral("/Instrument Samples"));
    // The full set of 54 shipped samples must arrive, not just some of them.
    EXPECT_EQ(samples.entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 54);
    ExpectSameFiles(QStringLiteral(TVQ_SAMPLES_DIR), samples.path(), {QStringLiteral("*.wav")});
    ExpectSameFiles(QStringLiteral(TVQ_FONTS_DIR), shared + QStringLiteral("/Fonts"), {});

    // The movements, in the store of the user who ran it; a piper's own change
    // stays, a definition as an earlier release shipped it is corrected.
    const QString store = config + QStringLiteral("/TalvaskerrPro/registry.json");
    // RootPath returns a list and each << appends a key name, which gives the registry paths of
    // the D and Dreo definitions.
    const QStringList dPath = MovementDefinitions::RootPath() << QStringLiteral("Doublings") << QStringLiteral("D");
    const QStringList dreoPath = MovementDefinitions::RootPath() << QStringLiteral("Piobaireachd") << QStringLiteral("Dreo");
    {
        // A scoped registry, so that it is gone before the installer runs again and reads the same
        // store.
        Registry registry(store);
        ASSERT_EQ(registry.Load(), Registry::LoadResult::Loaded);
        const RegKey d = registry.OpenKey(dPath);
        // After the first run, D holds the value from the shipped definitions. It is then set to
        // "043" to stand for a piper's own change.
        EXPECT_EQ(d.QueryValue(QStringLiteral("RelativeNotePositions")), RegValue::String(QStringLiteral("143")));
        EXPECT_TRUE(d.SetString(QStringLiteral("RelativeNotePositions"), QStringLiteral("043")));
        // Dreo is written with the value the test treats as an earlier release's definition. The
        // second run must replace it with "727".
        EXPECT_TRUE(registry.OpenKey(dreoPath).SetString(QStringLiteral("RelativeNotePositions"), QStringLiteral("828")));
    }

    // A user's files, one of them named like a sample, and a damaged sample.
    const QByteArray mine("a piper's own tune");
    // The bp1.wav here lies in Music Scores, not Instrument Samples, so its sample-like name must
    // not lead the installer to overwrite it.
    for (const QString& path : {shared + QStringLiteral("/Music Scores/bp1.wav"),
                                shared + QStringLiteral("/Image Library/photo.png")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    {
        QFile f(samples.filePath(QStringLiteral("ch3.wav")));
        // Truncate shrinks a copied sample to six bytes, so the second run has to restore it from
        // TVQ_SAMPLES_DIR.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("broken");
    }
    ASSERT_EQ(Install(env).exitCode, 0);
    {
        Registry registry(store);
        ASSERT_EQ(registry.Load(), Registry::LoadResult::Loaded);
        EXPECT_EQ(registry.OpenKey(dPath).QueryValue(QStringLiteral("RelativeNotePositions")),
                  RegValue::String(QStringLiteral("043")));
        EXPECT_EQ(registry.OpenKey(dreoPath).QueryValue(QStringLiteral("RelativeNotePositions")),
                  RegValue::String(QStringLiteral("727")));  // Low A, F, Low A
    }
    EXPECT_EQ(Contents(shared + QStringLiteral("/Music Scores/bp1.wav")), mine);
    EXPECT_EQ(Contents(shared + QStringLiteral("/Image Library/photo.png")), mine);
    EXPECT_EQ(Contents(samples.filePath(QStringLiteral("ch3.wav"))),
              Contents(QStringLiteral(TVQ_SAMPLES_DIR "/ch3.wav")));

    // Nothing left to do: no file or folder changes.
    const QStringList before = Snapshot(appdata.path());
    ASSERT_EQ(Install(env).exitCode, 0);
    EXPECT_EQ(Snapshot(appdata.path()), before);
}

// Each case sets TVQ_COMMON_APPDATA and XDG_DATA_HOME, where an empty value unsets it. The cases
// show that TVQ_COMMON_APPDATA wins, that XDG_DATA_HOME is used next, and that a relative
// XDG_DATA_HOME counts as unset, so the data goes to HOME/.local/share.
TEST(InstallDataTest, FindsTheCommonApplicationDataFolder)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString xdg = root.filePath(QStringLiteral("xdg"));
    const QString common = root.filePath(QStringLiteral("common"));
    struct Case {
        QString commonAppData, xdgDataHome, expected;
    };
    const QList<Case> cases = {
        {common, xdg, common},
        {QString(), xdg, xdg},
        {QString(), QStringLiteral("relative/data"), home + QStringLiteral("/.local/share")},
        {QString(), QString(), home + QStringLiteral("/.local/share")},
    };
    const StandInBuild build;
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.expected));
        // The desktop's files stay from the case before: only the data
        // folder is looked for.
        QDir(c.expected + QStringLiteral("/BrevandLtd")).removeRecursively();
        // HOME is always the temporary home, so the fallback case writes inside the test folder.
        const InstallRun run = Install({{QStringLiteral("TVQ_COMMON_APPDATA"), c.commonAppData},
                                        {QStringLiteral("XDG_DATA_HOME"), c.xdgDataHome},
                                        {QStringLiteral("HOME"), home}},
                                       build.Arguments());
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.errors);
        EXPECT_TRUE(QFileInfo(c.expected + QStringLiteral("/BrevandLtd/TalvaskerrPro4/Instrument Samples/bp1.wav"))
                        .isFile());
    }
}

// Both a missing argument and a folder that does not exist give exit code 2. Since XDG_DATA_HOME
// is also appdata, the isEmpty check shows that neither the data nor the desktop files were
// written.
TEST(InstallDataTest, RefusesAMissingBuildFolder)
{
    QTemporaryDir appdata;
    const QMap<QString, QString> env = {{QStringLiteral("TVQ_COMMON_APPDATA"), appdata.path()},
                                        {QStringLiteral("XDG_DATA_HOME"), appdata.path()}};
    EXPECT_EQ(Install(env, {}).exitCode, 2);
    EXPECT_EQ(Install(env, {appdata.filePath(QStringLiteral("no-build"))}).exitCode, 2);
    EXPECT_TRUE(QDir(appdata.path()).isEmpty());
}

TEST(InstallDataTest, FailsAndLeavesAStoreItCannotReadAlone)
{
    QTemporaryDir appdata;
    const QString config = appdata.filePath(QStringLiteral("config"));
    const QString store = config + QStringLiteral("/TalvaskerrPro/registry.json");
    // The store path is made a folder with a subfolder in it, so it exists but cannot be read as a
    // file.
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/inside")));  // not a file
    const StandInBuild build;
    const InstallRun run = Install({{QStringLiteral("TVQ_COMMON_APPDATA"), appdata.path()},
                                    {QStringLiteral("XDG_CONFIG_HOME"), config},
                                    {QStringLiteral("XDG_DATA_HOME"), appdata.path()}},
                                   build.Arguments());
    // Exit code 1 comes with a message containing "cannot be read", and the folder is left where
    // it was.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("cannot be read"))) << qPrintable(run.errors);
    EXPECT_TRUE(QFileInfo(store + QStringLiteral("/inside")).isDir());
}

}  // namespace
