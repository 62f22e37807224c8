/*
 * Checks the Contacts store against six known contacts and two named groups: lookup by id, IM
 * address and phone number, the flat lists that getModel() gives for a set of flags, and the list
 * with group headers from getGroupsModel(). Changes enter through the store and have to arrive
 * both as its own signals and as row changes in the models. Tests of such changes therefore get
 * their models and spies first, and compare rows and signal counts afterwards. init() gives each
 * test a newly loaded store, so a contact changed in one test doesn't show in the next.
 */
#include "support/contact_records.h"
#include "support/model_rows.h"
#include "vorn/actions/action.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/groups.h"
#include "vorn/models/roles.h"
#include "vorn/presence/presence_data.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Contacts::Contacts;
using Vorn::Contacts::IContact;
using Vorn::Contacts::IGroup;
using namespace Vorn::Models;
using Vorn::Presence::PresenceData;

namespace {

ContactRecords::ContactRecord withPresence(ContactRecords::ContactRecord record, int state, const QString& status)
{
    record.presenceState = state;
    record.statusText = status;
    return record;
}

} // namespace

class TestContacts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findsContacts_data();
    void findsContacts();
    void temporaryContacts();
    void models_data();
    void models();
    void modelRowsHoldTheContacts();
    void groupsModel();
    void groupsModelFilterAndOpenState();
    void groupCounts();
    void presenceChangeReachesRows();
    void addAndRemoveContacts();
    void addAndRemoveGroups();

private:
    // Replaced for each test function and data row. cleanup() deletes it after the test has
    // returned, when the spies and model testers, which are locals, are already gone.
    Contacts* m_Contacts = nullptr;
};

void TestContacts::init()
{
    m_Contacts = new Contacts;
    m_Contacts->load(ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
}

void TestContacts::cleanup()
{
    delete m_Contacts;
    m_Contacts = nullptr;
}

void TestContacts::findsContacts_data()
{
    // The column how names the lookup and key is its argument as text; an id of -1 stands for a
    // null result.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    // Id 0 is the own contact: it can be fetched by id, although it is neither in the lists nor
    // found by its IM address.
    QTest::newRow("own contact") << "id"
                                 << "0" << 0;
    QTest::newRow("by id") << "id"
                           << "3" << 3;
    QTest::newRow("unknown id") << "id"
                                << "99" << -1;
    QTest::newRow("IM address") << "jid"
                                << "cleo@example.net" << 3;
    QTest::newRow("IM address, other case") << "jid"
                                            << "CLEO@Example.NET" << 3;
    QTest::newRow("own IM address is not in the list") << "jid"
                                                       << "dana@example.net" << -1;
    QTest::newRow("empty IM address") << "jid"
                                      << "" << -1;
    QTest::newRow("address: IM") << "address"
                                 << "emil@example.net" << 5;
    QTest::newRow("address: number as written") << "address"
                                                << "+44 20 7946 0000" << 4;
    QTest::newRow("address: number in other form") << "address"
                                                   << "+493012345" << 1;
    QTest::newRow("address: unknown number") << "address"
                                             << "+49 30 9999" << -1;
    QTest::newRow("address: no digits") << "address"
                                        << "nobody" << -1;
}

void TestContacts::findsContacts()
{
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(int, id);
    IContact* contact = how == "id" ? m_Contacts->getContact(key.toInt())
        : how == "jid"              ? m_Contacts->getContactByJid(key)
                                    : m_Contacts->getContactByAddress(key);
    QCOMPARE(contact ? contact->getId() : -1, id);
}

void TestContacts::temporaryContacts()
{
    // createContact(-1) hands over a contact without a parent, so the test owns it and the
    // unique_ptr deletes it. Each gets a negative id of its own, which keeps it apart from the
    // loaded contacts.
    std::unique_ptr<IContact> first(m_Contacts->createContact(-1));
    std::unique_ptr<IContact> second(m_Contacts->createContact(-1));
    QVERIFY(first->isTemporary());
    QVERIFY(first->getId() < 0);
    QVERIFY(first->getId() != second->getId());
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(m_Contacts->getContact(first->getId()), nullptr);

    // Without a number it offers no call; the number makes it callable.
    const auto ids = [](const IContact* contact) {
        QList<int> result;
        for (const auto& action : contact->getActions())
            result.append(action.getId());
        return result;
    };
    QVERIFY(!ids(first.get()).contains(Vorn::Actions::Action::Call));
    QSignalSpy names(first.get(), &IContact::nameChanged);
    first->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 1234"));
    QVERIFY(ids(first.get()).contains(Vorn::Actions::Action::Call));
    // With no name set the number serves as the name shown, which is why setting it also emits
    // nameChanged, once.
    QCOMPARE(first->getUiName(), QStringLiteral("+49 30 1234"));
    QCOMPARE(names.count(), 1);
    // An empty value takes the property out instead of storing an empty text, so the contact is
    // back to having none.
    first->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QString());
    QVERIFY(first->getProperties().isEmpty());

    // A temporary contact is in no model.
    QCOMPARE(m_Contacts->getModel(3)->rowCount(), 6);
}

