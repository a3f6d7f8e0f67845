/*
 * Tests CRiffWaveIO by writing and reading RIFF WAVE files in a temporary folder. Some test files
 * are built byte by byte with little-endian helpers and written raw; others are made by the writer
 * itself. Writing runs OpenForWriting, WriteHeader, SeekToData, any number of WriteData calls,
 * then Finish. Reading runs OpenForReading, ReadHeader, SeekToData, then ReadData while
 * GetChunkSize stays above zero. Tests check the exact bytes written and the status each step
 * returns for good, odd, truncated and damaged files.
 */
#include "playback/RiffWaveIO.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, low byte first: 44100 (0xAC44) becomes 44 AC 00 00, as in the expected header
// below.
void Append32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void Append16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Little-endian read of four bytes; the caller must leave at least four bytes from `at`.
uint32_t Get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A chunk as it stands in a file: id, size, contents and the pad byte of an odd size.
Bytes Chunk(const char* id, const Bytes& contents)
{
    // Only the first four characters of `id` are copied, so no terminator is needed.
    Bytes b(id, id + 4);
    Append32(b, uint32_t(contents.size()));
    b.insert(b.end(), contents.begin(), contents.end());
    // The size field keeps the unpadded length; only the bytes get the pad.
    if (contents.size() & 1)
        b.push_back(0);
    return b;
}

// The RIFF size counts "WAVE" and every chunk with its pad byte.
Bytes RiffWave(const std::vector<Bytes>& chunks)
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

// A 16-byte "fmt " record with no extra-count field: 2 channels, 44100 Hz, 176400 bytes a second
// (44100 × 4), block align 4, 16 bits.
Bytes PcmFmt(uint16_t tag = 1)
{
    Bytes b;
    Append16(b, tag);
    Append16(b, 2);
    Append32(b, 44100);
    Append32(b, 176400);
    Append16(b, 4);
    Append16(b, 16);
    return b;
}

// The same seed always gives the same bytes, so written data can be compared with a fresh copy.
Bytes Pattern(size_t n, uint32_t seed)
{
    Bytes b(n);
    std::mt19937 gen(seed);
    for (auto& v : b)
        v = uint8_t(gen());
    return b;
}

class RiffWaveIOTest : public ::testing::Test {
protected:
    // Paths sit in the fixture's temporary folder, which is removed with the fixture.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString WriteFile(const QString& name, const Bytes& bytes) const
    {
        // The file is closed when `f` goes out of scope, so the bytes are on disk before the path
        // is used.
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return Path(name);
    }

    Bytes ReadFile(const QString& path) const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        return Bytes(all.begin(), all.end());
    }

    // Writes a 2-channel 16-bit 44100 Hz file whose data is `data`, in pieces of `piece` bytes.
    QString WriteWave(const QString& name, const Bytes& data, size_t piece = 4096) const
    {
        CRiffWaveIO wave;
        wave.OpenForWriting(Path(name));
        EXPECT_EQ(wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16)), S_OK);
        EXPECT_EQ(wave.SeekToData(), S_OK);
        // The last piece may be shorter: 1001 bytes in pieces of 5000 is one write of 1001.
        for (size_t at = 0; at < data.size(); at += piece) {
            const uint32_t n = uint32_t(std::min(piece, data.size() - at));
            uint32_t written = 0;
            EXPECT_EQ(wave.WriteData(n, data.data() + at, &written), S_OK);
            EXPECT_EQ(written, n);
        }
        EXPECT_EQ(wave.Finish(), S_OK);
        return Path(name);
    }

    QTemporaryDir m_dir;
};

// 56 bytes = 12 (RIFF header) + 24 ("fmt " and 16) + 12 ("fact" and 4) + 8 (data header). The RIFF
// size is 56 − 8 = 48, and even a PCM file gets a "fact" chunk, here counting 0.
TEST_F(RiffWaveIOTest, EmptyFileIsExactly56Bytes)
{
    const Bytes file = ReadFile(WriteWave("empty.wav", {}));
    const Bytes expected = {
        'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 16, 0, 0, 0,
        0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00,
        'f', 'a', 'c', 't', 4, 0, 0, 0, 0, 0, 0, 0,
        'd', 'a', 't', 'a', 0, 0, 0, 0};
    EXPECT_EQ(file, expected);
}

