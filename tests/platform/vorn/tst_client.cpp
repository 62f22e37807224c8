/*
 * Tests a Client against real configuration files in a temporary directory: what Initialize()
 * accepts and what a failure leaves behind, how the client follows its container, how the exit
 * action leads to quit(), and which names can be connected to as strings. ClientFixture enciphers
 * two configurations and opens a container over them with the same cipher that the tests then pass
 * to Initialize(). The name tests read Qt's meta-objects, because a string-based connection is
 * resolved at run time and a mismatch would still compile.
 */
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_container.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/crypto/blowfish.h"

#include "support/random_cipher.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using Vorn::Client;
using Vorn::Sessions::SessionManagerBase;

namespace {

// Enciphers the UTF-8 XML as a whole, the form the container is given. arg() replaces both %1
// markers, so the name becomes the attribute and value 1 alike; it goes in unescaped and must hold
// no XML markup. A failing QVERIFY returns from this function only: the test is marked failed, but
// the caller runs on.
void writeConfig(const QString& path, const QString& name, const Zu::Crypto::Blowfish& cipher)
{
    const QByteArray xml
        = QStringLiteral("<configuration name=\"%1\"><value id=\"1\">%1</value></configuration>").arg(name).toUtf8();
    const Zu::Bytes enciphered = cipher.Encrypt(Zu::Bytes::Use(xml.constData(), size_t(xml.size())));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(enciphered.data(), qint64(enciphered.size()));
}

} // namespace

// A data directory with two provider configurations and the container over it.
class ClientFixture
{
public:
    // The order matters: QFile does not create missing directories, so these come first, and the
    // files are written before the container is made, as no later call tells it to load them.
    ClientFixture()
        : cipher(randomCipher())
    {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QDir(dir.path()).mkpath(QStringLiteral("installation"));
        writeConfig(dataPath(QStringLiteral("config_a.xml")), QStringLiteral("Provider A"), cipher);
        writeConfig(dataPath(QStringLiteral("config_b.xml")), QStringLiteral("Provider B"), cipher);
        container = std::make_unique<Vorn::ConfigContainer>(
            cipher, dataPath(QString()), QDir(dir.path()).filePath(QStringLiteral("installation")));
    }

    // An empty name gives the data directory itself, with a trailing slash, which is what the
    // container is constructed with.
    QString dataPath(const QString& name) const { return QDir(dir.path()).filePath(QStringLiteral("data/") + name); }

    // Members are destroyed in reverse order, so the directory goes last and its files outlast the
    // container.
    QTemporaryDir dir;
    Zu::Crypto::Blowfish cipher;
    std::unique_ptr<Vorn::ConfigContainer> container;
    // Clients get pointers to these actions. The tests declare the client after the fixture, so it
    // is destroyed before them.
    QAction signOut;
    QAction exit;
};

// Receives sessionError through a string-based queued connection.
class SessionErrorReceiver : public QObject
{
    Q_OBJECT
public:
    SessionManagerBase* session = nullptr;
    // -1 marks that the slot has not run yet; the states and errors tested here start at 0.
    int state = -1;
    int error = -1;

public slots:
    // The parameter types are spelled out in full because a string-based connection compares the
    // text moc recorded for them with the signal's text, not the types themselves.
    void cbSessionError(Vorn::Sessions::SessionManagerBase* s, Vorn::Sessions::SessionManagerBase::State st,
        Vorn::Sessions::SessionManagerBase::Error e)
    {
        session = s;
        state = st;
        error = e;
    }
};

// A test that needs a client builds its own fixture, with its own directory and cipher, so no test
// depends on files another one left.
class TestClient : public QObject
{
    Q_OBJECT

private slots:
    void initialize_data();
    void initialize();
    void failedInitializeKeepsTheClient();
    void nothingBeforeInitialize();
    void getConfigFollowsTheContainer();
    void exitActionLeadsToQuit();
    void signOutActionDoesNotQuit();
    void signalSignatures_data();
    void signalSignatures();
    void connectableByName_data();
    void connectableByName();
    void sessionErrorQueuesByName();
    void sessionStatesAndErrorsHaveKeys_data();
    void sessionStatesAndErrorsHaveKeys();
};

void TestClient::initialize_data()
{
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<QString>("credentials"); // relative to the data directory; "" for an empty path
    QTest::addColumn<bool>("initialized");

    // QtTest turns a plain literal streamed into a row into a QString, which is what this column
    // holds. The QByteArray columns further down need the explicit constructor.
    QTest::newRow("new credentials file") << true << "credentials.dat" << true;
    QTest::newRow("existing, unreadable content") << true << "corrupt.dat" << true;
    QTest::newRow("no container") << false << "credentials.dat" << false;
    QTest::newRow("empty credentials path") << true << "" << false;
    QTest::newRow("credentials path is a directory") << true << "folder" << false;
    // The fixture has written config_a.xml as a regular file, so nothing can be created beneath
    // it.
    QTest::newRow("credentials path below a file") << true << "config_a.xml/credentials.dat" << false;
}

