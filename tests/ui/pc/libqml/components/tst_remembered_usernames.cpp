// The sign-in form's account choice: which remembered names it offers for a login address, and
// that offering the same names again leaves the combo's row alone.
#include "libqml/components/remembered_usernames.h"
#include "vorn/utils/credentials/credentials_manager.h"

#include <QSignalSpy>
#include <QtTest>

using QML::RememberedUsernames;

namespace {

// The two addresses differ in the host alone, so a name stored for one and offered for the other
// would show that the whole address is not compared.
const QString A = QStringLiteral("https://a.example.com/dm");
const QString B = QStringLiteral("https://b.example.com/dm");

// A remembered account: its login name, the name the form shows and the address it was stored with.
struct Account
{
    QString login;
    QString displayname;
    QString address;
};

// Files the account under the manager's own login type. An account with an empty address is stored
// with an empty dmUrl, which is how the tests make a name that belongs to no address in
// particular.
void remember(Vorn::Utils::Credentials::CredentialsManager& credentials, const Account& account)
{
    Vorn::Utils::Credentials::CredentialsData data;
    data.setUsername(account.login);
    data.setDisplayname(account.displayname);
    data.setDmUrl(account.address);
    Vorn::Utils::Credentials::UserCredentials record;
    record.setCredentials(credentials.loginType(), data);
    credentials.addCredentials(record);
}

} // namespace

// Lets a list of accounts travel through a QVariant as a test data column. It has to stand at
// global scope and ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(QList<Account>)

class TestRememberedUsernames : public QObject
{
    Q_OBJECT

private slots:
    void namesForTheAddress_data();
    void namesForTheAddress();
    void sameNamesKeepTheRows();
    void noCredentialsNoNames();
};

void TestRememberedUsernames::namesForTheAddress_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected");

    // For A, bob matches and ada, stored without an address, is offered everywhere, while cy
    // belongs to B. The result is sorted, so ada comes before bob although bob was stored first.
    const QList<Account> mixed {{"bob@x", "bob", A}, {"ada@x", "ada", QString()}, {"cy@x", "cy", B}};
    QTest::newRow("stored with the address or without one") << mixed << A << QStringList {"ada", "bob"};
    QTest::newRow("another address") << mixed << B << QStringList {"ada", "cy"};
    // With no address to compare, bob and cy drop out and the account stored without one remains.
    QTest::newRow("no address typed") << mixed << QString() << QStringList {"ada"};
    // Two logins share one display name, and the record met first decides its address. So ada is
    // offered for A, and for B the list is empty although ada2@x was stored with B.
    const QList<Account> twice {{"ada1@x", "ada", A}, {"ada2@x", "ada", B}};
    QTest::newRow("a name stored twice counts with its first address") << twice << A << QStringList {"ada"};
    QTest::newRow("not with its second") << twice << B << QStringList();
    // Three accounts give two names: the second bob is dropped, but Bob differs by case and stays.
    // Upper case sorts before lower case.
    const QList<Account> cases {{"b1@x", "bob", QString()}, {"b2@x", "Bob", QString()}, {"b3@x", "bob", QString()}};
    QTest::newRow("sorted by case, each once") << cases << A << QStringList {"Bob", "bob"};
}

void TestRememberedUsernames::namesForTheAddress()
{
    QFETCH(QList<Account>, accounts);
    QFETCH(QString, address);
    QFETCH(QStringList, expected);

    Vorn::Utils::Credentials::CredentialsManager credentials;
    for (const Account& account : qAsConst(accounts))
        remember(credentials, account);
    RememberedUsernames names(&credentials, nullptr);
    names.showFor(address);
    QCOMPARE(names.stringList(), expected);
}

void TestRememberedUsernames::sameNamesKeepTheRows()
{
    Vorn::Utils::Credentials::CredentialsManager credentials;
    remember(credentials, {"ada@x", "ada", QString()});
    remember(credentials, {"bob@x", "bob", A});
    RememberedUsernames names(&credentials, nullptr);
    // The spy is attached after the model is made, so it counts the resets that showFor() causes.
    // A reset makes a view rebuild its rows and lose its current one, hence none is wanted for an
    // unchanged list.
    QSignalSpy reset(&names, &QAbstractItemModel::modelReset);
    names.showFor(A);
    QCOMPARE(reset.count(), 1);
    // Another address with the same names offered.
    remember(credentials, {"cy@x", "cy", B});
    // cy belongs to B, so the list for A is still ada and bob and the count stays at 1.
    names.showFor(A);
    QCOMPARE(reset.count(), 1);
    // Now bob gives way to cy, a real change and a second reset. cy was stored after the model was
    // made, so the names can't be a copy taken at construction.
    names.showFor(B);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(names.stringList(), (QStringList {"ada", "cy"}));
}

void TestRememberedUsernames::noCredentialsNoNames()
{
    // A null manager is allowed and gives an empty list.
    RememberedUsernames names(nullptr, nullptr);
    names.showFor(A);
    QCOMPARE(names.stringList(), QStringList());
}

QTEST_GUILESS_MAIN(TestRememberedUsernames)
#include "tst_remembered_usernames.moc"
