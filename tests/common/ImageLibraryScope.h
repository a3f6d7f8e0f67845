#pragma once
// A private shared data folder with an empty "Image Library" for one test:
// the common application data folder points into a temporary folder while
// the scope lives and is given back afterwards.

#include "platform/Folders.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

class ImageLibraryScope {
public:
    explicit ImageLibraryScope(bool makeLibrary = true) : m_old(qgetenv("TVQ_COMMON_APPDATA"))
    {
        qputenv("TVQ_COMMON_APPDATA", m_dir.filePath(QStringLiteral("appdata")).toUtf8());
        if (makeLibrary)
            QDir().mkpath(Folders::ImageLibrary());
        QDir().mkpath(Outside());
    }
    ~ImageLibraryScope() { qputenv("TVQ_COMMON_APPDATA", m_old); }
    ImageLibraryScope(const ImageLibraryScope&) = delete;
    ImageLibraryScope& operator=(const ImageLibraryScope&) = delete;

    QString Library() const { return Folders::ImageLibrary(); }
    // A folder outside the library, with "/" at its end.
    QString Outside() const { return m_dir.filePath(QStringLiteral("pictures")) + QLatin1Char('/'); }

    // A picture of one colour written as PNG; answers the path.
    static QString WritePicture(const QString& path, int width, int height, QRgb colour,
                                QImage::Format format = QImage::Format_RGB888)
    {
        QImage image(width, height, format);
        image.fill(colour);
        image.save(path, "PNG");
        return path;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
