/*
 * Works out the file name to show after the file type changes: the typed name's title with the
 * extension of the chosen type's pattern.
 */
#include "platform/TVQFileDialog.h"

#include <QFileInfo>
#include <QStringList>

QString CTVQFileDialog::NameForType(const QString& typedName, const QString& filter, int filterIndex)
{
    const QString title = QFileInfo(typedName).completeBaseName();
    if (title.isEmpty())
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Patterns sit at odd indices: with "A|*.a|B|*.b||", typed "song.txt" and type 2, parts[3] is
    // "*.b", giving "song.b".
    const int patternIndex = 2 * filterIndex - 1;
    if (filterIndex < 1 || patternIndex >= parts.size())
        return QString();
    const QString& pattern = parts[patternIndex];
    const int dot = pattern.lastIndexOf(QLatin1Char('.'));
    if (pattern.isEmpty() || dot < 0)
        return QString();
    return title + pattern.mid(dot);
}
