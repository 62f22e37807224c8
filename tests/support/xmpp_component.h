#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <functional>

class PrivateXmppServer;

// A service of the private server played by a test: an external component (XEP-0114) that opens its
// stream to the server's component port and shakes hands with the shared secret, then writes what
// the test gives it as it is, from any address of its domain, and keeps what the server routes to it.
class XmppComponent : public QObject
{
public:
    XmppComponent(const QString& domain, const QByteArray& secret);

    // Before the server's first start: it accepts the component on its loopback port, the
    // server's other configuration kept. prosodyLines go into Prosody's section of the component.
    void admitTo(PrivateXmppServer& server, quint16 port, const QByteArray& prosodyLines = {}) const;
    // Waits until the server has accepted the component; false after XmppPeer::Timeout.
    bool connectTo(quint16 port);
    void write(const QString& text);
    const QString& domain() const { return m_Domain; }

    // What the server routed here since it accepted the component, as it came; a reader removes
    // what it handled. onReceived, if set, is called whenever more came.
    QString received;
    std::function<void()> onReceived;

private:
    void onData();

    const QString m_Domain;
    const QByteArray m_Secret;
    QTcpSocket m_Socket;
    QString m_Buffer;
    QString m_StreamId;
    bool m_Accepted = false;
};
