#include "backend_user.h"
#include "support/private_xmpp_server.h"
#include "support/settings_store_fixture.h"
#include "support/tcp_relay.h"
#include "support/vorn_test_tuning.h"
#include "support/xmpp_peer.h"
#include "support/xmpp_test_tuning.h"
#include "vorn/backend/connection.h"
#include "vorn/backend/history/record.h"
#include "vorn/controllers/service_history_reader.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/user_connection_times.h"
#include "vorn/xmpp/chat_domain.h"
#include "vorn/xmpp/early_messages.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/service.h"
#include "xmpp_signing.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QXmppClient.h>
#include <QXmppClientExtension.h>
#include <QXmppElement.h>
#include <QXmppMucManager.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>
#include <QtTest>

#include <memory>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::ChatRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Data::Message::Data;

namespace {

const QString Password = QStringLiteral("chat-secret");
const QStringList Users = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol"),
    QStringLiteral("dave"), QStringLiteral("erin"), QStringLiteral("frank"), QStringLiteral("gwen"),
    QStringLiteral("henry"), QStringLiteral("ivy"), QStringLiteral("jill"), QStringLiteral("kate"),
    QStringLiteral("liam"), QStringLiteral("mia"), QStringLiteral("nina"), QStringLiteral("olivia")};
// Users whose sign-ins fail once the server has handed over what it kept; bob is their contact.
const QStringList FailingUsers = {QStringLiteral("kate"), QStringLiteral("liam"), QStringLiteral("mia")};
const int Delivered = Data::Sent | Data::Delivered;
const QDateTime LongAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

QVariantMap message(int session, const QString& id, const QString& text)
{
    return {{QStringLiteral("session"), session}, {QStringLiteral("id"), id}, {QStringLiteral("text"), text}};
}

// The status changes told for a message, in order.
QList<int> statuses(const QSignalSpy& spy, const QString& id)
{
    QList<int> found;
    for (const QList<QVariant>& arguments : spy) {
        if (arguments.at(1).toString() == id)
            found.append(arguments.at(2).toInt());
    }
    return found;
}

// A chat message stamped by its sender: as sent at stamp, or, with a keeper, as kept by that server
// (or account) since then. The server passes the stamp on as it is.
bool sendStamped(
    XmppPeer& sender, const QString& to, const QString& text, const QDateTime& stamp, const QString& keeper = QString())
{
    QXmppMessage message(QString(), to, text);
    message.setType(QXmppMessage::Chat);
    if (keeper.isEmpty()) {
        message.setStamp(stamp);
    } else {
        QXmppElement delay;
        delay.setTagName(QStringLiteral("delay"));
        delay.setAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:xmpp:delay"));
        delay.setAttribute(QStringLiteral("from"), keeper);
        delay.setAttribute(QStringLiteral("stamp"), QXmppUtils::datetimeToString(stamp));
        message.setExtensions({delay});
    }
    return sender.client().sendPacket(message);
}

// The times of the messages received, by text.
QMap<QString, QDateTime> timesOf(const QSignalSpy& received)
{
    QMap<QString, QDateTime> times;
    for (const QList<QVariant>& arguments : received) {
        const auto record = arguments.at(1).value<ChatMessageRecord>();
        times.insert(record.text, record.time);
    }
    return times;
}

// Holds a sign-in where it stands once the stream is up: the server's answers (every IQ) no longer
// reach the client, while its messages still do.
class AnswersHeld : public QXmppClientExtension
{
public:
    void start() { m_Holding = true; }
    bool handleStanza(const QDomElement& stanza) override
    {
        return m_Holding && stanza.tagName() == QLatin1String("iq");
    }

private:
    bool m_Holding = false;
};

// When the client heard its own presence told back, and the status text told with it.
class OwnPresenceHeard : public QXmppClientExtension
{
public:
    bool handleStanza(const QDomElement& stanza) override
    {
        if (stanza.tagName() == QLatin1String("presence") && !stanza.hasAttribute(QStringLiteral("type")) && client()
            && stanza.attribute(QStringLiteral("from")).compare(client()->configuration().jid(), Qt::CaseInsensitive)
                == 0)
            heard.append({QDateTime::currentDateTimeUtc(), stanza.firstChildElement(QStringLiteral("status")).text()});
        return false;
    }

    QList<QPair<QDateTime, QString>> heard;
};

} // namespace

// One-to-one chat over the XMPP back end against the private server, with a plain client as the party.
class TestXmppChat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void chatBothWaysWithReceiptAndTyping();
    void firstMessageFromSomeoneStartsAChat();
    void messagesThatWaitedComeAfterTheSignIn();
    void messagesOfAFailedSignInComeWithTheNext_data();
    void messagesOfAFailedSignInComeWithTheNext();
    void onlyMessagesTheUserGetsAreConfirmed();
    void otherClientsMessagesAreCopiedHere();
    void messageToOfflinePartyWaitsOnTheServer();
    void sendersStampCannotDateALiveMessage();
    void serversStampDatesWhatItKeptForTheUser_data();
    void serversStampDatesWhatItKeptForTheUser();
    void laterOwnPresenceOpensNoTimeForServersStamps();
    void refusedMessageTimesOutAtOnce();
    void closingTellsTheParty();
    void chatsBeginEntriesOfTheHistory();
    void closingAnEndedChatAgreesAndUnreadOnesAreKept();
    void chatNeedsAPartysAddress();
    void roomChatGoesToTheRoom();
    void historyComesFromTheArchive();
    void longHistoryComesNewestFirst();

private:
    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    std::unique_ptr<BackendUser> m_Alice;
};

