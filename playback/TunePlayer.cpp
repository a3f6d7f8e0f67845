#include "playback/TunePlayer.h"

#include "model/NoteEx.h"
#include "model/TimeSig.h"
#include "platform/Folders.h"
#include "playback/PlaySequence.h"
#include "playback/PlayerNotices.h"
#include "playback/RiffWaveIO.h"
#include "playback/SampleArea.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

namespace {
constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// A non-negative double truncated to unsigned 32 bits; beyond the range the
// largest value (never undefined behaviour).
uint32_t TruncSaturate(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return kMaxU32;
    return uint32_t(value);
}

uint32_t MulSaturate(uint32_t value, uint32_t factor)
{
    return value > kMaxU32 / factor ? kMaxU32 : value * factor;
}

// A name for the rendering beside the target, made fresh (never an existing
// file, never a link), with the usual permissions for a new file.
QString CreateRenderFile(const QString& target)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.%2-%3.part")
                .arg(info.fileName())
                .arg(QCoreApplication::applicationPid())
                .arg(counter.fetch_add(1)));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFile::exists(name))
            break;  // the folder cannot be written
    }
    return QString();
}
}  // namespace

CTunePlayer::CTunePlayer()
{
    LoadBagpipeSamples();
}

CTunePlayer::~CTunePlayer() = default;

// ---- Sample sets ---------------------------------------------------------------

HRESULT CTunePlayer::LoadBagpipeSamples()
{
    return LoadSampleSet([](int n) { return QStringLiteral("bp%1.wav").arg(n); });
}

HRESULT CTunePlayer::LoadChanterSamples()
{
    return LoadSampleSet([](int n) { return QStringLiteral("ch%1.wav").arg(n); });
}

HRESULT CTunePlayer::LoadSmallpipeSamples(char key)
{
    if (key == 0)
        return LoadSampleSet([](int n) { return QStringLiteral("sp%1.wav").arg(n); });
    return LoadSampleSet([key](int n) { return QStringLiteral("sp%1%2.wav").arg(QChar(key)).arg(n); });
}

template <class MakeName> HRESULT CTunePlayer::LoadSampleSet(MakeName makeName)
{
    m_bLoaded = false;
    m_strLoadFailure.clear();
    const QString folder = Folders::InstrumentSamples();
    for (int n = 1; n <= SampleArea::kSlots; ++n) {
        const QString path = folder + makeName(n);
        if (FAILED(LoadSample(path, n - 1))) {
            const QFileInfo file(path);
            m_strLoadFailure = QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(path),
                                                           file.isFile() && file.isReadable()
                                                               ? QStringLiteral("is not 44100 Hz 16-bit stereo sound "
                                                                                "of at least 512 KB")
                                                               : QStringLiteral("is missing or cannot be read"));
            return E_FAIL;  // later slots keep what they held
        }
    }
    m_bLoaded = true;
    return S_OK;
}

HRESULT CTunePlayer::LoadSample(const QString& path, int slot)
{
    CRiffWaveIO wave;
    wave.OpenForReading(path);
    uint32_t dataSize = 0;
    HRESULT status = wave.ReadHeader();
    const WaveFormat* format = wave.GetFormat();
    // Only two-channel 16-bit PCM sets at 44100 Hz fit the mixer, the output
    // buffer and the rendering's header: any other format is refused before
    // it reaches the sample area.
    if (SUCCEEDED(status) && format &&
        (format->formatTag != WaveFormat::kPcmTag || format->channels != 2 || format->bitsPerSample != 16 ||
         format->samplesPerSec != kValuesPerSecond))
        status = E_FAIL;
    if (FAILED(status)) {
        wave.Close();
    } else if (SUCCEEDED(wave.SeekToData())) {
        dataSize = wave.GetChunkSize();
    }
    wave.SetDataSize(dataSize);
    status = wave.ReadData(reinterpret_cast<uint8_t*>(SampleArea::Slot(slot)));
    if (FAILED(status) || dataSize < kSampleBytes) {
        wave.Finish();
        return E_FAIL;
    }
    m_nChannels = format->channels;
    wave.Finish();
    return S_OK;
}

