#include "support/private_prosody.h"
#include "support/sim_fixtures.h"
#include "support/xmpp_peer.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/backend/connection.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/chat_endpoint.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/databases/comms.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/xmpp/chat_domain.h"
#include "vorn/xmpp/service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmppMucManager.h>
#include <QXmppPresence.h>
#include <QtTest>

#include <memory>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::ChatRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Data::Message::Data;

namespace {

const QString Password = QStringLiteral("chat-secret");
const QStringList Users
    = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave"),
        QStringLiteral("erin"), QStringLiteral("frank"), QStringLiteral("gina"), QStringLiteral("hank")};
const int Delivered = Data::Sent | Data::Delivered;
using Ft = Vorn::Data::FTAdapter;

// The signed-in user's side, as the session drives it: a connection of the XMPP back end.
class User
{
public:
    explicit User(const PrivateProsody& server)
        : m_Server(server)
    {
    }

    // Signs in on a new connection of the service (again: as a reconnection would).
    bool signIn(const QString& user)
    {
        m_Connection.reset(
            m_Service.connectTo(QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()), nullptr));
        QSignalSpy connected(m_Connection.get(), &Vorn::Backend::Connection::connected);
        if (!connected.wait(XmppPeer::Timeout))
            return false;
        QSignalSpy signedIn(m_Connection.get(), &Vorn::Backend::Connection::signedIn);
        m_Connection->signIn(m_Server.jid(user), Password, QString(), false);
        if (!signedIn.wait(XmppPeer::Timeout))
            return false;
        result = signedIn.first().first().value<Vorn::Backend::SignInResult>();
        return true;
    }

    Vorn::Backend::Connection* operator->() const { return m_Connection.get(); }
    Vorn::Backend::Connection* connection() const { return m_Connection.get(); }
    Vorn::Xmpp::Service& service() { return m_Service; }

    // Sends the request and waits for its answer; an invalid result when refused (error: why).
    QVariant ask(Request::Kind kind, const QVariantMap& payload, RequestError* error = nullptr)
    {
        QSignalSpy answered(m_Connection.get(), &Vorn::Backend::Connection::answered);
        QSignalSpy refused(m_Connection.get(), &Vorn::Backend::Connection::refused);
        const int id = m_Connection->send(kind, payload);
        const auto find = [id](const QSignalSpy& spy) {
            for (const QList<QVariant>& arguments : spy) {
                if (arguments.first().toInt() == id)
                    return arguments.at(1);
            }
            return QVariant();
        };
        QElapsedTimer timer;
        timer.start();
        while (!find(answered).isValid() && !find(refused).isValid() && timer.elapsed() < XmppPeer::Timeout)
            QTest::qWait(5);
        if (error)
            *error = find(refused).value<RequestError>();
        return find(answered);
    }

    int startChat(const QString& party)
    {
        return ask(Request::StartChat, {{QStringLiteral("addresses"), QStringList {party}}}).toInt();
    }

    Vorn::Backend::SignInResult result;

private:
    const PrivateProsody& m_Server;
    Vorn::Xmpp::Service m_Service;
    std::unique_ptr<Vorn::Backend::Connection> m_Connection;
};

// The transfer's states as told, in order.
QList<int> states(const QSignalSpy& spy, const QString& id)
{
    QList<int> found;
    for (const QList<QVariant>& arguments : spy) {
        const auto record = arguments.first().value<Vorn::Backend::FileTransferRecord>();
        if (record.id == id && (found.isEmpty() || found.last() != record.state))
            found.append(record.state);
    }
    return found;
}

// A file of the test's own with that many bytes.
QString writeFile(const QTemporaryDir& dir, const QString& name, int size)
{
    QByteArray data;
    for (int i = 0; data.size() < size; ++i)
        data.append(QByteArray::number(i)).append(' ');
    data.truncate(size);
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != size)
        return QString();
    return file.fileName();
}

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

} // namespace