void TestXmppChat::initTestCase()
{
    QString error;
    for (const QString& user : Users)
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    // bob is alice's and frank's contact: their clients confirm his messages (a stranger's they do
    // not).
    for (const QString& user : QStringList {QStringLiteral("alice"), QStringLiteral("frank")} + FailingUsers)
        QVERIFY2(m_Server.writeRoster(user, {{m_Server.jid(QStringLiteral("bob")), QString(), {}}}, &error),
            qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppChat::init()
{
    Vorn::Xmpp::TestTuning::setReceiptTimeoutMs(0);
    m_Alice = std::make_unique<BackendUser>(m_Server, Password);
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
}

void TestXmppChat::cleanup()
{
    m_Server.printLogIfFailed();
    m_Alice.reset();
    Vorn::Xmpp::TestTuning::setReceiptTimeoutMs(0);
    Vorn::Controllers::TestTuning::setHistoryLimit(0);
    Vorn::Xmpp::TestTuning::setStoredDeliveryMs(Vorn::Xmpp::MessageTimes::StoredDeliveryMs);
}

void TestXmppChat::cleanupTestCase()
{
    m_Server.distrustCaCertificate();
}

void TestXmppChat::chatBothWaysWithReceiptAndTyping()
{
    XmppPeer bob;
    QString error;
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));

    QSignalSpy changed(m_Alice->connection(), &Vorn::Backend::Connection::chatChanged);
    const int session = m_Alice->startChat(bobJid);
    QVERIFY(session > 0);
    QTRY_COMPARE(changed.count(), 1);
    const auto chat = changed.first().first().value<ChatRecord>();
    QCOMPARE(chat.session, session);
    QCOMPARE(chat.address, bobJid);
    QVERIFY(!chat.group);
    QVERIFY(!chat.incoming);
    // Asked again, the chat under way is the one.
    QCOMPARE(m_Alice->startChat(QStringLiteral("Bob@Localhost")), session);

    // The user types, then writes: the party sees both and confirms the message.
    QCOMPARE(
        m_Alice->ask(Request::SetChatTyping, {{QStringLiteral("session"), session}, {QStringLiteral("typing"), true}})
            .toInt(),
        session);
    QVERIFY(bob.waitForChatState(aliceJid, QXmppMessage::Composing));
    QSignalSpy status(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageStatusChanged);
    QCOMPARE(
        m_Alice->ask(Request::SendChatMessage, message(session, QStringLiteral("m-1"), QStringLiteral("Hi <Bob> & co")))
            .toString(),
        QStringLiteral("m-1"));
    QXmppMessage received;
    QVERIFY(bob.waitForMessage(aliceJid, QStringLiteral("Hi <Bob> & co"), &received));
    QCOMPARE(received.id(), QStringLiteral("m-1"));
    QVERIFY(received.isReceiptRequested());
    QCOMPARE(received.type(), QXmppMessage::Chat);
    QTRY_COMPARE(statuses(status, QStringLiteral("m-1")), QList<int> {Delivered});
    QCOMPARE(status.first().first().toInt(), session);

    // The party types, then answers: typing ends with the message, which the user's client confirms.
    QSignalSpy typers(m_Alice->connection(), &Vorn::Backend::Connection::chatTypersChanged);
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    bob.sendChatState(aliceJid, QXmppMessage::Composing);
    QTRY_COMPARE(typers.count(), 1);
    QCOMPARE(typers.first().at(0).toInt(), session);
    QCOMPARE(typers.first().at(1).toStringList(), QStringList {bobJid});
    const QString answerId = bob.sendChat(aliceJid, QStringLiteral("Hello Alice"));
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(typers.last().at(1).toStringList(), QStringList());
    const auto answer = messages.first().at(1).value<ChatMessageRecord>();
    QCOMPARE(messages.first().at(0).value<ChatRecord>().session, session);
    QCOMPARE(answer.session, session);
    QCOMPARE(answer.text, QStringLiteral("Hello Alice"));
    QCOMPARE(answer.from, bobJid);
    QVERIFY(answer.incoming);
    QVERIFY(!answer.id.isEmpty());
    QVERIFY(answer.id != answerId); // kept apart from the user's own ids
    QVERIFY(qAbs(answer.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(bob.waitForReceipt(answerId));

    // A party who stops typing without writing is no longer typing.
    bob.sendChatState(aliceJid, QXmppMessage::Composing);
    QTRY_COMPARE(typers.last().at(1).toStringList(), QStringList {bobJid});
    bob.sendChatState(aliceJid, QXmppMessage::Paused);
    QTRY_COMPARE(typers.last().at(1).toStringList(), QStringList());
}

void TestXmppChat::firstMessageFromSomeoneStartsAChat()
{
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), Password, &error), qPrintable(error));
    const QString carolJid = m_Server.jid(QStringLiteral("carol"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    QSignalSpy typers(m_Alice->connection(), &Vorn::Backend::Connection::chatTypersChanged);

    // Typing from someone without a chat starts nothing.
    carol.sendChatState(aliceJid, QXmppMessage::Composing);
    carol.sendChat(aliceJid, QStringLiteral("Are you there?"));
    QTRY_COMPARE(messages.count(), 1);
    const auto chat = messages.first().at(0).value<ChatRecord>();
    QVERIFY(chat.session > 0);
    QCOMPARE(chat.address, carolJid);
    QVERIFY(chat.incoming);
    QVERIFY(!chat.group);
    QCOMPARE(typers.count(), 1);
    QCOMPARE(typers.first().at(0).toInt(), chat.session);
    QCOMPARE(typers.first().at(1).toStringList(), QStringList());
    // The second message keeps to that chat; the user's own chat with carol is the same.
    carol.sendChat(aliceJid, QStringLiteral("Hello?"));
    QTRY_COMPARE(messages.count(), 2);
    QCOMPARE(messages.last().at(0).value<ChatRecord>().session, chat.session);
    QCOMPARE(m_Alice->startChat(carolJid), chat.session);

    // A reconnection finds the chat under way.
    QVERIFY(m_Alice->result.chats.isEmpty());
    QVERIFY(m_Alice->reconnect(QStringLiteral("alice")));
    QCOMPARE(m_Alice->result.chats.size(), 1);
    QCOMPARE(m_Alice->result.chats.first().session, chat.session);
    QCOMPARE(m_Alice->result.chats.first().address, carolJid);

    // A new session of the user (the one before signed out, or failed) finds none; the party's
    // next message starts a chat again.
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
    QVERIFY(m_Alice->result.chats.isEmpty());
    QSignalSpy again(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    carol.sendChat(aliceJid, QStringLiteral("Back?"));
    QTRY_COMPARE(again.count(), 1);
    const auto restarted = again.first().at(0).value<ChatRecord>();
    QVERIFY(restarted.session > 0);
    QCOMPARE(restarted.address, carolJid);
    QVERIFY(restarted.incoming);
    QCOMPARE(again.first().at(1).value<ChatMessageRecord>().text, QStringLiteral("Back?"));
}

void TestXmppChat::messagesThatWaitedComeAfterTheSignIn()
{
    XmppPeer bob;
    QString error;
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    // Frank has not signed in yet: the server keeps what bob writes.
    const QString frankJid = m_Server.jid(QStringLiteral("frank"));
    const QString first = bob.sendChat(frankJid, QStringLiteral("Are you there?"));
    const QString second = bob.sendChat(frankJid, QStringLiteral("Call me"));
    QVERIFY(bob.sync());

    // What the session hears of the connection, in order, from its start.
    Vorn::Xmpp::Service service;
    XmppTest::Signing frank(service, XmppTest::loginAddress(m_Server));
    QStringList heard;
    QList<ChatRecord> chats;
    QObject::connect(frank.connection.get(), &Vorn::Backend::Connection::signedIn,
        [&heard](const Vorn::Backend::SignInResult&) { heard << QStringLiteral("signed in"); });
    QObject::connect(frank.connection.get(), &Vorn::Backend::Connection::chatMessageReceived,
        [&heard, &chats](const ChatRecord& chat, const ChatMessageRecord& received) {
            heard << received.text;
            chats << chat;
        });
    QVERIFY(frank.signIn(frankJid, Password));
    QCOMPARE(frank.failure(), 0);
    // Those messages are no chat under way: they come as new ones do.
    QVERIFY(frank.result().chats.isEmpty());
    QTRY_COMPARE(heard,
        (QStringList {QStringLiteral("signed in"), QStringLiteral("Are you there?"), QStringLiteral("Call me")}));
    QCOMPARE(chats.first().address, bobJid);
    QVERIFY(chats.first().incoming);
    QCOMPARE(chats.last().session, chats.first().session);
    QVERIFY(bob.waitForReceipt(first));
    QVERIFY(bob.waitForReceipt(second));

    // Later messages keep to the same chat; each message is confirmed once.
    const QString third = bob.sendChat(frankJid, QStringLiteral("Still there?"));
    QTRY_COMPARE(heard.size(), 4);
    QCOMPARE(heard.last(), QStringLiteral("Still there?"));
    QCOMPARE(chats.last().session, chats.first().session);
    QVERIFY(bob.waitForReceipt(third));
    for (const QString& id : {first, second, third})
        QCOMPARE(bob.receipts().count(id), 1);
}

void TestXmppChat::messagesOfAFailedSignInComeWithTheNext_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("reconnecting");
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("the link is lost, the user signs in again") << FailingUsers.at(0) << false << false;
    QTest::newRow("the link is lost, the session reconnects") << FailingUsers.at(1) << true << false;
    QTest::newRow("the sign-in is given up, the user signs in again") << FailingUsers.at(2) << false << true;
}

void TestXmppChat::messagesOfAFailedSignInComeWithTheNext()
{
    QFETCH(QString, user);
    QFETCH(bool, reconnecting);
    QFETCH(bool, givenUp);
    XmppPeer bob;
    QString error;
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    const QString userJid = m_Server.jid(user);
    Vorn::Xmpp::Service service;
    QString ticket;
    if (reconnecting) {
        // The user's session lost its stream; the server has let go of it.
        XmppTest::Signing lost(service, XmppTest::loginAddress(m_Server));
        QVERIFY(lost.signIn(userJid, Password));
        QCOMPARE(lost.failure(), 0);
        ticket = lost.result().ticket;
        const QString lostJid = XmppTest::xmppClientOf(*lost.connection)->configuration().jid();
        lost.connection.reset();
        QVERIFY(bob.waitUntilGone(lostJid));
    }
    const QString secret = reconnecting ? ticket : Password;
    // The server keeps what bob writes meanwhile.
    const QStringList waited = {
        bob.sendChat(userJid, QStringLiteral("While you were out")), bob.sendChat(userJid, QStringLiteral("Call me"))};
    QVERIFY(bob.sync());

    // The next sign-in gets them from the server, which forgets them, and one more that comes live;
    // then its link is lost (or the sign-in given up) before it ends.
    TcpRelay relay(m_Server.host(), quint16(m_Server.port()));
    QVERIFY(relay.listen());
    XmppTest::Signing failing(service, QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(relay.port()));
    QXmppClient* failingClient = XmppTest::xmppClientOf(*failing.connection);
    auto* held = new AnswersHeld;
    failingClient->insertExtension(0, held);
    QObject::connect(failingClient, &QXmppClient::connected, held, &AnswersHeld::start);
    QSignalSpy shownByFailing(failing.connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(failing.connected.wait(XmppTest::Wait));
    failing.connection->signIn(userJid, secret, QStringLiteral("XMPP"), reconnecting);
    const auto* early = failingClient->findExtension<Vorn::Xmpp::EarlyMessages>();
    QVERIFY(early);
    QTRY_COMPARE_WITH_TIMEOUT(early->count(), 2, XmppTest::Wait);
    const QString live = bob.sendChat(userJid, QStringLiteral("Are you there?"));
    QTRY_COMPARE_WITH_TIMEOUT(early->count(), 3, XmppTest::Wait);
    const QString failingJid = failingClient->configuration().jid();
    if (givenUp) {
        failing.connection.reset();
    } else {
        relay.cutAll();
        QTRY_VERIFY_WITH_TIMEOUT(!failing.failed.isEmpty(), XmppTest::Wait);
    }
    const QDateTime lostAt = QDateTime::currentDateTimeUtc();
    QVERIFY(bob.waitUntilGone(failingJid));
    QVERIFY(failing.signedIn.isEmpty());
    QCOMPARE(shownByFailing.count(), 0);
    QVERIFY(bob.sync());
    QCOMPARE(bob.receipts(), QList<QString>());

    // The account's next sign-in shows them after it signed in, in order, each once, and only then
    // confirms them.
    XmppTest::Signing next(service, XmppTest::loginAddress(m_Server));
    QStringList heard;
    QList<ChatMessageRecord> shown;
    QObject::connect(next.connection.get(), &Vorn::Backend::Connection::signedIn,
        [&heard](const Vorn::Backend::SignInResult&) { heard << QStringLiteral("signed in"); });
    QObject::connect(next.connection.get(), &Vorn::Backend::Connection::chatMessageReceived,
        [&heard, &shown](const ChatRecord&, const ChatMessageRecord& received) {
            heard << received.text;
            shown << received;
        });
    QVERIFY(next.signIn(userJid, secret, reconnecting));
    QCOMPARE(next.failure(), 0);
    QTRY_COMPARE(heard,
        (QStringList {QStringLiteral("signed in"), QStringLiteral("While you were out"), QStringLiteral("Call me"),
            QStringLiteral("Are you there?")}));
    // Each keeps its time: the server's stamp, or when it came to the failed sign-in.
    for (const ChatMessageRecord& received : qAsConst(shown)) {
        QCOMPARE(received.from, bobJid);
        QVERIFY2(received.time <= lostAt, qPrintable(received.time.toString(Qt::ISODateWithMs)));
    }
    for (const QString& id : waited + QStringList {live})
        QVERIFY(bob.waitForReceipt(id));

    // What comes later comes once too; every message is confirmed once.
    const QString later = bob.sendChat(userJid, QStringLiteral("Still there?"));
    QTRY_COMPARE(heard.size(), 5);
    QCOMPARE(heard.last(), QStringLiteral("Still there?"));
    QVERIFY(bob.waitForReceipt(later));
    QVERIFY(bob.sync());
    for (const QString& id : waited + QStringList {live, later})
        QCOMPARE(bob.receipts().count(id), 1);
    QCOMPARE(heard.size(), 5);
}

void TestXmppChat::onlyMessagesTheUserGetsAreConfirmed()
{
    XmppPeer bob;
    QString error;
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);

    // Messages the back end drops, each asking for a receipt: a headline, a group chat line from
    // someone who is no room, typing alone.
    QStringList dropped;
    const auto send = [&](QXmppMessage::Type type, const QString& body) {
        QXmppMessage message(QString(), aliceJid, body);
        message.setId(QStringLiteral("drop-%1").arg(dropped.size()));
        message.setType(type);
        message.setReceiptRequested(true);
        if (body.isEmpty())
            message.setState(QXmppMessage::Composing);
        bob.client().sendPacket(message);
        dropped << message.id();
    };
    send(QXmppMessage::Headline, QStringLiteral("News"));
    send(QXmppMessage::GroupChat, QStringLiteral("Not a room"));
    send(QXmppMessage::Chat, QString());
    // Then one the user gets: its receipt comes after any the others would have had.
    const QString kept = bob.sendChat(aliceJid, QStringLiteral("For you"));
    QVERIFY(bob.waitForReceipt(kept));
    QCOMPARE(messages.count(), 1);
    for (const QString& id : qAsConst(dropped))
        QVERIFY2(!bob.receipts().contains(id), qPrintable(id));
}

void TestXmppChat::otherClientsMessagesAreCopiedHere()
{
    XmppPeer gwen;
    XmppPeer phone;
    QString error;
    QVERIFY2(gwen.signIn(m_Server, QStringLiteral("gwen"), Password, &error), qPrintable(error));
    QVERIFY2(phone.signIn(m_Server, QStringLiteral("alice"), Password, &error), qPrintable(error));
    const QString gwenJid = m_Server.jid(QStringLiteral("gwen"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);

    // What the user writes on the phone shows here as the user's own message.
    phone.sendChat(gwenJid, QStringLiteral("Sent from my phone"));
    QVERIFY(gwen.waitForMessage(aliceJid, QStringLiteral("Sent from my phone")));
    QTRY_COMPARE(messages.count(), 1);
    const auto chat = messages.first().at(0).value<ChatRecord>();
    const auto mine = messages.first().at(1).value<ChatMessageRecord>();
    QCOMPARE(chat.address, gwenJid);
    QVERIFY(!chat.group);
    QCOMPARE(mine.session, chat.session);
    QVERIFY(!mine.incoming);
    QCOMPARE(mine.from, aliceJid);
    QCOMPARE(mine.text, QStringLiteral("Sent from my phone"));
    QCOMPARE(mine.status, Delivered);

    // What gwen writes to the phone alone shows here too, as hers, in the same chat.
    gwen.sendChat(phone.client().configuration().jid(), QStringLiteral("Phone only"), false);
    QVERIFY(phone.waitForMessage(gwenJid, QStringLiteral("Phone only")));
    QTRY_COMPARE(messages.count(), 2);
    const auto theirs = messages.last().at(1).value<ChatMessageRecord>();
    QCOMPARE(theirs.session, chat.session);
    QVERIFY(theirs.incoming);
    QCOMPARE(theirs.from, gwenJid);
    QCOMPARE(theirs.text, QStringLiteral("Phone only"));

    // A copy that someone else makes up puts no words in the user's mouth.
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<sent xmlns='urn:xmpp:carbons:2'><forwarded "
                                               "xmlns='urn:xmpp:forward:0'><message xmlns='jabber:client' "
                                               "from='%1/phone' to='%2' type='chat'><body>I quit</body></message>"
                                               "</forwarded></sent>")
                                    .arg(aliceJid, gwenJid),
        true));
    QXmppMessage forged;
    forged.setTo(aliceJid);
    forged.setType(QXmppMessage::Chat);
    forged.setExtensions({QXmppElement(document.documentElement())});
    QVERIFY(gwen.client().sendPacket(forged));
    gwen.sendChat(aliceJid, QStringLiteral("After the made-up copy"), false);
    QTRY_COMPARE(messages.count(), 3);
    const auto next = messages.last().at(1).value<ChatMessageRecord>();
    QCOMPARE(next.text, QStringLiteral("After the made-up copy"));
    QVERIFY(next.incoming);
}

