/*
 * Signs real clients in to a private XMPP server and checks chats, file offers and message history
 * as both ends see them. The accounts and rosters are written before that server starts, and one
 * server then serves nearly the whole run. Some tests put requests straight to the back end and
 * read the transfer records its signals carry; the others build a whole session and look at its
 * controllers, its chat model and its history database. Accounts and archive outlast a single
 * test, so the tests that count a chat's messages each use a pair of users of their own.
 */
#include "backend_user.h"
#include "support/kept_before_shown.h"
#include "support/private_xmpp_server.h"
#include "support/sim_fixtures.h"
#include "support/test_certificates.h"
#include "support/xmpp_peer.h"
#include "support/xmpp_test_tuning.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/backend/connection.h"
#include "vorn/backend/console_stream.h"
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
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/xmpp/file_domain.h"
#include "vorn/xmpp/log_redaction.h"
#include "vorn/xmpp/service.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QtTest>

#include <memory>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Data::Message::Data;
using Ft = Vorn::Data::FTAdapter;

namespace {

// One password for every account made here, those on the second server of
// serverWithoutArchiveOrUploadHasNeither included.
const QString Password = QStringLiteral("chat-secret");
// Accounts are made from this list before the shared server starts, so a test that signs in
// somebody new needs the name added here. init() signs in alice; the other names are taken by the
// tests themselves.
const QStringList Users = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("gina"),
    QStringLiteral("hank"), QStringLiteral("mallory"), QStringLiteral("ivy"), QStringLiteral("jon"),
    QStringLiteral("kim"), QStringLiteral("otto")};

// The transfer's states as told, in order.
QList<int> states(const QSignalSpy& spy, const QString& id)
{
    // Repeats in a row are folded, so progress records do not matter: Transferring, Transferring,
    // Sent gives {Transferring, Sent}. A state that comes back after another one would be listed
    // again.
    QList<int> found;
    for (const QList<QVariant>& arguments : spy) {
        const auto record = arguments.first().value<Vorn::Backend::FileTransferRecord>();
        if (record.id == id && (found.isEmpty() || found.last() != record.state))
            found.append(record.state);
    }
    return found;
}

// The transfer's last record as told.
Vorn::Backend::FileTransferRecord lastOf(const QSignalSpy& spy, const QString& id)
{
    // An id that was never told gives a record made by default, so callers pass an id they have
    // already seen in a record.
    Vorn::Backend::FileTransferRecord last;
    for (const QList<QVariant>& arguments : spy) {
        const auto record = arguments.first().value<Vorn::Backend::FileTransferRecord>();
        if (record.id == id)
            last = record;
    }
    return last;
}

// A file of the test's own with that many bytes.
QString writeFile(const QTemporaryDir& dir, const QString& name, int size)
{
    // The content is counting numbers with spaces, so a part that is lost, doubled or out of place
    // changes it. Size 5, for instance, builds "0 1 2 " (6 bytes) and is cut to "0 1 2".
    QByteArray data;
    for (int i = 0; data.size() < size; ++i)
        data.append(QByteArray::number(i)).append(' ');
    data.truncate(size);
    QFile file(dir.filePath(name));
    // An empty path means failure, short writes included. On success the file is closed, and so
    // flushed, as the function returns, before the caller hands the path on.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != size)
        return QString();
    return file.fileName();
}

// A stateless file-sharing element that tells a size for the file at url.
QXmppElement sharingOf(const QString& url, qint64 size)
{
    // Without a namespace of its own an element takes its parent's once written out, so "size"
    // ends up in the metadata namespace of "file" and "sources" in that of "file-sharing".
    const auto element = [](const QString& name, const QString& ns) {
        QXmppElement made;
        made.setTagName(name);
        if (!ns.isEmpty())
            made.setAttribute(QStringLiteral("xmlns"), ns);
        return made;
    };
    QXmppElement told = element(QStringLiteral("size"), QString());
    told.setValue(QString::number(size));
    QXmppElement file = element(QStringLiteral("file"), QStringLiteral("urn:xmpp:file:metadata:0"));
    file.appendChild(told);
    QXmppElement source = element(QStringLiteral("url-data"), QStringLiteral("http://jabber.org/protocol/url-data"));
    // The target ties the size to one address. The tests also pass an address other than the
    // message's own, to see that such a size is not believed.
    source.setAttribute(QStringLiteral("target"), url);
    QXmppElement sources = element(QStringLiteral("sources"), QString());
    sources.appendChild(source);
    QXmppElement sharing = element(QStringLiteral("file-sharing"), QStringLiteral("urn:xmpp:sfs:0"));
    sharing.appendChild(file);
    sharing.appendChild(sources);
    return sharing;
}

// An https server of the test's own on loopback: every request gets a file of `size` bytes, sent a part at a
// time as the client reads, its length told in the answer's header or not (then the end of the connection ends it).
class FileServer : public QTcpServer
{
public:
    // Makes the certificates, has the process trust their authority and only then listens, on a
    // port the system picks. Must have succeeded before url() is of use, since serverPort() is 0
    // until then.
    bool start(QString* error)
    {
        if (!makeTestCertificates(m_Dir.path(), QStringLiteral("files"), {}, error))
            return false;
        QFile certificate(m_Dir.filePath(QStringLiteral("files.crt")));
        QFile key(m_Dir.filePath(QStringLiteral("files.key")));
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        m_Certificate = QSslCertificate(certificate.readAll());
        // The key is read as an elliptic curve key; if makeTestCertificates wrote another kind,
        // QSslKey would be null and the handshakes would fail.
        m_Key = QSslKey(key.readAll(), QSsl::Ec);
        trustTestAuthority(m_Dir.filePath(QStringLiteral("ca.crt")));
        return listen(QHostAddress::LocalHost);
    }
    // The body runs before the members go, so ca.crt is still in m_Dir when its trust is taken
    // back.
    ~FileServer() override { distrustTestAuthority(m_Dir.filePath(QStringLiteral("ca.crt"))); }

