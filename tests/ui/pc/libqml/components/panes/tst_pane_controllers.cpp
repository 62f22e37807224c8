/*
 * Builds the pane controllers one at a time over a small set of contacts and checks their models,
 * selections and signals. No service session exists, so a command is recognised by the failed
 * request it leaves behind, and a question to the user is answered by a prepared test answer. Both
 * arrive through the event loop, which is why many checks wait. The contacts must outlive the
 * panes that point to them; the fixture sets everything up anew for each row and takes it down in
 * reverse. Several panes are also built without their data source and must then stay quiet.
 */
#include "Utils/history/timeline_ui_helper.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/panes/active_comms_pane.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/dialpad_pane.h"
#include "libqml/components/panes/directory_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/panes/pane_name.h"
#include "libqml/components/panes/rooms_pane.h"
#include "libqml/components/panes/temporary_contact.h"
#include "support/contact_records.h"
#include "support/message_window_test_answer.h"
#include "support/model_tester.h"
#include "support/settings_store_fixture.h"
#include "vorn/backend/request.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/settings/settings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using namespace QML::Panes;

namespace {
// Makes a record that lies the given number of minutes in the past, so a larger number means an
// older entry: 3 gives a time 180 seconds ago. The id stays unset; a test that deletes the entry
// has to fill it in.
Vorn::History::Record history(Vorn::History::Record::Type type, const QString& address, int minutesAgo)
{
    Vorn::History::Record record;
    record.type = type;
    record.address = address;
    record.time = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    return record;
}

// The contacts' names in a grouped list, headers left out.
QStringList contactNames(const QAbstractItemModel* model)
{
    // A header row yields no IContact for the role, and qobject_cast turns that, as well as a null
    // object, into null. Such rows are skipped, so positions in the result are not row numbers of
    // the model.
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(
                index.data(Utils::SelectionHandlerBase::kContactObjectRole).value<QObject*>()))
            names << contact->getUiName();
    }
    return names;
}

// The ids of the contact rows of the list, in their order.
QList<int> contactRows(const QAbstractItemModel* model, QList<int>* ids)
{
    // The rows and the ids run in parallel: the id at position i belongs to the row at position i.
    // The ids are appended without clearing the list, so the caller passes a valid pointer to an
    // empty one.
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(
                model->index(row, 0).data(Utils::SelectionHandlerBase::kContactObjectRole).value<QObject*>())) {
            rows << row;
            *ids << contact->getId();
        }
    }
    return rows;
}

// The open group-name dialogs.
QList<Widgets::GroupNameInput*> groupDialogs()
{
    QList<Widgets::GroupNameInput*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A dialog that has been closed but not yet deleted is still a top-level widget, hence the
        // visibility test.
        if (auto* dialog = qobject_cast<Widgets::GroupNameInput*>(widget); dialog && dialog->isVisible())
            dialogs << dialog;
    }
    return dialogs;
}

using RequestSpy = QList<QPair<int, int>>;

// What the contacts manager asked of the service: without a session each request fails, telling
// its kind and contact.
RequestSpy requests(const QSignalSpy& failed)
{
    // The first signal argument is the request's kind, the second the contact's id. A request that
    // concerns no contact, such as AddGroup, is expected with 0.
    RequestSpy asked;
    for (const QList<QVariant>& arguments : failed)
        asked << qMakePair(arguments.at(0).toInt(), arguments.at(1).toInt());
    return asked;
}
} // namespace

// Each pane controller on its own, without the window: what it owns, what it shows, and how its
// models behave as models.
class TestPaneControllers : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so settings, selections and contacts changed by
    // one do not reach the next.
    void init();
    void cleanup();
    void paneNames_data();
    void paneNames();
    void unknownNamesAreNoPane_data();
    void unknownNamesAreNoPane();
    void contactsPaneListsAndSearches();
    void contactsPaneFollowsPresenceAndOfflineChoice();
    void contactsPaneWithoutContacts();
    void contactsPaneGroupCommands();
    void contactsPaneRemovesAfterTheQuestion_data();
    void contactsPaneRemovesAfterTheQuestion();
    void contactsPaneAddsContactsByTheirCards();
    void contactsPaneGroupDialog();
    void directoryPaneGroupsAndFilters();
    void directoryPaneWithoutDirectory();
    void activeCommsPaneSelectsTheWaitingCall();
    void historyPaneFilters_data();
    void historyPaneFilters();
    void historyPaneDeletesVoiceMailAfterTheQuestion_data();
    void historyPaneDeletesVoiceMailAfterTheQuestion();
    void historyPaneVoiceMailNotices();
    void dialpadNumbers_data();
    void dialpadNumbers();
    void dialpadOwnsItsContact();
    void roomsPaneFiltersAsTyped();
    void roomsPaneMyRoomWithoutASession();

