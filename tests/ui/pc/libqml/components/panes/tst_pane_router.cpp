/*
 * Drives a PaneRouter together with its pane controllers and reads the outcome from models,
 * selections and action sources. init() loads two contacts, and build() creates the controllers as
 * children of one window object, connects their signals and hands the finished set to the router.
 * The tests then type text, change panes or step through the lists and compare the resulting
 * state. The controllers work on the shared contact store through plain pointers, so the window
 * has to be destroyed before the store.
 */
#include "libqml/components/panes/pane_router.h"
#include "support/model_tester.h"
#include "support/settings_store_fixture.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/settings/settings.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;
using namespace QML::Panes;

namespace {
// The contact belongs to exactly one group, and init() passes the same group name to load() in its
// list of groups.
ContactRecord record(int id, const QString& name, const QString& group)
{
    ContactRecord contact;
    contact.id = id;
    contact.properties.insert(Properties::DisplayName, name);
    contact.groups = QStringList {group};
    return contact;
}

// Missed as well as unread, so that the entry made from it reports new communications until the
// calls count as visited.
Vorn::History::Record missedCall()
{
    Vorn::History::Record call;
    call.type = Vorn::History::Record::Call;
    call.address = QStringLiteral("+4930555");
    // A minute ago rather than now, so that a visit stamped with the current time falls clearly
    // after the call.
    call.time = QDateTime::currentDateTime().addSecs(-60);
    call.missed = true;
    call.unread = true;
    return call;
}
} // namespace

// The pane controllers as the search field, the dial pad and a change of pane drive them together:
// which list the contact pane shows, where the typed text goes, and what a new pane resets.
class TestPaneRouter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() before and cleanup() after each test function, and once more for each
    // data row, so no test sees the state another one left.
    void init();
    void cleanup();
    void searchSwitchesTheList();
    void directoryPaneKeepsTheDirectory();
    void withoutDirectoryTheDirectoryPaneSearchesOwnContacts();
    void roomsAreFilteredAsTyped();
    void switchingPanesClearsSelections();
    void dialpadClosesTheActiveCommunications();
    void leavingTheCallsMarksThemVisited_data();
    void leavingTheCallsMarksThemVisited();
    void dialpadGetsItsNumberBack();
    void keyboardStepsGoToTheListAsked();

private:
    void build(bool withDirectory);

    // cleanup() releases these three by hand. Left to the destructor, they would go in reverse
    // order of declaration, and the contacts would be gone before the window whose children still
    // point to them.
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    std::unique_ptr<QObject> m_Window;
    std::unique_ptr<Vorn::Contacts::Contacts> m_Contacts;
    // Plain pointers to children of m_Window, as are m_Router and m_Rooms below. They dangle once
    // the window is reset, until build() assigns them again.
    PaneRouter::Controllers m_Panes;
    PaneRouter* m_Router = nullptr;
    QSortFilterProxyModel* m_Rooms = nullptr;
};

void TestPaneRouter::init()
{
    // The settings store comes first here and goes last in cleanup(), so it exists for as long as
    // the contacts and panes do.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Contacts = std::make_unique<Vorn::Contacts::Contacts>();
    m_Contacts->load(ContactRecord(),
        {record(1, QStringLiteral("Ada"), QStringLiteral("Team")),
            record(2, QStringLiteral("Bert"), QStringLiteral("Team"))},
        {QStringLiteral("Team")});
    build(true);
}

