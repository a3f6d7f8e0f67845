// Live play through the real sound output (a benchmark, not a test). A tune
// imported from a BWW file plays through the audio output to the default
// playback device while the device's monitor is recorded; tools/bench runs it
// against a private sound server with a null sink and with every core kept
// busy by other processes. The recording is laid against the tune's offline
// rendering:
//   dropouts          times the sound stopped inside the tune and silence was
//                     put in (the stream ran dry), and how much silence;
//   differing         recorded sound that is not the rendering's;
//   Play -> sound     from the Play call to the first sound heard;
//   Stop -> silence   from the Stop call to the last sound heard;
//   highlight         when each note's highlight began against when the note
//                     was heard.
// Figures only: nothing is judged.
//
// Usage: tvq_bench_play [tune.bww] [plays]
//   tune   default: the corpus's "The Rowan Tree" beside the checkout
//   plays  Play/Stop pairs timed after the whole tune (default 12)
// TVQ_BENCH_STALL_MS=n holds the whole program up for n milliseconds two
// seconds into the tune, as a machine that stops it for a while does.

#include "../benchscore/BenchSupport.h"
#include "FuzzEnvironment.h"

#include "document/TalvaskerrProDoc.h"
#include "platform/Folders.h"
#include "platform/ScriptedUi.h"
#include "platform/SoundBuffer.h"
#include "playback/AudioEngine.h"
#include "playback/PlaySequence.h"
#include "playback/PlayerHook.h"
#include "playback/TunePlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameRate = 44100.0;

const Clock::time_point g_start = Clock::now();

// Seconds since the bench started.
double Now()
{
    return std::chrono::duration<double>(Clock::now() - g_start).count();
}

// A stereo frame as one value, so that frames compare whole.
using Frame = uint32_t;

// The monitor of the default sink, recorded on a thread of its own, with
// the time each piece arrived.
class MonitorRecorder {
public:
    bool Start()
    {
        m_thread = std::thread([this] { Run(); });
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_bStarted || m_bFailed; }) &&
               m_bStarted;
    }
    // Waits until recorded sound has come in: the recorder is connected.
    bool WaitForSound()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_frames.empty(); });
    }
    void Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    ~MonitorRecorder() { Stop(); }

    // The frames recorded so far.
    size_t FrameCount()
    {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }
    std::vector<Frame> Frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    // When frame k was heard: the pieces arrive late by varying amounts, so
    // the earliest arrival against the frames before it marks the clock.
    double TimeOfFrame(size_t k)
    {
        std::lock_guard lock(m_mutex);
        double offset = 1e300;
        for (const auto& [frames, time] : m_arrivals)
            offset = std::min(offset, time - double(frames) / kFrameRate);
        return offset + double(k) / kFrameRate;
    }
    // The first frame heard at or after a time.
    size_t FrameAt(double time)
    {
        const double zero = TimeOfFrame(0);
        return size_t(std::max(0.0, std::ceil((time - zero) * kFrameRate)));
    }

private:
    void Run()
    {
        // The recorder writes into a file that is read as it grows, so that
        // it never waits for this process (which a stall may hold up).
        const QString path =
            QDir::temp().filePath(QStringLiteral("tvq-bench-monitor-%1.raw").arg(QCoreApplication::applicationPid()));
        QProcess parec;
        parec.setStandardOutputFile(path, QIODevice::Truncate);
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                     QStringLiteral("--latency-msec=5")});
        {
            std::lock_guard lock(m_mutex);
            m_bStarted = parec.waitForStarted(30000);
            m_bFailed = !m_bStarted;
        }
        m_changed.notify_all();
        QFile file(path);
        QByteArray pending;
        while (m_bStarted && !m_bStop && parec.state() == QProcess::Running) {
            if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const QByteArray more = file.read(1 << 20);
            if (more.isEmpty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const double time = Now();
            pending += more;
            const qsizetype whole = pending.size() / 4 * 4;
            {
                std::lock_guard lock(m_mutex);
                const size_t old = m_frames.size();
                m_frames.resize(old + size_t(whole / 4));
                std::memcpy(m_frames.data() + old, pending.constData(), size_t(whole));
                m_arrivals.emplace_back(m_frames.size(), time);
            }
            m_changed.notify_all();
            pending.remove(0, whole);
        }
        parec.kill();
        parec.waitForFinished(10000);
        QFile::remove(path);
    }

    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bStarted = false;
    bool m_bFailed = false;
    std::vector<Frame> m_frames;
    std::vector<std::pair<size_t, double>> m_arrivals;  // frames recorded by then, and when
};

