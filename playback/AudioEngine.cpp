#include "playback/AudioEngine.h"

#include "platform/ThreadPriority.h"
#include "platform/Ui.h"
#include "playback/TunePlayer.h"

#include <cstring>
#include <vector>

CAudioEngine::CAudioEngine(CTunePlayer* player) : m_pPlayer(player)
{
    m_nChannels = m_pPlayer ? m_pPlayer->GetChannels() : 0;
    // One event for the output's life: the refill thread waits on it, and
    // every buffer made for a device opened again signals it.
    m_pEvent = std::make_shared<AutoResetEvent>();
    const HRESULT status = SoundDevice::CreateDefault(m_pDevice);
    if (FAILED(status)) {
        ReportFailure(status);
        return;
    }
    if (FAILED(CreateStreamBuffer()))
        return;
    m_bInitialised = true;
    m_thread = std::thread(ThreadProc, this);
}

void CAudioEngine::ReportFailure(HRESULT status)
{
    Ui::Get().AppMessageBox(QStringLiteral("The audio engine could not be initialised.\n\nError code: 0x%1")
                                .arg(QString::number(uint32_t(status), 16).toUpper()),
                            MB_OK | MB_ICONEXCLAMATION);
}

CAudioEngine::~CAudioEngine()
{
    if (m_bRunning) {
        m_bPaused = false;
        if (m_pBuffer)
            m_pBuffer->Stop();
        if (m_pPlayer)
            m_pPlayer->Stop(true);
    }
    m_bRunning = false;
    if (m_pEvent)
        m_pEvent->Set();
    if (m_thread.joinable())
        m_thread.join();
    m_pEvent.reset();
    m_pBuffer.reset();
    m_pDevice.reset();
}

HRESULT CAudioEngine::CreateStreamBuffer()
{
    SoundBuffer::Desc desc;
    desc.format = SoundFormat::Pcm(uint16_t(m_nChannels), 44100, 16);
    desc.flags = SoundBuffer::GlobalFocus | SoundBuffer::CtrlPositionNotify | SoundBuffer::CtrlVolume |
                 SoundBuffer::CtrlFade;
    desc.bufferBytes = uint32_t(uint64_t(desc.format.avgBytesPerSec) * kBufferMs / 1000);
    m_nBufferSize = desc.bufferBytes;
    const HRESULT status = m_pDevice->CreateSoundBuffer(desc, m_pBuffer);
    if (FAILED(status))
        return status;

    std::vector<SoundBuffer::NotifyPosition> positions;
    for (uint32_t k = 1; k <= kNotifyCount; ++k)
        positions.push_back({k * (m_nBufferSize / kNotifyCount) - 1, m_pEvent});
    return m_pBuffer->SetNotificationPositions(positions);
}

HRESULT CAudioEngine::FillBuffer(bool whole, bool* skipped)
{
    if (skipped)
        *skipped = false;
    if (m_nBusy.exchange(1, std::memory_order_acquire) == 1) {
        if (skipped)
            *skipped = true;
        return E_FAIL;  // another fill is under way
    }
    const HRESULT result = FillRegion(whole);
    m_nBusy.store(0, std::memory_order_release);
    return result;
}

HRESULT CAudioEngine::FillRegion(bool whole)
{
    if (!m_pBuffer || !m_pPlayer)
        return E_FAIL;
    uint32_t bytes = 0;
    uint32_t flags = 0;
    if (whole) {
        bytes = m_nBufferSize;
        flags = SoundBuffer::LockEntireBuffer;
    } else {
        const uint32_t write = m_nWriteCursor;
        uint32_t play = 0;
        if (SUCCEEDED(m_pBuffer->GetCurrentPosition(&play, nullptr)))
            bytes = write <= play ? play - write : play + m_nBufferSize - write;
    }
    // Several notifications may come at once: an empty region is no fill.
    if (bytes == 0 && !whole)
        return S_OK;

    SoundBuffer::Region region;
    HRESULT status = m_pBuffer->Lock(m_nWriteCursor, bytes, region, flags);
    if (FAILED(status))
        return status;

    uint32_t produced = region.bytes1 / 2;
    status = m_pPlayer->FillBuffer(static_cast<int16_t*>(region.part1), produced);
    uint32_t produced2 = 0;
    if (region.part2) {
        if (SUCCEEDED(status)) {
            produced2 = region.bytes2 / 2;
            status = m_pPlayer->FillBuffer(static_cast<int16_t*>(region.part2), produced2);
        } else {
            // After the end the whole region is silence, never older sound.
            std::memset(region.part2, 0, region.bytes2);
        }
    }
    m_nWriteCursor = uint32_t((uint64_t(m_nWriteCursor) + 2ull * (produced + produced2)) % m_nBufferSize);

    if (FAILED(m_pBuffer->Unlock(region)))
        status = E_FAIL;
    return status;
}

