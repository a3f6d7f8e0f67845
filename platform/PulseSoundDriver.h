#pragma once
// Sound through the system's sound server with the PulseAudio client library
// (PipeWire serves the same clients). A buffer plays as a stream that keeps
// a quarter of a second of sound queued in the server, so that a busy
// machine which holds the program back for a while does not break the
// sound; at Play and Stop the stream rewrites its queue from a few
// milliseconds after the sound heard, so that neither waits for the queue.
// The server's own clock tells how much has been heard. While the buffer is
// stopped and silent the buffer has no stream, so that the device can rest.

#include "platform/SoundDriver.h"

#include <cstdint>

class PulseSoundDriver : public SoundDriver {
public:
    // Sound kept in the server's queue, and how far after the sound heard
    // the queue may still be rewritten.
    static constexpr uint32_t kQueueMs = 250;
    static constexpr uint32_t kRewriteAfterMs = 30;

    // Connects to the sound server; SOUND_E_NO_DEVICE when none answers.
    HRESULT CreateDevice(std::unique_ptr<SoundDevice>& device) override;
};