// Receives what playback tells the main frame.
class BenchFrame : public PlayerHook {
public:
    void OnNoteHighlight(CNoteEx*, bool) override {}
    void KillPlayTimer() override { ++timerKills; }
    int timerKills = 0;
};

struct Figures {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Median() const
    {
        if (values.empty())
            return 0.0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Max() const { return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()); }
    double Min() const { return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end()); }
};

// The tune's sound as the rendering makes it, frame by frame.
std::vector<Frame> Render(CTunePlayer& player)
{
    std::vector<Frame> frames;
    player.Stop(false);
    std::vector<int16_t> values(CTunePlayer::kRenderValues);
    while (!player.IsEnded()) {
        uint32_t count = uint32_t(values.size());
        player.FillBuffer(values.data(), count);
        const size_t old = frames.size();
        frames.resize(old + count / 2);
        std::memcpy(frames.data() + old, values.data(), size_t(count / 2) * 4);
    }
    player.Stop(true);
    while (!frames.empty() && frames.back() == 0)
        frames.pop_back();
    return frames;
}

bool Playing(CAudioEngine& engine)
{
    uint32_t status = 0;
    engine.GetBuffer()->GetStatus(status);
    return status & SoundBuffer::StatusPlaying;
}

// The main frame's Stop.
void StopPlay(CAudioEngine& engine, CTunePlayer& player)
{
    engine.SetPaused(false);
    engine.GetBuffer()->Stop();
    player.Stop(true);
}