void TestXmppChat::messageToOfflinePartyWaitsOnTheServer()
{
    Vorn::Xmpp::TestTuning::setReceiptTimeoutMs(1000);
    const QString daveJid = m_Server.jid(QStringLiteral("dave"));
    const int session = m_Alice->startChat(daveJid);
    QVERIFY(session > 0);
    QSignalSpy status(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageStatusChanged);
    QCOMPARE(m_Alice->ask(Request::SendChatMessage, message(session, QStringLiteral("m-off"), QStringLiteral("Later")))
                 .toString(),
        QStringLiteral("m-off"));
    // Nobody confirms it: it times out.
    QTRY_COMPARE(statuses(status, QStringLiteral("m-off")), QList<int> {Data::TimedOut});

    // The party comes back and gets it from the server, with the time it was sent; its receipt
    // tells the user that it arrived after all.
    XmppPeer dave;
    QString error;
    QVERIFY2(dave.signIn(m_Server, QStringLiteral("dave"), Password, &error), qPrintable(error));
    QXmppMessage received;
    QVERIFY(dave.waitForMessage(m_Server.jid(QStringLiteral("alice")), QStringLiteral("Later"), &received));
    QVERIFY(received.stamp().isValid());
    QTRY_COMPARE(statuses(status, QStringLiteral("m-off")), (QList<int> {Data::TimedOut, Delivered}));
}

