/*
 * Drives a QXmpp client from a test and turns its signals into conditions the test can wait for.
 * Handlers connected in the constructor record messages, presences, receipts, errors and
 * disconnections, and the waiting methods check those records in QTest::qWaitFor, which keeps the
 * event loop and so the client running. Questions that need an answer go through request(), which
 * matches the answer by its id. Recorded stanzas are kept across sign-ins, so a wait may be met at
 * once by something that came earlier.
 */
#include "support/xmpp_peer.h"

#include "support/private_xmpp_server.h"

#include <QDeadlineTimer>
#include <QTest>

#include <QXmppDataForm.h>
#include <QXmppLogger.h>
#include <QXmppMucIq.h>
#include <QXmppMucManager.h>
#include <QXmppOutgoingClient.h>
#include <QXmppPingIq.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>
#include <QXmppVCardIq.h>

namespace {

// An error's text is optional in XMPP, so the condition's number stands in for it and a failure
// never reads as an empty string.
QString errorText(const QXmppStanza::Error& error)
{
    return error.text().isEmpty() ? QStringLiteral("condition %1").arg(int(error.condition())) : error.text();
}

} // namespace

XmppPeer::XmppPeer(QObject* parent)
    : QObject(parent)
    , m_Rooms(new QXmppMucManager)
{
    // The room manager is not among the extensions a QXmppClient starts with, unlike the roster
    // manager that subscribe() and the others look up.
    m_Client.addExtension(m_Rooms);
    // The peer's stream on the console, when a failing test needs it.
    if (qEnvironmentVariableIsSet("ZARN_XMPP_PEER_LOG")) {
        auto* logger = new QXmppLogger(this);
        logger->setLoggingType(QXmppLogger::StdoutLogging);
        m_Client.setLogger(logger);
    }
    connect(&m_Client, &QXmppClient::messageReceived, this, &XmppPeer::onMessage);
    connect(&m_Client, &QXmppClient::presenceReceived, this, &XmppPeer::onPresence);
    connect(&m_Client, &QXmppClient::error, this, [this](QXmppClient::Error error) { m_LastError = error; });
    // A count and not a flag: signOut() compares it with the value it saw at its start, so an
    // earlier disconnection is not mistaken for the one it waits for.
    connect(&m_Client, &QXmppClient::disconnected, this, [this] { ++m_Disconnections; });
    connect(&m_Client, &QXmppClient::sslErrors, this, [this](const QList<QSslError>& errors) { m_SslErrors = errors; });
}

// Does not wait for the server. A test that needs the server to have read everything calls
// signOut() first.
XmppPeer::~XmppPeer()
{
    m_Client.disconnectFromServer();
}

QXmppConfiguration XmppPeer::configuration(
    const PrivateXmppServer& server, const QString& user, const QString& password, bool trustServer, bool directTls)
{
    QXmppConfiguration configuration;
    configuration.setHost(server.host());
    configuration.setDomain(server.domain());
    configuration.setPort(directTls ? server.directTlsPort() : server.port());
    configuration.setUser(user);
    configuration.setPassword(password);
    // Peers configured here ask for the same resource, so two of them on one account would compete
    // for one full address.
    configuration.setResource(QStringLiteral("peer"));
    configuration.setStreamSecurityMode(directTls ? QXmppConfiguration::LegacySSL : QXmppConfiguration::TLSRequired);
    configuration.setIgnoreSslErrors(false);
    // A lost connection must stay lost, or waitForDisconnected() could miss it and a refused
    // sign-in would be tried again behind the test's back.
    configuration.setAutoReconnectionEnabled(false);
    // Without the CA, a certificate that the system's own store cannot verify ends the sign-in,
    // and its errors are found in sslErrors().
    if (trustServer)
        configuration.setCaCertificates({server.caCertificate()});
    return configuration;
}

bool XmppPeer::signIn(const PrivateXmppServer& server, const QString& user, const QString& password, QString* error)
{
    return signIn(configuration(server, user, password), error);
}

bool XmppPeer::signIn(const QXmppConfiguration& configuration, QString* error)
{
    startSignIn(configuration);
    return finishSignIn(error);
}

