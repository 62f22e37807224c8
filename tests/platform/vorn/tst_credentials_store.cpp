#include "support/log_capture.h"
#include "vorn/credentials_store.h"
#include "vorn/in_memory_secret_store.h"
#include "vorn/keychain_secret_store.h"

#include "support/random_cipher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Credentials;
using Vorn::CredentialsStore;
using Vorn::InMemorySecretStore;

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

void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Every way the password's characters could appear in the file.
QList<QByteArray> encodingsOf(const QString& password)
{
    const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
    QByteArray utf16be;
    for (int i = 0; i + 1 < utf16.size(); i += 2)
        utf16be.append(utf16.at(i + 1)).append(utf16.at(i));
    return {password.toUtf8(), utf16, utf16be, password.toUtf8().toBase64(), utf16.toBase64()};
}

} // namespace

// A credentials file in a temporary directory with its cipher and an injected secret store.
class CredentialsFixture
{
public:
    CredentialsFixture()
        : path(dir.filePath(QStringLiteral("credentials.dat")))
        , cipher(randomCipher())
    {
    }

    std::unique_ptr<CredentialsStore> open()
    {
        auto store = std::make_unique<CredentialsStore>(path, cipher, secrets);
        return store->open() ? std::move(store) : nullptr;
    }

    QTemporaryDir dir;
    QString path;
    Zu::Crypto::Blowfish cipher;
    InMemorySecretStore secrets;
};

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
    void fallbackWithoutSecretStore();
    void fallbackNeedsTheSameKey();
    void secretStoreGoneAtReadTime();
    void nothingStoredWithoutAnyPlace();
    void fileIsPrivate();
    void corruptFileReadsAsEmpty_data();
    void corruptFileReadsAsEmpty();
    void openChecksThePath_data();
    void openChecksThePath();
    void keychainWithoutSecretServiceFails();
    void keychainFallsBackToCipher();
};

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
    QTest::newRow("non-ASCII") << "jürgen"
                               << "Pässwörd €→𝄞";
    QTest::newRow("no password") << "bob"
                                 << "";
    QTest::newRow("quotes and braces") << "eve\"{}"
                                       << "\"},{\"userName\":\"x\"";
}

void TestCredentialsStore::roundTrip()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);

    CredentialsFixture fixture;
    const Credentials other = makeCredentials(QStringLiteral("other"), QStringLiteral("other password"));
    const Credentials credentials = makeCredentials(userName, password);
    {
        auto store = fixture.open();
        QVERIFY(store);
        QVERIFY(store->store(other));
        QVERIFY(store->store(credentials));
        QCOMPARE(store->credentials(userName), std::optional<Credentials>(credentials));
    }
    auto reopened = fixture.open();
    QVERIFY(reopened);
    QCOMPARE(reopened->userNames(), QStringList({other.userName, userName}));
    QCOMPARE(reopened->credentials(userName), std::optional<Credentials>(credentials));
    QCOMPARE(reopened->credentials(other.userName), std::optional<Credentials>(other));
    QVERIFY(!reopened->credentials(QStringLiteral("nobody")).has_value());
}

void TestCredentialsStore::replacingKeepsOneEntryInOrder()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    QVERIFY(store);
    QVERIFY(store->store(makeCredentials(QStringLiteral("first"), QStringLiteral("one"))));
    QVERIFY(store->store(makeCredentials(QStringLiteral("second"), QStringLiteral("two"))));
    Credentials changed = makeCredentials(QStringLiteral("first"), QStringLiteral("changed"));
    changed.displayName = QStringLiteral("New Name");
    changed.defaultDomain = !changed.defaultDomain;
    QVERIFY(store->store(changed));

    auto reopened = fixture.open();
    QCOMPARE(reopened->userNames(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(reopened->credentials(QStringLiteral("first")), std::optional<Credentials>(changed));
}

void TestCredentialsStore::passwordGoesToSecretStore()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    QVERIFY(store->store(makeCredentials(QStringLiteral("alice"), QStringLiteral("in the keychain"))));
    QCOMPARE(fixture.secrets.secrets().value(QStringLiteral("alice")), QStringLiteral("in the keychain"));

    // Proof that the file does not hold it in any form: the secret store alone brings it back.
    InMemorySecretStore empty;
    CredentialsStore withoutSecret(fixture.path, fixture.cipher, empty);
    QVERIFY(withoutSecret.open());
    QCOMPARE(withoutSecret.credentials(QStringLiteral("alice"))->password, QString());
}

