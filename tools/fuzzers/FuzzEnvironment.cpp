#include "FuzzEnvironment.h"

#include "model/MovementDefinitions.h"
#include "platform/Fonts.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace FuzzEnvironment {

namespace {
// In memory where the system offers a folder there: every run saves a
// score, and a save waits until its bytes are on the disk.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder = [] {
        const QString memory = QStringLiteral("/dev/shm");
        return QFileInfo(memory).isDir() && QFileInfo(memory).isWritable()
                   ? QTemporaryDir(memory + QStringLiteral("/tvq_fuzz-XXXXXX"))
                   : QTemporaryDir();
    }();
    return folder;
}
}  // namespace

void Init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Settings and data folders of the run's own, never the user's.
        setenv("XDG_CONFIG_HOME", qPrintable(Folder().filePath(QStringLiteral("config"))), 1);
        setenv("TVQ_COMMON_APPDATA", qPrintable(Folder().filePath(QStringLiteral("appdata"))), 1);
        static int argc = 1;
        static char name[] = "tvq_fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the process
        Fonts::RegisterFolder(QStringLiteral(TVQ_BUILD_DIR "/fonts"));
    }
    // The movements a conversion looks up, in a store kept in memory.
    static Registry registry;
    MovementDefinitions definitions;
    if (definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")))
        definitions.ImportInto(registry);
    Registry::Set(&registry);
}

QString TempPath(const QString& name)
{
    return Folder().filePath(name);
}

QString WriteTemp(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = TempPath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace FuzzEnvironment
