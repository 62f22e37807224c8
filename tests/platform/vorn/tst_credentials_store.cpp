/*
 * Checks the store that keeps accounts in a JSON file and their passwords in a separate secret
 * store. Storing and reading a password are answered later through a callback, so storeNow() and
 * passwordNow() run the event loop until the answer is there. Tests open a second store on the
 * same file to see what was really written, and make the in-memory secret store hold its calls,
 * refuse them or be unavailable to control timing and failures. The last two tests use the
 * keychain store instead and rely on initTestCase() having pointed the session bus at an address
 * nobody serves.
 */
#include "support/in_memory_secret_store.h"
#include "support/log_capture.h"
#include "vorn/credentials_store.h"
#include "vorn/keychain_secret_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Credentials;
using Vorn::CredentialsStore;
using Vorn::InMemorySecretStore;
using Vorn::SecretAnswer;
using Vorn::SecretStatus;
using Vorn::SecretStoreState;

// Lets the two enums be used as test data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(Vorn::SecretStatus)
Q_DECLARE_METATYPE(Vorn::SecretStoreState)

namespace {

Credentials makeCredentials(const QString& userName, const QString& password)
{
    Credentials credentials;
    credentials.userName = userName;
    credentials.password = password;
    credentials.displayName = QStringLiteral("Display of ") + userName;
    credentials.defaultDomain = userName.contains(QLatin1Char('@'));
    credentials.dmUrl = QStringLiteral("https://dm.example.net/") + userName;
    return credentials;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, so the data is there for a store opened
// afterwards.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Every way the password's characters could appear in the file.
QList<QByteArray> encodingsOf(const QString& password)
{
    // The size counts UTF-16 units of two bytes each, in the byte order of the machine. A
    // character outside the basic plane takes two units.
    const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
    QByteArray utf16be;
    // Swapping the bytes of each pair gives the other byte order: on a little-endian machine "A"
    // is 41 00 and becomes 00 41.
    for (int i = 0; i + 1 < utf16.size(); i += 2)
        utf16be.append(utf16.at(i + 1)).append(utf16.at(i));
    // The password must not be empty, because any byte array contains the empty one and the
    // callers' checks would fail.
    return {password.toUtf8(), utf16, utf16be, password.toUtf8().toBase64(), utf16.toBase64()};
}

// What one call answered, once it has.
struct Answer
{
    bool arrived = false;
    SecretAnswer answer;

    // The callback points back to this object, which must therefore stay in place until the answer
    // has come or the context passed with it is gone.
    Vorn::SecretCallback callback()
    {
        return [this](const SecretAnswer& received) {
            // A second answer fails the test and does not overwrite the first.
            QVERIFY2(!arrived, "answered twice");
            arrived = true;
            answer = received;
        };
    }
};

// Stores and waits for the secret store's answer.
SecretStatus storeNow(CredentialsStore& store, const Credentials& credentials)
{
    // The callback is tied to the life of this object; heldAnswerAfterTheCallerWent() shows what
    // happens when it goes early.
    QObject context;
    Answer answer;
    // When store() returns false this reports Unavailable at once and does not wait for a
    // callback.
    if (!store.store(credentials, &context, answer.callback()))
        return SecretStatus::Unavailable;
    // Waiting runs the event loop, which delivers the answer. If none comes in time the whole test
    // program stops, as there is no status to return.
    if (!QTest::qWaitFor([&] { return answer.arrived; }))
        qFatal("no answer from the secret store");
    return answer.answer.status;
}

// The stored password, "" when none can be had.
QString passwordNow(CredentialsStore& store, const QString& userName)
{
    QObject context;
    Answer answer;
    store.readPassword(userName, &context, answer.callback());
    if (!QTest::qWaitFor([&] { return answer.arrived; }))
        qFatal("no answer from the secret store");
    // Any failure becomes "", just like an account without a password. Tests that need the
    // difference look at the status or at secretStoreState().
    return answer.answer.status == SecretStatus::Done ? answer.answer.secret : QString();
}

// Works on its own copy. Accounts come back from credentials() without the password, so expected
// values are passed through here before comparing.
Credentials withoutPassword(Credentials credentials)
{
    credentials.password.clear();
    return credentials;
}

} // namespace

// A credentials file in a temporary directory with an injected secret store.
class CredentialsFixture
{
public:
    CredentialsFixture()
        : path(dir.filePath(QStringLiteral("credentials.dat")))
    {
    }

