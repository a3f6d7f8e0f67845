#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr char kMarker[] = ".tvq-save.";
constexpr int kNameAttempts = 16;
constexpr int kLetters = 6;
// The longest file name, in bytes, a folder takes.
constexpr qsizetype kMaxNameBytes = 255;
// As the system follows links when it opens a file.
constexpr int kMaxLinks = 40;

QString RandomLetters()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < kLetters; ++i)
        out += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    return out;
}

// The part of a file name the temporaries of that file begin with: the whole
// name, or as much of it as leaves room for the marker, the longest process
// id and the letters, cut between two characters.
QString TemporaryStem(const QString& fileName)
{
    constexpr qsizetype kSuffixBytes = qsizetype(sizeof kMarker - 1) + 10 + 1 + kLetters;
    QByteArray bytes = QFile::encodeName(fileName);
    if (bytes.size() + kSuffixBytes <= kMaxNameBytes)
        return fileName;
    qsizetype cut = kMaxNameBytes - kSuffixBytes;
    while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a character
    bytes.truncate(cut);
    return QFile::decodeName(bytes);
}

QRegularExpression TemporaryPattern(const QString& fileName)
{
    return QRegularExpression(QStringLiteral("^%1%2(\\d{1,10})\\.[A-Za-z0-9]{%3}$")
                                  .arg(QRegularExpression::escape(TemporaryStem(fileName)),
                                       QRegularExpression::escape(QLatin1String(kMarker)))
                                  .arg(kLetters));
}

struct Temporary {
    QString path;
    qint64 pid = 0;  // of the process that made it
};

// The temporaries beside a file whose links are followed already; none for
// a loop of links (an empty path).
std::vector<Temporary> Temporaries(const QString& resolved)
{
    if (resolved.isEmpty())
        return {};
    const QFileInfo info(resolved);
    const QRegularExpression pattern = TemporaryPattern(info.fileName());
    std::vector<Temporary> out;
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (const QRegularExpressionMatch match = pattern.match(name); match.hasMatch())
            out.push_back({info.absoluteDir().filePath(name), match.captured(1).toLongLong()});
    }
    return out;
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A path's folder as the system reaches it: its links followed, and each
// ".." taken from where the part before it leads, not from its text. The
// text itself when the folder cannot be reached.
QByteArray RealFolder(const QByteArray& folder)
{
    char* real = ::realpath(folder.isEmpty() ? "/" : folder.constData(), nullptr);
    if (!real)
        return folder;
    QByteArray out(real);
    std::free(real);
    return out;
}

// The file a path leads to through any chain of symbolic links, as the
// system follows them; empty for a loop. A link's relative target is taken
// from the folder the link really stands in.
QString ResolvedPath(const QString& path)
{
    QByteArray current = QFile::encodeName(path);
    if (!current.startsWith('/'))
        current = QFile::encodeName(QDir::currentPath()) + '/' + current;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray folder = RealFolder(current.left(slash));
        current = (folder == "/" ? QByteArray() : folder) + current.mid(slash);
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return QFile::decodeName(current);  // not a link (or nothing there yet)
        target.truncate(n);
        current = target.startsWith('/') ? target : folder + '/' + target;
    }
    return QString();
}

// The file a path leads to now, by its device and number; false when there
// is none.
bool Identity(const QByteArray& path, dev_t& device, ino_t& number)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    device = info.st_dev;
    number = info.st_ino;
    return true;
}

bool SameFile(const QByteArray& path, dev_t device, ino_t number)
{
    dev_t d = 0;
    ino_t n = 0;
    return Identity(path, d, n) && d == device && n == number;
}
}  // namespace

AtomicFile::AtomicFile(const QString& path) : m_requested(path), m_path(ResolvedPath(path)), m_buffer(&m_content)
{
}

AtomicFile::~AtomicFile()
{
    if (m_file.isOpen())
        Discard();
}

