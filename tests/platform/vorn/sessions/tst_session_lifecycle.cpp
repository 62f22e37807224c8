/*
 * Runs the client through whole session lives against a simulated service in the same process:
 * sign-in, sub-session changes, lost connections, forced and chosen logouts, and quitting. Each
 * test builds its own LifecycleFixture and a ClientLog that turns the client's signals into lines
 * of text, then drives the service or the two actions and compares the lines in order. State lines
 * are bare numbers, and an error line gives the state in which the sign-in or reconnection failed,
 * followed by the error number. Most of the work happens in the event loop, so a test has to wait
 * for a line before it reads the state behind it. The later tests also follow the password: where
 * it is stored, how long it is kept, and that it is never logged.
 */
#include "support/in_memory_secret_store.h"
#include "support/log_capture.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_container.h"
#include "vorn/credentials_store.h"
#include "vorn/sim/service.h"
#include "vorn/utils/credentials/credentials_manager.h"

#include "support/random_cipher.h"
#include "support/sim_fixtures.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Client;
using Vorn::Sessions::SessionManagerBase;
using Vorn::Sessions::SubSession;
using Vorn::Utils::Credentials::UserCredentials;
namespace Credentials = Vorn::Utils::Credentials;

namespace {

// Alice is tied to one login address and one configuration, and names no services, which gives her
// all of them. Bob is tied to neither and has no XMPP. Each password contains the word "secret",
// which passwordsNeverLogged() searches for.
const QByteArray kFixture
    = SimFixtures::json("{'format': 1, 'accounts': ["
                        "  {'user': 'alice@example.net', 'password': 'alice-secret-1',"
                        "   'loginUrl': 'https://dm.example.net', 'config': 'Provider A'},"
                        "  {'user': 'bob@example.net', 'password': 'bob-secret-2', 'services': ['sip', 'ivq']}"
                        "]}");

// Everything the client said, in order, as one line each.
class ClientLog : public QObject
{
    Q_OBJECT
public:
    // Connects before the test adds receivers of its own. Qt calls receivers in the order of
    // connection, so a line is already in the log when a test's own lambda for the same signal
    // runs.
    explicit ClientLog(Client& client)
    {
        connect(&client, &Client::sessionStateChange, this,
            [this](SessionManagerBase*, SessionManagerBase::State state) { append(QString::number(state)); });
        // The session's own signals are followed only from here on; what it emits while still
        // signing in shows up just through the client's signals.
        connect(&client, &Client::sessionOpened, this, [this](SessionManagerBase& session) {
            append(QStringLiteral("opened"));
            watch(&session);
        });
        connect(&client, &Client::sessionClosed, this, [this] { append(QStringLiteral("closed")); });
        connect(&client, &Client::sessionError, this,
            [this](SessionManagerBase*, SessionManagerBase::State state, SessionManagerBase::Error error) {
                // The state is the one the failure happened in, not Failed. A service out of reach
                // while connecting reads "error 3 1", although the line before it is already "9".
                append(QStringLiteral("error %1 %2").arg(int(state)).arg(int(error)));
            });
        connect(&client, &Client::startingLogout, this, [this] { append(QStringLiteral("startingLogout")); });
        connect(&client, &Client::quit, this, [this] { append(QStringLiteral("quit")); });
    }

    // Called once for each opened session. The connections end with the session object, so a later
    // session needs its own call.
    void watch(SessionManagerBase* session)
    {
        connect(session, &SessionManagerBase::forceLogout, this, [this] { append(QStringLiteral("forceLogout")); });
        connect(session, &SessionManagerBase::ivqAuthorizationFailed, this,
            [this] { append(QStringLiteral("ivqAuthorizationFailed")); });
        connect(session, &SessionManagerBase::reconnectingFinished, this,
            [this] { append(QStringLiteral("reconnectingFinished")); });
        connect(session, &SessionManagerBase::reconnectionStateChanged, this,
            [this](SessionManagerBase*, bool reconnecting) {
                // The flag becomes a digit: "reconnecting 1" at the start of a reconnection and
                // "reconnecting 0" at its successful end.
                append(QStringLiteral("reconnecting %1").arg(reconnecting));
            });
    }

    void append(const QString& line) { lines.append(line); }
    // Runs events until the line is in the log or the time is up. A line logged earlier counts as
    // well, so tests that expect the same line twice clear the log in between or count the
    // occurrences.
    bool waitFor(const QString& line, int timeout = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!lines.contains(line) && timer.elapsed() < timeout)
            QTest::qWait(5);
        return lines.contains(line);
    }
    // The lines from the first one equal to from.
    QStringList since(const QString& from) const { return lines.mid(lines.indexOf(from)); }

    // Open to the tests, which compare it whole, count lines in it, or clear it before a second
    // round.
    QStringList lines;
};

// Answers ensureUserSettingsDirExists as the application does.
class SettingsDirAnswer : public QObject
{
    Q_OBJECT
public:
    QString base;
    QStringList users;

public slots:
    // The answer travels back through the reference, so the signal must be connected directly, in
    // the same thread: the client reads the directory as soon as its emit returns. The slot only
    // names the directory; userDirectory() checks that it exists afterwards.
    void ensureUserSettingsDirExists(QDir& dir, const QString& user)
    {
        users.append(user);
        dir = QDir(base + QLatin1Char('/') + user);
    }
};

} // namespace

