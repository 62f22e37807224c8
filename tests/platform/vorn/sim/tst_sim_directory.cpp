// The service's company directory: what the fixture makes of it, which records a term finds, and
// how a signed-in session asks for them.
#include "support/sim_session.h"
#include "vorn/controllers/search/ivq_directory_search.h"
#include "vorn/sim/directory_domain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Sim::DirectoryDomain;

namespace {

const QString User = QStringLiteral("x@example.net");

// The records fill different fields, so that a term can be aimed at one of them, such as the
// extension or the phone number. Their order matters, because the expected results are compared in
// sequence.
QList<QVariantMap> people()
{
    return {
        {{"displayName", "Ada Lovelace"}, {"firstName", "Ada"}, {"lastName", "Lovelace"}, {"extension", "1000"}},
        {{"displayName", "Grace Hopper"}, {"jid", "grace@zarn.example"}, {"phone", "+49 30 555 2000"}},
        {{"displayName", "Van der Berg"}, {"mail", "berg@zarn.example"}},
    };
}

// Reduces records to their display names in the order found; a record without one would show up as
// an empty string.
QStringList names(const QVariantList& records)
{
    QStringList result;
    for (const QVariant& record : records)
        result << record.toMap().value("displayName").toString();
    return result;
}

} // namespace

class TestSimDirectory : public QObject
{
    Q_OBJECT
private slots:
    void termsFind_data();
    void termsFind();
    void generatedPeople();
    void sessionSearchesItsDirectory();
    void refusedSearchNamesItsError_data();
    void refusedSearchNamesItsError();
    void accountWithoutDirectory();
};

void TestSimDirectory::termsFind_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("found");
    // A maximum of 0 means no limit, and an empty term finds everyone just as a lone star does.
    QTest::newRow("everyone") << QString() << 0 << QStringList {"Ada Lovelace", "Grace Hopper", "Van der Berg"};
    QTest::newRow("a star alone") << "*" << 0 << QStringList {"Ada Lovelace", "Grace Hopper", "Van der Berg"};
    // The limit keeps the first records in list order, so the third one is cut off.
    QTest::newRow("at most two") << "*" << 2 << QStringList {"Ada Lovelace", "Grace Hopper"};
    QTest::newRow("first name prefix, case ignored") << "ad*" << 0 << QStringList {"Ada Lovelace"};
    // Without a star at the end the term must equal a whole value or word: "ad" is only the
    // beginning of "Ada", whereas "ad*" in the row above finds it.
    QTest::newRow("exact needs the whole") << "ad" << 0 << QStringList {};
    QTest::newRow("exact first name") << "Ada" << 0 << QStringList {"Ada Lovelace"};
    QTest::newRow("a later word of the name") << "berg*" << 0 << QStringList {"Van der Berg"};
    QTest::newRow("address") << "grace@*" << 0 << QStringList {"Grace Hopper"};
    QTest::newRow("number") << "+49 30 555 2*" << 0 << QStringList {"Grace Hopper"};
    QTest::newRow("extension") << "1000" << 0 << QStringList {"Ada Lovelace"};
    // Only the last star is a wildcard. Were the inner one a wildcard too, "Ada" would match.
    QTest::newRow("a star inside is literal") << "A*a*" << 0 << QStringList {};
    QTest::newRow("nobody") << "zz*" << 0 << QStringList {};
}

void TestSimDirectory::termsFind()
{
    QFETCH(QString, term);
    QFETCH(int, max);
    QFETCH(QStringList, found);
    QCOMPARE(names(DirectoryDomain::find(people(), term, max)), found);
}

// Two first names and three last names make six pairs, so a count of seven forces exactly one
// repetition.
void TestSimDirectory::generatedPeople()
{
    const QJsonObject recipe
        = QJsonDocument::fromJson(SimFixtures::json("{'count': 7, 'firstNames': ['Ada', 'Bo'], 'lastNames': "
                                                    "['Ng', 'Ox', 'Py'], 'departments': ['Sales'],"
                                                    " 'mailDomain': 'corp.example', 'firstExtension': 500}"))
              .object();
    const QList<QVariantMap> made = DirectoryDomain::generate(recipe);
    QCOMPARE(made.size(), 7);
    QCOMPARE(made.at(0).value("displayName").toString(), QStringLiteral("Ada Ng"));
    QCOMPARE(made.at(1).value("displayName").toString(), QStringLiteral("Bo Ng"));
    // First names change fastest: records 0 and 1 share "Ng", and record 2 starts over with "Ada"
    // and moves on to "Ox".
    QCOMPARE(made.at(2).value("displayName").toString(), QStringLiteral("Ada Ox"));
    // Past every pair of names they are numbered, so that no two are alike.
    QCOMPARE(made.at(6).value("displayName").toString(), QStringLiteral("Ada Ng 2"));
    // The address is built from the numbered name, in lower case and with dots for spaces, so it
    // stays unique as well.
    QCOMPARE(made.at(6).value("jid").toString(), QStringLiteral("ada.ng.2@corp.example"));
    // Extensions count up from firstExtension by position: 500 + 3.
    QCOMPARE(made.at(3).value("extension").toString(), QStringLiteral("503"));
    QCOMPARE(made.at(3).value("department").toString(), QStringLiteral("Sales"));
    // A count without any names to draw from yields nobody.
    QVERIFY(DirectoryDomain::generate(QJsonObject {{"count", 5}}).isEmpty());
}

