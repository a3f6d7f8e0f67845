#include "TestSupport.h"

#include <QDir>
#include <QFontDatabase>

namespace TestSupport {

QString PictureDir()
{
    QString dir = QStringLiteral(TVQ_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString SavePicture(const QImage& image, const QString& name)
{
    QString path = PictureDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

bool RegisterBuildFonts()
{
    static const bool registered = [] {
        QDir dir(QStringLiteral(TVQ_FONTS_DIR));
        bool any = false;
        for (const QString& f : dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
            any |= QFontDatabase::addApplicationFont(dir.filePath(f)) >= 0;
        return any;
    }();
    return registered;
}

}  // namespace TestSupport