// A client over a simulated service at latency 0, with injected secrets.
class LifecycleFixture
{
public:
    // Wires the client in the order it needs: accounts into the service, secret store and
    // credentials file into the client, then the service and short reconnection times. Both
    // container paths name a file that doesn't exist in the fresh temporary directory. A QVERIFY
    // that fails here leaves the constructor early, and the test goes on with a half-built fixture
    // already marked as failed.
    LifecycleFixture()
        : cipher(randomCipher())
        , container(cipher, dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("none")))
        , configA(SimFixtures::config(QStringLiteral("Provider A")))
        , client(&signOut, &exit, dir.path())
    {
        QVERIFY(service.loadJson(kFixture));
        auto store = std::make_unique<Vorn::InMemorySecretStore>();
        // Keep the plain pointer before the store is moved into the client, which owns it from
        // then on. The tests use it to look at the stored secrets and to hold back answers.
        secrets = store.get();
        QVERIFY(client.Initialize(&container, credentialsPath(), std::move(store)));
        client.setService(&service);
        Vorn::Sessions::SessionManager::Options options;
        // With 5 ms between tries and three tries at most, reconnectionGivesUp() gets to its end
        // quickly. Tests about other limits replace these options before signing in.
        options.reconnectDelay = 5;
        options.reconnectAttempts = 3;
        client.setSessionOptions(options);
        answer.base = dir.filePath(QStringLiteral("users"));
        // Without this receiver the client would get no directory for the user's settings.
        QObject::connect(&client, SIGNAL(ensureUserSettingsDirExists(QDir&, const QString&)), &answer,
            SLOT(ensureUserSettingsDirExists(QDir&, const QString&)));
    }

    QString credentialsPath() const { return dir.filePath(QStringLiteral("credentials.dat")); }

    // Passes the same login address in the credentials and as the argument, with the fixture's own
    // Provider A configuration. It returns before the sign-in is done.
    void signin(const QString& user, const QString& password, bool store = true)
    {
        client.signin(SimFixtures::credentials(user, password, QStringLiteral("https://dm.example.net")), configA.get(),
            QStringLiteral("https://dm.example.net"), store);
    }

    // Returns whether the session opened within the log's wait. An "opened" line from an earlier
    // session in the same log would satisfy it at once.
    bool signInAlice(ClientLog& log)
    {
        signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
        return log.waitFor(QStringLiteral("opened"));
    }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top. The directory comes first because the paths below are made from it, and the
    // client comes after the service, the configuration and the actions it points to, so it is
    // gone before they are.
    QTemporaryDir dir;
    Zu::Crypto::Blowfish cipher;
    Vorn::ConfigContainer container;
    std::unique_ptr<Vorn::Configuration::Config> configA;
    QAction signOut;
    QAction exit;
    Vorn::Sim::Service service;
    // Not owned: it points into the store held by the client and is valid only as long as the
    // client is.
    Vorn::InMemorySecretStore* secrets = nullptr;
    Client client;
    SettingsDirAnswer answer;
};

class TestSessionLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void signin_data();
    void signin();
    void signinWithoutConfiguration();
    void stateNumbersForTheLoginWindow();
    void secondSigninIsIgnored();
    void signinAgainWhenTheSessionEnds();
    void sessionAccessors();
    void subSessions_data();
    void subSessions();
    void subSessionDrivenApart_data();
    void subSessionDrivenApart();
    void subSessionDownAtSignInAndAcrossReconnection();
    void userDirectory_data();
    void userDirectory();
    void dropAndReconnect();
    void reconnectionWaitsItsWholeDelay();
    void reconnectionGivesUp();
    void reconnectionKeepsTryingByDefault();
    void reconnectionEndsOnlyForCertificate_data();
    void reconnectionEndsOnlyForCertificate();
    void reconnectionRefusedCredentials();
    void forcedLogout_data();
    void forcedLogout();
    void credentialsChanged();
    void signOutAction();
    void cancelSignin();
    void exitWhileSignedIn();
    void exitWhileSigningIn();
    void maybeQuit();
    void storesCredentialsOnlyAfterAcceptance();
    void sessionEndsWhileTheSecretStoreIsBusy_data();
    void sessionEndsWhileTheSecretStoreIsBusy();
    void keepsNoPasswordUnlessAsked();
    void passwordsNeverLogged();
    void demoFixtureFromInstallation();
};

// Each row names the account data sent, the fault set on the service and the full log expected. A
// failNext of 0 sets no fault; another number is the error code for the next request.
void TestSessionLifecycle::signin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("failNext");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("expected");

    const QStringList opened {"1", "3", "4", "5", "6", "13", "opened"};
    // Wrong password, unknown user and wrong login address all give this same log, so the client
    // can't tell from it which of them was wrong.
    const QStringList invalidUser {"1", "3", "4", "9", "error 4 2"};
    const QString dm = QStringLiteral("https://dm.example.net");
    const QString alice = QStringLiteral("alice@example.net");
    const QString a = QStringLiteral("Provider A");

    QTest::newRow("alice") << alice << "alice-secret-1" << dm << a << 0 << true << opened;
    // Bob's account names no login address and no configuration, so what is sent for these doesn't
    // matter. The row "account served elsewhere" shows Alice refused for the same address.
    QTest::newRow("bob, any address") << "bob@example.net"
                                      << "bob-secret-2"
                                      << "https://elsewhere.example" << a << 0 << true << opened;
    QTest::newRow("wrong password") << alice << "alice-secret-2" << dm << a << 0 << true << invalidUser;
    QTest::newRow("unknown user") << "carol@example.net"
                                  << "alice-secret-1" << dm << a << 0 << true << invalidUser;
    QTest::newRow("other configuration") << alice << "alice-secret-1" << dm << "Provider B" << 0 << true
                                         << QStringList {"1", "3", "4", "9", "error 4 4"};
    QTest::newRow("account served elsewhere") << alice << "alice-secret-1"
                                              << "https://elsewhere.example" << a << 0 << true << invalidUser;
    // An unreachable service stops the sign-in in state 3, so there is no "4" and no sign-in
    // request. The row below fails at the same point with error 3.
    QTest::newRow("service unreachable") << alice << "alice-secret-1" << dm << a << 0 << false
                                         << QStringList {"1", "3", "9", "error 3 1"};
    // Code 3 strikes while connecting, whereas codes 2 and 4 in the next rows let the connection
    // pass and strike in state 4.
    QTest::newRow("server connection fails")
        << alice << "alice-secret-1" << dm << a << 3 << true << QStringList {"1", "3", "9", "error 3 3"};
    QTest::newRow("service refuses") << alice << "alice-secret-1" << dm << a << 2 << true << invalidUser;
    QTest::newRow("service configuration error")
        << alice << "alice-secret-1" << dm << a << 4 << true << QStringList {"1", "3", "4", "9", "error 4 4"};
}

void TestSessionLifecycle::signin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, config);
    QFETCH(int, failNext);
    QFETCH(bool, reachable);
    QFETCH(QStringList, expected);

    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    if (failNext)
        fixture.service.failNext(Vorn::Backend::RequestError::Code(failNext));
    fixture.service.setReachable(reachable);
    const auto configuration = SimFixtures::config(config);
    fixture.client.signin(SimFixtures::credentials(user, password, address), configuration.get(), address, true);
    // Nothing happens inside the call but the first state.
    QCOMPARE(log.lines, QStringList {"1"});
    QVERIFY(log.waitFor(expected.last()));
    // A little extra time, so that a stray signal after the last expected line shows up in the
    // full comparison.
    QTest::qWait(20);
    QCOMPARE(log.lines, expected);

    const bool opened = expected.last() == QLatin1String("opened");
    QCOMPARE(fixture.client.getCurrentSession() != nullptr, opened);
    QCOMPARE(fixture.service.signedInUsers().size(), opened ? 1 : 0);
    // State 4 is reached only with a connection, so only then is there a sign-in request to look
    // at.
    if (expected.contains(QStringLiteral("4"))) {
        const auto request = fixture.service.lastSignIn();
        QVERIFY(request);
        QCOMPARE(request->user, user);
        QVERIFY(!SimFixtures::logMentions(fixture.service, password));
        QCOMPARE(request->configName, config);
        // A first sign-in uses the password; dropAndReconnect() checks the opposite value after a
        // lost connection.
        QVERIFY(!request->reconnection);
    }
}

