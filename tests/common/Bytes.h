#pragma once
// Little-endian bytes written by hand for record and file fixtures: values
// streamed one after another, single values, and the tag that introduces a
// class in an object stream.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <type_traits>

namespace TestSupport {

// Each value in its own size, in the order given.
class Bytes {
public:
    template <class T> Bytes& operator<<(T v)
    {
        static_assert(std::is_arithmetic_v<T>);
        char raw[sizeof(T)];
        qToLittleEndian(v, raw);
        m_data.append(raw, sizeof(T));
        return *this;
    }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

inline QByteArray U16(uint16_t v) { return (Bytes() << v).data(); }
inline QByteArray U32(uint32_t v) { return (Bytes() << v).data(); }
inline QByteArray F32(float v) { return (Bytes() << v).data(); }

// The tag of a class's first object: the new-class marker, schema 1, then
// the name with its length before it.
inline QByteArray NewClass(const QByteArray& name)
{
    return U16(0xFFFF) + U16(1) + U16(uint16_t(name.size())) + name;
}

}  // namespace TestSupport
