// The directory searches behind the search field, against the simulated service's directory and a
// private LDAP server: the pause before searching, the minimum lengths, each source's group of
// results, failing sources, and sources that come and go with their credentials.
#include "Utils/search/search_manager.h"
#include "Utils/search/search_sources.h"
#include "support/model_tester.h"
#include "support/private_slapd.h"
#include "support/settings_store_fixture.h"
#include "support/sim_session.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/contacts/contacts_impl.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/ldap/directory.h"
#include "vorn/models/search_groups.h"
#include "vorn/settings/settings_catalogue.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <QTimer>
#include <QtTest>

using Utils::Search::SearchManager;
using Vorn::Backend::Request;

namespace {

const QString User = QStringLiteral("x@example.net");

// The entries are chosen for their differences: Ada's jid has capitals to be lowered, Grace has
// two rival keys for several properties, and the display name of Dr. Adams is not simply his first
// and last name. A search for "Ada" finds the first and the last entry.
QByteArray fixture()
{
    return SimFixtures::oneAccount(SimFixtures::json(
        "'directory': {'entries': ["
        "{'displayName': 'Ada Lovelace', 'firstName': 'Ada', 'lastName': 'Lovelace', 'jid': 'Ada@Zarn.Example',"
        " 'phone': '+49 30 555 1000', 'extension': '1000'},"
        "{'displayName': 'Star Gazer', 'firstName': 'Star', 'lastName': 'Gazer', 'extension': ''},"
        "{'displayName': 'Grace Hopper', 'firstName': 'Grace', 'lastName': 'Hopper', 'uri': 'sip:grace@zarn.example',"
        " 'emailAddress': 'old@zarn.example', 'mail': 'grace@zarn.example', 'city': 'Town', 'l': 'Arlington',"
        " 'zip': '1', 'postalcode': '22201', 'streetaddress': 'Old Road', 'addressLine1': 'Navy Yard',"
        " 'addressLine2': 'Building 2', 'title': 'Rear Admiral', 'extension': ''},"
        "{'displayName': 'Dr. Adams', 'firstName': 'Ada', 'lastName': 'Adams'}]}"));
}

// Star Bright answers the same term as Star Gazer in the telephony directory, so one search can
// fill both groups. The reader exists to sign in with, in the test where the directory demands
// credentials.
QByteArray ldapEntries()
{
    return QByteArrayLiteral("dn: uid=bright,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: bright\n"
                             "sn: Bright\ncn: Star Bright\n\n"
                             "dn: uid=reader,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: reader\n"
                             "sn: Reader\ncn: Directory Reader\nuserPassword: reader-secret\n\n");
}

QStringList groupNames(const Vorn::Models::SearchGroups& groups)
{
    QStringList names;
    for (const Vorn::Contacts::IGroup* group : groups.groups())
        names << group->getName();
    return names;
}

// A missing source gives an empty list, so a comparison with expected names fails with a readable
// message instead of crashing.
QStringList contactNames(const SearchManager::Search* source)
{
    QStringList names;
    if (!source)
        return names;
    for (const Vorn::Contacts::IContact* contact : source->contacts()->contacts())
        names << contact->getUiName();
    return names;
}

} // namespace

// Each test calls start() with its configuration and then makeManager(), in that order, because
// the manager takes the session and configuration start() made. cleanup() takes everything down
// again; only the LDAP server serves all tests.
class TestSearchManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void searchesOnceTheUserPauses();
    void minimumLengths_data();
    void minimumLengths();
    void resultsBecomeSearchContacts();
    void termEndingInStarIsSentUnchanged();
    void groupOpensForTenResultsOrFewer_data();
    void groupOpensForTenResultsOrFewer();
    void eachSourceHasItsGroup();
    void failingTelephonyDirectory();
    void failingCorporateDirectory();
    void sourceDetachedWithoutCredentialsAndAttachedAgain();
    void corporateDirectoryFollowsItsCheckBox();
    void enterpriseDirectoryFetchedOnce();
    void clearSearchesEmptiesEveryGroup();
    void noDirectoryNoSource();

