#pragma once
// Buffered, chunk-oriented access to RIFF files: descend into and ascend out
// of chunks (fixing up the size of chunks written here and keeping chunks
// word aligned), create chunks, search for a chunk among its siblings, plain
// buffered reads and writes, and direct access to the I/O buffer for callers
// that copy large blocks byte streams through it.
//
// Every operation answers false (or -1) on failure and never reads or writes
// outside the buffer or the file; a damaged file makes the step that meets the
// damage fail.

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// A four-character code as stored in the file ("RIFF" is 'R' first).
constexpr uint32_t RiffFourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;        // bytes of contents, without the pad byte of an odd size
    uint32_t formType = 0;    // "RIFF" and "LIST" chunks only
    uint32_t dataOffset = 0;  // file offset of the contents (of the form type for "RIFF" and "LIST")
    bool created = false;     // made by CreateChunk: its size is fixed up on Ascend
};

class RiffFile {
public:
    enum class OpenMode { Read, CreateReadWrite };
    // What Descend looks for: the next chunk, a chunk with the given id, or a
    // "RIFF" or "LIST" chunk with the given form type.
    enum class Find { Any, Chunk, Riff, List };
    enum class Kind { Plain, Riff, List };
    enum class Direction { Read, Write };

    static constexpr qint64 kBufferSize = 65536;

    // A view of the I/O buffer for direct copying. Between GetBuffer and
    // ReleaseBuffer the caller moves `next` itself; at `endRead` (reading) or
    // `endWrite` (writing) it calls AdvanceBuffer. Set `dirty` after storing
    // bytes so that they reach the file.
    struct BufferWindow {
        uint8_t* next = nullptr;
        uint8_t* endRead = nullptr;
        uint8_t* endWrite = nullptr;
        bool dirty = false;
    };

    RiffFile() = default;
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Read opens an existing regular file, never waiting (a pipe is
    // refused at once); CreateReadWrite creates or truncates.
    bool Open(const QString& path, OpenMode mode);
    bool Close();  // writes what is buffered; false when that fails
    bool IsOpen() const { return m_file.isOpen(); }

    qint64 Read(void* destination, qint64 count);     // bytes read, -1 on error
    qint64 Write(const void* source, qint64 count);   // bytes written, -1 on error
    bool Seek(qint64 position);                       // absolute position
    qint64 Position() const { return m_bufferOffset + m_next; }

    // Reads the chunk header at the current position (within `parent` when
    // given), skipping chunks that do not match. On success `chunk` describes
    // the chunk found and the position is at its contents (after the form
    // type for "RIFF" and "LIST").
    bool Descend(RiffChunk& chunk, const RiffChunk* parent, Find find);
    // Moves past the end of `chunk` and its pad byte. A chunk made by
    // CreateChunk gets its size fixed up from the current position and, when
    // odd, a pad byte written.
    bool Ascend(RiffChunk& chunk);
    // Writes a chunk header at the current position: `chunk.id` and
    // `chunk.size` (for Kind::Riff and Kind::List the id "RIFF" or "LIST" and
    // `chunk.formType`).
    bool CreateChunk(RiffChunk& chunk, Kind kind);

    bool GetBuffer(BufferWindow& window);
    // Takes back how far the window was used, writes the buffer when dirty and
    // moves it on to the next part of the file.
    bool AdvanceBuffer(BufferWindow& window, Direction direction);
    bool ReleaseBuffer(const BufferWindow& window);

private:
    bool Flush();
    bool MoveBufferTo(qint64 position);
    bool Fill();
    bool TakeBackWindow(const BufferWindow& window);
    bool ReadLE32(uint32_t& value);
    bool WriteLE32(uint32_t value);

    QFile m_file;
    bool m_writable = false;
    std::vector<uint8_t> m_buffer;
    qint64 m_bufferOffset = 0;  // file offset of m_buffer[0]
    qint64 m_next = 0;          // current position inside the buffer
    qint64 m_valid = 0;         // bytes of the buffer that mirror the file
    bool m_dirty = false;       // bytes [0, m_valid) must be written back
};
