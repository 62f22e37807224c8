#include "backend_user.h"
#include "support/private_prosody.h"
#include "support/xmpp_peer.h"
#include "vorn/backend/connection.h"

#include <QDomElement>
#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QXmppClientExtension.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppEntityTimeIq.h>
#include <QXmppHttpUploadIq.h>
#include <QXmppPingIq.h>
#include <QXmppVersionIq.h>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;

namespace {

const QString Password = QStringLiteral("stranger-secret");
const QStringList Users = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("mallory")};

// The answers a peer gets to its IQs, by id, before any of its client's managers takes them.
class IqAnswers : public QXmppClientExtension
{
public:
    bool handleStanza(const QDomElement& stanza) override
    {
        const QString type = stanza.attribute(QStringLiteral("type"));
        if (stanza.tagName() == QLatin1String("iq")
            && (type == QLatin1String("result") || type == QLatin1String("error")))
            answers.insert(stanza.attribute(QStringLiteral("id")), stanza);
        return false;
    }

    // Sends the IQ and waits for its answer; null without one.
    QDomElement ask(const QXmppIq& iq)
    {
        if (!client()->sendPacket(iq) || !QTest::qWaitFor([&] { return answers.contains(iq.id()); }, XmppPeer::Timeout))
            return QDomElement();
        return answers.value(iq.id());
    }

    QHash<QString, QDomElement> answers;
};

// A peer that plays an upload service: every slot it is asked for points at its own web server.
class PlayedUploadService : public QXmppClientExtension
{
public:
    explicit PlayedUploadService(quint16 port)
        : m_Port(port)
    {
    }

    bool handleStanza(const QDomElement& stanza) override
    {
        if (!QXmppHttpUploadRequestIq::isHttpUploadRequestIq(stanza))
            return false;
        ++asked;
        QXmppHttpUploadSlotIq slot;
        slot.setType(QXmppIq::Result);
        slot.setId(stanza.attribute(QStringLiteral("id")));
        slot.setTo(stanza.attribute(QStringLiteral("from")));
        const QString url = QStringLiteral("http://127.0.0.1:%1/taken").arg(m_Port);
        slot.setPutUrl(QUrl(url));
        slot.setGetUrl(QUrl(url));
        client()->sendPacket(slot);
        return true;
    }

    int asked = 0;

private:
    quint16 m_Port;
};

QString errorCondition(const QDomElement& answer)
{
    return answer.firstChildElement(QStringLiteral("error")).firstChildElement().tagName();
}

} // namespace

// What strangers (anyone but the user's own account and server and the contacts) can do to the back
// end over a private Prosody: claim to be an upload service, ask what the client is and whether the
// user is there, ask for receipts. bob is alice's contact, mallory a stranger.
class TestXmppStrangers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void uploadServiceOnlyFromTheOwnServer();
    void onlyContactsLearnOfTheUser_data();
    void onlyContactsLearnOfTheUser();

private:
    QString aliceFullJid() const { return m_Alice->connection()->xmppClient()->configuration().jid(); }

    PrivateProsody m_Server;
    std::unique_ptr<BackendUser> m_Alice;
};

