/*
 * Tests the credentials manager together with its file store and an in-memory secret store. User
 * names and login addresses go to the file, while passwords and named secrets go only to the
 * secret store and are fetched from it on demand. ManagerFixture ties the three together: changes
 * made on the manager reach the outside through save(), and reopen() replaces the file store to
 * imitate the next start of the program. Saves and fetches are answered later from the event loop,
 * so the tests wait for each answer before they look at the result. The secret store can be made
 * unavailable, refusing or slow to show what the manager then keeps and reports.
 */
#include "support/in_memory_secret_store.h"
#include "vorn/credentials_store.h"
#include "vorn/utils/credentials/credentials_manager.h"

#include "support/sim_fixtures.h"

#include <QFile>
#include <QSignalSpy>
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
    // Counts the call and passes it on unchanged, so the stored secrets and the timing of answers
    // stay those of the base class.
    void read(const QString& key, QObject* context, Vorn::SecretCallback done) override
    {
        ++reads;
        InMemorySecretStore::read(key, context, std::move(done));
    }
    int reads = 0;
};

// A file that cannot be opened counts as empty, so a check that some text is absent also holds
// when there is no file yet.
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
    ManagerFixture()
        : path(dir.filePath(QStringLiteral("credentials.dat")))
    {
        reopen();
    }

    // As the next start of the program finds it, once the secret store has been asked.
    void reopen()
    {
        // The manager is given a plain pointer to the store, so it has to let go before the
        // assignment below destroys the old one. The secrets object stays the same throughout,
        // which is how secrets outlive a reopening.
        manager.setStore(nullptr);
        store = std::make_unique<Vorn::CredentialsStore>(path, secrets);
        QVERIFY(store->open());
        manager.setStore(store.get());
        // Attaching a store makes the manager query the secret store. Waiting here keeps that
        // answer from arriving in the middle of a test and changing the state or the counts it
        // checks.
        QTRY_VERIFY(secrets.pendingCalls() == 0);
    }

    // Saves and waits until the secret store has answered; what saved() said.
    bool save()
    {
        QSignalSpy saved(&manager, &CredentialsManager::saved);
        if (!manager.save())
            return false;
        // wait() returns true only for a signal that arrives while it runs, so an answer given
        // inside save() itself would not do.
        if (!saved.wait(5000) || saved.count() != 1)
            return false;
        return saved.at(0).at(0).toBool();
    }

    // The stored password, as fetchPassword gives it.
    QString password(const QString& user)
    {
        QObject context;
        bool arrived = false;
        QString password;
        manager.fetchPassword(user, &context, [&](const QString& fetched) {
            arrived = true;
            password = fetched;
        });
        // An answer that is already there right after the call is an error too: callers may depend
        // on the callback never running inside fetchPassword.
        if (arrived || !QTest::qWaitFor([&] { return arrived; }))
            qFatal("fetchPassword did not answer once from the event loop");
        return password;
    }

    // The order of the members matters. The path is built from the directory, the store works on
    // the path and the secrets, and the manager points to the store; destruction runs backwards,
    // so the manager goes first and the directory last.
    QTemporaryDir dir;
    QString path;
    CountingSecretStore secrets;
    std::unique_ptr<Vorn::CredentialsStore> store;
    CredentialsManager manager;
};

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
    void secretStoreState_data();
    void secretStoreState();
    void passwordNotKeptWithoutSecretStore_data();
    void passwordNotKeptWithoutSecretStore();
    void fetchAnswersOnlyWhileTheCallerLives();
    void availableTypesFollowTheConfiguration_data();
    void availableTypesFollowTheConfiguration();
    void secretsGoOnlyToTheSecretStore();
    void secretNotKeptWithoutSecretStore();
};

// The state is used as a column type in the test data, and for that Qt's meta type system has to
// know it.
Q_DECLARE_METATYPE(Vorn::SecretStoreState)

