// The desktop entry and the file types that tools/install-desktop puts in the
// user's XDG data folder: valid files (checked with the desktop's own
// validators where they are installed), an entry that starts this build's
// program with a score, and the score type it opens defined by the glob
// "*.tqb".

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString output;
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// The value of a key in the entry's group, as the entry holds it.
QString EntryValue(const QString& entry, const QString& key)
{
    for (const QString& line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

class DesktopFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(folders.isValid());
        // The build folder reached through a name with the characters an
        // Exec line must escape.
        build = folders.filePath(QStringLiteral("my \"pipes\" $HOME 100%"));
        ASSERT_TRUE(QFile::link(QStringLiteral(TVQ_BUILD_DIR), build));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const ProgramRun run = RunProgram(QStringLiteral("bash"),
                                   {QStringLiteral(TVQ_SOURCE_DIR "/tools/install-desktop"), build}, env);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
    QString Installed(const QString& name) const { return QDir(data.path()).filePath(name); }

    QTemporaryDir data, folders;
    QString build;
};

TEST_F(DesktopFilesTest, EntryStartsThisBuildsProgramWithAScore)
{
    QFile file(Installed(QStringLiteral("applications/talvaskerrpro.desktop")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("MimeType")), QStringLiteral("application/x-talvaskerrpro-score;"));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Icon")), QStringLiteral("talvaskerrpro"));
    // Quoted, inner quotes, "$" and backslashes escaped twice over, "%" doubled.
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Exec")),
              QStringLiteral("\"") + QString(build).replace(QStringLiteral("\""), QStringLiteral("\\\\\""))
                                         .replace(QStringLiteral("$"), QStringLiteral("\\\\$"))
                                         .replace(QStringLiteral("%"), QStringLiteral("%%"))
                  + QStringLiteral("/talvaskerrpro\" %f"));
    EXPECT_TRUE(QFile::exists(Installed(QStringLiteral("icons/hicolor/64x64/apps/talvaskerrpro.png"))));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const ProgramRun run = RunProgram(validator, {file.fileName()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.trimmed().isEmpty()) << run.output.toStdString();
}

TEST_F(DesktopFilesTest, FileTypesNameTheScoreAndPlayOnlyGlobs)
{
    const QString path = Installed(QStringLiteral("mime/packages/talvaskerrpro.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each type with its glob, read with namespaces.
    QXmlStreamReader xml(&file);
    QMap<QString, QString> globs;
    QString type;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!rootSeen) {
            rootSeen = true;
            EXPECT_EQ(xml.name(), QStringLiteral("mime-info"));
            EXPECT_EQ(xml.namespaceUri(), QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
        } else if (xml.name() == QStringLiteral("mime-type")) {
            type = xml.attributes().value(QStringLiteral("type")).toString();
        } else if (xml.name() == QStringLiteral("glob")) {
            globs[type] = xml.attributes().value(QStringLiteral("pattern")).toString();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(globs.value(QStringLiteral("application/x-talvaskerrpro-score")), QStringLiteral("*.tqb"));
    EXPECT_EQ(globs.value(QStringLiteral("application/x-talvaskerrpro-player")), QStringLiteral("*.tqp"));

    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        // Without the desktop's tools the file is still checked well formed.
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty())
            GTEST_SKIP() << "neither update-mime-database nor xmllint is installed";
    } else {
        // The database the installer refreshed knows both types.
        QFile globs2(Installed(QStringLiteral("mime/globs2")));
        ASSERT_TRUE(globs2.open(QIODevice::ReadOnly));
        const QString table = QString::fromUtf8(globs2.readAll());
        EXPECT_TRUE(table.contains(QStringLiteral("application/x-talvaskerrpro-score:*.tqb")));
        EXPECT_TRUE(table.contains(QStringLiteral("application/x-talvaskerrpro-player:*.tqp")));
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    const ProgramRun run = RunProgram(xmllint, {QStringLiteral("--noout"), path});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

}  // namespace
