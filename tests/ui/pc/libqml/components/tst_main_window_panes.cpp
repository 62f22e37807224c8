/*
 * Builds contact, active-session and history lists over small in-memory models, joins them to a
 * MainWindowPanes and checks how the panes react. Each test starts from a fresh set made by
 * init(), changes the search text, the view or a selection, and then reads the contact list's
 * source model, the filter texts or contactSources(). A selection goes from its handler to the
 * selection model, whose selectionChanged signal reaches the panes; these may then clear the other
 * lists and rebuild the action sources. The models and panes are children of one plain object,
 * which cleanup() deletes before the contacts they read.
 */
#include "Utils/active_selection_handler.h"
#include "Utils/contact_selection_handler.h"
#include "Utils/timeline_selection_handler.h"
#include "libqml/components/main_window_panes.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/properties.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/selection_handler.h"
#include "vorn/models/timeline_entry.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;

namespace {
// The contact has a display name and a single group, which init() also passes to load() in its
// list of groups.
ContactRecord record(int id, const QString& name, const QString& group)
{
    ContactRecord contact;
    contact.id = id;
    contact.properties.insert(Properties::DisplayName, name);
    contact.groups = QStringList {group};
    return contact;
}

// Puts the object under the role its list uses and the kind beside it: 2 for an active session, 4
// for a history entry. The item only points to the object; the model that takes the row owns the
// item.
QStandardItem* row(int kind, int role, QObject* object)
{
    auto* item = new QStandardItem;
    item->setData(kind, Utils::SelectionHandlerBase::kItemKindRole);
    item->setData(QVariant::fromValue(object), role);
    return item;
}
} // namespace

// The pane logic without a scene: which list the contact pane shows, where the search text goes,
// and how the three lists' selections make the action sources.
class TestMainWindowPanes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchSwitchesTheList();
    void directoryPaneKeepsTheDirectory();
    void roomsAreFilteredAsTyped();
    void switchingPanesClearsSelections();
    void ctrlKeepsTheOtherListsSelection();
    void activeSelectionTakesOverUnlessCtrl();
    void historySelectionFeedsTheContactSources();
    void dialpadNumbers_data();
    void dialpadNumbers();
    void dialpadGetsItsNumberBack();

private:
    // Parent of the models, handlers and panes. The raw pointers below are therefore valid only
    // between init() and cleanup().
    std::unique_ptr<QObject> m_Window;
    std::unique_ptr<Vorn::Contacts::Contacts> m_Contacts;
    QML::MainWindowPanes::Models m_Models;
    QML::MainWindowPanes* m_Panes = nullptr;
    QStandardItemModel* m_Active = nullptr;
    QStandardItemModel* m_History = nullptr;
    QStandardItemModel* m_Directory = nullptr;
    QObject* m_Session = nullptr;
    // In the order of the history rows, so m_Entries[0] belongs to row 0.
    QList<Vorn::Models::TimelineEntry*> m_Entries;
};