void TestCredentialsManager::toFullUri_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full");

    QTest::newRow("plain") << "alice"
                           << "alice";
    QTest::newRow("trimmed") << "  alice@example.net \t"
                             << "alice@example.net";
    QTest::newRow("domain lowered, user kept") << "Alice@Example.NET"
                                               << "Alice@example.net";
    // The user part ends at the first @; everything after it is lowered, a further @ included.
    QTest::newRow("second @ is domain") << "a@B@C"
                                        << "a@b@c";
    QTest::newRow("empty") << ""
                           << "";
}

// The name is changed in place. The second call must change nothing, so a name that is already in
// full form can be passed through again without harm.
void TestCredentialsManager::toFullUri()
{
    QFETCH(QString, name);
    QFETCH(QString, full);

    CredentialsManager::toFullUri(name);
    QCOMPARE(name, full);
    CredentialsManager::toFullUri(name);
    QCOMPARE(name, full);
}

// The display name is not copied from the user name: once one is set, it takes precedence.
void TestCredentialsManager::displayNameFallsBackToUserName()
{
    CredentialsData data;
    data.setUsername(QStringLiteral("alice@example.net"));
    QCOMPARE(data.getDisplayname(), QStringLiteral("alice@example.net"));
    data.setDisplayname(QStringLiteral("Alice"));
    QCOMPARE(data.getDisplayname(), QStringLiteral("Alice"));
}

void TestCredentialsManager::addAndFind()
{
    ManagerFixture fixture;
    CredentialsManager& manager = fixture.manager;
    QCOMPARE(manager.loginType(), Credentials::IVQ);

    manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", "https://a.example"));
    manager.addCredentials(SimFixtures::credentials("bob@example.net", "pw-b", ""));
    // Differs from the first record only in the case of the domain, so it replaces that one: three
    // additions leave two users, and alice has the password pw-a2.
    manager.addCredentials(SimFixtures::credentials("alice@EXAMPLE.net", "pw-a2", "https://a.example"));

    UserCredentials found;
    // The lookup brings the name into its full form as well; the leading blank and the capital E
    // do not matter.
    QVERIFY(manager.getCredentials(Credentials::IVQ, QStringLiteral(" alice@Example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), QStringLiteral("pw-a2"));
    // The name alone is not enough: alice is known, but has no data of this type.
    QVERIFY(!manager.getCredentials(Credentials::SIP, QStringLiteral("alice@example.net"), found));
    QVERIFY(!manager.getCredentials(Credentials::IVQ, QStringLiteral("carol"), found));
    QCOMPARE(manager.getCredentials(Credentials::IVQ).size(), 2);
}

// The list leaves passwords out even when they are in memory, unlike the lookup of a single user,
// which includes one that is held.
void TestCredentialsManager::listHoldsNoPasswords()
{
    ManagerFixture fixture;
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", "https://a.example"));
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
    // A new password for each run, so finding it in the file could not be explained by other fixed
    // content.
    const QString password = QStringLiteral("Secr3t-%1").arg(QRandomGenerator::global()->generate());
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", password, "https://a.example"));
    // Adding changes only the manager's memory; the secret store receives the password with the
    // save.
    QVERIFY(fixture.secrets.secrets().isEmpty());
    QVERIFY(fixture.save());

    QCOMPARE(fixture.secrets.secrets().value(QStringLiteral("alice@example.net")), password);
    const QByteArray file = fileContent(fixture.path);
    QVERIFY(file.contains("alice@example.net"));
    QVERIFY(file.contains("https://a.example"));
    QVERIFY(!file.contains(password.toUtf8()));
    // Looks for the encoded form too, since a password written as Base64 would slip past the plain
    // search.
    QVERIFY(!file.contains(password.toUtf8().toBase64()));

    fixture.reopen();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getDmUrl(), QStringLiteral("https://a.example"));
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), password);
    // Once fetched it is held in memory.
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getPassword(), password);
}

