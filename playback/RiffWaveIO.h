#pragma once
// Reads instrument sample files and writes rendered tunes as RIFF WAVE files.
//
// Reading: OpenForReading, ReadHeader, SeekToData, ReadData (each call
// delivers the next at most 512 KiB of the "data" chunk), Finish.
// Writing: OpenForWriting, WriteHeader, SeekToData, WriteData (any number of
// times), Finish. A written file holds, inside "RIFF" "WAVE", the chunks
// "fmt ", "fact" (value 0) and "data", with correct sizes after Finish.
//
// Every step returns a status and does nothing more once it fails. A file
// that could not be opened makes every later step fail.

#include "platform/Riff.h"
#include "platform/Status.h"
#include "playback/WaveFormat.h"

#include <QString>

#include <cstdint>
#include <memory>

class CRiffWaveIO {
public:
    enum Mode : uint32_t { ModeNone = 0, ModeRead = 1, ModeWrite = 2 };

    // The most ReadData delivers at once; its destination must hold this much.
    static constexpr uint32_t kReadBlockBytes = 524288;

    CRiffWaveIO() = default;
    ~CRiffWaveIO();
    CRiffWaveIO(const CRiffWaveIO&) = delete;
    CRiffWaveIO& operator=(const CRiffWaveIO&) = delete;

    // Opening, done by the caller before the first step. Reading sets the data
    // size to 0; writing creates or truncates the file. Either leaves no file
    // open when the file cannot be opened.
    void OpenForReading(const QString& path);
    void OpenForWriting(const QString& path);
    // Closes the file without finishing it (a later Finish then has no file).
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    HRESULT ReadHeader();
    HRESULT SeekToData();
    HRESULT ReadData(uint8_t* destination);
    HRESULT WriteHeader(const WaveFormat& format);
    HRESULT WriteData(uint32_t count, const uint8_t* source, uint32_t* written);
    HRESULT Finish();

    // The format read by ReadHeader; null before and after a failed header.
    const WaveFormat* GetFormat() const { return m_format.get(); }
    // Reading, after SeekToData: the bytes of the data chunk not read yet.
    uint32_t GetChunkSize() const { return m_chunk.size; }
    // The size of the data chunk, as the caller records it after SeekToData.
    uint32_t GetDataSize() const { return m_dataSize; }
    void SetDataSize(uint32_t size) { m_dataSize = size; }
    uint32_t GetMode() const { return m_mode; }

private:
    HRESULT ReadFormat();
    HRESULT WriteFactChunk();
    void ClearFactValue();

    std::unique_ptr<WaveFormat> m_format;
    std::unique_ptr<RiffFile> m_file;
    RiffChunk m_chunk;      // "data", and "fmt " and "fact" while they are handled
    RiffChunk m_riffChunk;  // the outer "RIFF" chunk
    uint32_t m_dataSize = 0;
    RiffFile::BufferWindow m_bufferInfo;
    uint32_t m_mode = ModeNone;
};
