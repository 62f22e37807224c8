#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class InstanceFrameReader;

// A QApplication of which one instance runs per user and application id; a later instance hands a
// message to the first and exits.
//
// The channel lives in a directory only this user can enter ($XDG_RUNTIME_DIR, else a 0700
// directory under the temporary directory named with the uid): a lock file decides who is first
// (a lock left by a crashed instance is taken over), and the first listens on a local socket there
// that accepts connections from processes of the same user only. A message travels as one frame
// per connection: a 4-byte big-endian length, then that many bytes of UTF-8; the first instance
// answers with one acknowledgement byte once it has the whole, valid message.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    // Longest message, in bytes of UTF-8, that travels between instances.
    static constexpr int maxMessageSize = 1024 * 1024;

    // Decides, once, whether this instance is the first one for appId.
    QtSingleApplication(const QString& appId, int& argc, char** argv);
    ~QtSingleApplication() override;

    // True when another instance with this id was running for this user when this one started.
    bool isRunning() const;
    QString id() const;

    // Delivers message to the running instance within timeout milliseconds (negative: no limit);
    // true once that instance acknowledged it. False at once when this is the first instance or the
    // message is longer than maxMessageSize; false when delivery failed or timed out.
    // Blocks the calling thread while it waits.
    bool sendMessage(const QString& message, int timeout = 5000);

signals:
    // A message delivered by a later instance; emitted in the GUI thread through the event loop.
    // One that arrives while nothing is connected (the program still starting) is held, and
    // emitted once something connects; at most maxHeldMessages wait, later ones are dropped.
    void messageReceived(const QString& message);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    static constexpr int maxHeldMessages = 64;

    void deliverMessages();

    void listen();
    void acceptConnections();
    void readFrame(QLocalSocket* socket, InstanceFrameReader& frame);

    QString m_Id;
    QString m_SocketPath;
    bool m_Running = false;
    std::unique_ptr<QLockFile> m_Lock;
    QLocalServer* m_Server = nullptr;
    QStringList m_HeldMessages;
};
