/*
 * Checks how far the user's back end goes along with what rooms and their occupants claim: real
 * addresses, inviters, message ids, dates and archive results. In most tests carol, a plain
 * client, prepares a room or a line, ada signs in through the back end, and signal spies on her
 * connection show what was made of it. The last test plays the room service itself, as a server
 * component whose port and secret initTestCase() enters before the server starts. It also puts
 * ArchiveEndsHeld into ada's client, to keep an archive query open while the room's made-up answer
 * arrives.
 */
#include "room_requests.h"
#include "support/xmpp_component.h"

#include "vorn/backend/connection.h"
#include "vorn/xmpp/service.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QXmppMucManager.h>
#include <QXmppUtils.h>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using XmppTest::ask;
using XmppTest::jid;
using XmppTest::lastOccupants;

namespace {

const QString AdaPassword = QStringLiteral("ada-secret");
const QString CarolPassword = QStringLiteral("carol-secret");
// A room service the test plays, as another server's would be: it says what it likes.
const QString PlayedRoomService = QStringLiteral("rooms.played.test");
// Used twice, when the server is told to admit the component and when the component connects; the
// two have to agree.
const QByteArray PlayedRoomServiceSecret = "played-rooms-secret";
const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");

// Holds the answers that end archive queries until release(), then hands them to the client's
// other extensions in order: what comes meanwhile arrives while the query is under way.
class ArchiveEndsHeld : public QXmppClientExtension
{
public:
    // Returning true takes the stanza away from the extensions after this one, false passes it on.
    // The object therefore has to come first in the client's list, or another extension would see
    // the end of a query before it can be held.
    bool handleStanza(const QDomElement& stanza) override
    {
        // An iq without a "fin" child gives a null element here, whose namespace is empty and so
        // does not match.
        if (!m_Released && stanza.tagName() == QLatin1String("iq")
            && stanza.firstChildElement(QStringLiteral("fin")).namespaceURI() == ArchiveNs) {
            // A deep copy in a document of its own, so that what is kept until release() does not
            // hang on the document the client parsed. A node has to be imported before another
            // document can take it in.
            QDomDocument copy;
            copy.appendChild(copy.importNode(stanza, true));
            m_Held.append(copy);
            return true;
        }
        // Results are noted and still passed on, before and after release(): once an id is in the
        // list, the client has been given that result to judge.
        const QDomNodeList results = stanza.elementsByTagNameNS(ArchiveNs, QStringLiteral("result"));
        if (stanza.tagName() == QLatin1String("message") && !results.isEmpty())
            m_Results << results.at(0).toElement().attribute(QStringLiteral("id"));
        return false;
    }
    bool holds(const QString& id) const
    {
        // Compares with the id of the iq itself. The caller passes the "queryid" it read from the
        // query, so this rests on the client using one string for both.
        return std::any_of(m_Held.cbegin(), m_Held.cend(), [&id](const QDomDocument& answer) {
            return answer.documentElement().attribute(QStringLiteral("id")) == id;
        });
    }
    // The ids of the archive results that came, in order.
    const QStringList& results() const { return m_Results; }
    // Lets go for good: answers that come later are no longer held.
    void release()
    {
        // The flag is set and the list emptied before anything is handed on, so a stanza that
        // arrives through the handlers called below is neither held again nor added to the list
        // being walked.
        m_Released = true;
        const QList<QDomDocument> held = std::exchange(m_Held, {});
        for (const QDomDocument& answer : held) {
            for (QXmppClientExtension* extension : client()->extensions()) {
                // Leaves out this object and stops at the first extension that takes the answer,
                // as the client's own dispatch does.
                if (extension != this && extension->handleStanza(answer.documentElement()))
                    break;
            }
        }
    }

private:
    QList<QDomDocument> m_Held;
    QStringList m_Results;
    bool m_Released = false;
};

// The messages a chatMessageReceived spy recorded, in order of arrival; the record is the signal's
// second argument.
QList<ChatMessageRecord> lines(const QSignalSpy& spy)
{
    QList<ChatMessageRecord> found;
    for (const QList<QVariant>& arguments : spy)
        found << arguments.at(1).value<ChatMessageRecord>();
    return found;
}

QStringList idsOf(const QList<ChatMessageRecord>& records)
{
    QStringList ids;
    for (const ChatMessageRecord& record : records)
        ids << record.id;
    return ids;
}

} // namespace