// Can run twice in one test, because init() has already called it with true when a test asks for
// build(false). Assigning the new window destroys the old one along with its controllers, so a
// pointer taken from m_Panes before the call is no longer valid after it.
void TestPaneRouter::build(bool withDirectory)
{
    m_Window = std::make_unique<QObject>();
    QObject* window = m_Window.get();
    // Drops the pointers to controllers that were just deleted with the previous window.
    m_Panes = PaneRouter::Controllers();
    m_Panes.activeComms = new ActiveCommsPane(window);
    m_Panes.contacts = new ContactsPane(m_Contacts.get(), nullptr, window);
    m_Panes.sources = new SelectionSources(nullptr, QString(), window);
    m_Panes.dialpad = new DialpadPane(m_Contacts.get(), window);
    // The user's own contacts stand in for the enterprise directory.
    m_Panes.directory = new DirectoryPane(withDirectory ? m_Contacts->getModel(3) : nullptr, nullptr, window);
    m_Panes.history = new HistoryPane(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(m_Contacts.get()), nullptr,
        {missedCall()}, nullptr, window);
    // The history pane asks for call logs by signal, so the timeline has to be connected to it for
    // the request to have an effect.
    connect(m_Panes.history, &HistoryPane::fetchCallLogs, m_Panes.history->timeline(),
        &Vorn::Models::Timeline::fetchCallLogs);
    m_Rooms = new QSortFilterProxyModel(window);
    // The first two names differ only in the second character, a dot against an x. A filter that
    // took the dot as a wildcard would match both.
    m_Rooms->setSourceModel(new QStringListModel({"a.b (x)", "axb (x)", "Team"}, window));
    m_Panes.rooms = new RoomsPane(m_Rooms, window);
    // The braces fill the lists in member order: contacts, active communications, history, dialled
    // number.
    m_Panes.sources->setLists({m_Panes.contacts->selectionHandler(), m_Panes.activeComms->activeSelectionHandler(),
        m_Panes.history->timelineSelectionHandler(), m_Panes.dialpad->dialledNumberContact()});
    connect(m_Panes.contacts->selectionModel(), &QItemSelectionModel::selectionChanged, m_Panes.sources,
        &SelectionSources::contactSelectionChanged);
    connect(m_Panes.history->selectionModel(), &QItemSelectionModel::selectionChanged, m_Panes.sources,
        &SelectionSources::timelineSelectionChanged);
    // The router is given the whole set at once, so every controller has to be assigned to m_Panes
    // before this line.
    m_Router = new PaneRouter(m_Panes, window);
    // The models are new with each build, so they have to be registered again each time. After
    // build(false) the entry for directoryGroups() is null.
    watchModels({m_Panes.contacts->contactModel(), m_Panes.contacts->contactsProxy(),
        m_Panes.contacts->ownSearchProxy(), m_Panes.directory->directoryGroups(), m_Panes.directory->directoryProxy(),
        m_Panes.activeComms->activeModel(), m_Panes.history->historyListModel(), m_Panes.history->timeline(), m_Rooms});
}

void TestPaneRouter::cleanup()
{
    // The controllers hold the raw pointer m_Contacts.get(), so they are destroyed with the window
    // before the contacts are.
    m_Window.reset();
    m_Contacts.reset();
    m_Settings.reset();
}

void TestPaneRouter::searchSwitchesTheList()
{
    // The handler stays the same object throughout. Showing another list means giving it another
    // source model, which is what the comparisons look at.
    Vorn::Models::SelectionHandler* list = m_Panes.contacts->contactModel();
    QCOMPARE(list->sourceModel(), m_Panes.contacts->contactsProxy());
    QSignalSpy searching(m_Router, &PaneRouter::searchingChanged);
    QSignalSpy hover(m_Router, &PaneRouter::hideContactMouseOver);
    m_Router->searchTextChanged(QStringLiteral("a"));
    QCOMPARE(list->sourceModel(), m_Panes.contacts->ownSearchProxy());
    QVERIFY(m_Router->isSearching());
    // A second letter changes the text but not the list. searchingChanged therefore stays at one
    // signal, while hideContactMouseOver comes with each text and reaches two.
    m_Router->searchTextChanged(QStringLiteral("ad"));
    QCOMPARE(searching.count(), 1); // the list changes once
    QCOMPARE(hover.count(), 2);
    QCOMPARE(m_Router->searchText(), QStringLiteral("ad"));
    QCOMPARE(m_Panes.contacts->ownContactsFilter()->searchText(), QStringLiteral("ad"));
    QCOMPARE(m_Panes.directory->directoryProxy()->searchText(), QStringLiteral("ad"));
    // "ad" occurs in Ada but not in Bert, which leaves one of the two contacts.
    QCOMPARE(m_Panes.contacts->ownContactsFilter()->rowCount(), 1);
    // The typed text is also what the dialled-number contact dials, and a source of the actions.
    QCOMPARE(m_Panes.dialpad->dialledNumberContact()->getPropertyValue(20).toString(), QStringLiteral("ad"));
    QVERIFY(m_Panes.sources->contactSources()->getSources().contains(m_Panes.dialpad->dialledNumberContact()));
    // Emptying the field is the second change of state: the full list returns and searchingChanged
    // goes from one to two.
    m_Router->searchTextChanged(QString());
    QCOMPARE(list->sourceModel(), m_Panes.contacts->contactsProxy());
    QCOMPARE(searching.count(), 2);
    QVERIFY(!m_Router->isSearching());
}

