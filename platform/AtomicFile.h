#pragma once
// Replacing a file in one step: the new content goes to a temporary file
// beside it, which takes the file's place only once every byte has been
// written. Any failure (a full disk, a folder that cannot be written) leaves
// the file as it was and no temporary file behind.
//
// The content is collected in memory and written unbuffered, every byte
// counted: a buffered QSaveFile can report success after a write that stopped
// part-way, and so put a cut-off file in place of a good one.
//
//     AtomicFile file(path);
//     if (!file.Open())            // the temporary file cannot be made
//         ...file.ErrorString()...
//     Archive ar(&file.Device(), Archive::Store, ...);
//     ...
//     if (!file.Commit())          // nothing replaced
//         ...file.ErrorString()...
//
// Destroying it without Commit leaves the target alone.
//
// The temporary file is named "<name>.tvq-save.<process id>.<six letters>".
// A save that was killed leaves one behind; the next save of the same file
// removes those whose process no longer runs.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file beside the target; false when it cannot be made.
    bool Open();
    // Where the new content is written; it stays in memory until Commit.
    QIODevice& Device() { return m_buffer; }
    // Writes the content and puts it in the target's place; false leaves the
    // target as it was.
    bool Commit();
    // Why Open or Commit failed.
    QString ErrorString() const { return m_error; }

    // Open, the bytes, Commit. The reason of a failure goes to errorText when given.
    static bool Write(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

    // The temporaries of the file at path, by the pattern of their names.
    static QStringList TemporariesOf(const QString& path);

private:
    bool WriteAll();  // false when any byte could not be written
    void RemoveStaleTemporaries() const;
    bool Discard();   // removes the temporary file; always false

    QString m_path;   // the file replaced, symbolic links followed
    QFile m_file;     // the temporary file
    QByteArray m_content;
    QBuffer m_buffer;
    QString m_error;
};
