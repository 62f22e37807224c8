/*
 * Drives the simulated service through its public calls and checks what its connections report, in
 * which order and how soon. The usual path is to load a JSON fixture, call connectTo, call signIn
 * once connected has fired, and compare the signals heard with an expected list. Answers come
 * through the event loop and not from inside the call, so a listener attached right after
 * connectTo or signIn still hears the answer, while one attached after the next wait may miss it.
 * The demo tests read their data from below ZARN_SOURCE_DIR and speed up the service's clock, so
 * that events planned for after the sign-in fit into the timeouts. The add-in tests fill a
 * controller directly and open no connection.
 */
#include "support/sim_fixtures.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"
#include "vorn/api_provider/demo_addins.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/chat_record.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using Vorn::Backend::Request;
using Vorn::Sessions::SessionManagerBase;
using Vorn::Sim::Connection;
using Vorn::Sim::Service;

namespace {

// The two accounts differ on purpose. Alice is bound to one address and one configuration and
// names no services, so the defaults apply to her. Bob names neither address nor configuration, so
// he can sign in anywhere and with either one, but has only xmpp. The slash at the end of Alice's
// address is there for loadsFixture, which expects it to be gone.
const QByteArray kFixture
    = SimFixtures::json("{'format': 1, 'accounts': ["
                        "  {'user': 'alice@example.net', 'password': 'alice-pw', 'displayName': 'Alice',"
                        "   'loginUrl': 'https://dm.example.net/', 'config': 'Provider A'},"
                        "  {'user': 'bob@example.net', 'password': 'bob-pw', 'services': ['xmpp']}"
                        "]}");

// What a connection said, in order.
struct ConnectionLog : QObject
{
    // Only signals sent after construction are logged. Tests use this: a log made after the
    // sign-in starts empty and shows just what the next action caused. With the log as context
    // object, the lambdas are disconnected when it is destroyed, even if the connection lives on.
    explicit ConnectionLog(Connection* connection)
    {
        connect(connection, &Connection::connected, this, [this] { events.append(QStringLiteral("connected")); });
        connect(connection, &Connection::signedIn, this, [this](const Vorn::Backend::SignInResult& result) {
            events.append(QStringLiteral("signedIn ") + result.user);
        });
        // Codes are logged as plain numbers and the expected lists spell them out: 1 for an
        // unreachable service, 2 for refused authentication, 3 for the server connection, 4 for
        // the configuration. Renumbering the enum breaks those lists.
        connect(connection, &Connection::failed, this, [this](Vorn::Backend::RequestError::Code error) {
            events.append(QStringLiteral("failed %1").arg(int(error)));
        });
        connect(connection, &Connection::dropped, this, [this] { events.append(QStringLiteral("dropped")); });
        // The number is the CloseReason. The tests below expect 0 after forceLogout and 1 after
        // changeCredentials.
        connect(connection, &Connection::closedByService, this,
            [this](Connection::CloseReason reason) { events.append(QStringLiteral("closed %1").arg(int(reason))); });
        connect(connection, &Connection::signedOut, this, [this] { events.append(QStringLiteral("signedOut")); });
    }
    QStringList events;
};

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data only
// supplies the rows for the test of the same name. A new test must therefore be declared here to
// run at all. The tests share no service: each builds what it needs, so none depends on an earlier
// one.
class TestSimService : public QObject
{
    Q_OBJECT

private slots:
    void loadsFixture();
    void signIn_data();
    void signIn();
    void unservedAddressIsUnreachable();
    void answersLaterNeverInline();
    void latencyDelaysAnswers();
    void timeScaleShortensDelays_data();
    void timeScaleShortensDelays();
    void timeScaleShortensTheLatency();
    void readsBackRequests();
    void dropReachesOpenConnectionsOnly();
    void forceLogoutClosesTheUsersConnections();
    void changeCredentialsReplacesThePassword();
    void reconnectionSignsInWithTheTicket_data();
    void reconnectionSignsInWithTheTicket();
    void signOutIsAnswered();
    void demoFixtureSignsInWithDemoConfiguration();
    void fixtureAddinsJoinTheController_data();
    void fixtureAddinsJoinTheController();
    void demoFixtureShowsOneDecidedAddin();
    void demoUserMeetsTheAddinsCallAndOfflineMode();
    void demoUserAnswersForExecutivesAndMeetsAGuest();
    void addinCallsNeedAnAddinAndAnAddress();
};

void TestSimService::loadsFixture()
{
    Service service;
    QString error;
    QVERIFY2(service.loadJson(kFixture, &error), qPrintable(error));
    QCOMPARE(service.accounts().size(), 2);
    // The account was loaded in lower case, so finding it this way shows that the lookup ignores
    // case.
    const auto alice = service.account(QStringLiteral("ALICE@example.net"));
    QVERIFY(alice);
    QCOMPARE(alice->displayName, QStringLiteral("Alice"));
    // The fixture has a slash at the end. It is dropped on loading, so that addresses with and
    // without it compare equal later.
    QCOMPARE(alice->loginUrl, QStringLiteral("https://dm.example.net"));
    // Alice lists no services and gets these three. The comparison covers their order too.
    QCOMPARE(alice->services, (QStringList {"sip", "xmpp", "ivq"}));
    QCOMPARE(service.account(QStringLiteral("bob@example.net"))->services, QStringList {"xmpp"});
    QVERIFY(!service.account(QStringLiteral("carol@example.net")));
    // The fixture sets no latency. The short waits in other tests rely on this default of 0.
    QCOMPARE(service.latency(), 0);
}

void TestSimService::signIn_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("failNext"); // SessionManagerBase::Error, 0 for none
    // The complete list expected in ConnectionLog, in order. Its last entry also decides which
    // phase and which number of signed-in users signIn() expects.
    QTest::addColumn<QStringList>("events");