void TestSessionLifecycle::signinWithoutConfiguration()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    // Without a configuration the sign-in ends in state 1 with a configuration error, before the
    // service is contacted at all.
    fixture.client.signin(
        SimFixtures::credentials(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1")), nullptr,
        QStringLiteral("https://dm.example.net"), true);
    QVERIFY(log.waitFor(QStringLiteral("error 1 4")));
    QCOMPARE(log.lines, (QStringList {"1", "9", "error 1 4"}));
    QVERIFY(fixture.service.connectAddresses().isEmpty());
}

void TestSessionLifecycle::stateNumbersForTheLoginWindow()
{
    // The login window shows its progress from these numbers: 1 and 2 detecting the proxy, 3 to 7
    // and 10 to 12 signing in, 13 signed in, 14 signing out, the rest nothing.
    const QMetaEnum states = QMetaEnum::fromType<SessionManagerBase::State>();
    // These numbers are a contract with the login window, and the log lines in this test class
    // rest on them too. A renamed or renumbered entry fails here first. Numbers 5 to 7, 11 and 12
    // are used but not checked by name.
    const QList<QPair<int, const char*>> expected {{0, "SignedOut"}, {1, "DetectingProxy"}, {2, "AuthenticatingProxy"},
        {3, "Connecting"}, {4, "Authenticating"}, {8, "ConnectionLost"}, {9, "Failed"}, {10, "Reconnecting"},
        {13, "SignedIn"}, {14, "SigningOut"}};
    for (const auto& state : expected)
        QCOMPARE(states.valueToKey(state.first), state.second);
    const QMetaEnum errors = QMetaEnum::fromType<SessionManagerBase::Error>();
    QCOMPARE(errors.valueToKey(1), "NetworkUnreachable");
    QCOMPARE(errors.valueToKey(2), "AuthenticationFailed");
    QCOMPARE(errors.valueToKey(3), "ServerConnectionFailed");
    QCOMPARE(errors.valueToKey(4), "ConfigurationError");
}

void TestSessionLifecycle::secondSigninIsIgnored()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
    // The session exists as soon as signin() returns, well before it opens, and that is what makes
    // the client ignore the second call.
    SessionManagerBase* first = fixture.client.getCurrentSession();
    fixture.signin(QStringLiteral("bob@example.net"), QStringLiteral("bob-secret-2"));
    QCOMPARE(fixture.client.getCurrentSession(), first);
    QVERIFY(log.waitFor(QStringLiteral("opened")));
    // Bob's sign-in must not be queued for later either, so give it time to show before counting.
    QTest::qWait(20);
    QCOMPARE(log.lines.count(QStringLiteral("opened")), 1);
    QCOMPARE(fixture.service.signedInUsers(), QStringList {"alice@example.net"});
}

void TestSessionLifecycle::signinAgainWhenTheSessionEnds()
{
    // A receiver of the end may start the next sign-in at once; it is not taken for the old one.
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    SessionManagerBase* first = fixture.client.getCurrentSession();
    // Starts as true so that the check below fails if the receiver is never called.
    bool currentDuringClose = true;
    auto again = connect(&fixture.client, &Client::sessionClosed, this, [&](SessionManagerBase& closed) {
        // By the time of sessionClosed the client has let go of the old session, though the object
        // passed in is still alive. This is what allows a new sign-in from inside the signal.
        currentDuringClose = fixture.client.getCurrentSession() != nullptr;
        QCOMPARE(&closed, first);
        fixture.signin(QStringLiteral("bob@example.net"), QStringLiteral("bob-secret-2"));
    });
    fixture.signOut.trigger();
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    // Must come off before Bob's session ends, or its end would start yet another sign-in.
    disconnect(again);
    QVERIFY(!currentDuringClose);
    // The first "opened" is Alice's, the second is Bob's.
    QTRY_COMPARE(log.lines.count(QStringLiteral("opened")), 2);
    QVERIFY(fixture.client.getCurrentSession());
    QCOMPARE(fixture.client.getUserCredentials().getCredentials(Credentials::IVQ).getUsername(),
        QStringLiteral("bob@example.net"));
    QCOMPARE(fixture.service.signedInUsers(), QStringList {"bob@example.net"});
}

void TestSessionLifecycle::sessionAccessors()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(!fixture.client.getCurrentSession());
    QVERIFY(fixture.client.getUserCredentials().types().isEmpty());
    SessionManagerBase* opened = nullptr;
    connect(&fixture.client, &Client::sessionOpened, this, [&](SessionManagerBase& session) { opened = &session; });
    QVERIFY(fixture.signInAlice(log));

    QCOMPARE(fixture.client.getCurrentSession(), opened);
    QCOMPARE(opened->getState(), SessionManagerBase::SignedIn);
    // The session holds the very configuration passed to signin(), not a copy, so that object has
    // to outlive the session.
    QCOMPARE(opened->getConfig(), fixture.configA.get());
    QCOMPARE(opened->getCredentialsManager(), fixture.client.getCredentialsManager());
    QVERIFY(opened->isConnected());
    QCOMPARE(fixture.client.getUserCredentials().getCredentials(Credentials::IVQ).getUsername(),
        QStringLiteral("alice@example.net"));
    QCOMPARE(fixture.client.getCredentialsManager()->getCurrentCredentials(Credentials::IVQ).getPassword(),
        QStringLiteral("alice-secret-1"));

    // Turns null when the session is deleted, which the end of this test waits for. The client
    // lets go of the session at once, but the object lives a little longer.
    QPointer<SessionManagerBase> guard(opened);
    fixture.signOut.trigger();
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    QVERIFY(!fixture.client.getCurrentSession());
    QVERIFY(fixture.client.getUserCredentials().types().isEmpty());
    // Deleted once the receivers of sessionClosed are done with it.
    QTRY_VERIFY(guard.isNull());
}