    // Each call makes a new store on the same file and the same secrets, which is how the tests
    // imitate a restart. The result is null when opening fails. The stores work on the fixture's
    // secrets, so they have to be gone before the fixture is.
    std::unique_ptr<CredentialsStore> open()
    {
        auto store = std::make_unique<CredentialsStore>(path, secrets);
        return store->open() ? std::move(store) : nullptr;
    }

    // Declared before path, which is built from it.
    QTemporaryDir dir;
    QString path;
    InMemorySecretStore secrets;
};

// Apart from initTestCase(), the tests do not depend on each other: they set up their own
// directory and secret store. Slots ending in _data supply the rows for the slot of the same name.
class TestCredentialsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void roundTrip_data();
    void roundTrip();
    void replacingKeepsOneEntryInOrder();
    void passwordGoesToSecretStore();
    void emptyPasswordRemovesTheSecret();
    void passwordNeverInFile_data();
    void passwordNeverInFile();
    void noSecretStoreKeepsNoPassword_data();
    void noSecretStoreKeepsNoPassword();
    void secretStoreGoneAtReadTime();
    void olderEncipheredPasswordIsCleared();
    void answersComeFromTheEventLoop();
    void heldAnswerAfterTheCallerWent();
    void laterStoreWinsOverAnEarlierAnswer();
    void readAnswersAfterTheStoreWent();
    void checkSecretStore_data();
    void checkSecretStore();
    void fileIsPrivate();
    void corruptFileReadsAsEmpty_data();
    void corruptFileReadsAsEmpty();
    void openChecksThePath_data();
    void openChecksThePath();
    void keychainWithoutSecretServiceFails();
    void keychainWithoutSecretServiceKeepsNoPassword();
};

// Qt Test calls this once before the other slots, so the address is set before a keychain store is
// made.
void TestCredentialsStore::initTestCase()
{
    // No secret service can be reached: the keychain tests must never touch a real one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zarn-test-bus");
}

void TestCredentialsStore::roundTrip_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << "alice@example.net"
                           << "s3cret-Pass";
    // The last character lies outside the basic plane and takes two UTF-16 units, so cutting or
    // counting by unit would show.
    QTest::newRow("non-ASCII") << "jürgen"
                               << "Pässwörd €→𝄞";
    // An empty password is a valid case: storing it is answered with Done and reading gives "".
    QTest::newRow("no password") << "bob"
                                 << "";
    // Quotes and braces have a meaning in JSON. Put into the file unescaped, this text could end
    // its entry and begin another one for a user "x".
    QTest::newRow("quotes and braces") << "eve\"{}"
                                       << "\"},{\"userName\":\"x\"";
}

void TestCredentialsStore::roundTrip()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);

    CredentialsFixture fixture;
    // Stored first, so that the test also sees whether a second account disturbs an earlier one or
    // the order.
    const Credentials other = makeCredentials(QStringLiteral("other"), QStringLiteral("other password"));
    const Credentials credentials = makeCredentials(userName, password);
    {
        // The inner scope destroys this store before the file is opened again, so nothing can be
        // carried over in memory.
        auto store = fixture.open();
        QVERIFY(store);
        QCOMPARE(storeNow(*store, other), SecretStatus::Done);
        QCOMPARE(storeNow(*store, credentials), SecretStatus::Done);
        // The account is complete except for the password, which has to be asked for separately.
        QCOMPARE(store->credentials(userName), std::optional<Credentials>(withoutPassword(credentials)));
        QCOMPARE(passwordNow(*store, userName), password);
    }
    auto reopened = fixture.open();
    QVERIFY(reopened);
    QCOMPARE(reopened->userNames(), QStringList({other.userName, userName}));
    QCOMPARE(reopened->credentials(userName), std::optional<Credentials>(withoutPassword(credentials)));
    QCOMPARE(passwordNow(*reopened, userName), password);
    QCOMPARE(passwordNow(*reopened, other.userName), other.password);
    // An unknown user has no account, and asking for the password still gets an answer, read here
    // as "".
    QVERIFY(!reopened->credentials(QStringLiteral("nobody")).has_value());
    QCOMPARE(passwordNow(*reopened, QStringLiteral("nobody")), QString());
}