    const QString dm = QStringLiteral("https://dm.example.net");
    const QString a = QStringLiteral("Provider A");
    const QString alice = QStringLiteral("alice@example.net");
    const QStringList in {"connected", "signedIn alice@example.net"};
    // A refused sign-in still begins with "connected", because credentials are looked at only
    // after the connection is up. Failures of the connection itself have a single entry instead.
    const QStringList refused {"connected", "failed 2"};

    QTest::newRow("accepted") << dm << alice << "alice-pw" << a << true << 0 << in;
    QTest::newRow("user name in other case") << dm << "Alice@Example.net"
                                             << "alice-pw" << a << true << 0 << in;
    QTest::newRow("address with slash") << dm + "/" << alice << "alice-pw" << a << true << 0 << in;
    // An empty address stands for the one preset for the installation, and Alice's account accepts
    // it although it has an address of its own.
    QTest::newRow("installation's own address") << "" << alice << "alice-pw" << a << true << 0 << in;
    QTest::newRow("any address for bob") << "https://other.example"
                                         << "bob@example.net"
                                         << "bob-pw"
                                         << "Provider B" << true << 0
                                         << QStringList {"connected", "signedIn bob@example.net"};
    // Unlike the user name, the password is compared with its case: "ALICE-PW" is not "alice-pw".
    QTest::newRow("wrong password") << dm << alice << "ALICE-PW" << a << true << 0 << refused;
    QTest::newRow("empty password") << dm << alice << "" << a << true << 0 << refused;
    QTest::newRow("unknown user") << dm << "carol@example.net"
                                  << "alice-pw" << a << true << 0 << refused;
    // The address can be reached, since Bob's account is served anywhere, so the connection
    // succeeds and the refusal comes at sign-in. It has the same code 2 as a wrong password.
    // Without an account like Bob's the connection would fail with 1, as
    // unservedAddressIsUnreachable shows.
    QTest::newRow("account not at this address")
        << "https://other.example" << alice << "alice-pw" << a << true << 0 << refused;
    // The password is right here, so code 4 comes from the configuration name alone.
    QTest::newRow("other configuration") << dm << alice << "alice-pw"
                                         << "Provider B" << true << 0 << QStringList {"connected", "failed 4"};
    QTest::newRow("unreachable") << dm << alice << "alice-pw" << a << false << 0 << QStringList {"failed 1"};
    // Requested failures strike at the stage they belong to. Codes 1 and 3 replace the "connected"
    // answer, while 2 and 4 let the connection come up and then fail the sign-in, although the
    // credentials are correct.
    QTest::newRow("fail: network") << dm << alice << "alice-pw" << a << true << 1 << QStringList {"failed 1"};
    QTest::newRow("fail: server connection") << dm << alice << "alice-pw" << a << true << 3 << QStringList {"failed 3"};
    QTest::newRow("fail: authentication") << dm << alice << "alice-pw" << a << true << 2 << refused;
    QTest::newRow("fail: configuration") << dm << alice << "alice-pw" << a << true << 4
                                         << QStringList {"connected", "failed 4"};
}

void TestSimService::signIn()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, config);
    QFETCH(bool, reachable);
    QFETCH(int, failNext);
    QFETCH(QStringList, events);

    Service service;
    QVERIFY(service.loadJson(kFixture));
    service.setReachable(reachable);
    // The failure is asked for before connectTo, because codes 1 and 3 already apply to the
    // connection attempt. The 0 of the other rows means that nothing is requested.
    if (failNext)
        service.failNext(Vorn::Backend::RequestError::Code(failNext));

    QObject owner;
    Connection* connection = service.connectTo(address, &owner);
    ConnectionLog log(connection);
    // The log was attached first, and Qt calls direct connections in the order they were made, so
    // "connected" is logged before signIn is called. Capturing by reference works because the
    // signal arrives while this function is still waiting in the event loop.
    connect(connection, &Connection::connected, this, [&] { connection->signIn(user, password, config, false); });
    QTRY_COMPARE(log.events.size(), events.size());
    // The count is reached as soon as the last expected event arrives. The extra 20 ms give a
    // surplus event time to show up, and then the comparison of the whole list would fail.
    QTest::qWait(20);
    QCOMPARE(log.events, events);
    const bool signedIn = events.last().startsWith(QLatin1String("signedIn"));
    QCOMPARE(connection->phase(), signedIn ? Connection::SignedIn : Connection::Closed);
    QCOMPARE(service.signedInUsers().size(), signedIn ? 1 : 0);

    // A failure asked for applies to one attempt only.
    if (failNext) {
        // Codes 2 and 4 let even the first attempt connect, so this second attempt says most for
        // codes 1 and 3: with the failure still in force, connected would not come and the wait
        // would run out.
        Connection* again = service.connectTo(QStringLiteral("https://dm.example.net"), &owner);
        QSignalSpy connected(again, &Connection::connected);
        QVERIFY(connected.wait(1000));
    }
}

