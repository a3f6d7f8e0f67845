/*
 * Builds each folder path from the environment on every call. CommonAppData prefers a
 * program-specific override, then the XDG data variable, then a folder below home; the data
 * subfolders are appended to SharedData(). WithSlash makes each base end in '/', so appended
 * pieces join without a separator check.
 */
#include "platform/Folders.h"

#include <QDir>

namespace {

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else the fallback below the home folder.
QString XdgFolder(const char* variable, const char* homeFallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value such as "data" is ignored and the fallback below home is used.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return WithSlash(value);
    // The fallbacks passed in already end in '/'.
    return WithSlash(QDir::homePath()) + QLatin1String(homeFallback);
}

}  // namespace

QString Folders::CommonAppData()
{
    // The override is taken as set, without the absolute-path check the XDG variables get.
    const QString overridden = qEnvironmentVariable("TVQ_COMMON_APPDATA");
    if (!overridden.isEmpty())
        return WithSlash(overridden);
    return XdgFolder("XDG_DATA_HOME", ".local/share/");
}

QString Folders::SharedData()
{
    return CommonAppData() + QStringLiteral("BrevandLtd/TalvaskerrPro4/");
}

QString Folders::MusicScores() { return SharedData() + QStringLiteral("Music Scores/"); }
QString Folders::InstrumentSamples() { return SharedData() + QStringLiteral("Instrument Samples/"); }
QString Folders::Templates() { return SharedData() + QStringLiteral("Templates/"); }
QString Folders::ImageLibrary() { return SharedData() + QStringLiteral("Image Library/"); }
QString Folders::Fonts() { return SharedData() + QStringLiteral("Fonts/"); }
QString Folders::LogFile() { return SharedData() + QStringLiteral("talvkpro.log"); }

QString Folders::UserConfig()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config/") + QStringLiteral("TalvaskerrPro/");
}