    QString url(const QString& name) const
    {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(serverPort()).arg(name);
    }

    // Read when a request is answered, as is tellsLength, so both are set before the client
    // connects.
    qint64 size = 0;
    bool tellsLength = true;
    // One counter for the whole server and not for each connection: it starts again at 0 with an
    // answer and counts bytes handed to the socket, not bytes the client has read. Two downloads
    // at once would mix their counts.
    qint64 sent = 0; // of the body, by the last answer

protected:
    // Takes the raw descriptor to put a TLS socket on it. The socket is not added to the server's
    // pending connections; it answers by itself through the signals connected here and deletes
    // itself once disconnected.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // A request may come in pieces, so it is gathered until the blank line that ends its
        // header. Request text and the "answered" mark live as properties of the socket, which
        // keeps connections apart and lets each one be answered once.
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            socket->setProperty("request", socket->property("request").toByteArray() + socket->readAll());
            if (!socket->property("request").toByteArray().contains("\r\n\r\n")
                || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            // With "Connection: close" and no length, the end of the connection is the only sign
            // that the body is complete, which is the case tellsLength = false is for.
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
            if (tellsLength)
                head += "Content-Length: " + QByteArray::number(size) + "\r\n";
            socket->write(head + "\r\n");
            sent = 0;
            writeMore(socket);
        });
        // Each time encrypted bytes have left, there may be room for the next part. This signal
        // and the first call above drive the whole body; writeMore ignores calls that come before
        // the answer has begun.
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, [this, socket] { writeMore(socket); });
        // Certificate and key have to be in place before startServerEncryption begins the
        // handshake. VerifyNone: the client is not asked for a certificate.
        socket->setLocalCertificate(m_Certificate);
        socket->setPrivateKey(m_Key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
    }

private:
    // Adds one part if no more than a part is still waiting in the socket, so at most about two
    // parts (128 KiB) pile up here. A client that stops reading therefore stops `sent` too, which
    // the tests rely on to tell a stopped download from a finished one.
    void writeMore(QSslSocket* socket)
    {
        constexpr qint64 Part = 64 * 1024;
        if (!socket->property("answered").toBool() || socket->encryptedBytesToWrite() + socket->bytesToWrite() > Part)
            return;
        // disconnectFromHost writes out what is still waiting before it closes, so the last part
        // is not lost.
        if (sent >= size) {
            socket->disconnectFromHost();
            return;
        }
        // 256 KiB goes out as four full parts; a size of 1000 goes out as a single part of 1000
        // bytes.
        const qint64 part = qMin(Part, size - sent);
        sent += part;
        socket->write(QByteArray(int(part), 'f'));
    }

    QTemporaryDir m_Dir;
    QSslCertificate m_Certificate;
    QSslKey m_Key;
};

} // namespace

// An XMPP chat in a session against the private server: files over the server's upload service and
// Send File, the session's history database and the archive, a server without either.
class TestXmppChatSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void fileGoesThroughTheUploadService();
    void serverWithoutArchiveOrUploadHasNeither();
    void strangersFileOffersReachNothingBeforeAcceptance();
    void offeredFileComesWithinItsBound_data();
    void offeredFileComesWithinItsBound();
    void sessionKeepsXmppChatsInItsHistory();
    // Stops and starts the shared server, so the tests declared after it, which Qt Test runs
    // later, talk to the restarted one.
    void reconnectionHandsItsClientOverBeforeSigningIn();
    void messageThatWaitedOpensItsChatAsALiveOne();
    void everyMessageIsKeptBeforeItShows();

private:
    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Bound to *m_OwnServer, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    PrivateXmppServer& m_Server = *m_OwnServer;
    // Made anew for each test, and for each row of a test with data. Tests that sign in a session
    // as alice reset it first.
    std::unique_ptr<BackendUser> m_Alice;
};