void TestCredentialsStore::replacingKeepsOneEntryInOrder()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    QVERIFY(store);
    storeNow(*store, makeCredentials(QStringLiteral("first"), QStringLiteral("one")));
    storeNow(*store, makeCredentials(QStringLiteral("second"), QStringLiteral("two")));
    Credentials changed = makeCredentials(QStringLiteral("first"), QStringLiteral("changed"));
    changed.displayName = QStringLiteral("New Name");
    // Flipped from false to true, as "first" has no @. With the new display name and password,
    // three fields differ from the first version.
    changed.defaultDomain = !changed.defaultDomain;
    QCOMPARE(storeNow(*store, changed), SecretStatus::Done);

    // The earlier store is still alive here, so its changes must have reached the file without
    // waiting for its destruction.
    auto reopened = fixture.open();
    // Replacing "first" keeps its place; removing and appending it would give "second", "first".
    QCOMPARE(reopened->userNames(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(reopened->credentials(QStringLiteral("first")), std::optional<Credentials>(withoutPassword(changed)));
    QCOMPARE(passwordNow(*reopened, QStringLiteral("first")), QStringLiteral("changed"));
}

void TestCredentialsStore::passwordGoesToSecretStore()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    storeNow(*store, makeCredentials(QStringLiteral("alice"), QStringLiteral("in the keychain")));
    QCOMPARE(fixture.secrets.secrets().value(QStringLiteral("alice")), QStringLiteral("in the keychain"));

    // Proof that the file does not hold it in any form: the secret store alone brings it back.
    InMemorySecretStore empty;
    // Same file, but a secret store that knows nothing.
    CredentialsStore withoutSecret(fixture.path, empty);
    QVERIFY(withoutSecret.open());
    QCOMPARE(passwordNow(withoutSecret, QStringLiteral("alice")), QString());
}

void TestCredentialsStore::emptyPasswordRemovesTheSecret()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    storeNow(*store, makeCredentials(QStringLiteral("alice"), QStringLiteral("kept for now")));
    // An empty password is a request to remove the secret, and a removal that works is answered
    // with Done like a write.
    QCOMPARE(storeNow(*store, makeCredentials(QStringLiteral("alice"), QString())), SecretStatus::Done);
    QVERIFY(!fixture.secrets.secrets().contains(QStringLiteral("alice")));
    QCOMPARE(passwordNow(*fixture.open(), QStringLiteral("alice")), QString());
}

void TestCredentialsStore::passwordNeverInFile_data()
{
    QTest::addColumn<bool>("secretStoreAvailable");
    QTest::addColumn<QString>("password");

    // Long, unusual texts, so that a hit in the file can hardly come from anything but the
    // password.
    const QString ascii = QStringLiteral("Unique-Password-4711-qwertz");
    const QString wide = QStringLiteral("Ünïcødé-Paßwort-€-4712");
    QTest::newRow("secret store, ASCII") << true << ascii;
    QTest::newRow("secret store, non-ASCII") << true << wide;
    QTest::newRow("no secret store, ASCII") << false << ascii;
    QTest::newRow("no secret store, non-ASCII") << false << wide;
}

void TestCredentialsStore::passwordNeverInFile()
{
    QFETCH(bool, secretStoreAvailable);
    QFETCH(QString, password);

    CredentialsFixture fixture;
    // Set before the store is opened, so it holds for both writes.
    fixture.secrets.setAvailable(secretStoreAvailable);
    auto store = fixture.open();
    storeNow(*store, makeCredentials(QStringLiteral("alice"), password));
    // Stored again, so that a leftover of an earlier write would show too.
    storeNow(*store, makeCredentials(QStringLiteral("alice"), password));

    const QByteArray raw = readAll(fixture.path);
    // Shows that the file was read and has the account, so the misses below are not those of an
    // empty array.
    QVERIFY(raw.contains("alice"));
    for (const QByteArray& encoded : encodingsOf(password))
        QVERIFY2(!raw.contains(encoded), encoded.constData());
    // With a secret store the password can be had again although the file does not show it;
    // without one it is lost.
    QCOMPARE(passwordNow(*fixture.open(), QStringLiteral("alice")), secretStoreAvailable ? password : QString());
}

