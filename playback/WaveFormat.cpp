/*
 * Converts a WaveFormat to and from the little-endian bytes of a WAVE format record. Pcm derives
 * the block align and byte rate, FromPcmPart and PcmPart read and write the 16-byte PCM part at
 * fixed field offsets, and Record adds the extra byte count and the extra bytes after that part.
 */
#include "playback/WaveFormat.h"

#include <QtEndian>

namespace {

uint16_t Get16(const uint8_t* p) { return qFromLittleEndian<uint16_t>(p); }
uint32_t Get32(const uint8_t* p) { return qFromLittleEndian<uint32_t>(p); }
void Put16(uint8_t* p, uint16_t v) { qToLittleEndian(v, p); }
void Put32(uint8_t* p, uint32_t v) { qToLittleEndian(v, p); }

}  // namespace

WaveFormat WaveFormat::Pcm(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample)
{
    WaveFormat f;
    f.formatTag = kPcmTag;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    // Bits round up to whole bytes. For example, 16 bits give 2 bytes, so two channels make a
    // block align of 4, and at 44100 samples per second that is 176400 bytes per second.
    f.blockAlign = uint16_t(channels * ((bitsPerSample + 7) / 8));
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    return f;
}

WaveFormat WaveFormat::FromPcmPart(const std::array<uint8_t, kPcmPartBytes>& bytes)
{
    WaveFormat f;
    f.formatTag = Get16(&bytes[0]);
    f.channels = Get16(&bytes[2]);
    f.samplesPerSec = Get32(&bytes[4]);
    f.avgBytesPerSec = Get32(&bytes[8]);
    f.blockAlign = Get16(&bytes[12]);
    f.bitsPerSample = Get16(&bytes[14]);
    return f;
}

std::array<uint8_t, WaveFormat::kPcmPartBytes> WaveFormat::PcmPart() const
{
    std::array<uint8_t, kPcmPartBytes> bytes{};
    Put16(&bytes[0], formatTag);
    Put16(&bytes[2], channels);
    Put32(&bytes[4], samplesPerSec);
    Put32(&bytes[8], avgBytesPerSec);
    Put16(&bytes[12], blockAlign);
    Put16(&bytes[14], bitsPerSample);
    return bytes;
}

std::vector<uint8_t> WaveFormat::Record() const
{
    const auto pcm = PcmPart();
    std::vector<uint8_t> bytes(pcm.begin(), pcm.end());
    // Grows the 16 bytes to 18 so the count lands at offset 16. Both the count and the insert use
    // ExtraSize(), so extra bytes past 65535 are left out in step with the count.
    bytes.resize(kRecordHeaderBytes);
    Put16(&bytes[kPcmPartBytes], ExtraSize());
    bytes.insert(bytes.end(), extra.begin(), extra.begin() + ExtraSize());
    return bytes;
}