// Accounts and rosters are all written before start(), and the server's certificate authority is
// trusted before init() signs anyone in.
void TestXmppChatSession::initTestCase()
{
    QString error;
    for (const QString& user : Users)
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    // gina is ivy's contact: ivy's client confirms her messages (a stranger's it does not).
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("ivy"), {{m_Server.jid(QStringLiteral("gina")), QString(), {}}}, &error),
        qPrintable(error));
    // The same for kim, whose contact is jon in everyMessageIsKeptBeforeItShows.
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("kim"), {{m_Server.jid(QStringLiteral("jon")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

// If the sign-in fails here, Qt Test does not run the test function, so the tests can take a
// signed-in m_Alice for granted.
void TestXmppChatSession::init()
{
    m_Alice = std::make_unique<BackendUser>(m_Server, Password);
    QVERIFY(m_Alice->signIn(QStringLiteral("alice")));
}

// Runs after failed tests too. The reset does nothing for the tests that have already let alice
// go.
void TestXmppChatSession::cleanup()
{
    m_Server.printLogIfFailed();
    m_Alice.reset();
}

void TestXmppChatSession::cleanupTestCase()
{
    m_Server.distrustCaCertificate();
}

// Two back ends without a session on top: one file offered and accepted, the same file offered
// again and declined, and an offer whose path has no file behind it.
void TestXmppChatSession::fileGoesThroughTheUploadService()
{
    // The server has an upload service: the back end carries files.
    QVERIFY(m_Alice->result.fileTransfer);
    QVERIFY(m_Alice->sendsFiles());
    BackendUser bob(m_Server, Password);
    QVERIFY(bob.signIn(QStringLiteral("bob")));
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QTemporaryDir dir;
    // The space in the name has to survive its way through a web address and back.
    const QString path = writeFile(dir, QStringLiteral("notes 1.txt"), 300000);
    QVERIFY(!path.isEmpty());
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray content = original.readAll();

    // The user's file goes to the upload service, then its address to the party.
    const int session = m_Alice->startChat(bobJid);
    // The spies are in place before the offer is made, so the first changes cannot be missed.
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
    // Offered is told in the request's answer only; the signal starts with Transferring, which is
    // why the list of states below does not hold Offered.
    QCOMPARE(sent.state, int(Ft::Offered));
    QCOMPARE(sent.size, qint64(content.size()));
    QCOMPARE(sent.address, bobJid);
    QVERIFY(!sent.incoming);
    QTRY_COMPARE(states(sending, sent.id), (QList<int> {Ft::Transferring, Ft::Sent}));
    QCOMPARE(sending.last().first().value<Vorn::Backend::FileTransferRecord>().transferred, qint64(content.size()));

    // The party is offered the file, with the name and the size the offer tells.
    QTRY_COMPARE(offered.count(), 1);
    const auto offer = offered.first().first().value<Vorn::Backend::FileTransferRecord>();
    QVERIFY(offer.incoming);
    QCOMPARE(offer.state, int(Ft::WaitingForUser));
    // ejabberd's upload service serves the name with its spaces made underscores.
    QCOMPARE(offer.fileName,
        m_Server.kind() == PrivateXmppServer::Kind::Ejabberd ? QStringLiteral("notes_1.txt")
                                                             : QStringLiteral("notes 1.txt"));
    QCOMPARE(offer.size, qint64(content.size()));
    QCOMPARE(offer.address, aliceJid);
    // Bob never started a chat: the offer itself brought the session it belongs to.
    QVERIFY(offer.session > 0);
    // Accepted, it comes down in parts, to the last byte.
    QCOMPARE(bob.ask(Request::AcceptFileTransfer, {{QStringLiteral("id"), offer.id}}).toString(), offer.id);
    QTRY_COMPARE(
        states(offered, offer.id), (QList<int> {Ft::WaitingForUser, Ft::Accepted, Ft::Transferring, Ft::Received}));
    // Each signal carries the transfer's id and then its next piece of the file. Joined in the
    // order of arrival, the pieces must give the original bytes.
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
    // Bob's side does not know the id of an offer in advance, so it is found by its name. Until
    // the offer has come the result has an empty id, which is what the retry below waits on. The
    // spy is captured by reference and so shows later records too.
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
    // The user simply says no, so the reason passed is NotRejected; the transfer ends as Cancelled
    // all the same.
    QVERIFY(bob.ask(Request::RejectFileTransfer,
                   {{QStringLiteral("id"), second.id}, {QStringLiteral("reason"), int(Ft::NotRejected)}})
                .isValid());
    QTRY_COMPARE(states(offered, second.id), (QList<int> {Ft::WaitingForUser, Ft::Cancelled}));
    RequestError refused;
    // A declined offer is over for good: accepting its id afterwards is answered with NotFound, as
    // no such transfer is waiting any more.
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
    // A path that cannot be read gives Refused. The variable still held NotFound from the request
    // above, so this also shows that the error was set anew.
    QCOMPARE(refused.code, RequestError::Refused);
}

// Mallory is no contact of alice's. Four offers come from her: one over plain http, one with a
// name that reorders text, one with a size for its own address and one with a size for a different
// address.
void TestXmppChatSession::strangersFileOffersReachNothingBeforeAcceptance()
{
    // Where the offers point: a listener of the test's own on loopback, which any request reaches.
    QTcpServer trap;
    // The trap never takes a connection off its queue, so even an attempt whose TLS handshake
    // could not succeed stays visible as pending.
    QVERIFY(trap.listen(QHostAddress::LocalHost));
    const QString at = QStringLiteral("127.0.0.1:%1").arg(trap.serverPort());
    XmppPeer mallory;
    QString error;
    QVERIFY2(mallory.signIn(m_Server, QStringLiteral("mallory"), Password, &error), qPrintable(error));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QSignalSpy changed(m_Alice->connection(), &Vorn::Backend::Connection::fileTransferChanged);
    // The address is both the text of the message and its out-of-band address; `told` adds further
    // elements, such as a size.
    const auto send = [&](const QString& url, const QXmppElementList& told = {}) {
        QXmppMessage message(QString(), aliceJid, url);
        message.setType(QXmppMessage::Chat);
        message.setOutOfBandUrl(url);
        message.setExtensions(told);
        return mallory.client().sendPacket(message);
    };
    // arg() replaces only the lowest-numbered marker, %1, so "%2F" stays in the address as it is.
    // Decoded it is a slash, which makes the path "../.bashrc", and the offer's name is what
    // follows that slash.
    const QString plain = QStringLiteral("http://%1/..%2F.bashrc").arg(at);
    // %E2%80%AE is the UTF-8 form of U+202E, which turns the text after it right to left:
    // "gnp.exe" would be displayed as "exe.png", and a program would look like a picture.
    const QString reordered = QStringLiteral("https://%1/invoice%E2%80%AEgnp.exe").arg(at);
    const QString sized = QStringLiteral("https://%1/told.pdf").arg(at);
    // The size sent along with this one belongs to else.pdf, so other.pdf has to count as having
    // none.
    const QString sizedElsewhere = QStringLiteral("https://%1/other.pdf").arg(at);
    QVERIFY(send(plain));
    QVERIFY(send(reordered));
    QVERIFY(send(sized, {sharingOf(sized, 4242)}));
    QVERIFY(send(sizedElsewhere, {sharingOf(QStringLiteral("https://%1/else.pdf").arg(at), 99)}));
    // Gives the first record with that name, whatever its state, so later changes have to be read
    // with states() or lastOf().
    const auto offerNamed = [&changed](const QString& name) {
        for (const QList<QVariant>& arguments : changed) {
            const auto record = arguments.first().value<Vorn::Backend::FileTransferRecord>();
            if (record.fileName == name)
                return record;
        }
        return Vorn::Backend::FileTransferRecord();
    };
    // Messages from one sender arrive in order, so once the last of the four is here the other
    // three are as well.
    QTRY_VERIFY(!offerNamed(QStringLiteral("other.pdf")).id.isEmpty());

    // The plain http offer is refused, and says why; its name, shown or saved, is neither a
    // path nor a hidden start-up file.
    const auto refused = offerNamed(QStringLiteral(".bashrc"));
    QVERIFY(!refused.id.isEmpty());
    // Cancelled without any request from the user: the back end turned the offer down by itself.
    // The reason is in the last record, not in the first one that offerNamed returned.
    QTRY_COMPARE(states(changed, refused.id), (QList<int> {Ft::WaitingForUser, Ft::Cancelled}));
    QCOMPARE(lastOf(changed, refused.id).rejectReason, int(Ft::InsecureAddress));
    QCOMPARE(Ft::safeFileName(refused.fileName), QStringLiteral("bashrc"));
    QCOMPARE(Ft::safeFileName(QStringLiteral("..%2F.bashrc")), QStringLiteral("bashrc"));

    // The https offers wait for the user, with the size their offer tells for that file or none,
    // and a name that cannot reorder what is shown around it.
    const auto waiting = offerNamed(QString::fromUtf8("invoice\u202Egnp.exe"));
    QVERIFY(!waiting.id.isEmpty());
    QCOMPARE(waiting.state, int(Ft::WaitingForUser));
    QCOMPARE(waiting.size, qint64(-1));
    // The record keeps the name as it was sent, with U+202E in it; the adapter takes the character
    // out when asked for the name to show.
    QCOMPARE(Ft(waiting, aliceJid).getFileName(), QStringLiteral("invoicegnp.exe"));
    QCOMPARE(offerNamed(QStringLiteral("told.pdf")).size, qint64(4242));
    QCOMPARE(offerNamed(QStringLiteral("other.pdf")).size, qint64(-1));

    // Nothing was asked of the stranger's addresses: not before the user accepts.
    QVERIFY(mallory.sync());
    // The trap runs in this thread and notices a connection only while events are processed.
    // Without this call the check below would hold even if a connection had been made.
    QCoreApplication::processEvents();
    QVERIFY(!trap.hasPendingConnections());

    // Accepted, the file is fetched from there.
    QCOMPARE(m_Alice->ask(Request::AcceptFileTransfer, {{QStringLiteral("id"), waiting.id}}).toString(), waiting.id);
    QTRY_VERIFY(trap.hasPendingConnections());
    // The trap never answers, so the transfer would not end by itself; cancelling it also tries
    // that a running fetch can be stopped.
    QVERIFY(m_Alice->ask(Request::CancelFileTransfer, {{QStringLiteral("id"), waiting.id}}).isValid());
    QTRY_COMPARE(states(changed, waiting.id).last(), int(Ft::Cancelled));
}

// Each row gives the size in the offer, the bytes the server has ready, whether its header tells
// their length, and the state and reason the transfer must end with.
void TestXmppChatSession::offeredFileComesWithinItsBound_data()
{
    QTest::addColumn<qint64>("told"); // the size the offer tells; -1: none
    QTest::addColumn<qint64>("served");
    QTest::addColumn<bool>("tellsLength");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("reason");
    // Has to equal `bound` in the test function, which sets the limit; a change to one needs the
    // same change to the other.
    constexpr qint64 Bound = 256 * 1024;
    // Far more than the buffers between server and client hold, so that a download that was
    // stopped leaves a clear gap between `sent` and `served`.
    constexpr qint64 Endless = 48 * 1024 * 1024;
    // The limit itself is still allowed: 262144 bytes of 262144 are received.
    QTest::newRow("no size, within the bound")
        << qint64(-1) << Bound << false << int(Ft::Received) << int(Ft::NotRejected);
    QTest::newRow("no size, longer than the bound")
        << qint64(-1) << Endless << false << int(Ft::Cancelled) << int(Ft::SizeTooLarge);
    QTest::newRow("no size, length over the bound")
        << qint64(-1) << Endless << true << int(Ft::Cancelled) << int(Ft::SizeTooLarge);
    // A file that outgrows the size in its offer ends as Failed without a reject reason, unlike
    // one that runs over the limit, which ends as Cancelled with SizeTooLarge.
    QTest::newRow("more than told") << qint64(1000) << Endless << false << int(Ft::Failed) << int(Ft::NotRejected);
    QTest::newRow("as told") << qint64(1000) << qint64(1000) << true << int(Ft::Received) << int(Ft::NotRejected);
}

void TestXmppChatSession::offeredFileComesWithinItsBound()
{
    QFETCH(qint64, told);
    QFETCH(qint64, served);
    QFETCH(bool, tellsLength);
    QFETCH(int, state);
    QFETCH(int, reason);
    const qint64 bound = 256 * 1024;
    // The limit outlasts this test, so the guard puts the normal one back on every way out,
    // including the early return of a failed check.
    Vorn::Xmpp::TestTuning::setUnsizedDownloadLimit(bound);
    const auto restore = qScopeGuard(
        [] { Vorn::Xmpp::TestTuning::setUnsizedDownloadLimit(Vorn::Xmpp::FileDomain::UnsizedDownloadLimit); });
    FileServer files;
    QString error;
    QVERIFY2(files.start(&error), qPrintable(error));
    files.size = served;
    files.tellsLength = tellsLength;

    XmppPeer otto;
    QVERIFY2(otto.signIn(m_Server, QStringLiteral("otto"), Password, &error), qPrintable(error));
    QSignalSpy changed(m_Alice->connection(), &Vorn::Backend::Connection::fileTransferChanged);
    QSignalSpy data(m_Alice->connection(), &Vorn::Backend::Connection::fileTransferData);
    const QString url = files.url(QStringLiteral("video.mp4"));
    QXmppMessage message(QString(), m_Server.jid(QStringLiteral("alice")), url);
    message.setType(QXmppMessage::Chat);
    message.setOutOfBandUrl(url);
    // A row with -1 sends no size element at all, and the offer's record then has to show -1 as
    // well.
    if (told >= 0)
        message.setExtensions({sharingOf(url, told)});
    QVERIFY(otto.client().sendPacket(message));
    QTRY_COMPARE(changed.count(), 1);
    const auto offer = changed.first().first().value<Vorn::Backend::FileTransferRecord>();
    QCOMPARE(offer.size, told);

    QCOMPARE(m_Alice->ask(Request::AcceptFileTransfer, {{QStringLiteral("id"), offer.id}}).toString(), offer.id);
    // Waits for any final state and not just for the expected one, so that a wrong ending fails at
    // the next line with both values instead of running into the timeout.
    QTRY_VERIFY(!Ft::isPending(lastOf(changed, offer.id).state));
    QCOMPARE(lastOf(changed, offer.id).state, state);
    QCOMPARE(lastOf(changed, offer.id).rejectReason, reason);
    qint64 passed = 0;
    for (const QList<QVariant>& arguments : data)
        passed += arguments.at(1).toByteArray().size();
    // Holds for each row, however the transfer ended: no more than 1000 bytes are passed on where
    // 1000 were told, no more than 262144 where nothing was told.
    QVERIFY2(passed <= (told >= 0 ? told : bound), qPrintable(QString::number(passed)));
    if (state == Ft::Received)
        QCOMPARE(passed, served);
    else
        QVERIFY2(files.sent < served, qPrintable(QString::number(files.sent))); // the download stopped
}

// Runs a second server beside the shared one, with accounts of its own, and looks at it first
// through the back end and then through a whole session.
void TestXmppChatSession::serverWithoutArchiveOrUploadHasNeither()
{
    const std::unique_ptr<PrivateXmppServer> owned = PrivateXmppServer::make();
    PrivateXmppServer& plain = *owned;
    // Features are left out before the server is started, like the accounts are made before it.
    plain.leaveOut(PrivateXmppServer::Feature::Archive | PrivateXmppServer::Feature::FileUpload);
    QString error;
    QVERIFY2(plain.createAccount(QStringLiteral("alice"), Password, &error), qPrintable(error));
    QVERIFY2(plain.createAccount(QStringLiteral("bob"), Password, &error), qPrintable(error));
    QVERIFY2(plain.start(&error), qPrintable(error));
    plain.trustCaCertificate();
    BackendUser alice(plain, Password);
    QVERIFY(alice.signIn(QStringLiteral("alice")));
    QVERIFY(!alice.result.fileSending);
    XmppPeer bob;
    QVERIFY2(bob.signIn(plain, QStringLiteral("bob"), Password, &error), qPrintable(error));
    QSignalSpy messages(alice.connection(), &Vorn::Backend::Connection::chatMessageReceived);
    bob.sendChat(plain.jid(QStringLiteral("alice")), QStringLiteral("not kept"));
    // A live message still arrives; it is only that the server does not store it.
    QTRY_COMPARE(messages.count(), 1);
    RequestError refused;
    const QVariant found = alice.ask(
        Request::FetchChatHistory, {{QStringLiteral("address"), plain.jid(QStringLiteral("bob"))}}, &refused);
    // No archive is not an error: the answer is a valid, empty page with no mark to continue from.
    QVERIFY(found.isValid());
    QVERIFY(found.canConvert<Vorn::Backend::ChatHistoryPage>());
    const auto none = found.value<Vorn::Backend::ChatHistoryPage>();
    QVERIFY(none.messages.isEmpty() && none.before.isEmpty());
    // Answered once the server's services are known: none takes files.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file can be read, so the refusal below is not due to its path.
    const QString path = writeFile(dir, QStringLiteral("notes.txt"), 100);
    alice.ask(Request::OfferFile,
        {{QStringLiteral("session"), alice.startChat(plain.jid(QStringLiteral("bob")))},
            {QStringLiteral("name"), QStringLiteral("notes.txt")}, {QStringLiteral("size"), 100},
            {QStringLiteral("path"), path}},
        &refused);
    QCOMPARE(refused.code, RequestError::Refused);

    // Without files on the server, a chat offers no Send File.
    Vorn::Xmpp::Service service;
    const auto config = SimFixtures::config(QStringLiteral("A"));
    // The session signs in as alice while the back end's alice is still signed in to the same
    // server.
    Vorn::Sessions::SessionManager session(&service,
        SimFixtures::credentials(plain.jid(QStringLiteral("alice")), Password), config.get(),
        QStringLiteral("xmpp://%1:%2").arg(plain.host()).arg(plain.port()), nullptr, {}, nullptr);
    QSignalSpy opened(&session, &Vorn::Sessions::SessionManager::opened);
    session.start();
    QVERIFY(opened.wait(XmppPeer::Timeout));
    QVERIFY(session.getFtController());
    // The controller exists on such a server too; canSend() is what tells that no files can go.
    QVERIFY(!session.getFtController()->canSend());
    // A message from bob makes the chat whose actions are then looked at.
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

void TestXmppChatSession::sessionKeepsXmppChatsInItsHistory()
{
    // The back end's alice goes first, so that the session and the phone are the only clients of
    // this account.
    m_Alice.reset();
    XmppPeer gina;
    QString error;
    QVERIFY2(gina.signIn(m_Server, QStringLiteral("gina"), Password, &error), qPrintable(error));
    const QString ginaJid = m_Server.jid(QStringLiteral("gina"));
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    {
        // The user's other client wrote before: only the archive has it.
        XmppPeer phone;
        // No session is signed in yet, so nothing but the archive can bring this message later.
        // Waiting for gina to have it makes sure the server has handled it before the phone goes
        // away at the end of the block.
        QVERIFY2(phone.signIn(m_Server, QStringLiteral("alice"), Password, &error), qPrintable(error));
        phone.sendChat(ginaJid, QStringLiteral("From my phone"));
        QVERIFY(gina.waitForMessage(aliceJid, QStringLiteral("From my phone")));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared before the session, which is handed its address, and so destroyed after it.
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
    // Set before gina writes; a message that came earlier would find no database to be kept in.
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
    // Only "Lunch?": the phone's message is not fetched from the archive until the whole history
    // is asked for.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().text(), QStringLiteral("Lunch?"));
    QCOMPARE(kept.first().direction(), int(Data::Incoming));

    // The user's answer is kept with its delivery.
    chat->sendMessage(QStringLiteral("Sure"));
    QVERIFY(gina.waitForMessage(aliceJid, QStringLiteral("Sure")));
    QTRY_VERIFY(chat->getChatModel()->lastMessage().isDelivered());
    // Read without a retry: by the time the model shows the delivery, the database has to have it
    // already.
    kept = database.chatMessages(ginaJid, QDateTime());
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.last().text(), QStringLiteral("Sure"));
    QVERIFY(kept.last().isDelivered());

    // What the user writes from another client meanwhile shows in the chat as the user's own.
    {
        XmppPeer phone;
        QVERIFY2(phone.signIn(m_Server, QStringLiteral("alice"), Password, &error), qPrintable(error));
        phone.sendChat(ginaJid, QStringLiteral("Running late"));
        QVERIFY(gina.waitForMessage(aliceJid, QStringLiteral("Running late")));
    }
    QTRY_COMPARE(chat->getChatModel()->rowCount(), 3);
    QCOMPARE(chat->getChatModel()->lastMessage().text(), QStringLiteral("Running late"));
    QCOMPARE(chat->getChatModel()->lastMessage().direction(), int(Data::Outgoing));
    // Again no retry, for the same reason: what the chat shows is in the history by then.
    kept = database.chatMessages(ginaJid, QDateTime());
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept.last().direction(), int(Data::Outgoing));

    // The server takes files: the chat offers Send File, and files offered to the user go through
    // the provider's rules.
    QVERIFY(session.getFtController());
    // Retried, since what the server offers is still being found out after the session has opened.
    QTRY_VERIFY(session.getFtController()->canSend());
    QList<int> actions;
    for (const Vorn::Actions::ActionData& action : communication->getActions())
        actions.append(action.getId());
    QVERIFY(actions.contains(Vorn::Actions::Action::Chat));
    QVERIFY(actions.contains(Vorn::Actions::Action::Filetransfer));
    BackendUser hank(m_Server, Password);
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
    // For hank all goes well: the upload is done and the address sent. The refusal happens on
    // alice's side alone.
    QTRY_COMPARE(states(hanksFile, sent.id), (QList<int> {Ft::Transferring, Ft::Sent}));
    Vorn::Models::FTModel* files = session.getFtController()->getCreateFTModel(m_Server.jid(QStringLiteral("hank")));
    QTRY_COMPARE(files->transfers().size(), 1);
    Ft* refused = files->transfers().first();
    QCOMPARE(refused->getFileName(), QStringLiteral("tool.exe"));
    // Nobody answered the offer: the configured file extensions did, and the transfer remembers
    // that this was the cause.
    QTRY_COMPARE(refused->getState(), Ft::Cancelled);
    QVERIFY(refused->isRejectedByExtension());

    // The whole history: what the user wrote from another client comes from the archive, and the
    // archive's copy of this conversation does not show twice.
    Vorn::Models::ChatModel* model = chat->getChatModel();
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    // Three messages were known and the archive has all four, so just one may be added. A copy not
    // recognised as such would make more rows.
    QTRY_COMPARE(model->rowCount(), 4);
    // The oldest message goes to the front although it was the last to be fetched.
    QCOMPARE(model->getMessages().at(0).text(), QStringLiteral("From my phone"));
    QCOMPARE(model->getMessages().at(0).direction(), int(Data::Outgoing));
    QCOMPARE(model->getMessages().at(1).text(), QStringLiteral("Lunch?"));
    QCOMPARE(model->getMessages().at(2).text(), QStringLiteral("Sure"));
    QCOMPARE(model->getMessages().at(3).text(), QStringLiteral("Running late"));
}

// A stream handed over only after its client had connected would miss the start of the sign-in, so
// the test stops the server, starts it again and checks what the new stream has logged.
void TestXmppChatSession::reconnectionHandsItsClientOverBeforeSigningIn()
{
    m_Alice.reset();
    Vorn::Xmpp::Service service;
    const auto config = SimFixtures::config(QStringLiteral("A"), {{361, QStringLiteral("true")}});
    Vorn::Sessions::SessionManager session(&service,
        SimFixtures::credentials(m_Server.jid(QStringLiteral("alice")), Password), config.get(),
        QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()), nullptr, {}, nullptr);
    QSignalSpy opened(&session, &Vorn::Sessions::SessionManager::opened);
    session.start();
    QVERIFY(opened.wait(XmppPeer::Timeout));
    Vorn::Sessions::SubSession* xmpp = session.getSubSession(Vorn::Sessions::SubSession::XMPP);
    QVERIFY(xmpp && xmpp->consoleStream());

    // What the stream of each client handed over says from then on (the debug console listens so),
    // and whether its client (the stream's parent) had connected by then; only the last one's is kept.
    int handedOver = 0;
    bool connectedWhenHandedOver = false;
    QStringList sent;
    using Vorn::Backend::ConsoleStream;
    // Fires for each new client; while the server is down there may be several, one for each
    // attempt. A change to no stream at all is passed over.
    QObject::connect(xmpp, &Vorn::Sessions::SubSession::consoleStreamChanged, [&](ConsoleStream* stream) {
        auto* client = stream ? qobject_cast<QXmppClient*>(stream->parent()) : nullptr;
        if (!client)
            return;
        // The number is captured by value and marks the lines of this stream. With a second client
        // handedOver is 2, so a late line from the first, numbered 1, is dropped and cannot mix
        // with the new sign-in.
        const int generation = ++handedOver;
        connectedWhenHandedOver = client->isConnected();
        sent.clear();
        // With the stream as the context object, the connection ends together with the stream.
        QObject::connect(stream, &ConsoleStream::logged, stream, [&, generation](int kind, const QString& text) {
            if (generation == handedOver && kind == ConsoleStream::Sent)
                sent << text;
        });
    });
    m_Server.stop();
    // The loss has to be noticed before the server comes back; otherwise the wait for Connected
    // could be met by the old state.
    QTRY_COMPARE_WITH_TIMEOUT(xmpp->getState(), Vorn::Sessions::SubSession::Reconnecting, XmppPeer::Timeout);
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(xmpp->getState(), Vorn::Sessions::SubSession::Connected, XmppPeer::Timeout);
    QVERIFY(handedOver > 0);
    QVERIFY(!connectedWhenHandedOver);
    // The sign-in of the client in use now, from its start: its SASL exchange, redacted.
    const QStringList auth = sent.filter(QStringLiteral("<auth"));
    // Exactly one: `sent` was emptied at the last handover, so the sign-ins of earlier clients are
    // not in it.
    QCOMPARE(auth.size(), 1);
    // The redacted text has to fill the element from its opening tag's end to its closing tag, so
    // no part of the credentials remains beside it.
    QVERIFY2(auth.first().contains(QStringLiteral(">%1</auth>").arg(Vorn::Xmpp::LogRedaction::RedactedText)),
        qPrintable(auth.first()));
}

// A message stored while the user was away has to open a chat, count as unread and be confirmed
// just like one that comes live.
void TestXmppChatSession::messageThatWaitedOpensItsChatAsALiveOne()
{
    XmppPeer gina;
    QString error;
    QVERIFY2(gina.signIn(m_Server, QStringLiteral("gina"), Password, &error), qPrintable(error));
    const QString ginaJid = m_Server.jid(QStringLiteral("gina"));
    // Ivy has not signed in: the server keeps the message for her.
    const QString ivyJid = m_Server.jid(QStringLiteral("ivy"));
    // Keeps the message's id, by which its receipt is found below.
    const QString waited = gina.sendChat(ivyJid, QStringLiteral("Call me when you are in"));
    // A round trip to the server, so that the message has been taken in before ivy signs in.
    QVERIFY(gina.sync());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Vorn::Databases::Comms database;
    QVERIFY(database.Initialize(dir.filePath(QStringLiteral("comms.db"))));
    Vorn::Xmpp::Service service;
    const auto config = SimFixtures::config(QStringLiteral("A"), {{361, QStringLiteral("true")}});
    Vorn::Sessions::SessionManager session(&service, SimFixtures::credentials(ivyJid, Password), config.get(),
        QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()), nullptr, {}, nullptr);
    // As in the program: what keeps the history and shows the chats is made once the session has
    // opened. What it finds of a chat when the chat is announced is what its notice shows.
    struct Announced
    {
        // Becomes null if the session is deleted before the checks; the other fields are copies of
        // what held at the moment of the announcement.
        QPointer<Vorn::Controllers::CommunicationSession> session;
        bool incoming = false;
        QString lastMessage;
        int unread = 0;
    };
    QList<Announced> announced;
    // Done inside the signal and not after waiting for it: the database and the listener are then
    // in place before the event loop can bring the stored message. The database comes first, so
    // the chat's very first message is kept.
    QObject::connect(&session, &Vorn::Sessions::SessionManager::opened, [&session, &database, &announced] {
        session.getChatEndpoint()->setCommsDb(&database);
        QObject::connect(session.getCommsSessionController(),
            &Vorn::Controllers::CommsSessionController::sessionCreated,
            [&announced](Vorn::Controllers::CommunicationSession* created, bool incoming) {
                Announced entry {created, incoming, QString(), 0};
                // Read during the signal, since the point is that the message is in the model when
                // the chat is announced, not shortly after.
                if (auto* chat = qobject_cast<Vorn::Controllers::XmppChat*>(created->getChatInterface())) {
                    entry.lastMessage = chat->getChatModel()->lastMessage().text();
                    entry.unread = chat->getChatModel()->unreadCount();
                }
                announced << entry;
            });
    });
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, XmppPeer::Timeout);
    QVERIFY(session.isOpened());
    QVERIFY(announced.first().incoming);
    QCOMPARE(announced.first().lastMessage, QStringLiteral("Call me when you are in"));
    QCOMPARE(announced.first().unread, 1);
    Vorn::Controllers::CommunicationSession* communication = announced.first().session;
    QVERIFY(communication);
    QVERIFY(communication->chatActive());
    auto* chat = qobject_cast<Vorn::Controllers::XmppChat*>(communication->getChatInterface());
    QVERIFY(chat);
    QCOMPARE(chat->getAddress(), ginaJid);
    // Kept in the history, then confirmed, once.
    QList<Data> kept = database.chatMessages(ginaJid, QDateTime());
    // No retry here, while the receipt below is waited for: the message has to be stored by the
    // time its chat is announced.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().text(), QStringLiteral("Call me when you are in"));
    QVERIFY(gina.waitForReceipt(waited));

    // The party's next message reaches the same chat, as unread.
    const QString later = gina.sendChat(ivyJid, QStringLiteral("Still there?"));
    QTRY_COMPARE(chat->getChatModel()->rowCount(), 2);
    QCOMPARE(chat->getChatModel()->lastMessage().text(), QStringLiteral("Still there?"));
    // One from the stored message and one from this; nothing in the test reads the chat, so
    // neither is cleared.
    QCOMPARE(chat->getChatModel()->unreadCount(), 2);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(session.getCommsSessionController()->commsList().size(), 1);
    QVERIFY(gina.waitForReceipt(later));
    // Counted after the receipt for the later message has come, which leaves a second confirmation
    // of the first one time to arrive.
    QCOMPARE(gina.receipts().count(waited), 1);
    QCOMPARE(database.chatMessages(ginaJid, QDateTime()).size(), 2);
}

