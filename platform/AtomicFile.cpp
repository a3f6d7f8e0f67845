#include "platform/AtomicFile.h"

AtomicFile::AtomicFile(const QString& path) : m_file(path), m_buffer(&m_content)
{
}

AtomicFile::~AtomicFile() = default;  // an uncommitted QSaveFile removes its temporary file

bool AtomicFile::Open()
{
    m_buffer.open(QIODevice::WriteOnly);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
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

bool AtomicFile::Commit()
{
    if (!m_file.isOpen()) {
        m_error = m_file.errorString();
        return false;
    }
    if (!WriteAll()) {
        m_error = m_file.errorString();
        m_file.cancelWriting();
        m_file.commit();  // after cancelWriting this only removes the temporary file
        return false;
    }
    if (m_file.commit())
        return true;
    m_error = m_file.errorString();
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
