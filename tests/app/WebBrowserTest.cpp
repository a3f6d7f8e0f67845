// Finding the desktop's web browser for the user guide: $BROWSER first, then
// the default application for web links in the XDG folders, never a program
// that needs a terminal; and a browser found is started on the address.

#include "app/WebBrowser.h"

#include "common/ScopedEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

class WebBrowserTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Path(const QString& name) const { return folder.filePath(name); }
    void Write(const QString& name, const QString& text)
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // A program that writes its arguments, one a line, into a file.
    QString Program(const QString& name)
    {
        Write(name, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1.tmp\"\n"
                                   "mv \"%1.tmp\" \"%1.ran\"\n")
                        .arg(Path(name)));
        QFile::setPermissions(Path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return Path(name);
    }
    void Entry(const QString& id, const QString& exec, bool terminal = false)
    {
        Write(QStringLiteral("share/applications/") + id,
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Web\nExec=%1\nTerminal=%2\n")
                  .arg(exec, terminal ? QStringLiteral("true") : QStringLiteral("false")));
    }
    void Defaults(const QString& folderName, const QString& ids)
    {
        Write(folderName + QStringLiteral("/mimeapps.list"),
              QStringLiteral("[Added Associations]\nx-scheme-handler/https=other.desktop;\n"
                             "[Default Applications]\ntext/html=editor.desktop;\nx-scheme-handler/https=%1\n")
                  .arg(ids));
    }

    QTemporaryDir folder;
    // Every folder the lookup reads lies in this test's own folder.
    const ScopedEnv configHome{"XDG_CONFIG_HOME", Path("config")};
    const ScopedEnv configDirs{"XDG_CONFIG_DIRS", Path("etc")};
    const ScopedEnv dataHome{"XDG_DATA_HOME", Path("data")};
    const ScopedEnv dataDirs{"XDG_DATA_DIRS", Path("share")};
    const ScopedEnv browser{"BROWSER", std::nullopt};
    const QString url = QStringLiteral("file:///guide/TalvaskerrPro.html");
};

TEST_F(WebBrowserTest, NoBrowserWithoutOneOrWhenOnlyATerminalProgramTakesWebLinks)
{
    EXPECT_TRUE(WebBrowser::Command(url).isEmpty());
    EXPECT_FALSE(WebBrowser::Open(url));

    // What takes HTML files is no browser; a web link handler that needs a
    // terminal is none either.
    Entry(QStringLiteral("editor.desktop"), Program(QStringLiteral("editor")) + QStringLiteral(" %f"));
    Entry(QStringLiteral("lynx.desktop"), Program(QStringLiteral("lynx")) + QStringLiteral(" %u"), true);
    Defaults(QStringLiteral("config"), QStringLiteral("lynx.desktop;"));
    EXPECT_TRUE(WebBrowser::Command(url).isEmpty());
}

TEST_F(WebBrowserTest, TheDefaultWebLinkApplicationOpensTheAddress)
{
    const QString web = Program(QStringLiteral("web"));
    struct Case {
        const char* exec;     // after the program
        const char* folder;   // of mimeapps.list
        const char* ids;      // its default list
        QStringList arguments;
    };
    const QString file = QStringLiteral("/guide/TalvaskerrPro.html");
    const Case cases[] = {
        {" --new-window %u", "config", "web.desktop;", {"--new-window", url}},
        {" %U", "share/applications", "web.desktop", {url}},
        {" %f", "etc", "web.desktop;", {file}},
        // Not installed first: the next one; no field code: the address last;
        // %% is a percent sign and %i is dropped.
        {" --name=100%% %i", "config", "gone.desktop;web.desktop;", {"--name=100%", url}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        for (const char* name : {"config", "etc", "share/applications"})
            QFile::remove(Path(QLatin1String(name) + QStringLiteral("/mimeapps.list")));
        Entry(QStringLiteral("web.desktop"), web + QLatin1String(c.exec));
        Defaults(QLatin1String(c.folder), QLatin1String(c.ids));
        EXPECT_EQ(WebBrowser::Command(url), QStringList{web} + c.arguments);
    }
}

TEST_F(WebBrowserTest, BrowserVariableComesFirstAndTheBrowserIsStarted)
{
    Entry(QStringLiteral("web.desktop"), Program(QStringLiteral("web")) + QStringLiteral(" %u"));
    Defaults(QStringLiteral("config"), QStringLiteral("web.desktop;"));
    const QString chosen = Program(QStringLiteral("chosen"));
    // Commands that are not there are passed over.
    qputenv("BROWSER", (Path("missing") + QStringLiteral(":") + chosen + QStringLiteral(" --url=%s")).toLocal8Bit());
    EXPECT_EQ(WebBrowser::Command(url), (QStringList{chosen, QStringLiteral("--url=") + url}));

    qputenv("BROWSER", chosen.toLocal8Bit());
    ASSERT_TRUE(WebBrowser::Open(url));
    QElapsedTimer waited;
    waited.start();
    QFile ran(chosen + QStringLiteral(".ran"));
    while (!ran.exists() && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(ran.readAll()), url + QStringLiteral("\n"));
}

}  // namespace