// XMPP needs both the configuration and the account: either one without it switches the
// sub-session off, while calls and the service interface stay on.
void TestSessionLifecycle::subSessions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("xmppConfigured");
    QTest::addColumn<bool>("sip");
    QTest::addColumn<bool>("xmpp");

    QTest::newRow("all services") << "alice@example.net" << true << true << true;
    QTest::newRow("configuration without XMPP") << "alice@example.net" << false << true << false;
    QTest::newRow("account without XMPP") << "bob@example.net" << true << true << false;
}

void TestSessionLifecycle::subSessions()
{
    QFETCH(QString, user);
    QFETCH(bool, xmppConfigured);
    QFETCH(bool, sip);
    QFETCH(bool, xmpp);

    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    // Made before the sign-in, so that the first connection is counted.
    QSignalSpy xmppConnected(&fixture.client, &Client::xmppConnectStateChanged);
    const auto config = SimFixtures::config(QStringLiteral("Provider A"), xmppConfigured);
    // Alice's account names a login address, but this sign-in passes an empty one and must still
    // open.
    fixture.client.signin(
        SimFixtures::credentials(user, user.startsWith(QLatin1Char('a')) ? "alice-secret-1" : "bob-secret-2"),
        config.get(), QString(), false);
    QVERIFY(log.waitFor(QStringLiteral("opened")));

    SessionManagerBase* session = fixture.client.getCurrentSession();
    const QList<QPair<int, bool>> expected {{SubSession::SIP, sip}, {SubSession::XMPP, xmpp}, {SubSession::IVQ, true}};
    for (const auto& kind : expected) {
        SubSession* subSession = session->getSubSession(kind.first);
        QVERIFY(subSession);
        QCOMPARE(subSession->isEnabled(), kind.second);
        // A disabled sub-session is still there as an object, in state None, so callers needn't
        // expect a null pointer for these three types.
        QCOMPARE(subSession->getState(), kind.second ? SubSession::Connected : SubSession::None);
    }
    QCOMPARE(xmppConnected.count(), xmpp ? 1 : 0);

    fixture.signOut.trigger();
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    // Signing out adds one signal that says disconnected; with XMPP disabled there is none at
    // either end.
    QCOMPARE(xmppConnected.count(), xmpp ? 2 : 0);
    if (xmpp)
        QCOMPARE(xmppConnected.last().at(0).toBool(), false);
}

void TestSessionLifecycle::subSessionDrivenApart_data()
{
    QTest::addColumn<int>("type");

    QTest::newRow("chat down, calls stay") << int(SubSession::XMPP);
    QTest::newRow("calls down, chat stays") << int(SubSession::SIP);
    QTest::newRow("service interface down") << int(SubSession::IVQ);
}

void TestSessionLifecycle::subSessionDrivenApart()
{
    QFETCH(int, type);

    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    SessionManagerBase* session = fixture.client.getCurrentSession();
    QSignalSpy xmppConnected(&fixture.client, &Client::xmppConnectStateChanged);
    // Lists the states in the order SIP, XMPP, IVQ, the same order as the expected lists below.
    const auto states = [session] {
        QList<int> result;
        for (int kind : {SubSession::SIP, SubSession::XMPP, SubSession::IVQ})
            result.append(session->getSubSession(kind)->getState());
        return result;
    };
    QList<int> down {SubSession::Connected, SubSession::Connected, SubSession::Connected};
    // Uses the type as an index, which works only while SIP, XMPP and IVQ are numbered 0, 1 and 2.
    // For XMPP the list becomes Connected, Reconnecting, Connected.
    down[type] = SubSession::Reconnecting;

    // The capital A is deliberate: the service finds the account regardless of case, and the next
    // line asks for it in lower case.
    QVERIFY(fixture.service.sessions().setSubSessionUp(QStringLiteral("Alice@example.net"), type, false));
    QVERIFY(!fixture.service.sessions().isSubSessionUp(QStringLiteral("alice@example.net"), type));
    QTRY_COMPARE(states(), down);
    QCOMPARE(xmppConnected.count(), type == SubSession::XMPP ? 1 : 0);
    // Only the chat sub-session decides this value; with calls or the service interface down it
    // stays true.
    QCOMPARE(fixture.client.isXmppConnected(), type != SubSession::XMPP);
    // The session itself stays signed in and connected.
    QCOMPARE(session->getState(), SessionManagerBase::SignedIn);
    QVERIFY(session->isConnected());

    QVERIFY(fixture.service.sessions().setSubSessionUp(QStringLiteral("alice@example.net"), type, true));
    QTRY_COMPARE(states(), (QList<int> {SubSession::Connected, SubSession::Connected, SubSession::Connected}));
    QCOMPARE(xmppConnected.count(), type == SubSession::XMPP ? 2 : 0);
    QVERIFY(fixture.client.isXmppConnected());

    // An account the service doesn't know and a type past the last one, 3, are both refused with
    // false.
    QVERIFY(!fixture.service.sessions().setSubSessionUp(QStringLiteral("carol@example.net"), type, false));
    QVERIFY(!fixture.service.sessions().setSubSessionUp(QStringLiteral("alice@example.net"), 3, false));
}

void TestSessionLifecycle::subSessionDownAtSignInAndAcrossReconnection()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QSignalSpy xmppConnected(&fixture.client, &Client::xmppConnectStateChanged);
    // Set before the sign-in, so the session opens with chat down from the start; one sub-session
    // being down doesn't hold back the others or the session.
    QVERIFY(fixture.service.sessions().setSubSessionUp(QStringLiteral("alice@example.net"), SubSession::XMPP, false));
    QVERIFY(fixture.signInAlice(log));
    SessionManagerBase* session = fixture.client.getCurrentSession();
    QCOMPARE(session->getSubSession(SubSession::SIP)->getState(), SubSession::Connected);
    // Connecting, because chat has not been up in this session. After the dropped connection below
    // it reads Reconnecting instead.
    QCOMPARE(session->getSubSession(SubSession::XMPP)->getState(), SubSession::Connecting);
    QCOMPARE(xmppConnected.count(), 0);

    // Still down after a reconnection; up again once the service brings it.
    fixture.service.dropConnections();
    QVERIFY(log.waitFor(QStringLiteral("reconnectingFinished")));
    QCOMPARE(session->getSubSession(SubSession::SIP)->getState(), SubSession::Connected);
    QCOMPARE(session->getSubSession(SubSession::XMPP)->getState(), SubSession::Reconnecting);
    QVERIFY(fixture.service.sessions().setSubSessionUp(QStringLiteral("alice@example.net"), SubSession::XMPP, true));
    QTRY_COMPARE(session->getSubSession(SubSession::XMPP)->getState(), SubSession::Connected);
    // Just one signal in the whole test: chat was never reported as up before, so there was no
    // loss to report.
    QCOMPARE(xmppConnected.count(), 1);
}