private:
    // Signs in with these configuration values; the LDAP server is the private one unless given.
    void start(QMap<int, QString> values);
    SearchManager* makeManager();

    // Declared first, hence constructed before the members below and destroyed after them.
    TempXdgDirs m_Dirs;
    PrivateSlapd m_Slapd;
    // Stays false where slapd is not installed. Tests that need its answers skip themselves then,
    // and the others run without it.
    bool m_HaveSlapd = false;
    SimSession m_Sim;
    // Only for a test that keeps the user's choices; the session goes before it.
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    // The manager is given a pointer to the groups, so it is declared after them and goes first
    // when the fixture is destroyed.
    std::unique_ptr<Vorn::Models::SearchGroups> m_Groups;
    std::unique_ptr<SearchManager> m_Manager;
};

void TestSearchManager::initTestCase()
{
    // A plain return, not QSKIP: skipping in initTestCase() would skip every test, including those
    // that need only the telephony directory.
    if (!PrivateSlapd::available())
        return;
    QString error;
    QVERIFY2(m_Slapd.start(ldapEntries(), &error, true), qPrintable(error));
    // The credentials go after StartTLS, to the server whose certificate libldap trusts.
    qputenv("LDAPTLS_CACERT", m_Slapd.certificateFile().toUtf8());
    m_HaveSlapd = true;
}

void TestSearchManager::cleanup()
{
    // Users go before what they use: the manager holds the groups and the session, and the session
    // may read the settings. Tests that never made one of these are fine, as resetting an empty
    // pointer does nothing.
    m_Manager.reset();
    m_Groups.reset();
    m_Sim.reset();
    m_Settings.reset();
}

// The keys are configuration numbers. As used here, 182 is the LDAP server's address, 184 the
// pause before searching in milliseconds and 185 the minimum length of a term; tests that expect a
// corporate directory also set 181. The map is taken by value, so the additions stay in here.
void TestSearchManager::start(QMap<int, QString> values)
{
    m_Sim.load(fixture());
    // Has to be set before signing in, like the configuration below, because the session is built
    // from both.
    m_Sim.corporateDirectory = &Vorn::Ldap::Directory::open;
    // An address given by the test wins, which is how failingCorporateDirectory() points the
    // search at a port without a server.
    if (!values.contains(182) && m_HaveSlapd)
        values.insert(182, m_Slapd.url());
    values.insert(361, QStringLiteral("true"));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"), values);
    m_Sim.signIn(User, QStringLiteral("p"));
}

// The pointer returned belongs to m_Manager and is valid until cleanup(). Call it once for each
// test, after the sign-in.
SearchManager* TestSearchManager::makeManager()
{
    m_Groups = std::make_unique<Vorn::Models::SearchGroups>(m_Sim.config.get());
    // Watched before the manager exists, so the groups it adds while being constructed are seen
    // too.
    watchModels({m_Groups.get()});
    m_Manager = std::make_unique<SearchManager>(m_Groups.get(), m_Sim.session.get(), nullptr, nullptr);
    return m_Manager.get();
}

