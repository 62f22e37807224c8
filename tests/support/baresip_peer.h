#pragma once

#include "support/loopback_ports.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>

// A SIP phone of another make as the other party of the SIP tests: baresip (the Debian package), run as
// the test's own process with a configuration written into a temporary directory, on free loopback
// ports below the system's range for ephemeral ports (which its media and the test's own sockets take
// from), and driven through its command interface (the ctrl_tcp module: JSON in netstrings over TCP).
// It registers as one user at the registrar, given by IP, answers nothing by itself, and sends back into
// each call what it receives (the aubridge module as its speaker and microphone), so that the other side
// hears its own sound when media flows both ways. Its SIP trace (-s) is kept with the rest of what it
// prints. It ends with the test, also when the test is killed.
class BaresipPeer : public QObject
{
    Q_OBJECT

public:
    // What it does with SRTP (SDES keys): its SRTP module not loaded; keys offered and taken on the
    // plain profile, RTP/AVP (mediaenc=srtp, best effort); SRTP required (mediaenc=srtp-mand, RTP/SAVP).
    enum class Srtp { Without, Offered, Required };

    struct Event
    {
        QByteArray type; // "CALL_INCOMING", "CALL_ESTABLISHED", "CALL_CLOSED", "REGISTER_OK", ...
        QByteArray param;
        QByteArray peerUri;
        QByteArray callId; // the call's id (its SIP Call-ID)
        QJsonObject all;
    };

    static constexpr const char* Binary = "/usr/bin/baresip";

    explicit BaresipPeer(Srtp srtp = Srtp::Without, QObject* parent = nullptr);
    ~BaresipPeer() override;
    BaresipPeer(const BaresipPeer&) = delete;
    BaresipPeer& operator=(const BaresipPeer&) = delete;

    static bool isInstalled();

    // The display name its requests carry (From), for the next start; letters of any script, no quote.
    void setDisplayName(const QString& name) { m_DisplayName = name; }

    // Starts it as user@domain with the registrar (its host an IP address, UDP) as outbound proxy and
    // waits until the registrar accepted its registration; false with the reason and what it printed.
    bool start(const QString& registrarHost, int registrarPort, const QString& user, const QString& password,
        const QString& domain, QString* error, int timeoutMs = 20000);
    void stop();
    bool isRunning() const { return m_Process.state() != QProcess::NotRunning; }

    // A command of its command interface and the answer's data; false when refused or not answered.
    bool command(const QByteArray& name, const QByteArray& params = {}, QByteArray* data = nullptr);
    bool dial(const QString& address) { return command("dial", address.toUtf8()); }
    bool accept() { return command("accept"); }
    bool hangUp() { return command("hangup"); }
    // Hands the current call to the address (a blind transfer: REFER).
    bool transfer(const QString& address) { return command("transfer", address.toUtf8()); }

    QList<Event> events() const { return m_Events; }
    int count(const QByteArray& type) const;
    // Waits until it told of an event of that type, the count-th of it (1: any); false when none came in time.
    bool waitForEvent(const QByteArray& type, int count = 1, int timeoutMs = 20000);
    // The last event of that type, or an empty one.
    Event last(const QByteArray& type) const;

    // What it printed so far (its SIP trace among it), bounded.
    QByteArray output() const;
    // The SIP messages of its trace (those it sent and those it received), in turn.
    QList<QByteArray> sipMessages() const;
    int sipPort() const { return m_SipPort; }
    QString directory() const { return m_Dir.path(); }

private:
    class PeerProcess : public QProcess
    {
    protected:
        void setupChildProcess() override;
    };

    bool writeConfiguration(const QString& registrarHost, int registrarPort, const QString& user,
        const QString& password, const QString& domain, QString* error);
    bool connectControl(int timeoutMs);
    void onControlReadable();
    void onMessage(const QByteArray& json);
    QString failure(const QString& reason) const;

    const Srtp m_Srtp;
    QTemporaryDir m_Dir;
    PeerProcess m_Process;
    QTcpSocket m_Control;
    QByteArray m_Pending;
    QByteArray m_Output;
    QList<Event> m_Events;
    // Answers to commands by token.
    QHash<QByteArray, QJsonObject> m_Answers;
    int m_NextToken = 1;
    QString m_DisplayName;
    LoopbackPorts m_Reserved;
    int m_SipPort = 0;
    int m_ControlPort = 0;
};
