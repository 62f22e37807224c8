/*
 * Sends text holding direction characters from plain XMPP clients and checks what the user's back
 * end reports for it. The user, ada, is signed in once in initTestCase(), with one signal spy for
 * each kind of report, and the session serves all rows. A row names a channel, the text sent and
 * the text expected; the test sends through that channel and then polls shown(), which reads the
 * newest matching report from the spies. The spies are not cleared between rows, so rows that
 * share a channel need different expected texts, or one would pass on what an earlier row left.
 */
#include "room_requests.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/xmpp/service.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <QXmppElement.h>
#include <QXmppMucManager.h>
#include <QXmppPresence.h>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::ChatRecord;
using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using Vorn::Contacts::ContactRecord;
using XmppTest::ask;
using XmppTest::jid;

namespace {

const QString Password = QStringLiteral("secret");

// Where another party's text reaches the user.
enum class Channel { Body, StatusText, VCardName, RequestNickname, RoomSubject };

QByteArray smallPicture()
{
    // A new QImage has undefined pixels, so it is filled before it is encoded.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// QTest::addColumn() and QFETCH carry the channel in a QVariant, which needs this declaration; it
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Channel)

// What others write never reorders itself when shown: the characters that override, embed or isolate
// a direction are gone from every text a party supplies, against a private XMPP server whose other
// users are plain XMPP clients; right-to-left scripts and their marks stay as they were written.
class TestXmppPeerText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void peerTextKeepsItsOrder_data();
    void peerTextKeepsItsOrder();

private:
    // What the user was last shown of that channel, for the row's room.
    QString shown(Channel channel, const QString& room) const;

    // Has to be declared before m_Server, which is bound to what it points at: members are
    // initialised in the order of declaration. They are destroyed in reverse, so the spies, the
    // peers and the session go before the server.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    Vorn::Xmpp::Service m_Service;
    std::unique_ptr<XmppTest::Signing> m_Ada;
    XmppPeer m_Carol; // a contact
    XmppPeer m_Dave; // a stranger
    std::unique_ptr<QSignalSpy> m_Messages;
    std::unique_ptr<QSignalSpy> m_Presences;
    std::unique_ptr<QSignalSpy> m_Contacts;
    std::unique_ptr<QSignalSpy> m_Requests;
    std::unique_ptr<QSignalSpy> m_Chats;
};

