#include "platform/PulseSoundDriver.h"

#include "platform/HeardEstimate.h"
#include "platform/SoundDevice.h"
#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// How long the server may take to answer a connection or a new stream.
constexpr auto kAnswerTime = std::chrono::seconds(5);
// The client thread feeds the server's queue: above normal where allowed,
// like the refill thread.
constexpr int kPriorityRaise = 5;

// Holds the client thread's lock for a scope.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~Locked() { pa_threaded_mainloop_unlock(m_loop); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// Waits with the lock held (given back while waiting) until `done` holds,
// for at most kAnswerTime; answers whether it holds.
template <class Done> bool WaitUntil(pa_threaded_mainloop* loop, Done done)
{
    const auto limit = Clock::now() + kAnswerTime;
    while (!done()) {
        if (Clock::now() > limit)
            return false;
        pa_threaded_mainloop_unlock(loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pa_threaded_mainloop_lock(loop);
    }
    return true;
}

// One connection to the sound server: the client library's thread and a
// context on it. It is lost for good when the server goes away.
class Connection {
public:
    Connection() = default;
    ~Connection()
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_threaded_mainloop_free(m_loop);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open()
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return false;
        pa_proplist* properties = pa_proplist_new();
        QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
        if (name.isEmpty())
            name = QStringLiteral("TalvaskerrPro");
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, qPrintable(name));
        m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), qPrintable(name), properties);
        pa_proplist_free(properties);
        if (!m_context)
            return false;
        pa_context_set_state_callback(m_context, &Connection::OnState, this);
        // Never start a server of our own: only one that runs is used.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        if (pa_threaded_mainloop_start(m_loop) < 0)
            return false;
        Locked lock(m_loop);
        const bool answered = WaitUntil(m_loop, [this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        if (answered && pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return true;
        qWarning("Sound: no sound server: %s", pa_strerror(pa_context_errno(m_context)));
        return false;
    }

    pa_threaded_mainloop* Loop() const { return m_loop; }
    pa_context* Context() const { return m_context; }
    bool IsLost() const { return m_bLost; }
    // Called on the client thread whenever it feeds a stream.
    void RaiseClientThread()
    {
        if (!m_bRaised.exchange(true))
            ThreadPriority::RaiseCurrent(kPriorityRaise);
    }

private:
    static void OnState(pa_context* context, void* self)
    {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            static_cast<Connection*>(self)->m_bLost = true;
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<bool> m_bLost{false};
    std::atomic<bool> m_bRaised{false};
};

// A buffer's stream. The client thread keeps the server's queue at its
// length by itself, every few milliseconds, from the server's clock of the
// sound heard; every write goes to its place in the stream, so a rewrite
// after Play or Stop is a write at an earlier place.
//
// The stream's bytes are the buffer's shifted by an offset. Where the
// server ran dry (this program was held up) it played silence past what it
// was given: the offset grows by that silence, so that the rest of the
// sound is written where the server is and the sound heard keeps its place.
// While the buffer is stopped and its last sound has been heard, there is no
// stream, so that the sound device can rest; the next Play opens a new one.
class PulseOutput : public SoundOutput {
public:
    PulseOutput(std::shared_ptr<Connection> connection, SoundBuffer& buffer)
        : m_connection(std::move(connection)), m_buffer(buffer),
          m_heard(buffer.Format().avgBytesPerSec, buffer.Format().blockAlign)
    {
        const SoundFormat& format = buffer.Format();
        m_spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        m_spec.rate = format.samplesPerSec;
        m_spec.channels = uint8_t(format.channels);
        m_nBytesPerSecond = format.avgBytesPerSec;
        m_nBlock = format.blockAlign;
    }
    ~PulseOutput() override
    {
        Locked lock(m_connection->Loop());
        if (m_timer)
            pa_threaded_mainloop_get_api(m_connection->Loop())->time_free(m_timer);
        CloseStream();
    }

    HRESULT Open()
    {
        Locked lock(m_connection->Loop());
        return OpenStream();
    }
    // With the client thread's lock held, on another thread: a new stream,
    // corked, whose first byte is the buffer's next.
    HRESULT OpenStream()
    {
        m_stream = pa_stream_new(m_connection->Context(), "Tune", &m_spec, nullptr);
        if (!m_stream)
            return SOUND_E_NO_DEVICE;
        pa_stream_set_state_callback(m_stream, &PulseOutput::OnState, this);
        pa_stream_set_write_callback(m_stream, &PulseOutput::OnWrite, this);
        m_nWrittenEnd = 0;
        // Asked without m_clock: the buffer asks this output under its own lock.
        const uint64_t first = m_buffer.GetDeliveredBytes();
        {
            std::lock_guard clock(m_clock);
            m_heard = HeardEstimate(m_nBytesPerSecond, m_nBlock);
            m_nOffset = -int64_t(first);
        }
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = Bytes(PulseSoundDriver::kQueueMs);
        attributes.prebuf = 0;  // plays at once, and goes on after running dry
        attributes.minreq = Bytes(kTickMs);
        attributes.fragsize = uint32_t(-1);
        // Corked until its first sound is written, so that it starts with it.
        const auto flags =
            pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_CORKED);
        if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
            return SOUND_E_NO_DEVICE;
        const bool answered = WaitUntil(m_connection->Loop(), [this] {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
        return answered && pa_stream_get_state(m_stream) == PA_STREAM_READY ? S_OK : SOUND_E_NO_DEVICE;
    }
    void CloseStream()
    {
        if (!m_stream)
            return;
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    // The buffer has taken this output: the stream is fed from now on.
    void Start()
    {
        Locked lock(m_connection->Loop());
        m_bStarted = true;
        m_timer = pa_context_rttime_new(m_connection->Context(), pa_rtclock_now() + kTickMs * PA_USEC_PER_MSEC,
                                        &PulseOutput::OnTick, this);
        Feed();
    }

    uint64_t HeardBytes(uint64_t delivered) const override { return std::min(Heard(), delivered); }
    uint64_t ReplaceableFrom(uint64_t delivered) const override
    {
        std::lock_guard clock(m_clock);
        if (!m_heard.Known())
            return delivered;  // where the sound is, is not known yet
        const uint64_t from = HeardLocked() + Bytes(PulseSoundDriver::kRewriteAfterMs);
        return std::min(from - from % m_nBlock, delivered);
    }
    void Replace() override
    {
        Locked lock(m_connection->Loop());
        if (m_bStarted && !IsLost())
            Feed();
    }
    bool IsLost() const override { return m_bFailed || m_connection->IsLost(); }

private:
    static constexpr uint32_t kTickMs = 10;

    uint32_t Bytes(uint32_t ms) const
    {
        const uint64_t bytes = uint64_t(m_nBytesPerSecond) * ms / 1000;
        return uint32_t(bytes - bytes % m_nBlock);
    }

    static void OnState(pa_stream* stream, void* self)
    {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            static_cast<PulseOutput*>(self)->m_bFailed = true;
    }
    static void OnWrite(pa_stream*, size_t, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (output->m_bStarted)
            output->Feed();
    }
    static void OnTick(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        output->m_connection->RaiseClientThread();
        output->Feed();
        // A resting output needs no ticks until Play wakes it.
        if (output->m_stream)
            pa_context_rttime_restart(output->m_connection->Context(), event,
                                      pa_rtclock_now() + kTickMs * PA_USEC_PER_MSEC);
    }

    // With the client thread's lock held: the queue filled to its length
    // after the sound heard, and at least up to what was written before,
    // from the buffer's next byte; or the stream closed to rest, or opened
    // again to play.
    void Feed()
    {
        if (m_bFailed)
            return;
        uint64_t silentFrom = 0;
        const bool atRest = m_buffer.IsAtRest(silentFrom);
        if (!m_stream) {
            // Only a Play, on another thread, opens the stream again.
            if (atRest || pa_threaded_mainloop_in_thread(m_connection->Loop()))
                return;
            if (FAILED(OpenStream())) {
                m_bFailed = true;
                return;
            }
            pa_context_rttime_restart(m_connection->Context(), m_timer, pa_rtclock_now() + kTickMs * PA_USEC_PER_MSEC);
        }
        pa_usec_t played = 0;
        if (pa_stream_get_time(m_stream, &played) == 0) {
            const uint64_t heard = pa_usec_to_bytes(played, &m_spec) / m_nBlock * m_nBlock;
            std::lock_guard clock(m_clock);
            if (m_heard.Known() && heard > m_nWrittenEnd) {
                // Ran dry: the rest is heard from a little after where the
                // server is now.
                const uint64_t resume = heard + Bytes(PulseSoundDriver::kRewriteAfterMs);
                m_nOffset += int64_t(resume - m_nWrittenEnd);
                m_nWrittenEnd = resume;
            }
            m_heard.Mark(int64_t(heard), Clock::now());
        }
        if (atRest && Heard() >= silentFrom) {
            Rest();
            return;
        }
        const int64_t offset = Offset();
        const uint64_t written = uint64_t(std::max<int64_t>(0, int64_t(m_nWrittenEnd.load()) - offset));
        const uint64_t end = std::max<uint64_t>(written, Heard() + Bytes(PulseSoundDriver::kQueueMs));
        const uint64_t from = m_buffer.ConsumeTo(m_data, end);
        if (!m_data.empty()) {
            pa_stream_write(m_stream, m_data.data(), m_data.size(), nullptr, int64_t(from) + offset,
                            PA_SEEK_ABSOLUTE);
            m_nWrittenEnd = std::max<uint64_t>(m_nWrittenEnd, uint64_t(int64_t(from) + offset) + m_data.size());
        }
        if (pa_stream_is_corked(m_stream) == 1 && m_nWrittenEnd > 0) {
            if (pa_operation* uncork = pa_stream_cork(m_stream, 0, nullptr, nullptr))
                pa_operation_unref(uncork);
        }
    }

    // With the client thread's lock held: the stream goes; what was heard
    // stays heard.
    void Rest()
    {
        CloseStream();
        std::lock_guard clock(m_clock);
        m_heard.Hold(Clock::now());
    }

    // The buffer's bytes heard by now, from the server's clock at the last
    // feed and the time since; never back, never past what was written.
    uint64_t Heard() const
    {
        std::lock_guard clock(m_clock);
        return HeardLocked();
    }
    uint64_t HeardLocked() const
    {
        const int64_t heard = int64_t(m_heard.At(Clock::now(), m_nWrittenEnd)) - m_nOffset;
        return uint64_t(std::max<int64_t>(0, heard));
    }
    int64_t Offset() const
    {
        std::lock_guard clock(m_clock);
        return m_nOffset;
    }

    std::shared_ptr<Connection> m_connection;
    SoundBuffer& m_buffer;
    pa_sample_spec m_spec{};
    uint32_t m_nBytesPerSecond = 0;
    uint32_t m_nBlock = 1;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timer = nullptr;
    bool m_bStarted = false;  // under the client thread's lock
    std::atomic<bool> m_bFailed{false};
    std::atomic<uint64_t> m_nWrittenEnd{0};  // in the stream's bytes
    std::vector<uint8_t> m_data;
    mutable std::mutex m_clock;
    HeardEstimate m_heard;  // under m_clock, in the stream's bytes
    int64_t m_nOffset = 0;  // under m_clock: a stream byte less the buffer's byte
};

class PulseDevice : public SoundDevice {
public:
    explicit PulseDevice(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

protected:
    HRESULT AttachOutput(SoundBuffer& buffer) override
    {
        if (m_connection->IsLost())
            return SOUND_E_NO_DEVICE;
        auto output = std::make_unique<PulseOutput>(m_connection, buffer);
        const HRESULT status = output->Open();
        if (FAILED(status))
            return status;
        PulseOutput* started = output.get();
        buffer.AttachOutput(std::move(output));
        started->Start();
        return S_OK;
    }

private:
    std::shared_ptr<Connection> m_connection;
};

}  // namespace

HRESULT PulseSoundDriver::CreateDevice(std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    auto connection = std::make_shared<Connection>();
    if (!connection->Open())
        return SOUND_E_NO_DEVICE;
    device = std::make_unique<PulseDevice>(std::move(connection));
    return S_OK;
}