void TestCredentialsStore::emptyPasswordRemovesTheSecret()
{
    CredentialsFixture fixture;
    auto store = fixture.open();
    QVERIFY(store->store(makeCredentials(QStringLiteral("alice"), QStringLiteral("kept for now"))));
    QVERIFY(store->store(makeCredentials(QStringLiteral("alice"), QString())));
    QVERIFY(!fixture.secrets.secrets().contains(QStringLiteral("alice")));
    QCOMPARE(fixture.open()->credentials(QStringLiteral("alice"))->password, QString());
}

void TestCredentialsStore::passwordNeverInFile_data()
{
    QTest::addColumn<bool>("secretStoreAvailable");
    QTest::addColumn<QString>("password");

    const QString ascii = QStringLiteral("Unique-Password-4711-qwertz");
    const QString wide = QStringLiteral("Ünïcødé-Paßwort-€-4712");
    QTest::newRow("secret store, ASCII") << true << ascii;
    QTest::newRow("secret store, non-ASCII") << true << wide;
    QTest::newRow("enciphered, ASCII") << false << ascii;
    QTest::newRow("enciphered, non-ASCII") << false << wide;
}

void TestCredentialsStore::passwordNeverInFile()
{
    QFETCH(bool, secretStoreAvailable);
    QFETCH(QString, password);

    CredentialsFixture fixture;
    fixture.secrets.setAvailable(secretStoreAvailable);
    auto store = fixture.open();
    QVERIFY(store->store(makeCredentials(QStringLiteral("alice"), password)));
    // Stored again, so that a leftover of an earlier write would show too.
    QVERIFY(store->store(makeCredentials(QStringLiteral("alice"), password)));

    const QByteArray raw = readAll(fixture.path);
    QVERIFY(raw.contains("alice"));
    for (const QByteArray& encoded : encodingsOf(password))
        QVERIFY2(!raw.contains(encoded), encoded.constData());
    QCOMPARE(fixture.open()->credentials(QStringLiteral("alice"))->password, password);
}

void TestCredentialsStore::fallbackWithoutSecretStore()
{
    CredentialsFixture fixture;
    fixture.secrets.setAvailable(false);
    const Credentials credentials = makeCredentials(QStringLiteral("carol"), QStringLiteral("enciphered one"));
    QVERIFY(fixture.open()->store(credentials));
    QVERIFY(fixture.secrets.secrets().isEmpty());

    // Readable again whether or not the secret store has come back: the file says where it is.
    QCOMPARE(fixture.open()->credentials(QStringLiteral("carol")), std::optional<Credentials>(credentials));
    fixture.secrets.setAvailable(true);
    QCOMPARE(fixture.open()->credentials(QStringLiteral("carol")), std::optional<Credentials>(credentials));

    // Once it is back, a new store moves the password there.
    QVERIFY(fixture.open()->store(credentials));
    QCOMPARE(fixture.secrets.secrets().value(QStringLiteral("carol")), credentials.password);
    fixture.secrets.setAvailable(false);
    QCOMPARE(fixture.open()->credentials(QStringLiteral("carol"))->password, QString());
}