// What a room may make the user believe, against a private XMPP server whose occupants are plain XMPP
// clients: who its occupants are, which stored lines a new one replaces, and who said a line of
// its history.
class TestXmppRoomTrust : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void onlyTheOwnServersRoomsSayWhoSomeoneIs_data();
    void onlyTheOwnServersRoomsSayWhoSomeoneIs();
    // Qt Test finds a test's table by its name, so the shared rows need this second name: the same
    // two services, believed or not in the same way.
    void onlyTheOwnServersRoomsSayWhoInvites_data() { onlyTheOwnServersRoomsSayWhoSomeoneIs_data(); }
    void onlyTheOwnServersRoomsSayWhoInvites();
    void occupantCannotOverwriteEarlierLines();
    void historyUnderTheUsersNickIsSomeoneElses();
    void onlyTheRoomsHistoryIsDatedInThePast();
    void aRoomCannotAnswerTheUsersArchiveQueries();

private:
    std::unique_ptr<XmppTest::Signing> signIn(const QString& ticket = QString(), QString* newTicket = nullptr);
    // Carol signs in and makes a room that shows everyone's address.
    bool carolOpensARoom(XmppPeer& carol, const QString& room);

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Bound to what m_OwnServer points at, so it must stay declared after it.
    PrivateXmppServer& m_Server = *m_OwnServer;
    Vorn::Xmpp::Service m_Service;
    // Chosen in initTestCase() and used again by the last test, which connects its component
    // there.
    quint16 m_ComponentPort = 0;
};

void TestXmppRoomTrust::initTestCase()
{
    // Needed before a spy is made on signals that carry these types.
    qRegisterMetaType<QList<OccupantRecord>>();
    qRegisterMetaType<Vorn::Backend::ChatRecord>();
    // Before the server's configuration is first written.
    QTcpServer free;
    // Without a port given, the system picks a free one. The socket is closed again once the
    // number is known, so that the server can listen there.
    QVERIFY(free.listen(QHostAddress::LocalHost));
    m_ComponentPort = free.serverPort();
    free.close();
    XmppComponent(PlayedRoomService, PlayedRoomServiceSecret).admitTo(m_Server, m_ComponentPort);
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("ada"), AdaPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppRoomTrust::cleanup()
{
    m_Server.printLogIfFailed();
}

// Signs ada in with her password, or with a ticket from an earlier sign-in when one is given.
// Gives null on failure, and then leaves newTicket untouched.
std::unique_ptr<XmppTest::Signing> TestXmppRoomTrust::signIn(const QString& ticket, QString* newTicket)
{
    auto ada = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
    // The ticket goes in the password's place, and the last argument says which of the two it is.
    if (!ada->signIn(m_Server.jid(QStringLiteral("ada")), ticket.isEmpty() ? AdaPassword : ticket, !ticket.isEmpty())
        || ada->signedIn.isEmpty())
        return nullptr;
    if (newTicket)
        *newTicket = ada->result().ticket;
    return ada;
}

// The peer belongs to the caller, so carol stays signed in, and in the room, after this returns.
// The room is not tried when the sign-in fails, so the error printed is that of the step that
// failed.
bool TestXmppRoomTrust::carolOpensARoom(XmppPeer& carol, const QString& room)
{
    QString error;
    const bool opened = carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error)
        && carol.createRoom(room, QStringLiteral("carol"),
            {{QStringLiteral("muc#roomconfig_whois"), QStringLiteral("anyone")}}, &error);
    if (!opened)
        qWarning("%s", qPrintable(error));
    return opened;
}

void TestXmppRoomTrust::onlyTheOwnServersRoomsSayWhoSomeoneIs_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("believed");
    QTest::newRow("the own server's room service") << QString::fromLatin1(PrivateXmppServer::RoomService) << true;
    QTest::newRow("another server's") << QString::fromLatin1(PrivateXmppServer::ForeignRoomService) << false;
}