private:
    // The three members are built in this order and released in the opposite one.
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    std::unique_ptr<Vorn::Contacts::Contacts> m_Contacts;
    // A plain QObject is enough as the parent the panes ask for; no real window is opened.
    std::unique_ptr<QObject> m_Window;
};

void TestPaneControllers::init()
{
    // For the spies on the contacts manager's failed requests.
    qRegisterMetaType<Vorn::Backend::Request::Kind>("Vorn::Backend::Request::Kind");
    // QSignalSpy can record an argument only if its type is known to the meta-object system.
    qRegisterMetaType<Vorn::Backend::RequestError>("Vorn::Backend::RequestError");
    // Lets the contact carried by contactCardRequested be read back out of a spy's variant.
    qRegisterMetaType<Vorn::Contacts::IContact*>();
    // Comes before the contacts, so that nothing built afterwards works on other settings.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Contacts = std::make_unique<Vorn::Contacts::Contacts>();
    // Six contacts and two named groups; the directory test counts on the six.
    m_Contacts->load(ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
    m_Window = std::make_unique<QObject>();
}

void TestPaneControllers::cleanup()
{
    // Objects still parented to the window go first, while the contacts they may point to are
    // alive.
    m_Window.reset();
    m_Contacts.reset();
    m_Settings.reset();
}

void TestPaneControllers::paneNames_data()
{
    // The enumeration travels as an int, which QtTest can store and print without further
    // registration.
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("name");
    QTest::newRow("contacts") << int(Pane::ContactsView) << "contactsView";
    QTest::newRow("directory") << int(Pane::DirectoryView) << "directoryView";
    QTest::newRow("rooms") << int(Pane::RoomsView) << "roomsView";
    QTest::newRow("history") << int(Pane::HistoryView) << "historyView";
    QTest::newRow("dial pad") << int(Pane::DialpadView) << "dialpadView";
    QTest::newRow("web button") << int(Pane::WebButtonView) << "webButtonView";
    // No pane has the empty name, and the empty name leads back to no pane.
    QTest::newRow("none") << int(Pane::NoView) << "";
}

void TestPaneControllers::paneNames()
{
    QFETCH(int, pane);
    QFETCH(QString, name);
    QCOMPARE(paneName(Pane(pane)), name);
    // The names have to work in both directions, since a name is turned back into its pane.
    QCOMPARE(int(paneFromName(name)), pane);
}

void TestPaneControllers::unknownNamesAreNoPane_data()
{
    QTest::addColumn<QString>("name");
    // Names are case-sensitive: the pane is called "contactsView", with a small c.
    QTest::newRow("enumeration key") << "ContactsView";
    QTest::newRow("no such pane") << "chatView";
    // The empty pane goes by the empty string, not by a name formed like the others.
    QTest::newRow("the empty pane's key") << "noView";
    // The name is compared as it stands, without trimming.
    QTest::newRow("trailing blank") << "historyView ";
}

void TestPaneControllers::unknownNamesAreNoPane()
{
    QFETCH(QString, name);
    QCOMPARE(paneFromName(name), Pane::NoView);
}

void TestPaneControllers::contactsPaneListsAndSearches()
{
    ContactsPane pane(m_Contacts.get(), nullptr, m_Window.get());
    watchModels({pane.contactModel(), pane.contactsProxy(), pane.ownSearchProxy(), pane.ownContactsFilter()});
    QCOMPARE(pane.contactModel()->sourceModel(), pane.contactsProxy());
    QVERIFY(!pane.isSearching());
    // The two favourites are listed ahead of the groups, so mid(2, 3) in the checks of the order
    // skips them and takes the three members of Team.
    QCOMPARE(pane.favouritesModel()->rowCount(), 2);
    // The favourites first; then Team: Ada Lovelace, Emil Weber, Bert Zander, by last name as nothing
    // else is stored.
    QCOMPARE(contactNames(pane.contactModel()).mid(2, 3), (QStringList {"Ada Lovelace", "Emil Weber", "Bert Zander"}));

    QSignalSpy searching(&pane, &ContactsPane::searchingChanged);
    // Setting the text alone does not start a search; the pane counts as searching once the search
    // list is shown.
    pane.setSearchText(QStringLiteral("ER"));
    pane.showList(pane.ownSearchProxy());
    pane.showList(pane.ownSearchProxy());
    // Showing the same list twice signals one change.
    QCOMPARE(searching.count(), 1);
    QVERIFY(pane.isSearching());
    // Case does not matter, and the text may stand anywhere in the name: "ER" matches "Weber" as
    // well as "Bert".
    QCOMPARE(contactNames(pane.contactModel()), (QStringList {"Emil Weber", "Bert Zander"}));
    QCOMPARE(pane.ownContactsGroup()->getName(), QStringLiteral("Own Contacts"));
    pane.setSearchText(QStringLiteral("a.b"));
    // The list follows the new text without being shown again.
    QCOMPARE(contactNames(pane.contactModel()), QStringList {"Emil Weber"}); // by the number "a.b 17"
    pane.showList(nullptr); // no list is no change
    QVERIFY(pane.isSearching());
    pane.showList(pane.contactsProxy());
    // The second signal comes from leaving the search; the null list in between added none.
    QCOMPARE(searching.count(), 2);
    QVERIFY(!pane.isSearching());

    // Writing the setting does not reorder the list by itself; updatePrimarySortField() reads it.
    // By last name the order is Lovelace, Weber, Zander, by first name Ada, Bert, Emil.
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("contactlist/sort"), QStringLiteral("first name"));
    pane.updatePrimarySortField();
    QCOMPARE(contactNames(pane.contactModel()).mid(2, 3), (QStringList {"Ada Lovelace", "Bert Zander", "Emil Weber"}));
}