void TestSimService::unservedAddressIsUnreachable()
{
    Service service;
    QVERIFY(service.loadJson(
        SimFixtures::json("{'format': 1, 'accounts': [{'user': 'a', 'password': 'b', 'loginUrl': 'https://x'}]}")));
    QObject owner;
    Connection* elsewhere = service.connectTo(QStringLiteral("https://y"), &owner);
    // Differs from the account's address in case and by a slash at the end, and must still match
    // it.
    Connection* there = service.connectTo(QStringLiteral("HTTPS://X/"), &owner);
    Connection* preset = service.connectTo(QString(), &owner);
    ConnectionLog elsewhereLog(elsewhere);
    ConnectionLog thereLog(there);
    ConnectionLog presetLog(preset);
    QTRY_COMPARE(elsewhereLog.events, QStringList {"failed 1"});
    QTRY_COMPARE(thereLog.events, QStringList {"connected"});
    QTRY_COMPARE(presetLog.events, QStringList {"connected"});
}

void TestSimService::answersLaterNeverInline()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QObject owner;
    Connection* connection = service.connectTo(QStringLiteral("https://dm.example.net"), &owner);
    ConnectionLog log(connection);
    // connectTo returns with the connection still in this phase. The log can be attached after the
    // call without losing the first answer for the same reason.
    QCOMPARE(connection->phase(), Connection::Connecting);
    QVERIFY(log.events.isEmpty());
    QTRY_COMPARE(log.events, QStringList {"connected"});
    connection->signIn(
        QStringLiteral("alice@example.net"), QStringLiteral("alice-pw"), QStringLiteral("Provider A"), false);
    // Still only "connected": signIn has returned without reporting. The second event needs the
    // event loop, which the next line runs.
    QCOMPARE(log.events.size(), 1);
    QTRY_COMPARE(log.events.size(), 2);

    // A connection deleted before its answer hears nothing, and the service forgets it.
    Connection* gone = service.connectTo(QStringLiteral("https://dm.example.net"), &owner);
    // Deleted before the event loop has run, so its "connected" answer is still outstanding. The
    // wait below lets that answer fall due, and it must find nothing to act on.
    delete gone;
    QTest::qWait(20);
    QCOMPARE(service.signedInUsers(), QStringList {"alice@example.net"});
}

void TestSimService::latencyDelaysAnswers()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    service.setLatency(150);
    QObject owner;
    QElapsedTimer timer;
    // Started before connectTo, so the measured time covers the whole latency.
    timer.start();
    Connection* connection = service.connectTo(QStringLiteral("https://dm.example.net"), &owner);
    QSignalSpy connected(connection, &Connection::connected);
    QCOMPARE(connected.count(), 0);
    // The first answer ends the wait, and not before the latency is over.
    QVERIFY(connected.wait(2000));
    // The 10 ms of slack allow for a timer that fires a little early. Qt's coarse timers, for one,
    // may be off by 5 percent, which is 7.5 ms of 150.
    QVERIFY(timer.elapsed() >= 140);
    QCOMPARE(connected.count(), 1);
}

void TestSimService::timeScaleShortensDelays_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("real");

    QTest::newRow("real time") << 1 << 12000 << 12000;
    // 12000 ms divided by 240 is 50 ms.
    QTest::newRow("a room's talk, 240 times faster") << 240 << 12000 << 50;
    // A scale of 0 counts as 1, so 300 ms stay 300 ms and nothing is divided by zero.
    QTest::newRow("no scale below real time") << 0 << 300 << 300;
    // A timer of 0 ms would turn a repeating one into a busy loop.
    QTest::newRow("a short delay stays a delay") << 1000 << 150 << 1;
    QTest::newRow("no delay stays none") << 10 << 0 << 0;
    // Only positive delays are scaled. Zero and negative values come back unchanged and are not
    // raised to 1.
    QTest::newRow("a negative delay stays as it was") << 10 << -1 << -1;
}

void TestSimService::timeScaleShortensDelays()
{
    QFETCH(int, scale);
    QFETCH(int, delay);
    QFETCH(int, real);

    Service service;
    // A service starts in real time, so a test that sets no scale waits the full delays.
    QCOMPARE(service.timeScale(), 1);
    service.setTimeScale(scale);
    QCOMPARE(service.realMs(delay), real);
}

