/*
 * Implements RiffFile over one 64 KiB buffer that mirrors the file from m_bufferOffset: m_next is
 * the position inside it and m_valid counts the bytes that match the file, so Position() is their
 * sum. Read, Write, Seek and the buffer window all move m_next. MoveBufferTo writes back dirty
 * bytes and restarts the buffer empty elsewhere, and Fill reloads it for reading. The chunk
 * operations sit on top of these: Descend and Ascend read or fix up 8-byte headers through
 * ReadLE32 and WriteLE32, and CreateChunk writes a header whose size Ascend corrects later.
 */
#include "platform/Riff.h"

#include "platform/InputFile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint32_t kRiffId = RiffFourCC("RIFF");
constexpr uint32_t kListId = RiffFourCC("LIST");
constexpr qint64 kHeaderBytes = 8;  // id and size
// Chunk sizes and offsets are 32-bit, so no header may end past this offset; it also bounds the
// search when Descend has no parent.
constexpr qint64 kMaxOffset = std::numeric_limits<uint32_t>::max();

// Chunks are word aligned: size 5 occupies 6 bytes, while size 4 stays 4.
qint64 PaddedSize(uint32_t size) { return qint64(size) + (size & 1); }

}  // namespace

RiffFile::~RiffFile()
{
    Close();
}