void TestMainWindowPanes::init()
{
    m_Contacts = std::make_unique<Vorn::Contacts::Contacts>();
    // Both contacts are in the one group. In the sorted contact list two headers come first, so
    // row 2 is Ada (id 1) and row 3 is Bert (id 2); the selection tests depend on these rows.
    m_Contacts->load(ContactRecord(),
        {record(1, QStringLiteral("Ada"), QStringLiteral("Team")),
            record(2, QStringLiteral("Bert"), QStringLiteral("Team"))},
        {QStringLiteral("Team")});
    m_Window = std::make_unique<QObject>();
    QObject* window = m_Window.get();

    auto* contactsProxy = new Vorn::Models::ContactGroupSortProxy(window);
    contactsProxy->setSourceModel(m_Contacts->getGroupsModel(1));
    contactsProxy->sort(0);
    // The search list is a chain of its own: contacts, then the text filter, then the sorting
    // proxy. It exists beside the grouped list, and the panes switch between the two.
    auto* ownFilter = new Vorn::Models::SearchFilter(m_Contacts->getModel(3), true, window);
    auto* ownSearchProxy = new Vorn::Models::ContactGroupSortProxy(window);
    ownSearchProxy->setSourceModel(ownFilter);
    // The list starts on the grouped contacts. Switching lists only changes this handler's source
    // model, so the selection model attached to it stays the same.
    auto* contactList = new Vorn::Models::SelectionHandler(contactsProxy, 1, window);
    auto* contactSelection = new QItemSelectionModel(contactList, window);
    contactList->setSelectionModel(contactSelection);

    // Left empty, as the tests only check whether the contact list has this model as its source.
    // Searching the directory goes through the separate proxy below.
    m_Directory = new QStandardItemModel(window);
    auto* directoryProxy = new Vorn::Models::ContactGroupSortProxy(window);
    directoryProxy->setSourceModel(m_Contacts->getModel(3));
    auto* rooms = new QSortFilterProxyModel(window);
    // The first two names differ only where the search text has a dot, so a dot read as a wildcard
    // would let both through.
    rooms->setSourceModel(new QStringListModel({"a.b (x)", "axb (x)", "Team"}, window));

    m_Session = new QObject(window);
    m_Active = new QStandardItemModel(window);
    m_Active->appendRow(row(2, Utils::SelectionHandlerBase::kActiveSessionObjectRole, m_Session));
    auto* activeSelection = new QItemSelectionModel(m_Active, window);

    m_History = new QStandardItemModel(window);
    // Two entries are enough to add one with Ctrl and take one away. They have no contact and
    // belong to the window object.
    for (int i = 0; i < 2; ++i) {
        m_Entries.append(new Vorn::Models::TimelineEntry(Vorn::History::Record(), nullptr, window));
        m_History->appendRow(row(4, Utils::SelectionHandlerBase::kTimelineEntryObjectRole, m_Entries.last()));
    }
    auto* historySelection = new QItemSelectionModel(m_History, window);

    // Starts from empty fields, so nothing from the previous test's deleted objects is carried
    // over.
    m_Models = QML::MainWindowPanes::Models();
    m_Models.contactListModel = contactList;
    m_Models.contactsProxy = contactsProxy;
    m_Models.ownSearchProxy = ownSearchProxy;
    m_Models.ownContactsFilter = ownFilter;
    m_Models.directoryProxy = directoryProxy;
    m_Models.directoryGroups = m_Directory;
    m_Models.chatRoomsFilter = rooms;
    // Each handler gets the same selection model that is connected to the panes below. With a
    // different one, selecting through the handler would never reach the panes.
    m_Models.contactSelection
        = new Utils::ContactSelectionHandler(contactList, contactSelection, m_Contacts.get(), window);
    m_Models.activeSelection = new Utils::ActiveSelectionHandler(m_Active, activeSelection, window);
    m_Models.timelineSelection = new Utils::TimelineSelectionHandler(m_History, historySelection, window);
    m_Models.dialledNumberContact = m_Contacts->createContact(-1);
    // Now deleted together with the window object, and so before m_Contacts.
    m_Models.dialledNumberContact->setParent(window);
    m_Panes = new QML::MainWindowPanes(m_Models, window);
    // Without these connections the handlers would still select rows, but the panes would neither
    // clear the other lists nor make any sources.
    connect(contactSelection, &QItemSelectionModel::selectionChanged, m_Panes,
        &QML::MainWindowPanes::contactSelectionChanged);
    connect(activeSelection, &QItemSelectionModel::selectionChanged, m_Panes,
        &QML::MainWindowPanes::activeSelectionChanged);
    connect(historySelection, &QItemSelectionModel::selectionChanged, m_Panes,
        &QML::MainWindowPanes::timelineSelectionChanged);
}

void TestMainWindowPanes::cleanup()
{
    // The window object goes first, since its models still refer to data of m_Contacts. The
    // entries were its children and are already deleted, so the list is emptied; otherwise init()
    // would append to dangling pointers and m_Entries[0] would be one of them.
    m_Window.reset();
    m_Contacts.reset();
    m_Entries.clear();
}

void TestMainWindowPanes::searchSwitchesTheList()
{
    QSignalSpy searching(m_Panes, &QML::MainWindowPanes::searchingChanged);
    // The first letter moves the list to the search chain. The second only changes the text, which
    // goes to the directory's filter too although its pane is not shown. Emptying the text brings
    // the grouped list back and gives the second signal.
    m_Panes->searchTextChanged(QStringLiteral("a"));
    QCOMPARE(m_Models.contactListModel->sourceModel(), m_Models.ownSearchProxy.data());
    QVERIFY(m_Panes->isSearching());
    m_Panes->searchTextChanged(QStringLiteral("ad"));
    QCOMPARE(searching.count(), 1); // the list changes once
    QCOMPARE(m_Models.ownContactsFilter->searchText(), QStringLiteral("ad"));
    QCOMPARE(m_Models.directoryProxy->searchText(), QStringLiteral("ad"));
    m_Panes->searchTextChanged(QString());
    QCOMPARE(m_Models.contactListModel->sourceModel(), m_Models.contactsProxy.data());
    QCOMPARE(searching.count(), 2);
    QVERIFY(!m_Panes->isSearching());
}