// Without a secret service, or refused by it, nothing keeps the password: no enciphered copy in the file.
void TestCredentialsStore::noSecretStoreKeepsNoPassword_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<SecretStatus>("expected");
    QTest::addColumn<SecretStoreState>("expectedState");

    QTest::newRow("no secret service") << false << SecretStatus::Unavailable << SecretStoreState::Unavailable;
    QTest::newRow("refused") << true << SecretStatus::Refused << SecretStoreState::Refused;
}

void TestCredentialsStore::noSecretStoreKeepsNoPassword()
{
    QFETCH(bool, refused);
    QFETCH(SecretStatus, expected);
    QFETCH(SecretStoreState, expectedState);

    CredentialsFixture fixture;
    // One flag drives both settings. With false the secret store is not there at all; with true it
    // is there but turns the call down.
    fixture.secrets.setAvailable(refused);
    fixture.secrets.setRefused(refused);
    auto store = fixture.open();
    // Set up before the store is used, so the first change of state is not missed.
    QSignalSpy stateChanged(store.get(), &CredentialsStore::secretStoreStateChanged);
    const Credentials credentials = makeCredentials(QStringLiteral("carol"), QStringLiteral("nowhere-to-go-991"));
    QCOMPARE(storeNow(*store, credentials), expected);
    QCOMPARE(store->secretStoreState(), expectedState);
    // The state moves from Unknown to the expected one, and the failed call reports that just
    // once.
    QCOMPARE(stateChanged.count(), 1);

    // The account is remembered, its password is not.
    QCOMPARE(store->credentials(QStringLiteral("carol")), std::optional<Credentials>(withoutPassword(credentials)));
    const QJsonObject account
        = QJsonDocument::fromJson(readAll(fixture.path)).object().value("accounts").toArray().at(0).toObject();
    // If the list were empty, at(0) would give an empty object and the two absence checks below
    // would pass. This line rules that out.
    QCOMPARE(account.value("userName").toString(), QStringLiteral("carol"));
    QVERIFY(!account.contains("password"));
    QVERIFY(!account.contains("cipher"));

    // Not even once the secret store is back.
    fixture.secrets.setAvailable(true);
    fixture.secrets.setRefused(false);
    // Had the password been held back for a later try, it could turn up now. Neither a reading nor
    // the secret store shows it.
    QCOMPARE(passwordNow(*fixture.open(), QStringLiteral("carol")), QString());
    QVERIFY(fixture.secrets.secrets().isEmpty());
}

void TestCredentialsStore::secretStoreGoneAtReadTime()
{
    CredentialsFixture fixture;
    const Credentials credentials = makeCredentials(QStringLiteral("erin"), QStringLiteral("in the store"));
    // The temporary store lives until the end of the statement, and storeNow() has its answer by
    // then.
    storeNow(*fixture.open(), credentials);
    fixture.secrets.setAvailable(false);

    auto reopened = fixture.open();
    QCOMPARE(passwordNow(*reopened, QStringLiteral("erin")), QString());
    // The rest of the account comes from the file and does not need the secret store.
    QCOMPARE(reopened->credentials(QStringLiteral("erin"))->displayName, credentials.displayName);
    // The new store learned this from the failed read above.
    QCOMPARE(reopened->secretStoreState(), SecretStoreState::Unavailable);
}