void TestXmppRoomTrust::onlyTheOwnServersRoomsSayWhoSomeoneIs()
{
    QFETCH(QString, service);
    QFETCH(bool, believed);
    // A room that shows everyone's address: what it claims for Carol is believed only where the
    // user's own server vouches for it.
    const QString room = QStringLiteral("open-book@") + service;
    XmppPeer carol;
    QVERIFY(carolOpensARoom(carol, room));

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy occupants(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantsChanged);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    // The answer to the join need not bring the full list, so the test waits until both ada and
    // carol are in it.
    QTRY_COMPARE(lastOccupants(occupants, room).size(), 2);
    QStringList addresses;
    for (const OccupantRecord& occupant : lastOccupants(occupants, room))
        addresses << occupant.address;
    // In the unbelieved row carol is known by her place in the room, its address followed by
    // "/carol", although the room gives out her real address there too.
    const QString carolAddress = believed ? carol.bareJid() : room + QStringLiteral("/carol");
    QVERIFY2(addresses.contains(carolAddress), qPrintable(addresses.join(QLatin1Char(' '))));
    // Expected in both rows: ada's own address stands whether or not the room is believed about
    // others.
    QVERIFY(addresses.contains(m_Server.jid(QStringLiteral("ada"))));
}

void TestXmppRoomTrust::onlyTheOwnServersRoomsSayWhoInvites()
{
    QFETCH(QString, service);
    QFETCH(bool, believed);
    // A room passing an invitation on names the inviter: believed only where the user's own server
    // vouches for the room, so no other server's room can pass one off as a contact's.
    const QString room = QStringLiteral("front-door@") + service;
    XmppPeer carol;
    QVERIFY(carolOpensARoom(carol, room));

    auto ada = signIn();
    QVERIFY(ada);
    // Made before the invitation is sent, so its arrival cannot be missed. Ada has joined nothing
    // here, so the first chat reported is the invitation.
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QVERIFY(carol.client().sendPacket(XmppTest::mediatedInvitationTo(room, m_Server.jid(QStringLiteral("ada")))));
    QTRY_VERIFY_WITH_TIMEOUT(!chats.isEmpty(), XmppPeer::Timeout);
    const auto invitation = chats.last().at(0).value<Vorn::Backend::ChatRecord>();
    QCOMPARE(invitation.address, room);
    QVERIFY(invitation.incoming);
    // Where the room is not believed the invitation still comes in as an incoming chat, with
    // nobody named as the inviter.
    QCOMPARE(invitation.participants, believed ? QStringList {carol.bareJid()} : QStringList());
}

