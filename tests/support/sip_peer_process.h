#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QSize>
#include <QString>

// The SIP tests' other party in a process of its own (sip_peer_agent), for tests and benchmarks of
// the whole program: it registers as the user, answers every call and tells what its calls went
// through. It ends with its owner, also when the owner is killed.
class SipPeerProcess : public QObject
{
    Q_OBJECT

public:
    explicit SipPeerProcess(QObject* parent = nullptr);
    ~SipPeerProcess() override;

    // Starts the agent and waits until it has registered; false with the reason.
    bool start(const QString& registrar, const QString& user, const QString& password, const QString& domain,
        QString* error, int timeoutMs = 20000);
    // The agent started from now on takes video in its calls, sent from the library's still picture
    // at that size (the library's names: "qvga", "cif", ...).
    void setVideo(const QString& pictureSize) { m_PictureSize = pictureSize; }
    void hangUp();
    // Hands the current call to the address (a blind transfer: REFER).
    void transfer(const QString& address);

    // Its lines so far ("ringing", "connected", "ended 250", ...), oldest first.
    QByteArrayList lines() const { return m_Lines; }
    int count(const QByteArray& line) const;
    // The packets received in the last call that ended, -1 before one ended.
    qint64 lastCallPackets() const;
    // The size of the pictures the agent's video received last told, invalid before any.
    QSize seenPictureSize() const;
    QByteArray errors() const { return m_Errors; }

signals:
    void lineRead(const QByteArray& line);

private:
    class AgentProcess : public QProcess
    {
    protected:
        void setupChildProcess() override;
    };

    void onReadable();

    AgentProcess m_Process;
    QByteArray m_Pending;
    QByteArray m_Errors;
    QByteArrayList m_Lines;
    QString m_PictureSize;
};
