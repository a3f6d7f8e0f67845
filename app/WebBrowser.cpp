/*
 * Finds a web browser for an address and starts it. Open asks Command for a command line with the
 * program first, and starts it detached. Command tries the $BROWSER list first. It then tries the
 * default handler of https links and then of http links: DefaultApplication finds that handler in
 * the mimeapps.list files, and DesktopEntryCommand turns its desktop entry into a command line. A
 * candidate counts only when its program is found as an executable. Nothing is kept between calls,
 * so each lookup reads the files again.
 */
#include "app/WebBrowser.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

// The folders that hold mimeapps.list, most important first.
QStringList MimeAppsFiles()
{
    // Configuration folders come before applications folders. Within each, QStandardPaths lists
    // the user's writable folder first, so the user's choice is found before the system's.
    QStringList files;
    const auto add = [&files](const QStringList& folders) {
        // An empty folder is skipped, since QDir("") would name the working directory.
        for (const QString& folder : folders)
            if (!folder.isEmpty())
                files << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    };
    add(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation));
    add(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
    return files;
}

// The keys of a group of a desktop-entry style file with their values, the
// first where a key is written twice; none when the file cannot be read.
QHash<QString, QString> GroupValues(const QString& path, const QString& group)
{
    QHash<QString, QString> values;
    QFile file(path);
    // A missing or unreadable file gives an empty hash, which callers treat as a file that lists
    // nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // A header line decides whether the lines after it count. They count only while the latest
        // header names the group exactly, and the first value read for a key is the one kept.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup)
            continue;
        // A line with no '=' gives -1 and one starting with '=' gives 0, and equals > 0 skips
        // both. For example, "Exec = app %u" gives key "Exec" and value "app %u".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (const QString key = line.left(equals).trimmed(); equals > 0 && !values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

// $BROWSER: commands separated by colons; "%s" stands for the address,
// which is added at the end when the command does not place it.
QStringList BrowserVariableCommand(const QString& url)
{
    const QString variable = qEnvironmentVariable("BROWSER");
    // For example, with BROWSER="nope:xdg-open", the "nope" entry is passed over when no such
    // executable exists, and the answer is xdg-open followed by the address.
    for (const QString& command : variable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty() || QStandardPaths::findExecutable(words.first()).isEmpty())
            continue;
        bool placed = false;
        // Every "%s" in every word is replaced, so "--tab=%s" becomes "--tab=" followed by the
        // address.
        for (QString& word : words)
            if (word.contains(QLatin1String("%s"))) {
                word.replace(QLatin1String("%s"), url);
                placed = true;
            }
        if (!placed)
            words << url;
        return words;
    }
    return {};
}

}  // namespace

bool WebBrowser::Open(const QString& url)
{
    QStringList command = Command(url);
    if (command.isEmpty())
        return false;
    // The rest of the list become the arguments. The browser is detached, so it keeps running
    // after this program ends, and the call answers false when the program cannot start.
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}

QStringList WebBrowser::Command(const QString& url)
{
    // A $BROWSER command, when one is usable, wins over the desktop's defaults.
    if (QStringList command = BrowserVariableCommand(url); !command.isEmpty())
        return command;
    for (const char* scheme : {"x-scheme-handler/https", "x-scheme-handler/http"}) {
        const QString id = DefaultApplication(QLatin1String(scheme));
        if (id.isEmpty())
            continue;
        // An id that is not found gives an empty path, and DesktopEntryCommand answers empty for
        // that, so the loop goes on to http.
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
        if (QStringList command = DesktopEntryCommand(entry, url); !command.isEmpty())
            return command;
    }
    return {};
}

QString WebBrowser::DefaultApplication(const QString& mimeType)
{
    for (const QString& file : MimeAppsFiles()) {
        // The first listed application that is installed.
        const QString ids = GroupValues(file, QStringLiteral("Default Applications")).value(mimeType);
        // For example, "a.desktop;b.desktop;" with only b installed answers "b.desktop". When a
        // file lists none that are installed, the next file is asked.
        for (const QString& id : ids.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id.trimmed()).isEmpty())
                return id.trimmed();
    }
    return QString();
}

QStringList WebBrowser::DesktopEntryCommand(const QString& desktopFile, const QString& url)
{
    if (desktopFile.isEmpty())
        return {};
    const QHash<QString, QString> entry = GroupValues(desktopFile, QStringLiteral("Desktop Entry"));
    // Hidden or terminal entries are refused because the browser is started with no terminal.
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        entry.value(QStringLiteral("Terminal")) == QLatin1String("true"))
        return {};
    QStringList words = QProcess::splitCommand(entry.value(QStringLiteral("Exec")));
    if (words.isEmpty() || QStandardPaths::findExecutable(words.first()).isEmpty())
        return {};
    // Field codes: %u and %U take the address, %f and %F a local file's
    // path; %% is a percent sign; the others (icon, name, entry location)
    // are dropped.
    const QUrl address(url);
    // A file: address gives its local path for %f and %F. Any other address is passed as it is.
    const QString file = address.isLocalFile() ? address.toLocalFile() : url;
    QStringList command;
    bool placed = false;
    for (const QString& word : words) {
        const bool takesUrl = word == QLatin1String("%u") || word == QLatin1String("%U");
        const bool takesFile = word == QLatin1String("%f") || word == QLatin1String("%F");
        if (takesUrl || takesFile) {
            // Only the first %u, %U, %f or %F receives the address; later ones are dropped. For
            // example, "app --new %U %i" gives "app", "--new" and the address.
            if (!placed)
                command << (takesUrl ? url : file);
            placed = true;
        } else if (word.size() == 2 && word.startsWith(QLatin1Char('%')) && word != QLatin1String("%%")) {
            continue;
        } else {
            command << QString(word).replace(QLatin1String("%%"), QLatin1String("%"));
        }
    }
    // An Exec line with no field code gets the address appended, as $BROWSER commands do.
    if (!placed)
        command << url;
    return command;
}
