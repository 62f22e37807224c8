/*
 * Runs the list models that a user picks from: proxies over the contacts, over the running
 * sessions and over a session's participants. A SelectionHandler sits on top of another model,
 * lets only rows of one item type be selected and offers the state of a QItemSelectionModel as a
 * role of each row. Below it the source can be exchanged, searched, closed or sorted, and the
 * tests check that rows, counts and signals follow. Contacts are loaded afresh for each test, so
 * the expected rows and names depend on those records. Where a QAbstractItemModelTester is
 * attached, a breach of the model rules fails the test too.
 */
#include "support/contact_records.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/active_comms_filter.h"
#include "vorn/models/active_comms_model.h"
#include "vorn/models/comms_session_participants_sort.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/roles.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/selection_handler.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using Vorn::Contacts::Contacts;
using namespace Vorn::Models;

class TestSelectionModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyRowsOfTheItemTypeAreSelectable();
    void selectionReadsAsRole();
    void switchingTheSource();
    void activeCommunications();
    void activeCommsFilterOpensAndCloses();
    void participantsOrder_data();
    void participantsOrder();

private:
    // Owned by this class and renewed for each test. The tests keep their proxies on the stack, so
    // these are gone before cleanup() deletes the contacts.
    Contacts* m_Contacts = nullptr;
};

namespace {

// The first names of the contacts the list shows, top to bottom; "-" for a row without a contact.
QStringList firstNames(const QAbstractItemModel& list)
{
    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row) {
        // The role is read as a plain QObject pointer and then cast. qobject_cast gives null for a
        // null pointer, which is how a row without a contact ends up as "-".
        auto* contact
            = qobject_cast<Vorn::Contacts::IContact*>(list.index(row, 0).data(ContactObjectRole).value<QObject*>());
        names << (contact ? contact->getPropertyValue(Vorn::Contacts::Properties::FirstName).toString()
                          : QStringLiteral("-"));
    }
    return names;
}

} // namespace

void TestSelectionModels::init()
{
    m_Contacts = new Contacts;
    m_Contacts->load(ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
}

void TestSelectionModels::cleanup()
{
    delete m_Contacts;
    m_Contacts = nullptr;
}

void TestSelectionModels::onlyRowsOfTheItemTypeAreSelectable()
{
    SelectionHandler list(m_Contacts->getGroupsModel(1), ContactItem);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The number is written out, so giving ContactItem another value fails here.
    QCOMPARE(list.itemType(), 1);
    QVERIFY(!(list.flags(list.index(0, 0)) & Qt::ItemIsSelectable)); // the favourites header
    QVERIFY(list.flags(list.index(1, 0)) & Qt::ItemIsSelectable);
    QVERIFY(list.flags(list.index(1, 0)) & Qt::ItemIsEnabled);

    // The counterpart: a handler made for TimelineItem offers nothing to select in row 0 of model
    // 3.
    SelectionHandler history(m_Contacts->getModel(3), TimelineItem);
    QVERIFY(!(history.flags(history.index(0, 0)) & Qt::ItemIsSelectable));
}

void TestSelectionModels::selectionReadsAsRole()
{
    SelectionHandler list(m_Contacts->getGroupsModel(1), ContactItem);
    // The selection model works on the handler, not on the group model below it, so the indexes
    // passed to select() must come from the handler as well.
    QItemSelectionModel selection(&list);
    list.setSelectionModel(&selection);
    QCOMPARE(list.selectionModel(), &selection);
    QCOMPARE(list.roleNames().value(IsSelectedRole), QByteArray("isSelected"));
    QCOMPARE(list.roleNames().value(ItemKindRole), QByteArray("itemType"));
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    selection.select(list.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QVERIFY(list.index(2, 0).data(IsSelectedRole).toBool());
    QVERIFY(!list.index(1, 0).data(IsSelectedRole).toBool());
    // One signal for one row, naming just the selection role, so a view does not have to read the
    // other roles again.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int> {IsSelectedRole});

    // Moving the selection tells both rows.
    changed.clear();
    selection.select(list.index(4, 0), QItemSelectionModel::ClearAndSelect);
    // Row 2 loses the selection and row 4 gains it. Sorting the rows leaves open which of them is
    // reported first.
    QList<int> rows;
    for (const QList<QVariant>& signal : changed)
        rows.append(signal.at(0).toModelIndex().row());
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<int> {2, 4}));
    QVERIFY(!list.index(2, 0).data(IsSelectedRole).toBool());
}

