#pragma once
// The format record of a WAVE file: the 16-byte PCM part (format tag,
// channels, samples per second, average bytes per second, block align, bits
// per sample), then the extra byte count and the extra bytes. In a file all
// values are little-endian.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct WaveFormat {
    static constexpr uint16_t kPcmTag = 1;
    static constexpr size_t kPcmPartBytes = 16;
    static constexpr size_t kRecordHeaderBytes = 18;  // the PCM part and the extra byte count

    uint16_t formatTag = kPcmTag;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> extra;  // the extra bytes; a record holds at most 65535 of them

    // A PCM format with the derived block align and byte rate.
    static WaveFormat Pcm(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);
    static WaveFormat FromPcmPart(const std::array<uint8_t, kPcmPartBytes>& bytes);

    uint16_t ExtraSize() const { return uint16_t(std::min<size_t>(extra.size(), 0xFFFF)); }
    size_t RecordSize() const { return kRecordHeaderBytes + ExtraSize(); }
    std::array<uint8_t, kPcmPartBytes> PcmPart() const;
    std::vector<uint8_t> Record() const;  // RecordSize() bytes
};