int CAudioEngine::ThreadProc(CAudioEngine* engine)
{
    // Above the normal priority where the system allows it, so a busy
    // machine does not starve the buffer.
    engine->m_nPriorityGain = ThreadPriority::RaiseCurrent(kPriorityRaise);
    if (!engine->m_bRunning)
        return 0;
    // After the end of the tune the rest of the sound, then silence, plays
    // out through one more pass of the buffer (eight refills) before the
    // buffer stops. A play started meanwhile ends the drain: its wakes are
    // its own refills.
    uint32_t drainLeft = 0;
    uint64_t drainPlay = 0;
    while (engine->m_bRunning) {
        engine->m_pEvent->Wait();
        if (!engine->m_bRunning)
            break;
        if (drainLeft > 0 && engine->m_nPlayCount == drainPlay) {
            engine->FillBuffer(false);
            // The last refill of the drain is complete once the play has
            // ended: whoever sees it counted sees the buffer stopped.
            if (--drainLeft == 0)
                engine->EndPlay(drainPlay);
            ++engine->m_nRefills;
            continue;
        }
        drainLeft = 0;
        const uint64_t play = engine->m_nPlayCount;
        bool skipped = false;
        const HRESULT status = engine->FillBuffer(false, &skipped);
        ++engine->m_nRefills;
        // A fill that only found another under way is no end of the tune.
        if (FAILED(status) && !skipped) {
            drainLeft = kNotifyCount;
            drainPlay = play;
        }
    }
    return 0;
}

void CAudioEngine::EndPlay(uint64_t play)
{
    std::lock_guard guard(m_playMutex);
    if (!m_bRunning || m_nPlayCount != play)
        return;
    m_bPaused = false;
    if (m_pBuffer)
        m_pBuffer->Stop();
    m_pPlayer->Stop(true);
}

HRESULT CAudioEngine::OpenDevice()
{
    // The refill thread keeps off the buffer while it is replaced. The old
    // device goes first, so that the sound system starts afresh.
    while (m_nBusy.exchange(1, std::memory_order_acquire) == 1)
        std::this_thread::yield();
    m_pBuffer.reset();
    m_pDevice.reset();
    HRESULT status = SoundDevice::CreateDefault(m_pDevice);
    if (SUCCEEDED(status))
        status = CreateStreamBuffer();
    if (FAILED(status)) {
        m_pBuffer.reset();
        m_pDevice.reset();
    }
    m_nWriteCursor = 0;
    m_nBusy.store(0, std::memory_order_release);
    return status;
}

HRESULT CAudioEngine::Play()
{
    if (!m_bInitialised || !m_bRunning)
        return E_FAIL;
    std::lock_guard guard(m_playMutex);
    ++m_nPlayCount;
    uint32_t state = 0;
    if (!m_pBuffer || (SUCCEEDED(m_pBuffer->GetStatus(state)) && (state & SoundBuffer::StatusBufferLost))) {
        // What the lost buffer held is gone with it: the tune starts again.
        m_bPaused = false;
        const HRESULT status = OpenDevice();
        if (FAILED(status)) {
            ReportFailure(status);
            return status;
        }
    }
    if (!m_bPaused) {
        m_pPlayer->Stop(false);
        // The whole fill waits for a refill under way rather than being
        // skipped, which would leave old sound in the buffer.
        while (m_nBusy.exchange(1, std::memory_order_acquire) == 1)
            std::this_thread::yield();
        m_nWriteCursor = 0;
        FillRegion(true);
        m_nBusy.store(0, std::memory_order_release);
        m_nPlayStart = m_pBuffer->GetTakenBytes();
    } else {
        m_bPaused = false;
    }
    m_pBuffer->SetCurrentPosition(0);
    m_pBuffer->SetVolume(0);
    return m_pBuffer->Play(SoundBuffer::PlayLooping);
}

double CAudioEngine::GetPlayedMs() const
{
    if (!m_pBuffer)
        return 0.0;
    const uint64_t heard = m_pBuffer->GetHeardBytes();
    const uint64_t bytes = heard > m_nPlayStart ? heard - m_nPlayStart : 0;
    return double(bytes) * 1000.0 / double(m_pBuffer->Format().avgBytesPerSec);
}