// Runs several searches over one session, so the result counts below add up from step to step.
void TestSimDirectory::sessionSearchesItsDirectory()
{
    SimSession sim;
    sim.load(SimFixtures::oneAccount(
        SimFixtures::json("'directory': {'entries': [{'displayName': 'Ada Lovelace', 'title': 'Countess'}],"
                          " 'generate': {'count': 3, 'firstNames': ['Bo'], 'lastNames': ['Ng', 'Ox', 'Py']}}")));
    sim.signIn(User, QStringLiteral("p"));
    // One written entry and three generated ones, from one first name with three last names.
    QCOMPARE(sim.service->directory().entries(User).size(), 4);
    auto* search = sim.session->getIvqDirectorySearch();
    QVERIFY(search);
    QVERIFY(sim.session->contactFullSearchController());
    // The session offers two searches, told apart by their kind: 1 for the full search, 0 for the
    // directory search used below.
    QCOMPARE(sim.session->contactFullSearchController()->searchKind(), 1);
    QCOMPARE(search->searchKind(), 0);

    QSignalSpy results(search, &Vorn::Controllers::Search::ContactSearch::searchContactsResults);
    // The 4 identifies this search and comes back as the second argument of the result signal.
    search->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Ada*")), 4);
    QVERIFY(results.wait());
    const auto found = results.first().at(0).value<QList<Vorn::Controllers::Search::ContactSearchResult>>();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().displayName(), QStringLiteral("Ada Lovelace"));
    // The title has no accessor used here; it travels with the additional data under its fixture
    // key.
    QCOMPARE(found.first().additionalData().value("title").toString(), QStringLiteral("Countess"));
    QCOMPARE(results.first().at(1).value<quint32>(), 4u);

    // A refusal is an error of the directory, and a newer search drops an older answer.
    QSignalSpy errors(search, &Vorn::Controllers::Search::IvqDirectorySearch::errorMessage);
    // Applies to the next directory search only, so searches 6 and 7 are answered normally.
    sim.service->failNext(
        Vorn::Backend::Request::SearchDirectory, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    search->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Bo*")), 5);
    QVERIFY(errors.wait());
    QCOMPARE(errors.first().at(0).value<Vorn::Ivq::IvqComponent::Error>(), Vorn::Ivq::IvqComponent::ServerError);
    // An error has to end the search as well, or the control would look busy for good.
    QVERIFY(!search->isSearching());
    search->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Bo*")), 6);
    // Started without returning to the event loop, so search 6 is still open when 7 replaces it.
    search->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Ada")), 7);
    // Two in total: the answers to 4 and 7. Search 5 ended in an error and 6 was replaced.
    QTRY_COMPARE(results.count(), 2);
    // Gives a late answer to search 6 time to turn up, which the count after it would then show.
    QTest::qWait(50);
    QCOMPARE(results.count(), 2);
    QCOMPARE(results.last().at(1).value<quint32>(), 7u);
}

// The expected errors are plain numbers on purpose: renumbering the enumeration breaks these rows,
// whereas comparing with its names would go unnoticed.
void TestSimDirectory::refusedSearchNamesItsError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("error"); // the number the user interface's texts go by
    QTest::newRow("refused") << int(Vorn::Backend::RequestError::Refused) << 5;
    QTest::newRow("nothing there") << int(Vorn::Backend::RequestError::NotFound) << 4;
    QTest::newRow("no connection") << int(Vorn::Backend::RequestError::Unavailable) << 3;
    QTest::newRow("authentication") << int(Vorn::Backend::RequestError::AuthenticationFailed) << 2;
}

void TestSimDirectory::refusedSearchNamesItsError()
{
    QFETCH(int, code);
    QFETCH(int, error);
    SimSession sim;
    sim.load(SimFixtures::oneAccount(SimFixtures::json("'directory': {'entries': [{'displayName': 'Ada'}]}")));
    sim.signIn(User, QStringLiteral("p"));
    auto* search = sim.session->getIvqDirectorySearch();
    QVERIFY(search);
    QSignalSpy errors(search, &Vorn::Controllers::Search::IvqDirectorySearch::errorMessage);
    // The column holds an int, so it is cast back to the error code here. The text is made up by
    // the test to show that it is passed on.
    sim.service->failNext(Vorn::Backend::Request::SearchDirectory,
        Vorn::Backend::RequestError(Vorn::Backend::RequestError::Code(code), QStringLiteral("Directory offline")));
    search->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Ada")), 1);
    QVERIFY(errors.wait());
    QCOMPARE(int(errors.first().at(0).value<Vorn::Ivq::IvqComponent::Error>()), error);
    const auto info = errors.first().at(1).value<Vorn::Ivq::IvqErrorInfo>();
    // The first argument of the signal carries the translated error, while this one keeps the
    // service's own code and text: a refusal arrives as 5 there and as the value of Refused here.
    QCOMPARE(info.getCode(), code);
    QCOMPARE(info.getText(), QStringLiteral("Directory offline"));
}

void TestSimDirectory::accountWithoutDirectory()
{
    SimSession sim;
    // The account has a display name but no directory key, and the sign-in must work all the same.
    sim.load(SimFixtures::oneAccount("\"displayName\": \"X\""));
    sim.signIn(User, QStringLiteral("p"));
    // Callers have to expect null from these getters, as no empty search object stands in for a
    // missing directory.
    QVERIFY(!sim.session->getIvqDirectorySearch());
    QVERIFY(!sim.session->contactFullSearchController());
    QVERIFY(!sim.session->getLdapContactSearch());
}

QTEST_MAIN(TestSimDirectory)
#include "tst_sim_directory.moc"
