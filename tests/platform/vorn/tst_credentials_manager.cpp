/*
 * Checks the credentials manager against a real file in a temporary directory, with the secrets in
 * an in-memory store that counts reads. A test puts records into the manager, calls save(), and
 * then looks at the manager's own lookups, the raw bytes of the file and the content of the secret
 * store. Calling reopen() stands in for a restart: a new store is put on the same file, while the
 * secrets and the cipher live on. Where the login user's password matters, the login name and the
 * save flag are set before the record is added.
 */
#include "vorn/credentials_store.h"
#include "vorn/in_memory_secret_store.h"
#include "vorn/utils/credentials/credentials_manager.h"

#include "support/random_cipher.h"
#include "support/sim_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::CredentialsManager;
using Vorn::Utils::Credentials::UserCredentials;
namespace Credentials = Vorn::Utils::Credentials;

namespace {

// Counts reads, to see when passwords are fetched.
class CountingSecretStore : public Vorn::InMemorySecretStore
{
public:
    std::optional<QString> read(const QString& key) override
    {
        // Counted before the lookup, so a read that finds nothing counts as well.
        ++reads;
        return InMemorySecretStore::read(key);
    }
    // Public so that a test can set it back to zero between its steps.
    int reads = 0;
};

// A file that cannot be opened gives the same empty result as an empty file. A check that
// something is absent therefore means more next to one that finds something present.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A credentials file with its store over counted secrets, and a manager on it.
class ManagerFixture
{
public:
    // The path is built from dir, so dir has to be declared before it. The first store is opened
    // in the body, when the members it needs exist.
    ManagerFixture()
        : path(dir.filePath(QStringLiteral("credentials.dat")))
        , cipher(randomCipher())
    {
        reopen();
    }

    // As the next start of the program finds it.
    void reopen()
    {
        // The manager lets go of the old store first, because the assignment below destroys it and
        // would leave the manager with a dangling pointer.
        manager.setStore(nullptr);
        store = std::make_unique<Vorn::CredentialsStore>(path, cipher, secrets);
        // On failure QVERIFY leaves only this function: the manager then stays without a store and
        // the calling test runs on.
        QVERIFY(store->open());
        manager.setStore(store.get());
    }

    // The member order matters. Destruction runs backwards: the manager goes before the store it
    // points to, the store before the secrets and the cipher, and the directory is removed last.
    QTemporaryDir dir;
    QString path;
    Zu::Crypto::Blowfish cipher;
    CountingSecretStore secrets;
    std::unique_ptr<Vorn::CredentialsStore> store;
    CredentialsManager manager;
};

// Qt Test runs the private slots in the order of declaration and feeds toFullUri() with the rows
// of toFullUri_data(). Tests that need a manager build their own ManagerFixture, so no state
// passes from one to the next.
class TestCredentialsManager : public QObject
{
    Q_OBJECT

private slots:
    void toFullUri_data();
    void toFullUri();
    void displayNameFallsBackToUserName();
    void addAndFind();
    void listHoldsNoPasswords();
    void savedPasswordGoesOnlyToTheSecretStore();
    void passwordReadOnlyWhenAskedFor();
    void loginUserPasswordKeptOnlyWhenAskedTo();
    void passwordBelongsToItsLoginAddress();
    void revertDropsUnsavedChanges();
    void refusesRecordsWithoutLoginUser();
    void otherTypesStayInMemory();
};

void TestCredentialsManager::toFullUri_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full");