void TestMainWindowPanes::directoryPaneKeepsTheDirectory()
{
    m_Panes->setCurrentView(QStringLiteral("directoryView"));
    QCOMPARE(m_Models.contactListModel->sourceModel(), m_Models.directoryGroups.data());
    // Neither typing nor emptying the text changes the source here, unlike in the contact pane.
    m_Panes->searchTextChanged(QStringLiteral("bert"));
    m_Panes->searchTextChanged(QString());
    QCOMPARE(m_Models.contactListModel->sourceModel(), m_Models.directoryGroups.data());
    // Back in the contact pane the text applies there again.
    m_Panes->searchTextChanged(QStringLiteral("bert"));
    m_Panes->setCurrentView(QStringLiteral("contactsView"));
    QCOMPARE(m_Models.contactListModel->sourceModel(), m_Models.ownSearchProxy.data());
    // The history pane leaves the list alone.
    m_Panes->setCurrentView(QStringLiteral("historyView"));
    // The text "bert" is still set, so the search list stays as it was.
    QCOMPARE(m_Models.contactListModel->sourceModel(), m_Models.ownSearchProxy.data());
}

void TestMainWindowPanes::roomsAreFilteredAsTyped()
{
    m_Panes->searchTextChanged(QStringLiteral("ad"));
    m_Panes->setCurrentView(QStringLiteral("roomsView"));
    // The dot and the open bracket must count as plain characters: as a pattern the dot would also
    // match "axb (x)", and the unclosed bracket would be invalid.
    m_Panes->searchTextChanged(QStringLiteral("a.b ("));
    QCOMPARE(m_Models.chatRoomsFilter->rowCount(), 1);
    QCOMPARE(m_Models.chatRoomsFilter->index(0, 0).data().toString(), QStringLiteral("a.b (x)"));
    // The contact filters and the dialled number stay as they were.
    QCOMPARE(m_Models.ownContactsFilter->searchText(), QStringLiteral("ad"));
    // Property 20 holds the number to dial. The search field's text goes there as typed, letters
    // included, while the dialpad reduces its text to a number.
    QCOMPARE(m_Models.dialledNumberContact->getPropertyValue(20).toString(), QStringLiteral("ad"));
}

void TestMainWindowPanes::switchingPanesClearsSelections()
{
    m_Models.contactSelection->select(2, 0);
    m_Models.timelineSelection->select(0, 0);
    // Makes sure there are sources to lose, so the empty list at the end means something.
    QVERIFY(!m_Panes->contactSources().isEmpty());
    m_Panes->setCurrentView(QStringLiteral("historyView"));
    QVERIFY(m_Models.contactSelection->selection().isEmpty());
    QVERIFY(m_Models.timelineSelection->selection().isEmpty());
    QVERIFY(m_Panes->contactSources().isEmpty());
}

void TestMainWindowPanes::ctrlKeepsTheOtherListsSelection()
{
    m_Models.activeSelection->select(0, 0);
    QCOMPARE(m_Models.activeSelection->selection().size(), 1);
    m_Models.contactSelection->select(2, Qt::ControlModifier); // Ada, under two headers
    QCOMPARE(m_Models.activeSelection->selection().size(), 1);
    // Without Ctrl the click clears the active list and also replaces Ada, which leaves Bert as
    // the only source.
    m_Models.contactSelection->select(3, 0); // Bert, a plain click
    QVERIFY(m_Models.activeSelection->selection().isEmpty());
    const QList<Vorn::Actions::Source*> sources = m_Panes->contactSources();
    QCOMPARE(sources.size(), 1);
    QCOMPARE(qobject_cast<IContact*>(sources.first())->getId(), 2);
}