void TestPaneControllers::contactsPaneFollowsPresenceAndOfflineChoice()
{
    ContactsPane pane(m_Contacts.get(), nullptr, m_Window.get());
    watchModels({pane.contactModel(), pane.contactsProxy(), pane.ownSearchProxy(), pane.ownContactsFilter()});
    QCOMPARE(pane.onlineContactsCount(), 3); // Ada, Cleo, Emil
    QSignalSpy online(&pane, &ContactsPane::onlineContactsCountChanged);
    // Replaces the contact with id 2 by one that is the fourth to count as online. The pane has to
    // notice this through the contacts' own signals.
    m_Contacts->updateContact(
        ContactRecords::make(2, "Bert", "Zander", "bert@example.net", "+1 555 0100", {QStringLiteral("Team")}, 10));
    // One update may signal more than once; what matters is the count read afterwards.
    QVERIFY(online.count() >= 1);
    QCOMPARE(pane.onlineContactsCount(), 4);

    // Taken after the update, so that it can be compared with the list once offline contacts are
    // shown again.
    const int all = pane.contactModel()->rowCount();
    pane.selectionHandler()->select(1, 0);
    QCOMPARE(pane.selectionHandler()->selection().size(), 1);
    pane.setShowOfflineContacts(false);
    // The choice is passed down to the groups model held by the contacts, not kept in the pane's
    // proxies alone.
    QCOMPARE(m_Contacts->getGroupsModel(1)->getFilter(), 16);
    // Hiding rows clears the selection, so a later command cannot act on a contact that is out of
    // sight.
    QVERIFY(pane.selectionHandler()->selection().isEmpty());
    QVERIFY(pane.contactModel()->rowCount() < all);
    QVERIFY(!contactNames(pane.contactModel()).contains(QStringLiteral("Dirk Xu")));
    pane.setShowOfflineContacts(true);
    // Showing offline contacts again must bring back the full list, with no row lost or doubled.
    QCOMPARE(pane.contactModel()->rowCount(), all);
}

void TestPaneControllers::contactsPaneWithoutContacts()
{
    // Without contacts the models still exist but are empty, so a view can be bound to them. The
    // favourites are the exception and are null.
    ContactsPane pane(nullptr, nullptr, m_Window.get());
    watchModels({pane.contactModel(), pane.contactsProxy(), pane.ownSearchProxy(), pane.ownContactsFilter()});
    QCOMPARE(pane.contactModel()->rowCount(), 0);
    QCOMPARE(pane.onlineContactsCount(), 0);
    QVERIFY(!pane.favouritesModel());
    pane.setShowOfflineContacts(false);
    pane.setSearchText(QStringLiteral("a"));
    pane.showList(pane.ownSearchProxy());
    QCOMPARE(pane.contactModel()->rowCount(), 1); // the empty "Own Contacts" group
}

