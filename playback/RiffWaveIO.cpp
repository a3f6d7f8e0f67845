/*
 * Reads and writes WAVE files by moving through RIFF chunks. Reading finds the RIFF chunk and
 * format record, then the data chunk, and copies it out a block at a time. Writing creates the
 * RIFF, format, fact and data chunks and copies samples through the file's I/O buffer. Finish then
 * ascends to fix the sizes and rewrites the fact value. m_chunk is reused by each step, so calls
 * go in that order.
 */
#include "playback/RiffWaveIO.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t kRiffId = RiffFourCC("RIFF");
constexpr uint32_t kWaveForm = RiffFourCC("WAVE");
constexpr uint32_t kFmtId = RiffFourCC("fmt ");
constexpr uint32_t kFactId = RiffFourCC("fact");
constexpr uint32_t kDataId = RiffFourCC("data");

// The "fact" value written with the header; Finish replaces it with 0.
constexpr uint8_t kFactPlaceholder[4] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kFactFinal[4] = {0, 0, 0, 0};

}  // namespace

CRiffWaveIO::~CRiffWaveIO()
{
    Finish();
}

void CRiffWaveIO::OpenForReading(const QString& path)
{
    m_file = std::make_unique<RiffFile>();
    // A file that will not open leaves m_file null while the mode is still set, so later calls
    // fail.
    if (!m_file->Open(path, RiffFile::OpenMode::Read))
        m_file.reset();
    m_mode = ModeRead;
    m_dataSize = 0;
}

void CRiffWaveIO::OpenForWriting(const QString& path)
{
    m_file = std::make_unique<RiffFile>();
    if (!m_file->Open(path, RiffFile::OpenMode::CreateReadWrite))
        m_file.reset();
    m_mode = ModeWrite;
}

void CRiffWaveIO::Close()
{
    // Drops the file without fixing chunk sizes; a later Finish in write mode then returns
    // CO_E_NOTINITIALIZED.
    m_file.reset();
}

HRESULT CRiffWaveIO::ReadHeader()
{
    m_format.reset();
    if (!m_file)
        return E_FAIL;

    // Whatever chunk comes first is taken, then checked to be RIFF with form type WAVE.
    if (!m_file->Descend(m_riffChunk, nullptr, RiffFile::Find::Any) || m_riffChunk.id != kRiffId ||
        m_riffChunk.formType != kWaveForm)
        return E_FAIL;

    m_chunk = RiffChunk{};
    m_chunk.id = kFmtId;
    if (!m_file->Descend(m_chunk, &m_riffChunk, RiffFile::Find::Chunk) ||
        m_chunk.size < WaveFormat::kPcmPartBytes)
        return E_FAIL;

    if (FAILED(ReadFormat()))
        return E_FAIL;

    // Ascending moves past the end of the format chunk, skipping any bytes beyond those read; a
    // failure discards the format.
    if (!m_file->Ascend(m_chunk)) {
        m_format.reset();
        return E_FAIL;
    }
    return S_OK;
}

// Reads the format record from the "fmt " chunk, never past its end: a record
// whose extra bytes do not fit in the chunk counts as a short read.
HRESULT CRiffWaveIO::ReadFormat()
{
    std::array<uint8_t, WaveFormat::kPcmPartBytes> pcm{};
    if (m_file->Read(pcm.data(), qint64(pcm.size())) != qint64(pcm.size()))
        return E_FAIL;
    auto format = std::make_unique<WaveFormat>(WaveFormat::FromPcmPart(pcm));

    if (format->formatTag != WaveFormat::kPcmTag) {
        // The bytes the chunk holds past the PCM part bound both the count and the extra bytes. A
        // 50-byte chunk leaves 34, then 32 after the count, so a count of 32 fits and 40 fails.
        uint32_t left = m_chunk.size - uint32_t(WaveFormat::kPcmPartBytes);
        uint8_t countBytes[2];
        if (left < 2 || m_file->Read(countBytes, 2) != 2)
            return E_FAIL;
        left -= 2;
        const uint16_t count = qFromLittleEndian<uint16_t>(countBytes);
        format->extra.resize(count);
        if (left < count || m_file->Read(format->extra.data(), count) != count)
            return E_FAIL;
    }
    m_format = std::move(format);
    return S_OK;
}

