/*
 * Reads a whole regular file into memory under a size limit, answering a status and a readable
 * reason when it cannot. OpenRegular opens without blocking, checks with fstat that the target is
 * a plain file, and hands the descriptor out only on success; every earlier return closes it
 * through Descriptor. Read takes the descriptor back into a Descriptor, sizes a buffer from the
 * stat size and grows it while reading, so a file that grew after fstat or past the limit is still
 * caught. A failed allocation becomes NoMemory.
 */
#include "platform/InputFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a plain file");
}

QString TooLargeReason(qint64 maxBytes)
{
    // The megabyte count is rounded down by integer division.
    return QStringLiteral("it is larger than %1 MB, far larger than any file of its kind")
        .arg(maxBytes / (1024 * 1024));
}

// Closes the descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor out so that this object no longer closes it.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

}  // namespace

InputFile::InputFile(Status status, QString reason, QByteArray bytes)
    : m_status(status), m_reason(std::move(reason)), m_bytes(std::move(bytes))
{
}

InputFile::Opened InputFile::OpenRegular(const QString& path, int flags, unsigned mode)
{
    // Not blocking: opening a pipe would otherwise wait for the other end.
    Descriptor fd(::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode_t(mode)));
    if (fd.get() < 0)
        return {-1, 0, Status::CannotOpen, SystemReason(errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return {-1, 0, Status::CannotRead, SystemReason(errno)};
    if (!S_ISREG(info.st_mode))
        return {-1, 0, Status::NotAFile, KindOf(info.st_mode)};
    return {fd.release(), qint64(info.st_size), Status::Read, QString()};
}

InputFile InputFile::Read(const QString& path, qint64 maxBytes)
{
    const Opened opened = OpenRegular(path, O_RDONLY);
    if (opened.fd < 0)
        return InputFile(opened.status, opened.reason);
    const Descriptor fd(opened.fd);
    if (opened.size > maxBytes)
        return InputFile(Status::TooLarge, TooLargeReason(maxBytes));

    QByteArray bytes;
    try {
        // One byte more than the limit tells a file that grew past it.
        const qint64 room = std::min<qint64>(opened.size, maxBytes) + 1;
        bytes.resize(room);
        qint64 done = 0;
        for (;;) {
            // A full buffer means the file may hold more. Example: stat size 10, limit 100: room
            // is 11; if an eleventh byte arrives the buffer grows to 22, 44, 88, then 101, and
            // filling 101 bytes gives TooLarge.
            if (done == bytes.size()) {
                if (done > maxBytes)
                    return InputFile(Status::TooLarge, TooLargeReason(maxBytes));
                bytes.resize(std::min<qint64>(2 * done, maxBytes + 1));
            }
            const ssize_t n = ::read(fd.get(), bytes.data() + done, size_t(bytes.size() - done));
            // A read interrupted by a signal is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return InputFile(Status::CannotRead, SystemReason(errno));
            if (n == 0)
                break;
            done += n;
        }
        // Drops the unused room, including the spare byte when the file ended within the limit.
        bytes.resize(done);
    } catch (const std::bad_alloc&) {
        return InputFile(Status::NoMemory, QStringLiteral("there is not enough memory to read it"));
    }
    return InputFile(Status::Read, QString(), std::move(bytes));
}