void XmppPeer::startSignIn(const QXmppConfiguration& configuration)
{
    // Cleared before connecting, because finishSignIn() stops waiting at any error and would take
    // one left from an earlier try for the result of this one.
    m_LastError = QXmppClient::NoError;
    m_SslErrors.clear();
    // After a stream the server ended, QXmpp 1.4 would try to resume it with a request that has no
    // namespace and no stream id, which no server answers; ending it from this side forgets it.
    m_Client.disconnectFromServer();
    m_Client.connectToServer(configuration);
}

// The first wait ends on a connection or on an error, so a refused password does not use up
// Timeout. The ping of sync() has a Timeout of its own: a server that connects late and never
// answers can hold this for nearly 20 + 20 = 40 seconds.
bool XmppPeer::finishSignIn(QString* error)
{
    // QXmpp also reports a stream the server never authenticated as connected: a ping proves it serves us.
    if (QTest::qWaitFor([this] { return m_Client.isConnected() || m_LastError != QXmppClient::NoError; }, Timeout)
        && m_Client.isConnected() && sync())
        return true;
    if (error) {
        // QXmpp leaves the stream error unset unless the stream ended with one.
        if (m_LastError == QXmppClient::XmppStreamError)
            *error = QStringLiteral("stream error %1").arg(int(m_Client.xmppStreamError()));
        else if (m_LastError == QXmppClient::NoError)
            *error = QStringLiteral("no answer from the server");
        else
            *error = QStringLiteral("error %1: %2").arg(int(m_LastError)).arg(m_Client.socketErrorString());
        for (const QSslError& sslError : qAsConst(m_SslErrors))
            *error += QStringLiteral("; ") + sslError.errorString();
    }
    // Ends a try that is still under way too, so that it cannot connect after the test was told it
    // failed.
    m_Client.disconnectFromServer();
    return false;
}

void XmppPeer::signOut()
{
    if (m_Client.state() == QXmppClient::DisconnectedState)
        return;
    // Taken before the stream is ended. If it is 2, both waits below end once the count reaches 3;
    // when the first wait has already seen that, the second returns at once.
    const int before = m_Disconnections;
    // The client keeps its stream object as a child and offers no accessor for it. If none is
    // found, only the plain disconnect below runs.
    auto* stream = m_Client.findChild<QXmppOutgoingClient*>();
    if (m_Client.isConnected() && stream) {
        // QXmpp closes its socket right after its stream's end, and a socket closed with unread data
        // resets the connection: the server loses what it had not read yet (the last presence, the
        // end), and with stream management keeps the session for a resumption. So end the stream
        // here and read on until the server, having read it all, closes.
        m_SigningOut = true;
        // The presence has to go before the closing tag, since the tag ends what this side may
        // send. m_SigningOut is already set, because messages can still arrive during the wait and
        // onMessage() must not answer them with receipts.
        m_Client.sendPacket(QXmppPresence(QXmppPresence::Unavailable));
        stream->sendData(QByteArrayLiteral("</stream:stream>"));
        if (!QTest::qWaitFor([&] { return m_Disconnections > before; }, Timeout))
            qWarning("The XMPP server did not end the peer's stream");
        m_SigningOut = false;
    }
    // Also forgets the stream, so that the next sign-in does not try to resume it. The client calls
    // itself disconnected while its socket still closes, and a sign-in on a closing socket fails:
    // wait for the socket.
    m_Client.disconnectFromServer();
    if (!QTest::qWaitFor([&] { return m_Disconnections > before; }, Timeout))
        qWarning("The XMPP peer's connection did not close");
}

bool XmppPeer::waitForDisconnected()
{
    return QTest::qWaitFor([this] { return m_Client.state() == QXmppClient::DisconnectedState; }, Timeout);
}

// Only a result counts: an error answer gives false here, whereas syncWith() accepts either.
bool XmppPeer::sync()
{
    QXmppPingIq ping;
    ping.setTo(m_Client.configuration().domain());
    return request(ping) == Answer::Result;
}

bool XmppPeer::syncWith(const QString& address)
{
    // A ping: QXmpp's discovery manager would take a discovery answer for itself.
    QXmppPingIq ping;
    ping.setTo(address);
    // An error will do as well, as it also shows that the ping was handled after what was sent
    // before it.
    return request(ping) != Answer::None;
}