void TestSearchManager::searchesOnceTheUserPauses()
{
    // A pause of 60 ms and a minimum of two characters: "A" alone would be too short, "Ad" and
    // "Ada" are long enough.
    start({{184, "60"}, {185, "2"}});
    SearchManager* manager = makeManager();
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    QVERIFY(ivq);
    QCOMPARE(manager->debounceTimer()->interval(), 60);
    QSignalSpy busy(ivq->group(), &Vorn::Contacts::IGroup::searchingChanged);
    manager->search(QStringLiteral("A"));
    manager->search(QStringLiteral("Ad"));
    manager->search(QStringLiteral("Ada"));
    // Nothing may go out from within search() itself. The timer needs the event loop, which has
    // not run since the first keystroke.
    QVERIFY(m_Sim.service->requests(Request::SearchDirectory).isEmpty());
    QTRY_COMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), 1);
    // Of the three terms only the last is sent, with a star added so that it matches beginnings of
    // names.
    QCOMPARE(m_Sim.service->requests(Request::SearchDirectory).first().payload.value("term").toString(),
        QStringLiteral("Ada*"));
    // Dr. Adams is found although his display name does not begin with the term; his first name
    // does.
    QTRY_COMPARE(contactNames(ivq), (QStringList {"Ada Lovelace", "Dr. Adams"}));
    // Busy from the search until its results.
    QCOMPARE(busy.count(), 2);
    // The two changes counted above were on and off again, so the group must now be idle.
    QVERIFY(!ivq->group()->isSearching());
    // Nothing is left to search: no second request is to come.
    QVERIFY(!manager->debounceTimer()->isActive());
    QCOMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), 1);
}

// The first three rows show the lower limit, the last two both sides of a configured minimum of 3.
// A null "configured" leaves the setting out altogether, which is not the same as setting it to
// "0".
void TestSearchManager::minimumLengths_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<int>("minLength");
    // Below 1 counts as 1: an empty field never searches the whole directory.
    QTest::newRow("unset, empty") << QString() << QString() << false << 1;
    QTest::newRow("0, empty") << "0" << QString() << false << 1;
    QTest::newRow("-3, empty") << "-3" << QString() << false << 1;
    QTest::newRow("0, one character") << "0"
                                      << "A" << true << 1;
    QTest::newRow("3, two characters") << "3"
                                       << "Ad" << false << 3;
    QTest::newRow("3, three characters") << "3"
                                         << "Ada" << true << 3;
}

void TestSearchManager::minimumLengths()
{
    QFETCH(QString, configured);
    QFETCH(QString, term);
    QFETCH(bool, searched);
    QFETCH(int, minLength);
    QMap<int, QString> values {{184, "10"}};
    // Only the unset row has a null string here, so that row alone starts without key 185.
    if (!configured.isNull())
        values.insert(185, configured);
    start(values);
    SearchManager* manager = makeManager();
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    QCOMPARE(ivq->minLength(), minLength);
    // Earlier results are there to be cleared.
    manager->search(QStringLiteral("Star"));
    // "Star" has four characters and so passes every minimum in the table. It gives each row a
    // filled group to begin with.
    QTRY_COMPARE(contactNames(ivq), QStringList {"Star Gazer"});
    const int before = m_Sim.service->requests(Request::SearchDirectory).size();

    manager->search(term);
    // Once the pause after typing is over, the search has been asked for or never will be.
    QTRY_VERIFY(!manager->debounceTimer()->isActive());
    if (searched)
        QTRY_COMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), before + 1);
    // The exact number, in both cases: one more request than before, or none.
    QCOMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), before + (searched ? 1 : 0));
    if (!searched) {
        // A term that is too short empties the group instead of leaving results that no longer
        // match the field. No request is involved, so the group must not look busy either.
        QVERIFY(contactNames(ivq).isEmpty());
        QVERIFY(!ivq->group()->isSearching());
    } else {
        QCOMPARE(m_Sim.service->requests(Request::SearchDirectory).last().payload.value("term").toString(),
            term + QLatin1Char('*'));
    }
}

