#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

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

// The file a path leads to through any chain of symbolic links; empty for a
// loop. A link's relative target is taken from the link's folder.
QString ResolvedPath(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int links = 0; links <= kMaxLinks; ++links) {
        const QByteArray encoded = QFile::encodeName(current);
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return current;  // not a link (or nothing there yet)
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        current = QDir::cleanPath(QFileInfo(current).absoluteDir().absoluteFilePath(next));
    }
    return QString();
}
}  // namespace

AtomicFile::AtomicFile(const QString& path) : m_path(ResolvedPath(path)), m_buffer(&m_content)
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
    if (target.exists())
        m_file.setPermissions(target.permissions());
    else
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    m_file.close();
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_file.fileName());
        return false;
    }
    return true;
}

bool AtomicFile::Write(const QString& path, const QByteArray& bytes, QString* errorText)
{
    AtomicFile file(path);
    const bool written = file.Open() && file.Device().write(bytes) == bytes.size() && file.Commit();
    if (!written && errorText)
        *errorText = file.ErrorString();
    return written;
}