void TestClient::initialize()
{
    QFETCH(bool, withContainer);
    QFETCH(QString, credentials);
    QFETCH(bool, initialized);

    ClientFixture fixture;
    // The directory and the corrupt file are made for every row, and the row's path then decides
    // whether either one is met.
    QVERIFY(QDir(fixture.dataPath(QString())).mkdir(QStringLiteral("folder")));
    QFile corrupt(fixture.dataPath(QStringLiteral("corrupt.dat")));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("\x01\x02 not a credentials file");
    // Closing flushes the buffered bytes, so that Initialize() finds them on disk.
    corrupt.close();

    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    Vorn::ConfigContainer* container = withContainer ? fixture.container.get() : nullptr;
    // dataPath() of an empty name would be the data directory and repeat the directory row, so the
    // empty path is passed on as a null string.
    const QString path = credentials.isEmpty() ? QString() : fixture.dataPath(credentials);
    QCOMPARE(client.Initialize(container, path, fixture.cipher), initialized);
    // The container is taken over only on success: the rows that fail on their credentials path
    // pass a container too, yet the client must report none.
    QCOMPARE(client.getConfigContainer(), initialized ? container : nullptr);
    if (initialized)
        QVERIFY(QFileInfo(path).isFile());
}

// The second Initialize() fails on its empty path and must change nothing. Its container comes
// from another fixture, so the pointer comparisons would show it if it had been taken over.
void TestClient::failedInitializeKeepsTheClient()
{
    ClientFixture fixture;
    ClientFixture other;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    QVERIFY(client.Initialize(
        fixture.container.get(), fixture.dataPath(QStringLiteral("credentials.dat")), fixture.cipher));
    QVERIFY(!client.Initialize(other.container.get(), QString(), other.cipher));
    QCOMPARE(client.getConfigContainer(), fixture.container.get());
    QCOMPARE(client.getConfig(), fixture.container->currentConfig());
}

void TestClient::nothingBeforeInitialize()
{
    ClientFixture fixture;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    // The container has a current configuration already, so the null results below come from the
    // client not having been given it.
    QVERIFY(fixture.container->currentConfig());
    QCOMPARE(client.getConfig(), nullptr);
    QCOMPARE(client.getConfigContainer(), nullptr);
}

void TestClient::getConfigFollowsTheContainer()
{
    ClientFixture fixture;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    QVERIFY(client.Initialize(
        fixture.container.get(), fixture.dataPath(QStringLiteral("credentials.dat")), fixture.cipher));

    QVERIFY(client.getConfig());
    QCOMPARE(client.getConfig(), fixture.container->currentConfig());
    const QString first = client.getConfig()->getName();
    const QStringList names = fixture.container->configNames();
    QCOMPARE(names.size(), 2);
    // Picks the name that is not current. If names holds A and B and A is current, the index is 1;
    // if B is current, the first name differs and the index is 0.
    const QString second = names.at(names.at(0) == first ? 1 : 0);

    // The change is made on the container alone. The client must show it without being initialized
    // again, so it cannot keep the configuration it first saw.
    fixture.container->setCurrentConfig(second);
    QCOMPARE(client.getConfig()->getName(), second);
    QCOMPARE(client.getConfig(), fixture.container->currentConfig());

    // The container goes while the client lives on. Both getters must then give null rather than a
    // pointer to the destroyed object.
    fixture.container.reset();
    QCOMPARE(client.getConfig(), nullptr);
    QCOMPARE(client.getConfigContainer(), nullptr);
}

void TestClient::exitActionLeadsToQuit()
{
    ClientFixture fixture;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    QSignalSpy quit(&client, &Client::quit);

    // Every other receiver of the exit action runs before quit().
    int quitsSeenByLaterReceiver = -1;
    // Connected after the client's constructor has run, so on a direct connection this receiver
    // comes after any the client made there. The initial -1 would show that it was not called at
    // all, while 0 shows that it ran before quit() was emitted.
    connect(&fixture.exit, &QAction::triggered, [&] { quitsSeenByLaterReceiver = quit.count(); });
    fixture.exit.trigger();
    QCOMPARE(quitsSeenByLaterReceiver, 0);
    QCOMPARE(quit.count(), 0);
    // trigger() has returned without quit(), so the signal has to come from the event loop, which
    // wait() runs for up to five seconds.
    QVERIFY(quit.wait(5000));
    QCOMPARE(quit.count(), 1);
    // Runs the event loop a little longer, so that a second quit() still queued would be counted.
    QTest::qWait(50);
    QCOMPARE(quit.count(), 1);
}