// Neither user is the login user here and setSavePassword is not called, yet both passwords are
// kept: that setting governs only the login user. After reopening, listing and looking up must
// cost no read at all.
void TestCredentialsManager::passwordReadOnlyWhenAskedFor()
{
    ManagerFixture fixture;
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    fixture.manager.addCredentials(SimFixtures::credentials("bob@example.net", "pw-b", ""));
    QVERIFY(fixture.save());

    fixture.reopen();
    // Reset after reopening, so that only the reads caused by the lines below are counted.
    fixture.secrets.reads = 0;
    QCOMPARE(fixture.manager.getCredentials(Credentials::IVQ).size(), 2);
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("bob@example.net"), found));
    QVERIFY(found.getCredentials(Credentials::IVQ).getPassword().isEmpty());
    QCOMPARE(fixture.secrets.reads, 0);
    QCOMPARE(fixture.password(QStringLiteral("bob@example.net")), QStringLiteral("pw-b"));
    QCOMPARE(fixture.secrets.reads, 1);
    QCOMPARE(fixture.password(QStringLiteral("bob@example.net")), QStringLiteral("pw-b"));
    // Still one: the second fetch is answered from the memory filled by the first.
    QCOMPARE(fixture.secrets.reads, 1);
}

// First keeps the login user's password, then saves the same user with keeping switched off. The
// second save must delete what the first one stored, not just refrain from storing again.
void TestCredentialsManager::loginUserPasswordKeptOnlyWhenAskedTo()
{
    ManagerFixture fixture;
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    QVERIFY(fixture.save());
    QVERIFY(fixture.secrets.secrets().contains(QStringLiteral("alice@example.net")));

    // The user no longer wants it kept: the earlier secret goes too, in memory and outside.
    fixture.manager.setSavePassword(false);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    QVERIFY(fixture.save());
    QVERIFY(!fixture.secrets.secrets().contains(QStringLiteral("alice@example.net")));
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QVERIFY(found.getCredentials(Credentials::IVQ).getPassword().isEmpty());
    // The password was handed over again just before the save, yet it is gone even in this run and
    // not only after reopening.
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QString());
    fixture.reopen();
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QString());
}

// Moves one user from address A to address B. The user name, and with it the key, stays the same,
// so a password left over from A would otherwise be found for B.
void TestCredentialsManager::passwordBelongsToItsLoginAddress()
{
    ManagerFixture fixture;
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-at-a", "https://a.example"));
    QVERIFY(fixture.save());

    // Signing in at another address without keeping the password: the one for A is not left
    // behind to be offered at B.
    fixture.manager.setSavePassword(false);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-at-b", "https://b.example"));
    QVERIFY(fixture.save());
    fixture.reopen();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getDmUrl(), QStringLiteral("https://b.example"));
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QString());
    QVERIFY(fixture.secrets.secrets().isEmpty());

    // Kept at B: stored with B's address, so it is given back only together with it.
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-at-b", "https://b.example"));
    QVERIFY(fixture.save());
    fixture.reopen();
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::IVQ).getDmUrl(), QStringLiteral("https://b.example"));
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QStringLiteral("pw-at-b"));
}

// After a save, a changed password and a new user are added and then dropped. The state of the
// last save must come back: the old password for alice, no mallory, and one secret outside.
void TestCredentialsManager::revertDropsUnsavedChanges()
{
    ManagerFixture fixture;
    fixture.manager.setSavePassword(true);
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "right", "https://a.example"));
    QVERIFY(fixture.save());

    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "typo", "https://a.example"));
    fixture.manager.addCredentials(SimFixtures::credentials("mallory@example.net", "x", "https://a.example"));
    fixture.manager.revert();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QStringLiteral("right"));
    QVERIFY(!fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("mallory@example.net"), found));
    QCOMPARE(fixture.secrets.secrets().size(), 1);
}