void TestXmppStrangers::initTestCase()
{
    // The server lists no services: no upload service of its own.
    m_Server.setExtraConfiguration("disco_hidden = true\n");
    QString error;
    for (const QString& user : Users)
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    QVERIFY2(m_Server.writeRoster(
                 QStringLiteral("alice"), {{m_Server.jid(QStringLiteral("bob")), QStringLiteral("Bob"), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppStrangers::init()
{
    m_Alice = std::make_unique<BackendUser>(m_Server, Password);
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
}

void TestXmppStrangers::cleanup()
{
    m_Server.printLogIfFailed();
    m_Alice.reset();
}

void TestXmppStrangers::cleanupTestCase()
{
    m_Server.distrustCaCertificate();
}

void TestXmppStrangers::uploadServiceOnlyFromTheOwnServer()
{
    QVERIFY(!m_Alice->result.fileTransfer);
    QTcpServer strangersHost;
    QVERIFY(strangersHost.listen(QHostAddress::LocalHost));
    XmppPeer mallory;
    QString error;
    QVERIFY2(mallory.signIn(m_Server, QStringLiteral("mallory"), Password, &error), qPrintable(error));
    auto* service = new PlayedUploadService(strangersHost.serverPort());
    mallory.client().insertExtension(0, service);
    auto* answers = new IqAnswers;
    mallory.client().insertExtension(0, answers);

    // Unasked, mallory says it stores files.
    QXmppDiscoveryIq claim;
    claim.setType(QXmppIq::Result);
    claim.setTo(aliceFullJid());
    claim.setQueryType(QXmppDiscoveryIq::InfoQuery);
    QXmppDiscoveryIq::Identity identity;
    identity.setCategory(QStringLiteral("store"));
    identity.setType(QStringLiteral("file"));
    claim.setIdentities({identity});
    claim.setFeatures({QStringLiteral("urn:xmpp:http:upload:0")});
    QVERIFY(mallory.client().sendPacket(claim));
    // Answered after the claim: the back end has read it.
    QXmppPingIq ping;
    ping.setTo(aliceFullJid());
    QVERIFY(!answers->ask(ping).isNull());

    // The user's file goes nowhere: the server has no upload service.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the user's own words");
    file.close();
    const int session = m_Alice->startChat(m_Server.jid(QStringLiteral("bob")));
    QSignalSpy transfers(m_Alice->connection(), &Vorn::Backend::Connection::fileTransferChanged);
    RequestError refused;
    const QVariant offer = m_Alice->ask(Request::OfferFile,
        {{QStringLiteral("session"), session}, {QStringLiteral("name"), QStringLiteral("secret.txt")},
            {QStringLiteral("path"), file.fileName()}},
        &refused);
    QVERIFY(!offer.isValid());
    QCOMPARE(refused.code, RequestError::Refused);
    // Anything the offer had sent would have reached mallory before this answer.
    QVERIFY(!answers->ask(ping).isNull());
    QCOMPARE(service->asked, 0);
    QVERIFY(!strangersHost.hasPendingConnections());
    QVERIFY(transfers.isEmpty());
}

void TestXmppStrangers::onlyContactsLearnOfTheUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("contact");
    QTest::newRow("contact") << QStringLiteral("bob") << true;
    QTest::newRow("stranger") << QStringLiteral("mallory") << false;
}

void TestXmppStrangers::onlyContactsLearnOfTheUser()
{
    QFETCH(QString, user);
    QFETCH(bool, contact);
    XmppPeer peer;
    QString error;
    QVERIFY2(peer.signIn(m_Server, user, Password, &error), qPrintable(error));
    auto* answers = new IqAnswers;
    peer.client().insertExtension(0, answers);

    // A message that asks for a receipt comes before the questions: its receipt, if any, before
    // their answers.
    const QString messageId = peer.sendChat(m_Server.jid(QStringLiteral("alice")), QStringLiteral("Are you there?"));
    QXmppVersionIq version;
    version.setType(QXmppIq::Get);
    QXmppEntityTimeIq time;
    time.setType(QXmppIq::Get);
    QXmppPingIq ping;
    QXmppDiscoveryIq disco;
    disco.setType(QXmppIq::Get);
    disco.setQueryType(QXmppDiscoveryIq::InfoQuery);
    const QList<QXmppIq*> questions = {&version, &time, &ping, &disco};
    for (QXmppIq* question : questions) {
        question->setTo(aliceFullJid());
        const QDomElement answer = answers->ask(*question);
        QVERIFY2(!answer.isNull(), qPrintable(question->id()));
        if (contact) {
            QCOMPARE(answer.attribute(QStringLiteral("type")), QStringLiteral("result"));
        } else {
            QCOMPARE(answer.attribute(QStringLiteral("type")), QStringLiteral("error"));
            QCOMPARE(errorCondition(answer), QStringLiteral("service-unavailable"));
            QVERIFY(answer.firstChildElement(QStringLiteral("query")).isNull());
        }
    }
    if (contact) {
        QVERIFY(peer.waitForReceipt(messageId));
        QXmppVersionIq told;
        told.parse(answers->answers.value(version.id()));
        QVERIFY(!told.os().isEmpty());
    } else {
        QVERIFY(peer.receipts().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestXmppStrangers)
#include "tst_xmpp_strangers.moc"
