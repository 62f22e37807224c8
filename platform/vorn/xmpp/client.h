#pragma once

#include <QHash>
#include <QMetaObject>
#include <QXmppClient.h>

class QXmppLoggable;

namespace Vorn {
namespace Xmpp {

class ClientConsole;
class DebugStream;
class StanzaGate;

// The client every XMPP connection of the program uses. What it adds to QXmpp's:
// - xmppStreamForDebugConsole(): the handle through which raw XML is sent and received on this
//   client's stream (DebugStream), and console(), the debug console's view of it and of the log;
// - its logMessage signal, which the console and any log sink hear, never carries the SASL
//   exchange's payloads or a password (LogRedaction): every loggable child's messages reach it
//   through redaction instead of QXmpp's direct relay. That holds for the stream, for extensions
//   added with addExtension() and for loggables given the client as parent later; one made with
//   the client as its constructor's parent is taken over once the event loop runs, as its type is
//   unknown before its constructor has finished. The client's own few messages (reconnection
//   notices) carry no stream data. While nobody reads the log, the children's messages are
//   dropped unread;
// - what the server sends reaches QXmpp's parser through a StanzaGate, a whole stanza at a time, and a
//   stanza too large or of too many elements or attributes ends the stream;
// - a message or presence reaches its extensions and handlers without the payload nothing reads,
//   and QXmpp keeps none of an iq nobody took but what it reads itself (UnreadPayload);
// - no stanza's text reaches them with characters that would reorder it when shown (PeerText).
class Client : public QXmppClient
{
    Q_OBJECT
public:
    explicit Client(QObject* parent = nullptr);
    ~Client() override;

    // For the client's whole life.
    DebugStream* xmppStreamForDebugConsole() const { return m_DebugStream; }
    ClientConsole* console() const { return m_Console; }
    StanzaGate* stanzaGate() const { return m_Gate; }

protected:
    void childEvent(QChildEvent* event) override;

private:
    void takeOverLog(QXmppLoggable* child);
    // Someone reads the log: the console, or a logger that writes.
    bool logHeard() const;
    void relayRedacted(QXmppLogger::MessageType type, const QString& text);

    DebugStream* m_DebugStream = nullptr;
    ClientConsole* m_Console = nullptr;
    StanzaGate* m_Gate = nullptr;
    // The relays from the loggable children, undone when one leaves.
    QHash<QObject*, QMetaObject::Connection> m_Relays;
};

} // namespace Xmpp
} // namespace Vorn