void TestPaneControllers::contactsPaneGroupCommands()
{
    ContactsPane pane(m_Contacts.get(), nullptr, m_Window.get());
    QList<int> ids;
    // The ids are needed later to tell which contacts the requests were made for.
    const QList<int> rows = contactRows(pane.contactModel(), &ids);
    QVERIFY(rows.size() >= 2);
    pane.selectionHandler()->select(rows.at(0), 0);
    // The modifier adds to the selection, whereas a plain select() starts a new one.
    pane.selectionHandler()->select(rows.at(1), Qt::ControlModifier);
    QCOMPARE(pane.selectionHandler()->selection().size(), 2);
    QSignalSpy failed(m_Contacts.get(), &Vorn::Contacts::Contacts::requestFailed);

    using Vorn::Backend::Request;
    // The group id is not checked: a failed request tells its kind and contact but not its group.
    pane.setSelectionInGroup(7, true);
    // Each selected contact gets its own request. The failures arrive through the event loop, so
    // the count is waited for.
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(requests(failed),
        (RequestSpy {qMakePair(int(Request::AddToGroup), ids.at(0)), qMakePair(int(Request::AddToGroup), ids.at(1))}));
    // The spy collects over the whole test; without clearing, the next count would include these
    // two.
    failed.clear();
    pane.setSelectionInGroup(7, false);
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(requests(failed).first(), qMakePair(int(Request::RemoveFromGroup), ids.at(0)));
    failed.clear();
    pane.addGroup(QStringLiteral("Friends"));
    // A new group concerns no contact, so 0 stands in the contact's place.
    QTRY_COMPARE(requests(failed), (RequestSpy {qMakePair(int(Request::AddGroup), 0)}));

    // Without contacts the commands ask nothing.
    ContactsPane without(nullptr, nullptr, m_Window.get());
    // There is no contacts object to signal a failure here; the check is that both calls return
    // without touching the null pointer.
    without.setSelectionInGroup(7, true);
    without.addGroup(QStringLiteral("Friends"));
}

void TestPaneControllers::contactsPaneRemovesAfterTheQuestion_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Delete, Yes") << int(Qt::Key_Delete) << int(QDialogButtonBox::Yes) << true << true;
    QTest::newRow("Delete, No") << int(Qt::Key_Delete) << int(QDialogButtonBox::No) << true << false;
    // Yes is prepared here as well, so if Backspace did ask, the contact would be removed and the
    // row would fail.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(QDialogButtonBox::Yes) << false << false;
}

void TestPaneControllers::contactsPaneRemovesAfterTheQuestion()
{
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, removed);

    ContactsPane pane(m_Contacts.get(), nullptr, m_Window.get());
    QList<int> ids;
    const QList<int> rows = contactRows(pane.contactModel(), &ids);
    QVERIFY(!rows.isEmpty());
    // The first row that holds a contact, as row 0 may be a group header.
    pane.selectionHandler()->select(rows.first(), 0);
    QSignalSpy failed(m_Contacts.get(), &Vorn::Contacts::Contacts::requestFailed);
    Dialogs::MessageWindowTestAnswer answers;
    // The answer is queued before the question is raised, since the question appears and is
    // answered while the event loop runs.
    answers.press(QDialogButtonBox::StandardButton(answer));

    pane.removeSelectionOnKey(key, false);
    if (asked) {
        // Waits for the answer and not just for the window, as the request can follow only after
        // the button is pressed.
        QTRY_VERIFY(!answers.shown().isEmpty() && answers.shown().first().answered);
        QCOMPARE(answers.shown().first().title, QStringLiteral("Confirm Deletion"));
        // The focus starts on No, so confirming without reading does not delete.
        QCOMPARE(answers.shown().first().focusButton, QDialogButtonBox::No);
    } else {
        QCOMPARE(answers.shown().size(), 0);
        // The prepared answer is still waiting, which confirms that no question used it up.
        QCOMPARE(answers.pendingAnswers(), 1);
    }
    if (removed) {
        // The request must name the selected contact: ids.first() belongs to rows.first().
        QTRY_COMPARE(
            requests(failed), (RequestSpy {qMakePair(int(Vorn::Backend::Request::RemoveContact), ids.first())}));
    } else {
        // A request would have failed by the next turn of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 0);
    }
}

void TestPaneControllers::contactsPaneAddsContactsByTheirCards()
{
    ContactsPane pane(m_Contacts.get(), nullptr, m_Window.get());
    QSignalSpy cards(&pane, &ContactsPane::contactCardRequested);
    Dialogs::MessageWindowTestAnswer answers;

    // Nothing selected, or only people already in the list: the card of a new contact.
    pane.addSelectedContacts(false);
    QList<int> ids;
    // Everyone in this list is a contact already, so selecting one gives nobody new to add.
    const QList<int> rows = contactRows(pane.contactModel(), &ids);
    QVERIFY(!rows.isEmpty());
    pane.selectionHandler()->select(rows.first(), 0);
    pane.addSelectedContacts(false);
    // One card for the call with no selection and one for the call with a known contact.
    QCOMPARE(cards.count(), 2);
    // A null contact in the signal means an empty card for somebody new, not the card of the
    // selected person.
    for (const QList<QVariant>& arguments : cards)
        QVERIFY(!arguments.first().value<Vorn::Contacts::IContact*>());
    QCOMPARE(answers.shown().size(), 0);
}

