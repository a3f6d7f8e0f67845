#pragma once
// Reading a file from outside (a score, an older score, a tune to import, the
// settings store) whole into memory, safely for any path a user or another
// program hands over:
// - opening never waits: a pipe with no writer, or a device, is refused at
//   once, as is a folder; only a regular file is read;
// - a file larger than the limit is refused before a byte of it is read, and
//   no more than the limit is ever taken in memory, also when the file grows
//   while it is read;
// - running out of memory is a refusal like any other, never an exception.
//
//     const InputFile file = InputFile::Read(path);
//     if (!file)
//         ...file.Refused() ? "damaged or no file of this kind" : "cannot be read"...
//         ...file.Reason()...
//     ...file.Bytes()...

#include <QByteArray>
#include <QString>

class InputFile {
public:
    // Far larger than any score, older score, tune or settings file.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    enum class Status {
        Read,        // the whole file is in Bytes()
        CannotOpen,  // missing, no permission, ...
        NotAFile,    // a folder, pipe, device or socket
        TooLarge,    // more than the limit
        CannotRead,  // the system failed part-way
        NoMemory,    // the bytes could not be held
    };

    static InputFile Read(const QString& path, qint64 maxBytes = kMaxBytes);

    // Opens a file from outside as Read does, never waiting and only a
    // regular file, with open(2) flags (O_RDONLY, or O_WRONLY | O_APPEND |
    // O_CREAT ... with the mode of a file made): a program's own log and
    // samples, too. The descriptor is the caller's to close; -1 when
    // refused, with the status (CannotOpen, CannotRead or NotAFile) and the
    // reason.
    struct Opened {
        int fd = -1;
        qint64 size = 0;  // bytes in the file when it was opened
        Status status = Status::Read;
        QString reason;
    };
    static Opened OpenRegular(const QString& path, int flags, unsigned mode = 0);

    explicit operator bool() const { return m_status == Status::Read; }
    Status GetStatus() const { return m_status; }
    // Whether the file is no file of any kind this program reads (not a
    // regular file, or far too large), as opposed to one that could not be
    // read.
    bool Refused() const { return m_status == Status::NotAFile || m_status == Status::TooLarge; }
    // Why it was not read, in words for the user (empty after Read).
    QString Reason() const { return m_reason; }
    const QByteArray& Bytes() const { return m_bytes; }
    QByteArray TakeBytes() { return std::move(m_bytes); }

private:
    InputFile(Status status, QString reason, QByteArray bytes = QByteArray());

    Status m_status;
    QString m_reason;
    QByteArray m_bytes;
};