void TestSimService::timeScaleShortensTheLatency()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    // Half a minute of the service's time is 30 ms of real time.
    service.setLatency(30000);
    service.setTimeScale(1000);
    // latency() gives back the service's own time, unscaled. The scale is applied only when the
    // service actually waits.
    QCOMPARE(service.latency(), 30000);
    QObject owner;
    QElapsedTimer timer;
    timer.start();
    Connection* connection = service.connectTo(QStringLiteral("https://dm.example.net"), &owner);
    QSignalSpy connected(connection, &Connection::connected);
    QVERIFY(connected.wait(10000));
    // 30000 ms at a scale of 1000 are 30 ms, less 5 ms of slack for an early timer.
    QVERIFY(timer.elapsed() >= 25);
    QCOMPARE(connected.count(), 1);
}

void TestSimService::readsBackRequests()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QVERIFY(!service.lastSignIn());
    QObject owner;
    // The spaces do not keep the address from matching, but the request log must show it exactly
    // as it was passed in.
    Connection* connection = service.connectTo(QStringLiteral(" https://dm.example.net "), &owner);
    QSignalSpy connected(connection, &Connection::connected);
    QVERIFY(connected.wait(1000));
    // "typed" is neither Alice's password nor a ticket, so this is refused. It is also a word that
    // can be searched for in the log afterwards.
    connection->signIn(
        QStringLiteral("alice@example.net"), QStringLiteral("typed"), QStringLiteral("Provider A"), true);

    // Requests are logged while the call is made, so they can be read here before the service has
    // answered.
    QCOMPARE(service.connectAddresses(), QStringList {" https://dm.example.net "});
    QCOMPARE(service.signInRequests().size(), 1);
    const auto request = service.lastSignIn();
    QVERIFY(request);
    QCOMPARE(request->user, QStringLiteral("alice@example.net"));
    // The password reached the service (it was checked and refused) but not its log.
    QSignalSpy failed(connection, &Connection::failed);
    QVERIFY(failed.wait(1000));
    QCOMPARE(failed.first().at(0).value<Vorn::Backend::RequestError::Code>(),
        Vorn::Backend::RequestError::AuthenticationFailed);
    QVERIFY(!SimFixtures::logMentions(service, QStringLiteral("typed")));
    QCOMPARE(request->configName, QStringLiteral("Provider A"));
    QCOMPARE(request->loginAddress, QStringLiteral(" https://dm.example.net "));
    QVERIFY(request->reconnection);
    // Clears both lists, the sign-in requests and the addresses connected to.
    service.clearRequests();
    QVERIFY(!service.lastSignIn());
    QVERIFY(service.connectAddresses().isEmpty());
}

namespace {

// Gives back a connection that has finished signing in, or null if that did not happen within a
// second. A refusal is not noticed early, so a test that expects null waits the full second. The
// empty address and "Provider A" suit both accounts: Alice needs that configuration and Bob
// accepts any.
Connection* signedInConnection(Service& service, QObject* owner, const QString& user, const QString& password)
{
    Connection* connection = service.connectTo(QString(), owner);
    // The lambda copies what it uses, because this connection to the signal stays in place after
    // the function has returned and its parameters are gone.
    QObject::connect(connection, &Connection::connected, owner,
        [=] { connection->signIn(user, password, QStringLiteral("Provider A"), false); });
    QSignalSpy signedIn(connection, &Connection::signedIn);
    return signedIn.wait(1000) ? connection : nullptr;
}

} // namespace

void TestSimService::dropReachesOpenConnectionsOnly()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QObject owner;
    Connection* alice = signedInConnection(service, &owner, "alice@example.net", "alice-pw");
    QVERIFY(alice);
    // No event loop runs between this call and dropConnections, so this connection is certain to
    // be still connecting when the drop happens.
    Connection* connecting = service.connectTo(QString(), &owner);
    ConnectionLog aliceLog(alice);
    ConnectionLog connectingLog(connecting);

    service.dropConnections();
    // The phase changes within the call, while the dropped signal follows through the event loop.
    QCOMPARE(alice->phase(), Connection::Closed);
    QTRY_COMPARE(aliceLog.events, QStringList {"dropped"});
    // The drop passes this connection by: its pending answer still arrives, and "dropped" does
    // not.
    QTRY_COMPARE(connectingLog.events, QStringList {"connected"});
    QVERIFY(service.signedInUsers().isEmpty());
}

void TestSimService::forceLogoutClosesTheUsersConnections()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QObject owner;
    Connection* alice = signedInConnection(service, &owner, "alice@example.net", "alice-pw");
    Connection* bob = signedInConnection(service, &owner, "bob@example.net", "bob-pw");
    QVERIFY(alice && bob);
    ConnectionLog aliceLog(alice);
    ConnectionLog bobLog(bob);

    // The capital letter is deliberate: users are matched without regard to case here as well.
    service.forceLogout(QStringLiteral("Alice@example.net"));
    QTRY_COMPARE(aliceLog.events, QStringList {"closed 0"});
    // Gives a stray event for Bob time to arrive. Without the wait, the empty log would prove
    // little.
    QTest::qWait(20);
    QVERIFY(bobLog.events.isEmpty());
    QCOMPARE(service.signedInUsers(), QStringList {"bob@example.net"});
}

