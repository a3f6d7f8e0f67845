#pragma once
// What the default sound device plays, recorded from its sink's monitor by
// PulseAudio's recorder for the real sound path tests.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

// The monitor of the default sink, recorded while it lives (not recording
// when PulseAudio's recorder is not installed).
class MonitorRecording {
public:
    MonitorRecording()
    {
        const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (parec.isEmpty())
            return;
        m_process.start(parec, {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        m_bStarted = m_process.waitForStarted(30000);
    }
    bool IsRecording() const { return m_bStarted; }
    // Waits until the recorder delivers sound (silence, before the play):
    // it is connected to the monitor. False when it never does.
    bool WaitUntilConnected()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_bStarted && m_values.empty() && std::chrono::steady_clock::now() < limit) {
            m_process.waitForReadyRead(100);
            Collect();
        }
        return !m_values.empty();
    }
    // Records on until some sound has come; false when none does (the wait
    // is bounded).
    bool WaitForSound()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_bStarted && !HasSound() && std::chrono::steady_clock::now() < limit) {
            m_process.waitForReadyRead(100);
            Collect();
        }
        return HasSound();
    }
    bool HasSound() const
    {
        return std::any_of(m_values.begin(), m_values.end(), [](int16_t v) { return v != 0; });
    }
    // Records on until the recording ends in `count` values of silence after
    // some sound: a loaded machine may deliver the last of the play late. A
    // device that sounds on never gets there; the wait is bounded.
    void WaitForSilentEnd(size_t count)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_bStarted && !EndsInSilence(count) && std::chrono::steady_clock::now() < limit) {
            m_process.waitForReadyRead(100);
            Collect();
        }
    }
    std::vector<int16_t> Stop()
    {
        m_process.terminate();
        m_process.waitForFinished(30000);
        Collect();
        return m_values;
    }
    ~MonitorRecording()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

private:
    void Collect()
    {
        m_bytes += m_process.readAllStandardOutput();
        const size_t whole = size_t(m_bytes.size()) / 2;
        if (whole == 0)
            return;
        const size_t old = m_values.size();
        m_values.resize(old + whole);
        std::memcpy(m_values.data() + old, m_bytes.constData(), whole * 2);
        m_bytes.remove(0, qsizetype(whole * 2));
    }
    bool EndsInSilence(size_t count) const
    {
        const auto sounding = std::find_if(m_values.rbegin(), m_values.rend(), [](int16_t v) { return v != 0; });
        return sounding != m_values.rend() && size_t(sounding - m_values.rbegin()) >= count;
    }

    QProcess m_process;
    bool m_bStarted = false;
    QByteArray m_bytes;  // an odd byte waiting for its pair
    std::vector<int16_t> m_values;
};

