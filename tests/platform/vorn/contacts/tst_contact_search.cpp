/*
 * Checks how contact lists are searched, sorted and grouped by the models stacked on Contacts:
 * SearchFilter picks rows by text, ContactGroupSortProxy orders them, and SearchGroups puts
 * several models under group headers. init() loads the special contacts into m_Contacts, and the
 * tests compare what rowsOf() reads from the models, where a header appears as its name in
 * brackets. Tests that need last names or named groups load ContactRecords::six() into a Contacts
 * of their own. Changes to a contact go through updateContact(), so that they have to travel up
 * the whole stack.
 */
#include "support/contact_records.h"
#include "support/model_rows.h"
#include "support/settings_store_fixture.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/roles.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/search_groups.h"
#include "vorn/settings/settings.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::Contacts;
using Vorn::Contacts::Properties;
using Vorn::Presence::PresenceData;
using namespace Vorn::Models;

namespace {

// Empty arguments leave their property out, so a contact made from an id and a name holds no other
// text that a search could hit.
ContactRecord named(int id, const QString& name, const QString& email = QString(), const QString& work = QString())
{
    ContactRecord record;
    record.id = id;
    record.properties.insert(Properties::DisplayName, name);
    if (!email.isEmpty())
        record.properties.insert(Properties::Email, email);
    if (!work.isEmpty())
        record.properties.insert(Properties::WorkPhone, work);
    return record;
}

// Texts that mean something else as a pattern, each held by one contact and resembling others.
QList<ContactRecord> specialContacts()
{
    // Other tests rely on ids and order: searchGroupsFollowTheirModels() needs Hal to stay last
    // and Eve x to keep id 5.
    return {
        named(1, "Ada Lovelace", QString(), "+49 (30) 1234-5"),
        named(2, "Bert", "a.b@example.net"),
        named(3, "Cleo", "axb@example.net", "+49 30 555"),
        named(4, "Team [x]"),
        named(5, "Eve x"),
        named(6, "Star * Fish"),
        named(7, "Back\\slash"),
        named(8, "Hal", QString(), "4930"),
    };
}

} // namespace

class TestContactSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchTakesTextLiterally_data();
    void searchTakesTextLiterally();
    void searchHitString();
    void restrictedFilter();
    void sortByPrimaryField();
    void sortFollowsTheUsersChoice();
    void sortProxyKeepsGroupsTogether();
    void sortProxyFilterIsLiteral();
    void searchGroups();
    void searchGroupsFollowTheirModels();

private:
    // Made afresh by init() before each test function and data row, and deleted by cleanup() after
    // it. Filters and proxies on its models are locals of the tests, so they are gone before it
    // is.
    Contacts* m_Contacts = nullptr;
};

void TestContactSearch::init()
{
    m_Contacts = new Contacts;
    m_Contacts->load(ContactRecords::own(), specialContacts(), {});
}

void TestContactSearch::cleanup()
{
    delete m_Contacts;
    m_Contacts = nullptr;
}

void TestContactSearch::searchTakesTextLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("+49 (30)") << "+49 (30)" << QStringList {"Ada Lovelace"};
    QTest::newRow("a.b") << "a.b" << QStringList {"Bert"};
    QTest::newRow("[x]") << "[x]" << QStringList {"Team [x]"};
    QTest::newRow("*") << "*" << QStringList {"Star * Fish"};
    QTest::newRow("backslash") << "\\" << QStringList {"Back\\slash"};
    QTest::newRow("^ and $ are characters") << "^Ada$" << QStringList {};
    QTest::newRow("case is ignored") << "ADA LOVE" << QStringList {"Ada Lovelace"};
    QTest::newRow("part of a number") << "1234-5" << QStringList {"Ada Lovelace"};
    // Numbers are searched as written: Ada's and Cleo's hold the same digits, but the space or
    // bracket after 49 keeps both out.
    QTest::newRow("digits as typed") << "4930" << QStringList {"Hal"};
    QTest::newRow("e-mail") << "@example" << QStringList {"Bert", "Cleo"};
    QTest::newRow("nothing") << "zebra" << QStringList {};
}