// A file of an older version that kept a password enciphered with the shared key.
void TestCredentialsStore::olderEncipheredPasswordIsCleared()
{
    CredentialsFixture fixture;
    // Any bytes will do, as the entry is expected to be dropped and not deciphered.
    const QByteArray cipherText = QByteArray("ZCP1-enciphered-bytes").toBase64();
    const QJsonObject old {{"userName", "frank"}, {"displayName", "Frank"}, {"defaultDomain", true},
        {"dmUrl", "https://dm.example.net"}, {"password", "cipher"}, {"cipher", QString::fromLatin1(cipherText)}};
    // An entry marked "secretStore" has its password outside the file. It must come through the
    // clearing of its neighbour unharmed, even with the other fields absent.
    const QJsonObject kept {{"userName", "gina"}, {"password", "secretStore"}};
    QObject context;
    bool written = false;
    // Written straight to the secret store, past the class under test. The answer comes later, and
    // the wait below makes sure the secret is there before the file is opened.
    fixture.secrets.write(
        QStringLiteral("gina"), QStringLiteral("gina's"), &context, [&](const SecretAnswer&) { written = true; });
    QTRY_VERIFY(written);
    writeAll(fixture.path, QJsonDocument(QJsonObject {{"version", 1}, {"accounts", QJsonArray {old, kept}}}).toJson());

    // Started before open(), so a message written while the file is loaded is caught.
    LogCapture capture;
    auto store = fixture.open();
    QVERIFY(store);
    QCOMPARE(store->userNames(), (QStringList {"frank", "gina"}));
    QCOMPARE(store->credentials(QStringLiteral("frank"))->displayName, QStringLiteral("Frank"));
    QCOMPARE(passwordNow(*store, QStringLiteral("frank")), QString());
    QCOMPARE(passwordNow(*store, QStringLiteral("gina")), QStringLiteral("gina's"));
    // One message for the one old entry; gina's entry gives none.
    QCOMPARE(capture.count(3, QStringLiteral("An enciphered password left by an older version is dropped")), 1);

    // Cleared from the file at once, not only left unread.
    const QByteArray raw = readAll(fixture.path);
    // Covers the marker as well as the field name, since both are the same word.
    QVERIFY(!raw.contains("cipher"));
    QVERIFY(!raw.contains(cipherText));
    QVERIFY(raw.contains("frank"));
    // The rewritten file can be read again and still has both accounts in order.
    QCOMPARE(fixture.open()->userNames(), (QStringList {"frank", "gina"}));
}

void TestCredentialsStore::answersComeFromTheEventLoop()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    // From here on calls to the secret store wait until release().
    fixture.secrets.hold();
    QObject context;
    Answer answer;
    QVERIFY(store->store(makeCredentials(QStringLiteral("hank"), QStringLiteral("held")), &context, answer.callback()));
    // The entry is in the file at once, without a password until the secret store has it.
    QVERIFY(readAll(fixture.path).contains("hank"));
    // The marker would promise a secret that is not yet there. It is written after the secret
    // store has confirmed, as the last check of this test shows.
    QVERIFY(!readAll(fixture.path).contains("secretStore"));
    // Gives the event loop time to deliver an answer that comes too early.
    QTest::qWait(20);
    QVERIFY(!answer.arrived);
    QCOMPARE(fixture.secrets.pendingCalls(), 1);

    fixture.secrets.release();
    // Releasing must not call back from inside the call. The answer comes on a later turn of the
    // event loop, so callers need not expect to be re-entered.
    QVERIFY(!answer.arrived);
    QTRY_VERIFY(answer.arrived);
    QCOMPARE(answer.answer.status, SecretStatus::Done);
    QVERIFY(readAll(fixture.path).contains("secretStore"));
}

void TestCredentialsStore::heldAnswerAfterTheCallerWent()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    fixture.secrets.hold();
    // Made with new so that it can be deleted while both calls are still waiting.
    auto* context = new QObject;
    Answer stored;
    Answer read;
    QVERIFY(store->store(makeCredentials(QStringLiteral("ivy"), QStringLiteral("pw")), context, stored.callback()));
    store->readPassword(QStringLiteral("ivy"), context, read.callback());
    // With the context gone neither callback may run, as the caller it would report to no longer
    // exists.
    delete context;
    fixture.secrets.release();
    QTRY_COMPARE(fixture.secrets.pendingCalls(), 0);
    // An empty queue does not yet show that no callback is on its way, so the event loop runs a
    // little longer.
    QTest::qWait(20);
    QVERIFY(!stored.arrived);
    QVERIFY(!read.arrived);
    // The secret store did its part all the same.
    QCOMPARE(fixture.secrets.secrets().value(QStringLiteral("ivy")), QStringLiteral("pw"));
    QCOMPARE(passwordNow(*store, QStringLiteral("ivy")), QStringLiteral("pw"));
}