void TestSessionLifecycle::userDirectory_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("directory");

    QTest::newRow("plain") << "alice@example.net"
                           << "alice@example.net";
    // Each slash becomes %2F, so "../../evil/x" turns into the single name "..%2F..%2Fevil%2Fx".
    // The dots may stay, since the name as a whole is no longer a step upwards.
    QTest::newRow("path separators") << "../../evil/x"
                                     << "..%2F..%2Fevil%2Fx";
    // The name ".." has no separator to encode but would still lead out of the base directory, so
    // its dots are encoded and an underscore is put in front.
    QTest::newRow("dot dot") << ".."
                             << "_%2E%2E";
}

void TestSessionLifecycle::userDirectory()
{
    QFETCH(QString, user);
    QFETCH(QString, directory);

    LifecycleFixture fixture;
    const QString account
        = QString::fromUtf8(SimFixtures::json("{'format': 1, 'accounts': [{'user': '%1', 'password': 'p'}]}"));
    // Loads a service with just this one account, whose name is the one under test.
    QVERIFY(fixture.service.loadJson(account.arg(user).toUtf8()));
    ClientLog log(fixture.client);
    fixture.signin(user, QStringLiteral("p"));
    QVERIFY(log.waitFor(QStringLiteral("opened")));
    // The name is already encoded when the application is asked, so the receiver can join it to
    // its base as it is.
    QCOMPARE(fixture.answer.users, QStringList {directory});
    const QString created = fixture.answer.base + QLatin1Char('/') + directory;
    QVERIFY(QFileInfo(created).isDir());
    // The canonical path has symbolic links and ".." resolved, so it shows where the directory
    // really is. The slash at the end keeps a sibling such as "users2" from passing as inside
    // "users".
    QVERIFY(QFileInfo(created).canonicalFilePath().startsWith(QDir(fixture.answer.base).canonicalPath() + "/"));
}

void TestSessionLifecycle::dropAndReconnect()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    SessionManagerBase* session = fixture.client.getCurrentSession();
    QList<int> xmppStates;
    connect(session, &SessionManagerBase::subSessionStateChanged, this,
        [&](SessionManagerBase*, const SubSession* subSession, SubSession::State state) {
            if (subSession->getType() == SubSession::XMPP)
                xmppStates.append(state);
        });

    // The first try finds the service still away, the second gets through: the service is back
    // as soon as the first try has been turned down, however fast the tries follow each other.
    fixture.service.setReachable(false);
    // Forgets the connection made for the sign-in, so that the count below covers the reconnection
    // only.
    fixture.service.clearRequests();
    // The lambda captures the connection by reference because it is assigned only after connect()
    // returns. That holds as long as the first attempt comes later, from the event loop. It
    // removes itself after one use.
    QMetaObject::Connection back
        = connect(&fixture.service, &Vorn::Sim::Service::connectAttempted, this, [&fixture, &back] {
              fixture.service.setReachable(true);
              disconnect(back);
          });
    fixture.service.dropConnections();
    QVERIFY(log.waitFor(QStringLiteral("10")));
    QVERIFY(log.waitFor(QStringLiteral("reconnectingFinished")));
    // One try turned down and one that got through.
    QCOMPARE(fixture.service.connectAddresses().size(), 2);
    // A reconnection keeps the same session: the log goes through 8 and 10 back to 13, with no
    // second "opened" and no "closed".
    QCOMPARE(log.since(QStringLiteral("reconnecting 1")),
        (QStringList {"reconnecting 1", "8", "10", "reconnecting 0", "13", "reconnectingFinished"}));
    QVERIFY(session->isConnected());
    QCOMPARE(xmppStates, (QList<int> {SubSession::Reconnecting, SubSession::Connected}));
    QCOMPARE(fixture.client.getCurrentSession(), session);
    // Signed in again with the service's ticket (the service refuses a password there); the log
    // never holds the password.
    QVERIFY(fixture.service.lastSignIn()->reconnection);
    QVERIFY(!SimFixtures::logMentions(fixture.service, QStringLiteral("alice-secret-1")));
    QCOMPARE(log.lines.count(QStringLiteral("opened")), 1);
    QVERIFY(!log.lines.contains(QStringLiteral("closed")));
}

void TestSessionLifecycle::reconnectionWaitsItsWholeDelay()
{
    LifecycleFixture fixture;
    Vorn::Sessions::SessionManager::Options options;
    // With the upper limit equal to the delay and no jitter, the wait is exactly 1000 ms and can
    // be compared with the measured time.
    options.reconnectDelay = 1000;
    options.reconnectDelayMax = 1000;
    options.reconnectJitter = 0;
    fixture.client.setSessionOptions(options);
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    QElapsedTimer sinceDrop;
    // A value of -1 means no try seen yet, so only the first one after the drop is measured. The
    // receiver is connected after the sign-in and so doesn't see that connection.
    qint64 waited = -1;
    connect(&fixture.service, &Vorn::Sim::Service::connectAttempted, this, [&sinceDrop, &waited] {
        if (waited < 0)
            waited = sinceDrop.elapsed();
    });

    // Dropped just after a whole second of the timers' clock, where the system would wake a timer
    // that may go off up to a twentieth early: the try still waits the whole second.
    QVERIFY(QTest::qWaitFor(
        [] {
            QElapsedTimer clock;
            clock.start();
            // Gives the position within the current second of the timers' clock. The test goes on
            // between 5 and 34 ms past a whole second, a point that comes round at least once in
            // the 2000 ms allowed.
            const qint64 fraction = clock.msecsSinceReference() % 1000;
            return fraction >= 5 && fraction < 35;
        },
        2000));
    // Started just before the drop, so the measured time can't come out shorter than the real
    // wait.
    sinceDrop.start();
    fixture.service.dropConnections();
    QVERIFY(log.waitFor(QStringLiteral("reconnectingFinished")));
    QVERIFY2(waited >= options.reconnectDelay, qPrintable(QString::number(waited)));
}

