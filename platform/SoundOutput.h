#pragma once
// The device side of a sound buffer: whatever takes sound out of the buffer's
// ring (an audio device's callback, or a test driving it by hand) while it is
// attached. Its destructor detaches it: once that returns, it no longer calls
// into the buffer.

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
};
