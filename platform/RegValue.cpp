#include "platform/RegValue.h"

QByteArray RegValue::Bytes() const
{
    QByteArray bytes;
    // The number 0x01020304 gives the bytes 04 03 02 01.
    if (type == RegType::Dword) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((dword >> shift) & 0xFF));
        return bytes;
    }
    // Every type except Dword, ExpandString included, is encoded as text; "A" gives 41 00 00 00.
    bytes.reserve((string.size() + 1) * 2);
    for (QChar c : string) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

bool RegValue::operator==(const RegValue& other) const
{
    // Only the field that the type uses is compared.
    if (type != other.type)
        return false;
    return type == RegType::Dword ? dword == other.dword : string == other.string;
}
