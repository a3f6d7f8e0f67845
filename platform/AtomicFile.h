#pragma once
// Replacing a file in one step: the new bytes go to a temporary file beside
// it, which takes the file's place only once every byte has been written.
// Any failure (a full disk, a folder that cannot be written) leaves the file
// as it was and no temporary file behind.
//
// The bytes are written unbuffered and counted: a buffered QSaveFile can
// report success after a write that stopped part-way, and so commit a cut-off
// file over a good one. Build what is to be saved in memory first (an Archive
// over a QBuffer), then write it here.

#include <QByteArray>
#include <QString>

class AtomicFile {
public:
    // False on any failure; the reason, for the user, goes to errorText when given.
    static bool Write(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
};