void TestXmppChatSession::everyMessageIsKeptBeforeItShows()
{
    // Kim's messages with Jon come every way there is: from the archive only (written from her
    // phone before), kept by the server while she was away, live, her own, and a copy of what her
    // phone writes meanwhile. Each reaches the history database before the chat shows it, once.
    XmppPeer jon;
    QString error;
    QVERIFY2(jon.signIn(m_Server, QStringLiteral("jon"), Password, &error), qPrintable(error));
    const QString jonJid = m_Server.jid(QStringLiteral("jon"));
    const QString kimJid = m_Server.jid(QStringLiteral("kim"));
    {
        XmppPeer phone;
        QVERIFY2(phone.signIn(m_Server, QStringLiteral("kim"), Password, &error), qPrintable(error));
        phone.sendChat(jonJid, QStringLiteral("archived"));
        QVERIFY(jon.waitForMessage(kimJid, QStringLiteral("archived")));
    }
    // Servers stamp to the second: the next message comes in a later one, so that the order is one.
    const qint64 archivedAt = QDateTime::currentSecsSinceEpoch();
    // Passes as soon as the clock shows the next second: with archivedAt at 100, at 101. The wait
    // is under a second or so.
    QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > archivedAt);
    jon.sendChat(kimJid, QStringLiteral("waited"));
    QVERIFY(jon.sync());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Vorn::Databases::Comms database;
    QVERIFY(database.Initialize(dir.filePath(QStringLiteral("comms.db"))));
    Vorn::Xmpp::Service service;
    const auto config = SimFixtures::config(QStringLiteral("A"), {{361, QStringLiteral("true")}});
    Vorn::Sessions::SessionManager session(&service, SimFixtures::credentials(kimJid, Password), config.get(),
        QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()), nullptr, {}, nullptr);
    QObject::connect(&session, &Vorn::Sessions::SessionManager::opened,
        [&session, &database] { session.getChatEndpoint()->setCommsDb(&database); });
    session.start();
    Vorn::Controllers::CommsSessionController* comms = nullptr;
    // The controller may not exist yet, so each retry fetches it again and looks at the list only
    // if there is one. Afterwards `comms` holds the one that was found.
    QTRY_VERIFY_WITH_TIMEOUT(
        (comms = session.getCommsSessionController()) && comms->commsList().size() == 1, XmppPeer::Timeout);
    auto* chat = qobject_cast<Vorn::Controllers::XmppChat*>(comms->commsList().first()->getChatInterface());
    QVERIFY(chat);
    Vorn::Models::ChatModel* model = chat->getChatModel();
    QCOMPARE(model->lastMessage().text(), QStringLiteral("waited"));
    // Asks the database anew on each call, which lets QTRY_COMPARE poll it.
    const auto kept = [&database, &jonJid] {
        QStringList texts;
        for (const Data& message : database.chatMessages(jonJid, QDateTime()))
            texts.append(message.text());
        return texts;
    };
    QCOMPARE(kept(), QStringList {QStringLiteral("waited")});
    // Made after "waited" was already there, so it watches what comes from here on; "waited"
    // itself was checked just above. What it finds is read at the end.
    KeptBeforeShown watch(model, &database, jonJid);

    jon.sendChat(kimJid, QStringLiteral("live"));
    // Each message is waited for before the next is written, which fixes the order the final lists
    // are compared with.
    QTRY_COMPARE(model->rowCount(), 2);
    chat->sendMessage(QStringLiteral("own"));
    QVERIFY(jon.waitForMessage(kimJid, QStringLiteral("own")));
    QTRY_VERIFY(model->lastMessage().isDelivered());
    {
        XmppPeer phone;
        QVERIFY2(phone.signIn(m_Server, QStringLiteral("kim"), Password, &error), qPrintable(error));
        phone.sendChat(jonJid, QStringLiteral("copied"));
        QVERIFY(jon.waitForMessage(kimJid, QStringLiteral("copied")));
    }
    // waited, live, own and copied; "archived" is still missing and comes only with the request
    // for the whole history.
    QTRY_COMPARE(model->rowCount(), 4);
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    const QStringList all = {QStringLiteral("archived"), QStringLiteral("waited"), QStringLiteral("live"),
        QStringLiteral("own"), QStringLiteral("copied")};
    // The archive has all five messages and four are known, so one is added, at the front. A copy
    // stored twice would make the list longer than `all`.
    QTRY_COMPARE(kept(), all);
    QTRY_COMPARE(model->rowCount(), all.size());
    // With no request pending, no further page of the archive is on its way that could still add a
    // message after the comparison.
    QTRY_COMPARE(comms->getRequestChannel()->pendingCount(), 0);
    QStringList shown;
    for (const Data& message : model->getMessages())
        shown.append(message.text());
    QCOMPARE(shown, all);
    QVERIFY2(watch.faults().isEmpty(), qPrintable(watch.faults().join(QStringLiteral("; "))));
    // Index 3 is "own". Its delivery mark must still be there after the archive's copy of the same
    // message has come in.
    QVERIFY(database.chatMessages(jonJid, QDateTime()).at(3).isDelivered());
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestXmppChatSession)
#include "tst_xmpp_chat_session.moc"
