#pragma once
// The audio output: streams the tune player's mix to the default playback
// device through one looping sound buffer of a second, refilled by a worker
// thread each time the buffer signals that the sound heard has passed one
// eighth of it. The device may hold up to a quarter of a second of it on its
// way; the rest is the refill thread's slack, so a machine busy enough to
// hold that thread back for half a second still plays the tune unbroken.
//
// States: stopped (buffer not playing), playing (buffer looping, refills
// running), paused (buffer stopped with the paused flag set). Play moves
// stopped to playing with a whole refill and paused to playing without one;
// the main frame stops and pauses the buffer itself; the end of the tune
// moves playing to stopped through the refill thread's drain. When the
// device has gone (its sound server ended), the next Play opens the default
// device again, or tells the user that it cannot.
//
// The play position is the sound heard: the buffer counts what its device
// has played, so pauses, and silence the device put in when it ran dry, do
// not move it.
//
// Threads: the refill thread fills from the buffer's events; the UI thread
// fills the whole buffer in Play. The busy flag keeps two fills apart; the
// player's own lock guards the mixing inside each fill.

#include "platform/AutoResetEvent.h"
#include "platform/SoundBuffer.h"
#include "platform/SoundDevice.h"
#include "platform/Status.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CTunePlayer;

class CAudioEngine {
public:
    static constexpr uint32_t kNotifyCount = 8;
    static constexpr uint32_t kBufferMs = 1000;

    // Opens the default device, makes the buffer and starts the refill
    // thread. A device that cannot be opened is reported to the user; any
    // later failure leaves the output uninitialised without a message.
    explicit CAudioEngine(CTunePlayer* player);
    ~CAudioEngine();
    CAudioEngine(const CAudioEngine&) = delete;
    CAudioEngine& operator=(const CAudioEngine&) = delete;

    // Starts the tune from its beginning, or resumes after a pause. A lost
    // device is opened again first; when that fails the user is told why
    // and nothing plays (the status says why).
    HRESULT Play();
    // Milliseconds of the play's sound heard since Play started it.
    double GetPlayedMs() const;

    HRESULT CreateStreamBuffer();
    // Fills the whole buffer, or the part from the write cursor to the play
    // cursor. E_FAIL at once, changing nothing, while another fill is under
    // way (skipped set); otherwise the player's status (E_FAIL once the tune
    // has ended) or the buffer's.
    HRESULT FillBuffer(bool whole, bool* skipped = nullptr);
    static int ThreadProc(CAudioEngine* engine);

    // Used by the main frame.
    SoundBuffer* GetBuffer() const { return m_pBuffer.get(); }
    bool IsInitialised() const { return m_bInitialised; }
    bool IsRunning() const { return m_bRunning; }
    bool IsPaused() const { return m_bPaused; }
    void SetPaused(bool paused) { m_bPaused = paused; }
    uint32_t GetBufferSize() const { return m_nBufferSize; }
    uint32_t GetChannels() const { return m_nChannels; }
    uint32_t GetWriteCursor() const { return m_nWriteCursor; }
    // A fill is under way.
    bool IsFilling() const { return m_nBusy.load() != 0; }
    // The refills the thread has done, each counted once it is complete (the
    // last of a drain with the end of the play).
    uint64_t GetRefillCount() const { return m_nRefills; }
    // The niceness steps the refill thread gained over normal priority (as
    // many as the system allows of kPriorityRaise); -1 until it has begun.
    int GetRefillPriorityGain() const { return m_nPriorityGain; }
    static constexpr int kPriorityRaise = 5;

private:
    // Makes the buffer on the device and sets its notifications.
    HRESULT OpenDevice();
    static void ReportFailure(HRESULT status);
    HRESULT FillRegion(bool whole);
    // The end of a drained play: the buffer and the player stop, unless the
    // output is going or a newer play has started meanwhile.
    void EndPlay(uint64_t play);

    std::unique_ptr<SoundDevice> m_pDevice;
    bool m_bInitialised = false;
    std::atomic<bool> m_bRunning{true};
    std::atomic<bool> m_bPaused{false};
    CTunePlayer* m_pPlayer;  // not owned
    std::unique_ptr<SoundBuffer> m_pBuffer;
    uint32_t m_nBufferSize = 0;
    std::shared_ptr<AutoResetEvent> m_pEvent;
    std::atomic<uint32_t> m_nWriteCursor{0};  // changed only by the holder of busy
    std::atomic<int32_t> m_nBusy{0};
    std::thread m_thread;
    uint32_t m_nChannels = 0;
    // Counts the plays started; a drain that sees it change leaves the new
    // play alone. Play and the drain's final stop hold the mutex.
    std::atomic<uint64_t> m_nPlayCount{0};
    std::atomic<uint64_t> m_nRefills{0};
    std::atomic<int> m_nPriorityGain{-1};
    std::mutex m_playMutex;
    uint64_t m_nPlayStart = 0;  // the buffer's sound taken before the play began
};