void TestCredentialsStore::fallbackNeedsTheSameKey()
{
    CredentialsFixture fixture;
    fixture.secrets.setAvailable(false);
    const Credentials credentials = makeCredentials(QStringLiteral("dave"), QStringLiteral("only with my key"));
    QVERIFY(fixture.open()->store(credentials));

    LogCapture capture;
    CredentialsStore otherKey(fixture.path, randomCipher(), fixture.secrets);
    QVERIFY(otherKey.open());
    const std::optional<Credentials> read = otherKey.credentials(QStringLiteral("dave"));
    QVERIFY(read.has_value());
    QCOMPARE(read->password, QString());
    Credentials withoutPassword = credentials;
    withoutPassword.password.clear();
    QCOMPARE(*read, withoutPassword);
    for (const QString& message : capture.messages())
        QVERIFY2(!message.contains(credentials.password), qPrintable(message));
}

void TestCredentialsStore::secretStoreGoneAtReadTime()
{
    CredentialsFixture fixture;
    const Credentials credentials = makeCredentials(QStringLiteral("erin"), QStringLiteral("in the store"));
    QVERIFY(fixture.open()->store(credentials));
    fixture.secrets.setAvailable(false);

    const std::optional<Credentials> read = fixture.open()->credentials(QStringLiteral("erin"));
    QVERIFY(read.has_value());
    QCOMPARE(read->password, QString());
    QCOMPARE(read->displayName, credentials.displayName);
}

void TestCredentialsStore::nothingStoredWithoutAnyPlace()
{
    CredentialsFixture fixture;
    fixture.secrets.setAvailable(false);
    const Zu::Crypto::Blowfish uninitialised;
    CredentialsStore store(fixture.path, uninitialised, fixture.secrets);
    QVERIFY(store.open());
    const QByteArray before = readAll(fixture.path);

    const QString password = QStringLiteral("nowhere-to-go-991");
    QVERIFY(!store.store(makeCredentials(QStringLiteral("frank"), password)));
    QCOMPARE(readAll(fixture.path), before);
    QVERIFY(store.userNames().isEmpty());
    QVERIFY(store.store(makeCredentials(QStringLiteral("frank"), QString())));
    QCOMPARE(store.userNames(), QStringList {QStringLiteral("frank")});
}

void TestCredentialsStore::fileIsPrivate()
{
    CredentialsFixture fixture;
    QVERIFY(fixture.open()->store(makeCredentials(QStringLiteral("gina"), QStringLiteral("pw"))));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(fixture.path) & others, QFileDevice::Permissions());
}

void TestCredentialsStore::corruptFileReadsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("userNames");

    // A real file of two accounts, damaged in different ways.
    CredentialsFixture fixture;
    fixture.secrets.setAvailable(false);
    auto store = fixture.open();
    store->store(makeCredentials(QStringLiteral("hank"), QStringLiteral("pw one")));
    store->store(makeCredentials(QStringLiteral("ivy"), QStringLiteral("pw two")));
    const QByteArray valid = readAll(fixture.path);
    QJsonObject root = QJsonDocument::fromJson(valid).object();
    QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();

    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x37garbage", 11) << QStringList();
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << QStringList();
    QTest::newRow("array instead of object") << QByteArray("[1,2,3]") << QStringList();

    QJsonObject otherVersion = root;
    otherVersion.insert(QStringLiteral("version"), 99);
    QTest::newRow("unknown version") << QJsonDocument(otherVersion).toJson() << QStringList();

    QJsonObject notAList = root;
    notAList.insert(QStringLiteral("accounts"), QStringLiteral("hank"));
    QTest::newRow("accounts not a list") << QJsonDocument(notAList).toJson() << QStringList();

    QJsonArray damaged = accounts;
    QJsonObject nameless = accounts.at(0).toObject();
    nameless.insert(QStringLiteral("userName"), 42);
    damaged.replace(0, nameless);
    damaged.append(QStringLiteral("not an account"));
    damaged.append(accounts.at(1)); // the same user twice is kept once
    QJsonObject partly = root;
    partly.insert(QStringLiteral("accounts"), damaged);
    QTest::newRow("damaged entries") << QJsonDocument(partly).toJson() << QStringList {QStringLiteral("ivy")};

    QJsonObject badCipher = accounts.at(0).toObject();
    badCipher.insert(QStringLiteral("cipher"), QStringLiteral("!!not base64, not a ciphertext!!"));
    QJsonObject withBadCipher = root;
    withBadCipher.insert(QStringLiteral("accounts"), QJsonArray {badCipher});
    QTest::newRow("undecipherable password")
        << QJsonDocument(withBadCipher).toJson() << QStringList {QStringLiteral("hank")};
}