HRESULT CRiffWaveIO::SeekToData()
{
    if (!m_file)
        return CO_E_NOTINITIALIZED;

    if (m_mode == ModeRead) {
        // Four bytes past the RIFF data start skips the form type, so the search for the data
        // chunk covers every subchunk.
        if (!m_file->Seek(qint64(m_riffChunk.dataOffset) + 4))
            return E_FAIL;
        m_chunk = RiffChunk{};
        m_chunk.id = kDataId;
        if (!m_file->Descend(m_chunk, &m_riffChunk, RiffFile::Find::Chunk))
            return E_FAIL;
        return S_OK;
    }
    if (m_mode == ModeWrite) {
        m_chunk = RiffChunk{};
        m_chunk.id = kDataId;
        // Creates the data chunk and takes the I/O buffer that WriteData fills.
        if (!m_file->CreateChunk(m_chunk, RiffFile::Kind::Plain) ||
            !m_file->GetBuffer(m_bufferInfo))
            return E_FAIL;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CRiffWaveIO::ReadData(uint8_t* destination)
{
    if (!m_file)
        return CO_E_NOTINITIALIZED;
    if (!destination)
        return E_INVALIDARG;
    if (!m_file->GetBuffer(m_bufferInfo))
        return E_FAIL;

    // The destination needs room for kReadBlockBytes. m_chunk.size holds the bytes still unread,
    // so a call at the end copies nothing and succeeds.
    uint32_t n = std::min(m_chunk.size, kReadBlockBytes);
    m_chunk.size -= n;

    // Copy through the I/O buffer, refilling it whenever it is used up.
    while (n > 0) {
        if (m_bufferInfo.next == m_bufferInfo.endRead) {
            if (!m_file->AdvanceBuffer(m_bufferInfo, RiffFile::Direction::Read) ||
                m_bufferInfo.next == m_bufferInfo.endRead)
                return E_FAIL;
        }
        const uint32_t span =
            std::min<uint32_t>(n, uint32_t(m_bufferInfo.endRead - m_bufferInfo.next));
        std::memcpy(destination, m_bufferInfo.next, span);
        destination += span;
        m_bufferInfo.next += span;
        n -= span;
    }

    if (!m_file->ReleaseBuffer(m_bufferInfo))
        return E_FAIL;
    return S_OK;
}

HRESULT CRiffWaveIO::WriteHeader(const WaveFormat& format)
{
    if (!m_file)
        return E_FAIL;

    m_riffChunk = RiffChunk{};
    m_riffChunk.formType = kWaveForm;
    if (!m_file->CreateChunk(m_riffChunk, RiffFile::Kind::Riff))
        return E_FAIL;

    m_chunk = RiffChunk{};
    m_chunk.id = kFmtId;
    m_chunk.size = uint32_t(WaveFormat::kPcmPartBytes);
    if (!m_file->CreateChunk(m_chunk, RiffFile::Kind::Plain))
        return E_FAIL;

    // PCM stores only its 16-byte part; other formats the whole record.
    bool written;
    if (format.formatTag == WaveFormat::kPcmTag) {
        const auto pcm = format.PcmPart();
        written = m_file->Write(pcm.data(), qint64(pcm.size())) == qint64(pcm.size());
    } else {
        const auto record = format.Record();
        written = m_file->Write(record.data(), qint64(record.size())) == qint64(record.size());
    }
    if (!written)
        return E_FAIL;
    if (!m_file->Ascend(m_chunk))
        return E_FAIL;

    return WriteFactChunk();
}

HRESULT CRiffWaveIO::WriteFactChunk()
{
    m_chunk = RiffChunk{};
    m_chunk.id = kFactId;
    if (!m_file->CreateChunk(m_chunk, RiffFile::Kind::Plain))
        return E_FAIL;
    if (m_file->Write(kFactPlaceholder, 4) != 4)
        return E_FAIL;
    if (!m_file->Ascend(m_chunk))
        return E_FAIL;
    return S_OK;
}

HRESULT CRiffWaveIO::WriteData(uint32_t count, const uint8_t* source, uint32_t* written)
{
    if (!m_file)
        return CO_E_NOTINITIALIZED;
    if (!source || !written)
        return E_INVALIDARG;

    *written = 0;
    // *written counts the bytes copied even when an advance fails, and a count of 0 copies nothing
    // and succeeds. SeekToData must run first so the buffer is in place.
    while (*written < count) {
        if (m_bufferInfo.next == m_bufferInfo.endWrite) {
            m_bufferInfo.dirty = true;
            if (!m_file->AdvanceBuffer(m_bufferInfo, RiffFile::Direction::Write))
                return E_FAIL;
        }
        const uint32_t span = std::min<uint32_t>(
            count - *written, uint32_t(m_bufferInfo.endWrite - m_bufferInfo.next));
        std::memcpy(m_bufferInfo.next, source + *written, span);
        m_bufferInfo.next += span;
        *written += span;
    }
    return S_OK;
}

HRESULT CRiffWaveIO::Finish()
{
    // Outside write mode only the file and format are dropped, always with S_OK.
    if (m_mode != ModeWrite) {
        m_file.reset();
        m_format.reset();
        return S_OK;
    }

    // Marked dirty so the release treats the last, partly filled buffer as written, as WriteData
    // does before each advance.
    m_bufferInfo.dirty = true;
    if (!m_file)
        return CO_E_NOTINITIALIZED;
    if (!m_file->ReleaseBuffer(m_bufferInfo))
        return E_FAIL;
    // Ascending fixes the sizes of the data and RIFF chunks.
    if (!m_file->Ascend(m_chunk) || !m_file->Ascend(m_riffChunk))
        return E_FAIL;

    // Goes back to the start to find the RIFF chunk again, since the fact value lies inside it.
    if (!m_file->Seek(0) || !m_file->Descend(m_riffChunk, nullptr, RiffFile::Find::Riff))
        return E_FAIL;
    ClearFactValue();
    if (!m_file->Ascend(m_riffChunk))
        return E_FAIL;

    // The file is dropped whether or not closing succeeds. An earlier failure keeps it, so the
    // destructor's Finish tries again.
    const bool closed = m_file->Close();
    m_file.reset();
    return closed ? S_OK : E_FAIL;
}

// Overwrites the "fact" value with 0 when the chunk is there.
void CRiffWaveIO::ClearFactValue()
{
    // Not finding the chunk, or failing the write, passes silently; the chunk is ascended only
    // after a full write.
    m_chunk = RiffChunk{};
    m_chunk.id = kFactId;
    if (m_file->Descend(m_chunk, &m_riffChunk, RiffFile::Find::Chunk) &&
        m_file->Write(kFactFinal, 4) == 4)
        m_file->Ascend(m_chunk);
}