void TestContacts::models_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("3 own contacts") << 3
                                    << QStringList {"Ada Lovelace", "Bert Zander", "Cleo Young", "Dirk Xu",
                                           "Emil Weber", "Fay Vance"};
    // Flags combine: 17 is 0x10 with 1, where 0x10 leaves the online contacts, and 4099 is 0x1000
    // with 3, where 0x1000 leaves the favourites.
    QTest::newRow("17 online") << 17 << QStringList {"Ada Lovelace", "Cleo Young", "Emil Weber"};
    QTest::newRow("4099 favourites") << 4099 << QStringList {"Ada Lovelace", "Fay Vance"};
    QTest::newRow("0x8000 executives") << 0x8000 << QStringList {"Emil Weber"};
    // Both limits apply together. Ada and Fay are the favourites, but Fay is not online, so only
    // Ada is left.
    QTest::newRow("online favourites") << (0x1000 | 0x10 | 1) << QStringList {"Ada Lovelace"};
}

void TestContacts::models()
{
    QFETCH(int, flags);
    QFETCH(QStringList, names);
    QAbstractItemModel* model = m_Contacts->getModel(flags);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rowsOf(model), names);
    QCOMPARE(model->property("count").toInt(), names.size());
    // Asking again with the same flags gives the same object, so callers share one model.
    QCOMPARE(m_Contacts->getModel(flags), model);
}

void TestContacts::modelRowsHoldTheContacts()
{
    QAbstractItemModel* model = m_Contacts->getModel(3);
    const QModelIndex first = model->index(0, 0);
    QCOMPARE(first.data(ItemKindRole).toInt(), int(ContactItem));
    QCOMPARE(first.data(ContactObjectRole).value<QObject*>(), m_Contacts->getContact(1));
    const QHash<int, QByteArray> names = model->roleNames();
    // Written as numbers, so that renumbering a role fails here even if its constant is changed
    // along with it.
    QCOMPARE(names.value(316), QByteArray("itemType"));
    QCOMPARE(names.value(326), QByteArray("contact"));
    QCOMPARE(names.value(GroupObjectRole), QByteArray("group"));
}

void TestContacts::groupsModel()
{
    Groups* groups = m_Contacts->getGroupsModel(1);
    QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // 13 rows: four headers and nine contact rows, because a contact has a row in each of its
    // groups. [All Contacts] lists those in no named group: Dirk, and Fay, who is a favourite but
    // in neither Team nor Family.
    QCOMPARE(rowsOf(groups),
        (QStringList {"[Favorites]", "Ada Lovelace", "Fay Vance", "[Team]", "Ada Lovelace", "Bert Zander", "Emil Weber",
            "[Family]", "Cleo Young", "Emil Weber", "[All Contacts]", "Dirk Xu", "Fay Vance"}));
    // Headers name their group, rows their group too; the order is the groups' order.
    QCOMPARE(groups->index(3, 0).data(GroupObjectRole).value<QObject*>(), m_Contacts->getGroupByName("Team"));
    QCOMPARE(groups->index(4, 0).data(GroupObjectRole).value<QObject*>(), m_Contacts->getGroupByName("Team"));
    QCOMPARE(groups->index(4, 0).data(GroupOrderRole).toInt(), 1);
    QCOMPARE(groups->index(0, 0).data(ItemKindRole).toInt(), int(Groups::TypeGroup));
    QCOMPARE(groups->index(1, 0).data(ItemKindRole).toInt(), int(Groups::TypeContact));
}