void TestPaneRouter::directoryPaneKeepsTheDirectory()
{
    Vorn::Models::SelectionHandler* list = m_Panes.contacts->contactModel();
    m_Router->setCurrentPane(Pane::DirectoryView);
    QCOMPARE(m_Router->currentView(), QStringLiteral("directoryView"));
    QCOMPARE(list->sourceModel(), m_Panes.directory->directoryGroups());
    // The directory pane counts as searching even with an empty field, unlike the contact pane.
    QVERIFY(m_Router->isSearching());
    // Typing and then clearing would bring back the full contact list in the contact pane. Here
    // the directory has to stay.
    m_Router->searchTextChanged(QStringLiteral("bert"));
    m_Router->searchTextChanged(QString());
    QCOMPARE(list->sourceModel(), m_Panes.directory->directoryGroups());
    // Back in the contact pane the text applies there again.
    m_Router->searchTextChanged(QStringLiteral("bert"));
    // The text typed in the directory pane is still in the field, so the contact pane opens on its
    // search list and not on the full one.
    m_Router->setCurrentPane(Pane::ContactsView);
    QCOMPARE(list->sourceModel(), m_Panes.contacts->ownSearchProxy());
    // The history pane leaves the list alone.
    m_Router->setCurrentPane(Pane::HistoryView);
    QCOMPARE(list->sourceModel(), m_Panes.contacts->ownSearchProxy());
}

void TestPaneRouter::withoutDirectoryTheDirectoryPaneSearchesOwnContacts()
{
    // Replaces the controllers from init(), so m_Panes and m_Router are read only after this call.
    build(false);
    QVERIFY(!m_Panes.directory->isAvailable());
    QVERIFY(!m_Panes.directory->directoryGroups());
    m_Router->setCurrentPane(Pane::DirectoryView);
    // With no directory to show, an empty field leaves the ordinary contact list in place, and
    // typed text below searches the user's own contacts.
    QCOMPARE(m_Panes.contacts->contactModel()->sourceModel(), m_Panes.contacts->contactsProxy());
    m_Router->searchTextChanged(QStringLiteral("ada"));
    QCOMPARE(m_Panes.contacts->contactModel()->sourceModel(), m_Panes.contacts->ownSearchProxy());
}

void TestPaneRouter::roomsAreFilteredAsTyped()
{
    // Typed before the change of pane, so that the contact filter and the dialled number hold a
    // known text that the room search must not overwrite.
    m_Router->searchTextChanged(QStringLiteral("ad"));
    m_Router->setCurrentPane(Pane::RoomsView);
    // The text has to be matched literally. As a regular expression its open bracket would be
    // invalid, and the dot alone would let "axb (x)" through as well.
    m_Router->searchTextChanged(QStringLiteral("a.b ("));
    QCOMPARE(m_Rooms->rowCount(), 1);
    QCOMPARE(m_Rooms->index(0, 0).data().toString(), QStringLiteral("a.b (x)"));
    // The contact filters and the dialled number stay as they were.
    QCOMPARE(m_Panes.contacts->ownContactsFilter()->searchText(), QStringLiteral("ad"));
    QCOMPARE(m_Panes.dialpad->dialledNumberContact()->getPropertyValue(20).toString(), QStringLiteral("ad"));
}

void TestPaneRouter::switchingPanesClearsSelections()
{
    QSignalSpy viewChanged(m_Router, &PaneRouter::currentViewChanged);
    QSignalSpy selectSession(m_Router, &PaneRouter::selectActiveSession);
    m_Panes.history->setTimelineFilter(Vorn::Models::TimelineFilter::Call);
    m_Panes.contacts->selectionHandler()->select(2, 0);
    // With Ctrl the call is added to the contact selected before it, so the two selections give
    // two sources.
    m_Panes.history->timelineSelectionHandler()->select(0, Qt::ControlModifier);
    QCOMPARE(m_Panes.sources->contactSources()->getSources().size(), 2);
    m_Router->setCurrentPane(Pane::HistoryView);
    QVERIFY(m_Panes.contacts->selectionHandler()->selection().isEmpty());
    QVERIFY(m_Panes.history->timelineSelectionHandler()->selection().isEmpty());
    QVERIFY(m_Panes.sources->contactSources()->getSources().isEmpty());
    // One change of pane gives one signal each, although two lists were cleared on the way.
    QCOMPARE(viewChanged.count(), 1);
    QCOMPARE(selectSession.count(), 1);
}

void TestPaneRouter::dialpadClosesTheActiveCommunications()
{
    Vorn::Models::ActiveCommsFilter* filter = m_Panes.activeComms->activeCommsFilter();
    // The dial pad closes the list only for as long as it is shown. The expanded state set here
    // has to survive that and return with the next pane.
    m_Panes.activeComms->setExpanded(true);
    m_Router->setCurrentPane(Pane::DialpadView);
    QVERIFY(!filter->getOpen());
    m_Router->setCurrentPane(Pane::HistoryView);
    QVERIFY(filter->getOpen());
    // What the user chose last comes back, closed as well as open.
    m_Panes.activeComms->setExpanded(false);
    // Same way through the dial pad, now from a collapsed list. Leaving must not open what the
    // user had closed.
    m_Router->setCurrentPane(Pane::DialpadView);
    m_Router->setCurrentPane(Pane::ContactsView);
    QVERIFY(!filter->getOpen());
}