    QTest::newRow("plain") << "alice"
                           << "alice";
    // Blanks and tabs at both ends are cut.
    QTest::newRow("trimmed") << "  alice@example.net \t"
                             << "alice@example.net";
    // Only the part after the @ is lowered: "Alice" keeps its capital, "Example.NET" becomes
    // "example.net".
    QTest::newRow("domain lowered, user kept") << "Alice@Example.NET"
                                               << "Alice@example.net";
    // The split is at the first @, so "a" is the user and "B@C" the domain, which is lowered to
    // "b@c".
    QTest::newRow("second @ is domain") << "a@B@C"
                                        << "a@b@c";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCredentialsManager::toFullUri()
{
    QFETCH(QString, name);
    QFETCH(QString, full);

    // The name is changed in place. The second call gets the result of the first and must leave it
    // alone, so a name that is already normalized can be passed again.
    CredentialsManager::toFullUri(name);
    QCOMPARE(name, full);
    CredentialsManager::toFullUri(name);
    QCOMPARE(name, full);
}

void TestCredentialsManager::displayNameFallsBackToUserName()
{
    CredentialsData data;
    data.setUsername(QStringLiteral("alice@example.net"));
    QCOMPARE(data.getDisplayname(), QStringLiteral("alice@example.net"));
    // A display name that has been set wins over the user name.
    data.setDisplayname(QStringLiteral("Alice"));
    QCOMPARE(data.getDisplayname(), QStringLiteral("Alice"));
}

void TestCredentialsManager::addAndFind()
{
    ManagerFixture fixture;
    CredentialsManager& manager = fixture.manager;
    // A new manager starts with this login type, without any setter being called.
    QCOMPARE(manager.loginType(), Credentials::IVQ);

    manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", "https://a.example"));
    manager.addCredentials(SimFixtures::credentials("bob@example.net", "pw-b", ""));
    // Differs from the first record only in the case of the domain, so it normalizes to the same
    // name and replaces that record with its password.
    manager.addCredentials(SimFixtures::credentials("alice@EXAMPLE.net", "pw-a2", "https://a.example"));

    UserCredentials found;
    // The name asked for is normalized too: the leading blank and the capital E do not prevent the
    // match.
    QVERIFY(manager.getCredentials(Credentials::IVQ, QStringLiteral(" alice@Example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), QStringLiteral("pw-a2"));
    // The user exists, but holds nothing of this type, so the lookup fails.
    QVERIFY(!manager.getCredentials(Credentials::SIP, QStringLiteral("alice@example.net"), found));
    QVERIFY(!manager.getCredentials(Credentials::IVQ, QStringLiteral("carol"), found));
    // Three records were added, but the two for alice count as one.
    QCOMPARE(manager.getCredentials(Credentials::IVQ).size(), 2);
}

void TestCredentialsManager::listHoldsNoPasswords()
{
    ManagerFixture fixture;
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", "https://a.example"));
    // The password is still in memory here, as nothing was saved. The list must leave it out all
    // the same, while user name and address are filled in.
    const QList<UserCredentials> list = fixture.manager.getCredentials(Credentials::IVQ);
    QCOMPARE(list.size(), 1);
    const CredentialsData data = list.first().getCredentials(Credentials::IVQ);
    QCOMPARE(data.getUsername(), QStringLiteral("alice@example.net"));
    QCOMPARE(data.getDmUrl(), QStringLiteral("https://a.example"));
    QVERIFY(data.getPassword().isEmpty());
}

void TestCredentialsManager::savedPasswordGoesOnlyToTheSecretStore()
{
    ManagerFixture fixture;
    // The random part makes it unlikely that the searches below match some other content of the
    // file.
    const QString password = QStringLiteral("Secr3t-%1").arg(QRandomGenerator::global()->generate());
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", password, "https://a.example"));
    // Adding changes memory only. The secret store is first written by save().
    QVERIFY(fixture.secrets.secrets().isEmpty());
    QVERIFY(fixture.manager.save());

    QCOMPARE(fixture.secrets.secrets().value(QStringLiteral("alice@example.net")), password);
    const QByteArray file = fileContent(fixture.path);
    // These two hits show that the file was read and is searchable as plain text, which gives the
    // misses below their meaning.
    QVERIFY(file.contains("alice@example.net"));
    QVERIFY(file.contains("https://a.example"));
    QVERIFY(!file.contains(password.toUtf8()));
    QVERIFY(!file.contains(password.toUtf8().toBase64()));

    // The new store has just the file and the secret store to draw on, so the password found below
    // was not left over in the manager.
    fixture.reopen();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), password);
    QCOMPARE(found.getCredentials(Credentials::IVQ).getDmUrl(), QStringLiteral("https://a.example"));
}

void TestCredentialsManager::passwordReadOnlyWhenAskedFor()
{
    ManagerFixture fixture;
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    fixture.manager.addCredentials(SimFixtures::credentials("bob@example.net", "pw-b", ""));
    QVERIFY(fixture.manager.save());
    // Reads made while adding and saving must not count.
    fixture.secrets.reads = 0;

    fixture.reopen();
    // Listing both accounts after the restart costs no read.
    QCOMPARE(fixture.manager.getCredentials(Credentials::IVQ).size(), 2);
    QCOMPARE(fixture.secrets.reads, 0);
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("bob@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), QStringLiteral("pw-b"));
    // One read for bob and none for alice: a lookup fetches the password of the user asked for,
    // not those of the others.
    QCOMPARE(fixture.secrets.reads, 1);
    // The same lookup again is answered without going back to the secret store.
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("bob@example.net"), found));
    QCOMPARE(fixture.secrets.reads, 1);
}

void TestCredentialsManager::loginUserPasswordKeptOnlyWhenAskedTo()
{
    ManagerFixture fixture;
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    QVERIFY(fixture.manager.save());
    QVERIFY(fixture.secrets.secrets().contains(QStringLiteral("alice@example.net")));

    // The user no longer wants it kept: the earlier secret goes too, in memory and outside.
    fixture.manager.setSavePassword(false);
    // The same password is handed over again, yet with the flag off it must not be kept.
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    QVERIFY(fixture.manager.save());
    QVERIFY(!fixture.secrets.secrets().contains(QStringLiteral("alice@example.net")));
    UserCredentials found;
    // The account itself stays known; its password alone is gone, now and after the restart below.
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QVERIFY(found.getCredentials(Credentials::IVQ).getPassword().isEmpty());
    fixture.reopen();
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QVERIFY(found.getCredentials(Credentials::IVQ).getPassword().isEmpty());
}

void TestCredentialsManager::passwordBelongsToItsLoginAddress()
{
    ManagerFixture fixture;
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-at-a", "https://a.example"));
    QVERIFY(fixture.manager.save());

    // Signing in at another address without keeping the password: the one for A is not left
    // behind to be offered at B.
    fixture.manager.setSavePassword(false);
    // Same user, but a new address and a new password. Neither "pw-at-a" nor "pw-at-b" may remain.
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-at-b", "https://b.example"));
    QVERIFY(fixture.manager.save());
    fixture.reopen();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getDmUrl(), QStringLiteral("https://b.example"));
    QVERIFY(found.getCredentials(Credentials::IVQ).getPassword().isEmpty());
    QVERIFY(fixture.secrets.secrets().isEmpty());