// Sizes on both sides of the I/O buffer's size and an odd one, which gets a pad byte.
TEST_F(RiffWaveIOTest, WrittenDataSizesAndContents)
{
    for (size_t n : {size_t(4), size_t(65536 * 3 + 100), size_t(1001)}) {
        SCOPED_TRACE(n);
        const Bytes data = Pattern(n, uint32_t(n));
        const Bytes file = ReadFile(WriteWave("data.wav", data, 5000));
        // For n = 1001 the file is 1058 bytes, the RIFF size 1050, and the data size 1001, without
        // the pad.
        const size_t pad = n & 1;
        ASSERT_EQ(file.size(), 56 + n + pad);
        EXPECT_EQ(Get32(file, 4), 48 + n + pad);
        EXPECT_EQ(Get32(file, 52), n);
        EXPECT_EQ(Bytes(file.begin() + 56, file.begin() + 56 + long(n)), data);
        if (pad) {
            EXPECT_EQ(file.back(), 0);
        }
    }
}

// A disk that fills up while the file is written: sizes below and above Qt's
// own write buffer.
TEST_F(RiffWaveIOTest, AWriteCutShortMakesFinishFail)
{
    for (size_t n : {size_t(5000), size_t(100000)}) {
        SCOPED_TRACE(n);
        const Bytes data = Pattern(n, 7);
        CRiffWaveIO wave;
        HRESULT finished = S_OK;
        {
            // The limit holds only inside this block, so the fixture can still clean up
            // afterwards.
            TestSupport::FileSizeLimit limit(4096);
            wave.OpenForWriting(Path("full.wav"));
            ASSERT_EQ(wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16)), S_OK);
            ASSERT_EQ(wave.SeekToData(), S_OK);
            uint32_t written = 0;
            const HRESULT wrote = wave.WriteData(uint32_t(n), data.data(), &written);
            // The failure may show up in WriteData or only in Finish; `finished` keeps whichever
            // came first.
            finished = SUCCEEDED(wrote) ? wave.Finish() : wrote;
        }
        EXPECT_TRUE(FAILED(finished));
    }
}

TEST_F(RiffWaveIOTest, NonPcmFormatIsWrittenWholeAndReadBack)
{
    WaveFormat format = WaveFormat::Pcm(1, 22050, 8);
    // Tag 2 is not PCM, so the record gets its extra-count field and the two extra bytes: 18 + 2 =
    // 20.
    format.formatTag = 2;
    format.extra = {0xAB, 0xCD};
    {
        CRiffWaveIO wave;
        wave.OpenForWriting(Path("adpcm.wav"));
        ASSERT_EQ(wave.WriteHeader(format), S_OK);
        ASSERT_EQ(wave.SeekToData(), S_OK);
        ASSERT_EQ(wave.Finish(), S_OK);
    }
    const Bytes file = ReadFile(Path("adpcm.wav"));
    // Offset 16 is the "fmt " size: 12 bytes of RIFF header plus the 4-byte id.
    EXPECT_EQ(Get32(file, 16), 20u);  // the "fmt " size follows the record written

    CRiffWaveIO wave;
    wave.OpenForReading(Path("adpcm.wav"));
    ASSERT_EQ(wave.ReadHeader(), S_OK);
    ASSERT_NE(wave.GetFormat(), nullptr);
    EXPECT_EQ(wave.GetFormat()->RecordSize(), 20u);
    EXPECT_EQ(wave.GetFormat()->Record(), format.Record());
    EXPECT_EQ(wave.SeekToData(), S_OK);
    // Nothing was written, so the data chunk is empty.
    EXPECT_EQ(wave.GetChunkSize(), 0u);
}