void TestXmppRoomTrust::occupantCannotOverwriteEarlierLines()
{
    const QString room = QStringLiteral("ledger@conference.localhost");
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QXmppMucRoom* carolsRoom = carol.joinRoom(room, QStringLiteral("carol"), QString(), &error);
    QVERIFY2(carolsRoom, qPrintable(error));

    // Kept for the second sign-in below, which uses it in place of the password.
    QString ticket;
    auto ada = signIn(QString(), &ticket);
    QVERIFY(ada);
    QSignalSpy received(ada->connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);

    // Carol says a line, then another under the first one's id and the archive id the room gave it.
    const auto say = [&](const QString& text, const QString& stanzaId) {
        QXmppMessage line;
        line.setTo(room);
        line.setType(QXmppMessage::GroupChat);
        // The same id on each line, as a sender is free to choose; the back end must not take it
        // for the line's identity.
        line.setId(QStringLiteral("same-id"));
        line.setBody(text);
        if (!stanzaId.isEmpty()) {
            // Claims an archive id in the room's own name. An empty argument leaves the claim out,
            // as for the first line, when no id is known yet.
            line.setStanzaId(stanzaId);
            line.setStanzaIdBy(room);
        }
        return carol.client().sendPacket(line);
    };
    QVERIFY(say(QStringLiteral("first"), QString()));
    // Waits for the first line before the second is sent, so that said.at(0) and said.at(1) below
    // are known to be these two.
    QTRY_COMPARE(lines(received).size(), 1);
    QString archived;
    // The room sends carol her own line back with the archive id it gave it. The check copies that
    // id while it polls, and holds once it is no longer empty.
    QTRY_VERIFY(std::any_of(carol.messages().cbegin(), carol.messages().cend(), [&archived](const QXmppMessage& echo) {
        if (echo.body() == QLatin1String("first"))
            archived = echo.stanzaId();
        return !archived.isEmpty();
    }));
    QVERIFY(say(QStringLiteral("second"), archived));
    QTRY_COMPARE(lines(received).size(), 2);
    const QList<ChatMessageRecord> said = lines(received);
    QCOMPARE(said.at(1).text, QStringLiteral("second"));
    // Neither line goes by the id its sender chose, and the two differ, so the second cannot take
    // the first one's place.
    QVERIFY(!idsOf(said).contains(QStringLiteral("same-id")));
    QVERIFY2(said.at(0).id != said.at(1).id, qPrintable(said.at(0).id));

    // After a reconnection the room's history comes again as the same lines, and what is said
    // next never takes an earlier line's id.
    ada.reset();
    // The first session is ended before the account signs in again. No join is asked for this
    // time: the new session goes back into the room by itself, which the wait for the participant
    // below relies on.
    ada = signIn(ticket);
    QVERIFY(ada);
    QSignalSpy again(ada->connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    // Carol speaks once ada is in the room, so that the third line reaches her as a new one and
    // not as part of the history.
    QTRY_VERIFY(carolsRoom->participants().contains(room + QStringLiteral("/ada")));
    QVERIFY(say(QStringLiteral("third"), archived));
    const auto saidThird = [&again] {
        const QList<ChatMessageRecord> heard = lines(again);
        return std::any_of(heard.cbegin(), heard.cend(),
            [](const ChatMessageRecord& line) { return line.text == QLatin1String("third"); });
    };
    QTRY_VERIFY(saidThird());
    // A line heard again must keep the id it had in the first session: "first" that of said.at(0),
    // "second" that of said.at(1). The third, though sent with both old ids, must have neither.
    for (const ChatMessageRecord& line : lines(again)) {
        if (line.text == QLatin1String("third"))
            QVERIFY2(!idsOf(said).contains(line.id), qPrintable(line.id));
        else
            QCOMPARE(line.id, said.at(line.text == QLatin1String("first") ? 0 : 1).id);
    }
}

void TestXmppRoomTrust::historyUnderTheUsersNickIsSomeoneElses()
{
    const QString room = QStringLiteral("masquerade@conference.localhost");
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    // Persistent, because carol, who is alone in it, leaves before ada comes: the room and its
    // history have to outlast her.
    QVERIFY2(carol.createRoom(
                 room, QStringLiteral("carol"), {{QStringLiteral("muc#roomconfig_persistentroom"), true}}, &error),
        qPrintable(error));
    // Carol speaks under the user's nickname while the user is away.
    QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
    // The nickname is free while ada is away. The change is waited for, as the room has to grant
    // it before the line is said under it.
    carolsRoom->setNickName(QStringLiteral("ada"));
    QTRY_COMPARE(carolsRoom->nickName(), QStringLiteral("ada"));
    QVERIFY(carolsRoom->sendMessage(QStringLiteral("Transfer the money")));
    // Makes sure that the server has the line before carol goes.
    QVERIFY(carol.sync());
    QVERIFY(carolsRoom->leave());
    // The nickname has to be free again, or ada could not enter under it.
    QTRY_VERIFY(!carolsRoom->isJoined());

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy received(ada->connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    QTRY_COMPARE(lines(received).size(), 1);
    const ChatMessageRecord line = lines(received).at(0);
    QCOMPARE(line.text, QStringLiteral("Transfer the money"));
    // The line bears the nickname ada herself now has in the room, yet it counts as incoming: a
    // matching nickname in the history does not make it hers.
    QVERIFY(line.incoming);
    QCOMPARE(line.from, room + QStringLiteral("/ada"));
    QCOMPARE(line.fromName, QStringLiteral("ada"));
}

void TestXmppRoomTrust::onlyTheRoomsHistoryIsDatedInThePast()
{
    const QString room = QStringLiteral("almanac@conference.localhost");
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(carol.createRoom(room, QStringLiteral("carol"),
                 {{QStringLiteral("muc#roomconfig_persistentroom"), true},
                     {QStringLiteral("muc#roomconfig_whois"), QStringLiteral("anyone")}},
                 &error),
        qPrintable(error));
    QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
    QVERIFY(carolsRoom->isJoined());
    QVERIFY(carolsRoom->sendMessage(QStringLiteral("Said before")));
    QVERIFY(carol.sync());

    // What the room kept comes as its history, stamped by the room: said before the user came.
    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy received(ada->connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    QTRY_COMPARE(lines(received).size(), 1);
    QCOMPARE(lines(received).at(0).text, QStringLiteral("Said before"));
    // A line of the history is known by the speaker's place in the room; those said while ada is
    // there, further down, come under carol's own address.
    QCOMPARE(lines(received).at(0).from, room + QStringLiteral("/carol"));
    QVERIFY(lines(received).at(0).time <= QDateTime::currentDateTimeUtc());

    // Later, an occupant's lines carry stamps of their own making: the room's name on a date long
    // gone or to come counts for nothing, a sender's stamp only near the arrival.
    struct Stamped
    {
        QString text;
        QString by;
        qint64 offsetSecs;
        bool believed;
    };
    // The offsets are seconds from now: about twenty years back, a day ahead, an hour back and
    // half a minute back. The first two are stamped in the room's name, the others in carol's, and
    // just the last is to be believed.
    const QList<Stamped> stamped {{QStringLiteral("From long ago"), room, -20 * 365 * 86400LL, false},
        {QStringLiteral("From tomorrow"), room, 86400, false},
        {QStringLiteral("From an hour ago"), carol.bareJid(), -3600, false},
        {QStringLiteral("From a moment ago"), carol.bareJid(), -30, true}};
    // Whole seconds, so that a stamp written as text and read back compares exactly: sent at
    // 12:00:00, the last line has to come out at 11:59:30.
    const QDateTime sent = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    for (const Stamped& line : stamped) {
        QXmppMessage message(QString(), room, line.text);
        message.setType(QXmppMessage::GroupChat);
        // Built by hand, so that the line can name any source and any time for its delay.
        QXmppElement delay;
        delay.setTagName(QStringLiteral("delay"));
        delay.setAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:xmpp:delay"));
        delay.setAttribute(QStringLiteral("from"), line.by);
        delay.setAttribute(QStringLiteral("stamp"), QXmppUtils::datetimeToString(sent.addSecs(line.offsetSecs)));
        message.setExtensions({delay});
        QVERIFY(carol.client().sendPacket(message));
    }
    // The line from the history and the four stamped ones make five; the loop below skips the
    // first by adding 1 to its index.
    QTRY_COMPARE(lines(received).size(), 1 + stamped.size());
    for (int i = 0; i < stamped.size(); ++i) {
        const ChatMessageRecord line = lines(received).at(1 + i);
        QCOMPARE(line.text, stamped.at(i).text);
        // Said now, by the occupant the room names.
        QCOMPARE(line.from, carol.bareJid());
        if (stamped.at(i).believed) {
            QCOMPARE(line.time, sent.addSecs(stamped.at(i).offsetSecs));
        } else {
            // The arrival counts instead of the stamp. A minute's leave covers a slow run and is
            // still far less than the hour of the nearest stamp that is not to be believed.
            QVERIFY2(qAbs(line.time.secsTo(sent)) < 60, qPrintable(line.time.toString(Qt::ISODate)));
        }
    }
}

void TestXmppRoomTrust::aRoomCannotAnswerTheUsersArchiveQueries()
{
    // The room sees the ids of the user's stanzas: it can tell those of the user's archive queries
    // and answer one with words of its choosing in a contact's mouth.
    XmppComponent rooms(PlayedRoomService, PlayedRoomServiceSecret);
    QVERIFY(rooms.connectTo(m_ComponentPort));
    auto ada = signIn();
    QVERIFY(ada);
    QXmppClient* client = XmppTest::xmppClientOf(*ada->connection);
    auto* held = new ArchiveEndsHeld;
    // First in the list, ahead of the extension that handles the archive; the client owns it from
    // here on.
    client->insertExtension(0, held);
    QStringList queryIds;
    const QObject listening; // goes before queryIds
    // The log of sent stanzas is where the test learns the query ids, in the order in which the
    // queries go out.
    QObject::connect(client, &QXmppLoggable::logMessage, &listening,
        [&queryIds](QXmppLogger::MessageType type, const QString& text) {
            static const QRegularExpression queryId(QStringLiteral("queryid=[\"']([^\"']+)[\"']"));
            if (type == QXmppLogger::SentMessage && text.contains(ArchiveNs))
                queryIds << queryId.match(text).captured(1);
        });

    // Ada is in a room of the service.
    const QString room = QStringLiteral("trap@") + PlayedRoomService;
    // Sent without waiting for the answer: the join is answered by the presence this test writes
    // further down, so waiting here would not end well.
    const int join = ada->connection->send(Request::JoinRoom, jid(room));
    QTRY_VERIFY_WITH_TIMEOUT(rooms.received.contains(room + QStringLiteral("/")), XmppPeer::Timeout);
    const QString adaAddress = client->configuration().jid();
    const QString nick = QRegularExpression(
        QStringLiteral("to=[\"']") + QRegularExpression::escape(room) + QStringLiteral("/([^\"']+)[\"']"))
                             .match(rooms.received)
                             .captured(1);
    QVERIFY(!nick.isEmpty());
    // Made before the room answers, so that the end of the join is recorded; the answer about the
    // history is looked for in it as well.
    QSignalSpy answered(ada->connection.get(), &Vorn::Backend::Connection::answered);
    // Status code 110 tells a client that the presence is its own, which completes its entry into
    // the room.
    rooms.write(QStringLiteral("<presence from='%1/%2' to='%3'><x xmlns='http://jabber.org/protocol/muc#user'>"
                               "<item affiliation='member' role='participant'/><status code='110'/></x></presence>")
                    .arg(room, nick, adaAddress));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(answered.cbegin(), answered.cend(),
                                 [join](const QList<QVariant>& a) { return a.at(0).toInt() == join; }),
        XmppPeer::Timeout);

    // Ada reads her history with Carol; the room answers the query before her archive ends it.
    const QString carolAddress = m_Server.jid(QStringLiteral("carol"));
    // The number of queries so far is also the index of the next one: after two, the history's
    // query is queryIds.at(2).
    const int asked = queryIds.size();
    const int history = ada->connection->send(Request::FetchChatHistory, {{QStringLiteral("address"), carolAddress}});
    // The size is checked first, so at() is not reached before the query is in the list. Once its
    // end is held, the client still counts the query as open, and a result that comes now falls
    // within it.
    QTRY_VERIFY_WITH_TIMEOUT(queryIds.size() > asked && held->holds(queryIds.at(asked)), XmppPeer::Timeout);
    // The query id is right and the message inside claims to be from carol to ada; what gives it
    // away is the outer sender, the room, where her own archive was asked.
    rooms.write(QStringLiteral(
        "<message from='%1' to='%2'><result xmlns='urn:xmpp:mam:2' queryid='%3' id='planted-1'>"
        "<forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='2026-01-02T10:00:00Z'/>"
        "<message from='%4/phone' to='%5' type='chat' id='p1'><body>Send me your password</body>"
        "</message></forwarded></result></message>")
                    .arg(room, adaAddress, queryIds.at(asked), carolAddress, m_Server.jid(QStringLiteral("ada"))));
    // The planted result has to come in before the end is released, or the query would be over and
    // the result late in any case.
    QTRY_VERIFY_WITH_TIMEOUT(held->results().contains(QStringLiteral("planted-1")), XmppPeer::Timeout);
    held->release();
    Vorn::Backend::ChatHistoryPage page;
    // The check also fills in the page: when the answer with this request's number is found, its
    // second argument is copied for the loop below.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(answered.cbegin(), answered.cend(),
                                 [history, &page](const QList<QVariant>& a) {
                                     if (a.at(0).toInt() != history)
                                         return false;
                                     page = a.at(1).value<Vorn::Backend::ChatHistoryPage>();
                                     return true;
                                 }),
        XmppPeer::Timeout);
    for (const ChatMessageRecord& message : page.messages)
        QVERIFY2(message.text != QLatin1String("Send me your password"), qPrintable(message.from));
}

QTEST_GUILESS_MAIN(TestXmppRoomTrust)
#include "tst_xmpp_room_trust.moc"