// ---- Timing ------------------------------------------------------------------

uint32_t CTunePlayer::GetTickRate() const
{
    std::lock_guard guard(m_lock);
    return RateOf(m_pPlaySequence ? m_pPlaySequence->GetTimeSig() : nullptr);
}

uint32_t CTunePlayer::BaseRate() const
{
    std::lock_guard guard(m_lock);
    return TruncSaturate(double(m_nTempo) / 60.0 * 480.0 * 0.5);
}

uint32_t CTunePlayer::RateOf(const CTimeSig* timeSig) const
{
    std::lock_guard guard(m_lock);
    if (!timeSig)
        return 0;
    const uint32_t base = BaseRate();
    switch (timeSig->GetBeatUnit()) {
    case 4:
        return MulSaturate(base, 2);
    case 2:
        return MulSaturate(base, 4);
    default:
        return base;
    }
}

uint32_t CTunePlayer::TicksAtTime(double ms) const
{
    return TruncSaturate(double(GetTickRate()) * ms / 1000.0);
}

// ---- Timing of the records -------------------------------------------------------

double CTunePlayer::GracenoteScale() const
{
    // A gracenote of weighting 1.0 is 40 ticks at a crotchet beat's rate,
    // twice the base (80 at a minim beat's, 20 at a quaver beat's): the
    // same time whatever the beat.
    const uint32_t base = BaseRate();
    if (base == 0)
        return 1.0;
    const double writtenMs = 40.0 / (2.0 * double(base)) * 1000.0 / double(kChannels);
    return std::min(1.0, kGracenoteMs / writtenMs);
}

namespace {
bool IsGracenoteRecord(const CNoteSample* record)
{
    return record->m_pNote && record->m_pNote->IsGracenote();
}

// Each gracenote before a melody note sounds `scale` of the time its note
// is written for, or as long as it was given if that is shorter (a run
// already shortened to leave the melody note its half keeps its lengths).
// The run keeps its start; the melody note starts as much earlier and ends
// where it is written. `bounds` holds where each record starts, and where
// the last ends; `nominal` the frames each record's note is written for.
void ShortenGracenoteRuns(const CNoteSampleArray& records, std::vector<double>& bounds,
                          const std::vector<double>& nominal, double scale)
{
    if (scale >= 1.0)
        return;
    size_t k = 0;
    while (k < records.size()) {
        if (!IsGracenoteRecord(records[k])) {
            ++k;
            continue;
        }
        size_t j = k;
        while (j < records.size() && IsGracenoteRecord(records[j]))
            ++j;
        if (j < records.size()) {
            double at = bounds[k];
            for (size_t i = k; i < j; ++i) {
                at += std::min(bounds[i + 1] - bounds[i], nominal[i] * scale);
                bounds[i + 1] = at;
            }
        }
        k = j;
    }
}
}  // namespace