bool RiffFile::Open(const QString& path, OpenMode mode)
{
    // Closing first writes back what a previously opened file still buffers.
    Close();
    m_file.setFileName(path);
    const bool create = mode == OpenMode::CreateReadWrite;
    // This class buffers for itself. Qt's own buffer would only hold the
    // last bytes back until close, which cannot report that they failed.
    if (create) {
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
    } else {
        // As the score readers open files: never waiting, only a regular file.
        const int fd = InputFile::OpenRegular(path, O_RDONLY).fd;
        if (fd < 0)
            return false;
        // When QFile refuses the descriptor, it is closed here so that it is not left open.
        if (!m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
    }
    m_writable = create;
    // The buffer is allocated on each open and released by Close; a fresh buffer holds no file
    // bytes, so m_valid starts at 0.
    m_buffer.assign(kBufferSize, 0);
    m_bufferOffset = 0;
    m_next = 0;
    m_valid = 0;
    m_dirty = false;
    return true;
}

bool RiffFile::Close()
{
    if (!IsOpen())
        return true;
    // The file is closed even when flushing fails; the result reports that failure.
    const bool flushed = Flush();
    m_file.close();
    m_buffer.clear();
    m_bufferOffset = m_next = m_valid = 0;
    return flushed;
}

bool RiffFile::Flush()
{
    if (!m_dirty)
        return true;
    // Dirty bytes are always [0, m_valid) at m_bufferOffset, so one write covers them all.
    m_dirty = false;
    if (!m_file.seek(m_bufferOffset))
        return false;
    return m_file.write(reinterpret_cast<const char*>(m_buffer.data()), m_valid) == m_valid;
}

// Writes back what is dirty and makes the buffer start, empty, at `position`.
bool RiffFile::MoveBufferTo(qint64 position)
{
    const bool flushed = Flush();
    m_bufferOffset = position;
    m_next = 0;
    m_valid = 0;
    return flushed;
}

// Loads the file's bytes at the buffer's offset into the (empty) buffer.
bool RiffFile::Fill()
{
    if (!m_file.seek(m_bufferOffset))
        return false;
    // A short or zero read is not an error: m_valid takes the count, and 0 means end of file.
    const qint64 got = m_file.read(reinterpret_cast<char*>(m_buffer.data()), kBufferSize);
    if (got < 0)
        return false;
    m_valid = got;
    return true;
}

qint64 RiffFile::Read(void* destination, qint64 count)
{
    if (!IsOpen() || count < 0)
        return -1;
    auto* out = static_cast<uint8_t*>(destination);
    qint64 done = 0;
    while (done < count) {
        // When the buffer is exhausted, it restarts at the current position, which writes back
        // dirty bytes first, and is then reloaded; e.g. offset 0 with 65536 valid bytes moves to
        // offset 65536.
        if (m_next == m_valid) {
            if (!MoveBufferTo(Position()) || !Fill())
                return -1;
            if (m_valid == 0)
                break;  // end of file
        }
        // Copies at most what the buffer holds, so a count running past end of file returns fewer
        // bytes than asked.
        const qint64 n = std::min(count - done, m_valid - m_next);
        std::memcpy(out + done, m_buffer.data() + m_next, size_t(n));
        m_next += n;
        done += n;
    }
    return done;
}

qint64 RiffFile::Write(const void* source, qint64 count)
{
    if (!IsOpen() || !m_writable || count < 0)
        return -1;
    const auto* in = static_cast<const uint8_t*>(source);
    qint64 done = 0;
    while (done < count) {
        // Only a full buffer moves on; writing into bytes loaded by Read overwrites them in place.
        if (m_next == kBufferSize && !MoveBufferTo(Position()))
            return -1;
        const qint64 n = std::min(count - done, kBufferSize - m_next);
        std::memcpy(m_buffer.data() + m_next, in + done, size_t(n));
        m_next += n;
        // m_valid never shrinks, so file bytes after the written range are kept and written back
        // unchanged.
        m_valid = std::max(m_valid, m_next);
        m_dirty = true;
        done += n;
    }
    return done;
}

bool RiffFile::Seek(qint64 position)
{
    if (!IsOpen() || position < 0)
        return false;
    // The end is inclusive so that seeking just past the valid bytes, to append, keeps the buffer;
    // any other target flushes and starts an empty buffer there.
    if (position >= m_bufferOffset && position <= m_bufferOffset + m_valid) {
        m_next = position - m_bufferOffset;
        return true;
    }
    return MoveBufferTo(position);
}

bool RiffFile::ReadLE32(uint32_t& value)
{
    uint8_t bytes[4];
    if (Read(bytes, 4) != 4)
        return false;
    value = qFromLittleEndian<uint32_t>(bytes);
    return true;
}

bool RiffFile::WriteLE32(uint32_t value)
{
    uint8_t bytes[4];
    qToLittleEndian(value, bytes);
    return Write(bytes, 4) == 4;
}

bool RiffFile::Descend(RiffChunk& chunk, const RiffChunk* parent, Find find)
{
    if (!IsOpen())
        return false;
    // A parent's size counts its form type, because its dataOffset points at that form type, so
    // dataOffset + size is its end.
    const qint64 parentEnd = parent ? qint64(parent->dataOffset) + parent->size : kMaxOffset;
    for (;;) {
        const qint64 start = Position();
        // Stops when a whole header no longer fits inside the parent or the 32-bit range, which
        // ends a search that found nothing.
        if (start + kHeaderBytes > parentEnd || start + kHeaderBytes > kMaxOffset)
            return false;
        RiffChunk found;
        if (!ReadLE32(found.id) || !ReadLE32(found.size))
            return false;
        // Cannot overflow: start + 8 was checked against kMaxOffset above.
        found.dataOffset = uint32_t(start + kHeaderBytes);
        const bool hasForm = found.id == kRiffId || found.id == kListId;
        if (hasForm && !ReadLE32(found.formType))
            return false;

        bool match = false;
        switch (find) {
        case Find::Any: match = true; break;
        case Find::Chunk: match = found.id == chunk.id; break;
        case Find::Riff: match = found.id == kRiffId && found.formType == chunk.formType; break;
        case Find::List: match = found.id == kListId && found.formType == chunk.formType; break;
        }
        if (match) {
            chunk = found;
            return true;
        }
        // Skips a mismatch by its padded size from its dataOffset, whether or not a form type was
        // read; e.g. a chunk at 12 with size 5 has dataOffset 20 and the next header at 26.
        if (!Seek(found.dataOffset + PaddedSize(found.size)))
            return false;
    }
}

bool RiffFile::Ascend(RiffChunk& chunk)
{
    // A dataOffset below 8 cannot follow a header, so such a chunk is refused.
    if (!IsOpen() || chunk.dataOffset < kHeaderBytes)
        return false;
    if (chunk.created) {
        // For RIFF and LIST this count includes the form type, matching how their size is defined.
        const qint64 written = Position() - chunk.dataOffset;
        if (written < 0 || written > kMaxOffset)
            return false;
        if (uint32_t(written) != chunk.size) {
            // The size field is the 4 bytes just before dataOffset; e.g. a header written with
            // size 0 followed by 7 bytes gets the field set to 7, a pad byte, and a final position
            // of dataOffset + 8.
            if (!Seek(chunk.dataOffset - 4) || !WriteLE32(uint32_t(written)))
                return false;
            chunk.size = uint32_t(written);
        }
        if (!Seek(qint64(chunk.dataOffset) + chunk.size))
            return false;
        // Writes the string literal's terminating zero as the pad byte.
        if ((chunk.size & 1) && Write("", 1) != 1)
            return false;
        // Cleared so that a second Ascend only skips the chunk.
        chunk.created = false;
        return true;
    }
    return Seek(chunk.dataOffset + PaddedSize(chunk.size));
}

bool RiffFile::CreateChunk(RiffChunk& chunk, Kind kind)
{
    if (!IsOpen() || !m_writable)
        return false;
    const qint64 start = Position();
    if (start + kHeaderBytes > kMaxOffset)
        return false;
    if (kind == Kind::Riff)
        chunk.id = kRiffId;
    else if (kind == Kind::List)
        chunk.id = kListId;
    // chunk.size is written as given, usually a placeholder that Ascend corrects; a Plain chunk
    // keeps the caller's id.
    if (!WriteLE32(chunk.id) || !WriteLE32(chunk.size))
        return false;
    if (kind != Kind::Plain && !WriteLE32(chunk.formType))
        return false;
    // Points at the form type for RIFF and LIST, just as Descend sets it.
    chunk.dataOffset = uint32_t(start + kHeaderBytes);
    chunk.created = true;
    return true;
}

bool RiffFile::GetBuffer(BufferWindow& window)
{
    if (!IsOpen())
        return false;
    uint8_t* base = m_buffer.data();
    // endRead marks the bytes that mirror the file and endWrite the buffer's end; after
    // AdvanceBuffer for writing, endRead equals next.
    window.next = base + m_next;
    window.endRead = base + m_valid;
    window.endWrite = base + kBufferSize;
    window.dirty = false;
    return true;
}

// Adopts the caller's position in the buffer and, when it stored bytes, marks
// them for writing. A window that does not point into the buffer is refused.
bool RiffFile::TakeBackWindow(const BufferWindow& window)
{
    if (!IsOpen() || window.next == nullptr)
        return false;
    const uint8_t* base = m_buffer.data();
    // next may equal the buffer's end, which is the state after a fully used window.
    if (window.next < base || window.next > base + kBufferSize)
        return false;
    const qint64 next = window.next - base;
    if (window.dirty) {
        if (!m_writable)
            return false;
        // Stored bytes extend the valid range but never shrink it.
        m_valid = std::max(m_valid, next);
        m_dirty = true;
    } else if (next > m_valid) {
        return false;
    }
    m_next = next;
    return true;
}

bool RiffFile::AdvanceBuffer(BufferWindow& window, Direction direction)
{
    if (!TakeBackWindow(window))
        return false;
    // Flushes the taken-back bytes before the buffer restarts at the position just after them.
    if (!MoveBufferTo(Position()))
        return false;
    // Writing starts on an empty buffer: only the bytes stored are written back.
    if (direction == Direction::Read && !Fill())
        return false;
    return GetBuffer(window);
}

bool RiffFile::ReleaseBuffer(const BufferWindow& window)
{
    // Nothing is written here: stored bytes stay dirty until the buffer moves on or the file is
    // closed.
    return TakeBackWindow(window);
}