void TestXmppChat::sendersStampCannotDateALiveMessage()
{
    // The server's flush of what it kept for alice is over.
    Vorn::Xmpp::TestTuning::setStoredDeliveryMs(0);
    XmppPeer erin;
    QString error;
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), Password, &error), qPrintable(error));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QSignalSpy received(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // A stamp of the sender's own, also one that names a server, or alice's own, as the one who
    // kept the message.
    const auto send = [&](const QString& text, const QDateTime& stamp, const QString& keeper = QString()) {
        return sendStamped(erin, aliceJid, text, stamp, keeper);
    };
    const QStringList forged = {QStringLiteral("From long ago"), QStringLiteral("From tomorrow"),
        QStringLiteral("As if kept by a server"), QStringLiteral("As if kept by alice's server")};
    QVERIFY(send(forged.at(0), LongAgo));
    QVERIFY(send(forged.at(1), now.addDays(1)));
    QVERIFY(send(forged.at(2), LongAgo, QStringLiteral("zarn.example")));
    QVERIFY(send(forged.at(3), LongAgo, m_Server.domain()));
    QVERIFY(send(QStringLiteral("A minute late"), now.addSecs(-60)));
    QTRY_COMPARE(received.count(), 5);
    const QDateTime arrived = QDateTime::currentDateTimeUtc();
    QMap<QString, QDateTime> times = timesOf(received);
    // Dated at their arrival, not where the sender put them.
    for (const QString& text : forged)
        QVERIFY2(times.value(text) >= now.addSecs(-1) && times.value(text) <= arrived, qPrintable(text));
    // Within a small window, the sender's time holds.
    QCOMPARE(times.value(QStringLiteral("A minute late")), now.addSecs(-60));

    // alice signs out and in again. What the server kept meanwhile is dated by its stamp; while it
    // hands that over, a stamp naming her server from before she left, or from after she came
    // back, is forged.
    QSignalSpy signedOut(m_Alice->connection(), &Vorn::Backend::Connection::signedOut);
    const QString aliceSession = XmppTest::xmppClientOf(*m_Alice->connection())->configuration().jid();
    QVERIFY2(!QXmppUtils::jidToResource(aliceSession).isEmpty(), qPrintable(aliceSession));
    m_Alice->connection()->signOut();
    QVERIFY(signedOut.wait());
    // What erin writes now must find alice away, not her closing stream.
    QVERIFY(erin.waitUntilGone(aliceSession));
    const QDateTime left = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    erin.sendChat(aliceJid, QStringLiteral("Kept while you were away"), false);
    QVERIFY(erin.sync());
    const QDateTime kept = QDateTime::currentDateTimeUtc();
    Vorn::Xmpp::TestTuning::setStoredDeliveryMs(600000);
    XmppTest::Signing again(m_Alice->service(), XmppTest::loginAddress(m_Server));
    QSignalSpy receivedAgain(again.connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(again.signIn(aliceJid, Password));
    QVERIFY(!again.signedIn.isEmpty());
    const QDateTime back = QDateTime::currentDateTimeUtc();
    const QStringList forgedAgain
        = {QStringLiteral("As if kept before alice left"), QStringLiteral("As if kept after alice came back")};
    QVERIFY(send(forgedAgain.at(0), LongAgo, m_Server.domain()));
    QVERIFY(send(forgedAgain.at(1), now.addDays(1), m_Server.domain()));
    QTRY_COMPARE(receivedAgain.count(), 3);
    const QDateTime arrivedAgain = QDateTime::currentDateTimeUtc();
    times = timesOf(receivedAgain);
    const QDateTime keptAt = times.value(QStringLiteral("Kept while you were away"));
    QVERIFY2(keptAt >= left && keptAt <= kept, qPrintable(keptAt.toString(Qt::ISODateWithMs)));
    for (const QString& text : forgedAgain)
        QVERIFY2(times.value(text) >= back.addSecs(-1) && times.value(text) <= arrivedAgain, qPrintable(text));
}

void TestXmppChat::serversStampDatesWhatItKeptForTheUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("earlierRun");
    QTest::addColumn<int>("storedAwaySecs");
    QTest::addColumn<bool>("halfHourBelieved");
    // henry used the program in an earlier run and signed out; ivy's settings say she left an hour
    // ago; jill never used it here; olivia's settings say she leaves in an hour (a clock set back, an
    // edited file), which bounds nothing.
    QTest::newRow("signed out in an earlier run") << QStringLiteral("henry") << true << 0 << false;
    QTest::newRow("away for an hour as her settings say") << QStringLiteral("ivy") << false << 3600 << true;
    QTest::newRow("never here before") << QStringLiteral("jill") << false << 0 << false;
    QTest::newRow("her settings name a time to come") << QStringLiteral("olivia") << false << -3600 << false;
}

