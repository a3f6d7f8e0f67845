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

bool AtomicFile::Commit()
{
    if (!m_file.isOpen()) {
        m_error = m_file.errorString();
        return false;
    }
    if (m_file.write(m_content) != m_content.size()) {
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