QStringList AtomicFile::TemporariesOf(const QString& path)
{
    QStringList out;
    for (const Temporary& temporary : Temporaries(ResolvedPath(path)))
        out << temporary.path;
    return out;
}

// Only the temporaries of processes that have ended: a live one may be
// saving this very file.
void AtomicFile::RemoveStaleTemporaries() const
{
    for (const Temporary& temporary : Temporaries(m_path)) {
        if (!ProcessRuns(temporary.pid))
            QFile::remove(temporary.path);
    }
}

bool AtomicFile::Open()
{
    m_buffer.open(QIODevice::WriteOnly);
    if (m_path.isEmpty()) {
        m_error = QString::fromLocal8Bit(std::strerror(ELOOP));
        return false;
    }
    // Checked now, so that a folder that cannot take the file is told before
    // the content is made; Commit finds out for certain.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    if (::access(folder.constData(), W_OK | X_OK) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool AtomicFile::CreateTemporary()
{
    RemoveStaleTemporaries();
    const QFileInfo target(m_path);
    const QString stem = target.absoluteDir().filePath(TemporaryStem(target.fileName())) + QLatin1String(kMarker)
                         + QString::number(qint64(::getpid())) + QLatin1Char('.');
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_file.setFileName(stem + RandomLetters());
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!QFileInfo::exists(m_file.fileName()))
            break;  // not a clash of names: the folder cannot take the file
    }
    m_error = m_file.errorString();
    m_createFailed = true;
    return false;
}

// A write the system cuts short reports no error; the next one, for the rest,
// fails with the reason (a full disk, a size limit) that the user should see.
bool AtomicFile::WriteAll()
{
    for (qint64 done = 0; done < m_content.size();) {
        const qint64 n = m_file.write(m_content.constData() + done, m_content.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool AtomicFile::Discard()
{
    m_file.close();
    QFile::remove(m_file.fileName());
    return false;
}

bool AtomicFile::Commit()
{
    if (m_path.isEmpty() || !m_buffer.isOpen()) {
        m_error = m_path.isEmpty() ? QString::fromLocal8Bit(std::strerror(ELOOP)) : QStringLiteral("Not open");
        return false;
    }
    if (!CreateTemporary())
        return false;
    if (!WriteAll() || ::fsync(m_file.handle()) != 0) {
        m_error = m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                         : QString::fromLocal8Bit(std::strerror(errno));
        return Discard();
    }
    // The replaced file's permissions, or those a new file gets.
    const QFileInfo target(m_path);
    const bool replacing = target.exists();
    if (replacing)
        m_file.setPermissions(target.permissions());
    else
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    struct stat written {};
    const bool known = ::fstat(m_file.handle(), &written) == 0;
    m_file.close();
    // The name saved to must lead to the file replaced: should the system
    // reach another one through it, that file is left alone.
    const QByteArray requested = QFile::encodeName(m_requested);
    dev_t device = 0;
    ino_t number = 0;
    if (replacing && Identity(requested, device, number) && !SameFile(QFile::encodeName(m_path), device, number))
        return Misled();
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_file.fileName());
        return false;
    }
    // And now to what was written; a file made where the name does not lead
    // is no save of it.
    if (known && (!Identity(requested, device, number) || device != written.st_dev || number != written.st_ino)) {
        if (!replacing)
            QFile::remove(m_path);
        return Misled();
    }
    return true;
}

bool AtomicFile::Misled()
{
    QFile::remove(m_file.fileName());
    m_error = QStringLiteral("Its name leads through links to another file than the one written (%1).")
                  .arg(QDir::toNativeSeparators(m_path));
    return false;
}

bool AtomicFile::Write(const QString& path, const QByteArray& bytes, QString* errorText)
{
    AtomicFile file(path);
    const bool written = file.Open() && file.Device().write(bytes) == bytes.size() && file.Commit();
    if (!written && errorText)
        *errorText = file.ErrorString();
    return written;
}