void TestPaneControllers::contactsPaneGroupDialog()
{
    // On the heap, because the pane has to be deleted in the middle of the test to see what
    // becomes of its dialog.
    auto* pane = new ContactsPane(m_Contacts.get(), nullptr, m_Window.get());
    QVERIFY(groupDialogs().isEmpty());
    pane->showAddGroupDialog(false);
    pane->showAddGroupDialog(false);
    // Asking twice must not open a second dialog.
    QTRY_COMPARE(groupDialogs().size(), 1);
    // Becomes null when the dialog is deleted, which the last check of this test needs.
    QPointer<Widgets::GroupNameInput> dialog = groupDialogs().first();
    QVERIFY(dialog->acceptEnabled());
    // A dialog that is already open follows the connection: a name cannot be accepted while the
    // service is out of reach, and can again afterwards.
    pane->setServiceReachable(false);
    QVERIFY(!dialog->acceptEnabled());
    pane->setServiceReachable(true);
    QVERIFY(dialog->acceptEnabled());

    // Its name goes to the service.
    QSignalSpy failed(m_Contacts.get(), &Vorn::Contacts::Contacts::requestFailed);
    // Emitted in the dialog's place, so the test does not depend on typing or on buttons.
    emit dialog->accepted(QStringLiteral("Friends"));
    QTRY_COMPARE(requests(failed), (RequestSpy {qMakePair(int(Vorn::Backend::Request::AddGroup), 0)}));
    // It closes with the pane.
    delete pane;
    // Passes whether the dialog has been deleted or only hidden. The null check comes first,
    // because a deleted dialog cannot be asked.
    QTRY_VERIFY(!dialog || !dialog->isVisible());
}

void TestPaneControllers::directoryPaneGroupsAndFilters()
{
    DirectoryPane pane(m_Contacts->getModel(3), nullptr, m_Window.get());
    QVERIFY(pane.isAvailable());
    watchModels({pane.directoryGroups(), pane.directoryProxy()});
    QCOMPARE(pane.directoryGroup()->getName(), QStringLiteral("Directory"));
    // The group counts as searching from the start, before a text has been entered.
    QVERIFY(pane.directoryGroup()->isSearching());
    // With no search text the whole directory is shown, which here is the six contacts loaded by
    // init().
    QCOMPARE(contactNames(pane.directoryGroups()).size(), 6);
    pane.setSearchText(QStringLiteral("zander"));
    QCOMPARE(contactNames(pane.directoryGroups()), QStringList {"Bert Zander"});
}

void TestPaneControllers::directoryPaneWithoutDirectory()
{
    // A missing directory leaves the pane without models, unlike the contacts pane, whose list
    // models exist but are empty. Users have to check isAvailable() or the pointers.
    DirectoryPane pane(nullptr, nullptr, m_Window.get());
    QVERIFY(!pane.isAvailable());
    QVERIFY(!pane.directoryGroups());
    QVERIFY(!pane.directoryProxy());
    QVERIFY(!pane.directoryGroup());
    // These calls come in whether or not there is a directory, so they have to accept the null
    // models.
    pane.setSearchText(QStringLiteral("x"));
    pane.updatePrimarySortField();
    pane.retranslate();
}