// One-to-one chat over the XMPP back end against a private Prosody, with a plain client as the party.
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
    void messageToOfflinePartyWaitsOnTheServer();
    void refusedMessageTimesOutAtOnce();
    void closingTellsTheParty();
    void groupChatNeedsARoom();
    void roomChatGoesToTheRoom();
    void historyComesFromTheArchive();
    void fileGoesThroughTheUploadService();
    void serverWithoutArchiveOrUploadHasNeither();
    void sessionKeepsXmppChatsInItsHistory();

private:
    PrivateProsody m_Server;
    std::unique_ptr<User> m_Alice;
};

void TestXmppChat::initTestCase()
{
    QString error;
    for (const QString& user : Users)
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    // Before any client is made: each copies the default configuration.
    m_Server.trustCaCertificate();
}

void TestXmppChat::init()
{
    Vorn::Xmpp::ChatDomain::setReceiptTimeoutMs(0);
    m_Alice = std::make_unique<User>(m_Server);
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
}

void TestXmppChat::cleanup()
{
    m_Server.printLogIfFailed();
    m_Alice.reset();
    Vorn::Xmpp::ChatDomain::setReceiptTimeoutMs(0);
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

    // A new connection of the run (a reconnection) finds the chat under way.
    QVERIFY(m_Alice->result.chats.isEmpty());
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
    QCOMPARE(m_Alice->result.chats.size(), 1);
    QCOMPARE(m_Alice->result.chats.first().session, chat.session);
    QCOMPARE(m_Alice->result.chats.first().address, carolJid);
}