// A record is filed under the name of its login user, so one that has only SIP data is dropped
// whole. A name made of blanks is empty after trimming and is refused likewise.
void TestCredentialsManager::refusesRecordsWithoutLoginUser()
{
    ManagerFixture fixture;
    UserCredentials sipOnly;
    CredentialsData data;
    data.setUsername(QStringLiteral("sip-user"));
    sipOnly.setCredentials(Credentials::SIP, data);
    fixture.manager.addCredentials(sipOnly);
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
    QVERIFY(fixture.save());
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::LDAP, QStringLiteral("alice@example.net"), found));
    QCOMPARE(found.getCredentials(Credentials::LDAP).getPassword(), QStringLiteral("ldap-pw"));
    QVERIFY(!fileContent(fixture.path).contains("ldap-pw"));
}

// The service being absent and the service refusing are separate states, though passwords can be
// kept in neither.
void TestCredentialsManager::secretStoreState_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<Vorn::SecretStoreState>("expected");
    QTest::addColumn<bool>("canKeep");

    QTest::newRow("works") << true << false << Vorn::SecretStoreState::Works << true;
    QTest::newRow("no secret service") << false << false << Vorn::SecretStoreState::Unavailable << false;
    QTest::newRow("refused") << true << true << Vorn::SecretStoreState::Refused << false;
}

// The manager asks as soon as it has a store, and follows every later answer.
void TestCredentialsManager::secretStoreState()
{
    QFETCH(bool, available);
    QFETCH(bool, refused);
    QFETCH(Vorn::SecretStoreState, expected);
    QFETCH(bool, canKeep);

    ManagerFixture fixture;
    QCOMPARE(fixture.manager.secretStoreState(), Vorn::SecretStoreState::Works);
    fixture.secrets.setAvailable(available);
    fixture.secrets.setRefused(refused);
    QSignalSpy changed(&fixture.manager, &CredentialsManager::secretStoreStateChanged);
    // The fixture was built while the store still worked, so the new conditions show only when the
    // manager is given a store again.
    fixture.reopen();
    QTRY_COMPARE(fixture.manager.secretStoreState(), expected);
    QCOMPARE(fixture.manager.canKeepPasswords(), canKeep);

    // Back again: the next answer shows it.
    fixture.secrets.setAvailable(true);
    fixture.secrets.setRefused(false);
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw", ""));
    // The save itself brings the new answer; the state recovers without another reopening.
    QVERIFY(fixture.save());
    QCOMPARE(fixture.manager.secretStoreState(), Vorn::SecretStoreState::Works);
    QVERIFY(fixture.manager.canKeepPasswords());
    // In the rows that fail, at least three changes must have been reported by now; in the working
    // row one is enough.
    QVERIFY(changed.count() >= (canKeep ? 1 : 3));

    CredentialsManager withoutStore;
    // With no store there has been no answer yet, and an unknown state does not count as being
    // unable to keep passwords.
    QCOMPARE(withoutStore.secretStoreState(), Vorn::SecretStoreState::Unknown);
    QVERIFY(withoutStore.canKeepPasswords());
}

void TestCredentialsManager::passwordNotKeptWithoutSecretStore_data()
{
    QTest::addColumn<bool>("refused");

    QTest::newRow("no secret service") << false;
    QTest::newRow("refused") << true;
}

void TestCredentialsManager::passwordNotKeptWithoutSecretStore()
{
    QFETCH(bool, refused);

    ManagerFixture fixture;
    // One column sets both switches: for false the service is absent, for true it is there but
    // refuses, since a service has to be reachable to refuse.
    fixture.secrets.setAvailable(refused);
    fixture.secrets.setRefused(refused);
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(
        SimFixtures::credentials("alice@example.net", "Kept-Nowhere-77", "https://a.example"));
    // Only the password is lost. The user is still found after the reopening below, so the record
    // was written although the save reported false.
    QCOMPARE(fixture.save(), false);

    // Neither later in this run nor at the next start, and not in the file in any form.
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QString());
    QVERIFY(!fileContent(fixture.path).contains("Kept-Nowhere-77"));
    QVERIFY(!fileContent(fixture.path).contains(QByteArray("Kept-Nowhere-77").toBase64()));
    fixture.secrets.setAvailable(true);
    fixture.secrets.setRefused(false);
    // The secret store works again at this point. The password must still be missing, which shows
    // that it was not put aside to be stored later.
    fixture.reopen();
    UserCredentials found;
    QVERIFY(fixture.manager.getCredentials(Credentials::IVQ, QStringLiteral("alice@example.net"), found));
    QCOMPARE(fixture.password(QStringLiteral("alice@example.net")), QString());
}