// Lets the posted notices in and waits a little.
void Pause(double seconds)
{
    const double until = Now() + seconds;
    while (Now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The index of the highlighted record of the first part, or -1.
int Highlighted(const CNoteSampleArray& first, int from)
{
    for (int i = std::max(from, 0); i < int(first.size()); ++i)
        if (first[size_t(i)]->m_bHighlighted)
            return i;
    return -1;
}

// Where the recording's frames sit in the rendering. Walking both, equal
// frames go together. A break is a dropout: the device ran dry, put silence
// in and, having lost its place, went on from a later frame of the sound.
struct Alignment {
    static constexpr size_t kNone = SIZE_MAX;
    bool found = false;
    size_t anchor = 0;                // the rendered frame where the walk begins
    std::vector<size_t> recordedOf;   // per rendered frame from the anchor, its recorded frame or kNone
    int dropouts = 0;
    size_t silenceFrames = 0;         // silence put in
    size_t lostFrames = 0;            // rendered frames never heard
    size_t differing = 0;             // recorded frames found nowhere in the rendering
};

// The first rendered frame from `from` (up to `span` on) where `window`
// recorded frames from `at` follow, or kNone.
size_t Find(const std::vector<Frame>& recorded, size_t at, const std::vector<Frame>& rendered, size_t from,
            size_t span)
{
    constexpr size_t kWindow = 64;
    if (at + kWindow > recorded.size())
        return Alignment::kNone;
    const size_t last = std::min(rendered.size(), from + span + kWindow);
    for (size_t f = from; f + kWindow <= last; ++f) {
        if (rendered[f] == recorded[at] &&
            std::equal(recorded.begin() + std::ptrdiff_t(at), recorded.begin() + std::ptrdiff_t(at + kWindow),
                       rendered.begin() + std::ptrdiff_t(f)))
            return f;
    }
    return Alignment::kNone;
}

Alignment Align(const std::vector<Frame>& recorded, const std::vector<Frame>& rendered, size_t searchFrom)
{
    Alignment a;
    // Begin well inside the first note, past any rise at Play: the first
    // recorded frame that is found in the rendering's first second.
    size_t r = searchFrom;
    size_t f = Alignment::kNone;
    for (; r < recorded.size() && r < searchFrom + size_t(kFrameRate); ++r) {
        if (recorded[r] != 0 && (f = Find(recorded, r, rendered, 0, size_t(kFrameRate))) != Alignment::kNone)
            break;
    }
    if (f == Alignment::kNone)
        return a;
    a.found = true;
    a.anchor = f;
    a.recordedOf.assign(rendered.size() - f, Alignment::kNone);
    while (f < rendered.size() && r < recorded.size()) {
        if (recorded[r] == rendered[f]) {
            a.recordedOf[f - a.anchor] = r++;
            ++f;
            continue;
        }
        size_t silence = 0;
        while (r < recorded.size() && recorded[r] == 0) {
            ++r;
            ++silence;
        }
        // Where the sound goes on: soon after, a little before, or nowhere.
        const size_t back = std::min<size_t>(f - a.anchor, 4096);
        const size_t next = Find(recorded, r, rendered, f - back, 2 * size_t(kFrameRate));
        if (next == Alignment::kNone) {
            if (r < recorded.size()) {
                ++a.differing;
                ++r;
            }
            continue;
        }
        ++a.dropouts;
        a.silenceFrames += silence;
        if (next > f)
            a.lostFrames += next - f;
        f = next;
    }
    // What the recording never reached (a play cut short) is lost too.
    a.lostFrames += rendered.size() - std::min(f, rendered.size());
    return a;
}

// The last sounding frame at or after `from`, or `from` when none sounds.
size_t LastSound(const std::vector<Frame>& frames, size_t from)
{
    for (size_t k = frames.size(); k > from; --k)
        if (frames[k - 1] != 0)
            return k - 1;
    return from;
}

// The first sounding frame at or after `from`, or the end.
size_t FirstSound(const std::vector<Frame>& frames, size_t from)
{
    for (size_t k = from; k < frames.size(); ++k)
        if (frames[k] != 0)
            return k;
    return frames.size();
}

QString CorpusTune()
{
    const QString corpus = BenchSupport::CorpusDir();
    return corpus.isEmpty() ? corpus : corpus + QStringLiteral("/bagpipewriter__the_rowan_tree.bww");
}

}  // namespace

int main(int argc, char** argv)
{
    FuzzEnvironment::Init();
    BenchSupport::InstallSamples();
    ScriptedUi ui;
    Ui::Scoped uiScope{ui};
    BenchFrame frame;
    Hooks::SetPlayer(&frame);

    const QString tune = argc > 1 ? QString::fromLocal8Bit(argv[1]) : CorpusTune();
    const int plays = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    if (tune.isEmpty() || !QFileInfo(tune).isFile()) {
        std::fprintf(stderr, "tvq_bench_play: no tune to play (give a BWW file)\n");
        return 1;
    }

    // A new A4 score that the tune is imported into, as the Import command
    // does with the view showing its first page.
    auto doc = BenchSupport::NewScore();
    {
        BenchSupport::FirstPageView view;
        view.page = doc->GetPages().front();
        view.document = doc.get();
        ActiveViewScope active(&view);
        doc->ImportBwwFile(tune);
    }
    CTunePlayer player;
    if (!player.IsLoaded()) {
        std::fprintf(stderr, "tvq_bench_play: the samples do not load\n");
        return 1;
    }
    CPlaySequence sequence(doc.get());
    player.SetPlaySequence(&sequence, nullptr);
    player.SetPart(-1);
    player.SetTempo(uint32_t(std::max<int32_t>(doc->m_nTempo, 1)));
    const std::vector<Frame> rendered = Render(player);
    const double tuneSeconds = double(rendered.size()) / kFrameRate;

    MonitorRecorder recorder;
    if (!recorder.Start() || !recorder.WaitForSound()) {
        std::fprintf(stderr, "tvq_bench_play: the sink's monitor cannot be recorded (parec, a sound server)\n");
        return 1;
    }
    CAudioEngine engine(&player);
    if (!engine.IsInitialised()) {
        std::fprintf(stderr, "tvq_bench_play: no playback device\n");
        return 1;
    }
    Pause(1.0);  // the device settles

    // The whole tune, with the main frame's play-position timer.
    const CNoteSampleArray& first = sequence.GetPlayingArray(0);
    const int interval = std::max(1, int(double(player.GetTickRate()) / 1000.0 * 20.0));
    std::vector<std::pair<int, double>> highlights;  // record index, when its highlight began
    const size_t before = recorder.FrameCount();
    const double played = Now();
    engine.Play();
    if (const int stall = qEnvironmentVariableIntValue("TVQ_BENCH_STALL_MS"); stall > 0) {
        const qint64 pid = QCoreApplication::applicationPid();
        QProcess::startDetached(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("sleep 2; kill -STOP %1; sleep %2; kill -CONT %1")
                                                           .arg(pid)
                                                           .arg(double(stall) / 1000.0)});
    }
    int shown = -1;
    while (Playing(engine) && Now() < played + tuneSeconds + 30.0) {
        player.UpdatePosition(engine.GetPlayedMs());
        const int now = Highlighted(first, shown);
        if (now >= 0 && now != shown) {
            highlights.emplace_back(now, Now());
            shown = now;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
    Pause(1.0);
    std::vector<Frame> recorded = recorder.Frames();
    const size_t playFrame = recorder.FrameAt(played);
    const size_t soundFrame = FirstSound(recorded, std::max(before, playFrame));
    const Alignment a = Align(recorded, rendered, soundFrame);
    Figures playToSound;
    playToSound.Add((recorder.TimeOfFrame(soundFrame) - played) * 1000.0);
    Figures highlightLate;
    if (a.found) {
        for (const auto& [index, time] : highlights) {
            const size_t renderedFrame = size_t((*first[size_t(index)]).m_nFirstValue / 2);
            if (renderedFrame < a.anchor || renderedFrame - a.anchor >= a.recordedOf.size() ||
                a.recordedOf[renderedFrame - a.anchor] == Alignment::kNone)
                continue;  // not heard
            const double heard = recorder.TimeOfFrame(a.recordedOf[renderedFrame - a.anchor]);
            highlightLate.Add((time - heard) * 1000.0);
        }
    }

    // Play and Stop, timed.
    Figures stopToSilence;
    Figures playCall;
    for (int i = 0; i < plays; ++i) {
        const size_t from = recorder.FrameCount();
        const double start = Now();
        engine.Play();
        playCall.Add((Now() - start) * 1000.0);
        Pause(0.6 + 0.05 * double(i % 5));
        const double stop = Now();
        StopPlay(engine, player);
        Pause(0.6);
        const std::vector<Frame> heard = recorder.Frames();
        const size_t first = FirstSound(heard, std::max(from, recorder.FrameAt(start)));
        playToSound.Add((recorder.TimeOfFrame(first) - start) * 1000.0);
        const size_t last = LastSound(heard, std::max(first, recorder.FrameAt(stop)));
        stopToSilence.Add((recorder.TimeOfFrame(last + 1) - stop) * 1000.0);
    }
    recorder.Stop();

    std::printf("Live play of %s (%.1f s) through the default device, refill thread %+d niceness steps:\n",
                qPrintable(QFileInfo(tune).fileName()), tuneSeconds, -engine.GetRefillPriorityGain());
    if (!a.found) {
        std::printf("  the tune's sound was not found in the recording\n");
    } else {
        std::printf("  dropouts %d (%.2f a second): silence put in %.1f ms, sound lost %.1f ms; differing frames %zu\n",
                    a.dropouts, double(a.dropouts) / tuneSeconds, double(a.silenceFrames) * 1000.0 / kFrameRate,
                    double(a.lostFrames) * 1000.0 / kFrameRate, a.differing);
        // The first and the last tenth of the notes: a highlight that drifts
        // from the sound shows here.
        Figures early, late;
        const size_t tenth = std::max<size_t>(1, highlightLate.values.size() / 10);
        for (size_t i = 0; i < highlightLate.values.size(); ++i) {
            if (i < tenth)
                early.Add(highlightLate.values[i]);
            if (i + tenth >= highlightLate.values.size())
                late.Add(highlightLate.values[i]);
        }
        std::printf("  highlight after the sound: median %+.0f ms, from %+.0f to %+.0f ms (%zu notes); "
                    "first tenth %+.0f ms, last tenth %+.0f ms\n",
                    highlightLate.Median(), highlightLate.Min(), highlightLate.Max(), highlightLate.values.size(),
                    early.Median(), late.Median());
    }
    std::printf("  Play -> first sound: median %.0f ms, max %.0f ms (%zu plays)\n", playToSound.Median(),
                playToSound.Max(), playToSound.values.size());
    std::printf("  of which the Play call itself: median %.0f ms, max %.0f ms\n", playCall.Median(), playCall.Max());
    std::printf("  Stop -> silence: median %.0f ms, max %.0f ms (%zu stops)\n", stopToSilence.Median(),
                stopToSilence.Max(), stopToSilence.values.size());
    Hooks::SetPlayer(nullptr);
    return 0;
}