void TestSessionLifecycle::reconnectionGivesUp()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    fixture.service.setReachable(false);
    fixture.service.clearRequests();
    fixture.service.dropConnections();
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    // The error names state 10, the one in which the tries ran out, and 1 for the unreachable
    // network. The session then closes by itself, without the "startingLogout" and "14" of a
    // logout.
    QCOMPARE(log.since(QStringLiteral("reconnecting 1")),
        (QStringList {"reconnecting 1", "8", "10", "9", "error 10 1", "closed"}));
    // Matches the three attempts set by the fixture.
    QCOMPARE(fixture.service.connectAddresses().size(), 3);
    QVERIFY(!fixture.client.getCurrentSession());
}

void TestSessionLifecycle::reconnectionKeepsTryingByDefault()
{
    LifecycleFixture fixture;
    // Replaces the fixture's options altogether, so the number of attempts goes back to its
    // default, which sets no bound.
    Vorn::Sessions::SessionManager::Options options;
    options.reconnectDelay = 5;
    // Keeps the growing delay small, so that a dozen tries fit easily into the time QTRY_VERIFY
    // allows.
    options.reconnectDelayMax = 20;
    fixture.client.setSessionOptions(options);
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    fixture.service.setReachable(false);
    fixture.service.clearRequests();
    fixture.service.dropConnections();
    // Far more tries than any bound once had, then the service is back.
    QTRY_VERIFY(fixture.service.connectAddresses().size() >= 12);
    QVERIFY(!log.lines.contains(QStringLiteral("9")));
    // Still the same session in state Reconnecting after twelve tries, not Failed.
    QCOMPARE(fixture.client.getCurrentSession()->getState(), SessionManagerBase::Reconnecting);
    fixture.service.setReachable(true);
    QVERIFY(log.waitFor(QStringLiteral("reconnectingFinished")));
    QVERIFY(!log.lines.contains(QStringLiteral("closed")));
}

void TestSessionLifecycle::reconnectionEndsOnlyForCertificate_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("expected");

    // These three errors count as passing trouble: the first try fails, a later one succeeds, and
    // the log shows nothing of the failure.
    const QStringList reconnected {"reconnecting 1", "8", "10", "reconnecting 0", "13", "reconnectingFinished"};
    QTest::newRow("network unreachable") << int(SessionManagerBase::NetworkUnreachable) << reconnected;
    QTest::newRow("server connection failed") << int(SessionManagerBase::ServerConnectionFailed) << reconnected;
    QTest::newRow("configuration error") << int(SessionManagerBase::ConfigurationError) << reconnected;
    // Trying again can't make a certificate acceptable, so the session ends at the first try, with
    // error 5 in state 10.
    QTest::newRow("certificate not trusted") << int(SessionManagerBase::CertificateNotTrusted)
                                             << QStringList {"reconnecting 1", "8", "10", "9", "error 10 5", "closed"};
}

void TestSessionLifecycle::reconnectionEndsOnlyForCertificate()
{
    QFETCH(int, error);
    QFETCH(QStringList, expected);

    LifecycleFixture fixture;
    // Tries without a bound: only the certificate ends the session.
    Vorn::Sessions::SessionManager::Options options;
    options.reconnectDelay = 5;
    fixture.client.setSessionOptions(options);
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    fixture.service.clearRequests();
    // Set before the drop, so it strikes the first try to reconnect and not an earlier request.
    fixture.service.failNext(Vorn::Backend::RequestError::Code(error));
    fixture.service.dropConnections();
    // The last line, "closed" or "reconnectingFinished", can't be in the log yet, so the wait
    // really covers the reconnection.
    QVERIFY(log.waitFor(expected.last()));
    QCOMPARE(log.since(QStringLiteral("reconnecting 1")), expected);
}

void TestSessionLifecycle::reconnectionRefusedCredentials()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    fixture.service.dropConnections();
    // Setting the fault after the drop is early enough, because the try to reconnect comes later
    // from the event loop.
    fixture.service.failNext(Vorn::Backend::RequestError::AuthenticationFailed);
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    // Refused credentials end the session like a logout, through 14 and 0, and not through the
    // Failed state. They are reported by "ivqAuthorizationFailed" alone, which is why no error
    // line may appear.
    QCOMPARE(log.since(QStringLiteral("ivqAuthorizationFailed")),
        (QStringList {"ivqAuthorizationFailed", "startingLogout", "14", "0", "closed"}));
    QVERIFY(!log.lines.join(' ').contains(QStringLiteral("error")));
}

void TestSessionLifecycle::forcedLogout_data()
{
    QTest::addColumn<bool>("signOutInside");

    QTest::newRow("session ends itself") << false;
    QTest::newRow("sign-out triggered inside forceLogout") << true;
}

void TestSessionLifecycle::forcedLogout()
{
    QFETCH(bool, signOutInside);

    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    // Either way the session closes once, without asking the service to sign out.
    if (signOutInside) {
        // Starts a sign-out in the middle of the session's own forced end. The log expected below
        // is the same for both rows, so this must not give a second "startingLogout" or "closed".
        connect(fixture.client.getCurrentSession(), &SessionManagerBase::forceLogout, &fixture.client,
            [&] { fixture.signOut.trigger(); });
    }
    fixture.service.forceLogout(QStringLiteral("alice@example.net"));
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    QTest::qWait(20);
    QCOMPARE(
        log.since(QStringLiteral("forceLogout")), (QStringList {"forceLogout", "startingLogout", "14", "0", "closed"}));
    // The service itself ended the session, so there is nothing left there to sign out of.
    QCOMPARE(fixture.service.signOutCount(), 0);
    QVERIFY(!log.lines.contains(QStringLiteral("quit")));
}

void TestSessionLifecycle::credentialsChanged()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    // Changing the password at the service ends the running session at once, in the same way as
    // credentials refused during a reconnection.
    QVERIFY(fixture.service.changeCredentials(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-3")));
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    QCOMPARE(log.since(QStringLiteral("ivqAuthorizationFailed")),
        (QStringList {"ivqAuthorizationFailed", "startingLogout", "14", "0", "closed"}));

    // Clears the lines of the first session; otherwise the wait for "opened" further down would be
    // met by the old one.
    log.lines.clear();
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
    // The old password no longer works, and a refused sign-in leaves the client ready for the next
    // one.
    QVERIFY(log.waitFor(QStringLiteral("error 4 2")));
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-3"));
    QVERIFY(log.waitFor(QStringLiteral("opened")));
}

void TestSessionLifecycle::signOutAction()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    fixture.signOut.trigger(); // nothing to sign out
    QVERIFY(fixture.signInAlice(log));
    fixture.signOut.trigger();
    // Checked without running events: the trigger alone brings the log to state 14 and sends the
    // request to the service. The lines "0" and "closed" follow later from the event loop.
    QCOMPARE(log.since(QStringLiteral("opened")), (QStringList {"opened", "startingLogout", "14"}));
    QCOMPARE(fixture.service.signOutCount(), 1);
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    fixture.signOut.trigger(); // after the end: nothing
    QTest::qWait(20);
    QCOMPARE(log.since(QStringLiteral("opened")), (QStringList {"opened", "startingLogout", "14", "0", "closed"}));
    QCOMPARE(fixture.service.signOutCount(), 1);
}