// Pings the address again and again until an error comes back. A result means the session still
// lives, so the next ping follows at once; silence costs 500 ms, which makes about 40 unanswered
// tries within the 20000 ms of Timeout. Losing this peer's own connection ends the loop with
// false, as nothing can be learned then.
bool XmppPeer::waitUntilGone(const QString& fullJid)
{
    QDeadlineTimer deadline(Timeout);
    while (!deadline.hasExpired() && m_Client.isConnected()) {
        QXmppPingIq ping;
        ping.setTo(fullJid);
        Answer result = Answer::None;
        const auto connection = connect(&m_Client, &QXmppClient::iqReceived, this, [&](const QXmppIq& received) {
            // Each round has a new ping with its own id, so a late answer to an earlier one is
            // passed over.
            if (received.id() == ping.id())
                result = received.type() == QXmppIq::Result ? Answer::Result : Answer::Error;
        });
        // An unanswered try is asked again: the session may go meanwhile.
        const bool answered = m_Client.sendPacket(ping) && QTest::qWaitFor([&] { return result != Answer::None; }, 500);
        // The handler refers to locals of this round and must be gone before they are.
        disconnect(connection);
        if (answered && result == Answer::Error)
            return true;
    }
    return false;
}

bool XmppPeer::publishVCard(const QString& fullName, const QByteArray& photo, const QString& photoType)
{
    QXmppVCardIq vCard;
    vCard.setType(QXmppIq::Set);
    vCard.setFullName(fullName);
    vCard.setPhoto(photo);
    vCard.setPhotoType(photoType);
    return request(vCard) == Answer::Result;
}

// True means only that the request was sent. What the other side makes of it shows later, in
// waitForRosterItem() or waitForPresence().
bool XmppPeer::subscribe(const QString& bareJid)
{
    return m_Client.findExtension<QXmppRosterManager>()->subscribe(bareJid);
}

bool XmppPeer::acceptSubscription(const QString& bareJid)
{
    return m_Client.findExtension<QXmppRosterManager>()->acceptSubscription(bareJid);
}

bool XmppPeer::refuseSubscription(const QString& bareJid)
{
    return m_Client.findExtension<QXmppRosterManager>()->refuseSubscription(bareJid);
}

bool XmppPeer::waitForSubscriptionRequest(const QString& fromBareJid)
{
    return QTest::qWaitFor(
        [&] {
            // Searches all presences recorded so far, so a request that came before the call is
            // found, and so is an older one from the same address.
            for (const QXmppPresence& presence : qAsConst(m_Presences)) {
                if (presence.type() == QXmppPresence::Subscribe
                    && QXmppUtils::jidToBareJid(presence.from()) == fromBareJid)
                    return true;
            }
            return false;
        },
        Timeout);
}

bool XmppPeer::waitForRosterItem(const QString& bareJid, QXmppRosterIq::Item::SubscriptionType subscription)
{
    auto* roster = m_Client.findExtension<QXmppRosterManager>();
    return QTest::qWaitFor(
        [&] {
            // The roster is asked for the address first, because getRosterEntry() returns a
            // default item for an unknown one, whose subscription says nothing.
            return roster->getRosterBareJids().contains(bareJid)
                && roster->getRosterEntry(bareJid).subscriptionType() == subscription;
        },
        Timeout);
}

void XmppPeer::setPresence(QXmppPresence::AvailableStatusType status, const QString& statusText)
{
    QXmppPresence presence(QXmppPresence::Available);
    presence.setAvailableStatusType(status);
    presence.setStatusText(statusText);
    m_Client.setClientPresence(presence);
}

bool XmppPeer::waitForPresence(const QString& bareJid, QXmppPresence::Type type, const QString& statusText)
{
    return QTest::qWaitFor(
        [&] {
            // Goes from the newest back, and the first presence from the address decides. After
            // available and then unavailable, a wait for available goes on although the older
            // presence is still in the list. An empty statusText accepts any status.
            for (auto it = m_Presences.crbegin(); it != m_Presences.crend(); ++it) {
                if (QXmppUtils::jidToBareJid(it->from()) == bareJid)
                    return it->type() == type && (statusText.isEmpty() || it->statusText() == statusText);
            }
            return false;
        },
        Timeout);
}

