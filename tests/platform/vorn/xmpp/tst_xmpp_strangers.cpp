#include "backend_user.h"
#include "support/xmpp_component.h"
#include "support/xmpp_peer.h"
#include "vorn/backend/connection.h"
#include "vorn/data/ft_adapter.h"

#include <QDomElement>
#include <QHash>
#include <QRegularExpression>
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

const QString FileService = QStringLiteral("files.localhost");
const QByteArray FileServiceSecret = "played-service";

// The user's own server's upload service, played by the test: an external component of the server
// that says it stores files and holds every slot request until the test answers it.
class PlayedFileService
{
public:
    struct Request
    {
        QString id;
        QString from;
    };

    PlayedFileService()
    {
        m_Component.onReceived = [this] { onData(); };
    }

    bool connectTo(quint16 port) { return m_Component.connectTo(port); }

    void refuse(const Request& request)
    {
        m_Component.write(QStringLiteral("<iq type='error' id='%1' to='%2' from='%3'><error type='cancel'>"
                                         "<service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                                         "</error></iq>")
                              .arg(request.id, request.from, FileService));
    }

    QList<Request> slotRequests;

private:
    // Each stanza the server routes here, read one start tag at a time: the server writes them whole.
    void onData()
    {
        QString& buffer = m_Component.received;
        int end;
        while ((end = buffer.indexOf(QLatin1String("</iq>"))) >= 0) {
            onIq(buffer.left(end));
            buffer.remove(0, end + 5);
        }
    }

    void onIq(const QString& text)
    {
        const auto attribute = [&text](const QString& name) {
            return QRegularExpression(QStringLiteral("^<iq[^>]* %1=['\"]([^'\"]+)['\"]").arg(name))
                .match(text.trimmed())
                .captured(1);
        };
        const Request request {attribute(QStringLiteral("id")), attribute(QStringLiteral("from"))};
        if (text.contains(QLatin1String("urn:xmpp:http:upload:0"))) {
            slotRequests.append(request);
        } else if (text.contains(QLatin1String("disco#info"))) {
            m_Component.write(QStringLiteral("<iq type='result' id='%1' to='%2' from='%3'>"
                                             "<query xmlns='http://jabber.org/protocol/disco#info'>"
                                             "<identity category='store' type='file'/>"
                                             "<feature var='urn:xmpp:http:upload:0'/>"
                                             "<x xmlns='jabber:x:data' type='result'><field var='FORM_TYPE' "
                                             "type='hidden'><value>urn:xmpp:http:upload:0</value></field>"
                                             "<field var='max-file-size'><value>1000000</value></field></x>"
                                             "</query></iq>")
                                  .arg(request.id, request.from, FileService));
        }
    }

    XmppComponent m_Component {FileService, FileServiceSecret};
};

QString errorCondition(const QDomElement& answer)
{
    return answer.firstChildElement(QStringLiteral("error")).firstChildElement().tagName();
}

} // namespace

// What strangers (anyone but the user's own account and server and the contacts) can do to the back
// end over the private server: claim to be an upload service, answer a slot request in its place,
// ask what the client is and whether the user is there, ask for receipts. bob is alice's contact,
// mallory a stranger.
class TestXmppStrangers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void uploadServiceOnlyFromTheOwnServer();
    void slotOnlyFromTheUploadService();
    void onlyContactsLearnOfTheUser_data();
    void onlyContactsLearnOfTheUser();

private:
    QString aliceFullJid() const { return XmppTest::xmppClientOf(*m_Alice->connection())->configuration().jid(); }

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    quint16 m_ComponentPort = 0;
    std::unique_ptr<BackendUser> m_Alice;
};

void TestXmppStrangers::initTestCase()
{
    // The server lists no service but the file service the test plays, which is there only while
    // the test connects it.
    QTcpServer free;
    QVERIFY(free.listen(QHostAddress::LocalHost));
    m_ComponentPort = free.serverPort();
    free.close();
    // ejabberd lists a component only while it is connected.
    if (m_Server.kind() == PrivateXmppServer::Kind::Ejabberd)
        m_Server.leaveOut(PrivateXmppServer::Feature::FileUpload);
    else
        m_Server.setExtraConfiguration("disco_hidden = true\n");
    XmppComponent(FileService, FileServiceSecret).admitTo(m_Server, m_ComponentPort, "\tdisco_hidden = false\n");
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
    QVERIFY(!m_Alice->result.fileSending);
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

void TestXmppStrangers::slotOnlyFromTheUploadService()
{
    // The user's server has an upload service from the start.
    PlayedFileService service;
    QVERIFY(service.connectTo(m_ComponentPort));
    m_Alice = std::make_unique<BackendUser>(m_Server, Password);
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
    QVERIFY(m_Alice->sendsFiles());
    QTcpServer strangersHost;
    QVERIFY(strangersHost.listen(QHostAddress::LocalHost));
    XmppPeer mallory;
    QString error;
    QVERIFY2(mallory.signIn(m_Server, QStringLiteral("mallory"), Password, &error), qPrintable(error));
    auto* answers = new IqAnswers;
    mallory.client().insertExtension(0, answers);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the user's own words");
    file.close();
    const int session = m_Alice->startChat(m_Server.jid(QStringLiteral("bob")));
    QSignalSpy transfers(m_Alice->connection(), &Vorn::Backend::Connection::fileTransferChanged);
    const auto offer
        = m_Alice
              ->ask(Request::OfferFile,
                  {{QStringLiteral("session"), session}, {QStringLiteral("name"), QStringLiteral("secret.txt")},
                      {QStringLiteral("path"), file.fileName()}})
              .value<Vorn::Backend::FileTransferRecord>();
    QVERIFY(!offer.id.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(service.slotRequests.size(), 1, XmppPeer::Timeout);
    const PlayedFileService::Request request = service.slotRequests.first();
    QCOMPARE(request.from, aliceFullJid());

    // mallory answers first, under the request's id, with a slot on its own host.
    QXmppHttpUploadSlotIq forged;
    forged.setType(QXmppIq::Result);
    forged.setId(request.id);
    forged.setTo(request.from);
    const QUrl taken(QStringLiteral("http://127.0.0.1:%1/taken").arg(strangersHost.serverPort()));
    forged.setPutUrl(taken);
    forged.setGetUrl(taken);
    QVERIFY(mallory.client().sendPacket(forged));
    QXmppPingIq ping;
    ping.setTo(aliceFullJid());
    QVERIFY(!answers->ask(ping).isNull());
    QVERIFY(transfers.isEmpty());
    QVERIFY(!strangersHost.hasPendingConnections());

    // The service's own answer is the one that counts.
    service.refuse(request);
    QTRY_VERIFY_WITH_TIMEOUT(!transfers.isEmpty(), XmppPeer::Timeout);
    const auto failed = transfers.last().first().value<Vorn::Backend::FileTransferRecord>();
    QCOMPARE(failed.id, offer.id);
    QCOMPARE(failed.state, int(Vorn::Data::FTAdapter::Failed));
    QVERIFY(!strangersHost.hasPendingConnections());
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