TEST_F(RiffWaveIOTest, ReadsFormatRecords)
{
    // Tag 0x11, extra count 2 and two bytes: a 20-byte chunk and a 20-byte record.
    Bytes extraFmt = PcmFmt(0x11);
    Append16(extraFmt, 2);
    extraFmt.push_back(0x12);
    extraFmt.push_back(0x34);
    Bytes shortExtra = PcmFmt(0x11);
    Append16(shortExtra, 4);  // says 4 extra bytes, the chunk holds 2
    shortExtra.push_back(1);
    shortExtra.push_back(2);
    // A plain 16-byte PCM chunk still reads back as an 18-byte record, as the first case shows.
    const Bytes pcm = PcmFmt();
    Bytes pcmWithCount = PcmFmt();
    Append16(pcmWithCount, 0);

    struct Case {
        const char* name;
        Bytes fmt;
        HRESULT status;
        size_t recordSize;
    };
    const std::vector<Case> cases = {
        {"pcm", PcmFmt(), S_OK, 18},
        {"pcm with extra count", pcmWithCount, S_OK, 18},
        {"two extra bytes", extraFmt, S_OK, 20},
        {"fmt of 14 bytes", Bytes(pcm.begin(), pcm.begin() + 14), E_FAIL, 0},
        {"non-pcm without extra count", PcmFmt(3), E_FAIL, 0},
        {"extra bytes beyond the chunk", shortExtra, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            WriteFile("f.wav", RiffWave({Chunk("fmt ", c.fmt), Chunk("data", Bytes(8, 7))}));
        CRiffWaveIO wave;
        wave.OpenForReading(path);
        EXPECT_EQ(wave.ReadHeader(), c.status);
        if (c.status == S_OK) {
            ASSERT_NE(wave.GetFormat(), nullptr);
            EXPECT_EQ(wave.GetFormat()->RecordSize(), c.recordSize);
            EXPECT_EQ(wave.GetFormat()->channels, 2);
            EXPECT_EQ(wave.GetFormat()->samplesPerSec, 44100u);
            EXPECT_EQ(wave.SeekToData(), S_OK);
            EXPECT_EQ(wave.GetChunkSize(), 8u);
        } else {
            // A failed header leaves no format behind.
            EXPECT_EQ(wave.GetFormat(), nullptr);
        }
    }
    // The extra bytes' contents are checked apart from the loop, on a file with an empty data
    // chunk.
    const Bytes extra{0x12, 0x34};
    CRiffWaveIO wave;
    wave.OpenForReading(WriteFile("x.wav", RiffWave({Chunk("fmt ", extraFmt), Chunk("data", {})})));
    ASSERT_EQ(wave.ReadHeader(), S_OK);
    EXPECT_EQ(wave.GetFormat()->formatTag, 0x11);
    EXPECT_EQ(wave.GetFormat()->extra, extra);
}

TEST_F(RiffWaveIOTest, HeaderMustBeRiffWave)
{
    // In order: the wrong RIFF id, the wrong form type, no "fmt " chunk before "data", and an
    // empty file.
    for (const Bytes& file : {Chunk("RIFX", Bytes{'W', 'A', 'V', 'E'}), Chunk("RIFF", Bytes{'A', 'V', 'I', ' '}),
                              RiffWave({Chunk("data", Bytes(4, 0))}), Bytes{}}) {
        CRiffWaveIO wave;
        wave.OpenForReading(WriteFile("h.wav", file));
        EXPECT_EQ(wave.ReadHeader(), E_FAIL);
        EXPECT_EQ(wave.GetFormat(), nullptr);
    }
}

TEST_F(RiffWaveIOTest, ReadsDataInBlocksOf512KiB)
{
    const Bytes data = Pattern(1 << 20, 3);
    // Pieces of 70000 do not line up with 512 KiB, so the read blocks cut across writes.
    const QString path = WriteWave("big.wav", data, 70000);

    CRiffWaveIO wave;
    wave.OpenForReading(path);
    ASSERT_EQ(wave.ReadHeader(), S_OK);
    ASSERT_EQ(wave.SeekToData(), S_OK);
    ASSERT_EQ(wave.GetChunkSize(), 1u << 20);
    // After this, GetChunkSize counts down as blocks are read, while GetDataSize keeps the whole
    // size.
    wave.SetDataSize(wave.GetChunkSize());

    // One guard byte after the block shows that a read stops at 512 KiB.
    Bytes block(CRiffWaveIO::kReadBlockBytes + 1, 0x5A);
    ASSERT_EQ(wave.ReadData(block.data()), S_OK);
    EXPECT_EQ(block.back(), 0x5A);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 524288, block.begin()));
    // Half of the 1 MiB remains.
    EXPECT_EQ(wave.GetChunkSize(), 524288u);

    ASSERT_EQ(wave.ReadData(block.data()), S_OK);
    EXPECT_TRUE(std::equal(data.begin() + 524288, data.end(), block.begin()));
    EXPECT_EQ(wave.GetChunkSize(), 0u);
    EXPECT_EQ(wave.GetDataSize(), 1u << 20);
    EXPECT_EQ(wave.Finish(), S_OK);
    // Finish on a reader drops the format.
    EXPECT_EQ(wave.GetFormat(), nullptr);
    EXPECT_EQ(wave.Finish(), S_OK);  // nothing left to close
}