void TestSearchManager::resultsBecomeSearchContacts()
{
    start({{184, "0"}});
    SearchManager* manager = makeManager();
    // One search for a person whose entry has rival keys shows which of them wins.
    manager->search(QStringLiteral("Grace"));
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    QTRY_COMPARE(contactNames(ivq), QStringList {"Grace Hopper"});
    const Vorn::Contacts::IContact* grace = ivq->contacts()->contacts().first();
    // A result is a contact made for the search alone, and it remembers the term as typed, without
    // the added star.
    QVERIFY(grace->isTemporary());
    QVERIFY(grace->isSearchResult());
    QCOMPARE(grace->searchTerm(), QStringLiteral("Grace"));
    const QMap<int, QVariant> properties = grace->getProperties();
    QCOMPARE(properties.value(1).toString(), QStringLiteral("Grace Hopper"));
    QCOMPARE(properties.value(2).toString(), QStringLiteral("sip:grace@zarn.example"));
    QCOMPARE(properties.value(9).toString(), QStringLiteral("grace@zarn.example")); // "mail" over "emailAddress"
    QCOMPARE(properties.value(17).toString(), QStringLiteral("Arlington")); // "l" over "city"
    QCOMPARE(properties.value(15).toString(), QStringLiteral("22201")); // "postalcode" over "zip"
    // The two address lines are joined by a space and win over "streetaddress", whose "Old Road"
    // appears nowhere.
    QCOMPARE(properties.value(14).toString(), QStringLiteral("Navy Yard Building 2"));
    QCOMPARE(properties.value(10).toString(), QStringLiteral("Rear Admiral"));
    // An empty extension is still a property.
    QVERIFY(properties.contains(23));
    // value() would give an empty string for a missing property as well, which is why contains()
    // is checked first.
    QCOMPARE(properties.value(23).toString(), QString());

    manager->search(QStringLiteral("Ada"));
    // The second search replaces the first one's results: Grace is gone.
    QTRY_COMPARE(contactNames(ivq), (QStringList {"Ada Lovelace", "Dr. Adams"}));
    QCOMPARE(
        ivq->contacts()->contacts().first()->getProperties().value(34).toString(), QStringLiteral("ada@zarn.example"));
}

void TestSearchManager::termEndingInStarIsSentUnchanged()
{
    // A pause of 0 still goes through the timer, so the request leaves on the next turn of the
    // event loop.
    start({{184, "0"}});
    SearchManager* manager = makeManager();
    manager->search(QStringLiteral("Ada*"));
    // The user's own star is enough. Adding another would send "Ada**".
    QTRY_COMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::SearchDirectory).first().payload.value("term").toString(),
        QStringLiteral("Ada*"));
}

// The two rows lie on either side of the limit: ten results still open the group, eleven leave it
// closed.
void TestSearchManager::groupOpensForTenResultsOrFewer_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("open");
    QTest::newRow("ten") << 10 << true;
    QTest::newRow("eleven") << 11 << false;
}

void TestSearchManager::groupOpensForTenResultsOrFewer()
{
    QFETCH(int, count);
    QFETCH(bool, open);
    start({{184, "0"}});
    QList<QVariantMap> entries;
    for (int i = 0; i < count; ++i)
        entries << QVariantMap {{"displayName", QStringLiteral("Many %1").arg(i)}};
    // Takes the place of the fixture's entries, so the number of matches is exactly the row's
    // count.
    m_Sim.service->directory().setEntries(User, entries);
    SearchManager* manager = makeManager();
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    // Set to the opposite of what is expected, so the search has to change it. With ten results
    // the group starts closed and must end open.
    ivq->group()->setOpen(!open);
    manager->search(QStringLiteral("Many"));
    QTRY_COMPARE(contactNames(ivq).size(), count);
    QCOMPARE(ivq->group()->isOpen(), open);
}