void TestClient::signOutActionDoesNotQuit()
{
    ClientFixture fixture;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    QSignalSpy quit(&client, &Client::quit);
    fixture.signOut.trigger();
    // wait() returns false only after the full 200 ms without the signal, so a queued quit() would
    // be noticed as well.
    QVERIFY(!quit.wait(200));
}

void TestClient::signalSignatures_data()
{
    QTest::addColumn<QByteArray>("signature");

    // As the application writes them in SIGNAL().
    QTest::newRow("sessionOpened") << QByteArray("sessionOpened(Vorn::Sessions::SessionManagerBase&)");
    QTest::newRow("sessionClosed") << QByteArray("sessionClosed(Vorn::Sessions::SessionManagerBase&)");
    QTest::newRow("sessionError") << QByteArray(
        "sessionError(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State, "
        "Vorn::Sessions::SessionManagerBase::Error)");
    QTest::newRow("quit") << QByteArray("quit()");
    QTest::newRow("newVersionFound") << QByteArray("newVersionFound(bool, const QUrl&)");
    // The reference to a non-const QDir stays part of the normalized signature, whereas const
    // QUrl& in the row above is reduced to QUrl.
    QTest::newRow("ensureUserSettingsDirExists") << QByteArray("ensureUserSettingsDirExists(QDir&, const QString&)");
    QTest::newRow("requestProxyCredentials")
        << QByteArray("requestProxyCredentials(bool, const QString&, const QString&, bool, QObject*, const QString&)");
    QTest::newRow("showDisclaimerDialog") << QByteArray("showDisclaimerDialog()");
    QTest::newRow("disclaimerAccepted") << QByteArray("disclaimerAccepted()");
    QTest::newRow("disclaimerRejected") << QByteArray("disclaimerRejected()");
    QTest::newRow("advancedLoggingEnabled") << QByteArray("advancedLoggingEnabled(bool)");
    QTest::newRow("clearLogs") << QByteArray("clearLogs()");
    QTest::newRow("sessionStateChange") << QByteArray(
        "sessionStateChange(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State)");
    QTest::newRow("startingLogout") << QByteArray("startingLogout()");
    QTest::newRow("xmppConnectStateChanged") << QByteArray("xmppConnectStateChanged(bool)");
}

void TestClient::connectableByName_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("signature");
    // Held as int, since the type streamed into a row and the type fetched must match the column's
    // exactly.
    QTest::addColumn<int>("methodType");

    // The names other objects connect to with SIGNAL() and SLOT().
    const int slot = QMetaMethod::Slot;
    const int signal = QMetaMethod::Signal;
    QTest::newRow("client signin") << QByteArray("Vorn::Client")
                                   << QByteArray("signin(const Vorn::Utils::Credentials::UserCredentials&, "
                                                 "const Vorn::Configuration::Config*, const QString&, bool)")
                                   << slot;
    QTest::newRow("client signout") << QByteArray("Vorn::Client") << QByteArray("signout()") << slot;
    QTest::newRow("client maybeQuit") << QByteArray("Vorn::Client") << QByteArray("maybeQuit()") << slot;
    QTest::newRow("session stateChange")
        << QByteArray("Vorn::Sessions::SessionManagerBase")
        << QByteArray("stateChange(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State)")
        << signal;
    QTest::newRow("session forceLogout") << QByteArray("Vorn::Sessions::SessionManagerBase")
                                         << QByteArray("forceLogout()") << signal;
    QTest::newRow("session ivqAuthorizationFailed")
        << QByteArray("Vorn::Sessions::SessionManagerBase") << QByteArray("ivqAuthorizationFailed()") << signal;
    QTest::newRow("session reconnectingFinished")
        << QByteArray("Vorn::Sessions::SessionManagerBase") << QByteArray("reconnectingFinished()") << signal;
    QTest::newRow("credentials addCredentials")
        << QByteArray("Vorn::Utils::Credentials::CredentialsManager")
        << QByteArray("addCredentials(const Vorn::Utils::Credentials::UserCredentials&)") << slot;
    QTest::newRow("credentials setConfiguration")
        << QByteArray("Vorn::Utils::Credentials::CredentialsManager")
        << QByteArray("setConfiguration(const Vorn::Configuration::Config*)") << slot;
}