void TestSelectionModels::switchingTheSource()
{
    // Built with true, this filter shows nothing as long as no search text is set. That makes it
    // the empty source needed below.
    SearchFilter search(m_Contacts->getModel(3), true);
    ContactGroupSortProxy grouped;
    grouped.setSourceModel(m_Contacts->getGroupsModel(1));
    SelectionHandler list(&grouped, ContactItem);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Both spies are created after the handler has its first source, so they count only the
    // changes made from here on.
    QSignalSpy hasItems(&list, &SelectionHandler::hasItemsChanged);
    QSignalSpy count(&list, &SelectionHandler::countChanged);
    QVERIFY(list.hasItems());
    // This number follows from the records and the two groups loaded in init(); changing either
    // can change it.
    QCOMPARE(list.property("count").toInt(), 13);

    list.setSourceModel(&search);
    QVERIFY(!list.hasItems());
    // The step from 13 rows to none changes hasItems once.
    QCOMPARE(hasItems.count(), 1);
    QCOMPARE(list.property("hasItems").toBool(), false);

    search.setSearchText(QStringLiteral("Ada"));
    QVERIFY(list.hasItems());
    // This change comes from rows appearing in the source, not from setSourceModel(), so the
    // handler has to watch the source it was given.
    QCOMPARE(hasItems.count(), 2);
    QCOMPARE(list.count(), 1);
    // At least the steps from 13 to 0 and from 0 to 1 must be told. More signals are allowed, as
    // the filter may get there in several steps.
    QVERIFY(count.count() >= 2);
    // "Adam" matches nobody, so the list is empty again and hasItems changes a third time.
    search.setSearchText(QStringLiteral("Adam"));
    QCOMPARE(hasItems.count(), 3);
}

void TestSelectionModels::activeCommunications()
{
    ActiveCommsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Created on the heap so that it can be deleted while the model still lists it. The chat lives
    // on the stack and is taken out by hand at the end.
    auto* call = new QObject;
    call->setObjectName(QStringLiteral("call"));
    QObject chat;
    model.addSession(call);
    model.addSession(&chat);
    // Adding the same session twice keeps one row.
    model.addSession(&chat);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data(ItemKindRole).toInt(), int(ActiveCommunicationItem));
    QCOMPARE(model.index(0, 0).data(ActiveSessionObjectRole).value<QObject*>(), call);
    QCOMPARE(model.roleNames().value(348), QByteArray("session"));
    // A session that ends leaves the list.
    delete call;
    QCOMPARE(model.rowCount(), 1);
    // The chat has moved up from row 1 to row 0.
    QCOMPARE(model.index(0, 0).data(ActiveSessionObjectRole).value<QObject*>(), &chat);
    model.removeSession(&chat);
    QCOMPARE(model.count(), 0);
}

void TestSelectionModels::activeCommsFilterOpensAndCloses()
{
    ActiveCommsModel model;
    ActiveCommsFilter filter;
    filter.setSourceModel(&model);
    filter.sort(0);
    SelectionHandler list(&filter, ActiveCommunicationItem);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The sessions are declared after the models and are therefore destroyed before them: each
    // must leave the list while the proxies and the tester are still attached.
    QObject first;
    QObject second;
    model.addSession(&first);
    model.addSession(&second);
    QVERIFY(filter.getOpen());
    // With the sort on column 0 switched on, the sessions still appear in the order in which they
    // were added.
    QCOMPARE(list.index(1, 0).data(ActiveSessionObjectRole).value<QObject*>(), &second);
    QVERIFY(list.flags(list.index(0, 0)) & Qt::ItemIsSelectable);

    QSignalSpy open(&filter, &ActiveCommsFilter::openChanged);
    filter.setOpen(false);
    filter.setOpen(false);
    // The second setOpen(false) changes nothing and is not reported.
    QCOMPARE(open.count(), 1);
    QCOMPARE(list.rowCount(), 0);
    QObject third;
    // A session added while the filter is closed goes into the source model but stays hidden.
    model.addSession(&third);
    QCOMPARE(list.rowCount(), 0);
    filter.setProperty("open", true);
    // Opening again shows all three, including the one added meanwhile: closing hides the rows and
    // does not remove them. The property is set by name here, which covers that way in as well.
    QCOMPARE(list.rowCount(), 3);
}