void TestSearchManager::eachSourceHasItsGroup()
{
    if (!m_HaveSlapd)
        QSKIP("no /usr/sbin/slapd");
    start({{181, "true"}, {184, "0"}});
    SearchManager* manager = makeManager();
    // Both groups are there before anything is typed, the telephony directory first.
    QCOMPARE(groupNames(*m_Groups), (QStringList {"Telephony Directory", "Corporate Directory"}));
    manager->search(QStringLiteral("Star"));
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    SearchManager::Search* ldap = manager->source(SearchManager::LdapSearch);
    QTRY_COMPARE(contactNames(ivq), QStringList {"Star Gazer"});
    QTRY_COMPARE(contactNames(ldap), QStringList {"Star Bright"});
    // The groups model shows each after its header.
    QStringList rows;
    for (int i = 0; i < m_Groups->rowCount(); ++i)
        rows << m_Groups->index(i).data().toString();
    // Headers and contacts form one flat list. The order is that of the groups, not that in which
    // the answers came, since the two searches run independently.
    QCOMPARE(rows, (QStringList {"Telephony Directory", "Star Gazer", "Corporate Directory", "Star Bright"}));
    // A source that is not available is a null pointer, so callers have to check before using one.
    QVERIFY(!manager->source(SearchManager::OutlookSearch));
}

void TestSearchManager::failingTelephonyDirectory()
{
    start({{181, "true"}, {184, "0"}});
    SearchManager* manager = makeManager();
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    manager->search(QStringLiteral("Star"));
    QTRY_COMPARE(contactNames(ivq), QStringList {"Star Gazer"});
    // Affects the next directory request only. The search for "Star" has already been answered and
    // its result is what must survive.
    m_Sim.service->failNext(
        Request::SearchDirectory, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    manager->search(QStringLiteral("Ada"));
    // Request one was "Star", request two is the refused "Ada". Waiting for it ensures that the
    // failure really happened before the group is examined.
    QTRY_COMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), 2);
    // Its group is no longer busy and keeps what it had; nothing is shown to the user, and the next
    // search works.
    QTRY_VERIFY(!ivq->group()->isSearching());
    QCOMPARE(contactNames(ivq), QStringList {"Star Gazer"});
    // The corporate directory works on the same term on its own; its search is allowed to finish
    // before the next one starts.
    if (m_HaveSlapd)
        QTRY_VERIFY(!manager->source(SearchManager::LdapSearch)->group()->isSearching());
    // The failure must not stick: the source stays in use and the new results replace the old
    // ones.
    manager->search(QStringLiteral("Grace"));
    QTRY_COMPARE(contactNames(ivq), QStringList {"Grace Hopper"});
}

void TestSearchManager::failingCorporateDirectory()
{
    // The port was free a moment ago, so nothing is expected to answer there. The configuration
    // itself is complete, and so the source exists.
    start({{181, "true"}, {182, QStringLiteral("ldap://127.0.0.1:%1/dc=zarn").arg(PrivateSlapd::freePort())},
        {184, "0"}});
    SearchManager* manager = makeManager();
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    SearchManager::Search* ldap = manager->source(SearchManager::LdapSearch);
    QVERIFY(ldap);
    // Watches the session's own search object, the one behind the manager's source, and has to be
    // there before the search starts.
    QSignalSpy failed(
        m_Sim.session->getLdapContactSearch(), &Vorn::Controllers::Search::LdapContactSearch::searchFailed);
    manager->search(QStringLiteral("Star"));
    QVERIFY(failed.wait(10000));
    // Not waited for: by the time the failure has been announced, the group must already be idle.
    QVERIFY(!ldap->group()->isSearching());
    QVERIFY(contactNames(ldap).isEmpty());
    QTRY_COMPARE(contactNames(ivq), QStringList {"Star Gazer"});
    // A server that cannot be reached keeps its group, unlike missing credentials, which take the
    // group out. It may well answer the next search.
    QCOMPARE(groupNames(*m_Groups), (QStringList {"Telephony Directory", "Corporate Directory"}));
}