void TestXmppChat::serversStampDatesWhatItKeptForTheUser()
{
    QFETCH(QString, user);
    QFETCH(bool, earlierRun);
    QFETCH(int, storedAwaySecs);
    QFETCH(bool, halfHourBelieved);
    // The user's own settings outlast the run; each run of the program has a service of its own,
    // which keeps its connection times there as the client has it do.
    SettingsStoreFixture settings({Vorn::Settings::User});
    QSettings stored(Vorn::Settings::filePath(Vorn::Settings::User), QSettings::IniFormat);
    const QString userJid = m_Server.jid(user);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    XmppPeer erin;
    QString error;
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), Password, &error), qPrintable(error));
    if (storedAwaySecs != 0) {
        stored.setValue(QStringLiteral("xmpp/connectedAccount"), userJid);
        stored.setValue(QStringLiteral("xmpp/connectedUntil"), now.addSecs(-storedAwaySecs).toString(Qt::ISODate));
        stored.sync();
    }
    if (earlierRun) {
        Vorn::Xmpp::Service earlierService;
        earlierService.setConnectionTimes(std::make_unique<Vorn::UserConnectionTimes>());
        XmppTest::Signing earlier(earlierService, XmppTest::loginAddress(m_Server));
        QVERIFY(earlier.signIn(userJid, Password));
        QVERIFY(!earlier.signedIn.isEmpty());
        const QString session = XmppTest::xmppClientOf(*earlier.connection)->configuration().jid();
        const QDateTime leaving = QDateTime::currentDateTimeUtc();
        earlier.connection->signOut();
        QTRY_VERIFY_WITH_TIMEOUT(!earlier.signedOut.isEmpty(), XmppTest::Wait);
        QVERIFY(erin.waitUntilGone(session));
        // The settings say when the connection ended.
        stored.sync();
        QCOMPARE(stored.value(QStringLiteral("xmpp/connectedAccount")).toString(), userJid);
        const QDateTime ended
            = QDateTime::fromString(stored.value(QStringLiteral("xmpp/connectedUntil")).toString(), Qt::ISODate);
        QVERIFY2(ended >= leaving && ended <= QDateTime::currentDateTimeUtc(),
            qPrintable(ended.toString(Qt::ISODateWithMs)));
    }

    // The user is away: what erin writes waits on the server.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    erin.sendChat(userJid, QStringLiteral("Kept for you"), false);
    QVERIFY(erin.sync());
    const QDateTime kept = QDateTime::currentDateTimeUtc();

    // The first sign-in of a new run. While the server hands over what it kept, erin stamps
    // messages as kept by the user's server long ago, and half an hour ago.
    Vorn::Xmpp::TestTuning::setStoredDeliveryMs(600000);
    Vorn::Xmpp::Service service;
    service.setConnectionTimes(std::make_unique<Vorn::UserConnectionTimes>());
    XmppTest::Signing signing(service, XmppTest::loginAddress(m_Server));
    QSignalSpy received(signing.connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    const QDateTime signingIn = QDateTime::currentDateTimeUtc();
    QVERIFY(signing.signIn(userJid, Password));
    QVERIFY(!signing.signedIn.isEmpty());
    const QDateTime back = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // The settings now say the user was connected at the sign-in, whatever they said before.
    stored.sync();
    const QDateTime noted
        = QDateTime::fromString(stored.value(QStringLiteral("xmpp/connectedUntil")).toString(), Qt::ISODate);
    QVERIFY2(
        noted >= signingIn && noted <= QDateTime::currentDateTimeUtc(), qPrintable(noted.toString(Qt::ISODateWithMs)));
    const QDateTime halfHourAgo = now.addSecs(-1800);
    QVERIFY(sendStamped(erin, userJid, QStringLiteral("As if kept long ago"), LongAgo, m_Server.domain()));
    QVERIFY(sendStamped(erin, userJid, QStringLiteral("As if kept half an hour ago"), halfHourAgo, m_Server.domain()));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, XmppTest::Wait);
    const QDateTime arrived = QDateTime::currentDateTimeUtc();
    const QMap<QString, QDateTime> times = timesOf(received);
    // A server's stamp from before the user's last known connection is forged; from after it, it is
    // believed; with no connection known, none is.
    const QDateTime longAgoAt = times.value(QStringLiteral("As if kept long ago"));
    QVERIFY2(longAgoAt >= back && longAgoAt <= arrived, qPrintable(longAgoAt.toString(Qt::ISODateWithMs)));
    const QDateTime halfHourAt = times.value(QStringLiteral("As if kept half an hour ago"));
    if (halfHourBelieved)
        QCOMPARE(halfHourAt, halfHourAgo);
    else
        QVERIFY2(halfHourAt >= back && halfHourAt <= arrived, qPrintable(halfHourAt.toString(Qt::ISODateWithMs)));
    // What the server kept moments ago holds its time.
    const QDateTime keptAt = times.value(QStringLiteral("Kept for you"));
    QVERIFY2(keptAt >= before && keptAt <= kept, qPrintable(keptAt.toString(Qt::ISODateWithMs)));
}