void TestClient::connectableByName()
{
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, signature);
    QFETCH(int, methodType);

    const QMetaObject* meta = nullptr;
    // className() includes the namespaces, so the rows give qualified names. A name that matches
    // none of the three leaves meta null, which the check after the loop catches before it is
    // used.
    for (const QMetaObject* candidate : {&Client::staticMetaObject, &SessionManagerBase::staticMetaObject,
             &Vorn::Utils::Credentials::CredentialsManager::staticMetaObject}) {
        if (className == candidate->className())
            meta = candidate;
    }
    QVERIFY(meta);
    // The lookup needs the normalized form: "addCredentials(const
    // Vorn::Utils::Credentials::UserCredentials&)" becomes
    // "addCredentials(Vorn::Utils::Credentials::UserCredentials)". indexOfMethod() finds signals,
    // slots and other invokable methods alike, inherited ones included, so the kind is compared
    // separately.
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature.constData()).constData());
    QVERIFY2(index != -1, signature.constData());
    QCOMPARE(int(meta->method(index).methodType()), methodType);
}

void TestClient::signalSignatures()
{
    QFETCH(QByteArray, signature);

    const QMetaObject& meta = Client::staticMetaObject;
    const int index = meta.indexOfSignal(QMetaObject::normalizedSignature(signature.constData()).constData());
    QVERIFY2(index != -1, signature.constData());
    QCOMPARE(meta.method(index).methodType(), QMetaMethod::Signal);

    // A signal of the same signature connects to it by name, as the application relays its own.
    ClientFixture fixture;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    // The relay is only the sending end of the connection, so it is made without actions or a
    // directory.
    Client relay(nullptr, nullptr, QString());
    // Builds at run time what SIGNAL() builds from a literal: the signal code as a digit in front
    // of the signature, so "quit()" becomes "2quit()".
    const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + signature;
    QVERIFY(QObject::connect(&relay, signal.constData(), &client, signal.constData()));
}

// A queued connection stores copies of the arguments until the receiver's event loop delivers
// them, so Qt must know both enumerations and the pointer as meta-types. Without that the
// connection or the delivery would fail, although the signatures match.
void TestClient::sessionErrorQueuesByName()
{
    ClientFixture fixture;
    Client client(&fixture.signOut, &fixture.exit, fixture.dir.path());
    SessionErrorReceiver receiver;
    SessionManagerBase session;
    QVERIFY(QObject::connect(&client,
        SIGNAL(sessionError(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State,
            Vorn::Sessions::SessionManagerBase::Error)),
        &receiver,
        SLOT(cbSessionError(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State,
            Vorn::Sessions::SessionManagerBase::Error)),
        Qt::QueuedConnection));

    emit client.sessionError(&session, SessionManagerBase::SigningOut, SessionManagerBase::AuthenticationFailed);
    // Still -1 straight after the emit: the call was queued, not made directly. The wait that
    // follows runs the event loop, which delivers it.
    QCOMPARE(receiver.state, -1);
    QTRY_COMPARE(receiver.state, int(SessionManagerBase::SigningOut));
    QCOMPARE(receiver.error, int(SessionManagerBase::AuthenticationFailed));
    QCOMPARE(receiver.session, &session);
}

void TestClient::sessionStatesAndErrorsHaveKeys_data()
{
    QTest::addColumn<QByteArray>("enumeration");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("key"); // "" when only a key must exist

    QTest::newRow("state 13") << QByteArray("State") << 13 << QByteArray("SignedIn");
    QTest::newRow("state 14") << QByteArray("State") << 14 << QByteArray("SigningOut");
    // An empty key asks only that the value has some name, so states 0 to 12 and errors 0 to 4 may
    // be renamed without failing here, while 13 and 14 are held to theirs.
    for (int state = 0; state <= 12; ++state)
        QTest::addRow("state %d", state) << QByteArray("State") << state << QByteArray();
    for (int error = 0; error <= 4; ++error)
        QTest::addRow("error %d", error) << QByteArray("Error") << error << QByteArray();
}

void TestClient::sessionStatesAndErrorsHaveKeys()
{
    QFETCH(QByteArray, enumeration);
    QFETCH(int, value);
    QFETCH(QByteArray, key);

    const QMetaObject& meta = SessionManagerBase::staticMetaObject;
    // An unknown enumeration gives index -1 and with it an invalid QMetaEnum, which the next check
    // reports.
    const QMetaEnum metaEnum = meta.enumerator(meta.indexOfEnumerator(enumeration.constData()));
    QVERIFY(metaEnum.isValid());
    // valueToKey() returns null for a value without an enumerator, so this must be checked before
    // the text is compared.
    const char* found = metaEnum.valueToKey(value);
    QVERIFY(found);
    if (!key.isEmpty())
        QCOMPARE(QByteArray(found), key);
}

// QAction is a GUI class, so these tests run under a GUI application object, not the core one
// QTEST_GUILESS_MAIN would create.
QTEST_MAIN(TestClient)
#include "tst_client.moc"
