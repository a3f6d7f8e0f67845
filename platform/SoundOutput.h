#pragma once
// The device side of a sound buffer: whatever takes sound out of the buffer's
// ring (an audio device's callback, or a test driving it by hand) while it is
// attached. Its destructor detaches it: once that returns, it no longer calls
// into the buffer.
//
// A device may hold sound it has taken before it is heard (a sound server
// keeps a queue). The positions below count the bytes the output has taken
// through SoundBuffer::Consume since it was attached. They are asked with
// the buffer's mutex held, so they must not wait for the output's own thread.

#include <cstdint>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Of the `delivered` bytes taken so far, how many the listener has heard
    // by now. By default everything taken is heard at once.
    virtual uint64_t HeardBytes(uint64_t delivered) const { return delivered; }
    // The first of the `delivered` bytes that the device can still give back
    // and take again (SoundBuffer::Consume then starts there once more). By
    // default nothing taken can be given back.
    virtual uint64_t ReplaceableFrom(uint64_t delivered) const { return delivered; }
    // The buffer has taken back what the output delivered from some point
    // on: take it again now, without the buffer's mutex held by the caller.
    virtual void Replace() {}
    // The device has gone (its sound server ended, the card was removed): it
    // takes no more sound, and a new device must be opened.
    virtual bool IsLost() const { return false; }
};