void TestSearchManager::sourceDetachedWithoutCredentialsAndAttachedAgain()
{
    if (!m_HaveSlapd)
        QSKIP("no /usr/sbin/slapd");
    start({{181, "true"}, {183, "true"}, {184, "0"}});
    SearchManager* manager = makeManager();
    SearchManager::Search* ldap = manager->source(SearchManager::LdapSearch);
    // Missing credentials are not noticed when the source is made but at the next search, so it
    // starts out attached.
    QVERIFY(ldap->isAttached());
    manager->search(QStringLiteral("Star"));
    // Authentication required and no credentials: out on the next search, group and all.
    QVERIFY(!ldap->isAttached());
    QCOMPARE(groupNames(*m_Groups), QStringList {"Telephony Directory"});

    // The name and password of the reader in ldapEntries(). Setting them changes nothing yet; the
    // source returns with the next search.
    m_Sim.session->getLdapContactSearch()->setCredentials(
        QStringLiteral("uid=reader,dc=zarn,dc=example"), QStringLiteral("reader-secret"));
    manager->search(QStringLiteral("Sta"));
    QVERIFY(ldap->isAttached());
    QCOMPARE(groupNames(*m_Groups), (QStringList {"Telephony Directory", "Corporate Directory"}));
    // A second search with the source already attached. If search() attached it again, each answer
    // would be handled twice.
    manager->search(QStringLiteral("Star"));
    QCOMPARE(groupNames(*m_Groups), (QStringList {"Telephony Directory", "Corporate Directory"}));
    // One results connection: one answer fills the group once.
    QSignalSpy inserted(ldap->contacts()->getModel(3), &QAbstractItemModel::rowsInserted);
    // The event loop has not run since the searches, so the spy was in place before any answer
    // could arrive.
    QTRY_COMPARE(contactNames(ldap), QStringList {"Star Bright"});
    // A second connection would have inserted in the same answer's turn.
    QCOMPARE(inserted.count(), 1);
}

void TestSearchManager::corporateDirectoryFollowsItsCheckBox()
{
    if (!m_HaveSlapd)
        QSKIP("no /usr/sbin/slapd");
    // Gives the test its own store for the check box. It has to exist before the session, which
    // start() creates.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, true);
    start({{181, "true"}, {184, "0"}});
    SearchManager* manager = makeManager();
    SearchManager::Search* ldap = manager->source(SearchManager::LdapSearch);
    manager->search(QStringLiteral("Star"));
    QTRY_COMPARE(contactNames(ldap), QStringList {"Star Bright"});

    // Switched off in the preferences: the results go at once, and the next term asks only the
    // telephony directory.
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, false);
    // Writing the setting alone does not reach the manager; it has to be told. All the checks that
    // follow hold at once, without waiting.
    manager->preferencesChanged();
    QVERIFY(!m_Sim.session->getLdapContactSearch()->isChecked());
    QVERIFY(contactNames(ldap).isEmpty());
    QCOMPARE(groupNames(*m_Groups), QStringList {"Telephony Directory"});
    // Created only after the first search, so it counts just what happens while the source is
    // switched off.
    QSignalSpy ldapSearching(
        m_Sim.session->getLdapContactSearch(), &Vorn::Controllers::Search::ContactSearch::searching);
    manager->search(QStringLiteral("Sta"));
    QTRY_COMPARE(contactNames(manager->source(SearchManager::IvqSearch)), QStringList {"Star Gazer"});
    QCOMPARE(ldapSearching.count(), 0);
    QCOMPARE(groupNames(*m_Groups), QStringList {"Telephony Directory"});

    // On again: the term typed is searched there without another keystroke.
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, true);
    manager->preferencesChanged();
    QCOMPARE(groupNames(*m_Groups), (QStringList {"Telephony Directory", "Corporate Directory"}));
    // The term is still "Sta", typed while the source was off, and Star Bright matches it. Nobody
    // called search() again.
    QTRY_COMPARE(contactNames(ldap), QStringList {"Star Bright"});
}