TEST_F(RiffWaveIOTest, SkipsOtherChunksBeforeData)
{
    const Bytes data = Pattern(12, 9);
    const QString path = WriteFile(
        "list.wav", RiffWave({Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'}), Chunk("fmt ", PcmFmt()),
                              Chunk("junk", Bytes(3, 1)), Chunk("LIST", Bytes(5, 2)), Chunk("data", data)}));
    CRiffWaveIO wave;
    wave.OpenForReading(path);
    ASSERT_EQ(wave.ReadHeader(), S_OK);
    ASSERT_EQ(wave.SeekToData(), S_OK);
    ASSERT_EQ(wave.GetChunkSize(), 12u);
    Bytes block(CRiffWaveIO::kReadBlockBytes);
    ASSERT_EQ(wave.ReadData(block.data()), S_OK);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin()));
}

TEST_F(RiffWaveIOTest, StepsWithoutAFile)
{
    Bytes block(CRiffWaveIO::kReadBlockBytes);
    uint32_t written = 7;
    {
        CRiffWaveIO wave;
        // A reader that failed to open fails ReadHeader and reports the later steps as not
        // initialized, but its Finish returns S_OK.
        wave.OpenForReading(Path("missing.wav"));
        EXPECT_FALSE(wave.IsOpen());
        EXPECT_EQ(wave.ReadHeader(), E_FAIL);
        EXPECT_EQ(wave.SeekToData(), CO_E_NOTINITIALIZED);
        EXPECT_EQ(wave.ReadData(block.data()), CO_E_NOTINITIALIZED);
        EXPECT_EQ(wave.Finish(), S_OK);
    }
    {
        CRiffWaveIO wave;
        // A writer that failed to open differs: its Finish reports CO_E_NOTINITIALIZED.
        wave.OpenForWriting(Path("no/such/folder/out.wav"));
        EXPECT_FALSE(wave.IsOpen());
        EXPECT_EQ(wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16)), E_FAIL);
        EXPECT_EQ(wave.SeekToData(), CO_E_NOTINITIALIZED);
        EXPECT_EQ(wave.WriteData(4, block.data(), &written), CO_E_NOTINITIALIZED);
        EXPECT_EQ(wave.Finish(), CO_E_NOTINITIALIZED);
    }
    {
        CRiffWaveIO wave;
        wave.OpenForWriting(Path("out.wav"));
        ASSERT_EQ(wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16)), S_OK);
        ASSERT_EQ(wave.SeekToData(), S_OK);
        EXPECT_EQ(wave.WriteData(4, nullptr, &written), E_INVALIDARG);
        EXPECT_EQ(wave.WriteData(4, block.data(), nullptr), E_INVALIDARG);
        EXPECT_EQ(wave.Finish(), S_OK);
        // A second Finish on a writer reports CO_E_NOTINITIALIZED, whereas a reader's second
        // Finish returns S_OK.
        EXPECT_EQ(wave.Finish(), CO_E_NOTINITIALIZED);
    }
    {
        CRiffWaveIO wave;
        wave.OpenForReading(Path("out.wav"));
        ASSERT_EQ(wave.ReadHeader(), S_OK);
        ASSERT_EQ(wave.SeekToData(), S_OK);
        EXPECT_EQ(wave.ReadData(nullptr), E_INVALIDARG);
    }
}