void TestContacts::groupsModelFilterAndOpenState()
{
    Groups* groups = m_Contacts->getGroupsModel(1);
    QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Listens from before the first filter change, so the check at the end covers all four
    // changes.
    QSignalSpy resets(groups, &QAbstractItemModel::modelReset);

    // Dirk and Fay are offline, so [All Contacts] has nothing left to show and its header goes
    // too.
    groups->setFilter(16);
    QCOMPARE(rowsOf(groups),
        (QStringList {"[Favorites]", "Ada Lovelace", "[Team]", "Ada Lovelace", "Emil Weber", "[Family]", "Cleo Young",
            "Emil Weber"}));

    // A closed group keeps its header, unlike the one emptied by the filter: without it the group
    // could not be opened again from the list.
    m_Contacts->getGroupByName("Team")->setOpen(false);
    QCOMPARE(rowsOf(groups),
        (QStringList {"[Favorites]", "Ada Lovelace", "[Team]", "[Family]", "Cleo Young", "Emil Weber"}));

    // The filter is lifted while Team is still closed, so Team's three rows, offline Bert among
    // them, come in only when it opens. That makes the full 13 again.
    groups->setFilter(0);
    m_Contacts->getGroupByName("Team")->setOpen(true);
    QCOMPARE(rowsOf(groups).size(), 13);
    // Rows come and go one by one: the view keeps its place.
    QCOMPARE(resets.count(), 0);
}

void TestContacts::groupCounts()
{
    QCOMPARE(m_Contacts->getFavouritesGroup()->getContactCount(), 2);
    // Counts are memberships and not online contacts: Bert is offline and still one of the three.
    QCOMPARE(m_Contacts->getGroupByName("Team")->getContactCount(), 3);
    QCOMPARE(m_Contacts->getGroupByName("Family")->getContactCount(), 2);
    QCOMPARE(m_Contacts->getUngroupedGroup()->getContactCount(), 2);
    // Favourites, Team and Family: the group for ungrouped contacts is not in this list.
    QCOMPARE(m_Contacts->getGroups().size(), 3);
    QCOMPARE(m_Contacts->getGroups().first()->getId(), int(IGroup::FavouritesId));
}

