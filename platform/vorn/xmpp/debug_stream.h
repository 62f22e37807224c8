#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QXmppLogger.h>

class QDomElement;
class QXmppOutgoingClient;

namespace Vorn {
namespace Xmpp {

// The debug console's handle on one client's real stream (Client::xmppStreamForDebugConsole()).
// Its messages go through the client's log like the stream's own, so the console shows each
// step and what went wrong.
//
// Texts are XML as it travels on the stream: one or more elements, in the stream's namespaces
// (jabber:client by default, "stream:" for the streams namespace). Text between the elements may
// only be blank; comments, processing instructions and character data are refused.
//
// A script (emulateScriptedData) is plain text in blocks, each opened by a marker line:
//
//     # Lines starting with '#' are comments, anywhere.
//     [send]
//     <presence/>
//     [receive]
//     <message from='bob@example.net/desk' type='chat'><body>Hello</body></message>
//
// Markers are "[send]" and "[receive]" on a line of their own (letter case and blanks around
// them do not matter). Text before the first marker is a send block, so a file of plain XML is
// sent as it is. The blocks play at once, in order, each as emulateSentData or
// emulateReceivedData would; blank blocks are skipped, and the first block that fails stops the
// script.
class DebugStream : public QXmppLoggable
{
    Q_OBJECT
public:
    // Block markers of a script.
    static const QString SendMarker;
    static const QString ReceiveMarker;

    DebugStream(QXmppOutgoingClient* stream, QObject* parent);
    ~DebugStream() override;

public slots:
    // Writes the text on the stream as it is, when it is well-formed and the stream's connection is
    // up; otherwise logs a warning and sends nothing.
    void emulateSentData(const QString& data);
    // Hands each element to the client as if the server had sent it (logged as received first).
    // Malformed text is logged and dropped.
    void emulateReceivedData(const QString& data);
    // Plays a script (see above); name only appears in the log.
    void emulateScriptedData(const QString& name, const QString& data);

private:
    bool send(const QString& data);
    bool receive(const QString& data);
    // The elements of the text in the stream's namespaces; false (logged) when it is not
    // XML as it travels on the stream.
    bool parse(const QString& data, QList<QDomElement>* elements);

    QPointer<QXmppOutgoingClient> m_Stream;
};

} // namespace Xmpp
} // namespace Vorn
