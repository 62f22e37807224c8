#include "qtsingleapplication/qt_single_application.h"

#include "qtsingleapplication/instance_frame_reader.h"
#include "zu/core/logging/logging.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kAck = '\x06';
// A connection that has not delivered its frame by then is dropped, so a stalled peer costs nothing.
constexpr int kConnectionTimeoutMs = 10000;
// Caps what Qt buffers per connection ahead of our reads.
constexpr qint64 kReadBufferSize = 64 * 1024;
constexpr int kRetryIntervalMs = 20;
// Keeps the socket path well inside the 108 bytes a Unix socket address allows.
constexpr int kMaxStemLength = 40;

bool isPrivateDirectory(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

// A directory that only this user can enter, or empty when there is none.
QString privateDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateDirectory(runtime))
        return QFile::decodeName(runtime);

    const QString fallback = QDir::tempPath() + QStringLiteral("/qtsingleapplication-%1").arg(::geteuid());
    const QByteArray encoded = QFile::encodeName(fallback);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made it first: use it only when it is ours and closed to others.
    return isPrivateDirectory(encoded) ? fallback : QString();
}

// File name stem for an id: readable when short, distinct for distinct ids.
QString fileStem(const QString& appId)
{
    const QByteArray encoded = QUrl::toPercentEncoding(appId);
    if (encoded.size() <= kMaxStemLength)
        return QStringLiteral("single-") + QString::fromLatin1(encoded);
    return QStringLiteral("single-")
        + QString::fromLatin1(QCryptographicHash::hash(appId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool peerIsSameUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && length == sizeof(credentials) && credentials.uid == ::geteuid();
}

void drop(QLocalSocket* socket, const char* reason)
{
    ZU_LOG(Zu::Core::Logging::Warning) << "Single-instance channel: dropping a connection:" << reason;
    socket->abort();
    socket->deleteLater();
}

int remaining(const QDeadlineTimer& deadline)
{
    return deadline.isForever() ? -1 : int(deadline.remainingTime());
}

} // namespace

QtSingleApplication::QtSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_Id(appId)
{
    const QString directory = privateDirectory();
    if (directory.isEmpty()) {
        ZU_LOG(Zu::Core::Logging::Error) << "Single-instance channel: no private directory; running alone";
        return;
    }
    const QString stem = directory + QLatin1Char('/') + fileStem(appId);
    m_SocketPath = stem + QStringLiteral(".socket");

    m_Lock = std::make_unique<QLockFile>(stem + QStringLiteral(".lock"));
    // Only a dead holder makes the lock stale, never its age: the first instance may run for weeks.
    m_Lock->setStaleLockTime(0);
    if (m_Lock->tryLock(0)) {
        listen();
        return;
    }
    if (m_Lock->error() == QLockFile::LockFailedError) {
        m_Running = true;
    } else {
        ZU_LOG(Zu::Core::Logging::Error) << "Single-instance channel: cannot create the lock file; running alone";
    }
    m_Lock.reset();
}

QtSingleApplication::~QtSingleApplication()
{
    // The socket goes before the lock: once unlocked, a new first instance may create its own socket.
    delete m_Server;
    m_Server = nullptr;
    m_Lock.reset();
}

bool QtSingleApplication::isRunning() const
{
    return m_Running;
}

QString QtSingleApplication::id() const
{
    return m_Id;
}

void QtSingleApplication::listen()
{
    m_Server = new QLocalServer(this);
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_Server, &QLocalServer::newConnection, this, &QtSingleApplication::acceptConnections);
    // A socket still there was left by a crashed instance; holding the lock makes it ours to remove.
    QLocalServer::removeServer(m_SocketPath);
    if (!m_Server->listen(m_SocketPath))
        ZU_LOG(Zu::Core::Logging::Error) << "Single-instance channel: cannot listen:" << m_Server->errorString();
}