void TestPaneRouter::leavingTheCallsMarksThemVisited_data()
{
    // Filter and pane travel as int and are cast back in the test. Visited is expected only where
    // the calls were on show and the new pane is neither the history itself nor reached from
    // another tab.
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("visited");
    QTest::newRow("calls, to the contacts")
        << int(Vorn::Models::TimelineFilter::Call) << int(Pane::ContactsView) << true;
    QTest::newRow("calls, to the dial pad")
        << int(Vorn::Models::TimelineFilter::Call) << int(Pane::DialpadView) << true;
    QTest::newRow("calls, to the history")
        << int(Vorn::Models::TimelineFilter::Call) << int(Pane::HistoryView) << false;
    QTest::newRow("chats, to the contacts")
        << int(Vorn::Models::TimelineFilter::Chat) << int(Pane::ContactsView) << false;
}

void TestPaneRouter::leavingTheCallsMarksThemVisited()
{
    QFETCH(int, filter);
    QFETCH(int, pane);
    QFETCH(bool, visited);

    // The calls are shown first so that row 0 is the missed call. The pointer is kept because the
    // filter set further down may change the rows.
    m_Panes.history->setTimelineFilter(Vorn::Models::TimelineFilter::Call);
    Vorn::Models::TimelineEntry* call = m_Panes.history->timeline()->entryAt(0);
    QVERIFY(call && call->hasNewComms());
    m_Panes.history->setTimelineFilter(filter);
    // Switching tabs away from the calls counts already; start over for the pane alone.
    m_Panes.history->timeline()->setLastCallLogsVisitedTime(QDateTime());
    m_Router->setCurrentPane(Pane(pane));
    QCOMPARE(m_Panes.history->timeline()->lastCallLogsVisitedTime().isValid(), visited);
    // For the chats row the entry is already seen, since the tab change did that and resetting the
    // time does not undo it. For the calls rows it is new exactly when no visit was recorded:
    // going to the history gives visited false, so the entry is still new.
    QCOMPARE(call->hasNewComms(), filter != int(Vorn::Models::TimelineFilter::Call) ? false : !visited);
}

void TestPaneRouter::dialpadGetsItsNumberBack()
{
    IContact* dialled = m_Panes.dialpad->dialledNumberContact();
    m_Router->setCurrentPane(Pane::DialpadView);
    m_Router->dialpadTextChanged(QStringLiteral("101"));
    // Elsewhere the dialled number is what the search field holds: nothing.
    m_Router->setCurrentPane(Pane::ContactsView);
    QCOMPARE(dialled->getPropertyValue(20).toString(), QString());

    // Created after the first visit to the dial pad, so the count covers the return alone.
    QSignalSpy restored(m_Router, &PaneRouter::dialpadTextRestored);
    m_Router->setCurrentPane(Pane::DialpadView);
    QCOMPARE(restored.count(), 1);
    QCOMPARE(restored.first().first().toString(), QStringLiteral("101"));
    // The comparison is with the whole list: the dialled number is back as a source, and it is the
    // only one.
    QCOMPARE(m_Panes.sources->contactSources()->getSources(), QList<Vorn::Actions::Source*> {dialled});
    QCOMPARE(dialled->getPropertyValue(20).toString(), QStringLiteral("101"));
    // An emptied dial pad is no source once the pane comes back.
    m_Router->dialpadTextChanged(QString());
    m_Router->setCurrentPane(Pane::ContactsView);
    m_Router->setCurrentPane(Pane::DialpadView);
    QVERIFY(m_Panes.sources->contactSources()->getSources().isEmpty());
}

void TestPaneRouter::keyboardStepsGoToTheListAsked()
{
    m_Panes.history->setTimelineFilter(Vorn::Models::TimelineFilter::Call);
    // Without further arguments the step goes to the contact list. The expected string equals the
    // id init() gave to Ada, the first contact.
    m_Router->moveSelection(false);
    QCOMPARE(m_Panes.contacts->selectionHandler()->selectionAsString(), QStringLiteral("1"));
    QVERIFY(m_Panes.history->timelineSelectionHandler()->selection().isEmpty());
    // The last two arguments choose the list: false and true reach the history, false and false
    // the active communications.
    m_Router->moveSelection(false, false, true);
    QCOMPARE(m_Panes.history->timelineSelectionHandler()->selection().size(), 1);
    // No active communication to step to: nothing selected there, nothing else changed.
    m_Router->moveSelection(false, false, false);
    QVERIFY(m_Panes.activeComms->activeSelectionHandler()->selection().isEmpty());
    QCOMPARE(m_Panes.history->timelineSelectionHandler()->selection().size(), 1);
}

// The test class has Q_OBJECT and is defined in a source file, so its moc output has to be
// included after it.
QTEST_MAIN(TestPaneRouter)
#include "tst_pane_router.moc"