void TestSessionLifecycle::cancelSignin()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    // Cancelled while connecting.
    auto cancel = connect(
        &fixture.client, &Client::sessionStateChange, this, [&](SessionManagerBase*, SessionManagerBase::State state) {
            // Cancels from inside the state signal, which is the earliest moment the client is
            // connecting. The log was connected first, so "3" stands before "startingLogout".
            if (state == SessionManagerBase::Connecting)
                fixture.signOut.trigger();
        });
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
    QVERIFY(log.waitFor(QStringLiteral("0")));
    // Left in place, this receiver would cancel the second sign-in as well.
    disconnect(cancel);
    QTest::qWait(20);
    // A session that never opened doesn't report "closed", and a cancel is no error, so the log
    // ends with "0".
    QCOMPARE(log.lines, (QStringList {"1", "3", "startingLogout", "14", "0"}));
    QVERIFY(fixture.service.signedInUsers().isEmpty());
    QVERIFY(!fixture.client.getCurrentSession());

    // A new sign-in works afterwards.
    QVERIFY(fixture.signInAlice(log));
}

void TestSessionLifecycle::exitWhileSignedIn()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    bool quitBeforeOtherReceivers = false;
    // Connected after the client's own receiver of the action, so it runs after the client has
    // reacted. At that point "quit" must not have been sent, which leaves other receivers of the
    // action their turn first.
    connect(&fixture.exit, &QAction::triggered, this,
        [&] { quitBeforeOtherReceivers = log.lines.contains(QStringLiteral("quit")); });
    fixture.exit.trigger();
    QVERIFY(log.waitFor(QStringLiteral("quit")));
    QTest::qWait(20);
    QVERIFY(!quitBeforeOtherReceivers);
    // Exit takes the full way of a sign-out, request to the service included, and quits only after
    // the session has closed.
    QCOMPARE(
        log.since(QStringLiteral("opened")), (QStringList {"opened", "startingLogout", "14", "0", "closed", "quit"}));
    QCOMPARE(fixture.service.signOutCount(), 1);
}

void TestSessionLifecycle::exitWhileSigningIn()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
    // No events have run since signin(), so the client is still in state 1 and has not contacted
    // the service; the exit must keep it from doing so.
    fixture.exit.trigger();
    QVERIFY(log.waitFor(QStringLiteral("quit")));
    QTest::qWait(20);
    QCOMPARE(log.lines, (QStringList {"1", "startingLogout", "14", "0", "quit"}));
    QVERIFY(fixture.service.connectAddresses().isEmpty());
}

void TestSessionLifecycle::maybeQuit()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    QVERIFY(fixture.signInAlice(log));
    // The login window closing while signed in (call-settings-only mode) is no reason to quit.
    fixture.client.maybeQuit();
    QTest::qWait(20);
    QCOMPARE(log.lines.last(), QStringLiteral("opened"));

    fixture.signOut.trigger();
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    fixture.client.maybeQuit();
    // With no session left, the same call as above now does quit, and does so once.
    QVERIFY(log.waitFor(QStringLiteral("quit")));
    QCOMPARE(log.lines.count(QStringLiteral("quit")), 1);

    // Closing during a sign-in abandons it and quits.
    log.lines.clear();
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
    // Unlike an open session, a sign-in still under way doesn't hold back the quit.
    fixture.client.maybeQuit();
    QVERIFY(log.waitFor(QStringLiteral("quit")));
    QVERIFY(!log.lines.contains(QStringLiteral("opened")));
}

void TestSessionLifecycle::storesCredentialsOnlyAfterAcceptance()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    auto* manager = fixture.client.getCredentialsManager();
    manager->setSavePassword(true);
    manager->setLoginUsername(QStringLiteral("alice@example.net"));

    // Refused: what the sign-in added is dropped again, nothing reaches the stores.
    manager->addCredentials(SimFixtures::credentials(QStringLiteral("alice@example.net"), QStringLiteral("typo")));
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("typo"));
    QVERIFY(log.waitFor(QStringLiteral("error 4 2")));
    UserCredentials found;
    QVERIFY(!manager->getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    // Saving is switched on, so an empty store shows that the refusal held the password back, not
    // the setting.
    QVERIFY(fixture.secrets->secrets().isEmpty());

    // Accepted: saved, the password in the secret store only.
    QSignalSpy saved(manager, &Credentials::CredentialsManager::saved);
    manager->addCredentials(SimFixtures::credentials(QStringLiteral("alice@example.net"),
        QStringLiteral("alice-secret-1"), QStringLiteral("https://dm.example.net")));
    fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-1"));
    QVERIFY(log.waitFor(QStringLiteral("opened")));
    // Saving finishes after the session has opened, since the secret store answers later, so the
    // signal has to be waited for.
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toBool(), true);
    QCOMPARE(fixture.secrets->secrets().value(QStringLiteral("alice@example.net")), QStringLiteral("alice-secret-1"));
    QFile file(fixture.credentialsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The login address is readable in the file, which shows that the entry was written and that
    // the search for the password below isn't run on an empty file.
    QVERIFY(content.contains("https://dm.example.net"));
    QVERIFY(!content.contains("alice-secret-1"));
}

// Each row ends the session in a different way while the password is still being saved; the
// outcome expected is the same for all four.
void TestSessionLifecycle::sessionEndsWhileTheSecretStoreIsBusy_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("signed out") << "signout";
    QTest::newRow("forced logout") << "forced";
    QTest::newRow("credentials changed") << "changed";
    QTest::newRow("exit") << "exit";
}