void TestCredentialsStore::laterStoreWinsOverAnEarlierAnswer()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    fixture.secrets.hold();
    QObject context;
    Answer first;
    Answer second;
    // The order of the two calls is the point: first a password, then none for the same user, both
    // made before anything is answered.
    QVERIFY(store->store(makeCredentials(QStringLiteral("jack"), QStringLiteral("pw")), &context, first.callback()));
    QVERIFY(store->store(makeCredentials(QStringLiteral("jack"), QString()), &context, second.callback()));
    fixture.secrets.release();
    // Both callers get their answer, including the one whose entry has been replaced since.
    QTRY_VERIFY(first.arrived && second.arrived);
    // The first write succeeded, but its late answer must not mark the entry as having a secret,
    // because the second call has emptied it.
    QVERIFY(!readAll(fixture.path).contains("secretStore"));
    QCOMPARE(passwordNow(*fixture.open(), QStringLiteral("jack")), QString());
}

void TestCredentialsStore::readAnswersAfterTheStoreWent()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    storeNow(*store, makeCredentials(QStringLiteral("kate"), QStringLiteral("kept")));
    fixture.secrets.hold();
    QObject context;
    Answer read;
    store->readPassword(QStringLiteral("kate"), &context, read.callback());
    // The store goes while the read is still waiting. Unlike the deletion of the context, this
    // does not cancel the answer: the caller is still there and gets the password.
    store.reset();
    fixture.secrets.release();
    QTRY_VERIFY(read.arrived);
    QCOMPARE(read.answer.status, SecretStatus::Done);
    QCOMPARE(read.answer.secret, QStringLiteral("kept"));
}

void TestCredentialsStore::checkSecretStore_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<SecretStoreState>("expected");

    QTest::newRow("works") << true << false << SecretStoreState::Works;
    QTest::newRow("unavailable") << false << false << SecretStoreState::Unavailable;
    // A refusing secret store has to be available as well, otherwise the row would test the same
    // as the one before.
    QTest::newRow("refused") << true << true << SecretStoreState::Refused;
}

void TestCredentialsStore::checkSecretStore()
{
    QFETCH(bool, available);
    QFETCH(bool, refused);
    QFETCH(SecretStoreState, expected);

    CredentialsFixture fixture;
    fixture.secrets.setAvailable(available);
    fixture.secrets.setRefused(refused);
    auto store = fixture.open();
    // Opening alone does not try the secret store.
    QCOMPARE(store->secretStoreState(), SecretStoreState::Unknown);
    QSignalSpy changed(store.get(), &CredentialsStore::secretStoreStateChanged);
    store->checkSecretStore();
    // Still unknown right after the call, as the result arrives through the event loop and is
    // announced by the signal.
    QCOMPARE(store->secretStoreState(), SecretStoreState::Unknown);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(store->secretStoreState(), expected);
    // Asking leaves nothing behind.
    QVERIFY(fixture.secrets.secrets().isEmpty());
}

void TestCredentialsStore::fileIsPrivate()
{
    CredentialsFixture fixture;
    storeNow(*fixture.open(), makeCredentials(QStringLiteral("gina"), QStringLiteral("pw")));
    // Covers the rights of group and others. The owner's rights are left out of the check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Mode 0600 leaves no bit and passes; 0640 would leave ReadGroup and fail.
    QCOMPARE(QFile::permissions(fixture.path) & others, QFileDevice::Permissions());
}