void CTunePlayer::TimeRecords()
{
    m_bTimed = true;
    const CTimeSig* fallback = m_pPlaySequence ? m_pPlaySequence->GetTimeSig() : nullptr;
    const double graceScale = GracenoteScale();
    for (int t = 0; t < kTracks; ++t) {
        CNoteSampleArray* playing = PlayingArray(t);
        if (!playing)
            continue;
        // Frames of sound from the start: a tick lasts 44100 / rate values.
        double exact = 0.0;
        std::vector<double> bounds;  // where each record starts, and where the last ends
        std::vector<double> nominal;  // the frames of each record's note as written
        bounds.reserve(playing->size() + 1);
        nominal.reserve(playing->size());
        bounds.push_back(0.0);
        for (CNoteSample* record : *playing) {
            const CTimeSig* timeSig = record->m_pTimeSig ? record->m_pTimeSig : fallback;
            const uint32_t rate = RateOf(timeSig);
            const double framesPerTick = rate != 0 ? double(kValuesPerSecond / kChannels) / double(rate) : 0.0;
            exact += double(record->m_nLength) * framesPerTick;
            bounds.push_back(exact);
            nominal.push_back(record->m_pNote ? double(record->m_pNote->GetTicks(timeSig)) * framesPerTick : 0.0);
        }
        ShortenGracenoteRuns(*playing, bounds, nominal, graceScale);
        uint64_t frame = 0;
        std::vector<uint64_t> frames;  // the whole frame of each record's start, and the end
        frames.reserve(bounds.size());
        for (double bound : bounds) {
            frame = std::max(frame, uint64_t(std::llround(bound)));
            frames.push_back(frame);
        }
        // The fades at each change: at most the set length, at most a quarter
        // of either note.
        for (size_t k = 0; k < playing->size(); ++k) {
            CNoteSample* record = (*playing)[k];
            const uint64_t length = frames[k + 1] - frames[k];
            record->m_nFirstValue = frames[k] * kChannels;
            record->m_nEndValue = frames[k + 1] * kChannels;
            auto crossfade = [&frames](size_t boundary) {
                const uint64_t before = frames[boundary] - frames[boundary - 1];
                const uint64_t after = frames[boundary + 1] - frames[boundary];
                return uint32_t(std::min<uint64_t>({kCrossfadeFrames / 2, before / 4, after / 4}));
            };
            record->m_nFadeIn = kChannels * (k == 0 ? uint32_t(std::min<uint64_t>(kAttackFrames, length / 2))
                                                    : crossfade(k));
            record->m_nFadeOut = kChannels * (k + 1 == playing->size()
                                                  ? uint32_t(std::min<uint64_t>(kAttackFrames, length / 2))
                                                  : crossfade(k + 1));
            record->m_nReadPosition = uint32_t(record->m_nFirstValue % kLoopValues);
        }
        // From the last note of a pass into the first of the next.
        const size_t n = playing->size();
        m_nSeamFades[size_t(t)] =
            n == 0 ? 0
                   : kChannels * uint32_t(std::min<uint64_t>({kCrossfadeFrames / 2, (frames[n] - frames[n - 1]) / 4,
                                                              (frames[1] - frames[0]) / 4}));
        if (t == 0)
            m_nPassLength = frames.back() * kChannels;
    }
}

// ---- Filling -------------------------------------------------------------------

CNoteSampleArray* CTunePlayer::PlayingArray(int part) const
{
    return m_pPlaySequence ? &m_pPlaySequence->GetPlayingArray(part) : nullptr;
}

HRESULT CTunePlayer::FillBuffer(int16_t* destination, uint32_t& count)
{
    std::lock_guard guard(m_lock);
    const uint32_t n = count;
    // Without a tick rate no note would ever end: there is nothing to play.
    if (GetTickRate() == 0)
        m_bEnded = true;
    // After a finished stop only a new play sounds again: a refill woken
    // before the stop must not start the tune over (and hold records of a
    // sequence that may be rebuilt once the play has stopped).
    if (m_bEnded || m_bFinished) {
        std::fill_n(destination, n, int16_t(0));
        count = 0;
    } else {
        if (!m_bTimed)
            TimeRecords();
        ScheduleVoices(m_nPosition);
        count = MixTracks(destination, n);
        m_nPosition += n;
    }
    return m_bEnded || m_bFinished ? E_FAIL : S_OK;
}

uint64_t CTunePlayer::Voice::Begin() const
{
    const uint64_t at = offset + record->m_nFirstValue;
    return first ? at : at - std::min<uint64_t>(fadeIn, at);
}

uint64_t CTunePlayer::Voice::End() const
{
    const uint64_t at = offset + record->m_nEndValue;
    return last ? at : at + fadeOut;
}

bool CTunePlayer::IsLooping() const
{
    return m_bLoop && !m_bRendering && m_nPassLength > 0;
}