void TestSearchManager::enterpriseDirectoryFetchedOnce()
{
    start({{184, "0"}});
    SearchManager* manager = makeManager();
    QSignalSpy searching(manager, &SearchManager::enterpriseSearching);
    // This source fetches the whole directory by itself, with neither a term nor the pause after
    // typing.
    QAbstractItemModel* directory = manager->createEnterpriseSource();
    QVERIFY(directory);
    watchModels({directory});
    // Four rows, one for each entry of the fixture.
    QTRY_COMPARE(directory->rowCount(), 4);
    // One signal with true at the start and one with false at the end, which a progress display
    // can follow.
    QCOMPARE(searching.count(), 2);
    QCOMPARE(searching.first().first().toBool(), true);
    QCOMPARE(searching.last().first().toBool(), false);
    const QList<Request> asked = m_Sim.service->requests(Request::SearchDirectory);
    QCOMPARE(asked.size(), 1);
    // An empty term stands for everybody. The search field can never send it, because its minimum
    // length is at least 1.
    QCOMPARE(asked.first().payload.value("term").toString(), QString());
    // The whole directory's display name counts only where it says more than first and last name.
    const QList<Vorn::Contacts::IContact*> people
        = manager->source(SearchManager::IvqEnterpriseSearch)->contacts()->contacts();
    // "Ada Lovelace" is just first and last name put together, so property 1 is left out. "Dr.
    // Adams" differs from "Ada Adams" and is kept.
    QVERIFY(!people.at(0)->getProperties().contains(1));
    QCOMPARE(people.at(3)->getProperties().value(1).toString(), QStringLiteral("Dr. Adams"));
    // It is not a group of the search field, and typing leaves it alone.
    QCOMPARE(groupNames(*m_Groups), QStringList {"Telephony Directory"});
    // Matches nobody, so if typing reached this source its four rows would disappear.
    manager->search(QStringLiteral("Zz"));
    QTRY_COMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), 2);
    // Its answer has come once the field's search is over.
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    QVERIFY(ivq);
    QTRY_VERIFY(!ivq->group()->isSearching());
    QCOMPARE(directory->rowCount(), 4);
    // The second call hands back the same model and asks nothing more: the two requests are the
    // whole directory and "Zz".
    QCOMPARE(manager->createEnterpriseSource(), directory);
    QCOMPARE(m_Sim.service->requests(Request::SearchDirectory).size(), 2);
}

void TestSearchManager::clearSearchesEmptiesEveryGroup()
{
    start({{184, "0"}});
    SearchManager* manager = makeManager();
    manager->search(QStringLiteral("Ada"));
    SearchManager::Search* ivq = manager->source(SearchManager::IvqSearch);
    QTRY_COMPARE(contactNames(ivq).size(), 2);
    manager->search(QStringLiteral("Grace"));
    // Two things have to go at once: the results for "Ada" on display and the search for "Grace"
    // that has no answer yet.
    manager->clearSearches();
    QVERIFY(contactNames(ivq).isEmpty());
    QVERIFY(!ivq->group()->isSearching());
    // The term is forgotten too, so a later preferencesChanged() has nothing left to search again.
    QCOMPARE(manager->currentTerm(), QString());
    // The search under way when the window closed never fills the group.
    QTest::qWait(100);
    QVERIFY(contactNames(ivq).isEmpty());
}

void TestSearchManager::noDirectoryNoSource()
{
    // start() is bypassed because it would load a directory. This account has none, and no
    // corporate directory is configured.
    m_Sim.load(SimFixtures::oneAccount("\"displayName\": \"X\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    SearchManager* manager = makeManager();
    QVERIFY(!manager->source(SearchManager::IvqSearch));
    QVERIFY(!manager->source(SearchManager::LdapSearch));
    // Without a telephony directory there is nothing to fetch, and the caller gets a null model.
    QVERIFY(!manager->createEnterpriseSource());
    manager->search(QStringLiteral("Ada"));
    // Searching without any source is allowed: the pause runs out and nothing follows.
    QTRY_VERIFY(!manager->debounceTimer()->isActive());
    QVERIFY(m_Sim.service->requests(Request::SearchDirectory).isEmpty());
    QVERIFY(m_Groups->groups().isEmpty());
}

QTEST_MAIN(TestSearchManager)
#include "tst_search_manager.moc"
