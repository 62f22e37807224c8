/*
 * Checks how selections in the contact list, the active communications and the history become the
 * two source lists of a SelectionSources object. init() uses a ContactsPane for the contacts and
 * small item models for the other two lists, then connects the selection models to the slots under
 * test. The tests select rows through the handlers, where the second argument carries the keyboard
 * modifiers, and compare both the remaining selections and the resulting sources. The objects
 * behind the rows belong to one window that is rebuilt for each test.
 */
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/selection_sources.h"
#include "support/model_tester.h"
#include "support/settings_store_fixture.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/settings/settings.h"

#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using QML::Panes::SelectionSources;
using Vorn::Actions::Source;
using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;

namespace {
ContactRecord record(int id, const QString& name)
{
    ContactRecord contact;
    contact.id = id;
    contact.properties.insert(Properties::DisplayName, name);
    contact.groups = QStringList {QStringLiteral("Team")};
    return contact;
}

// The row carries its kind and a plain object pointer under the given role, which is how the
// selection handlers find the object. The item does not own that object, so clearing the model
// leaves it alive.
QStandardItem* row(int kind, int role, QObject* object)
{
    auto* item = new QStandardItem;
    item->setData(kind, Utils::SelectionHandlerBase::kItemKindRole);
    item->setData(QVariant::fromValue(object), role);
    return item;
}
} // namespace

// How the three lists' selections become what the main actions act on, and how a click in one list
// clears the others.
class TestSelectionSources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ctrlKeepsTheOtherListsSelection();
    void activeSelectionTakesOverUnlessCtrl();
    void historySelectionFeedsTheContactSources();
    void selectingAContactDropsTheDialledNumber();
    void roomSelectionClearsTheActiveSelection();
    void listsThatWentAwayCountAsEmpty();
    void aResetListTakesItsSourcesAlong_data();
    void aResetListTakesItsSourcesAlong();

private:
    QList<Source*> contactSources() const { return m_Sources->contactSources()->getSources(); }
    QList<Source*> activeSources() const { return m_Sources->activeSources()->getSources(); }

    std::unique_ptr<SettingsStoreFixture> m_Settings;
    std::unique_ptr<QObject> m_Window;
    std::unique_ptr<Vorn::Contacts::Contacts> m_Contacts;
    // Keeps the same handlers that setLists() receives, so the tests can click in them. The
    // members are guarded pointers, which lets one test delete a list.
    SelectionSources::Lists m_Lists;
    SelectionSources* m_Sources = nullptr;
    QML::Panes::ContactsPane* m_ContactsPane = nullptr;
    QStandardItemModel* m_ActiveModel = nullptr;
    QStandardItemModel* m_HistoryModel = nullptr;
    // Sessions and entries are stored in row order, so index 0 here is what select(0, ...) picks
    // in the matching list.
    QList<IContact*> m_Sessions;
    QList<Vorn::Models::TimelineEntry*> m_Entries;
};

void TestSelectionSources::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Contacts = std::make_unique<Vorn::Contacts::Contacts>();
    m_Contacts->load(ContactRecord(), {record(1, QStringLiteral("Ada")), record(2, QStringLiteral("Bert"))},
        {QStringLiteral("Team")});
    m_Window = std::make_unique<QObject>();
    QObject* window = m_Window.get();

    auto* contacts = new QML::Panes::ContactsPane(m_Contacts.get(), nullptr, window);
    watchModels({contacts->contactModel()});
    m_ContactsPane = contacts;

    // Two active communications; their objects only need to be action sources.
    auto* active = new QStandardItemModel(window);
    for (int i = 0; i < 2; ++i) {
        m_Sessions.append(m_Contacts->createContact(-1));
        // The window takes ownership, so the contact is destroyed with the rest of the fixture in
        // cleanup().
        m_Sessions.last()->setParent(window);
        active->appendRow(row(2, Utils::SelectionHandlerBase::kActiveSessionObjectRole, m_Sessions.last()));
    }
    auto* activeSelection = new QItemSelectionModel(active, window);
    m_ActiveModel = active;

    auto* history = new QStandardItemModel(window);
    for (int i = 0; i < 2; ++i) {
        m_Entries.append(new Vorn::Models::TimelineEntry(Vorn::History::Record(), nullptr, window));
        history->appendRow(row(4, Utils::SelectionHandlerBase::kTimelineEntryObjectRole, m_Entries.last()));
    }
    auto* historySelection = new QItemSelectionModel(history, window);
    m_HistoryModel = history;

    m_Lists = SelectionSources::Lists();
    m_Lists.contacts = contacts->selectionHandler();
    m_Lists.active = new Utils::ActiveSelectionHandler(active, activeSelection, window);
    m_Lists.history = new Utils::TimelineSelectionHandler(history, historySelection, window);
    m_Lists.dialledNumberContact = m_Contacts->createContact(-1);
    m_Lists.dialledNumberContact->setParent(window);
    m_Sources = new SelectionSources(nullptr, QStringLiteral("Dana"), window);
    // The lists are set before the signals are connected, so the slots already know them when the
    // first selection arrives.
    m_Sources->setLists(m_Lists);
    connect(contacts->selectionModel(), &QItemSelectionModel::selectionChanged, m_Sources,
        &SelectionSources::contactSelectionChanged);
    connect(
        activeSelection, &QItemSelectionModel::selectionChanged, m_Sources, &SelectionSources::activeSelectionChanged);
    connect(historySelection, &QItemSelectionModel::selectionChanged, m_Sources,
        &SelectionSources::timelineSelectionChanged);
}