    // Kept at B: stored with B's address, so it is given back only together with it.
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-at-b", "https://b.example"));
    QVERIFY(fixture.manager.save());
    fixture.reopen();
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getDmUrl(), QStringLiteral("https://b.example"));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), QStringLiteral("pw-at-b"));
}

void TestCredentialsManager::revertDropsUnsavedChanges()
{
    ManagerFixture fixture;
    fixture.manager.setSavePassword(true);
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "right", "https://a.example"));
    QVERIFY(fixture.manager.save());

    // One change to a saved record and one new record, neither of them saved, so revert() has both
    // cases to undo.
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "typo", "https://a.example"));
    fixture.manager.addCredentials(SimFixtures::credentials("mallory@example.net", "x", "https://a.example"));
    fixture.manager.revert();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    // The saved password is back in place of "typo".
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), QStringLiteral("right"));
    QVERIFY(!fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("mallory@example.net"), found));
    // The one secret left is alice's: nothing was written for the reverted record.
    QCOMPARE(fixture.secrets.secrets().size(), 1);
}

void TestCredentialsManager::refusesRecordsWithoutLoginUser()
{
    ManagerFixture fixture;
    UserCredentials sipOnly;
    CredentialsData data;
    data.setUsername(QStringLiteral("sip-user"));
    // This record has SIP data but none for the login type, so it has no login user to be filed
    // under. It is refused as a whole and cannot be found as SIP either.
    sipOnly.setCredentials(Credentials::SIP, data);
    fixture.manager.addCredentials(sipOnly);
    // Three blanks are trimmed to an empty name, which counts as no user.
    fixture.manager.addCredentials(SimFixtures::credentials("   ", "pw", ""));
    QVERIFY(fixture.manager.getCredentials(Credentials::SIP).isEmpty());
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ).isEmpty());
}

void TestCredentialsManager::otherTypesStayInMemory()
{
    ManagerFixture fixture;
    UserCredentials credentials = SimFixtures::credentials("alice@example.net", "pw", "");
    CredentialsData ldap;
    ldap.setUsername(QStringLiteral("cn=alice"));
    ldap.setPassword(QStringLiteral("ldap-pw"));
    credentials.setCredentials(Credentials::LDAP, ldap);
    fixture.manager.addCredentials(credentials);
    QVERIFY(fixture.manager.save());
    UserCredentials found;
    // The record is found by its login user, not by the name "cn=alice" inside the LDAP part.
    // Saving has not removed that part from memory.
    QVERIFY(fixture.manager.getCredentials(Credentials::LDAP, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::LDAP).getPassword(), QStringLiteral("ldap-pw"));
    QVERIFY(!fileContent(fixture.path).contains("ldap-pw"));
}

// Needs no display: the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestCredentialsManager)
#include "tst_credentials_manager.moc"