void TestPaneControllers::activeCommsPaneSelectsTheWaitingCall()
{
    ActiveCommsPane pane(m_Window.get());
    watchModels({pane.activeModel(), pane.activeCommsFilter(), pane.activeCommsModel()});
    // Expanded first, so the checks below can tell the filter's open state from the pane's
    // expanded state.
    pane.setExpanded(true);
    pane.followPane(Pane::DialpadView);
    // The dial pad closes the list through the filter while the expanded state stays, so changing
    // to another pane opens it again unaided.
    QVERIFY(!pane.activeCommsFilter()->getOpen());
    QVERIFY(pane.isExpanded());
    pane.followPane(Pane::ContactsView);
    QVERIFY(pane.activeCommsFilter()->getOpen());
    QObject chat;
    QObject call;
    // Sessions are read through properties, so plain objects can stand in for them. This one has
    // both call properties; the chat has neither.
    call.setProperty("callActive", true);
    call.setProperty("callState", 3);
    // A chat needs nobody's attention.
    pane.activeCommsModel()->addSession(&chat);
    // The chat is listed, so the empty selection below comes from its not being a waiting call and
    // not from an empty list.
    QCOMPARE(pane.activeModel()->rowCount(), 1);
    pane.selectActiveSession();
    QVERIFY(pane.activeSelectionHandler()->selection().isEmpty());
    // The sessions are locals declared after the pane and are destroyed before it, so both are
    // taken out of the model by hand.
    pane.activeCommsModel()->removeSession(&chat);
    pane.activeCommsModel()->addSession(&call);
    pane.selectActiveSession();
    QCOMPARE(pane.activeSelectionHandler()->selection(), QList<QObject*> {&call});
    pane.clearSelection();
    QVERIFY(pane.activeSelectionHandler()->selection().isEmpty());
    // The model asks for the same when the call comes.
    emit pane.activeCommsModel()->selectActiveSession();
    // The signal alone brings the selection back after clearSelection(), so the pane is connected
    // to its model.
    QCOMPARE(pane.activeSelectionHandler()->selection().size(), 1);
    pane.activeCommsModel()->removeSession(&call);
    QCOMPARE(pane.activeModel()->rowCount(), 0);
}

void TestPaneControllers::historyPaneFilters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("fetches");
    // The expected addresses are in list order, newest first: the chats are 1 and 4 minutes old.
    QTest::newRow("chats") << int(Vorn::Models::TimelineFilter::Chat) << QStringList {"ada@example.net", "x@y.z"} << 0;
    // Call logs are fetched on demand: choosing this filter asks for them once, the other two do
    // not ask.
    QTest::newRow("calls, once fetched") << int(Vorn::Models::TimelineFilter::Call) << QStringList {"+4930555"} << 1;
    QTest::newRow("voice mail") << int(Vorn::Models::TimelineFilter::VoiceMail) << QStringList {"*86"} << 0;
}

void TestPaneControllers::historyPaneFilters()
{
    QFETCH(int, type);
    QFETCH(QStringList, shown);
    QFETCH(int, fetches);

    using Record = Vorn::History::Record;
    // Four records from 1 to 4 minutes ago, with three types mixed, so each filter has something
    // to leave out.
    HistoryPane pane(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(m_Contacts.get()), nullptr,
        {history(Record::Chat, QStringLiteral("ada@example.net"), 1),
            history(Record::Call, QStringLiteral("+4930555"), 2), history(Record::VoiceMail, QStringLiteral("*86"), 3),
            history(Record::Chat, QStringLiteral("x@y.z"), 4)},
        nullptr, m_Window.get());
    // The window fetches when asked; so does the test.
    QSignalSpy fetch(&pane, &HistoryPane::fetchCallLogs);
    // The pane merely signals that it wants the call logs. Without this connection nobody would
    // fetch them and the calls row would not get its entry.
    connect(&pane, &HistoryPane::fetchCallLogs, pane.timeline(), &Vorn::Models::Timeline::fetchCallLogs);
    watchModels({pane.historyListModel(), pane.historyFilter(), pane.timeline()});
    QCOMPARE(pane.filterType(), Vorn::Models::TimelineFilter::Chat);
    QCOMPARE(pane.historyListModel()->sourceModel(), pane.historyFilter());

    QSignalSpy changed(&pane, &HistoryPane::filterTypeChanged);
    pane.setTimelineFilter(type);
    // In the chats row the filter is already Chat, yet the signal is still expected once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(int(pane.filterType()), type);
    QCOMPARE(fetch.count(), fetches);
    QStringList addresses;
    // Goes through the model the view uses, so sorting and filtering are both covered. Each row
    // has to hold a timeline entry, since the result of the cast is used directly.
    for (int row = 0; row < pane.historyListModel()->rowCount(); ++row)
        addresses << qobject_cast<Vorn::Models::TimelineEntry*>(
            pane.historyListModel()
                ->index(row, 0)
                .data(Utils::SelectionHandlerBase::kTimelineEntryObjectRole)
                .value<QObject*>())
                         ->getAddress();
    QCOMPARE(addresses, shown);
    pane.timelineSelectionHandler()->select(0, 0);
    QCOMPARE(pane.timelineSelectionHandler()->selection().size(), 1);
    pane.clearSelection();
    QVERIFY(pane.timelineSelectionHandler()->selection().isEmpty());
}