// The search field's text is what the user looks for: characters that mean something in a
// pattern are looked for as they are, through every way the text reaches the filter.
void TestContactSearch::searchTakesTextLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    SearchFilter filter(m_Contacts->getModel(3), true);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);

    filter.setSearchText(text);
    QCOMPARE(rowsOf(&filter), found);
    // An empty text leaves this filter without rows, so the next comparison can't pass on rows
    // left over from the setter before.
    filter.setSearchText(QString());
    filter.setFilterRegExp(text);
    QCOMPARE(rowsOf(&filter), found);
    filter.setSearchText(QString());
    filter.setFilterFixedString(text);
    QCOMPARE(rowsOf(&filter), found);
}

void TestContactSearch::searchHitString()
{
    SearchFilter filter(m_Contacts->getModel(3), true);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    QSignalSpy relaid(&filter, &QAbstractItemModel::layoutChanged);
    // The hit is the whole property value that holds the text, not just the characters typed: +49
    // yields +49 (30) 1234-5. Hal's 4930 has no plus sign and stays out.
    filter.setSearchText(QStringLiteral("+49"));
    QCOMPARE(rowsOf(&filter), (QStringList {"Ada Lovelace", "Cleo"}));
    QCOMPARE(filter.index(0, 0).data(SearchHitRole).toString(), QStringLiteral("+49 (30) 1234-5"));
    QCOMPARE(filter.index(1, 0).data(SearchHitRole).toString(), QStringLiteral("+49 30 555"));
    QCOMPARE(filter.roleNames().value(SearchHitRole), QByteArray("searchHitString"));
    // The rows that stay find something else with a new text: views are told.
    changed.clear();
    relaid.clear();
    filter.setSearchText(QStringLiteral("+49 3"));
    // Ada drops out, since a bracket follows her +49, while Cleo's row stays. Either signal will
    // do, as both make a view read the hit again.
    QVERIFY(changed.count() + relaid.count() > 0);
    QCOMPARE(rowsOf(&filter), QStringList {"Cleo"});
    QCOMPARE(filter.index(0, 0).data(SearchHitRole).toString(), QStringLiteral("+49 30 555"));
    filter.setSearchText(QStringLiteral("cle"));
    QCOMPARE(filter.index(0, 0).data(SearchHitRole).toString(), QStringLiteral("Cleo"));
}

void TestContactSearch::restrictedFilter()
{
    // Two filters over one source differ only in the flag: without a text, true gives no rows and
    // false gives all eight.
    SearchFilter restricted(m_Contacts->getModel(3), true);
    SearchFilter open(m_Contacts->getModel(3), false);
    QCOMPARE(restricted.rowCount(), 0);
    QCOMPARE(open.rowCount(), 8);
    // Case as the caller sets it.
    open.setSearchText(QStringLiteral("ada"));
    QCOMPARE(open.rowCount(), 0);
    // The text set before is matched again under the new case rule, without a second
    // setSearchText().
    open.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QCOMPARE(rowsOf(&open), QStringList {"Ada Lovelace"});
}

void TestContactSearch::sortByPrimaryField()
{
    Contacts contacts;
    contacts.load(ContactRecords::own(), ContactRecords::six(), {});
    ContactGroupSortProxy proxy;
    proxy.setSourceModel(contacts.getModel(3));
    // Sorted once by column 0; the later changes of field and name have to reorder the rows
    // without another sort().
    proxy.sort(0);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList byFirst {"Ada Lovelace", "Bert Zander", "Cleo Young", "Dirk Xu", "Emil Weber", "Fay Vance"};
    QCOMPARE(rowsOf(&proxy), byFirst);
    // The last names in order are Lovelace, Vance, Weber, Xu, Young, Zander. Apart from Ada that
    // reverses the first names, so an order left unchanged can't pass.
    proxy.setPrimarySortField(ContactGroupSortProxy::LastName);
    QCOMPARE(rowsOf(&proxy),
        (QStringList {"Ada Lovelace", "Fay Vance", "Emil Weber", "Dirk Xu", "Cleo Young", "Bert Zander"}));

    // A new name moves the row.
    ContactRecord ada = ContactRecords::six().first();
    // The copy keeps its id, so updateContact() changes the contact already loaded. Zyx sorts
    // after Zander, which takes Ada from the first row to the last.
    ada.properties.insert(Properties::LastName, QStringLiteral("Zyx"));
    contacts.updateContact(ada);
    QCOMPARE(rowsOf(&proxy).last(), QStringLiteral("Ada Zyx"));
}