void TestMainWindowPanes::activeSelectionTakesOverUnlessCtrl()
{
    m_Models.contactSelection->select(2, 0);
    m_Models.timelineSelection->select(0, 0);
    // Ctrl saves the contact selection but not the history selection.
    m_Models.activeSelection->select(0, Qt::ControlModifier);
    QCOMPARE(m_Models.contactSelection->selection().size(), 1);
    QVERIFY(m_Models.timelineSelection->selection().isEmpty()); // always cleared
    // Row 0 is already selected, and selecting it again might change nothing and so send no
    // signal. Clearing it first makes the plain click a real change.
    m_Models.activeSelection->clearSelection();
    m_Models.activeSelection->select(0, 0);
    QVERIFY(m_Models.contactSelection->selection().isEmpty());
    QVERIFY(m_Panes->contactSources().isEmpty());
}

void TestMainWindowPanes::historySelectionFeedsTheContactSources()
{
    m_Models.activeSelection->select(0, 0);
    m_Models.timelineSelection->select(0, 0);
    QVERIFY(m_Models.activeSelection->selection().isEmpty());
    // Ctrl adds the second entry to the first, and both become sources. The same click on a
    // selected row removes it, leaving entry 1 alone.
    m_Models.timelineSelection->select(1, Qt::ControlModifier);
    QCOMPARE(m_Panes->contactSources(), (QList<Vorn::Actions::Source*> {m_Entries[0], m_Entries[1]}));
    m_Models.timelineSelection->select(0, Qt::ControlModifier); // deselected: its source goes
    QCOMPARE(m_Panes->contactSources(), QList<Vorn::Actions::Source*> {m_Entries[1]});
    m_Models.timelineSelection->clearSelection();
    QVERIFY(m_Panes->contactSources().isEmpty());
}

void TestMainWindowPanes::dialpadNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<bool>("isSource");
    // Spaces and brackets are dropped, while the leading plus and the digits stay.
    QTest::newRow("a number") << "+49 (30) 555"
                              << "+4930555" << true;
    QTest::newRow("no number: nothing to dial, still the source") << "ada"
                                                                  << "" << true;
    // Both this row and "ada" dial nothing, but only an empty text takes the contact out of the
    // sources.
    QTest::newRow("emptied") << ""
                             << "" << false;
}

void TestMainWindowPanes::dialpadNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, dialled);
    QFETCH(bool, isSource);

    // The view is set first because changing it writes the number as well, which would overwrite
    // the marker below.
    m_Panes->setCurrentView(QStringLiteral("dialpadView"));
    // An old value, so that an empty result shows the number was really cleared and not just never
    // set.
    m_Models.dialledNumberContact->setPropertyValue(20, QStringLiteral("stale"));
    m_Panes->dialpadTextChanged(text);
    QCOMPARE(m_Models.dialledNumberContact->getPropertyValue(20).toString(), dialled);
    QCOMPARE(m_Panes->contactSources().contains(m_Models.dialledNumberContact.data()), isSource);
    // The text is kept as typed, with its spaces and brackets; only the number to dial is reduced.
    QCOMPARE(m_Panes->dialpadText(), text);
}

void TestMainWindowPanes::dialpadGetsItsNumberBack()
{
    m_Panes->setCurrentView(QStringLiteral("dialpadView"));
    m_Panes->dialpadTextChanged(QStringLiteral("101"));
    // Elsewhere the dialled number is what the search field holds: nothing.
    m_Panes->setCurrentView(QStringLiteral("contactsView"));
    QCOMPARE(m_Models.dialledNumberContact->getPropertyValue(20).toString(), QString());

    // Created after leaving the dialpad, so it counts only the return. The panes have kept "101":
    // they send it out for the field, write it to the contact again and make that contact the only
    // source.
    QSignalSpy restored(m_Panes, &QML::MainWindowPanes::dialpadTextRestored);
    m_Panes->setCurrentView(QStringLiteral("dialpadView"));
    QCOMPARE(restored.count(), 1);
    QCOMPARE(restored.first().first().toString(), QStringLiteral("101"));
    QCOMPARE(m_Panes->contactSources(), QList<Vorn::Actions::Source*> {m_Models.dialledNumberContact.data()});
    QCOMPARE(m_Models.dialledNumberContact->getPropertyValue(20).toString(), QStringLiteral("101"));
}

QTEST_MAIN(TestMainWindowPanes)
#include "tst_main_window_panes.moc"