void TestPaneControllers::historyPaneDeletesVoiceMailAfterTheQuestion_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Delete, Yes") << int(Qt::Key_Delete) << int(QDialogButtonBox::Yes) << true << true;
    QTest::newRow("Delete, No") << int(Qt::Key_Delete) << int(QDialogButtonBox::No) << true << false;
    // As with contacts, Yes is prepared although no question is expected.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(QDialogButtonBox::Yes) << false << false;
}

void TestPaneControllers::historyPaneDeletesVoiceMailAfterTheQuestion()
{
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);

    using Record = Vorn::History::Record;
    Record voiceMail = history(Record::VoiceMail, QStringLiteral("*86"), 3);
    // Deleting goes by id, so this record needs one.
    voiceMail.id = QStringLiteral("v1");
    // Without a request channel the timeline removes a deleted voice mail itself.
    HistoryPane pane(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(m_Contacts.get()), nullptr, {voiceMail},
        nullptr, m_Window.get());
    // The pane starts with chats, where the voice mail would not be listed and could not be
    // selected.
    pane.setTimelineFilter(Vorn::Models::TimelineFilter::VoiceMail);
    QCOMPARE(pane.historyListModel()->rowCount(), 1);
    pane.timelineSelectionHandler()->select(0, 0);
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::StandardButton(answer));

    pane.deleteVoiceMailsOnKey(key, false);
    if (asked) {
        // Waits until the question has been answered; the deletion follows from the answer.
        QTRY_VERIFY(!answers.shown().isEmpty() && answers.shown().first().answered);
        QCOMPARE(answers.shown().first().title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(answers.shown().first().text, QStringLiteral("Are you sure you want to delete this message?"));
    } else {
        QCOMPARE(answers.shown().size(), 0);
    }
    // Yes leaves 0 rows; No and Backspace leave the single voice mail in place.
    QTRY_COMPARE(pane.timeline()->rowCount(), deleted ? 0 : 1);

    // Only a question names voice mails to delete.
    QObject other;
    // Has the right property with the right id but is not a question window, so it must be
    // ignored.
    other.setProperty("entryIds", QStringList {QStringLiteral("v1")});
    pane.deleteVoiceMailsOf(&other);
    pane.deleteVoiceMailsOf(nullptr);
    // In the No and Backspace rows v1 still exists, so a wrong deletion would show here as 0 rows.
    QCOMPARE(pane.timeline()->rowCount(), deleted ? 0 : 1);
}

void TestPaneControllers::historyPaneVoiceMailNotices()
{
    HistoryPane pane(
        Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(m_Contacts.get()), nullptr, {}, nullptr, m_Window.get());
    Dialogs::MessageWindowTestAnswer answers;
    // Before voice mail is configured nothing is told.
    QVERIFY(!pane.voiceMailNotices());
    // Without the helper both notices are dropped, not kept for later: the count of two further
    // down would otherwise be four.
    pane.showDeleteFailed(false);
    pane.showReadStateFailed(false);
    QVERIFY(!pane.voiceMailNotices());

    pane.enableVoiceMailNotices();
    Utils::TimelineUiHelper* notices = pane.voiceMailNotices();
    QVERIFY(notices);
    // Being a child of the pane, the helper is deleted together with it.
    QCOMPARE(notices->parent(), &pane);
    pane.enableVoiceMailNotices();
    // Enabling twice keeps the first helper, so a failure is not told twice.
    QCOMPARE(pane.voiceMailNotices(), notices);
    // One answer for each of the two notices, used in order.
    answers.press(QDialogButtonBox::Ok).press(QDialogButtonBox::Ok);
    pane.showDeleteFailed(false);
    pane.showReadStateFailed(false);
    QTRY_COMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Action failed"));
    QVERIFY(answers.shown().at(0).text.startsWith(QStringLiteral("Unable to delete")));
    QVERIFY(answers.shown().at(1).text.startsWith(QStringLiteral("Unable to set selected state")));
}

void TestPaneControllers::dialpadNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dialled");
    // Blanks and parentheses are dropped while the leading plus stays.
    QTest::newRow("a number") << "+49 (30) 555"
                              << "+4930555";
    // Letters leave nothing to dial, although the field itself keeps showing what was typed.
    QTest::newRow("no number: nothing to dial") << "ada"
                                                << "";
    QTest::newRow("emptied") << ""
                             << "";
}

