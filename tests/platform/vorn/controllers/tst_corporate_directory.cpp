// The corporate directory on the client's side, over a stand-in back end: what a session makes of
// the configuration, and what the back end's answers, refusals and the user's credentials become
// for the windows. The LDAP back end itself is tested against a private slapd (tests/platform/vorn/ldap).
#include "support/sim_session.h"
#include "vorn/backend/directory/directory_search.h"
#include "vorn/controllers/search/ldap_contact_search.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Controllers::Search::ContactSearch;
using Vorn::Controllers::Search::ContactSearchData;
using Vorn::Controllers::Search::ContactSearchResult;
using Vorn::Controllers::Search::LdapContactSearch;

using ConfigValues = QMap<int, QString>;

namespace {

const QString User = QStringLiteral("x@example.net");
// The base after the port is part of the address: the whole QUrl is compared with what the factory
// was given, so a session that trimmed the path would fail.
const QString Server = QStringLiteral("ldap://directory.zarn.example:3890/dc=zarn,dc=example");

// Keeps what the client asked; the test answers for the server.
class StandInDirectory : public Vorn::Backend::DirectorySearch
{
public:
    using DirectorySearch::DirectorySearch;
    // Keeps just the latest pair, so credentials taken away later show up as two empty strings.
    void setCredentials(const QString& name, const QString& password) override { credentials = {name, password}; }
    void setTimeLimit(int seconds) override { timeLimit = seconds; }
    void search(const QString& term, int maxResults) override { searches.append({term, maxResults}); }
    void cancel() override { ++cancels; }

    QPair<QString, QString> credentials;
    // Starts at 0, so a limit found right after a LdapContactSearch is built must have come from
    // its constructor.
    int timeLimit = 0;
    // Calls are appended, so comparing the whole list also catches a search that is sent twice.
    QList<QPair<QString, int>> searches;
    int cancels = 0;
};

} // namespace

// QtTest runs each private slot as a test and takes the rows of a test from the slot of the same
// name ending in _data.
class TestCorporateDirectory : public QObject
{
    Q_OBJECT
private slots:
    void sessionMakesTheConfiguredDirectory_data();
    void sessionMakesTheConfiguredDirectory();
    void answerBecomesResultsOfTheSearch();
    void failureSaysWhyUntilTheNextSearch();
    void cancelledSearchStopsTheBackEnd();
    void credentialsReachTheBackEnd();
    void refusedThenAcceptedCredentialsAreToldOnce();
};

void TestCorporateDirectory::sessionMakesTheConfiguredDirectory_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<bool>("maker");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("authenticationRequired");
    // In these rows a directory comes about only with 181 set to "true" and an address in 182, and
    // the later rows take one of them away. Adding 183 as "true" changes nothing but
    // getAuthenticationRequired().
    const ConfigValues both {{181, "true"}, {182, Server}};
    ConfigValues withAuthentication = both;
    withAuthentication.insert(183, "true");
    QTest::newRow("named and switched on") << both << true << true << false;
    QTest::newRow("credentials required") << withAuthentication << true << true << true;
    QTest::newRow("switched off") << ConfigValues {{181, "false"}, {182, Server}} << true << false << false;
    QTest::newRow("no server") << ConfigValues {{181, "true"}} << true << false << false;
    // The settings are complete here, but corporateDirectory stays unset, so the session has
    // nothing to build the back end with and must return null.
    QTest::newRow("no back end") << both << false << false << false;
}

void TestCorporateDirectory::sessionMakesTheConfiguredDirectory()
{
    // The alias matters to the macro: the comma in QMap<int, QString> would split its arguments.
    QFETCH(ConfigValues, values);
    QFETCH(bool, maker);
    QFETCH(bool, made);
    QFETCH(bool, authenticationRequired);
    SimSession sim;
    sim.load(SimFixtures::oneAccount("\"displayName\": \"X\""));
    sim.config = SimFixtures::config(QStringLiteral("A"), values);
    QList<QUrl> asked;
    if (maker) {
        // The factory notes each address it is asked for and passes on the parent, which the
        // findChild() check below depends on.
        sim.corporateDirectory = [&asked](const QUrl& url, QObject* parent) {
            asked.append(url);
            return new StandInDirectory(parent);
        };
    }
    sim.signIn(User, QStringLiteral("p"));
    LdapContactSearch* directory = sim.session->getLdapContactSearch();
    QCOMPARE(bool(directory), made);
    // One call when a directory is made and none otherwise: a directory that is switched off must
    // not be built and then dropped.
    QCOMPARE(asked, made ? QList<QUrl> {QUrl(Server)} : QList<QUrl> {});
    if (directory) {
        QCOMPARE(directory->getAuthenticationRequired(), authenticationRequired);
        QVERIFY(directory->findChild<StandInDirectory*>());
    }
}

