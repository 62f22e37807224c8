// The busy lamp over SIP: the lines the login address watches are subscribed to at the private
// Kamailio's presence server, which publishes the state of every call it carries (dialog events);
// and the reading of a dialog-info document.

#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/log_capture.h"
#include "vorn/sip/dialog_info.h"
#include "vorn/sip/service.h"

#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::Connection;
using Vorn::Sip::LineState;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

QByteArray dialogInfo(const QByteArray& dialogs)
{
    return "<?xml version=\"1.0\"?>\n<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" version=\"1\" "
           "state=\"full\" entity=\"sip:bob@localhost\">"
        + dialogs + "</dialog-info>";
}

// The id serves as call-id too. Documents that leave it at "a" speak of the same dialog, which the
// tests of documents read in turn build on; another id makes another call.
QByteArray dialog(const QByteArray& direction, const QByteArray& state, const QByteArray& remote = QByteArray(),
    const QByteArray& id = "a")
{
    return "<dialog id=\"" + id + "\" call-id=\"" + id + "\" direction=\"" + direction + "\"><state>" + state
        + "</state>" + remote + "</dialog>";
}

} // namespace

// The document tests need no running server: they call the reader directly. The two line tests
// start the server themselves, because one of them has to switch presence on first, then register
// Bob and Carol as plain peers and sign Alice in through the service under test.
class TestSipBusyLamp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void documentReading_data();
    void documentReading();
    void documentsReadInTurn_data();
    void documentsReadInTurn();
    void lineFollowsTheWatchedUsersCall();
    void withoutPresenceServerLinesStayOffline();

private:
    bool signInAlice(const QString& watch);
    // The state and caller of line 1 as last told, or as the sign-in gave it.
    QVariantMap lastLine() const;

    // Declared in the order they depend on each other: the signing uses the service, and the spy
    // watches the signing's connection. cleanup resets them in reverse.
    std::unique_ptr<PrivateKamailio> m_Server;
    std::unique_ptr<Vorn::Sip::Service> m_Service;
    std::unique_ptr<Signing> m_Alice;
    std::unique_ptr<QSignalSpy> m_Lines;
};

void TestSipBusyLamp::init()
{
    // Created but not started, so that a test can still configure it.
    m_Server = std::make_unique<PrivateKamailio>();
}

void TestSipBusyLamp::cleanup()
{
    // The spy and Alice's connection go before the service they rest on, and the server goes last,
    // after its log has been printed for a failed test.
    m_Lines.reset();
    m_Alice.reset();
    m_Service.reset();
    if (m_Server)
        m_Server->printLogIfFailed();
    m_Server.reset();
}

bool TestSipBusyLamp::signInAlice(const QString& watch)
{
    m_Service = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    m_Service->setOptions(options);
    m_Alice = std::make_unique<Signing>(*m_Service,
        QStringLiteral("sip://localhost:%1;watch=%2").arg(m_Server->port(Transport::Udp)).arg(watch),
        QStringLiteral("SIP"));
    // Attached before signIn, so that a line change told during the sign-in is recorded too.
    m_Lines = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::busyLampLineChanged);
    return m_Alice->signIn(Alice, AlicePassword) && m_Alice->failure() == 0;
}

QVariantMap TestSipBusyLamp::lastLine() const
{
    // Call only after signInAlice, which creates both the spy and the signing. If the sign-in gave
    // no lines, the map is empty and its state reads as 0.
    if (!m_Lines->isEmpty())
        return m_Lines->last().at(0).toMap();
    return m_Alice->result().busyLampLines.value(0).toMap();
}