void TestSelectionModels::participantsOrder_data()
{
    // 0 sorts by first name and 1 by last name. "order" is the result with that field,
    // "otherField" the one after switching to the other.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("moderatorsFirst");
    QTest::addColumn<bool>("ownRowFirst");
    QTest::addColumn<bool>("namedRoles");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("otherField");

    // Rows: Cleo Young (own), Ada Lovelace, Bert Zander (moderator), Fay Vance, a row without a contact.
    QTest::newRow("first names") << 0 << false << false << false << QStringList {"-", "Ada", "Bert", "Cleo", "Fay"}
                                 << QStringList {"-", "Ada", "Fay", "Cleo", "Bert"};
    // By last name the order is Lovelace, Vance, Young, Zander, hence Ada, Fay, Cleo, Bert. The
    // row without a contact comes before all names.
    QTest::newRow("last names") << 1 << false << false << false << QStringList {"-", "Ada", "Fay", "Cleo", "Bert"}
                                << QStringList {"-", "Ada", "Bert", "Cleo", "Fay"};
    // Bert leads as moderator, even ahead of the row without a contact; the others follow by name.
    QTest::newRow("moderators first") << 0 << true << false << false << QStringList {"Bert", "-", "Ada", "Cleo", "Fay"}
                                      << QStringList {"Bert", "-", "Ada", "Fay", "Cleo"};
    QTest::newRow("own row first") << 1 << false << true << false << QStringList {"Cleo", "-", "Ada", "Fay", "Bert"}
                                   << QStringList {"Cleo", "-", "Ada", "Bert", "Fay"};
    // The own row ranks above the moderator. That leaves Ada and Fay to be sorted by name, and
    // both fields put them in the same order, so the two lists are equal.
    QTest::newRow("own row, then moderators")
        << 1 << true << true << false << QStringList {"Cleo", "Bert", "-", "Ada", "Fay"}
        << QStringList {"Cleo", "Bert", "-", "Ada", "Fay"};
    // A source with roles of its own numbers, named "participant" and "contact".
    QTest::newRow("roles found by name") << 1 << true << false << true
                                         << QStringList {"Bert", "-", "Ada", "Fay", "Cleo"}
                                         << QStringList {"Bert", "-", "Ada", "Cleo", "Fay"};
}

void TestSelectionModels::participantsOrder()
{
    QFETCH(int, field);
    QFETCH(bool, moderatorsFirst);
    QFETCH(bool, ownRowFirst);
    QFETCH(bool, namedRoles);
    QFETCH(QStringList, order);
    QFETCH(QStringList, otherField);

    QStandardItemModel source;
    // With namedRoles the source uses numbers of its own, and the sorter can find the objects only
    // through the role names set below. Otherwise no such names are set and the usual role numbers
    // have to do.
    const int participantRole = namedRoles ? Qt::UserRole + 1 : int(ParticipantObjectRole);
    const int contactRole = namedRoles ? Qt::UserRole + 2 : int(ContactObjectRole);
    if (namedRoles)
        source.setItemRoleNames({{participantRole, "participant"}, {contactRole, "contact"}});
    const struct
    {
        // The number for getContact(); 0 makes a row whose contact is a null pointer. The rows are
        // listed in an order that no case expects, so an unsorted list cannot pass.
        int contact;
        bool own;
        bool moderator;
    } rows[] = {{3, true, false}, {1, false, false}, {2, false, true}, {6, false, false}, {0, false, false}};
    for (const auto& row : rows) {
        // The source is the parent of the participants and takes over the items in appendRow(), so
        // nothing needs to be deleted by hand.
        auto* participant = new QObject(&source);
        participant->setProperty("isMe", row.own);
        participant->setProperty("isModerator", row.moderator);
        auto* item = new QStandardItem;
        item->setData(QVariant::fromValue<QObject*>(participant), participantRole);
        item->setData(
            QVariant::fromValue<QObject*>(row.contact ? m_Contacts->getContact(row.contact) : nullptr), contactRole);
        source.appendRow(item);
    }
    CommsSessionParticipantsSort sorted(field, moderatorsFirst, ownRowFirst, nullptr);
    // Attached before the source is set, so that the tester also sees the change of source and the
    // sorting.
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorted.setSourceModel(&source);
    sorted.sort(0, Qt::AscendingOrder);
    QCOMPARE(firstNames(sorted), order);
    // Every row is a participant for the selection, its object where the selection looks for it.
    for (int row = 0; row < sorted.rowCount(); ++row) {
        QCOMPARE(sorted.index(row, 0).data(ItemKindRole).toInt(), int(ParticipantItem));
        // With named roles the source keeps the participant under Qt::UserRole + 1, so the proxy
        // has to answer the usual role from there.
        QVERIFY(sorted.index(row, 0).data(ParticipantObjectRole).value<QObject*>());
    }

    // The user switches the primary field: the list follows.
    sorted.changePrimarySortField(field == 0 ? 1 : 0);
    // sort() is not called again: the change of field alone must bring the rows into their new
    // order.
    QCOMPARE(firstNames(sorted), otherField);
}

QTEST_GUILESS_MAIN(TestSelectionModels)
#include "tst_selection_models.moc"
