#pragma once
// Replacing a file in one step: the new content is collected in memory, then
// written to a temporary file beside the file, which takes the file's place
// only once every byte has been written. Any failure (a full disk, a folder
// that cannot be written) leaves the file as it was and no temporary file
// behind.
//
// The content is written unbuffered, every byte counted: a buffered QSaveFile
// can report success after a write that stopped part-way, and so put a
// cut-off file in place of a good one.
//
//     AtomicFile file(path);
//     if (!file.Open())            // the folder cannot take the file
//         ...file.ErrorString()...
//     Archive ar(&file.Device(), Archive::Store, ...);
//     ...
//     if (!file.Commit())          // nothing replaced
//         ...file.ErrorString()...
//
// Destroying it without Commit leaves the target alone, and nothing on disk:
// the temporary file is made by Commit, so a save killed while its content
// is made leaves nothing behind, and one killed while it is written leaves
// at most a complete temporary for a moment.
//
// A symbolic link (or a chain of them) is saved through: the file it leads to
// (followed as the system follows it, ".." from where each link really
// stands) gets the new content and the links stay. A save after which the
// name does not lead to the file written fails.
//
// The temporary file is named "<name>.tvq-save.<process id>.<six letters>",
// the name cut short when a long name would make it longer than a file name
// may be. A save that was killed leaves one behind; the next save of the same
// file removes those whose process no longer runs.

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

    // Starts collecting the content; false when the target's folder cannot
    // take a new file (missing, not writable, a loop of symbolic links).
    bool Open();
    // Where the new content is written; it stays in memory until Commit.
    QIODevice& Device() { return m_buffer; }
    // Writes the content to a new temporary and puts it in the target's
    // place; false leaves the target as it was.
    bool Commit();
    // Whether Commit failed because the temporary file could not be made.
    bool CreateFailed() const { return m_createFailed; }
    // Why Open or Commit failed.
    QString ErrorString() const { return m_error; }

    // Open, the bytes, Commit. The reason of a failure goes to errorText when given.
    static bool Write(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

    // The temporaries of the file at path, by the pattern of their names.
    static QStringList TemporariesOf(const QString& path);

private:
    bool CreateTemporary();
    bool WriteAll();  // false when any byte could not be written
    void RemoveStaleTemporaries() const;
    bool Discard();   // removes the temporary file; always false
    bool Misled();    // removes the temporary file, tells that the name leads elsewhere; always false

    QString m_requested;  // the name saved to
    QString m_path;   // the file replaced, symbolic links followed; empty for a loop of links
    QFile m_file;     // the temporary file
    QByteArray m_content;
    QBuffer m_buffer;
    QString m_error;
    bool m_createFailed = false;
};