QString XmppPeer::sendChat(const QString& to, const QString& body, bool requestReceipt)
{
    QXmppMessage message(QString(), to, body);
    message.setType(QXmppMessage::Chat);
    message.setReceiptRequested(requestReceipt);
    message.setState(QXmppMessage::Active);
    // Set here because a receipt names the message by its id: the returned value is what
    // waitForReceipt() looks for.
    message.setId(QXmppUtils::generateStanzaUuid());
    m_Client.sendPacket(message);
    return message.id();
}

void XmppPeer::sendChatState(const QString& to, QXmppMessage::State state)
{
    QXmppMessage message(QString(), to);
    message.setType(QXmppMessage::Chat);
    message.setState(state);
    m_Client.sendPacket(message);
}

void XmppPeer::setAnswersReceipts(bool answers)
{
    m_AnswersReceipts = answers;
}

bool XmppPeer::waitForMessage(const QString& fromBareJid, const QString& body, QXmppMessage* message)
{
    return QTest::qWaitFor(
        [&] {
            // Takes the oldest match in the whole record, and the body must be equal, not just
            // contained. A test that sends the same text twice therefore gets the first message
            // both times.
            for (const QXmppMessage& received : qAsConst(m_Messages)) {
                if (QXmppUtils::jidToBareJid(received.from()) == fromBareJid && received.body() == body) {
                    if (message)
                        *message = received;
                    return true;
                }
            }
            return false;
        },
        Timeout);
}

bool XmppPeer::waitForChatState(const QString& fromBareJid, QXmppMessage::State state)
{
    return QTest::qWaitFor(
        [&] {
            // The newest message that carries a state decides, and those without one are skipped.
            // sendChat() sends the active state along, so composing followed by a chat message
            // counts as active.
            for (auto it = m_Messages.crbegin(); it != m_Messages.crend(); ++it) {
                if (QXmppUtils::jidToBareJid(it->from()) == fromBareJid && it->state() != QXmppMessage::None)
                    return it->state() == state;
            }
            return false;
        },
        Timeout);
}

bool XmppPeer::waitForReceipt(const QString& messageId)
{
    return QTest::qWaitFor([&] { return m_Receipted.contains(messageId); }, Timeout);
}

QXmppMucRoom* XmppPeer::joinRoom(const QString& roomJid, const QString& nick, const QString& password, QString* error)
{
    // addRoom() returns the room object already held for this address, if there is one, so
    // configureRoom() works on the same room that is joined here.
    QXmppMucRoom* room = m_Rooms->addRoom(roomJid);
    room->setNickName(nick);
    room->setPassword(password);
    QString failure;
    // A refused join comes back as an error presence from the room.
    const auto connection
        = connect(&m_Client, &QXmppClient::presenceReceived, this, [&](const QXmppPresence& presence) {
              if (presence.type() == QXmppPresence::Error && QXmppUtils::jidToBareJid(presence.from()) == roomJid)
                  failure = errorText(presence.error());
          });
    room->join();
    // The wait also ends on a refusal, hence the second look at isJoined().
    const bool joined
        = QTest::qWaitFor([&] { return room->isJoined() || !failure.isEmpty(); }, Timeout) && room->isJoined();
    disconnect(connection);
    if (joined && m_CreatedRooms.contains(roomJid)) {
        // A room this join created stays locked for others until its owner accepts the defaults.
        if (configureRoom(roomJid, {}, error))
            return room;
        room->leave();
        return nullptr;
    }
    if (joined)
        return room;
    if (error)
        *error = failure.isEmpty() ? QStringLiteral("no answer from the room") : failure;
    return nullptr;
}

// Joins first, because the room gives its form to an owner. For a new room, joinRoom() has already
// accepted the defaults, and the fields are then set by a second submission. When that one fails,
// the result is false but the peer is still in the room.
bool XmppPeer::createRoom(const QString& roomJid, const QString& nick, const QVariantMap& fields, QString* error)
{
    return joinRoom(roomJid, nick, {}, error) && configureRoom(roomJid, fields, error);
}

