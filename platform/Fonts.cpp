/*
 * Keeps a process-wide generation counter and the set of font files registered so far. Registering
 * a new file through QFontDatabase bumps the counter, which both makes the cached family list used
 * by lookups stale and tells other caches, through Generation(), that the fonts changed. Lookups
 * compare face names without regard to case against that cached list.
 */
#include "platform/Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace {
unsigned g_generation = 0;
QSet<QString> g_registeredFiles;

// The installed families, read once per generation: the font database is
// slow to ask and glyph drawing looks families up often.
const QStringList& InstalledFamilies()
{
    static QStringList families;
    // Starts unequal to any small generation, so the first call reads even at generation 0.
    static unsigned readAt = ~0u;
    if (readAt != g_generation) {
        families = QFontDatabase::families();
        readAt = g_generation;
    }
    return families;
}
}  // namespace

QString Fonts::InstalledName(const QString& family)
{
    if (family.isEmpty())
        return {};
    for (const QString& f : InstalledFamilies())
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

bool Fonts::IsInstalled(const QString& family)
{
    return !InstalledName(family).isEmpty();
}

bool Fonts::RegisterFile(const QString& path)
{
    // Empty for a missing file; canonical so two spellings of one file register it once.
    QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty() || g_registeredFiles.contains(key))
        return false;
    // A file that is not a font is not recorded, so a later call tries it again.
    if (QFontDatabase::addApplicationFont(key) < 0)
        return false;
    g_registeredFiles.insert(key);
    // Bumped only on success, so failed files leave caches valid.
    ++g_generation;
    return true;
}

int Fonts::RegisterFolder(const QString& folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    const QStringList files = dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")},
                                            QDir::Files | QDir::Readable, QDir::Name);
    int count = 0;
    for (const QString& f : files)
        count += RegisterFile(dir.filePath(f)) ? 1 : 0;
    return count;
}

unsigned Fonts::Generation()
{
    return g_generation;
}

QString Fonts::GenericSansSerif()
{
    return QStringLiteral("DejaVu Sans");
}