void TestSelectionSources::cleanup()
{
    // The window goes first, because its children still refer to the contact store.
    m_Window.reset();
    m_Contacts.reset();
    // init() appends to these lists and QtTest reuses the same test object. Left uncleared, index
    // 0 in the next test would be an object deleted with the old window.
    m_Sessions.clear();
    m_Entries.clear();
    m_Settings.reset();
}

void TestSelectionSources::ctrlKeepsTheOtherListsSelection()
{
    m_Lists.active->select(0, 0);
    QCOMPARE(activeSources(), QList<Source*> {m_Sessions[0]});
    m_Lists.contacts->select(2, Qt::ControlModifier); // Ada, under two headers
    QCOMPARE(m_Lists.active->selection().size(), 1);
    QCOMPARE(activeSources(), QList<Source*> {m_Sessions[0]});
    // Row 3 follows Ada in row 2. Without Ctrl the click replaces her selection as well as
    // clearing the active list, so one source with id 2 is left.
    m_Lists.contacts->select(3, 0); // Bert, a plain click
    QVERIFY(m_Lists.active->selection().isEmpty());
    QVERIFY(activeSources().isEmpty());
    const QList<Source*> sources = contactSources();
    QCOMPARE(sources.size(), 1);
    QCOMPARE(qobject_cast<IContact*>(sources.first())->getId(), 2);
}

void TestSelectionSources::activeSelectionTakesOverUnlessCtrl()
{
    m_Lists.contacts->select(2, 0);
    // A plain click in the history does not clear the contact list's selection: the count below is
    // still one.
    m_Lists.history->select(0, 0);
    m_Lists.active->select(0, Qt::ControlModifier);
    QCOMPARE(m_Lists.contacts->selection().size(), 1);
    QVERIFY(m_Lists.history->selection().isEmpty()); // always cleared
    // Ctrl adds the second row to the first within the same list, which gives both sessions as
    // sources.
    m_Lists.active->select(1, Qt::ControlModifier);
    QCOMPARE(activeSources(), (QList<Source*> {m_Sessions[0], m_Sessions[1]}));
    m_Lists.active->clearSelection();
    QVERIFY(activeSources().isEmpty());
    // The same kind of click without Ctrl now clears the contact list and its sources too.
    m_Lists.active->select(1, 0);
    QVERIFY(m_Lists.contacts->selection().isEmpty());
    QVERIFY(contactSources().isEmpty());
    QCOMPARE(activeSources(), QList<Source*> {m_Sessions[1]});
}

void TestSelectionSources::historySelectionFeedsTheContactSources()
{
    m_Lists.active->select(0, 0);
    m_Lists.history->select(0, 0);
    QVERIFY(m_Lists.active->selection().isEmpty());
    QVERIFY(activeSources().isEmpty());
    m_Lists.history->select(1, Qt::ControlModifier);
    // The sources are the timeline entries themselves, not contacts looked up from them.
    QCOMPARE(contactSources(), (QList<Source*> {m_Entries[0], m_Entries[1]}));
    m_Lists.history->select(0, Qt::ControlModifier); // deselected: its source goes
    QCOMPARE(contactSources(), QList<Source*> {m_Entries[1]});
    m_Lists.history->clearSelection();
    QVERIFY(contactSources().isEmpty());
}

