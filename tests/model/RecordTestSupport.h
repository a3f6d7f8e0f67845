#pragma once
// Records written and read by hand: little-endian bytes, and one object's own
// record (no class tag) stored or loaded as its owner does it inline.

#include "platform/Archive.h"
#include "platform/Serializable.h"

#include <QBuffer>
#include <QByteArray>

#include <cstring>

namespace RecordTest {

class Bytes {
public:
    template <class T> Bytes& operator<<(T v)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        m_data.append(raw, sizeof(T));
        return *this;
    }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

inline QByteArray StoreRecord(Serializable& object, ArchiveDocument* document = nullptr)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    ClassRegistry registry;
    {
        Archive ar(&buffer, Archive::Store, &registry, document);
        object.Serialize(ar);
    }
    return out;
}

// Answers the bytes left unread.
inline quint64 LoadRecord(Serializable& object, QByteArray bytes, ArchiveDocument* document = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ClassRegistry registry;
    Archive ar(&buffer, Archive::Load, &registry, document);
    object.Serialize(ar);
    return ar.BytesRemaining();
}

}  // namespace RecordTest