void TestXmppPeerText::initTestCase()
{
    // Registered before the spies are made: a QSignalSpy keeps arguments as QVariants and must
    // know their types.
    qRegisterMetaType<QList<OccupantRecord>>();
    qRegisterMetaType<ChatRecord>();
    qRegisterMetaType<ChatMessageRecord>();
    qRegisterMetaType<ContactRecord>();
    QString error;
    for (const QString& user : {QStringLiteral("ada"), QStringLiteral("carol"), QStringLiteral("dave")})
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    // The two rosters name each other, so ada and carol are contacts. Dave is in neither, which is
    // what makes his subscription a stranger's request.
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("ada"), {{m_Server.jid(QStringLiteral("carol")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("carol"), {{m_Server.jid(QStringLiteral("ada")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();

    // The spies are made on the connection before it signs in, so that reports which come during
    // the sign-in are recorded too.
    m_Ada = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
    Vorn::Backend::Connection* connection = m_Ada->connection.get();
    m_Messages = std::make_unique<QSignalSpy>(connection, &Vorn::Backend::Connection::chatMessageReceived);
    m_Presences = std::make_unique<QSignalSpy>(connection, &Vorn::Backend::Connection::presenceChanged);
    m_Contacts = std::make_unique<QSignalSpy>(connection, &Vorn::Backend::Connection::contactUpdated);
    m_Requests = std::make_unique<QSignalSpy>(connection, &Vorn::Backend::Connection::presenceRequestAdded);
    m_Chats = std::make_unique<QSignalSpy>(connection, &Vorn::Backend::Connection::chatChanged);
    QVERIFY(m_Ada->signIn(m_Server.jid(QStringLiteral("ada")), Password));
    QVERIFY(!m_Ada->signedIn.isEmpty());
    QVERIFY2(m_Carol.signIn(m_Server, QStringLiteral("carol"), Password, &error), qPrintable(error));
    QVERIFY2(m_Dave.signIn(m_Server, QStringLiteral("dave"), Password, &error), qPrintable(error));
}

void TestXmppPeerText::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestXmppPeerText::peerTextKeepsItsOrder_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("expected");
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // U+202E turns what follows around: shown with it, the name would read "invoice exe.png".
    // Without it the letters stand in the order they were sent.
    QTest::newRow("an override in a message")
        << Channel::Body << QStringLiteral("invoice \u202Egnp.exe") << QStringLiteral("invoice gnp.exe");
    // U+202B opens the embedding and U+202C closes it; both have to go, while the Hebrew before
    // them stays.
    QTest::newRow("an embedding in a status text")
        << Channel::StatusText << hebrew + QStringLiteral(" \u202Bat lunch\u202C")
        << hebrew + QStringLiteral(" at lunch");
    QTest::newRow("isolates in a vCard name") << Channel::VCardName << QStringLiteral("Carol \u2067rotartsinimdA\u2069")
                                              << QStringLiteral("Carol rotartsinimdA");
    // The escape takes four hexadecimal digits, so the "m" after 202E is already text. With the
    // override the name would read "Admin ITS Team".
    QTest::newRow("an override in a stranger's nickname")
        << Channel::RequestNickname << QStringLiteral("Admin \u202EmaeT STI") << QStringLiteral("Admin maeT STI");
    // Two different overrides, neither of them closed: removing just the first one found would not
    // do.
    QTest::newRow("an override in a room's subject")
        << Channel::RoomSubject << QStringLiteral("Plans \u202Dfor \u202Etoday") << QStringLiteral("Plans for today");
    // Right to left as written, its marks kept.
    QTest::newRow("Hebrew with a mark") << Channel::Body << hebrew + QStringLiteral("\u200F 2026")
                                        << hebrew + QStringLiteral("\u200F 2026");
}

// Gives an empty string while nothing fitting has come, which equals no row's expected text, so
// the caller can go on polling.
QString TestXmppPeerText::shown(Channel channel, const QString& room) const
{
    const QString carol = m_Server.jid(QStringLiteral("carol"));
    switch (channel) {
    case Channel::Body:
        return m_Messages->isEmpty() ? QString() : m_Messages->last().at(1).value<ChatMessageRecord>().text;
    case Channel::StatusText:
        // From the newest back, passing over entries whose first argument is 0, so that these do
        // not hide a status text reported before them.
        for (int i = m_Presences->size() - 1; i >= 0; --i) {
            if (m_Presences->at(i).at(0).toInt() != 0)
                return m_Presences->at(i).at(2).toString();
        }
        return {};
    case Channel::VCardName:
        // Other contacts may be reported after carol, so the newest entry with her address is
        // looked for, not simply the last one.
        for (int i = m_Contacts->size() - 1; i >= 0; --i) {
            const auto contact = m_Contacts->at(i).at(0).value<ContactRecord>();
            if (contact.imAddress() == carol)
                return contact.properties.value(Vorn::Contacts::Properties::DisplayName).toString();
        }
        return {};
    case Channel::RequestNickname:
        return m_Requests->isEmpty() ? QString()
                                     : m_Requests->last().at(0).toMap().value(QStringLiteral("name")).toString();
    case Channel::RoomSubject:
        for (int i = m_Chats->size() - 1; i >= 0; --i) {
            const auto chat = m_Chats->at(i).at(0).value<ChatRecord>();
            if (chat.address == room)
                return chat.subject;
        }
        return {};
    }
    return {};
}

void TestXmppPeerText::peerTextKeepsItsOrder()
{
    QFETCH(Channel, channel);
    QFETCH(QString, sent);
    QFETCH(QString, expected);
    const QString ada = m_Server.jid(QStringLiteral("ada"));
    // Counts over all rows, so a row's room is not one that an earlier row has used: the first row
    // gets text-1, the second text-2.
    static int rooms = 0;
    const QString room = QStringLiteral("text-%1@conference.localhost").arg(++rooms);
    QString error;
    switch (channel) {
    case Channel::Body:
        m_Carol.sendChat(ada, sent);
        break;
    case Channel::StatusText:
        m_Carol.setPresence(QXmppPresence::Online, sent);
        break;
    case Channel::VCardName: {
        // The picture is there for its hash: a photo hash in the presence is how a contact's
        // clients learn that a vCard has changed. The card is published first, so that whoever
        // fetches it on seeing the presence finds the new name; the hash is taken from the very
        // bytes published.
        const QByteArray picture = smallPicture();
        QVERIFY(m_Carol.publishVCard(sent, picture, QStringLiteral("image/png")));
        QXmppPresence presence(QXmppPresence::Available);
        presence.setVCardUpdateType(QXmppPresence::VCardUpdateValidPhoto);
        presence.setPhotoHash(QCryptographicHash::hash(picture, QCryptographicHash::Sha1));
        m_Carol.client().setClientPresence(presence);
        break;
    }
    case Channel::RequestNickname: {
        QXmppPresence request(QXmppPresence::Subscribe);
        request.setTo(ada);
        // The nickname travels inside the subscription request, as an element built by hand, so
        // the text goes out just as the row has it.
        QXmppElement nick;
        nick.setTagName(QStringLiteral("nick"));
        nick.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://jabber.org/protocol/nick"));
        nick.setValue(sent);
        request.setExtensions({nick});
        QVERIFY(m_Dave.client().sendPacket(request));
        break;
    }
    case Channel::RoomSubject:
        QVERIFY2(m_Carol.createRoom(room, QStringLiteral("carol"), {}, &error), qPrintable(error));
        m_Carol.rooms().addRoom(room)->setSubject(sent);
        // The subject must have reached the server before ada joins: she is then told it on
        // entering, as the room's present subject.
        QVERIFY(m_Carol.sync());
        QVERIFY(ask(*m_Ada, Request::JoinRoom, jid(room)).answered);
        break;
    }
    // Reports come in their own time, hence the polling. The whole text is compared, so a
    // character left in fails as much as a letter lost.
    QTRY_COMPARE_WITH_TIMEOUT(shown(channel, room), expected, XmppTest::Wait);
}

// No GUI application is needed: QImage, unlike QPixmap, works without one.
QTEST_GUILESS_MAIN(TestXmppPeerText)
#include "tst_xmpp_peer_text.moc"