void TestSimService::reconnectionSignsInWithTheTicket_data()
{
    // Empty for nothing, or one of "drop", "bob", "credentials" and "forced", which the test
    // compares as text.
    QTest::addColumn<QString>("change"); // what happens between the first sign-in and the next
    QTest::addColumn<QString>("secret"); // "ticket", or a text
    QTest::addColumn<bool>("reconnection");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("reconnection with the ticket") << ""
                                                  << "ticket" << true << true;
    QTest::newRow("ticket again after a drop") << "drop"
                                               << "ticket" << true << true;
    // The flag decides what the secret is checked against. With it only a ticket counts, and
    // without it only the password, so this row and the next each present a valid secret of the
    // wrong kind.
    QTest::newRow("reconnection with the password") << ""
                                                    << "alice-pw" << true << false;
    QTest::newRow("ticket as a password") << ""
                                          << "ticket" << false << false;
    QTest::newRow("empty ticket") << ""
                                  << "" << true << false;
    // Bob's ticket is valid, but it is presented under Alice's name.
    QTest::newRow("another user's ticket") << "bob"
                                           << "ticket" << true << false;
    QTest::newRow("ticket after a password change") << "credentials"
                                                    << "ticket" << true << false;
    // A forced logout makes the ticket worthless, whereas after a drop it stays good. That is what
    // lets a client come back by itself after a lost connection but not after being logged out.
    QTest::newRow("ticket after a forced logout") << "forced"
                                                  << "ticket" << true << false;
}

void TestSimService::reconnectionSignsInWithTheTicket()
{
    QFETCH(QString, change);
    QFETCH(QString, secret);
    QFETCH(bool, reconnection);
    QFETCH(bool, accepted);
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QObject owner;
    // Returns right after asking, before the answer is there, so the caller can still attach a spy
    // or a log to the connection and hear the outcome.
    const auto signIn = [&](const QString& user, const QString& password, bool again) {
        Connection* connection = service.connectTo(QString(), &owner);
        QSignalSpy connected(connection, &Connection::connected);
        connected.wait(1000);
        connection->signIn(user, password, QStringLiteral("Provider A"), again);
        return connection;
    };
    Connection* first = signIn(QStringLiteral("alice@example.net"), QStringLiteral("alice-pw"), false);
    QSignalSpy signedIn(first, &Connection::signedIn);
    QVERIFY(signedIn.wait(1000));
    const QString ticket = signedIn.first().at(0).value<Vorn::Backend::SignInResult>().ticket;
    QVERIFY(!ticket.isEmpty());
    // The ticket must not carry the password in readable form.
    QVERIFY(!ticket.contains(QLatin1String("alice-pw")));

    // The word "ticket" in a row is replaced by the real one, which exists only at run time. Other
    // texts are presented literally.
    QString presented = secret == QLatin1String("ticket") ? ticket : secret;
    if (change == QLatin1String("drop")) {
        // The next reconnection comes with the same ticket.
        Connection* second = signIn(QStringLiteral("alice@example.net"), ticket, true);
        QSignalSpy again(second, &Connection::signedIn);
        QVERIFY(again.wait(1000));
        QCOMPARE(again.first().at(0).value<Vorn::Backend::SignInResult>().ticket, ticket);
        // The drop comes after two successful sign-ins, so the row checks that a ticket survives
        // both being used and losing its connections.
        service.dropConnections();
    } else if (change == QLatin1String("bob")) {
        Connection* bob = signIn(QStringLiteral("bob@example.net"), QStringLiteral("bob-pw"), false);
        QSignalSpy bobIn(bob, &Connection::signedIn);
        QVERIFY(bobIn.wait(1000));
        // From here on Bob's ticket is presented, still in Alice's name. The check below makes
        // sure that it really is a different one.
        presented = bobIn.first().at(0).value<Vorn::Backend::SignInResult>().ticket;
        QVERIFY(presented != ticket);
    } else if (change == QLatin1String("credentials")) {
        // The new password equals the old one. The refusal that follows can then only come from
        // the ticket having lost its validity.
        QVERIFY(service.changeCredentials(QStringLiteral("alice@example.net"), QStringLiteral("alice-pw")));
    } else if (change == QLatin1String("forced")) {
        service.forceLogout(QStringLiteral("alice@example.net"));
    }

    Connection* next = signIn(QStringLiteral("alice@example.net"), presented, reconnection);
    ConnectionLog log(next);
    QTRY_VERIFY(!log.events.isEmpty());
    // The log was attached after "connected", so a single entry is expected. The expected number
    // is taken from SessionManagerBase while the log writes RequestError codes, so the two enums
    // must agree on this value.
    QCOMPARE(log.events,
        QStringList {accepted ? QStringLiteral("signedIn alice@example.net")
                              : QStringLiteral("failed %1").arg(int(SessionManagerBase::AuthenticationFailed))});
    // Tickets are secrets too: the log holds none.
    QVERIFY(!SimFixtures::logMentions(service, ticket));
}

