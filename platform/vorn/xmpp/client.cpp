#include "vorn/xmpp/client.h"

#include "vorn/xmpp/client_console.h"
#include "vorn/xmpp/debug_stream.h"
#include "vorn/xmpp/log_redaction.h"
#include "vorn/xmpp/peer_text.h"
#include "vorn/xmpp/stanza_gate.h"
#include "vorn/xmpp/unread_payload.h"
#include "zu/core/logging/logging.h"

#include <QChildEvent>
#include <QDomElement>
#include <QPointer>
#include <QXmppLogger.h>
#include <QXmppOutgoingClient.h>

namespace Vorn {
namespace Xmpp {

Client::Client(QObject* parent)
    : QXmppClient(parent)
{
    auto* stream = findChild<QXmppOutgoingClient*>(QString(), Qt::FindDirectChildrenOnly);
    m_DebugStream = new DebugStream(stream, this);
    m_Console = new ClientConsole(this, m_DebugStream);
    m_Gate = new StanzaGate(stream, this);
    // Unread payload goes before any extension or handler sees the stanza: QXmpp's handling of
    // the stream's elements is heard again after the program's own; what QXmpp keeps whole of a
    // stanza nobody took goes after it.
    if (stream) {
        if (!disconnect(stream, &QXmppOutgoingClient::elementReceived, this, nullptr))
            ZU_LOG_WARNING << "QXmpp's handling of the stream's elements was not found";
        connect(stream, &QXmppOutgoingClient::elementReceived, this, [](const QDomElement& element, bool&) {
            UnreadPayload::drop(element);
            PeerText::neutralise(element);
        });
        connect(
            stream, SIGNAL(elementReceived(QDomElement, bool&)), this, SLOT(_q_elementReceived(QDomElement, bool&)));
        connect(stream, &QXmppOutgoingClient::elementReceived, this, [](const QDomElement& element, bool& handled) {
            if (!handled)
                UnreadPayload::dropUnclaimed(element);
        });
    }
    // The base constructor made the stream and its extensions before this class could see them.
    for (QObject* child : children()) {
        if (auto* loggable = qobject_cast<QXmppLoggable*>(child))
            takeOverLog(loggable);
    }
}

Client::~Client() = default;

void Client::childEvent(QChildEvent* event)
{
    QXmppClient::childEvent(event);
    if (event->removed()) {
        disconnect(m_Relays.take(event->child()));
        return;
    }
    if (!event->added())
        return;
    if (auto* loggable = qobject_cast<QXmppLoggable*>(event->child())) {
        takeOverLog(loggable);
        return;
    }
    // A child still in its constructor: a loggable among them has tied itself to this client's
    // signal already.
    QMetaObject::invokeMethod(
        this,
        [this, child = QPointer<QObject>(event->child())] {
            auto* loggable = qobject_cast<QXmppLoggable*>(child.data());
            if (loggable && loggable->parent() == this)
                takeOverLog(loggable);
        },
        Qt::QueuedConnection);
}

void Client::takeOverLog(QXmppLoggable* child)
{
    disconnect(child, &QXmppLoggable::logMessage, this, &QXmppLoggable::logMessage);
    if (!m_Relays.contains(child))
        m_Relays.insert(child, connect(child, &QXmppLoggable::logMessage, this, &Client::relayRedacted));
}

bool Client::logHeard() const
{
    // QXmpp ties every client to a logger, which by default drops all it hears.
    const int silentLoggers = logger() && logger()->loggingType() == QXmppLogger::NoLogging ? 1 : 0;
    return receivers(SIGNAL(logMessage(QXmppLogger::MessageType, QString))) > silentLoggers;
}

void Client::relayRedacted(QXmppLogger::MessageType type, const QString& text)
{
    // Redaction reads all of the text, every stanza of up to 1 MiB; with no console open and no
    // logger writing, nobody would read what it makes.
    if (logHeard())
        emit logMessage(type, LogRedaction::redact(text));
}

} // namespace Xmpp
} // namespace Vorn