void TestSelectionSources::selectingAContactDropsTheDialledNumber()
{
    m_Sources->addContactSource(m_Lists.dialledNumberContact);
    m_Sources->addContactSource(m_Lists.dialledNumberContact); // once only
    QCOMPARE(contactSources(), QList<Source*> {m_Lists.dialledNumberContact.data()});
    // The contact takes the place of the dialled number instead of joining it, so the count stays
    // at one.
    m_Lists.contacts->select(2, 0);
    QCOMPARE(contactSources().size(), 1);
    QVERIFY(!contactSources().contains(m_Lists.dialledNumberContact.data()));
}

void TestSelectionSources::roomSelectionClearsTheActiveSelection()
{
    m_Lists.contacts->select(2, 0);
    m_Lists.active->select(0, Qt::ControlModifier);
    // The fixture has no room list, so the slot is called directly. It clears the active selection
    // even though that was made with Ctrl, and leaves the contact list alone.
    m_Sources->roomsSelectionChanged(3);
    QVERIFY(m_Lists.active->selection().isEmpty());
    QCOMPARE(m_Lists.contacts->selection().size(), 1);
}

void TestSelectionSources::listsThatWentAwayCountAsEmpty()
{
    m_Lists.contacts->select(2, 0);
    m_Lists.history->select(0, Qt::ControlModifier);
    QCOMPARE(contactSources().size(), 2);
    // Deletes the handler while SelectionSources still refers to it. The window is its parent and
    // forgets a deleted child, so cleanup() does not delete it twice.
    delete m_Lists.history.data();
    // A change reported after its list went: nothing is left selected there.
    m_Sources->timelineSelectionChanged(QItemSelection(), QItemSelection());
    // Both sources are gone, the contact's as well as the one from the deleted history.
    QVERIFY(contactSources().isEmpty());
    // Nothing is compared afterwards: the call only has to get through with the history list gone.
    m_Sources->roomsSelectionChanged(0);
}

// A list whose model is reset shows nothing selected any more; the actions must not act on what it
// had selected, while the other lists keep theirs.
void TestSelectionSources::aResetListTakesItsSourcesAlong_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("contact list shows another list") << "contacts";
    QTest::newRow("active communications reset") << "active";
    QTest::newRow("history reset") << "history";
}

// A QItemSelectionModel empties itself on a model reset without emitting selectionChanged, so the
// connections made in init() do not report it. The sources have to follow the reset in another
// way, and that is what each branch checks.
void TestSelectionSources::aResetListTakesItsSourcesAlong()
{
    QFETCH(QString, list);

    if (list == QLatin1String("active")) {
        m_Lists.contacts->select(2, 0);
        // Ctrl keeps the contact selected, which gives the test a second list that must come
        // through the reset unchanged.
        m_Lists.active->select(0, Qt::ControlModifier);
        QCOMPARE(activeSources(), QList<Source*> {m_Sessions[0]});
        m_ActiveModel->clear();
        QVERIFY(m_Lists.active->selection().isEmpty());
        QVERIFY(activeSources().isEmpty());
        QCOMPARE(contactSources().size(), 1); // the contact list is as it was
        return;
    }
    if (list == QLatin1String("history")) {
        m_Lists.active->select(0, 0);
        m_Lists.history->select(0, 0);
        QCOMPARE(contactSources(), QList<Source*> {m_Entries[0]});
        // Deletes the rows and resets the model. The entries belong to the window and stay valid.
        m_HistoryModel->clear();
        QVERIFY(m_Lists.history->selection().isEmpty());
        QVERIFY(contactSources().isEmpty());
        return;
    }
    // Reached for "contacts", which is not compared by name, so a new data row without its own
    // branch would also end up here.
    m_Lists.active->select(0, 0);
    m_Lists.contacts->select(2, Qt::ControlModifier);
    QCOMPARE(contactSources().size(), 1);
    // Swaps the list under the contact handler instead of clearing a model. The selected contact
    // goes, while the session selected before it with a plain click remains a source.
    m_ContactsPane->showList(m_ContactsPane->ownSearchProxy());
    QVERIFY(m_Lists.contacts->selection().isEmpty());
    QVERIFY(contactSources().isEmpty());
    QCOMPARE(activeSources(), QList<Source*> {m_Sessions[0]});
}

// As the class with Q_OBJECT is defined above in a source file, the moc output is included below
// it.
QTEST_MAIN(TestSelectionSources)
#include "tst_selection_sources.moc"
