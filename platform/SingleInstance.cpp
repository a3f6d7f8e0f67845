/*
 * Keeps one running copy per user: ClaimMarker takes a lock file, and StartService listens on a
 * local socket in the same folder. The first copy claims the marker, then serves; a second copy
 * calls HandOverFile, which sends the path through ForwardFile. Each peer's partial request is
 * kept as a property of its socket until a topic line and a path line have arrived. The request is
 * then checked, answered and, on "OK", turned into OpenRequested. Stop, also run by the
 * destructor, closes the service and gives the marker up.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

namespace {
// The bytes a peer has sent so far are stored on its socket under this property, because one
// request may come in several readyRead signals.
const char* const kBufferProperty = "tvqRequest";

// The first line of the request: the topic, short.
constexpr int kMaxTopicBytes = 64;
// The most an answer is read of.
constexpr int kMaxAnswerBytes = 256;

// Cuts at whichever of CR or LF comes first, so "OK\r\n" becomes "OK"; text with neither is kept
// whole.
QByteArray CutAtLineEnd(const QByteArray& text)
{
    qsizetype end = text.size();
    for (const char stop : {'\r', '\n'}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.left(end);
}

void Answer(QLocalSocket* peer, const QByteArray& answer)
{
    peer->write(answer + '\n');
    // Disconnecting after the write lets the answer go out first; the disconnected signal then
    // deletes the socket.
    peer->disconnectFromServer();
}
}  // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? RuntimeFolder() : folder)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

SingleInstance::~SingleInstance()
{
    Stop();
}

QString SingleInstance::RuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::ServicePath() const
{
    return QDir(m_folder).filePath(QLatin1String(kServiceName));
}

SingleInstance::Claim SingleInstance::ClaimMarker()
{
    if (m_folder.isEmpty())
        return Claim::NoMarker;
    // A repeated call while holding the marker must not make a new QLockFile, which would drop the
    // held lock.
    if (HoldsMarker())
        return Claim::First;
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QLatin1String(kMarkerName) + QLatin1String(".lock")));
    // Only a dead holder makes the marker stale, never its age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::First;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    // LockFailedError means another process holds the lock; any other error means no marker can be
    // made in this folder.
    return error == QLockFile::LockFailedError ? Claim::Second : Claim::NoMarker;
}

bool SingleInstance::StartService()
{
    if (m_folder.isEmpty())
        return false;
    if (m_server.isListening())
        return true;
    // A socket file left by a copy that died is ours to replace, as we hold the
    // marker (or run without one).
    QLocalServer::removeServer(ServicePath());
    // Only the same user may connect to the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(ServicePath());
}

void SingleInstance::Stop()
{
    m_server.close();
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { OnPeerData(peer); });
        // The peer may be deleted before the timer fires, so the guard is checked; the timer
        // belongs to this object and dies with it.
        QPointer<QLocalSocket> guard(peer);
        QTimer::singleShot(kPeerTimeoutMs, this, [guard] {
            if (guard)
                guard->abort();
        });
    }
}

void SingleInstance::OnPeerData(QLocalSocket* peer)
{
    QByteArray buffer = peer->property(kBufferProperty).toByteArray() + peer->readAll();
    peer->setProperty(kBufferProperty, buffer);

    const qsizetype topicEnd = buffer.indexOf('\n');
    if (topicEnd < 0) {
        // No line feed within kMaxTopicBytes cannot be the topic, so the peer is dropped
        // unanswered.
        if (buffer.size() > kMaxTopicBytes)
            peer->abort();
        return;
    }
    // The CR cut accepts "FOPEN\r\n" as well as "FOPEN\n".
    if (CutAtLineEnd(buffer.left(topicEnd)) != kTopic) {
        peer->abort();
        return;
    }
    const QByteArray rest = buffer.mid(topicEnd + 1);
    const qsizetype pathEnd = rest.indexOf('\n');
    if (pathEnd < 0) {
        // A path too long to be one we accept is refused without waiting for its end.
        if (rest.size() > kMaxPathBytes + 1) {
            peer->setProperty(kBufferProperty, QByteArray());
            // Stops parsing further data from this peer once its answer is under way.
            disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
            Answer(peer, "ERROR");
        }
        return;
    }
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    QString path;
    const QByteArray answer = CheckRequestPath(rest.left(pathEnd), &path);
    Answer(peer, answer);
    if (answer == "OK")
        emit OpenRequested(path);
}

QByteArray SingleInstance::CheckRequestPath(const QByteArray& line, QString* pathOut)
{
    const QByteArray bytes = CutAtLineEnd(line);
    // Checked as bytes before decoding; the stateless decoder reports invalid UTF-8 through
    // hasError.
    if (bytes.isEmpty() || bytes.size() > kMaxPathBytes || bytes.contains('\0'))
        return "ERROR";
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(bytes);
    if (decoder.hasError() || !QDir::isAbsolutePath(path))
        return "ERROR";
    if (pathOut)
        *pathOut = path;
    return "OK";
}

bool SingleInstance::ForwardFile(const QString& folder, const QString& path, QString* status)
{
    QString localStatus;
    // Writing through one reference sets the caller's status when given and a local one otherwise.
    QString& state = status ? *status : localStatus;
    state = QStringLiteral("NULL");
    if (folder.isEmpty())
        return false;

    state = QStringLiteral("CONNECT");
    QLocalSocket socket;
    socket.connectToServer(QDir(folder).filePath(QLatin1String(kServiceName)));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;

    state = QStringLiteral("TRANSACT");
    socket.write(QByteArray(kTopic) + '\n' + path.toUtf8() + '\n');
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Reads until a line feed, kMaxAnswerBytes or kAnswerTimeoutMs counted from the first read.
    // Each read is capped, so the answer never grows past 256 bytes.
    while (!answer.contains('\n') && answer.size() < kMaxAnswerBytes) {
        const qint64 left = kAnswerTimeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        // Data already buffered is read without waiting.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(left)))
            break;
        answer += socket.read(kMaxAnswerBytes - answer.size());
    }
    socket.abort();
    if (answer.isEmpty())
        return false;

    // Null characters are removed before the answer becomes status text.
    answer.replace('\0', QByteArray());
    state = QString::fromUtf8(CutAtLineEnd(answer));
    return state == QLatin1String("OK");
}

SingleInstance::HandOver SingleInstance::HandOverFile(const QString& path, QString* status, int timeoutMs)
{
    QString localStatus;
    QString& state = status ? *status : localStatus;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (ForwardFile(m_folder, path, &state))
            return HandOver::Forwarded;
        // Only "CONNECT" (nobody listening) is retried. "NULL", "TRANSACT" or any answer from the
        // running copy ends the hand-over at once.
        if (state != QLatin1String("CONNECT"))
            return HandOver::Failed;
        // A free marker means its holder has ended, so this copy takes the path over instead of
        // retrying.
        if (ClaimMarker() == Claim::First)
            return HandOver::TookOver;
        if (clock.elapsed() >= timeoutMs)
            return HandOver::Failed;
        QThread::msleep(kRetryMs);
    }
}