void TestCredentialsStore::corruptFileReadsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("userNames");

    // A real file of two accounts, damaged in different ways.
    CredentialsFixture fixture;
    auto store = fixture.open();
    storeNow(*store, makeCredentials(QStringLiteral("hank"), QStringLiteral("pw one")));
    storeNow(*store, makeCredentials(QStringLiteral("ivy"), QStringLiteral("pw two")));
    // Just these bytes go into the rows. The secrets stay with this fixture, so the test itself,
    // which has its own, finds no password for hank or ivy.
    const QByteArray valid = readAll(fixture.path);
    QJsonObject root = QJsonDocument::fromJson(valid).object();
    QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();

    QTest::newRow("empty") << QByteArray() << QStringList();
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once: 4 escaped bytes and 7 letters make 11.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x37garbage", 11) << QStringList();
    // Half of the text leaves the JSON object unclosed, so it cannot be parsed.
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << QStringList();
    // Sound JSON, but without the object that should hold version and accounts.
    QTest::newRow("array instead of object") << QByteArray("[1,2,3]") << QStringList();

    QJsonObject otherVersion = root;
    // The accounts in it are intact, yet nothing is taken from a version the store does not know.
    otherVersion.insert(QStringLiteral("version"), 99);
    QTest::newRow("unknown version") << QJsonDocument(otherVersion).toJson() << QStringList();

    QJsonObject notAList = root;
    notAList.insert(QStringLiteral("accounts"), QStringLiteral("hank"));
    QTest::newRow("accounts not a list") << QJsonDocument(notAList).toJson() << QStringList();

    QJsonArray damaged = accounts;
    QJsonObject nameless = accounts.at(0).toObject();
    // A number where a string belongs, which leaves the entry without a usable name.
    nameless.insert(QStringLiteral("userName"), 42);
    damaged.replace(0, nameless);
    damaged.append(QStringLiteral("not an account"));
    damaged.append(accounts.at(1)); // the same user twice is kept once
    QJsonObject partly = root;
    partly.insert(QStringLiteral("accounts"), damaged);
    // The list now has a nameless entry, ivy, a plain string and ivy again; what remains is one
    // ivy. Bad entries are skipped without giving up the good ones.
    QTest::newRow("damaged entries") << QJsonDocument(partly).toJson() << QStringList {QStringLiteral("ivy")};

    QJsonObject badCipher = accounts.at(0).toObject();
    badCipher.insert(QStringLiteral("password"), QStringLiteral("cipher"));
    // An old password that could not even be decoded costs the account nothing: hank is kept,
    // without a password.
    badCipher.insert(QStringLiteral("cipher"), QStringLiteral("!!not base64, not a ciphertext!!"));
    QJsonObject withBadCipher = root;
    withBadCipher.insert(QStringLiteral("accounts"), QJsonArray {badCipher});
    QTest::newRow("old enciphered password")
        << QJsonDocument(withBadCipher).toJson() << QStringList {QStringLiteral("hank")};
}

void TestCredentialsStore::corruptFileReadsAsEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, userNames);

    CredentialsFixture fixture;
    writeAll(fixture.path, content);
    auto store = fixture.open();
    // Damaged content is no reason to refuse opening. The store starts with whatever could be
    // read.
    QVERIFY(store);
    QCOMPARE(store->userNames(), userNames);
    for (const QString& userName : userNames)
        QCOMPARE(passwordNow(*store, userName), QString());

    // The next store writes a sound file again.
    const Credentials credentials = makeCredentials(QStringLiteral("jack"), QStringLiteral("fresh"));
    QCOMPARE(storeNow(*store, credentials), SecretStatus::Done);
    auto reopened = fixture.open();
    // Accounts that survived the damage stay in front and the new one is appended: after "damaged
    // entries" the list is ivy, jack.
    QCOMPARE(reopened->userNames(), userNames + QStringList {QStringLiteral("jack")});
    QCOMPARE(reopened->credentials(QStringLiteral("jack")), std::optional<Credentials>(withoutPassword(credentials)));
    QCOMPARE(passwordNow(*reopened, QStringLiteral("jack")), credentials.password);
}

void TestCredentialsStore::openChecksThePath_data()
{
    QTest::addColumn<QString>("relativePath"); // inside a temporary directory; "" for an empty path
    QTest::addColumn<bool>("opens");

    QTest::newRow("new file") << "credentials.dat" << true;
    // Missing parent directories are created on the way.
    QTest::newRow("new file in new directories") << "a/b/credentials.dat" << true;
    QTest::newRow("empty path") << "" << false;
    QTest::newRow("a directory") << "directory" << false;
    // The parent is an ordinary file, so no directory can be made there.
    QTest::newRow("below a file") << "file/credentials.dat" << false;
}