// The steps of reading a whole file, as a sample loader runs them.
struct ReadOutcome {
    // A field stays S_OK when ReadWhole returns before its step.
    HRESULT header = S_OK, seek = S_OK, data = S_OK;
};

// Stops at the first failing step. `block` must hold kReadBlockBytes, the most one ReadData call
// writes.
ReadOutcome ReadWhole(const QString& path, Bytes& block)
{
    ReadOutcome r;
    CRiffWaveIO wave;
    wave.OpenForReading(path);
    if ((r.header = wave.ReadHeader()) != S_OK)
        return r;
    if ((r.seek = wave.SeekToData()) != S_OK)
        return r;
    // Reads until the data chunk is used up or a read fails.
    while (wave.GetChunkSize() > 0 && r.data == S_OK)
        r.data = wave.ReadData(block.data());
    return r;
}

TEST_F(RiffWaveIOTest, TruncatedFileFailsAtTheStepThatMeetsTheEnd)
{
    const Bytes whole = ReadFile(WriteWave("whole.wav", Pattern(200, 4)));
    Bytes block(CRiffWaveIO::kReadBlockBytes);
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // Every prefix of the 256-byte file (56 header bytes + 200 data bytes), from empty to one
        // byte short.
        const QString path = WriteFile("cut.wav", Bytes(whole.begin(), whole.begin() + long(length)));
        const ReadOutcome r = ReadWhole(path, block);
        // Header and "fmt " end at 36, "fact" and the "data" header at 56.
        const HRESULT header = length < 36 ? E_FAIL : S_OK;
        // Below 36 the seek is never tried. At length 40 the header reads but the seek fails; at
        // 100 the data chunk promises 200 bytes and only 44 are there, so the read fails.
        const HRESULT seek = length < 36 ? S_OK : length < 56 ? E_FAIL : S_OK;
        const HRESULT data = length < 56 ? S_OK : E_FAIL;
        EXPECT_EQ(r.header, header);
        EXPECT_EQ(r.seek, seek);
        EXPECT_EQ(r.data, data);
    }
    const ReadOutcome full = ReadWhole(Path("whole.wav"), block);
    EXPECT_EQ(full.data, S_OK);
}

// Random and damaged files: any status will do, but only the ones a step may
// give, and (under the sanitizers) no access outside the buffers.
TEST_F(RiffWaveIOTest, GarbageNeverCrashes)
{
    const Bytes whole = ReadFile(WriteWave("whole.wav", Pattern(3000, 5)));
    Bytes block(CRiffWaveIO::kReadBlockBytes);
    std::mt19937 gen(1234);
    for (int i = 0; i < 2000; ++i) {
        Bytes file;
        // One file in three is random bytes of 0 to 199; the others are damaged copies of a good
        // file.
        if (i % 3 == 0) {
            file = Pattern(gen() % 200, gen());
        } else {
            file = whole;
            for (int k = 1 + int(gen() % 4); k > 0; --k)
                file[gen() % 60] = uint8_t(gen());  // damage the headers
            if (i % 3 == 2)
                file.resize(gen() % file.size());
        }
        const ReadOutcome r = ReadWhole(WriteFile("g.wav", file), block);
        for (HRESULT s : {r.header, r.seek, r.data})
            ASSERT_TRUE(s == S_OK || s == E_FAIL) << i;
    }
}

}  // namespace
