#include "vorn/xmpp/client_console.h"

#include "vorn/xmpp/debug_stream.h"

#include <QMetaMethod>
#include <QXmppClient.h>
#include <QXmppLogger.h>

namespace Vorn {
namespace Xmpp {

// The console's kinds are QXmpp's message types.
static_assert(int(Backend::ConsoleStream::Debug) == QXmppLogger::DebugMessage
        && int(Backend::ConsoleStream::Information) == QXmppLogger::InformationMessage
        && int(Backend::ConsoleStream::Warning) == QXmppLogger::WarningMessage
        && int(Backend::ConsoleStream::Received) == QXmppLogger::ReceivedMessage
        && int(Backend::ConsoleStream::Sent) == QXmppLogger::SentMessage
        && int(Backend::ConsoleStream::Any) == QXmppLogger::AnyMessage,
    "the console's kinds are QXmpp's message types");

ClientConsole::ClientConsole(QXmppClient* client, DebugStream* stream)
    : ConsoleStream(client)
    , m_Client(client)
    , m_Stream(stream)
{
}

void ClientConsole::sendText(const QString& text)
{
    m_Stream->emulateSentData(text);
}

void ClientConsole::receiveText(const QString& text)
{
    m_Stream->emulateReceivedData(text);
}

void ClientConsole::playScript(const QString& name, const QString& script)
{
    m_Stream->emulateScriptedData(name, script);
}

void ClientConsole::connectNotify(const QMetaMethod& signal)
{
    if (signal != QMetaMethod::fromSignal(&ConsoleStream::logged) || m_Log)
        return;
    m_Log = connect(m_Client, &QXmppClient::logMessage, this,
        [this](QXmppLogger::MessageType type, const QString& text) { emit logged(int(type), text); });
}

void ClientConsole::disconnectNotify(const QMetaMethod& /*signal*/)
{
    // Qt may call this with its connection lock held, under which no QObject function may run
    // (isSignalConnected would wait on that lock for ever): the check waits for the event loop.
    // Also for a disconnection of everything, which names no signal.
    if (m_Log && !m_CheckQueued) {
        m_CheckQueued = true;
        QMetaObject::invokeMethod(this, &ClientConsole::stopLogUnheard, Qt::QueuedConnection);
    }
}

void ClientConsole::stopLogUnheard()
{
    m_CheckQueued = false;
    if (m_Log && !isSignalConnected(QMetaMethod::fromSignal(&ConsoleStream::logged))) {
        disconnect(m_Log);
        m_Log = {};
    }
}

} // namespace Xmpp
} // namespace Vorn