void TestPaneControllers::dialpadNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, dialled);

    DialpadPane pane(m_Contacts.get(), m_Window.get());
    Vorn::Contacts::IContact* contact = pane.dialledNumberContact();
    QVERIFY(contact && contact->isTemporary());
    // The temporary contact is not among the contacts, so it cannot turn up in their lists.
    QVERIFY(!m_Contacts->getContact(contact->getId()));
    pane.setDialpadText(QStringLiteral("stale"));
    // Both values start out stale, so the rows that expect an empty address fail if the old one is
    // merely left in place. It is written directly because the text "stale" has no digits and
    // would give an empty address.
    contact->setPropertyValue(kDialledAddressProperty, QStringLiteral("stale"));
    // Created after the stale text was set, so the expected count is one.
    QSignalSpy changed(&pane, &DialpadPane::dialpadTextChanged);
    QVERIFY(pane.setDialpadText(text));
    QCOMPARE(contact->getPropertyValue(kDialledAddressProperty).toString(), dialled);
    // The text stays as typed, with blanks and parentheses; only the contact's address is reduced.
    QCOMPARE(pane.dialpadText(), text);
    QCOMPARE(changed.count(), 1);
    // The search field's text is dialled as typed, trimmed.
    pane.setSearchText(QStringLiteral(" sip:ada@example.net "));
    QCOMPARE(contact->getPropertyValue(kDialledAddressProperty).toString(), QStringLiteral("sip:ada@example.net"));
    // Searching changes the address to dial but not the text of the dial pad.
    QCOMPARE(pane.dialpadText(), text);
}

void TestPaneControllers::dialpadOwnsItsContact()
{
    auto* pane = new DialpadPane(m_Contacts.get(), m_Window.get());
    // The guarded pointer turns null if the pane really deletes the contact.
    QPointer<Vorn::Contacts::IContact> contact = pane->dialledNumberContact();
    QVERIFY(contact);
    delete pane;
    QVERIFY(!contact);

    DialpadPane without(nullptr, m_Window.get());
    QVERIFY(!without.dialledNumberContact());
    // False says there is no contact to give the address to; the text is kept all the same.
    QVERIFY(!without.setDialpadText(QStringLiteral("101")));
    QCOMPARE(without.dialpadText(), QStringLiteral("101"));
    // Has no contact to write to and must not try.
    without.setSearchText(QStringLiteral("101"));
}

void TestPaneControllers::roomsPaneFiltersAsTyped()
{
    // Parented to the window as well, yet deleted by the test further down; Qt then takes it off
    // the parent, so it is not deleted twice.
    auto* rooms = new QSortFilterProxyModel(m_Window.get());
    rooms->setSourceModel(new QStringListModel({"a.b (x)", "axb (x)", "Team"}, m_Window.get()));
    RoomsPane pane(rooms, m_Window.get());
    QCOMPARE(pane.chatRoomsFilter(), rooms);
    pane.setSearchText(QStringLiteral("a.b ("));
    // The text is matched literally. As a pattern the dot would fit "axb" too, and the open
    // parenthesis would make the expression invalid.
    QCOMPARE(rooms->rowCount(), 1);
    pane.setSearchText(QString());
    // An empty text filters nothing out.
    QCOMPARE(rooms->rowCount(), 3);
    delete rooms;
    // The pane notices when the proxy it was given is destroyed and holds null instead of a
    // dangling pointer, so the search below has nothing to act on.
    QVERIFY(!pane.chatRoomsFilter());
    pane.setSearchText(QStringLiteral("x"));
}

void TestPaneControllers::roomsPaneMyRoomWithoutASession()
{
    RoomsPane pane(nullptr, m_Window.get());
    QVERIFY(!pane.hasMyRoom());
    // Having a room and the room being ready are separate: readiness can be set below although
    // there is no room.
    QVERIFY(!pane.isMyRoomReady());
    QSignalSpy ready(&pane, &RoomsPane::myRoomReadyChanged);
    pane.setMyRoomReady();
    QVERIFY(pane.isMyRoomReady());
    // The change is signalled once.
    QCOMPARE(ready.count(), 1);
    // Looks the property up by name, as a QML binding does. A wrong name would give an invalid
    // property and fail the next check.
    const QMetaProperty property = pane.metaObject()->property(pane.metaObject()->indexOfProperty("myRoomReady"));
    // Without the right notify signal a binding would keep showing the old value.
    QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(&RoomsPane::myRoomReadyChanged));
    // Without a room the tool tip holds its heading alone; there is no rooms list to fetch.
    QCOMPARE(pane.myRoomToolTip().trimmed(), QStringLiteral("My Room"));
    pane.clearAndFetchRooms();
}

// The panes open dialogs and the tests list top-level widgets, so a full QApplication is needed,
// which this macro creates.
QTEST_MAIN(TestPaneControllers)
#include "tst_pane_controllers.moc"