void TestXmppChat::messageToOfflinePartyWaitsOnTheServer()
{
    Vorn::Xmpp::ChatDomain::setReceiptTimeoutMs(1000);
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

void TestXmppChat::refusedMessageTimesOutAtOnce()
{
    // Long enough that only the server's refusal can end the wait.
    Vorn::Xmpp::ChatDomain::setReceiptTimeoutMs(600000);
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

void TestXmppChat::groupChatNeedsARoom()
{
    RequestError refused;
    QVERIFY(!m_Alice
                 ->ask(Request::StartChat,
                     {{QStringLiteral("addresses"), QStringList {m_Server.jid(QStringLiteral("bob"))}},
                         {QStringLiteral("group"), true}},
                     &refused)
                 .isValid());
    QCOMPARE(refused.code, RequestError::Refused);
    QVERIFY(!m_Alice
                 ->ask(Request::StartChat,
                     {{QStringLiteral("addresses"),
                         QStringList {m_Server.jid(QStringLiteral("bob")), m_Server.jid(QStringLiteral("carol"))}}},
                     &refused)
                 .isValid());
    QCOMPARE(refused.code, RequestError::Refused);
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
    const QString roomJid = QStringLiteral("talk@") + QLatin1String(PrivateProsody::RoomService);
    QXmppMucRoom* room = bob.joinRoom(roomJid, QStringLiteral("bob"), {}, &error);
    QVERIFY2(room, qPrintable(error));
    // The user is in the room (the rooms domain's part), and its group chat is a session of the account.
    QXmppPresence join;
    join.setTo(roomJid + QStringLiteral("/alice"));
    join.setMucSupported(true);
    QVERIFY(m_Alice->connection()->xmppClient()->sendPacket(join));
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
    connect(m_Alice->connection()->xmppClient(), &QXmppClient::messageReceived, &listening,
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
            .value<QList<ChatMessageRecord>>();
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

void TestXmppChat::fileGoesThroughTheUploadService()
{
    // The server has an upload service: the back end carries files.
    QVERIFY(m_Alice->result.fileTransfer);
    User bob(m_Server);
    QVERIFY(bob.signIn(QStringLiteral("bob")));
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("notes 1.txt"), 300000);
    QVERIFY(!path.isEmpty());
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray content = original.readAll();

    // The user's file goes to the upload service, then its address to the party.
    const int session = m_Alice->startChat(bobJid);
    QSignalSpy sending(m_Alice->connection(), &Vorn::Backend::Connection::fileTransferChanged);
    QSignalSpy offered(bob.connection(), &Vorn::Backend::Connection::fileTransferChanged);
    QSignalSpy data(bob.connection(), &Vorn::Backend::Connection::fileTransferData);
    const auto sent
        = m_Alice
              ->ask(Request::OfferFile,
                  {{QStringLiteral("session"), session}, {QStringLiteral("name"), QStringLiteral("notes 1.txt")},
                      {QStringLiteral("size"), content.size()}, {QStringLiteral("path"), path}})
              .value<Vorn::Backend::FileTransferRecord>();
    QVERIFY(!sent.id.isEmpty());
    QCOMPARE(sent.state, int(Ft::Offered));
    QCOMPARE(sent.size, qint64(content.size()));
    QCOMPARE(sent.address, bobJid);
    QVERIFY(!sent.incoming);
    QTRY_COMPARE(states(sending, sent.id), (QList<int> {Ft::Transferring, Ft::Sent}));
    QCOMPARE(sending.last().first().value<Vorn::Backend::FileTransferRecord>().transferred, qint64(content.size()));

    // The party is offered the file, with the name and the size its server tells.
    QTRY_COMPARE(offered.count(), 1);
    const auto offer = offered.first().first().value<Vorn::Backend::FileTransferRecord>();
    QVERIFY(offer.incoming);
    QCOMPARE(offer.state, int(Ft::WaitingForUser));
    QCOMPARE(offer.fileName, QStringLiteral("notes 1.txt"));
    QCOMPARE(offer.size, qint64(content.size()));
    QCOMPARE(offer.address, aliceJid);
    QVERIFY(offer.session > 0);
    // Accepted, it comes down in parts, to the last byte.
    QCOMPARE(bob.ask(Request::AcceptFileTransfer, {{QStringLiteral("id"), offer.id}}).toString(), offer.id);
    QTRY_COMPARE(
        states(offered, offer.id), (QList<int> {Ft::WaitingForUser, Ft::Accepted, Ft::Transferring, Ft::Received}));
    QByteArray received;
    for (const QList<QVariant>& arguments : data) {
        QCOMPARE(arguments.first().toString(), offer.id);
        received += arguments.at(1).toByteArray();
    }
    QCOMPARE(received, content);

    // A second offer declined: nothing comes, and the offer is over.
    const int parts = data.count();
    QVERIFY(m_Alice
                ->ask(Request::OfferFile,
                    {{QStringLiteral("session"), session}, {QStringLiteral("name"), QStringLiteral("again.txt")},
                        {QStringLiteral("size"), content.size()}, {QStringLiteral("path"), path}})
                .isValid());
    const auto offerNamed = [&offered](const QString& name) {
        for (const QList<QVariant>& arguments : offered) {
            const auto record = arguments.first().value<Vorn::Backend::FileTransferRecord>();
            if (record.fileName == name && record.state == Ft::WaitingForUser)
                return record;
        }
        return Vorn::Backend::FileTransferRecord();
    };
    QTRY_VERIFY(!offerNamed(QStringLiteral("again.txt")).id.isEmpty());
    const auto second = offerNamed(QStringLiteral("again.txt"));
    QVERIFY(second.id != offer.id);
    QVERIFY(bob.ask(Request::RejectFileTransfer,
                   {{QStringLiteral("id"), second.id}, {QStringLiteral("reason"), int(Ft::NotRejected)}})
                .isValid());
    QTRY_COMPARE(states(offered, second.id), (QList<int> {Ft::WaitingForUser, Ft::Cancelled}));
    RequestError refused;
    QVERIFY(!bob.ask(Request::AcceptFileTransfer, {{QStringLiteral("id"), second.id}}, &refused).isValid());
    QCOMPARE(refused.code, RequestError::NotFound);
    QCOMPARE(data.count(), parts);

    // Nothing goes without a readable file.
    QVERIFY(
        !m_Alice
             ->ask(Request::OfferFile,
                 {{QStringLiteral("session"), session}, {QStringLiteral("name"), QStringLiteral("gone.txt")},
                     {QStringLiteral("size"), 1}, {QStringLiteral("path"), dir.filePath(QStringLiteral("gone.txt"))}},
                 &refused)
             .isValid());
    QCOMPARE(refused.code, RequestError::Refused);
}

void TestXmppChat::serverWithoutArchiveOrUploadHasNeither()
{
    PrivateProsody plain;
    plain.setExtraConfiguration("modules_disabled = { \"s2s\"; \"s2s_auth_certs\"; \"mam\" }\n"
                                "disco_hidden = true\n");
    QString error;
    QVERIFY2(plain.createAccount(QStringLiteral("alice"), Password, &error), qPrintable(error));
    QVERIFY2(plain.createAccount(QStringLiteral("bob"), Password, &error), qPrintable(error));
    QVERIFY2(plain.start(&error), qPrintable(error));
    plain.trustCaCertificate();
    User alice(plain);
    QVERIFY(alice.signIn(QStringLiteral("alice")));
    QVERIFY(!alice.result.fileTransfer);
    XmppPeer bob;
    QVERIFY2(bob.signIn(plain, QStringLiteral("bob"), Password, &error), qPrintable(error));
    QSignalSpy messages(alice.connection(), &Vorn::Backend::Connection::chatMessageReceived);
    bob.sendChat(plain.jid(QStringLiteral("alice")), QStringLiteral("not kept"));
    QTRY_COMPARE(messages.count(), 1);
    RequestError refused;
    const QVariant found = alice.ask(
        Request::FetchChatHistory, {{QStringLiteral("address"), plain.jid(QStringLiteral("bob"))}}, &refused);
    QVERIFY(found.isValid());
    QVERIFY(found.value<QList<ChatMessageRecord>>().isEmpty());

    // Without files on the server, a chat offers no Send File.
    Vorn::Xmpp::Service service;
    const auto config = SimFixtures::config(QStringLiteral("A"));
    Vorn::Sessions::SessionManager session(&service,
        SimFixtures::credentials(plain.jid(QStringLiteral("alice")), Password), config.get(),
        QStringLiteral("xmpp://%1:%2").arg(plain.host()).arg(plain.port()), nullptr, {}, nullptr);
    QSignalSpy opened(&session, &Vorn::Sessions::SessionManager::opened);
    session.start();
    QVERIFY(opened.wait(XmppPeer::Timeout));
    QVERIFY(!session.getFtController());
    bob.sendChat(plain.jid(QStringLiteral("alice")), QStringLiteral("Any files?"));
    Vorn::Controllers::CommsSessionController* comms = session.getCommsSessionController();
    QTRY_COMPARE(comms->commsList().size(), 1);
    QTRY_VERIFY(comms->commsList().first()->getChatInterface());
    QList<int> actions;
    for (const Vorn::Actions::ActionData& action : comms->commsList().first()->getActions())
        actions.append(action.getId());
    QVERIFY(actions.contains(Vorn::Actions::Action::Chat));
    QVERIFY(!actions.contains(Vorn::Actions::Action::Filetransfer));
    plain.distrustCaCertificate();
}

void TestXmppChat::sessionKeepsXmppChatsInItsHistory()
{
    m_Alice.reset();
    XmppPeer gina;
    QString error;
    QVERIFY2(gina.signIn(m_Server, QStringLiteral("gina"), Password, &error), qPrintable(error));
    const QString ginaJid = m_Server.jid(QStringLiteral("gina"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    {
        // The user's other client wrote before: only the archive has it.
        XmppPeer phone;
        QVERIFY2(phone.signIn(m_Server, QStringLiteral("alice"), Password, &error), qPrintable(error));
        phone.sendChat(ginaJid, QStringLiteral("From my phone"));
        QVERIFY(gina.waitForMessage(aliceJid, QStringLiteral("From my phone")));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Vorn::Databases::Comms database;
    QVERIFY(database.Initialize(dir.filePath(QStringLiteral("comms.db"))));

    Vorn::Xmpp::Service service;
    // XMPP chat and presence on; no executables.
    const auto config
        = SimFixtures::config(QStringLiteral("A"), {{361, QStringLiteral("true")}, {172, QStringLiteral("exe")}});
    Vorn::Sessions::SessionManager session(&service, SimFixtures::credentials(aliceJid, Password), config.get(),
        QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()), nullptr, {}, nullptr);
    QSignalSpy opened(&session, &Vorn::Sessions::SessionManager::opened);
    session.start();
    QVERIFY(opened.wait(XmppPeer::Timeout));
    QVERIFY(session.getChatEndpoint());
    session.getChatEndpoint()->setCommsDb(&database);

    // The party writes first: the chat comes with its message, which the history keeps.
    gina.sendChat(aliceJid, QStringLiteral("Lunch?"));
    Vorn::Controllers::CommsSessionController* comms = session.getCommsSessionController();
    QTRY_COMPARE(comms->commsList().size(), 1);
    Vorn::Controllers::CommunicationSession* communication = comms->commsList().first();
    auto* chat = qobject_cast<Vorn::Controllers::XmppChat*>(communication->getChatInterface());
    QVERIFY(chat);
    QTRY_COMPARE(chat->getChatModel()->rowCount(), 1);
    QList<Data> kept = database.chatMessages(ginaJid, QDateTime());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().text(), QStringLiteral("Lunch?"));
    QCOMPARE(kept.first().direction(), int(Data::Incoming));

    // The user's answer is kept with its delivery.
    chat->sendMessage(QStringLiteral("Sure"));
    QVERIFY(gina.waitForMessage(aliceJid, QStringLiteral("Sure")));
    QTRY_VERIFY(chat->getChatModel()->lastMessage().isDelivered());
    kept = database.chatMessages(ginaJid, QDateTime());
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.last().text(), QStringLiteral("Sure"));
    QVERIFY(kept.last().isDelivered());

    // The server takes files: the chat offers Send File, and files offered to the user go through
    // the provider's rules.
    QVERIFY(session.getFtController());
    QList<int> actions;
    for (const Vorn::Actions::ActionData& action : communication->getActions())
        actions.append(action.getId());
    QVERIFY(actions.contains(Vorn::Actions::Action::Chat));
    QVERIFY(actions.contains(Vorn::Actions::Action::Filetransfer));
    User hank(m_Server);
    QVERIFY(hank.signIn(QStringLiteral("hank")));
    const QString path = writeFile(dir, QStringLiteral("tool.exe"), 1000);
    QVERIFY(!path.isEmpty());
    const int toAlice = hank.startChat(aliceJid);
    QSignalSpy hanksFile(hank.connection(), &Vorn::Backend::Connection::fileTransferChanged);
    const auto sent
        = hank.ask(Request::OfferFile,
                  {{QStringLiteral("session"), toAlice}, {QStringLiteral("name"), QStringLiteral("tool.exe")},
                      {QStringLiteral("size"), 1000}, {QStringLiteral("path"), path}})
              .value<Vorn::Backend::FileTransferRecord>();
    QTRY_COMPARE(states(hanksFile, sent.id), (QList<int> {Ft::Transferring, Ft::Sent}));
    Vorn::Models::FTModel* files = session.getFtController()->getCreateFTModel(m_Server.jid(QStringLiteral("hank")));
    QTRY_COMPARE(files->transfers().size(), 1);
    Ft* refused = files->transfers().first();
    QCOMPARE(refused->getFileName(), QStringLiteral("tool.exe"));
    QTRY_COMPARE(refused->getState(), Ft::Cancelled);
    QVERIFY(refused->isRejectedByExtension());

    // The whole history: what the user wrote from another client comes from the archive, and the
    // archive's copy of this conversation does not show twice.
    Vorn::Models::ChatModel* model = chat->getChatModel();
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QTRY_COMPARE(model->rowCount(), 3);
    QCOMPARE(model->getMessages().at(0).text(), QStringLiteral("From my phone"));
    QCOMPARE(model->getMessages().at(0).direction(), int(Data::Outgoing));
    QCOMPARE(model->getMessages().at(1).text(), QStringLiteral("Lunch?"));
    QCOMPARE(model->getMessages().at(2).text(), QStringLiteral("Sure"));
}

QTEST_MAIN(TestXmppChat)
#include "tst_xmpp_chat.moc"