void TestSipBusyLamp::documentReading_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("state"); // -1: not a document
    QTest::addColumn<QString>("caller");

    // Has both a display name and an address; the rows expect the name to win as the caller.
    const QByteArray carol = "<remote><identity display=\"Carol C\">sip:carol@localhost</identity></remote>";
    QTest::newRow("no dialog") << dialogInfo("") << int(LineState::Available) << QString();
    QTest::newRow("ringing in") << dialogInfo(dialog("recipient", "early", carol)) << int(LineState::Ringing)
                                << QStringLiteral("Carol C");
    QTest::newRow("ringing in, address only")
        << dialogInfo(dialog("recipient", "proceeding", "<remote><identity>sip:carol@localhost</identity></remote>"))
        << int(LineState::Ringing) << QStringLiteral("sip:carol@localhost");
    // A name that would show reordered: "Carol gnp.exe" would read "Carol exe.png".
    QTest::newRow("ringing in, a name with a right-to-left override")
        << dialogInfo(dialog("recipient", "early",
               "<remote><identity display=\"Carol \xe2\x80\xaegnp.exe\">sip:carol@localhost</identity></remote>"))
        << int(LineState::Ringing) << QStringLiteral("Carol gnp.exe");
    // Nothing is left of this name once the direction controls are removed, so the address has to
    // stand in for it, as it does when no name is given.
    QTest::newRow("ringing in, a name of direction controls only")
        << dialogInfo(dialog("recipient", "early",
               "<remote><identity display=\"\xe2\x80\xae\xe2\x81\xa6\">sip:carol@localhost</identity></remote>"))
        << int(LineState::Ringing) << QStringLiteral("sip:carol@localhost");
    QTest::newRow("calling out") << dialogInfo(dialog("initiator", "trying")) << int(LineState::Dialing) << QString();
    // Without a direction the call is not claimed to be incoming, so it reads as dialing.
    QTest::newRow("no direction") << dialogInfo(dialog("", "early")) << int(LineState::Dialing) << QString();
    // The caller is told only while the line rings; here the document names Carol and the caller
    // is still expected empty.
    QTest::newRow("in a call") << dialogInfo(dialog("recipient", "confirmed", carol)) << int(LineState::Busy)
                               << QString();
    QTest::newRow("call ended") << dialogInfo(dialog("initiator", "terminated")) << int(LineState::Available)
                                << QString();
    // An established call outranks a ringing one, whichever the document lists first.
    QTest::newRow("in a call while another rings")
        << dialogInfo(dialog("recipient", "early", carol) + dialog("initiator", "confirmed")) << int(LineState::Busy)
        << QString();
    // Ringing outranks dialing, and the caller comes from the dialog that rings, here the second.
    QTest::newRow("calling out while another rings in")
        << dialogInfo(dialog("initiator", "early") + dialog("recipient", "early", carol)) << int(LineState::Ringing)
        << QStringLiteral("Carol C");
    // The confirmed dialog sits inside an unknown element and must not count; reading it would
    // make the line Busy.
    QTest::newRow("unknown elements skipped")
        << dialogInfo("<x><dialog><state>confirmed</state></dialog></x>" + dialog("recipient", "terminated"))
        << int(LineState::Available) << QString();
    QTest::newRow("other namespace") << QByteArray(
        "<dialog-info xmlns=\"urn:example\"><dialog><state>confirmed</state></dialog></dialog-info>")
                                     << -1 << QString();
    // Cuts into the closing tag after a complete confirmed dialog: a document that breaks off
    // gives no state at all, not the Busy read up to there.
    QTest::newRow("not closed") << dialogInfo(dialog("recipient", "confirmed")).chopped(5) << -1 << QString();
    QTest::newRow("not XML") << QByteArray("Messages-Waiting: yes") << -1 << QString();
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\xff<\x01", 4) << -1 << QString();
    // 5000 unknown elements inside each other, all properly closed: the reader has to skip them at
    // any depth and still accept the document.
    QTest::newRow("deeply nested") << dialogInfo(QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000))
                                   << int(LineState::Available) << QString();
}

void TestSipBusyLamp::documentReading()
{
    QFETCH(QByteArray, document);
    QFETCH(int, state);
    QFETCH(QString, caller);
    const std::optional<LineState> read = Vorn::Sip::lineStateOf(document);
    // An absent result is mapped to -1, the value the rows use for "not a document"; the caller is
    // then not compared.
    QCOMPARE(read ? read->state : -1, state);
    if (read)
        QCOMPARE(read->caller, caller);
}

void TestSipBusyLamp::documentsReadInTurn_data()
{
    QTest::addColumn<QList<QByteArray>>("documents");
    QTest::addColumn<int>("state"); // after the last

    const QByteArray early = dialogInfo(dialog("recipient", "early"));
    const QByteArray confirmed = dialogInfo(dialog("recipient", "confirmed"));
    const QByteArray terminated = dialogInfo(dialog("recipient", "terminated"));
    QTest::newRow("ringing, then answered") << QList<QByteArray> {early, confirmed} << int(LineState::Busy);
    // As Kamailio sends a call answered at once: its two updates were taken in parallel.
    QTest::newRow("answered, then ringing again")
        << QList<QByteArray> {early, confirmed, early} << int(LineState::Busy);
    // Terminated is final for a dialog: a late "confirmed" with the same id must not make the line
    // busy again.
    QTest::newRow("ended, then in a call again")
        << QList<QByteArray> {confirmed, terminated, confirmed} << int(LineState::Available);
    // A document that cannot be read must leave the remembered dialogs alone. Were they dropped,
    // the last "early" would count as new and give Ringing.
    QTest::newRow("not dialog-info between")
        << QList<QByteArray> {confirmed, QByteArray("<x/>"), early} << int(LineState::Busy);
    // The second document no longer lists the first call, so only the new one counts; a call still
    // held as confirmed would keep the line Busy.
    QTest::newRow("another call rings after the first")
        << QList<QByteArray> {confirmed, dialogInfo(dialog("recipient", "early", QByteArray(), "b"))}
        << int(LineState::Ringing);
    // The empty document makes the reader forget dialog "a", so its next "early" is taken as a new
    // call and not as a step back.
    QTest::newRow("a call no longer listed starts afresh")
        << QList<QByteArray> {confirmed, dialogInfo(""), early} << int(LineState::Ringing);
}

