#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace {
bool Failed(QSaveFile& file, QString* errorText)
{
    if (errorText)
        *errorText = file.errorString();
    return false;
}
}  // namespace

bool AtomicFile::Write(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed(file, errorText);
    if (file.write(bytes) != bytes.size()) {
        Failed(file, errorText);
        file.cancelWriting();
        file.commit();  // after cancelWriting this only removes the temporary file
        return false;
    }
    return file.commit() || Failed(file, errorText);
}
