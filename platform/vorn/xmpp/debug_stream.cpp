/*
 * Lets a person at the console write on a live stream or feed it elements as if they had arrived.
 * Both directions first pass the same parse, which logs the reason when it refuses a text. A
 * script is cut into blocks that go through the same send and receive steps, one after another,
 * until one fails. The stream is held by a guarded pointer, so it may go away before this object
 * does.
 */
#include "vorn/xmpp/debug_stream.h"

#include "vorn/xmpp/stream_entry.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QXmppOutgoingClient.h>

namespace Vorn {
namespace Xmpp {

const QString DebugStream::SendMarker = QStringLiteral("[send]");
const QString DebugStream::ReceiveMarker = QStringLiteral("[receive]");

namespace {

struct Block
{
    // Text before any marker falls into a default block, which is why the default is to send.
    bool send = true;
    QString text;
};

QList<Block> scriptBlocks(const QString& script)
{
    // Starting with one block means blocks.last() is valid even when the first line is not a
    // marker.
    QList<Block> blocks {Block()};
    const QStringList lines = script.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        // This applies inside an element as well: a line of a message body that starts with '#' is
        // left out of the block.
        if (trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.compare(DebugStream::SendMarker, Qt::CaseInsensitive) == 0
            || trimmed.compare(DebugStream::ReceiveMarker, Qt::CaseInsensitive) == 0) {
            blocks.append(Block {trimmed.compare(DebugStream::SendMarker, Qt::CaseInsensitive) == 0, QString()});
            continue;
        }
        // The line is added untrimmed with its break put back, so text spread over several lines
        // keeps its shape.
        blocks.last().text += line + QLatin1Char('\n');
    }
    return blocks;
}

} // namespace

DebugStream::DebugStream(QXmppOutgoingClient* stream, QObject* parent)
    : QXmppLoggable(parent)
    , m_Stream(stream)
{
}

DebugStream::~DebugStream() = default;

void DebugStream::emulateSentData(const QString& data)
{
    send(data);
}

void DebugStream::emulateReceivedData(const QString& data)
{
    receive(data);
}

void DebugStream::emulateScriptedData(const QString& name, const QString& data)
{
    const QList<Block> blocks = scriptBlocks(data);
    info(QStringLiteral("Playing script %1").arg(name));
    int played = 0;
    for (const Block& block : blocks) {
        if (block.text.trimmed().isEmpty())
            continue;
        if (!(block.send ? send(block.text) : receive(block.text))) {
            // Blank blocks are not counted. In a script that opens with [send], the empty block
            // before the marker is skipped, so a failure in that first [send] is reported as block
            // 1. Blocks already played are not undone.
            warning(QStringLiteral("Script %1 stopped at its block %2.").arg(name).arg(played + 1));
            return;
        }
        ++played;
    }
    info(QStringLiteral("Script %1 played: %2 block%3.")
             .arg(name)
             .arg(played)
             .arg(played == 1 ? QString() : QStringLiteral("s")));
}

bool DebugStream::send(const QString& data)
{
    // The parsed elements serve only as a check; what goes out is the text itself, so its prefixes
    // and quoting stay as typed.
    QList<QDomElement> elements;
    if (!parse(data, &elements))
        return false;
    // The connection, not the session: the console may speak while the stream negotiates.
    if (!m_Stream || !m_Stream->QXmppStream::isConnected()) {
        warning(QStringLiteral("Not sent: the stream is not connected."));
        return false;
    }
    return m_Stream->sendData(data.trimmed().toUtf8());
}

bool DebugStream::receive(const QString& data)
{
    QList<QDomElement> elements;
    if (!parse(data, &elements))
        return false;
    if (!m_Stream) {
        warning(QStringLiteral("Not received: the client has no stream."));
        return false;
    }
    // Logging comes before the elements are handed over, so the log shows the received text ahead
    // of whatever the client does in response.
    logReceived(data.trimmed());
    for (const QDomElement& element : elements)
        handToStream(*m_Stream, element);
    return true;
}

bool DebugStream::parse(const QString& data, QList<QDomElement>* elements)
{
    // The stream's root declares the namespaces the text is read in; a text that tries to close it
    // leaves more than one root and fails.
    const QString document = QStringLiteral("<stream:stream xmlns='jabber:client' "
                                            "xmlns:stream='http://etherx.jabber.org/streams'>")
        + data + QStringLiteral("</stream:stream>");
    QDomDocument dom;
    QString error;
    // The true turns on namespace processing, so the elements carry the namespaces declared by the
    // root above.
    if (!dom.setContent(document, true, &error)) {
        warning(QStringLiteral("Not well-formed XML (%1); dropped.").arg(error));
        return false;
    }
    // The whole text is checked before the caller acts on any of it: a line break between two
    // elements passes, while a comment or stray word after a good element refuses everything.
    for (QDomNode node = dom.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            elements->append(node.toElement());
        } else if (!node.isText() || !node.nodeValue().trimmed().isEmpty()) {
            warning(QStringLiteral("Not stream XML: only elements may be sent or received; dropped."));
            return false;
        }
    }
    // Blank text parses well under the added root, so it is caught here.
    if (elements->isEmpty()) {
        warning(QStringLiteral("No XML element in the text; dropped."));
        return false;
    }
    return true;
}

} // namespace Xmpp
} // namespace Vorn
