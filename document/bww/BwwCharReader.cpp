#include "document/bww/BwwCharReader.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

int BwwCharReader::GetChar()
{
    if (pushedBack != -2) {
        const int c = pushedBack;
        pushedBack = -2;
        if (c == '\n')
            ++fileLine;
        return c;
    }
    if (inPos >= inBuffer.size()) {
        if (atEnd || !file)
            return kEnd;
        // What is left of a file, up to a chunk: a tune is read in one
        // piece, into a buffer no larger than it.
        qint64 want = kReadChunk;
        if (!file->isSequential())
            want = std::min(want, file->bytesAvailable());
        inBuffer.resize(qsizetype(std::max<qint64>(want, 0)));
        const qint64 got = want > 0 ? file->read(inBuffer.data(), want) : 0;
        inBuffer.resize(qsizetype(std::max<qint64>(got, 0)));
        inPos = 0;
        if (inBuffer.isEmpty()) {
            atEnd = true;
            return kEnd;
        }
    }
    const int c = static_cast<unsigned char>(inBuffer[inPos++]);
    if (c == '\n')
        ++fileLine;
    return c;
}

void BwwCharReader::UngetChar(int c)
{
    pushedBack = c;
    if (c == '\n')
        --fileLine;
}
