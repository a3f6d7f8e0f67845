#pragma once
// The desktop's web browser, for pages the program shows (the user guide):
// the commands of $BROWSER, else the desktop's default application for web
// links (x-scheme-handler/https, then http, from the mimeapps.list files of
// the XDG configuration and data folders) when it is a graphical program.
// Whatever handles HTML files is not asked: on many desktops that is an
// editor, or a program that needs a terminal.

#include <QString>
#include <QStringList>

class WebBrowser {
public:
    // Starts the browser on the address; false when there is none, or it
    // could not be started.
    static bool Open(const QString& url);

    // The command line that opens the address, program first; empty when
    // no browser is found.
    static QStringList Command(const QString& url);
    // The default application's desktop file id for a MIME type ("" for none).
    static QString DefaultApplication(const QString& mimeType);
    // The command line of a desktop entry's Exec key with its field codes
    // filled from the address; empty when the entry cannot start on its own
    // (missing, hidden, needs a terminal, no Exec).
    static QStringList DesktopEntryCommand(const QString& desktopFile, const QString& url);
};