void TestSimService::changeCredentialsReplacesThePassword()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QObject owner;
    Connection* alice = signedInConnection(service, &owner, "alice@example.net", "alice-pw");
    QVERIFY(alice);
    ConnectionLog log(alice);

    // An unknown user gives false and closes nothing: Alice's log below holds only the one entry
    // caused by the next call.
    QVERIFY(!service.changeCredentials(QStringLiteral("carol@example.net"), QStringLiteral("x")));
    QVERIFY(service.changeCredentials(QStringLiteral("alice@example.net"), QStringLiteral("new-pw")));
    QTRY_COMPARE(log.events, QStringList {"closed 1"});
    // The old password must fail now, which takes the helper's full second to find out.
    QVERIFY(!signedInConnection(service, &owner, "alice@example.net", "alice-pw"));
    QVERIFY(signedInConnection(service, &owner, "alice@example.net", "new-pw"));
}

void TestSimService::signOutIsAnswered()
{
    Service service;
    QVERIFY(service.loadJson(kFixture));
    QObject owner;
    Connection* alice = signedInConnection(service, &owner, "alice@example.net", "alice-pw");
    QVERIFY(alice);
    QSignalSpy signedOut(alice, &Connection::signedOut);
    alice->signOut();
    // The service counts the sign-out and forgets the user within the call. Only the confirmation
    // to the client waits for the event loop, which is why the spy still shows 0 after these
    // checks.
    QCOMPARE(service.signOutCount(), 1);
    QVERIFY(service.signedInUsers().isEmpty());
    QCOMPARE(signedOut.count(), 0);
    QVERIFY(signedOut.wait(1000));
}

void TestSimService::demoFixtureSignsInWithDemoConfiguration()
{
    // Must hold the root of the source tree. If it is unset, the path starts at "/data" and
    // opening the file fails.
    const QString source = qEnvironmentVariable("ZARN_SOURCE_DIR");
    QFile configFile(source + QStringLiteral("/data/config/config_demo.xml"));
    QVERIFY(configFile.open(QIODevice::ReadOnly));
    const QByteArray xml = configFile.readAll();
    const Vorn::Configuration::Config config(Zu::Bytes::Use(xml.constData(), size_t(xml.size())), QString());
    QVERIFY(!config.getName().isEmpty());

    Service service;
    QString error;
    QVERIFY2(service.loadFile(source + QStringLiteral("/data/demo_service.json"), &error), qPrintable(error));
    QVERIFY(service.latency() > 0);
    // Must come after loadFile, which sets the latency given in the file.
    service.setLatency(0);
    // The demo's events come within seconds of the sign-in: here within a few hundredths.
    service.setTimeScale(100);
    const auto demo = service.account(QStringLiteral("demo@zarn.example"));
    QVERIFY(demo);
    // The demo configuration and the demo account are kept in separate files and must carry the
    // same name, or the sign-in would fail over its configuration.
    QCOMPARE(demo->config, config.getName());

    QObject owner;
    Connection* connection = service.connectTo(demo->loginUrl, &owner);
    connect(connection, &Connection::connected, this,
        [&] { connection->signIn(demo->user, demo->password, config.getName(), false); });
    QSignalSpy signedIn(connection, &Connection::signedIn);
    QVERIFY(signedIn.wait(1000));
    // The demo user has presence rules to edit, and people ask to see the user's presence a few
    // seconds after signing in.
    QVERIFY(signedIn.first().first().value<Vorn::Backend::SignInResult>().presenceRules);
    QVERIFY(service.presenceRules().hasService(demo->user));
    // Checked before the event loop runs again, so that the requests planned for later cannot have
    // arrived yet.
    QVERIFY(service.presenceRequests().pending(demo->user).isEmpty());
    QSignalSpy asked(connection, &Connection::presenceRequestAdded);
    // At a scale of 100, these 15 seconds cover 1500 seconds of the service's time.
    QVERIFY(asked.wait(15000));
    QVERIFY(!asked.first().first().toMap().value("jid").toString().isEmpty());
    // Soon after, someone invites the demo user into a room, saying why.
    QSignalSpy chats(connection, &Connection::chatChanged);
    // Looks through all changes recorded so far on each try, since chatChanged may also report
    // other chats. The invitation is recognised as an incoming group chat with a reason.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(chats.cbegin(), chats.cend(),
                                 [](const QList<QVariant>& args) {
                                     const auto chat = args.first().value<Vorn::Backend::ChatRecord>();
                                     return chat.group && chat.incoming && !chat.reason.isEmpty();
                                 }),
        5000);
}

