/*
 * Scans the arguments once, noting a print flag wherever it appears and taking the first
 * non-option argument as an absolute path, then picks the shell command from the two.
 */
#include "app/CommandLineInfo.h"

#include <QFileInfo>

void CCommandLineInfo::ParseCommandLine(const QStringList& arguments)
{
    bool print = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-p") || argument == QLatin1String("--print")) {
            print = true;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            continue;
        } else if (m_strFileName.isEmpty() && !argument.isEmpty()) {
            m_strFileName = QFileInfo(argument).absoluteFilePath();
        }
    }
    // So "-p" alone gives FileNew, while "--print a.tqb" and "a.tqb -p" both give FilePrint.
    if (m_strFileName.isEmpty())
        m_nShellCommand = FileNew;
    else
        m_nShellCommand = print ? FilePrint : FileOpen;
}
