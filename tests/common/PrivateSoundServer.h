#pragma once
// A sound server of a test's own, which it may end and start again: a
// PulseAudio server with a null sink (nothing reaches a speaker) on a socket
// in a private temporary folder. While it lives this process's sound clients
// (and the programs it starts) are pointed at it; the server they used
// before is given back at the end.

#include "platform/PulseSoundDriver.h"
#include "platform/SoundDevice.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <thread>

class PrivateSoundServer {
public:
    PrivateSoundServer() : m_bHadServer(qEnvironmentVariableIsSet("PULSE_SERVER")), m_oldServer(qgetenv("PULSE_SERVER"))
    {
    }
    ~PrivateSoundServer()
    {
        End();
        if (m_bHadServer)
            qputenv("PULSE_SERVER", m_oldServer);
        else
            qunsetenv("PULSE_SERVER");
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server (on the same socket as before, when started again)
    // and waits, bounded, until a client can connect. False when PulseAudio
    // is not installed or does not answer.
    bool Start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("home")))
            return false;
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner |
                                                                               QFile::ExeOwner);
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime/pulse")));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
        m_process.start(program, {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                  QStringLiteral("--system=false"), QStringLiteral("-n"),
                                  QStringLiteral("--load=module-null-sink sink_name=tvq_private"),
                                  QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!m_process.waitForStarted(30000))
            return false;
        qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toLocal8Bit());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        PulseSoundDriver pulse;
        while (m_process.state() == QProcess::Running && std::chrono::steady_clock::now() < limit) {
            std::unique_ptr<SoundDevice> device;
            if (SUCCEEDED(pulse.CreateDevice(device)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Ends the server at once, as a crash or a kill would.
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }

private:
    void End()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            Kill();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_bHadServer;
    QByteArray m_oldServer;
};