// The secret store answers after the session is gone: the answer reaches only the credentials.
void TestSessionLifecycle::sessionEndsWhileTheSecretStoreIsBusy()
{
    QFETCH(QString, how);

    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    auto* manager = fixture.client.getCredentialsManager();
    // Calls made while the client was set up must be answered first, or they would be counted with
    // the one expected below.
    QTRY_COMPARE(fixture.secrets->pendingCalls(), 0);
    manager->setSavePassword(true);
    manager->setLoginUsername(QStringLiteral("alice@example.net"));
    manager->addCredentials(SimFixtures::credentials(QStringLiteral("alice@example.net"),
        QStringLiteral("alice-secret-1"), QStringLiteral("https://dm.example.net")));
    QSignalSpy saved(manager, &Credentials::CredentialsManager::saved);
    // From here on the store takes calls but leaves them unanswered until release().
    fixture.secrets->hold();
    QVERIFY(fixture.signInAlice(log));
    QPointer<SessionManagerBase> session = fixture.client.getCurrentSession();
    QVERIFY(session);
    // The one call waiting is the saving of the password, started by the accepted sign-in.
    QCOMPARE(fixture.secrets->pendingCalls(), 1);

    if (how == QLatin1String("signout"))
        fixture.signOut.trigger();
    else if (how == QLatin1String("forced"))
        fixture.service.forceLogout(QStringLiteral("alice@example.net"));
    else if (how == QLatin1String("changed"))
        fixture.service.changeCredentials(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-3"));
    else
        fixture.exit.trigger();
    QVERIFY(log.waitFor(QStringLiteral("closed")));
    // The session must be deleted while the call is still open, and not be kept alive by it.
    QTRY_VERIFY(session.isNull());
    QCOMPARE(saved.count(), 0);

    // The late answer now arrives with no session left. It must still finish the saving, and must
    // not touch the deleted session.
    fixture.secrets->release();
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toBool(), true);
    // The stored password is the one accepted at sign-in, also in the row where the service has
    // changed it since.
    QCOMPARE(fixture.secrets->secrets().value(QStringLiteral("alice@example.net")), QStringLiteral("alice-secret-1"));
    QVERIFY(!fixture.client.getCurrentSession());
    QVERIFY(!manager->hasPendingCalls());
}

void TestSessionLifecycle::keepsNoPasswordUnlessAsked()
{
    LifecycleFixture fixture;
    ClientLog log(fixture.client);
    auto* manager = fixture.client.getCredentialsManager();
    manager->setSavePassword(false);
    manager->setLoginUsername(QStringLiteral("alice@example.net"));
    manager->addCredentials(SimFixtures::credentials(QStringLiteral("alice@example.net"),
        QStringLiteral("alice-secret-1"), QStringLiteral("https://dm.example.net")));
    QVERIFY(fixture.signInAlice(log));
    QVERIFY(fixture.secrets->secrets().isEmpty());
    // The session still has it, for the services that need it while signed in.
    QCOMPARE(manager->getCurrentCredentials(Credentials::IVQ).getPassword(), QStringLiteral("alice-secret-1"));
    UserCredentials found;
    QVERIFY(manager->getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    // The account itself is remembered, so the entry is found, but its password is empty.
    QVERIFY(found.getCredentials(Credentials::IVQ).getPassword().isEmpty());
}

void TestSessionLifecycle::passwordsNeverLogged()
{
    // Stands outside the inner block so that it also catches what is logged while the fixture is
    // being destroyed.
    LogCapture capture;
    {
        LifecycleFixture fixture;
        ClientLog log(fixture.client);
        fixture.client.getCredentialsManager()->setSavePassword(true);
        // Goes through the cases that handle a password: a refusal, an acceptance with saving on,
        // a reconnection and a change at the service.
        fixture.signin(QStringLiteral("alice@example.net"), QStringLiteral("wrong-secret-9"));
        QVERIFY(log.waitFor(QStringLiteral("error 4 2")));
        QVERIFY(fixture.signInAlice(log));
        fixture.service.dropConnections();
        QVERIFY(log.waitFor(QStringLiteral("reconnectingFinished")));
        fixture.service.changeCredentials(QStringLiteral("alice@example.net"), QStringLiteral("alice-secret-3"));
        QVERIFY(log.waitFor(QStringLiteral("closed")));
    }
    // Without captured records the loop below would pass with nothing checked.
    QVERIFY(!capture.records().isEmpty());
    for (const QString& message : capture.messages()) {
        // All the passwords used here contain "secret", so one search covers them. It also means
        // that no log message may use that word for another reason.
        QVERIFY2(!message.contains(QLatin1String("secret")), qPrintable(message));
    }
}

void TestSessionLifecycle::demoFixtureFromInstallation()
{
    // Without a service of its own the client loads the installation's demo fixture.
    QTemporaryDir installation;
    // The variable must name the source directory; without it the path starts at "/data" and the
    // copy below fails.
    const QString source = qEnvironmentVariable("ZARN_SOURCE_DIR");
    QVERIFY(QFile::copy(source + QStringLiteral("/data/demo_service.json"),
        installation.filePath(QStringLiteral("demo_service.json"))));
    QFile configFile(source + QStringLiteral("/data/config/config_demo.xml"));
    QVERIFY(configFile.open(QIODevice::ReadOnly));
    const QByteArray xml = configFile.readAll();
    const Vorn::Configuration::Config demoConfig(Zu::Bytes::Use(xml.constData(), size_t(xml.size())), QString());

    QAction signOut;
    QAction exit;
    Client client(&signOut, &exit, installation.path());
    // Gives the client a way to make a service, not a service. It is used only when none was set,
    // with the directory passed to the constructor.
    client.setDefaultService(&Vorn::Sim::Service::demo);
    ClientLog log(client);
    client.signin(SimFixtures::credentials(QStringLiteral("demo@zarn.example"), QStringLiteral("demo")), &demoConfig,
        QStringLiteral("https://demo.zarn.example/dm"), false);
    QVERIFY(log.waitFor(QStringLiteral("opened")));
    QVERIFY(client.getService());
    auto* demo = qobject_cast<Vorn::Sim::Service*>(client.getService());
    QVERIFY(demo);
    // The demo service answers with a delay, unlike the one in LifecycleFixture.
    QVERIFY(demo->latency() > 0);

    // Without the file there is no service to reach.
    QTemporaryDir empty;
    // The same setup over an empty directory: no service can be made from it, and the sign-in ends
    // like one to an unreachable network, with error 1 in state 3.
    Client lonely(&signOut, &exit, empty.path());
    lonely.setDefaultService(&Vorn::Sim::Service::demo);
    ClientLog lonelyLog(lonely);
    lonely.signin(SimFixtures::credentials(QStringLiteral("demo@zarn.example"), QStringLiteral("demo")), &demoConfig,
        QStringLiteral("https://demo.zarn.example/dm"), false);
    QVERIFY(lonelyLog.waitFor(QStringLiteral("error 3 1")));
}

// The client is driven by QAction objects, so this test runs with the full application object and
// not with the guiless main.
QTEST_MAIN(TestSessionLifecycle)
#include "tst_session_lifecycle.moc"
