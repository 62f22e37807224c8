#include "vorn/xmpp/stanza_gate.h"

#include "zu/core/logging/logging.h"

#include <QRegularExpression>
#include <QSslSocket>
#include <QXmppLogger.h>
#include <QXmppStream.h>

// QXmpp 1.4 opens its parser's entry only to its own test class; a class of that name is how the
// gate hands it whole units.
class tst_QXmppStream
{
public:
    static void processData(QXmppStream& stream, const QString& data) { stream.processData(data); }
};

namespace Vorn {
namespace Xmpp {

namespace {

// Enough of a refused unit to hold its start tag.
const int StartTagBytes = 4096;
// What the log keeps of a sender's address or an id.
const int LoggedChars = 200;

// QXmpp keeps the stream's socket to itself; a member pointer taken through a derived class reaches it.
struct SocketAccess : QXmppStream
{
    static constexpr auto of = &SocketAccess::socket;
};

QString attributeOf(const QByteArray& startTag, const char* name)
{
    const QRegularExpression attribute(QStringLiteral(R"(\s%1\s*=\s*(['"])([^'"]*)\1)").arg(QLatin1String(name)));
    return attribute.match(QString::fromUtf8(startTag)).captured(2).left(LoggedChars).simplified();
}

QByteArray streamError(StanzaScanner::Verdict verdict)
{
    const QByteArray condition = verdict == StanzaScanner::Malformed ? "restricted-xml"
        : verdict == StanzaScanner::NotWellFormed                    ? "not-well-formed"
                                                                     : "policy-violation";
    return "<stream:error><" + condition + " xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>";
}

const char* reasonOf(StanzaScanner::Verdict verdict)
{
    switch (verdict) {
    case StanzaScanner::TooLarge:
        return "a stanza over 1 MiB";
    case StanzaScanner::TooDeep:
        return "elements nested too deep";
    case StanzaScanner::TooMany:
        return "a stanza of too many elements or attributes";
    case StanzaScanner::TooHeavy:
        return "a stanza too large for the depth of its elements";
    case StanzaScanner::NotWellFormed:
        return "XML that is not well-formed";
    default:
        return "a document type declaration";
    }
}

} // namespace

StanzaGate::StanzaGate(QXmppStream* stream, QObject* parent)
    : QObject(parent)
    , m_Stream(stream)
    , m_Socket(stream ? (stream->*SocketAccess::of)() : nullptr)
    , m_Scanner(limits())
{
    if (stream) {
        connect(stream, &QXmppLoggable::logMessage, this, [this](QXmppLogger::MessageType type, const QString&) {
            if (type == QXmppLogger::ReceivedMessage)
                m_Parsed = true;
        });
    }
    if (!m_Socket)
        return;
    if (!disconnect(m_Socket, &QIODevice::readyRead, stream, nullptr))
        ZU_LOG_WARNING << "The XMPP stream's reads could not be taken over";
    connect(m_Socket, &QIODevice::readyRead, this, &StanzaGate::onReadyRead);
    connect(m_Socket, &QAbstractSocket::connected, this, &StanzaGate::restart);
    connect(m_Socket, &QSslSocket::encrypted, this, &StanzaGate::restart);
}

StanzaGate::~StanzaGate() = default;

void StanzaGate::parse(QXmppStream* stream, const QByteArray& data)
{
    if (stream)
        tst_QXmppStream::processData(*stream, QString::fromUtf8(data));
}

void StanzaGate::onReadyRead()
{
    if (m_Socket)
        receive(m_Socket->readAll());
}

void StanzaGate::restart()
{
    m_Scanner.reset();
    m_Pending.clear();
    m_Refused = false;
}

void StanzaGate::receive(const QByteArray& data)
{
    if (m_Refused || data.isEmpty())
        return;
    qint64 boundary = -1;
    const StanzaScanner::Verdict verdict = m_Scanner.scan(data.constData(), data.size(), &boundary);
    QByteArray whole;
    if (boundary >= 0) {
        whole = m_Pending + data.left(int(boundary));
        m_Pending = data.mid(int(boundary));
    } else {
        m_Pending += data;
    }
    // The refused unit starts where the last whole one ended.
    const QByteArray refusedStart = verdict != StanzaScanner::Fine ? m_Pending.left(StartTagBytes) : QByteArray();
    if (verdict != StanzaScanner::Fine)
        m_Pending.clear();
    // The units before a refused one still count.
    if (!whole.isEmpty() && !handOver(whole)) {
        m_Pending.clear();
        // Which of several units QXmpp could not read is not known: none is named.
        const int units = m_Scanner.unitsEnded();
        if (units > 1)
            ZU_LOG_WARNING << "XMPP: one of " << units << " stanzas the server sent in one read is not well-formed";
        refuse(StanzaScanner::NotWellFormed, units > 1 ? QByteArray() : whole.left(StartTagBytes).trimmed());
        return;
    }
    if (verdict != StanzaScanner::Fine)
        refuse(verdict, refusedStart);
}

bool StanzaGate::handOver(const QByteArray& whole)
{
    if (!m_Stream)
        return true;
    m_Parsed = false;
    parse(m_Stream, whole);
    return m_Parsed;
}

void StanzaGate::refuse(StanzaScanner::Verdict verdict, const QByteArray& unitStart)
{
    m_Refused = true;
    const int tagEnd = unitStart.indexOf('>');
    const QByteArray startTag = tagEnd < 0 ? unitStart : unitStart.left(tagEnd);
    const QString from = attributeOf(startTag, "from");
    const QString id = attributeOf(startTag, "id");
    ZU_LOG_WARNING << "XMPP stream closed: the server sent " << reasonOf(verdict) << " (from '" << from << "', id '"
                   << id << "')";
    if (m_Stream) {
        m_Stream->sendData(streamError(verdict));
        m_Stream->disconnectFromHost();
    }
    emit refused(verdict, from, id);
}

} // namespace Xmpp
} // namespace Vorn