void CTunePlayer::ScheduleVoices(uint64_t position)
{
    std::lock_guard guard(m_lock);
    if (!m_bTimed)
        TimeRecords();
    const bool looping = IsLooping();
    for (int t = 0; t < kTracks; ++t) {
        std::vector<Voice>& voices = m_voices[size_t(t)];
        voices.erase(std::remove_if(voices.begin(), voices.end(),
                                    [position](const Voice& v) { return v.End() <= position; }),
                     voices.end());
        const CNoteSampleArray* playing = PlayingArray(t);
        uint32_t& cursor = m_nCursors[size_t(t)];
        uint64_t& offset = m_nPassOffsets[size_t(t)];
        while (playing && cursor < playing->size() && voices.size() < kMaxVoices) {
            CNoteSample* record = (*playing)[cursor];
            const bool firstOfPass = cursor == 0;
            const bool lastOfPass = cursor + 1 == playing->size();
            // A part that goes on after the first part's end is cut there.
            if (!looping || record->m_nFirstValue < m_nPassLength) {
                Voice voice;
                voice.record = record;
                voice.offset = offset;
                voice.first = firstOfPass && offset == 0;
                voice.last = lastOfPass && !looping;
                voice.fadeIn = firstOfPass && offset > 0 ? m_nSeamFades[size_t(t)] : record->m_nFadeIn;
                voice.fadeOut = lastOfPass && looping ? m_nSeamFades[size_t(t)] : record->m_nFadeOut;
                record->m_nReadPosition = uint32_t(voice.Begin() % kLoopValues);
                voices.push_back(voice);
            }
            ++cursor;
            if (lastOfPass && looping) {
                cursor = 0;
                offset += m_nPassLength;
            }
        }
    }
    const CNoteSampleArray* first = PlayingArray(0);
    if (m_voices[0].empty() && (!first || m_nCursors[0] >= first->size()))
        m_bEnded = true;
}

void CTunePlayer::MixVoice(const Voice& voice, std::vector<float>& track, uint64_t from) const
{
    CNoteSample& v = *voice.record;
    const uint64_t to = from + track.size();
    const uint64_t begin = voice.Begin();
    const uint64_t end = voice.End();
    const uint64_t lo = std::max(begin, from);
    const uint64_t hi = std::min(end, to);
    if (lo >= hi)
        return;
    const bool sounds = v.m_pNote && v.m_pSample && v.m_nPitchSlot >= 0 && v.m_nPitchSlot < SampleArea::kSlots;
    v.m_nReadPosition = uint32_t(hi % kLoopValues);
    if (!sounds)
        return;
    // Rises over [riseFrom, riseTo) and falls over [fallFrom, fallTo), each
    // a raised cosine; a crossfade's rise and the fall of the note before it
    // add up to one at every frame.
    const uint64_t riseFrom = begin;
    const uint64_t riseTo = voice.first ? begin + voice.fadeIn : voice.offset + v.m_nFirstValue + voice.fadeIn;
    const uint64_t fallTo = end;
    const uint64_t fallFrom = voice.last ? end - voice.fadeOut : voice.offset + v.m_nEndValue - voice.fadeOut;
    auto ramp = [](uint64_t i, uint64_t a, uint64_t b) {
        const double x = (double((i - a) / kChannels) + 0.5) / double((b - a) / kChannels);
        return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
    };
    const int16_t* sample = v.m_pSample;
    float* out = track.data();
    for (uint64_t i = lo; i < hi;) {
        // A run without a fade is copied as it stands.
        uint64_t stop = hi;
        if (i < riseTo)
            stop = std::min(stop, riseTo);
        else if (i < fallFrom)
            stop = std::min(stop, fallFrom);
        if (i >= riseTo && i < fallFrom) {
            for (; i < stop; ++i)
                out[i - from] += float(sample[i % kLoopValues]);
            continue;
        }
        for (; i < stop; ++i) {
            double gain = 1.0;
            if (i < riseTo && riseTo > riseFrom)
                gain *= ramp(i, riseFrom, riseTo);
            if (i >= fallFrom && fallTo > fallFrom)
                gain *= 1.0 - ramp(i, fallFrom, fallTo);
            out[i - from] += float(gain * sample[i % kLoopValues]);
        }
    }
}