void TestContacts::presenceChangeReachesRows()
{
    QAbstractItemModel* all = m_Contacts->getModel(3);
    QAbstractItemModel* online = m_Contacts->getModel(17);
    Groups* groups = m_Contacts->getGroupsModel(1);
    QAbstractItemModelTester allTester(all, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester onlineTester(online, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester groupsTester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy allChanged(all, &QAbstractItemModel::dataChanged);
    QSignalSpy groupsChanged(groups, &QAbstractItemModel::dataChanged);
    QSignalSpy onlineInserted(online, &QAbstractItemModel::rowsInserted);
    QSignalSpy contactChanged(m_Contacts, &Contacts::contactChanged);

    IContact* bert = m_Contacts->getContact(2);
    QVERIFY(!bert->isOnline());
    // Updating a known id changes the existing object, so the pointer bert stays valid and shows
    // the new presence. State 11 reads back as Busy, which counts as online.
    m_Contacts->updateContact(withPresence(ContactRecords::six().at(1), 11, QStringLiteral("On a call")));

    QCOMPARE(bert->getPresence()->getInternalPresence(), int(PresenceData::Busy));
    QCOMPARE(bert->getPresence()->getStatusText(), QStringLiteral("On a call"));
    // State and status text change in one update and give one signal, not two.
    QCOMPARE(contactChanged.count(), 1);
    QCOMPARE(allChanged.count(), 1);
    QCOMPARE(allChanged.first().at(0).toModelIndex().row(), 1);
    // Bert sits in Team only: one row of the groups model.
    QCOMPARE(groupsChanged.count(), 1);
    QCOMPARE(groupsChanged.first().at(0).toModelIndex().data(ContactObjectRole).value<QObject*>(), bert);
    // Coming online inserts a row in the online list, between Ada and Cleo where Bert's id puts
    // him.
    QCOMPARE(onlineInserted.count(), 1);
    QCOMPARE(rowsOf(online), (QStringList {"Ada Lovelace", "Bert Zander", "Cleo Young", "Emil Weber"}));

    // The same presence again changes nothing.
    m_Contacts->updateContact(withPresence(ContactRecords::six().at(1), 11, QStringLiteral("On a call")));
    QCOMPARE(contactChanged.count(), 1);

    m_Contacts->updateContact(withPresence(ContactRecords::six().at(1), 2, QString()));
    QCOMPARE(rowsOf(online), (QStringList {"Ada Lovelace", "Cleo Young", "Emil Weber"}));
}

void TestContacts::addAndRemoveContacts()
{
    QAbstractItemModel* all = m_Contacts->getModel(3);
    Groups* groups = m_Contacts->getGroupsModel(1);
    QAbstractItemModelTester allTester(all, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester groupsTester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(m_Contacts, &Contacts::contactAdded);
    QSignalSpy groupAdded(m_Contacts, &Contacts::groupAdded);

    // An id not yet known makes updateContact() add the contact, and a new group name creates the
    // group, so this one call gives one contactAdded and one groupAdded.
    m_Contacts->updateContact(ContactRecords::make(7, "Gus", "Ulm", "gus@example.net", QString(), {"Band"}, 10));
    QCOMPARE(added.count(), 1);
    QCOMPARE(groupAdded.count(), 1);
    QCOMPARE(rowsOf(all).last(), QStringLiteral("Gus Ulm"));
    QVERIFY(rowsOf(groups).contains("[Band]"));
    QCOMPARE(m_Contacts->getGroupByName("Band")->getContactCount(), 1);

    Vorn::Contacts::ContactPtr ada(m_Contacts->getContact(1));
    QSignalSpy removed(m_Contacts, &Contacts::contactRemoved);
    QVERIFY(m_Contacts->removeContact(1));
    // Id 1 is gone by now: the second call returns false and emits nothing, hence one signal for
    // two calls.
    QVERIFY(!m_Contacts->removeContact(1));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!rowsOf(all).contains("Ada Lovelace"));
    QVERIFY(!rowsOf(groups).contains("Ada Lovelace"));
    QCOMPARE(m_Contacts->getFavouritesGroup()->getContactCount(), 1);
    // Deleted later, so that views let go of it first; the guarded pointer then reads null.
    QVERIFY(ada);
    // QTRY_VERIFY runs the event loop while it waits, which the deferred deletion needs.
    QTRY_VERIFY(!ada);
}

void TestContacts::addAndRemoveGroups()
{
    Groups* groups = m_Contacts->getGroupsModel(1);
    QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(m_Contacts, &Contacts::groupAdded);
    QSignalSpy removed(m_Contacts, &Contacts::groupRemoved);

    IGroup* friends = m_Contacts->addGroup(QStringLiteral("Friends"));
    // A name already in use returns the existing group, so two calls give one groupAdded.
    QCOMPARE(m_Contacts->addGroup(QStringLiteral("Friends")), friends);
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_Contacts->getGroups().size(), 4);
    // A new group goes behind the other named ones and before [All Contacts]. It shows its header
    // although it has no contacts yet.
    QCOMPARE(rowsOf(groups).at(rowsOf(groups).indexOf("[All Contacts]") - 1), QStringLiteral("[Friends]"));

    // Favourites can't be removed, and an unknown id is refused the same way. Neither emits
    // groupRemoved, so the count below is 1.
    QVERIFY(!m_Contacts->removeGroup(IGroup::FavouritesId));
    QVERIFY(!m_Contacts->removeGroup(12345));
    // Removing a group keeps its contacts. Emil was in Family too, but he is still in Team and so
    // does not move to [All Contacts].
    QVERIFY(m_Contacts->removeGroup(m_Contacts->getGroupByName("Family")->getId()));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_Contacts->getGroups().size(), 3);
    // Cleo was only in Family: she now counts as in no group.
    QCOMPARE(rowsOf(groups).mid(rowsOf(groups).indexOf("[All Contacts]")),
        (QStringList {"[All Contacts]", "Cleo Young", "Dirk Xu", "Fay Vance"}));
}

QTEST_GUILESS_MAIN(TestContacts)
#include "tst_contacts.moc"