// The server's stamps on what it kept count only while it hands that over: from the sign-in, or
// from when it tells the session's first presence back. A presence the user sets later is told
// back too, and opens no new time in which a stamp naming the server would pass.
void TestXmppChat::laterOwnPresenceOpensNoTimeForServersStamps()
{
    SettingsStoreFixture settings({Vorn::Settings::User});
    QSettings stored(Vorn::Settings::filePath(Vorn::Settings::User), QSettings::IniFormat);
    const QString userJid = m_Server.jid(QStringLiteral("nina"));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // Away for an hour: a stamp from half an hour ago is one the server could have put.
    stored.setValue(QStringLiteral("xmpp/connectedAccount"), userJid);
    stored.setValue(QStringLiteral("xmpp/connectedUntil"), now.addSecs(-3600).toString(Qt::ISODate));
    stored.sync();
    XmppPeer erin;
    QString error;
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), Password, &error), qPrintable(error));

    const int window = 1000;
    Vorn::Xmpp::TestTuning::setStoredDeliveryMs(window);
    Vorn::Xmpp::Service service;
    XmppTest::Signing signing(service, XmppTest::loginAddress(m_Server));
    auto* heard = new OwnPresenceHeard;
    XmppTest::xmppClientOf(*signing.connection)->insertExtension(0, heard);
    QSignalSpy received(signing.connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(signing.signIn(userJid, Password));
    QVERIFY(!signing.signedIn.isEmpty());
    const QDateTime signedIn = QDateTime::currentDateTimeUtc();
    // The first presence is told back (before the sign-in ended or after it); the time for the
    // server's stamps passes.
    QTRY_COMPARE_WITH_TIMEOUT(heard->heard.size(), 1, XmppTest::Wait);
    const QDateTime opened = qMax(signedIn, heard->heard.first().first);
    QTRY_VERIFY(opened.msecsTo(QDateTime::currentDateTimeUtc()) > window);

    // The user sets a status; the server tells it back; then a stamp naming the server comes.
    const QString status = QStringLiteral("Back at the desk");
    QVERIFY(signing.ask(Request::PublishStatusText, {{QStringLiteral("text"), status}}));
    QTRY_VERIFY_WITH_TIMEOUT(heard->heard.size() >= 2 && heard->heard.last().second == status, XmppTest::Wait);
    const QString session = XmppTest::xmppClientOf(*signing.connection)->configuration().jid();
    const QDateTime sent = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    QVERIFY(sendStamped(
        erin, session, QStringLiteral("As if kept half an hour ago"), now.addSecs(-1800), m_Server.domain()));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, XmppTest::Wait);
    const QDateTime at = timesOf(received).value(QStringLiteral("As if kept half an hour ago"));
    QVERIFY2(at >= sent && at <= QDateTime::currentDateTimeUtc(), qPrintable(at.toString(Qt::ISODateWithMs)));
}

void TestXmppChat::refusedMessageTimesOutAtOnce()
{
    // Long enough that only the server's refusal can end the wait.
    Vorn::Xmpp::TestTuning::setReceiptTimeoutMs(600000);
    const int session = m_Alice->startChat(QStringLiteral("nobody@localhost"));
    QVERIFY(session > 0);
    QSignalSpy status(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageStatusChanged);
    QCOMPARE(m_Alice->ask(Request::SendChatMessage, message(session, QStringLiteral("m-x"), QStringLiteral("Hello?")))
                 .toString(),
        QStringLiteral("m-x"));
    QTRY_COMPARE(statuses(status, QStringLiteral("m-x")), QList<int> {Data::TimedOut});
}

void TestXmppChat::closingTellsTheParty()
{
    XmppPeer erin;
    QString error;
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), Password, &error), qPrintable(error));
    const int session = m_Alice->startChat(m_Server.jid(QStringLiteral("erin")));
    QVERIFY(session > 0);
    QSignalSpy ended(m_Alice->connection(), &Vorn::Backend::Connection::chatEnded);
    QCOMPARE(m_Alice->ask(Request::CloseChat, {{QStringLiteral("session"), session}}).toInt(), session);
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(0).toInt(), session);
    QCOMPARE(ended.first().at(1).toInt(), 0); // closed by the user
    QVERIFY(erin.waitForChatState(m_Server.jid(QStringLiteral("alice")), QXmppMessage::Gone));
    // The chat is gone: nothing more goes to it.
    RequestError refused;
    QVERIFY(
        !m_Alice->ask(Request::SendChatMessage, message(session, QStringLiteral("m-2"), QStringLiteral("?")), &refused)
             .isValid());
    QCOMPARE(refused.code, RequestError::NotFound);

    // Ending all chats ends every one-to-one chat; XMPP has no calls to end.
    const int first = m_Alice->startChat(m_Server.jid(QStringLiteral("erin")));
    const int second = m_Alice->startChat(m_Server.jid(QStringLiteral("frank")));
    QVERIFY(first > 0 && second > 0 && first != session && second != first);
    QCOMPARE(m_Alice->ask(Request::EndCommunications, {{QStringLiteral("media"), QStringLiteral("calls")}}).toInt(), 0);
    QCOMPARE(m_Alice->ask(Request::EndCommunications, {{QStringLiteral("media"), QStringLiteral("chats")}}).toInt(), 2);
    QTRY_COMPARE(ended.count(), 3);
    QCOMPARE(QSet<int>({ended.at(1).at(0).toInt(), ended.at(2).at(0).toInt()}), QSet<int>({first, second}));
}

// The server keeps no list of the user's chats: each chat that begins, whoever began it and from
// which of the user's clients, is an entry of the history, which every later sign-in of the run
// lists again. Messages within a chat add none.
void TestXmppChat::chatsBeginEntriesOfTheHistory()
{
    using Vorn::History::Record;
    XmppPeer henry;
    XmppPeer phone;
    QString error;
    QVERIFY2(henry.signIn(m_Server, QStringLiteral("henry"), Password, &error), qPrintable(error));
    QVERIFY2(phone.signIn(m_Server, QStringLiteral("alice"), Password, &error), qPrintable(error));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    const QString henryJid = m_Server.jid(QStringLiteral("henry"));
    const QString ivyJid = m_Server.jid(QStringLiteral("ivy"));
    const QString jillJid = m_Server.jid(QStringLiteral("jill"));
    QVERIFY(m_Alice->result.history.isEmpty());
    QSignalSpy added(m_Alice->connection(), &Vorn::Backend::Connection::historyAdded);
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    // A party's first message, the user's chat, the user's message from the phone.
    henry.sendChat(aliceJid, QStringLiteral("First"));
    QTRY_COMPARE(added.count(), 1);
    henry.sendChat(aliceJid, QStringLiteral("Second"));
    QTRY_COMPARE(messages.count(), 2);
    QVERIFY(m_Alice->startChat(ivyJid) > 0);
    QTRY_COMPARE(added.count(), 2);
    phone.sendChat(jillJid, QStringLiteral("From the phone"));
    QTRY_COMPARE(added.count(), 3);
    QTRY_COMPARE(messages.count(), 3);
    // Asked again, the chat under way begins nothing.
    QVERIFY(m_Alice->startChat(ivyJid) > 0);

    QList<Record> entries;
    for (const QList<QVariant>& arguments : added)
        entries.append(arguments.first().value<Record>());
    const QList<QPair<QString, bool>> expected
        = {{henryJid, true}, {ivyJid, false}, {jillJid, false}}; // address, incoming
    QSet<QString> ids;
    for (int i = 0; i < entries.size(); ++i) {
        const Record& entry = entries.at(i);
        QCOMPARE(entry.type, Record::Chat);
        QCOMPARE(entry.address, expected.at(i).first);
        QCOMPARE(entry.incoming, expected.at(i).second);
        QVERIFY(!entry.unread); // what is unread shows in the chat itself
        QVERIFY(!entry.local); // the program marks what it keeps
        QVERIFY(entry.time >= before && entry.time <= QDateTime::currentDateTimeUtc());
        QVERIFY(!entry.id.isEmpty());
        ids.insert(entry.id);
    }
    QCOMPARE(ids.size(), 3);

    // A reconnection lists them: a session drops only what its service no longer lists.
    QVERIFY(m_Alice->reconnect(QStringLiteral("alice")));
    QCOMPARE(m_Alice->result.history.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_Alice->result.history.at(i).id, entries.at(i).id);
        QCOMPARE(m_Alice->result.history.at(i).address, entries.at(i).address);
    }
    // henry's chat goes on: his next message begins nothing; once the user closed it, it does.
    QSignalSpy addedAgain(m_Alice->connection(), &Vorn::Backend::Connection::historyAdded);
    QSignalSpy messagesAgain(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    henry.sendChat(aliceJid, QStringLiteral("Still there?"));
    QTRY_COMPARE(messagesAgain.count(), 1);
    QCOMPARE(addedAgain.count(), 0);
    const int session = messagesAgain.first().first().value<ChatRecord>().session;
    QCOMPARE(m_Alice->ask(Request::CloseChat, {{QStringLiteral("session"), session}}).toInt(), session);
    henry.sendChat(aliceJid, QStringLiteral("Bye then"));
    QTRY_COMPARE(addedAgain.count(), 1);
    const auto restarted = addedAgain.first().first().value<Record>();
    QCOMPARE(restarted.address, henryJid);
    QVERIFY(restarted.incoming);
    QVERIFY(!ids.contains(restarted.id));

    // A new sign-in of the user in this run lists the run's entries too.
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
    QCOMPARE(m_Alice->result.history.size(), 4);
    QCOMPARE(m_Alice->result.history.last().id, restarted.id);
}

