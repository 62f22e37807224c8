/*
 * Speaks SIP over UDP with messages put together as text, so a test can send requests of its
 * choosing and look at what comes back. Each request sent has a record in m_Sent under its
 * Call-ID; onResponse() finds the record again, answers a digest challenge, acknowledges an INVITE
 * and stores the final response. Requests from the other side are recorded and answered at once by
 * onRequest(). Sockets are read from the event loop, so finalResponse() and answered() run that
 * loop while they wait. ACK and BYE within a call rely on the tag, target and routes that its 2xx
 * response left in the record.
 */
#include "support/sip_sender.h"

#include <QCryptographicHash>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

namespace {

const QByteArray CrLf = "\r\n";

// The compact forms of the headers (RFC 3261 7.3.3) a peer may send.
QByteArray fullName(const QByteArray& name)
{
    // Both the name looked for and the name found in a message pass through here, so header("Via")
    // also finds a line starting with "v:". Other names just come back in lower case.
    static const QHash<QByteArray, QByteArray> compact {{"i", "call-id"}, {"f", "from"}, {"t", "to"}, {"v", "via"},
        {"m", "contact"}, {"l", "content-length"}, {"c", "content-type"}, {"o", "event"}, {"k", "supported"},
        {"s", "subject"}, {"r", "refer-to"}, {"b", "referred-by"}};
    const QByteArray lower = name.trimmed().toLower();
    return compact.value(lower, lower);
}

QByteArray random(int bytes)
{
    // The result is hex, twice as long as the count asked for: random(4) gives 8 characters.
    QByteArray data(bytes, '\0');
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return data.toHex();
}

QByteArray md5(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// A parameter of a challenge: realm="x", qop="auth,auth-int", algorithm=MD5.
QByteArray challengeParameter(const QByteArray& challenge, const QByteArray& name)
{
    // The name must stand at the start or after a space or comma, so "nonce" doesn't match inside
    // "cnonce". The quoted form is tried first, which keeps the comma in qop="auth,auth-int" as
    // part of the value.
    const QRegularExpression parameter(
        QStringLiteral("(?:^|[\\s,])%1\\s*=\\s*(\"[^\"]*\"|[^\\s,]+)").arg(QString::fromLatin1(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = parameter.match(QString::fromUtf8(challenge));
    if (!match.hasMatch())
        return {};
    QByteArray value = match.captured(1).toUtf8();
    if (value.startsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The address inside "Name <sip:x>;params" or the whole of "sip:x;params".
QByteArray uriOf(const QByteArray& value)
{
    const int open = value.indexOf('<');
    const int close = value.indexOf('>', open);
    if (open >= 0 && close > open)
        return value.mid(open + 1, close - open - 1);
    // Without angle brackets, what follows a semicolon counts as a parameter of the header and not
    // of the address.
    return value.split(';').first().trimmed();
}

} // namespace

QByteArray SipSender::Message::header(const QByteArray& name) const
{
    const QList<QByteArray> values = headers(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QList<QByteArray> SipSender::Message::headers(const QByteArray& name) const
{
    const QByteArray wanted = fullName(name);
    const int end = raw.indexOf("\r\n\r\n");
    QList<QByteArray> values;
    const QList<QByteArray> lines = raw.left(end < 0 ? raw.size() : end).split('\n');
    // Starts after the request or status line, whose address has a colon and would otherwise be
    // read as a header. Repeated headers keep their order, which Via and Record-Route need.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0 && fullName(line.left(colon)) == wanted)
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}

QByteArray SipSender::Message::body() const
{
    const int end = raw.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : raw.mid(end + 4);
}

QByteArray SipSender::Message::toTag() const
{
    // Semicolons become commas so that the challenge pattern can find the tag:
    // "<sip:bob@x>;tag=ab" gives "ab". An empty result marks a request outside any dialog, and
    // onRequest() and reply() decide by that.
    return challengeParameter(header("To").replace(';', ','), "tag");
}

SipSender::Message SipSender::Message::parse(const QByteArray& raw)
{
    Message message;
    message.raw = raw;
    const QList<QByteArray> start = raw.left(raw.indexOf("\r\n")).split(' ');
    // A response such as "SIP/2.0 200 OK" gives the status 200 and takes its method from CSeq: "2
    // INVITE" gives INVITE. That lets onResponse() tell apart answers that share a Call-ID.
    if (start.value(0).startsWith("SIP/")) {
        message.status = start.value(1).toInt();
        message.method = message.header("CSeq").split(' ').value(1);
    } else {
        message.method = start.value(0);
    }
    return message;
}

SipSender::SipSender(const QString& localAddress, QObject* parent)
    : QObject(parent)
    , m_Local(localAddress)
    , m_Tag(random(4))
{
    // Port 0 lets the system choose a free port for each socket, so several senders can share an
    // address.
    m_Sip.bind(QHostAddress(localAddress), 0);
    m_Media.bind(QHostAddress(localAddress), 0);
    connect(&m_Sip, &QUdpSocket::readyRead, this, &SipSender::onSipReadable);
    connect(&m_Media, &QUdpSocket::readyRead, this, [this] {
        while (m_Media.hasPendingDatagrams())
            m_MediaPackets.append(m_Media.receiveDatagram().data());
    });
}

SipSender::~SipSender() = default;

void SipSender::setTarget(const QString& host, quint16 port)
{
    m_TargetHost = host;
    m_TargetPort = port;
}

void SipSender::setAccount(const QString& user, const QString& password, const QString& domain)
{
    m_User = user;
    m_Password = password;
    m_Domain = domain;
}

QByteArray SipSender::send(const QByteArray& method, const QByteArray& requestUri, const QList<QByteArray>& headers,
    const QByteArray& contentType, const QByteArray& body, const QByteArray& callId)
{
    const QByteArray id = callId.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::WithoutBraces) : callId;
    Sent& sent = m_Sent[id];
    // Reusing a Call-ID starts its record afresh: the earlier final response, tag, routes and CSeq
    // count are dropped.
    sent = Sent {};
    sent.method = method;
    sent.requestUri = requestUri;
    sent.headers = headers;
    sent.contentType = contentType;
    sent.body = body;
    sendRaw(build(id, sent));
    return id;
}

QByteArray SipSender::build(const QByteArray& callId, Sent& sent) const
{
    const QByteArray local = m_Local.toUtf8() + ':' + QByteArray::number(port());
    // A new branch at each build makes the repeat with credentials a transaction of its own. The
    // prefix is the one RFC 3261 requires of branches.
    const QByteArray branch = "z9hG4bK" + random(8);
    // A registration's To is the address it registers.
    const QByteArray own = "sip:" + m_User.toUtf8() + '@' + m_Domain.toUtf8();
    // A REGISTER goes to the domain alone, so its To can't be taken from the request address as it
    // is for other methods.
    const QByteArray to = "<" + (sent.method == "REGISTER" ? own : uriOf(sent.requestUri)) + ">";
    QByteArray message = sent.method + ' ' + sent.requestUri + " SIP/2.0\r\n";
    message += "Via: SIP/2.0/UDP " + local + ";branch=" + branch + ";rport\r\n";
    message += "Max-Forwards: 70\r\n";
    message += "From: <" + own + ">;tag=" + m_Tag + CrLf;
    message += "To: " + to + CrLf;
    message += "Call-ID: " + callId + CrLf;
    message += "CSeq: " + QByteArray::number(sent.cseq) + ' ' + sent.method + CrLf;
    message += "Contact: <sip:" + m_User.toUtf8() + '@' + local + ">\r\n";
    for (const QByteArray& header : sent.headers)
        message += header + CrLf;
    if (!sent.contentType.isEmpty())
        message += "Content-Type: " + sent.contentType + CrLf;
    message += "Content-Length: " + QByteArray::number(sent.body.size()) + "\r\n\r\n" + sent.body;
    // cancel() and acknowledge() copy headers from this text, so it has to be the request sent
    // last, including one repeated with credentials.
    sent.request = message;
    return message;
}

void SipSender::sendRaw(const QByteArray& message)
{
    m_Sip.writeDatagram(message, QHostAddress(m_TargetHost), m_TargetPort);
}

std::optional<SipSender::Message> SipSender::finalResponse(const QByteArray& callId, int timeoutMs)
{
    // The record is looked up anew at each check, since it can be changed or forgotten while the
    // event loop runs. An unknown Call-ID waits out the timeout and gives nothing.
    if (!QTest::qWaitFor([&] { return m_Sent.value(callId).final.has_value(); }, timeoutMs))
        return std::nullopt;
    return m_Sent.value(callId).final;
}

bool SipSender::answered(const QByteArray& callId, int timeoutMs)
{
    // A provisional response such as 180 is enough here, and so is a challenge, unlike in
    // finalResponse().
    return QTest::qWaitFor([&] { return m_Sent.value(callId).answered; }, timeoutMs);
}

void SipSender::cancel(const QByteArray& callId)
{
    const auto found = m_Sent.constFind(callId);
    if (found == m_Sent.constEnd())
        return;
    // The INVITE's own Via, From, To and CSeq number (RFC 3261 9.1).
    const Message invite = Message::parse(found->request);
    // The answer to the CANCEL itself carries CANCEL in its CSeq, so onResponse() passes over it.
    // The record goes on waiting for the final response to the INVITE.
    QByteArray message = "CANCEL " + found->requestUri + " SIP/2.0\r\n";
    message += "Via: " + invite.header("Via") + CrLf + "Max-Forwards: 70\r\n";
    message += "From: " + invite.header("From") + CrLf + "To: " + invite.header("To") + CrLf;
    message += "Call-ID: " + callId + CrLf;
    message += "CSeq: " + QByteArray::number(found->cseq) + " CANCEL\r\nContent-Length: 0\r\n\r\n";
    sendRaw(message);
}

void SipSender::forget(const QByteArray& callId)
{
    // Responses that arrive later find no record and are dropped, so an INVITE forgotten too early
    // gets no ACK.
    m_Sent.remove(callId);
}

void SipSender::bye(const QByteArray& callId)
{
    inDialog(callId, "BYE");
}

void SipSender::inDialog(const QByteArray& callId, const QByteArray& method)
{
    const auto found = m_Sent.find(callId);
    if (found == m_Sent.end())
        return;
    Sent& sent = *found;
    const QByteArray local = m_Local.toUtf8() + ':' + QByteArray::number(port());
    // An ACK repeats the number of its INVITE, while other methods take the next one: after an
    // INVITE with CSeq 2 come ACK 2 and BYE 3.
    const int cseq = method == "ACK" ? sent.cseq : ++sent.cseq;
    // The address from the response's Contact is preferred. The INVITE's own address serves when
    // no 2xx response has supplied one.
    QByteArray message
        = method + ' ' + (sent.remoteTarget.isEmpty() ? sent.requestUri : sent.remoteTarget) + " SIP/2.0\r\n";
    message += "Via: SIP/2.0/UDP " + local + ";branch=z9hG4bK" + random(8) + ";rport\r\nMax-Forwards: 70\r\n";
    for (const QByteArray& route : sent.routes)
        message += "Route: " + route + CrLf;
    message += "From: <sip:" + m_User.toUtf8() + '@' + m_Domain.toUtf8() + ">;tag=" + m_Tag + CrLf;
    message += "To: <" + uriOf(sent.requestUri) + ">;tag=" + sent.toTag + CrLf;
    message += "Call-ID: " + callId + CrLf + "CSeq: " + QByteArray::number(cseq) + ' ' + method + CrLf;
    message += "Content-Length: 0\r\n\r\n";
    sendRaw(message);
}

bool SipSender::registerContact(int timeoutMs)
{
    const QByteArray id = send("REGISTER", "sip:" + m_Domain.toUtf8(), {"Expires: 600"});
    // A 401 or 407 is answered along the way, so with a password set the status seen here is
    // normally that of the repeated REGISTER.
    const std::optional<Message> final = finalResponse(id, timeoutMs);
    return final && final->status == 200;
}

QByteArray SipSender::sdp(const QByteArray& crypto) const
{
    const QByteArray address = m_Local.toUtf8();
    QByteArray sdp = "v=0\r\no=- 1 1 IN IP4 " + address + "\r\ns=-\r\nc=IN IP4 " + address + "\r\nt=0 0\r\n";
    sdp += "m=audio " + QByteArray::number(mediaPort()) + " RTP/AVP 0 101\r\n";
    sdp += "a=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\n";
    // The key line must follow the m= line to belong to the audio stream. The profile stays
    // RTP/AVP here, and answer() changes it when the offer demands SRTP.
    if (!crypto.isEmpty())
        sdp += crypto + CrLf;
    sdp += "a=sendrecv\r\n";
    return sdp;
}

QByteArray SipSender::cryptoLine(int tag)
{
    // This suite takes a 16-byte master key and a 14-byte salt, sent together as 30 bytes, which
    // is 40 characters in base64.
    QByteArray key(30, '\0');
    for (char& c : key)
        c = char(QRandomGenerator::global()->bounded(256));
    return "a=crypto:" + QByteArray::number(tag) + " AES_CM_128_HMAC_SHA1_80 inline:" + key.toBase64();
}

QByteArray SipSender::cryptoOf(const QByteArray& sdp)
{
    for (const QByteArray& line : sdp.split('\n')) {
        if (line.trimmed().startsWith("a=crypto:"))
            return line.trimmed();
    }
    return {};
}

QByteArray SipSender::answer(const QByteArray& offer) const
{
    const bool secure = offer.contains("RTP/SAVP");
    QByteArray crypto;
    for (const QByteArray& line : offer.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        // The first offered key line with the supported suite is chosen. Its tag is repeated with
        // a key of our own, so "a=crypto:2 ..." is answered under tag 2, which tells the other
        // side which line was taken.
        if (crypto.isEmpty() && words.value(0).startsWith("a=crypto:") && words.value(1) == "AES_CM_128_HMAC_SHA1_80")
            crypto = cryptoLine(words.value(0).mid(9).toInt());
    }
    // An offer of RTP/SAVP can't fall back to plain RTP, so without a usable key the empty result
    // makes onRequest() refuse with 488. An RTP/AVP offer is still answered, with a key line only
    // if one was offered and m_AnswersSrtp is set.
    if (secure && (!m_AnswersSrtp || crypto.isEmpty()))
        return {};
    QByteArray answer = sdp(m_AnswersSrtp ? crypto : QByteArray());
    if (secure)
        answer.replace(" RTP/AVP ", " RTP/SAVP ");
    return answer;
}

void SipSender::onSipReadable()
{
    while (m_Sip.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_Sip.receiveDatagram();
        const Message message = Message::parse(datagram.data());
        if (message.isRequest())
            onRequest(message, datagram.senderAddress(), quint16(datagram.senderPort()));
        else
            onResponse(message);
    }
}

void SipSender::onResponse(const Message& response)
{
    const auto found = m_Sent.find(response.callId());
    // BYE and CANCEL share the Call-ID of their INVITE. Comparing the method keeps their responses
    // from being taken for the INVITE's.
    if (found == m_Sent.end() || response.method != found->method)
        return;
    Sent& sent = *found;
    // Counts a record once, at its first response, however many follow.
    m_Answered += sent.answered ? 0 : 1;
    sent.answered = true;
    if (response.status < 200)
        return;
    // Credentials are tried once for a request. If they are refused with another challenge, that
    // challenge becomes the final response instead of starting a loop.
    if ((response.status == 401 || response.status == 407) && !sent.authenticated && !m_Password.isEmpty()) {
        // The ACK of the refused INVITE needs the old CSeq and the old Via, so it must go out
        // before the count is raised and build() replaces the stored request.
        if (sent.method == "INVITE")
            acknowledge(response.callId(), sent, response);
        sent.authenticated = true;
        ++sent.cseq;
        const QByteArray credentials = authorization(response, sent);
        // The credentials are in the list only while the message is built, so the record keeps
        // just the headers the caller gave.
        sent.headers.append(credentials);
        sendRaw(build(response.callId(), sent));
        sent.headers.removeAll(credentials);
        return;
    }
    // The first final response stays; a later one changes nothing in the record.
    if (sent.final)
        return;
    sent.final = response;
    sent.toTag = response.toTag();
    if (sent.method == "INVITE")
        acknowledge(response.callId(), sent, response);
}

void SipSender::acknowledge(const QByteArray& callId, Sent& sent, const Message& response)
{
    // A refusal is acknowledged inside the INVITE's own transaction, whereas the ACK of a 2xx is a
    // separate request within the new dialog. The dialog's tag, target and routes must therefore
    // be stored before inDialog() is called below.
    if (response.status >= 300) {
        // Within the INVITE's transaction: its branch, the response's To.
        const Message invite = Message::parse(sent.request);
        QByteArray message = "ACK " + sent.requestUri + " SIP/2.0\r\nVia: " + invite.header("Via") + CrLf;
        message += "Max-Forwards: 70\r\nFrom: " + invite.header("From") + CrLf + "To: " + response.header("To") + CrLf;
        message += "Call-ID: " + callId + CrLf + "CSeq: " + QByteArray::number(sent.cseq)
            + " ACK\r\nContent-Length: 0\r\n\r\n";
        sendRaw(message);
        return;
    }
    sent.toTag = response.toTag();
    sent.remoteTarget = uriOf(response.header("Contact"));
    sent.routes.clear();
    for (const QByteArray& route : response.headers("Record-Route")) {
        // The caller follows the recorded route in reverse, hence the prepending: "Record-Route:
        // <b>, <a>" gives Route a, then b. Splitting at commas treats several entries in one
        // header like separate headers.
        for (const QByteArray& each : route.split(','))
            sent.routes.prepend(each.trimmed());
    }
    inDialog(callId, "ACK");
}

QByteArray SipSender::authorization(const Message& challenge, const Sent& sent) const
{
    const bool proxy = challenge.status == 407;
    const QByteArray header = challenge.header(proxy ? "Proxy-Authenticate" : "WWW-Authenticate");
    const QByteArray realm = challengeParameter(header, "realm");
    const QByteArray nonce = challengeParameter(header, "nonce");
    const QByteArray opaque = challengeParameter(header, "opaque");
    const bool qop = challengeParameter(header, "qop").split(',').contains("auth");
    const QByteArray user = m_User.toUtf8();
    const QByteArray ha1 = md5(user + ':' + realm + ':' + m_Password.toUtf8());
    // The address hashed here must be the same text as the uri parameter below, since the server
    // computes its own digest with it.
    const QByteArray ha2 = md5(sent.method + ':' + sent.requestUri);
    const QByteArray cnonce = random(8);
    // With qop=auth the count and the client nonce enter the hash; without it the older form
    // applies. The count stays at 1 because a request answers just one challenge and so uses its
    // nonce once.
    const QByteArray response
        = qop ? md5(ha1 + ':' + nonce + ":00000001:" + cnonce + ":auth:" + ha2) : md5(ha1 + ':' + nonce + ':' + ha2);
    QByteArray value = "Digest username=\"" + user + "\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\""
        + sent.requestUri + "\", response=\"" + response + "\", algorithm=MD5";
    if (qop)
        value += ", qop=auth, nc=00000001, cnonce=\"" + cnonce + "\"";
    if (!opaque.isEmpty())
        value += ", opaque=\"" + opaque + "\"";
    return (proxy ? "Proxy-Authorization: " : "Authorization: ") + value;
}

void SipSender::onRequest(const Message& request, const QHostAddress& from, quint16 port)
{
    // Recorded before any decision, so the list also holds ACKs and requests that are challenged
    // or refused below. An ACK never gets a response in SIP.
    m_Requests.append(request);
    if (request.method == "ACK")
        return;
    // Only a request within a dialog is challenged, and only once: clearing the method lets the
    // repeat through. The credentials it brings aren't checked.
    if (request.method == m_Challenge && !request.toTag().isEmpty()) {
        m_Challenge.clear();
        reply(request, 407, "Proxy Authentication Required", from, port, {}, {},
            "Proxy-Authenticate: Digest realm=\"" + m_Domain.toUtf8() + "\", nonce=\"" + random(8)
                + "\", qop=\"auth\", algorithm=MD5");
        return;
    }
    if (request.method == "INVITE") {
        // An INVITE without a body leaves the offer to this side, so the 200 carries a full
        // description of its own.
        const QByteArray answered = request.body().isEmpty() ? sdp() : answer(request.body());
        if (answered.isEmpty()) {
            reply(request, 488, "Not Acceptable Here", from, port);
            return;
        }
        // A To tag marks a re-INVITE in a call already set up, which is answered without ringing
        // again.
        if (request.toTag().isEmpty())
            reply(request, 180, "Ringing", from, port);
        reply(request, 200, "OK", from, port, "application/sdp", answered);
        return;
    }
    reply(request, 200, "OK", from, port);
}

void SipSender::reply(const Message& request, int status, const QByteArray& reason, const QHostAddress& to,
    quint16 port, const QByteArray& contentType, const QByteArray& body, const QByteArray& extra)
{
    QByteArray message = "SIP/2.0 " + QByteArray::number(status) + ' ' + reason + CrLf;
    // Every Via goes back in its order, as proxies on the way use them to return the response.
    // Copying Record-Route gives the caller the route for later requests in the dialog.
    for (const QByteArray& via : request.headers("Via"))
        message += "Via: " + via + CrLf;
    for (const QByteArray& route : request.headers("Record-Route"))
        message += "Record-Route: " + route + CrLf;
    message += "From: " + request.header("From") + CrLf;
    QByteArray toHeader = request.header("To");
    // The tag is added only when the request had none. The 180 and the 200 to one INVITE share
    // m_Tag and so belong to the same dialog.
    if (request.toTag().isEmpty())
        toHeader += ";tag=" + m_Tag;
    message += "To: " + toHeader + CrLf + "Call-ID: " + request.callId() + CrLf;
    message += "CSeq: " + request.header("CSeq") + CrLf;
    message += "Contact: <sip:" + m_User.toUtf8() + '@' + m_Local.toUtf8() + ':' + QByteArray::number(this->port())
        + ">\r\n";
    if (!extra.isEmpty())
        message += extra + CrLf;
    if (!contentType.isEmpty())
        message += "Content-Type: " + contentType + CrLf;
    message += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    m_Sip.writeDatagram(message, to, port);
}