void TestCredentialsManager::fetchAnswersOnlyWhileTheCallerLives()
{
    ManagerFixture fixture;
    fixture.manager.setLoginUsername(QStringLiteral("alice@example.net"));
    fixture.manager.setSavePassword(true);
    fixture.manager.addCredentials(SimFixtures::credentials("alice@example.net", "pw-a", ""));
    QVERIFY(fixture.save());
    fixture.reopen();

    // Holds the answers back, so that both fetches are still open when one of the callers is
    // deleted.
    fixture.secrets.hold();
    auto* gone = new QObject;
    QObject staying;
    int goneAnswers = 0;
    QStringList answers;
    fixture.manager.fetchPassword(QStringLiteral("alice@example.net"), gone, [&](const QString&) { ++goneAnswers; });
    fixture.manager.fetchPassword(
        QStringLiteral("alice@example.net"), &staying, [&](const QString& password) { answers << password; });
    QVERIFY(fixture.manager.hasPendingCalls());
    delete gone;
    // Lets the event loop run for a moment, to show that the surviving caller gets nothing before
    // the release.
    QTest::qWait(20);
    QVERIFY(answers.isEmpty());

    fixture.secrets.release();
    // Waiting for the manager to have no open call covers both fetches, so the count for the
    // deleted caller is final when it is compared.
    QTRY_VERIFY(!fixture.manager.hasPendingCalls());
    QCOMPARE(answers, QStringList {"pw-a"});
    QCOMPARE(goneAnswers, 0);
}

using TypeList = QList<Credentials::Type>;
using ConfigValues = QMap<int, QString>;

// Each row gives configuration values by number and the types that must follow from them. The
// login type is in every row, and a value takes effect only if it is "true"; the directory needs
// both 181 switched on and an address in 182, where a blank counts as none.
void TestCredentialsManager::availableTypesFollowTheConfiguration_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<TypeList>("types");

    const QString ldap = QStringLiteral("ldap://127.0.0.1:389/dc=zarn");
    QTest::newRow("nothing but the login") << ConfigValues {} << TypeList {Credentials::IVQ};
    QTest::newRow("calls") << ConfigValues {{85, "true"}} << TypeList {Credentials::SIP, Credentials::IVQ};
    QTest::newRow("video calls only") << ConfigValues {{100, "true"}} << TypeList {Credentials::SIP, Credentials::IVQ};
    QTest::newRow("chat") << ConfigValues {{361, "true"}} << TypeList {Credentials::XMPP, Credentials::IVQ};
    QTest::newRow("directory without an address")
        << ConfigValues {{181, "true"}, {182, " "}} << TypeList {Credentials::IVQ};
    QTest::newRow("directory switched off")
        << ConfigValues {{181, "false"}, {182, ldap}} << TypeList {Credentials::IVQ};
    // The expected order is fixed and does not follow the numbers: 361 brings the second type,
    // while 181 and 182 bring the fourth.
    QTest::newRow("everything in order") << ConfigValues {{295, "true"}, {182, ldap}, {181, "true"}, {361, "true"},
        {85, "true"}}
                                         << TypeList {Credentials::SIP, Credentials::XMPP, Credentials::IVQ,
                                                Credentials::LDAP, Credentials::WebCollab};
}

void TestCredentialsManager::availableTypesFollowTheConfiguration()
{
    QFETCH(ConfigValues, values);
    QFETCH(TypeList, types);
    CredentialsManager manager;
    // Without a configuration the login type is still offered.
    QCOMPARE(manager.availableTypes(), TypeList {Credentials::IVQ});
    const auto config = SimFixtures::config(QStringLiteral("A"), values);
    manager.setConfiguration(config.get());
    QCOMPARE(manager.availableTypes(), types);
}