void TestCredentialsStore::corruptFileReadsAsEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, userNames);

    CredentialsFixture fixture;
    writeAll(fixture.path, content);
    auto store = fixture.open();
    QVERIFY(store);
    QCOMPARE(store->userNames(), userNames);
    for (const QString& userName : userNames)
        QCOMPARE(store->credentials(userName)->password, QString());

    // The next store writes a sound file again.
    const Credentials credentials = makeCredentials(QStringLiteral("jack"), QStringLiteral("fresh"));
    QVERIFY(store->store(credentials));
    auto reopened = fixture.open();
    QCOMPARE(reopened->userNames(), userNames + QStringList {QStringLiteral("jack")});
    QCOMPARE(reopened->credentials(QStringLiteral("jack")), std::optional<Credentials>(credentials));
}

void TestCredentialsStore::openChecksThePath_data()
{
    QTest::addColumn<QString>("relativePath"); // inside a temporary directory; "" for an empty path
    QTest::addColumn<bool>("opens");

    QTest::newRow("new file") << "credentials.dat" << true;
    QTest::newRow("new file in new directories") << "a/b/credentials.dat" << true;
    QTest::newRow("empty path") << "" << false;
    QTest::newRow("a directory") << "directory" << false;
    QTest::newRow("below a file") << "file/credentials.dat" << false;
}

void TestCredentialsStore::openChecksThePath()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, opens);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("directory")));
    writeAll(dir.filePath(QStringLiteral("file")), "x");
    const QString path = relativePath.isEmpty() ? QString() : dir.filePath(relativePath);

    InMemorySecretStore secrets;
    CredentialsStore store(path, randomCipher(), secrets);
    QCOMPARE(store.open(), opens);
    if (opens) {
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(store.userNames().isEmpty());
    }
}

void TestCredentialsStore::keychainWithoutSecretServiceFails()
{
    Vorn::KeychainSecretStore keychain(QStringLiteral("zarn-credentials-test"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!keychain.write(QStringLiteral("alice"), QStringLiteral("never stored")));
    QVERIFY(!keychain.read(QStringLiteral("alice")).has_value());
    QVERIFY(!keychain.remove(QStringLiteral("alice")));
    QVERIFY2(timer.elapsed() < 20000, "an unreachable secret service must fail, not hang");
}

void TestCredentialsStore::keychainFallsBackToCipher()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("credentials.dat"));
    const Zu::Crypto::Blowfish cipher = randomCipher();
    Vorn::KeychainSecretStore keychain(QStringLiteral("zarn-credentials-test"));
    const Credentials credentials = makeCredentials(QStringLiteral("kim"), QStringLiteral("Fallback-Password-5150"));
    {
        CredentialsStore store(path, cipher, keychain);
        QVERIFY(store.open());
        QVERIFY(store.store(credentials));
    }
    const QByteArray raw = readAll(path);
    for (const QByteArray& encoded : encodingsOf(credentials.password))
        QVERIFY(!raw.contains(encoded));
    CredentialsStore reopened(path, cipher, keychain);
    QVERIFY(reopened.open());
    QCOMPARE(reopened.credentials(QStringLiteral("kim")), std::optional<Credentials>(credentials));
}

QTEST_GUILESS_MAIN(TestCredentialsStore)
#include "tst_credentials_store.moc"