void TestSimService::fixtureAddinsJoinTheController_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QList<bool>>("connected");

    using Vorn::ApiProvider::ConnectorData;
    QTest::newRow("none") << QByteArray("{\"format\": 1}") << QStringList() << QList<int>() << QList<bool>();
    // Text that cannot be parsed adds nothing, just like a fixture without add-ins.
    QTest::newRow("not JSON") << QByteArray("addins") << QStringList() << QList<int>() << QList<bool>();
    // W gives neither state nor connection and ends up pending and not connected.
    QTest::newRow("each state") << QByteArray(
        "{\"addins\": [{\"name\": \"A\", \"state\": \"accepted\", \"connected\": true},"
        "{\"name\": \"R\", \"state\": \"rejected\"}, {\"name\": \"W\"}]}")
                                << QStringList {"A", "R", "W"}
                                << QList<int> {ConnectorData::Accepted, ConnectorData::Rejected, ConnectorData::Pending}
                                << QList<bool> {true, false, false};
    // The entry with only a vendor has no name and "maybe" is no known state, so both are skipped
    // without spoiling the rest. "waiting" is the spelled-out form of pending, leaving Y alone.
    QTest::newRow("nameless and unknown states left out")
        << QByteArray("{\"addins\": [{\"vendor\": \"V\"}, {\"name\": \"X\", \"state\": \"maybe\"},"
                      "{\"name\": \"Y\", \"state\": \"waiting\"}]}")
        << QStringList {"Y"} << QList<int> {ConnectorData::Pending} << QList<bool> {false};
}

void TestSimService::fixtureAddinsJoinTheController()
{
    QFETCH(QByteArray, fixture);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, states);
    QFETCH(QList<bool>, connected);
    Vorn::ApiProvider::Controller controller;
    QCOMPARE(Vorn::ApiProvider::DemoAddins::add(fixture, controller), names.size());
    // The connectors become direct children of the controller. QObject keeps children in the order
    // they were added, so they can be compared with the rows by index.
    const QList<Vorn::ApiProvider::ConnectorData*> connectors
        = controller.findChildren<Vorn::ApiProvider::ConnectorData*>(QString(), Qt::FindDirectChildrenOnly);
    // Ends the test if the counts differ, so the loop below cannot index past the end of the
    // expected lists.
    QCOMPARE(connectors.size(), names.size());
    for (int i = 0; i < connectors.size(); ++i) {
        QCOMPARE(connectors.at(i)->name(), names.at(i));
        QCOMPARE(connectors.at(i)->state(), states.at(i));
        QCOMPARE(connectors.at(i)->isConnected(), connected.at(i));
    }
}

void TestSimService::demoFixtureShowsOneDecidedAddin()
{
    Vorn::ApiProvider::Controller controller;
    QCOMPARE(Vorn::ApiProvider::DemoAddins::addFromDemo(
                 qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data"), controller),
        1);
    QCOMPARE(controller.getModel(Vorn::ApiProvider::Controller::AllConnectors)->rowCount(), 1);
    // Decided already: the demo does not open the "New Add-ins" notification at start-up.
    QCOMPARE(controller.getModel(Vorn::ApiProvider::Controller::WaitingConnectors)->rowCount(), 0);
    // The count is that of this call alone: a directory that does not exist adds nothing, although
    // the controller already holds one add-in.
    QCOMPARE(Vorn::ApiProvider::DemoAddins::addFromDemo(QStringLiteral("/nonexistent"), controller), 0);
}

// A demo user meets the add-in's call and the presence service's offline mode a little after the
// first sign-in (here on a fast clock): the call request names the decided add-in, and offline mode
// comes before the chat goes down and goes after it is back.
void TestSimService::demoUserMeetsTheAddinsCallAndOfflineMode()
{
    const QString source = qEnvironmentVariable("ZARN_SOURCE_DIR");
    Service service;
    QString error;
    QVERIFY2(service.loadFile(source + QStringLiteral("/data/demo_service.json"), &error), qPrintable(error));
    service.setTimeScale(200);
    const auto demo = service.account(QStringLiteral("demo@zarn.example"));
    QVERIFY(demo);
    QObject owner;
    Connection* connection = service.connectTo(demo->loginUrl, &owner);
    connect(connection, &Connection::connected, this,
        [&] { connection->signIn(demo->user, demo->password, demo->config, false); });
    // Three different signals write into one list, because the order between them is what the test
    // is about.
    QStringList heard;
    connect(connection, &Connection::addinCallRequested, this,
        [&heard](const QString& addin, const QString& address) { heard << addin + QLatin1Char(':') + address; });
    connect(connection, &Connection::offlineModeChanged, this,
        [&heard](bool offline) { heard << (offline ? QStringLiteral("offline") : QStringLiteral("online")); });
    connect(connection, &Connection::subSessionChanged, this, [&heard](int type, bool up) {
        // The other sub-sessions may change as well, and counting them would upset the expected
        // five entries.
        if (type == Vorn::Sessions::SubSession::XMPP)
            heard << (up ? QStringLiteral("chat up") : QStringLiteral("chat down"));
    });
    QSignalSpy signedIn(connection, &Connection::signedIn);
    QVERIFY(signedIn.wait(5000));
    QVERIFY(!signedIn.first().first().value<Vorn::Backend::SignInResult>().offlineMode);
    // At a scale of 200, the 15 seconds allow 3000 seconds of the service's time for the whole
    // sequence.
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 5, 15000);
    QCOMPARE(heard,
        QStringList({QStringLiteral("Desk Notes:+49 (30) 5550-103"), QStringLiteral("offline"),
            QStringLiteral("chat down"), QStringLiteral("chat up"), QStringLiteral("online")}));
}