// The limit of communications closes chats in bursts, some twice before the first end reaches the
// client; one it closes unread stays in the history as a missed chat.
void TestXmppChat::closingAnEndedChatAgreesAndUnreadOnesAreKept()
{
    using Vorn::History::Record;
    XmppPeer nina;
    QString error;
    QVERIFY2(nina.signIn(m_Server, QStringLiteral("nina"), Password, &error), qPrintable(error));
    QSignalSpy added(m_Alice->connection(), &Vorn::Backend::Connection::historyAdded);
    QSignalSpy changed(m_Alice->connection(), &Vorn::Backend::Connection::historyChanged);
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    nina.sendChat(m_Server.jid(QStringLiteral("alice")), QStringLiteral("Unread"));
    QTRY_COMPARE(messages.count(), 1);
    QTRY_COMPARE(added.count(), 1);
    const auto begun = added.first().first().value<Record>();
    const int session = messages.first().first().value<ChatRecord>().session;

    const QVariantMap unreadClose {{QStringLiteral("session"), session}, {QStringLiteral("unread"), true}};
    QCOMPARE(m_Alice->ask(Request::CloseChat, unreadClose).toInt(), session);
    QTRY_COMPARE(changed.count(), 1);
    auto missed = changed.first().first().value<Record>();
    QCOMPARE(missed.id, begun.id);
    QCOMPARE(missed.address, m_Server.jid(QStringLiteral("nina")));
    QVERIFY(missed.unread);

    // Closed again: it is closed, as the window asks; a session the run never had is not.
    RequestError refused;
    QCOMPARE(m_Alice->ask(Request::CloseChat, {{QStringLiteral("session"), session}}, &refused).toInt(), session);
    QCOMPARE(refused.code, RequestError::NoError);
    QVERIFY(!m_Alice->ask(Request::CloseChat, {{QStringLiteral("session"), session + 1000}}, &refused).isValid());
    QCOMPARE(refused.code, RequestError::NotFound);

    // The user marks it seen; the next sign-in of the run lists it so.
    const QVariantMap seen {{QStringLiteral("ids"), QStringList {begun.id}}, {QStringLiteral("unread"), false}};
    QCOMPARE(m_Alice->ask(Request::SetHistoryUnread, seen).toStringList(), QStringList {begun.id});
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(!changed.last().first().value<Record>().unread);
    QCOMPARE(added.count(), 1);
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
    QCOMPARE(m_Alice->result.history.size(), 1);
    QVERIFY(!m_Alice->result.history.first().unread);
}

// A chat with several parties, or a group chat, is a private room's (tst_xmpp_room_invitations).
void TestXmppChat::chatNeedsAPartysAddress()
{
    RequestError refused;
    QVERIFY(!m_Alice
                 ->ask(Request::StartChat, {{QStringLiteral("addresses"), QStringList {QStringLiteral("no address")}}},
                     &refused)
                 .isValid());
    QCOMPARE(refused.code, RequestError::Refused);
}

void TestXmppChat::roomChatGoesToTheRoom()
{
    XmppPeer bob;
    QString error;
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
    const QString roomJid = QStringLiteral("talk@") + QLatin1String(PrivateXmppServer::RoomService);
    QXmppMucRoom* room = bob.joinRoom(roomJid, QStringLiteral("bob"), {}, &error);
    QVERIFY2(room, qPrintable(error));
    // The user is in the room (the rooms domain's part), and its group chat is a session of the account.
    QXmppPresence join;
    join.setTo(roomJid + QStringLiteral("/alice"));
    join.setMucSupported(true);
    QVERIFY(XmppTest::xmppClientOf(*m_Alice->connection())->sendPacket(join));
    QTRY_VERIFY(room->participants().contains(roomJid + QStringLiteral("/alice")));
    const int session = m_Alice->service().account(m_Server.jid(QStringLiteral("alice"))).sessionFor(roomJid, true);

    // What the user writes goes to the room, whose echo tells that it arrived; typing shows there too.
    QSignalSpy status(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageStatusChanged);
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    m_Alice->ask(Request::SetChatTyping, {{QStringLiteral("session"), session}, {QStringLiteral("typing"), true}});
    QVERIFY(bob.waitForChatState(roomJid, QXmppMessage::Composing));
    QCOMPARE(
        m_Alice->ask(Request::SendChatMessage, message(session, QStringLiteral("g-1"), QStringLiteral("Hello room")))
            .toString(),
        QStringLiteral("g-1"));
    QXmppMessage received;
    QVERIFY(bob.waitForMessage(roomJid, QStringLiteral("Hello room"), &received));
    QCOMPARE(received.type(), QXmppMessage::GroupChat);
    QCOMPARE(received.from(), roomJid + QStringLiteral("/alice"));
    QVERIFY(!received.isReceiptRequested());
    QTRY_COMPARE(statuses(status, QStringLiteral("g-1")), QList<int> {Delivered});
    // The room's messages are the rooms domain's to report, and its occupants' chats are not the user's.
    QStringList bodies;
    QObject listening;
    connect(XmppTest::xmppClientOf(*m_Alice->connection()), &QXmppClient::messageReceived, &listening,
        [&bodies](const QXmppMessage& stanza) { bodies.append(stanza.body()); });
    room->sendMessage(QStringLiteral("Hi all"));
    QTRY_VERIFY(bodies.contains(QStringLiteral("Hi all")));
    QCOMPARE(messages.count(), 0);
}