// Secrets are stored under keys that begin with a blank. A full user name is trimmed and cannot
// begin with one, so such a key never coincides with the key of a user's password.
void TestCredentialsManager::secretsGoOnlyToTheSecretStore()
{
    ManagerFixture fixture;
    const QString pin = QStringLiteral("80417713");
    bool kept = false;
    QObject context;
    fixture.manager.storeSecret(
        QStringLiteral("alice@Example.NET "), QStringLiteral("hostPin"), pin, &context, [&](bool ok) { kept = ok; });
    QTRY_VERIFY(kept);
    QVERIFY(!fixture.manager.hasPendingCalls());
    QVERIFY(fixture.secrets.secrets().values().contains(pin));
    // No user is named after it, and the file never hears of it.
    for (const QString& key : fixture.secrets.secrets().keys())
        QVERIFY2(key.startsWith(QLatin1Char(' ')), qPrintable(key));
    QVERIFY(!fileContent(fixture.path).contains(pin.toUtf8()));
    // Storing a secret must not create a user record as a side effect.
    QVERIFY(fixture.store->userNames().isEmpty());

    // The next start finds it under the user's full name, and only there.
    fixture.reopen();
    // Starts from a text that no stored secret has, because an empty string is a valid answer: it
    // means that nothing is stored under this user and name.
    auto fetch = [&](const QString& user, const QString& name) {
        QString found = QStringLiteral("no answer");
        fixture.manager.fetchSecret(user, name, &context, [&](const QString& secret) { found = secret; });
        if (!QTest::qWaitFor([&] { return found != QLatin1String("no answer"); }))
            qFatal("fetchSecret did not answer");
        return found;
    };
    QCOMPARE(fetch(QStringLiteral("alice@example.net"), QStringLiteral("hostPin")), pin);
    QCOMPARE(fetch(QStringLiteral("alice@example.net"), QStringLiteral("pin2")), QString());
    QCOMPARE(fetch(QStringLiteral("bob@example.net"), QStringLiteral("hostPin")), QString());

    // An empty secret removes it.
    kept = false;
    fixture.manager.storeSecret(QStringLiteral("alice@example.net"), QStringLiteral("hostPin"), QString(), &context,
        [&](bool ok) { kept = ok; });
    // A removal is confirmed with true as well; the flag was reset before the call so that the
    // earlier answer is not mistaken for this one.
    QTRY_VERIFY(kept);
    QVERIFY(fixture.secrets.secrets().isEmpty());
}

// A failed attempt must still be answered, exactly once and with false. That holds for a secret
// store that is unavailable as well as for a manager without any store.
void TestCredentialsManager::secretNotKeptWithoutSecretStore()
{
    ManagerFixture fixture;
    fixture.secrets.setAvailable(false);
    QObject context;
    int answers = 0;
    bool kept = true;
    fixture.manager.storeSecret(QStringLiteral("alice@example.net"), QStringLiteral("hostPin"),
        QStringLiteral("80417713"), &context, [&](bool ok) {
            ++answers;
            kept = ok;
        });
    QTRY_COMPARE(answers, 1);
    QVERIFY(!kept);
    QVERIFY(!fileContent(fixture.path).contains("80417713"));

    CredentialsManager withoutStore;
    kept = true;
    withoutStore.storeSecret(QStringLiteral("alice@example.net"), QStringLiteral("hostPin"), QStringLiteral("80417713"),
        &context, [&](bool ok) {
            ++answers;
            kept = ok;
        });
    // Still one right after the call: even when there is no store to ask, the answer comes from
    // the event loop and not from inside storeSecret.
    QCOMPARE(answers, 1);
    QTRY_COMPARE(answers, 2);
    QVERIFY(!kept);
}

QTEST_GUILESS_MAIN(TestCredentialsManager)
#include "tst_credentials_manager.moc"