// A dialog's state never goes back, whatever order the server's documents tell it in.
void TestSipBusyLamp::documentsReadInTurn()
{
    QFETCH(QList<QByteArray>, documents);
    QFETCH(int, state);
    // One reader for the whole row, since it is what remembers how far each dialog had come.
    Vorn::Sip::LineDialogs dialogs;
    std::optional<LineState> last;
    for (const QByteArray& document : documents) {
        // An unreadable document yields nothing and leaves the last state standing.
        if (const std::optional<LineState> read = dialogs.read(document))
            last = read;
    }
    QVERIFY(last);
    QCOMPARE(last->state, state);
}

void TestSipBusyLamp::lineFollowsTheWatchedUsersCall()
{
    // Set before the start, and the only difference in server setup from the test without a
    // presence server.
    m_Server->setPresence(true);
    QString error;
    QVERIFY2(startWithUsers(*m_Server, &error), qPrintable(error));
    auto bob = registeredPeer(*m_Server, Bob, BobPassword, Transport::Udp);
    auto carol = registeredPeer(*m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(bob && carol);
    QVERIFY(signInAlice(Bob));
    QVERIFY(m_Alice->result().busyLamp);
    const QVariantMap first = m_Alice->result().busyLampLines.value(0).toMap();
    QCOMPARE(m_Alice->result().busyLampLines.size(), 1);
    QCOMPARE(first.value(QStringLiteral("id")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("number")).toString(), Bob);
    // The sign-in result lists the line before anything is known of it; Available comes only with
    // a later change.
    QCOMPARE(first.value(QStringLiteral("state")).toInt(), int(LineState::Offline));
    const auto lineState = [this] { return lastLine().value(QStringLiteral("state")).toInt(); };
    // Waiting for Available before Carol calls makes sure that the watch already works, so the
    // Ringing that follows is a change told while it is in place.
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Available), Timeout);

    QVERIFY(carol->call(m_Server->addressOf(Bob)));
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Ringing), Timeout);
    QVERIFY(lastLine().value(QStringLiteral("caller")).toString().contains(Carol));
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(bob->answer());
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Busy), Timeout);
    QVERIFY(bob->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Available), Timeout);
}

void TestSipBusyLamp::withoutPresenceServerLinesStayOffline()
{
    // Capturing starts before the sign-in, so the message about the refused subscription cannot be
    // missed.
    LogCapture log;
    QString error;
    QVERIFY2(startWithUsers(*m_Server, &error), qPrintable(error));
    auto bob = registeredPeer(*m_Server, Bob, BobPassword, Transport::Udp);
    auto carol = registeredPeer(*m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(bob && carol);
    QVERIFY(signInAlice(Bob));
    // The busy lamp is still reported as present: the sign-in does not depend on the server
    // accepting the subscription.
    QVERIFY(m_Alice->result().busyLamp);
    // Until the refusal is logged, a line that stays offline would prove nothing, as the answer
    // might still be on its way.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return log.messages().filter(QStringLiteral("refused the dialog subscription to sip:bob@")).size() == 1;
        },
        Timeout));
    // Bob's call goes through the proxy, which tells nobody of it.
    QVERIFY(carol->call(m_Server->addressOf(Bob)));
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(bob->answer());
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Checked only once the call is up at Carol's end, when a working watch would have had ringing
    // and busy to tell. With no change recorded, lastLine falls back to the state given at
    // sign-in.
    QVERIFY(m_Lines->isEmpty());
    QCOMPARE(lastLine().value(QStringLiteral("state")).toInt(), int(LineState::Offline));
    QVERIFY(bob->hangUp());
}

QTEST_GUILESS_MAIN(TestSipBusyLamp)
#include "tst_sip_busy_lamp.moc"