uint32_t CTunePlayer::MixTracks(int16_t* destination, uint32_t n)
{
    std::lock_guard guard(m_lock);
    int sounding = 0;  // the parts that have notes to play
    for (int t = 0; t < kTracks; ++t) {
        std::vector<float>& work = m_tracks[size_t(t)];
        work.assign(n, 0.0f);
        const CNoteSampleArray* playing = PlayingArray(t);
        if (playing && !playing->empty())
            ++sounding;
        // Each voice writes from its own first value within the fill.
        for (const Voice& v : m_voices[size_t(t)])
            MixVoice(v, work, m_nPosition);
    }
    // One part alone as it is; all of them each at its share of the parts
    // that sound, so that a tune of one part is as loud as that part, and
    // no mix of parts goes beyond what the samples reach.
    const bool alone = m_nPart >= 0 && m_nPart < kTracks;
    const float share = 1.0f / float(std::max(sounding, 1));
    for (uint32_t i = 0; i < n; ++i) {
        float value = 0.0f;
        if (alone) {
            value = m_tracks[size_t(m_nPart)][i];
        } else {
            for (const std::vector<float>& work : m_tracks)
                value += work[i];
            value *= share;
        }
        destination[i] = int16_t(std::clamp(std::lround(value), -32768L, 32767L));
    }
    return n;
}

// ---- Highlight and stop ------------------------------------------------------

void CTunePlayer::UpdatePosition(double elapsedMs)
{
    // Under the lock: the refill thread's end-of-play Stop resets the index.
    std::lock_guard guard(m_lock);
    // The mix ends a buffer ahead of the sound: a highlight under way goes
    // on to the last note; a play that ended before any begins none.
    if (m_bFinished || (m_bEnded && m_nHighlightIndex == 0))
        return;
    CNoteSampleArray* first = PlayingArray(0);
    if (!first || first->empty())
        return;
    if (!m_bTimed)
        TimeRecords();
    // The values of sound played by now. Passes follow each other at once,
    // each as long as the first part, as far as the mix has gone round.
    const uint64_t heard = uint64_t(std::max(0.0, elapsedMs) * double(kValuesPerSecond * kChannels) / 1000.0);
    const uint64_t lastPass = m_nPassLength > 0 ? m_nPassOffsets[0] / m_nPassLength : 0;
    const uint64_t pass = m_nPassLength > 0 ? std::min(heard / m_nPassLength, lastPass) : 0;
    if (pass != m_nHighlightPass) {
        // A new pass: the highlight starts again at the first note.
        if (m_nHighlightIndex != 0 && m_nHighlightIndex <= first->size())
            (*first)[m_nHighlightIndex - 1]->EndHighlight();
        m_nHighlightIndex = 0;
        m_nHighlightPass = pass;
    }
    if (m_nHighlightIndex == 0) {
        m_nHighlightIndex = 1;
        first->front()->BeginHighlight();
        return;
    }
    if (m_nHighlightIndex > first->size())
        return;
    // A record ends at its end value.
    CNoteSample* r = (*first)[m_nHighlightIndex - 1];
    const uint64_t pos = heard - pass * m_nPassLength;
    if (pos < r->m_nEndValue)
        return;
    r->EndHighlight();
    bool moved = false;
    while (m_nHighlightIndex < first->size() && pos >= r->m_nEndValue) {
        r = (*first)[m_nHighlightIndex];
        ++m_nHighlightIndex;
        moved = true;
    }
    if (moved)
        r->BeginHighlight();
}

void CTunePlayer::Stop(bool finished)
{
    std::lock_guard guard(m_lock);
    if (!m_pPlaySequence)
        return;
    // The voices go unread: a rendering leaves those of parts that outlast
    // the first, and their records may have gone with a sequence rebuilt or
    // deleted since. Only the record at the highlight index is ever
    // highlighted.
    for (int t = 0; t < kTracks; ++t) {
        m_voices[size_t(t)].clear();
        m_nCursors[size_t(t)] = 0;
        m_nPassOffsets[size_t(t)] = 0;
    }
    if (m_nHighlightIndex != 0) {
        CNoteSampleArray* first = PlayingArray(0);
        if (first && m_nHighlightIndex <= first->size())
            (*first)[m_nHighlightIndex - 1]->EndHighlight();
        m_nHighlightIndex = 0;
    }
    m_nHighlightPass = 0;
    m_nPassLength = 0;
    m_nPosition = 0;
    m_bTimed = false;
    if (!finished)
        m_pPlaySequence->Build(m_pSelection);
    m_bEnded = false;
    m_bFinished = finished;
    if (finished)
        PlayerNotices::PlayEnded();
}