void QtSingleApplication::acceptConnections()
{
    while (QLocalSocket* socket = m_Server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            drop(socket, "peer is not this user");
            continue;
        }
        socket->setReadBufferSize(kReadBufferSize);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto frame = std::make_shared<InstanceFrameReader>(maxMessageSize);
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket, frame] {
            if (frame->state() == InstanceFrameReader::Incomplete)
                drop(socket, "no complete message in time");
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, frame] { readFrame(socket, *frame); });
        // Data may have arrived before the connection was made.
        if (socket->bytesAvailable() > 0)
            readFrame(socket, *frame);
    }
}

void QtSingleApplication::readFrame(QLocalSocket* socket, InstanceFrameReader& frame)
{
    if (frame.state() != InstanceFrameReader::Incomplete)
        return;
    // Reads no more than the frame still needs: one frame per connection, whatever follows it is ignored.
    while (frame.state() == InstanceFrameReader::Incomplete) {
        const QByteArray chunk = socket->read(frame.wanted());
        if (chunk.isEmpty())
            return;
        frame.add(chunk);
    }
    if (frame.state() == InstanceFrameReader::TooLong) {
        drop(socket, "message too long");
        return;
    }
    if (frame.state() == InstanceFrameReader::NotUtf8) {
        drop(socket, "message is not UTF-8");
        return;
    }
    const QString message = frame.message();
    socket->write(&kAck, 1);
    socket->disconnectFromServer();
    // Queued, so that a handler that opens a dialog does not run inside the socket's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (m_HeldMessages.size() >= maxHeldMessages) {
                ZU_LOG(Zu::Core::Logging::Warning) << "Single-instance channel: too many messages waiting; dropped one";
                return;
            }
            m_HeldMessages.append(message);
            deliverMessages();
        },
        Qt::QueuedConnection);
}

void QtSingleApplication::deliverMessages()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&QtSingleApplication::messageReceived);
    // Oldest first; a receiver that disconnects meanwhile leaves the rest waiting.
    while (!m_HeldMessages.isEmpty() && isSignalConnected(signal))
        emit messageReceived(m_HeldMessages.takeFirst());
}

void QtSingleApplication::connectNotify(const QMetaMethod& signal)
{
    QApplication::connectNotify(signal);
    // Later, so that the connection being made is complete before anything is emitted on it.
    if (signal == QMetaMethod::fromSignal(&QtSingleApplication::messageReceived) && !m_HeldMessages.isEmpty())
        QMetaObject::invokeMethod(this, &QtSingleApplication::deliverMessages, Qt::QueuedConnection);
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    if (!m_Running)
        return false;
    const QByteArray frame = instanceFrame(message, maxMessageSize);
    if (frame.isEmpty()) {
        ZU_LOG(Zu::Core::Logging::Error) << "Single-instance channel: message too long:" << message.toUtf8().size();
        return false;
    }

    const QDeadlineTimer deadline(qMax(timeout, -1));
    QLocalSocket socket;
    // The first instance may still be between taking the lock and listening: retry until the deadline.
    for (;;) {
        socket.connectToServer(m_SocketPath);
        if (socket.waitForConnected(remaining(deadline)))
            break;
        socket.abort();
        if (deadline.hasExpired()) {
            ZU_LOG(Zu::Core::Logging::Warning) << "Single-instance channel: cannot reach the running instance";
            return false;
        }
        QThread::msleep(
            deadline.isForever() ? kRetryIntervalMs : qMin<qint64>(kRetryIntervalMs, deadline.remainingTime()));
    }
    if (!peerIsSameUser(socket.socketDescriptor())) {
        ZU_LOG(Zu::Core::Logging::Error) << "Single-instance channel: the listening process is not this user's";
        return false;
    }

    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining(deadline))) {
            ZU_LOG(Zu::Core::Logging::Warning) << "Single-instance channel: sending failed:" << socket.errorString();
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remaining(deadline))) {
            ZU_LOG(Zu::Core::Logging::Warning)
                << "Single-instance channel: no acknowledgement:" << socket.errorString();
            return false;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAck;
}