void TestContactSearch::sortFollowsTheUsersChoice()
{
    SettingsStoreFixture settings({Vorn::Settings::User});
    ContactGroupSortProxy proxy;
    // Nothing stored sorts by last name, as the menu shows it.
    proxy.updatePrimarySortField();
    QCOMPARE(proxy.primarySortField(), ContactGroupSortProxy::LastName);
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("contactlist/sort"), QStringLiteral("first name"));
    proxy.updatePrimarySortField();
    QCOMPARE(proxy.primarySortField(), ContactGroupSortProxy::FirstName);
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("contactlist/sort"), QStringLiteral("last name"));
    proxy.updatePrimarySortField();
    QCOMPARE(proxy.primarySortField(), ContactGroupSortProxy::LastName);
    // The stored value is compared with case: First Name does not select the first name, and the
    // field stays at last name.
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("contactlist/sort"), QStringLiteral("First Name"));
    proxy.updatePrimarySortField();
    QCOMPARE(proxy.primarySortField(), ContactGroupSortProxy::LastName);
}

void TestContactSearch::sortProxyKeepsGroupsTogether()
{
    Contacts contacts;
    contacts.load(ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
    ContactGroupSortProxy proxy;
    proxy.setSourceModel(contacts.getGroupsModel(1));
    proxy.sort(0);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The field orders contacts inside a group only: Team reads Lovelace, Weber, Zander, and
    // Family starts again at Weber. Headers keep the groups' own order, with Team before Family.
    proxy.setPrimarySortField(ContactGroupSortProxy::LastName);
    QCOMPARE(rowsOf(&proxy),
        (QStringList {"[Favorites]", "Ada Lovelace", "Fay Vance", "[Team]", "Ada Lovelace", "Emil Weber", "Bert Zander",
            "[Family]", "Emil Weber", "Cleo Young", "[All Contacts]", "Fay Vance", "Dirk Xu"}));
    // A contact that comes online under the online filter lands in its place.
    contacts.getGroupsModel(1)->setFilter(16);
    QCOMPARE(rowsOf(&proxy).mid(0, 5),
        (QStringList {"[Favorites]", "Ada Lovelace", "[Team]", "Ada Lovelace", "Emil Weber"}));
    ContactRecord bert = ContactRecords::six().at(1);
    // Bert is in Team only. Zander comes after Weber, so his new row goes below Emil and pushes
    // the [Family] header from row 5 to row 6.
    bert.presenceState = PresenceData::Available;
    contacts.updateContact(bert);
    QCOMPARE(
        rowsOf(&proxy).mid(2, 5), (QStringList {"[Team]", "Ada Lovelace", "Emil Weber", "Bert Zander", "[Family]"}));
}

void TestContactSearch::sortProxyFilterIsLiteral()
{
    ContactGroupSortProxy proxy;
    proxy.setSourceModel(m_Contacts->getModel(3));
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.sort(0);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setFilterRegExp(QStringLiteral("+49 (30)"));
    QCOMPARE(rowsOf(&proxy), QStringList {"Ada Lovelace"});
    // The search text takes the place of the filter set before. Were both in force no row would be
    // left, since Team [x] has no number.
    proxy.setSearchText(QStringLiteral("[x]"));
    QCOMPARE(rowsOf(&proxy), QStringList {"Team [x]"});
    proxy.setSearchText(QString());
    QCOMPARE(proxy.rowCount(), 8);
}

void TestContactSearch::searchGroups()
{
    SearchFilter own(m_Contacts->getModel(3), true);
    own.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Declared before groups, as own is, so that both sources outlive the model that reads them.
    Contacts directory;
    directory.load(ContactRecords::own(), ContactRecords::six(), {});
    SearchGroups groups(nullptr);
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const Vorn::Contacts::GroupPtr ownGroup = groups.addSearchModel(&own);
    ownGroup->setName(QStringLiteral("Own Contacts"));
    const Vorn::Contacts::GroupPtr directoryGroup = groups.addSearchModel(directory.getModel(3));
    directoryGroup->setName(QStringLiteral("Directory"));
    QVERIFY(ownGroup->getId() != directoryGroup->getId());
    // The own filter is restricted and has no text yet, so its group is a bare header. The
    // directory is unfiltered and brings its six contacts, the first of them in row 2.
    QCOMPARE(rowsOf(&groups).mid(0, 3), (QStringList {"[Own Contacts]", "[Directory]", "Ada Lovelace"}));
    QCOMPARE(ownGroup->getContactCount(), 0);
    QCOMPARE(directoryGroup->getContactCount(), 6);
    QCOMPARE(groups.index(2, 0).data(GroupObjectRole).value<QObject*>(), directoryGroup.data());
    // Groups are counted from 0, so a contact of the second group gives 1.
    QCOMPARE(groups.index(2, 0).data(GroupOrderRole).toInt(), 1);
    QCOMPARE(groups.index(2, 0).data(ContactObjectRole).value<QObject*>(), directory.getContact(1));

    directoryGroup->setOpen(false);
    QCOMPARE(rowsOf(&groups), (QStringList {"[Own Contacts]", "[Directory]"}));
    QCOMPARE(groups.property("count").toInt(), 2);
    groups.removeGroup(directoryGroup);
    QCOMPARE(rowsOf(&groups), QStringList {"[Own Contacts]"});
    // The same group goes back in while still closed. Opening it gives two headers and six
    // contacts, 8 rows.
    groups.addGroup(directoryGroup);
    directoryGroup->setOpen(true);
    QCOMPARE(rowsOf(&groups).size(), 8);
}

void TestContactSearch::searchGroupsFollowTheirModels()
{
    SearchFilter own(m_Contacts->getModel(3), true);
    own.setFilterCaseSensitivity(Qt::CaseInsensitive);
    ContactGroupSortProxy sorted;
    SearchGroups groups(nullptr);
    const Vorn::Contacts::GroupPtr group = groups.addSearchModel(&own);
    group->setName(QStringLiteral("Own Contacts"));
    sorted.setSourceModel(&groups);
    sorted.sort(0);
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The text is set on the innermost model, and the rows have to come through SearchGroups to
    // the sorting proxy. Eve x was loaded after Team [x] but is sorted before it.
    own.setSearchText(QStringLiteral("e"));
    QCOMPARE(rowsOf(&sorted), (QStringList {"[Own Contacts]", "Ada Lovelace", "Bert", "Cleo", "Eve x", "Team [x]"}));
    QCOMPARE(group->getContactCount(), 5);
    own.setSearchText(QStringLiteral("ev"));
    QCOMPARE(rowsOf(&sorted), (QStringList {"[Own Contacts]", "Eve x"}));
    QCOMPARE(group->getContactCount(), 1);
    // A contact renamed into the search appears; the header keeps its place.
    ContactRecord hal = specialContacts().last();
    // Kevin holds ev and Hal does not. The id stays 8, so this renames the loaded contact instead
    // of adding one.
    hal.properties.insert(Properties::DisplayName, QStringLiteral("Kevin"));
    m_Contacts->updateContact(hal);
    QCOMPARE(rowsOf(&sorted), (QStringList {"[Own Contacts]", "Eve x", "Kevin"}));
    m_Contacts->removeContact(5);
    QCOMPARE(rowsOf(&sorted), (QStringList {"[Own Contacts]", "Kevin"}));
}

QTEST_GUILESS_MAIN(TestContactSearch)
#include "tst_contact_search.moc"
