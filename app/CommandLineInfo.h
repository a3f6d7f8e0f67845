#pragma once
// What the command line asks of the program: nothing but to start, to open a
// file, or to print one ("-p file" or "--print file") and end. The first
// argument that is not an option names the file; later ones and unknown
// options are ignored. The file name is made absolute against the folder the
// program was started in, so that a running copy it is handed to opens the
// same file.

#include <QString>
#include <QStringList>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FileNothing };

    // arguments: without the program's own name.
    void ParseCommandLine(const QStringList& arguments);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
};