// The demo user answers for two executives whose modes differ, and each gets a call a little after
// the first sign-in (here on a fast clock); a guest knocks at the user's room once the user is in it.
void TestSimService::demoUserAnswersForExecutivesAndMeetsAGuest()
{
    const QString source = qEnvironmentVariable("ZARN_SOURCE_DIR");
    Service service;
    QString error;
    QVERIFY2(service.loadFile(source + QStringLiteral("/data/demo_service.json"), &error), qPrintable(error));
    service.setTimeScale(200);
    const auto demo = service.account(QStringLiteral("demo@zarn.example"));
    QVERIFY(demo);
    // Each executive's number, and its modes: how a call for it is shown.
    QMap<QString, QString> modes;
    // Collects the executives by work phone number, the value that a call's executive field is
    // compared with further down.
    for (const Vorn::Contacts::ContactRecord& contact : demo->contacts) {
        if (contact.executive)
            modes.insert(contact.properties.value(Vorn::Contacts::Properties::WorkPhone).toString(),
                QStringLiteral("%1/%2").arg(contact.executiveModes.name).arg(contact.executiveModes.number));
    }
    using Modes = Vorn::Contacts::ExecutiveModes;
    // value() gives an empty text for a number that is not in the map, so a missing executive
    // fails here too.
    QCOMPARE(modes.value(QStringLiteral("+49 (30) 5550-101")),
        QStringLiteral("%1/%2").arg(Modes::Originator).arg(Modes::Originator));
    QCOMPARE(modes.value(QStringLiteral("+49 (30) 5550-107")),
        QStringLiteral("%1/%2").arg(Modes::Executive).arg(Modes::Executive));

    QObject owner;
    Connection* connection = service.connectTo(demo->loginUrl, &owner);
    connect(connection, &Connection::connected, this,
        [&] { connection->signIn(demo->user, demo->password, demo->config, false); });
    // A set, because callChanged can report the same call several times as it goes on.
    QSet<QString> executiveCalls; // the executives rung for
    connect(connection, &Connection::callChanged, this, [&](const Vorn::Backend::CallRecord& call) {
        if (call.incoming && !call.executive.isEmpty())
            executiveCalls << call.executive;
    });
    QStringList waiting; // guests at the door of the user's room
    connect(connection, &Connection::roomOccupantsChanged, this,
        [&](const QString&, const QList<Vorn::Backend::OccupantRecord>& occupants) {
            // A guest still waiting can appear in several reports, so a name is added only the
            // first time.
            for (const Vorn::Backend::OccupantRecord& occupant : occupants)
                if (occupant.affiliation == Vorn::Backend::OccupantRecord::GuestPending
                    && !waiting.contains(occupant.name))
                    waiting << occupant.name;
        });
    QSignalSpy signedIn(connection, &Connection::signedIn);
    QVERIFY(signedIn.wait(5000));
    // The map is sorted by number, so its first and last keys are the two executives, ending in
    // 101 and 107.
    QTRY_COMPARE_WITH_TIMEOUT(executiveCalls, (QSet<QString> {modes.firstKey(), modes.lastKey()}), 15000);
    // Nobody may have knocked by now, although the calls have already come: the guest waits for
    // the user to join, which happens only below.
    QVERIFY(waiting.isEmpty());
    const auto myRoom = signedIn.first().first().value<Vorn::Backend::SignInResult>().myRoom.jid;
    QVERIFY(!myRoom.isEmpty());
    connection->send(Request::JoinRoom, {{QStringLiteral("jid"), myRoom}});
    QTRY_COMPARE_WITH_TIMEOUT(waiting, QStringList {QStringLiteral("Sam Reed")}, 15000);
}

void TestSimService::addinCallsNeedAnAddinAndAnAddress()
{
    // In turn an entry without an add-in, one without an address, and one whose address is only a
    // space, which counts as none.
    for (const char* call : {"{'address': '+49 30 1'}", "{'addin': 'A'}", "{'addin': 'A', 'address': ' '}"}) {
        Service service;
        QString error;
        // A single bad entry makes the whole load fail. The joined QByteArray is a temporary, but
        // it lives until the end of the full expression, so the pointer from constData() stays
        // valid during the call.
        QVERIFY(!service.loadJson(SimFixtures::oneAccount(SimFixtures::json(
                                      ("'calls': {'addinCalls': [" + QByteArray(call) + "]}").constData())),
            &error));
        // Shows that the load failed over this entry and not over some other mistake in the
        // fixture.
        QVERIFY2(error.contains(QStringLiteral("add-in call")), qPrintable(error));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimService)
#include "tst_sim_service.moc"