// ---- Rendering -----------------------------------------------------------------

HRESULT CTunePlayer::ExportWaveFile(const QString& path)
{
    // The tune goes to a new file beside the target, which takes the
    // target's place only when every step succeeded: a failed rendering
    // leaves a file already there as it was.
    const QString temporary = CreateRenderFile(path);
    if (temporary.isEmpty())
        return E_FAIL;
    auto discard = [&temporary] { QFile::remove(temporary); return E_FAIL; };

    CRiffWaveIO wave;
    wave.OpenForWriting(temporary);
    if (!wave.IsOpen()) {
        wave.Finish();
        return discard();
    }
    if (FAILED(wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16)))) {
        wave.Close();
        wave.Finish();
        return discard();
    }
    if (FAILED(wave.SeekToData())) {
        wave.Finish();
        return discard();
    }

    Stop(false);
    // A rendering holds the tune once, loop or not.
    struct Rendering {
        CTunePlayer& player;
        explicit Rendering(CTunePlayer& p) : player(p)
        {
            std::lock_guard guard(player.m_lock);
            player.m_bRendering = true;
        }
        ~Rendering()
        {
            std::lock_guard guard(player.m_lock);
            player.m_bRendering = false;
        }
    } rendering(*this);
    std::vector<int16_t> buffer(kRenderValues);
    bool failed = false;
    uint64_t dataBytes = 0;
    // A RIFF file holds at most 4 GiB: a tune that would not fit fails
    // rather than writing without end.
    const uint64_t maxData = 0xFFFFFFFFull - 1024 - uint64_t(kRenderValues) * 2;
    while (!IsEnded()) {
        uint32_t count = kRenderValues;
        FillBuffer(buffer.data(), count);
        const uint32_t bytes = count * 2;
        uint32_t written = 0;
        const HRESULT status = wave.WriteData(bytes, reinterpret_cast<const uint8_t*>(buffer.data()), &written);
        dataBytes += written;
        if (FAILED(status) || written < bytes || dataBytes > maxData) {
            Stop(false);
            std::lock_guard guard(m_lock);
            m_bEnded = true;
            failed = true;
        }
    }
    if (FAILED(wave.Finish()) || failed)
        return discard();
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    if (std::rename(from.constData(), to.constData()) != 0)
        return discard();
    return S_OK;
}

// ---- Fields --------------------------------------------------------------------

void CTunePlayer::SetPlaySequence(CPlaySequence* sequence, const PlaySelection* selection)
{
    m_pPlaySequence = sequence;
    m_pSelection = selection;
}

void CTunePlayer::SetTempo(uint32_t tempo)
{
    std::lock_guard guard(m_lock);
    m_nTempo = tempo;
}

uint32_t CTunePlayer::GetTempo() const
{
    std::lock_guard guard(m_lock);
    return m_nTempo;
}

void CTunePlayer::SetLoop(bool loop)
{
    std::lock_guard guard(m_lock);
    m_bLoop = loop;
}

bool CTunePlayer::IsLoop() const
{
    std::lock_guard guard(m_lock);
    return m_bLoop;
}

bool CTunePlayer::IsEnded() const
{
    std::lock_guard guard(m_lock);
    return m_bEnded;
}

uint64_t CTunePlayer::GetPosition() const
{
    std::lock_guard guard(m_lock);
    return m_nPosition;
}

size_t CTunePlayer::VoiceCount(int track) const
{
    std::lock_guard guard(m_lock);
    return m_voices[size_t(track)].size();
}