void TestCredentialsStore::openChecksThePath()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, opens);

    QTemporaryDir dir;
    // Directory and file are set up for all rows, although just two of them run into one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("directory")));
    writeAll(dir.filePath(QStringLiteral("file")), "x");
    // The empty row has to reach the store as an empty path. Joined with the directory it would no
    // longer be one.
    const QString path = relativePath.isEmpty() ? QString() : dir.filePath(relativePath);

    InMemorySecretStore secrets;
    CredentialsStore store(path, secrets);
    QCOMPARE(store.open(), opens);
    if (opens) {
        // The file exists as soon as open() succeeds, before any account is stored.
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(store.userNames().isEmpty());
    }
}

void TestCredentialsStore::keychainWithoutSecretServiceFails()
{
    Vorn::KeychainSecretStore keychain(QStringLiteral("zarn-credentials-test"));
    QObject context;
    Answer written;
    Answer read;
    Answer removed;
    // Three calls in a row without waiting in between, so they are open at the same time and each
    // needs its own Answer.
    keychain.write(QStringLiteral("alice"), QStringLiteral("never stored"), &context, written.callback());
    keychain.read(QStringLiteral("alice"), &context, read.callback());
    keychain.remove(QStringLiteral("alice"), &context, removed.callback());
    // Nothing answers inside the call.
    QVERIFY(!written.arrived && !read.arrived && !removed.arrived);
    // An unreachable secret service must fail, not hang.
    QTRY_VERIFY_WITH_TIMEOUT(written.arrived && read.arrived && removed.arrived, 30000);
    // What counts is that the secret store is reported as not working, whichever failure it names.
    QVERIFY(!written.answer.storeWorks());
    QVERIFY(!read.answer.storeWorks());
    QVERIFY(!removed.answer.storeWorks());
    QCOMPARE(read.answer.secret, QString());

    // Reading again and again fails the same way: the log says so once.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        // A new one for each turn, as an Answer accepts a single call.
        Answer again;
        keychain.read(QStringLiteral("alice"), &context, again.callback());
        QTRY_VERIFY_WITH_TIMEOUT(again.arrived, 30000);
        QVERIFY(!again.answer.storeWorks());
    }
    int readFailures = 0;
    for (const Zu::Core::Logging::Record& record : log.records())
        readFailures += record.message.startsWith(QLatin1String("Secret store: read failed")) ? 1 : 0;
    // Zero and not one, because the one report came before the capture. A message here would mean
    // that repeated failures fill the log.
    QCOMPARE(readFailures, 0);
}

void TestCredentialsStore::keychainWithoutSecretServiceKeepsNoPassword()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("credentials.dat"));
    Vorn::KeychainSecretStore keychain(QStringLiteral("zarn-credentials-test"));
    const Credentials credentials = makeCredentials(QStringLiteral("kim"), QStringLiteral("Nowhere-Password-5150"));
    {
        CredentialsStore store(path, keychain);
        QVERIFY(store.open());
        // Any failure will do as the answer, but the state below has to be Unavailable.
        QVERIFY(storeNow(store, credentials) != SecretStatus::Done);
        QCOMPARE(store.secretStoreState(), SecretStoreState::Unavailable);
    }
    // Read after the store has been destroyed, so a write made on its way out would be seen too.
    const QByteArray raw = readAll(path);
    QVERIFY(raw.contains("kim"));
    // Not even the field name is there. The search is case-sensitive, so this looks for the field
    // and the loop below for the password itself.
    QVERIFY(!raw.contains("password"));
    for (const QByteArray& encoded : encodingsOf(credentials.password))
        QVERIFY(!raw.contains(encoded));
}

// Runs on a QCoreApplication, which provides the event loop the answers need and asks for no
// display.
QTEST_GUILESS_MAIN(TestCredentialsStore)
#include "tst_credentials_store.moc"
