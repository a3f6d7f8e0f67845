#pragma once
// The sample format of a sound buffer: linear PCM, 8-bit unsigned or 16-bit
// signed little-endian values, one or two interleaved channels.

#include <cstdint>

struct SoundFormat {
    static constexpr uint16_t kPcmTag = 1;
    static constexpr uint32_t kMinRate = 100;     // samples per second a buffer accepts
    static constexpr uint32_t kMaxRate = 200000;

    uint16_t formatTag = kPcmTag;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    // A PCM format with the derived block align and byte rate.
    static constexpr SoundFormat Pcm(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample)
    {
        SoundFormat format;
        format.channels = channels;
        format.samplesPerSec = samplesPerSec;
        format.bitsPerSample = bitsPerSample;
        format.blockAlign = uint16_t(channels * (bitsPerSample / 8));
        format.avgBytesPerSec = format.blockAlign * samplesPerSec;
        return format;
    }

    // PCM with 1 or 2 channels of 8 or 16 bits at a rate a device can play,
    // and a block align and byte rate that agree with them.
    constexpr bool IsPlayable() const
    {
        return formatTag == kPcmTag && (channels == 1 || channels == 2) &&
               (bitsPerSample == 8 || bitsPerSample == 16) && samplesPerSec >= kMinRate &&
               samplesPerSec <= kMaxRate && blockAlign == channels * (bitsPerSample / 8) &&
               avgBytesPerSec == uint32_t(blockAlign) * samplesPerSec;
    }
};