void TestXmppChat::historyComesFromTheArchive()
{
    XmppPeer frank;
    QString error;
    QVERIFY2(frank.signIn(m_Server, QStringLiteral("frank"), Password, &error), qPrintable(error));
    const QString frankJid = m_Server.jid(QStringLiteral("frank"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    const int session = m_Alice->startChat(frankJid);
    QVERIFY(session > 0);
    QSignalSpy messages(m_Alice->connection(), &Vorn::Backend::Connection::chatMessageReceived);
    m_Alice->ask(Request::SendChatMessage, message(session, QStringLiteral("m-h1"), QStringLiteral("first")));
    QVERIFY(frank.waitForMessage(aliceJid, QStringLiteral("first")));
    frank.sendChat(aliceJid, QStringLiteral("second"));
    QTRY_COMPARE(messages.count(), 1);
    const auto live = messages.first().at(1).value<ChatMessageRecord>();
    QVERIFY(frank.sync());

    // The archive holds both, oldest first, under the ids the chat knows them by.
    const auto history = [this, &frankJid](const QDateTime& since = {}) {
        return m_Alice
            ->ask(Request::FetchChatHistory, {{QStringLiteral("address"), frankJid}, {QStringLiteral("since"), since}})
            .value<Vorn::Backend::ChatHistoryPage>()
            .messages;
    };
    QList<ChatMessageRecord> found = history();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).id, QStringLiteral("m-h1"));
    QCOMPARE(found.at(0).text, QStringLiteral("first"));
    QVERIFY(!found.at(0).incoming);
    QCOMPARE(found.at(0).status, Delivered);
    QCOMPARE(found.at(1).id, live.id);
    QCOMPARE(found.at(1).text, QStringLiteral("second"));
    QCOMPARE(found.at(1).from, frankJid);
    QVERIFY(found.at(1).incoming);
    QVERIFY(found.at(0).time <= found.at(1).time);
    QVERIFY(history(QDateTime::currentDateTimeUtc().addSecs(3600)).isEmpty());

    // The archive forgets nothing, but what the user deleted stays away.
    QCOMPARE(
        m_Alice
            ->ask(Request::DeleteChatMessage, {{QStringLiteral("address"), frankJid}, {QStringLiteral("id"), live.id}})
            .toString(),
        live.id);
    found = history();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().id, QStringLiteral("m-h1"));
    QVERIFY(m_Alice->ask(Request::DeleteChatHistory, {{QStringLiteral("address"), frankJid}}).isValid());
    QVERIFY(history().isEmpty());
}

void TestXmppChat::longHistoryComesNewestFirst()
{
    // Five pages of this server's fifty; three messages a second, so that a page ends inside one.
    constexpr int Total = 231;
    const QString graceJid = m_Server.jid(QStringLiteral("grace"));
    const QString frankJid = m_Server.jid(QStringLiteral("frank"));
    QList<PrivateXmppServer::ArchivedMessage> archive;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-10);
    for (int i = 0; i < Total; ++i) {
        const bool incoming = i % 2 == 1;
        archive.append({incoming ? frankJid : graceJid + QStringLiteral("/desk"), incoming ? graceJid : frankJid,
            QStringLiteral("note %1").arg(i), start.addSecs(i / 3)});
    }
    m_Alice.reset();
    m_Server.stop();
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("grace"), Password, &error), qPrintable(error));
    QVERIFY2(m_Server.writeArchive(QStringLiteral("grace"), archive, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    BackendUser grace(m_Server, Password);
    QVERIFY(grace.signIn(QStringLiteral("grace")));
    const auto notes = [](const QStringList& texts) {
        QStringList expected;
        for (int i = Total - texts.size(); i < Total; ++i)
            expected.append(QStringLiteral("note %1").arg(i));
        return expected;
    };

    // The service answers a page at a time from the newest, each naming the one before it.
    QStringList read;
    QStringList newest;
    QString before;
    int pages = 0;
    do {
        QVariantMap payload {{QStringLiteral("address"), frankJid}};
        if (pages > 0)
            payload.insert(QStringLiteral("before"), before);
        const auto page = grace.ask(Request::FetchChatHistory, payload).value<Vorn::Backend::ChatHistoryPage>();
        QVERIFY(!page.messages.isEmpty());
        QStringList texts;
        for (const ChatMessageRecord& message : page.messages)
            texts.append(message.text);
        read = texts + read;
        if (pages == 0)
            newest = texts;
        QCOMPARE(read, notes(read));
        // Each with its side, under the ids the chat knows them by.
        for (const ChatMessageRecord& message : page.messages) {
            const bool incoming = message.text.mid(5).toInt() % 2 == 1;
            QCOMPARE(message.incoming, incoming);
            QCOMPARE(message.id.startsWith(QStringLiteral("in-")), incoming);
        }
        before = page.before;
    } while (!before.isEmpty() && ++pages < Total);
    QCOMPARE(read.size(), Total);
    QVERIFY(pages > 1);
    // A page the server does not know ends the history; ejabberd reads such a page as the archive's
    // end and answers its newest page again.
    RequestError refused;
    const auto unknown
        = grace
              .ask(Request::FetchChatHistory,
                  {{QStringLiteral("address"), frankJid}, {QStringLiteral("before"), QStringLiteral("no-such-page")}},
                  &refused)
              .value<Vorn::Backend::ChatHistoryPage>();
    if (m_Server.kind() == PrivateXmppServer::Kind::Ejabberd) {
        QStringList again;
        for (const ChatMessageRecord& message : unknown.messages)
            again.append(message.text);
        QCOMPARE(again, newest);
    } else {
        QVERIFY(unknown.before.isEmpty());
    }

    // The chat shows the newest page first, then older ones in few batches, up to its limit: each
    // message once, in order.
    constexpr int Limit = 180;
    Vorn::Controllers::TestTuning::setHistoryLimit(Limit);
    Vorn::Requests::RequestChannel requests;
    requests.attach(grace.connection());
    ChatRecord record;
    record.address = frankJid;
    Vorn::Controllers::XmppChat chat(record, &requests, graceJid);
    Vorn::Models::ChatModel* model = chat.getChatModel();
    QList<QStringList> shown;
    connect(model, &QAbstractItemModel::modelReset, this, [model, &shown] {
        QStringList texts;
        for (const Data& message : model->getMessages())
            texts.append(message.text());
        shown.append(texts);
    });
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QTRY_VERIFY(!shown.isEmpty() && shown.last().size() == Limit);
    QTRY_COMPARE(requests.pendingCount(), 0);
    QVERIFY2(shown.size() <= 5, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.at(1).size() < Limit);
    for (int i = 1; i < shown.size(); ++i) {
        QVERIFY(shown.at(i).size() > shown.at(i - 1).size());
        QCOMPARE(shown.at(i), notes(shown.at(i)));
    }
    QCOMPARE(shown.last().size(), Limit);
    QCOMPARE(model->getMessages().first().direction(), int(Data::Incoming));
    QCOMPARE(model->getMessages().last().direction(), int(Data::Outgoing));
}

QTEST_GUILESS_MAIN(TestXmppChat)
#include "tst_xmpp_chat.moc"
