#pragma once

#include "vorn/backend/console_stream.h"

#include <QMetaObject>

class QXmppClient;

namespace Vorn {
namespace Xmpp {

class DebugStream;

// A client's protocol stream for the debug console (Backend::ConsoleStream): the client's log,
// redacted as the client tells it, and what the console writes or takes goes to the client's
// DebugStream. The log is heard only while the console listens, so that a client nobody reads
// still drops its lines unread (Client). A child of the client.
class ClientConsole : public Backend::ConsoleStream
{
    Q_OBJECT
public:
    ClientConsole(QXmppClient* client, DebugStream* stream);

    void sendText(const QString& text) override;
    void receiveText(const QString& text) override;
    void playScript(const QString& name, const QString& script) override;

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    // Stops hearing the client's log when nobody listens to the console any more.
    void stopLogUnheard();

    QXmppClient* m_Client;
    DebugStream* m_Stream;
    QMetaObject::Connection m_Log;
    bool m_CheckQueued = false;
};

} // namespace Xmpp
} // namespace Vorn
