#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr char kMarker[] = ".tvq-save.";
constexpr int kNameAttempts = 16;

QString RandomLetters()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return out;
}

QRegularExpression TemporaryPattern(const QString& fileName)
{
    return QRegularExpression(QStringLiteral("^%1%2(\\d{1,10})\\.[A-Za-z0-9]{6}$")
                                  .arg(QRegularExpression::escape(fileName),
                                       QRegularExpression::escape(QLatin1String(kMarker))));
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A symbolic link is replaced through: its target gets the new content.
QString ResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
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
    const QFileInfo info(ResolvedPath(path));
    const QRegularExpression pattern = TemporaryPattern(info.fileName());
    QStringList out;
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (pattern.match(name).hasMatch())
            out << info.absoluteDir().filePath(name);
    }
    return out;
}

// Only the temporaries of processes that have ended: a live one may be
// saving this very file.
void AtomicFile::RemoveStaleTemporaries() const
{
    const QRegularExpression pattern = TemporaryPattern(QFileInfo(m_path).fileName());
    for (const QString& temporary : TemporariesOf(m_path)) {
        const qint64 pid = pattern.match(QFileInfo(temporary).fileName()).captured(1).toLongLong();
        if (!ProcessRuns(pid))
            QFile::remove(temporary);
    }
}

bool AtomicFile::Open()
{
    m_buffer.open(QIODevice::WriteOnly);
    RemoveStaleTemporaries();
    const QString stem = m_path + QLatin1String(kMarker) + QString::number(qint64(::getpid())) + QLatin1Char('.');
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_file.setFileName(stem + RandomLetters());
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!QFileInfo::exists(m_file.fileName()))
            break;  // not a clash of names: the folder cannot take the file
    }
    m_error = m_file.errorString();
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
    if (!m_file.isOpen()) {
        m_error = m_file.errorString();
        return false;
    }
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
