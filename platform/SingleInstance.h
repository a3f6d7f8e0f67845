#pragma once
// One running copy of the program per user session, and the service through
// which a second copy hands its file to the running one.
//
// The marker is a lock file and the service a local socket, both in a folder
// of the user's own (the session's runtime folder, mode 0700), so only that
// user's processes see them. A lock left by a process that has died is taken
// over; a living holder's lock never goes stale.
//
// Exchange: the second copy connects and sends the topic "FOPEN" and the path,
// each ended by a line feed, as UTF-8. The running copy answers "OK" and asks
// for the file to be opened at its next idle time, or answers "ERROR" when
// the request is unusable: an empty path, one that is not absolute, not valid
// text, holding a null character or longer than kMaxPathBytes. A peer that
// sends another topic, sends too much or stays silent is dropped unanswered.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kMarkerName = "IKNXNWOHRWR";
    static constexpr const char* kServiceName = "TALVPROBOOK";
    static constexpr const char* kTopic = "FOPEN";
    static constexpr int kMaxPathBytes = 4096;
    // How long a second copy waits for the connection, then for the answer.
    // Generous: the running copy answers from its event loop, which may be
    // busy for a while (rendering a tune, or still starting up).
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kAnswerTimeoutMs = 10000;
    // How long a second copy keeps trying to reach a running copy that holds
    // the marker but does not listen yet (started at the same moment, it may
    // still be replacing the service an unclean exit left), and the pause
    // between tries.
    static constexpr int kHandOverTimeoutMs = 10000;
    static constexpr int kRetryMs = 50;
    // A connected peer that has not finished its request by then is dropped.
    static constexpr int kPeerTimeoutMs = 5000;

    // folder: where the marker and the service live; empty: RuntimeFolder().
    explicit SingleInstance(const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The session's runtime folder, or empty when there is none.
    static QString RuntimeFolder();
    const QString& Folder() const { return m_folder; }

    enum class Claim {
        First,     // this process now holds the marker
        Second,    // another living process holds it
        NoMarker,  // the marker cannot be made here; run without one
    };
    Claim ClaimMarker();
    bool HoldsMarker() const { return m_lock && m_lock->isLocked(); }

    // Starts answering second copies; false when the service cannot listen.
    bool StartService();
    bool IsServing() const { return m_server.isListening(); }
    // Ends the service and gives the marker up.
    void Stop();

    // Hands a path to the running copy and waits for its answer. True only for
    // "OK". status (when given) becomes "NULL" (no folder for the service),
    // "CONNECT" (nobody answered the connection), "TRANSACT" (no answer in
    // time) or the answer's text cut at its first CR or LF.
    static bool ForwardFile(const QString& folder, const QString& path, QString* status);

    enum class HandOver {
        Forwarded,  // the running copy answered "OK"
        Failed,     // refused, or no answer in time; status says why
        TookOver,   // the running copy ended first: this one holds the marker now
    };
    // ForwardFile from a second copy, tried again while no service answers
    // the connection, for at most timeoutMs. When the marker's holder ends
    // meanwhile, this copy takes the marker over instead, so the path is
    // never dropped between two copies.
    HandOver HandOverFile(const QString& path, QString* status, int timeoutMs = kHandOverTimeoutMs);

    // The answer to one request's path line ("OK" or "ERROR"); on "OK" the
    // path to open is stored in pathOut.
    static QByteArray CheckRequestPath(const QByteArray& line, QString* pathOut);

signals:
    // A second copy asked for this file; emitted after the answer is sent.
    void OpenRequested(const QString& path);

private:
    void OnNewConnection();
    void OnPeerData(QLocalSocket* peer);
    QString ServicePath() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
