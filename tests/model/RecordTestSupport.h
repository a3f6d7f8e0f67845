#pragma once
// Records written and read by hand: little-endian bytes, and one object's own
// record (no class tag) stored or loaded as its owner does it inline.

#include "common/Bytes.h"
#include "platform/Archive.h"
#include "platform/Serializable.h"

#include <QBuffer>
#include <QByteArray>

namespace RecordTest {

using TestSupport::Bytes;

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
