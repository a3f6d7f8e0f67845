#include "platform/PictureDepth.h"

#include <QFile>
#include <QtEndian>

#include <cstdint>

namespace {
constexpr qint64 kHeaderBytes = 64;

int BmpDepth(const QByteArray& head)
{
    if (head.size() < 30)
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    // The small header of the oldest bitmaps keeps the count 4 bytes earlier.
    const uint32_t infoSize = qFromLittleEndian<uint32_t>(p + 14);
    return qFromLittleEndian<uint16_t>(p + (infoSize == 12 ? 24 : 28));
}

int PngDepth(const QByteArray& head)
{
    // The signature, then the header chunk: length, "IHDR", width, height,
    // sample depth, colour type.
    if (head.size() < 26 || head.mid(12, 4) != "IHDR")
        return 0;
    const int sampleDepth = uchar(head[24]);
    switch (uchar(head[25])) {
    case 0: return sampleDepth;      // grey
    case 2: return sampleDepth * 3;  // red, green, blue
    case 3: return sampleDepth;      // palette indices
    case 4: return sampleDepth * 2;  // grey and alpha
    case 6: return sampleDepth * 4;  // red, green, blue and alpha
    default: return 0;
    }
}

// The frame header's precision times its components; the segments before
// it are walked by their lengths.
int JpegDepth(QFile& file)
{
    if (!file.seek(2))
        return 0;
    for (;;) {
        const QByteArray marker = file.read(2);
        if (marker.size() < 2 || uchar(marker[0]) != 0xFF)
            return 0;
        const uchar kind = uchar(marker[1]);
        if (kind == 0xFF) {  // fill byte
            file.seek(file.pos() - 1);
            continue;
        }
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD9))
            continue;  // markers without a segment
        const QByteArray lengthBytes = file.read(2);
        if (lengthBytes.size() < 2)
            return 0;
        const int length = qFromBigEndian<uint16_t>(lengthBytes.constData());
        if (length < 2)
            return 0;
        const bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (frame) {
            const QByteArray header = file.read(6);
            return header.size() < 6 ? 0 : uchar(header[0]) * uchar(header[5]);
        }
        if (!file.seek(file.pos() + length - 2))
            return 0;
    }
}
}  // namespace

int PictureFileDepth(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(kHeaderBytes);
    if (head.startsWith("BM"))
        return BmpDepth(head);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return PngDepth(head);
    if (head.startsWith("\xFF\xD8"))
        return JpegDepth(file);
    return 0;
}