void TestCorporateDirectory::answerBecomesResultsOfTheSearch()
{
    // Created without a parent and not deleted here: the LdapContactSearch adopts it, as the
    // parent check shows, and destroys it with itself.
    auto* backEnd = new StandInDirectory;
    LdapContactSearch directory(backEnd, false, nullptr);
    QCOMPARE(backEnd->parent(), &directory);
    // The default limit reaches the back end on construction, before anyone calls setTimeLimit().
    QCOMPARE(backEnd->timeLimit, 20);
    QSignalSpy results(&directory, &ContactSearch::searchContactsResults);
    // The 5 must arrive at the back end as maxResults, and the 9 must come back as the second
    // argument of searchContactsResults. The asterisk is passed on as typed.
    directory.startSearch(ContactSearchData(QStringLiteral("Ad*"), 0xFFFFFFFF, 5), 9);
    QVERIFY(directory.isSearching());
    QCOMPARE(backEnd->searches, (QList<QPair<QString, int>> {{"Ad*", 5}}));

    emit backEnd->answered({{{"displayName", "Ada Lovelace"}, {"phone", "+49 30 1"}, {"mail", "ada@zarn.example"}},
        {{"displayName", "Adam Smith"}}});
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(1).value<quint32>(), 9u);
    const auto found = results.first().at(0).value<QList<ContactSearchResult>>();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).displayName(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(found.at(0).phone(), QStringLiteral("+49 30 1"));
    // Attributes without a place of their own in the result are kept under their own key;
    // displayName and phone must not be repeated here.
    QCOMPARE(found.at(0).additionalData(), (QVariantMap {{"mail", "ada@zarn.example"}}));
    QCOMPARE(found.at(1).displayName(), QStringLiteral("Adam Smith"));
    QVERIFY(!directory.isSearching());
    QVERIFY(directory.errorText().isEmpty());
}

void TestCorporateDirectory::failureSaysWhyUntilTheNextSearch()
{
    auto* backEnd = new StandInDirectory;
    LdapContactSearch directory(backEnd, false, nullptr);
    // A limit set later replaces the 20 seconds of the constructor in the back end too.
    directory.setTimeLimit(3);
    QCOMPARE(backEnd->timeLimit, 3);
    QCOMPARE(directory.timeLimit(), 3);
    QSignalSpy failed(&directory, &LdapContactSearch::searchFailed);
    QSignalSpy results(&directory, &ContactSearch::searchContactsResults);
    directory.startSearch(ContactSearchData(QStringLiteral("x")), 1);
    emit backEnd->failed(QStringLiteral("The corporate directory did not answer in time."));
    QCOMPARE(failed.count(), 1);
    // A failure must not look like a search that found nothing, so no empty result list is sent.
    QCOMPARE(results.count(), 0);
    QVERIFY(!directory.isSearching());
    QCOMPARE(directory.errorText(), QStringLiteral("The corporate directory did not answer in time."));

    directory.startSearch(ContactSearchData(QStringLiteral("y")), 2);
    // The old reason goes as soon as the new search starts, before any answer to it.
    QVERIFY(directory.errorText().isEmpty());
}

void TestCorporateDirectory::cancelledSearchStopsTheBackEnd()
{
    auto* backEnd = new StandInDirectory;
    LdapContactSearch directory(backEnd, false, nullptr);
    QSignalSpy searching(&directory, &ContactSearch::searching);
    directory.startSearch(ContactSearchData(QStringLiteral("x")), 1);
    directory.cancelSearch();
    QCOMPARE(backEnd->cancels, 1);
    QVERIFY(!directory.isSearching());
    // Two signals: one for the start of the search and one for its end by cancelling.
    QCOMPARE(searching.count(), 2);
}

void TestCorporateDirectory::credentialsReachTheBackEnd()
{
    using namespace Vorn::Utils::Credentials;
    auto* backEnd = new StandInDirectory;
    LdapContactSearch directory(backEnd, true, nullptr);
    // Requiring authentication does not by itself make credentials: there are none until the user
    // gives them.
    QVERIFY(!directory.getLdapCredentials());
    directory.setCredentials(QStringLiteral("uid=a,dc=zarn"), QStringLiteral("secret"));
    QVERIFY(directory.getLdapCredentials());
    QCOMPARE(backEnd->credentials, qMakePair(QStringLiteral("uid=a,dc=zarn"), QStringLiteral("secret")));

    // The user's change of another type leaves them; of the directory's type replaces them.
    CredentialsData other;
    other.setUsername(QStringLiteral("web"));
    other.setPassword(QStringLiteral("w"));
    UserCredentials changed;
    changed.setCredentials(WebCollab, other);
    // The last argument names the type that changed. With WebCollab the directory must not touch
    // its own, although the set passed in holds no LDAP entry at all.
    directory.onCredentialsChanged(changed, CredentialsData(), WebCollab);
    QCOMPARE(backEnd->credentials.first, QStringLiteral("uid=a,dc=zarn"));
    // An empty entry of the directory's type counts as a removal: the back end gets two empty
    // strings and getLdapCredentials() has nothing to return.
    changed.setCredentials(LDAP, CredentialsData());
    directory.onCredentialsChanged(changed, CredentialsData(), LDAP);
    QCOMPARE(backEnd->credentials, qMakePair(QString(), QString()));
    QVERIFY(!directory.getLdapCredentials());
}

void TestCorporateDirectory::refusedThenAcceptedCredentialsAreToldOnce()
{
    auto* backEnd = new StandInDirectory;
    LdapContactSearch directory(backEnd, true, nullptr);
    QSignalSpy refused(&directory, &LdapContactSearch::authFailed);
    QSignalSpy accepted(&directory, &LdapContactSearch::authSuccess);
    // Accepted as expected: nothing to tell.
    emit backEnd->credentialsAccepted();
    QCOMPARE(accepted.count(), 0);
    // The state is good without authSuccess having been sent; the signal marks a recovery, not
    // every acceptance.
    QVERIFY(directory.getAuthState());

    emit backEnd->credentialsRefused();
    QCOMPARE(refused.count(), 1);
    QVERIFY(!directory.getAuthState());
    // The first acceptance after the refusal is told and the second is not, so the count goes from
    // 0 to 1 and stays there.
    emit backEnd->credentialsAccepted();
    emit backEnd->credentialsAccepted();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(directory.getAuthState());
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included below.
QTEST_MAIN(TestCorporateDirectory)
#include "tst_corporate_directory.moc"