bool XmppPeer::configureRoom(const QString& roomJid, const QVariantMap& fields, QString* error)
{
    // With no fields, this form is submitted empty, which XEP-0045 defines as accepting the
    // default configuration, so there is no need to fetch the room's form.
    QXmppDataForm form(QXmppDataForm::Submit);
    if (!fields.isEmpty()) {
        QXmppMucRoom* room = m_Rooms->addRoom(roomJid);
        bool received = false;
        // Connected before the form is requested, so that its arrival cannot be missed.
        const auto connection
            = connect(room, &QXmppMucRoom::configurationReceived, this, [&](const QXmppDataForm& offered) {
                  form = offered;
                  received = true;
              });
        const bool offered = room->requestConfiguration() && QTest::qWaitFor([&] { return received; }, Timeout);
        disconnect(connection);
        if (!offered) {
            if (error)
                *error = QStringLiteral("no configuration form from ") + roomJid;
            return false;
        }
        // The room's form is sent back whole with only the given values changed, so its other
        // settings stay as offered. It arrives with the type of a form to fill in and must go back
        // as a submission.
        form.setType(QXmppDataForm::Submit);
        QList<QXmppDataForm::Field> formFields = form.fields();
        for (QXmppDataForm::Field& field : formFields) {
            // A key that the room does not offer is passed over without an error.
            if (fields.contains(field.key()))
                field.setValue(fields.value(field.key()));
        }
        form.setFields(formFields);
    }
    QXmppMucOwnerIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(roomJid);
    iq.setForm(form);
    const Answer answer = request(iq);
    if (answer == Answer::Result)
        return true;
    if (error)
        *error = answer == Answer::Error ? QStringLiteral("the room refused its configuration")
                                         : QStringLiteral("no answer");
    return false;
}

bool XmppPeer::setAffiliation(const QString& roomJid, const QString& bareJid, const QString& affiliation)
{
    QXmppMucItem item;
    item.setJid(bareJid);
    item.setAffiliation(QXmppMucItem::affiliationFromString(affiliation));
    QXmppMucAdminIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(roomJid);
    iq.setItems({item});
    return request(iq) == Answer::Result;
}

// Returns None when the request could not be sent, when the connection was lost or when Timeout
// passed, so callers can tell silence from a refusal. The handler is connected before sending and
// removed before returning, as it refers to locals.
XmppPeer::Answer XmppPeer::request(const QXmppIq& iq)
{
    Answer result = Answer::None;
    const auto connection = connect(&m_Client, &QXmppClient::iqReceived, this, [&](const QXmppIq& received) {
        // Other stanzas pass through here during the wait; only the first answer with the
        // request's id counts.
        if (received.id() != iq.id() || result != Answer::None)
            return;
        result = received.type() == QXmppIq::Result ? Answer::Result : Answer::Error;
    });
    if (m_Client.sendPacket(iq))
        result = QTest::qWaitFor([&] { return result != Answer::None || !m_Client.isConnected(); }, Timeout)
            ? result
            : Answer::None;
    disconnect(connection);
    return result;
}

void XmppPeer::onMessage(const QXmppMessage& message)
{
    if (!message.receiptId().isEmpty())
        m_Receipted << message.receiptId();
    // Nothing follows the stream's end.
    if (message.isReceiptRequested() && m_AnswersReceipts && !m_SigningOut && message.type() != QXmppMessage::Error
        && !message.id().isEmpty()) {
        // The sender is left empty for the server to fill in. A receipt does not itself ask for
        // one, so two peers do not go on answering each other.
        QXmppMessage receipt(QString(), message.from());
        receipt.setType(message.type());
        receipt.setReceiptId(message.id());
        m_Client.sendPacket(receipt);
    }
    // Receipts and bare chat states are recorded too, so messages() can hold entries without a
    // body.
    m_Messages << message;
}

void XmppPeer::onPresence(const QXmppPresence& presence)
{
    m_Presences << presence;
    // The room's presence comes from room address/nick, while joinRoom() looks up the bare
    // address. The status is noted here, as it arrives with the presence that completes the join.
    if (presence.mucStatusCodes().contains(201))
        m_CreatedRooms << QXmppUtils::jidToBareJid(presence.from());
}
