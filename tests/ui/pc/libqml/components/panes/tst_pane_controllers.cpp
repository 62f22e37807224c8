#include "libqml/components/panes/active_comms_pane.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/dialpad_pane.h"
#include "libqml/components/panes/directory_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/panes/pane_name.h"
#include "libqml/components/panes/rooms_pane.h"
#include "libqml/components/panes/temporary_contact.h"
#include "platform/vorn/contact_records.h"
#include "support/model_tester.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/settings/settings.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using namespace QML::Panes;

namespace {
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
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(
                index.data(Utils::SelectionHandlerBase::kContactObjectRole).value<QObject*>()))
            names << contact->getUiName();
    }
    return names;
}
} // namespace

// Each pane controller on its own, without the window: what it owns, what it shows, and how its
// models behave as models.
class TestPaneControllers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void paneNames_data();
    void paneNames();
    void unknownNamesAreNoPane_data();
    void unknownNamesAreNoPane();
    void contactsPaneListsAndSearches();
    void contactsPaneFollowsPresenceAndOfflineChoice();
    void contactsPaneWithoutContacts();
    void directoryPaneGroupsAndFilters();
    void directoryPaneWithoutDirectory();
    void activeCommsPaneSelectsTheWaitingCall();
    void historyPaneFilters_data();
    void historyPaneFilters();
    void dialpadNumbers_data();
    void dialpadNumbers();
    void dialpadOwnsItsContact();
    void roomsPaneFiltersAsTyped();

private:
    std::unique_ptr<TempXdgDirs> m_Xdg;
    std::unique_ptr<Vorn::Contacts::Contacts> m_Contacts;
    std::unique_ptr<QObject> m_Window;
};

void TestPaneControllers::init()
{
    m_Xdg = std::make_unique<TempXdgDirs>();
    Vorn::Settings::setPath(Vorn::Settings::User, m_Xdg->path(QStringLiteral("user")));
    m_Contacts = std::make_unique<Vorn::Contacts::Contacts>();
    m_Contacts->load(ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
    m_Window = std::make_unique<QObject>();
}

void TestPaneControllers::cleanup()
{
    m_Window.reset();
    m_Contacts.reset();
    m_Xdg.reset();
}

void TestPaneControllers::paneNames_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("name");
    QTest::newRow("contacts") << int(Pane::ContactsView) << "contactsView";
    QTest::newRow("directory") << int(Pane::DirectoryView) << "directoryView";
    QTest::newRow("rooms") << int(Pane::RoomsView) << "roomsView";
    QTest::newRow("history") << int(Pane::HistoryView) << "historyView";
    QTest::newRow("dial pad") << int(Pane::DialpadView) << "dialpadView";
    QTest::newRow("web button") << int(Pane::WebButtonView) << "webButtonView";
    QTest::newRow("none") << int(Pane::NoView) << "";
}

void TestPaneControllers::paneNames()
{
    QFETCH(int, pane);
    QFETCH(QString, name);
    QCOMPARE(paneName(Pane(pane)), name);
    QCOMPARE(int(paneFromName(name)), pane);
}

void TestPaneControllers::unknownNamesAreNoPane_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("enumeration key") << "ContactsView";
    QTest::newRow("no such pane") << "chatView";
    QTest::newRow("the empty pane's key") << "noView";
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
    QCOMPARE(pane.favouritesModel()->rowCount(), 2);
    // The favourites first; then Team: Ada Lovelace, Emil Weber, Bert Zander, by last name as nothing
    // else is stored.
    QCOMPARE(contactNames(pane.contactModel()).mid(2, 3), (QStringList {"Ada Lovelace", "Emil Weber", "Bert Zander"}));

    QSignalSpy searching(&pane, &ContactsPane::searchingChanged);
    pane.setSearchText(QStringLiteral("ER"));
    pane.showList(pane.ownSearchProxy());
    pane.showList(pane.ownSearchProxy());
    QCOMPARE(searching.count(), 1);
    QVERIFY(pane.isSearching());
    QCOMPARE(contactNames(pane.contactModel()), (QStringList {"Emil Weber", "Bert Zander"}));
    QCOMPARE(pane.ownContactsGroup()->getName(), QStringLiteral("Own Contacts"));
    pane.setSearchText(QStringLiteral("a.b"));
    QCOMPARE(contactNames(pane.contactModel()), QStringList {"Emil Weber"}); // by the number "a.b 17"
    pane.showList(nullptr); // no list is no change
    QVERIFY(pane.isSearching());
    pane.showList(pane.contactsProxy());
    QCOMPARE(searching.count(), 2);
    QVERIFY(!pane.isSearching());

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
    m_Contacts->updateContact(
        ContactRecords::make(2, "Bert", "Zander", "bert@example.net", "+1 555 0100", {QStringLiteral("Team")}, 10));
    QVERIFY(online.count() >= 1);
    QCOMPARE(pane.onlineContactsCount(), 4);

    const int all = pane.contactModel()->rowCount();
    pane.selectionHandler()->select(1, 0);
    QCOMPARE(pane.selectionHandler()->selection().size(), 1);
    pane.setShowOfflineContacts(false);
    QCOMPARE(m_Contacts->getGroupsModel(1)->getFilter(), 16);
    QVERIFY(pane.selectionHandler()->selection().isEmpty());
    QVERIFY(pane.contactModel()->rowCount() < all);
    QVERIFY(!contactNames(pane.contactModel()).contains(QStringLiteral("Dirk Xu")));
    pane.setShowOfflineContacts(true);
    QCOMPARE(pane.contactModel()->rowCount(), all);
}

void TestPaneControllers::contactsPaneWithoutContacts()
{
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

void TestPaneControllers::directoryPaneGroupsAndFilters()
{
    DirectoryPane pane(m_Contacts->getModel(3), nullptr, m_Window.get());
    QVERIFY(pane.isAvailable());
    watchModels({pane.directoryGroups(), pane.directoryProxy()});
    QCOMPARE(pane.directoryGroup()->getName(), QStringLiteral("Directory"));
    QVERIFY(pane.directoryGroup()->isSearching());
    QCOMPARE(contactNames(pane.directoryGroups()).size(), 6);
    pane.setSearchText(QStringLiteral("zander"));
    QCOMPARE(contactNames(pane.directoryGroups()), QStringList {"Bert Zander"});
}

void TestPaneControllers::directoryPaneWithoutDirectory()
{
    DirectoryPane pane(nullptr, nullptr, m_Window.get());
    QVERIFY(!pane.isAvailable());
    QVERIFY(!pane.directoryGroups());
    QVERIFY(!pane.directoryProxy());
    QVERIFY(!pane.directoryGroup());
    pane.setSearchText(QStringLiteral("x"));
    pane.updatePrimarySortField();
    pane.retranslate();
}

void TestPaneControllers::activeCommsPaneSelectsTheWaitingCall()
{
    ActiveCommsPane pane(m_Window.get());
    watchModels({pane.activeModel(), pane.activeCommsFilter(), pane.activeCommsModel()});
    pane.setExpanded(true);
    pane.followPane(Pane::DialpadView);
    QVERIFY(!pane.activeCommsFilter()->getOpen());
    QVERIFY(pane.isExpanded());
    pane.followPane(Pane::ContactsView);
    QVERIFY(pane.activeCommsFilter()->getOpen());
    QObject chat;
    QObject call;
    call.setProperty("callActive", true);
    call.setProperty("callState", 3);
    // A chat needs nobody's attention.
    pane.activeCommsModel()->addSession(&chat);
    QCOMPARE(pane.activeModel()->rowCount(), 1);
    pane.selectActiveSession();
    QVERIFY(pane.activeSelectionHandler()->selection().isEmpty());
    pane.activeCommsModel()->removeSession(&chat);
    pane.activeCommsModel()->addSession(&call);
    pane.selectActiveSession();
    QCOMPARE(pane.activeSelectionHandler()->selection(), QList<QObject*> {&call});
    pane.clearSelection();
    QVERIFY(pane.activeSelectionHandler()->selection().isEmpty());
    // The model asks for the same when the call comes.
    emit pane.activeCommsModel()->selectActiveSession();
    QCOMPARE(pane.activeSelectionHandler()->selection().size(), 1);
    pane.activeCommsModel()->removeSession(&call);
    QCOMPARE(pane.activeModel()->rowCount(), 0);
}

void TestPaneControllers::historyPaneFilters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("fetches");
    QTest::newRow("chats") << int(Vorn::Models::TimelineFilter::Chat) << QStringList {"ada@example.net", "x@y.z"} << 0;
    QTest::newRow("calls, once fetched") << int(Vorn::Models::TimelineFilter::Call) << QStringList {"+4930555"} << 1;
    QTest::newRow("voice mail") << int(Vorn::Models::TimelineFilter::VoiceMail) << QStringList {"*86"} << 0;
}

void TestPaneControllers::historyPaneFilters()
{
    QFETCH(int, type);
    QFETCH(QStringList, shown);
    QFETCH(int, fetches);

    using Record = Vorn::History::Record;
    HistoryPane pane(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(m_Contacts.get()), nullptr,
        {history(Record::Chat, QStringLiteral("ada@example.net"), 1),
            history(Record::Call, QStringLiteral("+4930555"), 2), history(Record::VoiceMail, QStringLiteral("*86"), 3),
            history(Record::Chat, QStringLiteral("x@y.z"), 4)},
        nullptr, m_Window.get());
    // The window fetches when asked; so does the test.
    QSignalSpy fetch(&pane, &HistoryPane::fetchCallLogs);
    connect(&pane, &HistoryPane::fetchCallLogs, pane.timeline(), &Vorn::Models::Timeline::fetchCallLogs);
    watchModels({pane.historyListModel(), pane.historyFilter(), pane.timeline()});
    QCOMPARE(pane.filterType(), Vorn::Models::TimelineFilter::Chat);
    QCOMPARE(pane.historyListModel()->sourceModel(), pane.historyFilter());

    QSignalSpy changed(&pane, &HistoryPane::filterTypeChanged);
    pane.setTimelineFilter(type);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(int(pane.filterType()), type);
    QCOMPARE(fetch.count(), fetches);
    QStringList addresses;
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

void TestPaneControllers::dialpadNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dialled");
    QTest::newRow("a number") << "+49 (30) 555"
                              << "+4930555";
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
    QVERIFY(!m_Contacts->getContact(contact->getId()));
    pane.setDialpadText(QStringLiteral("stale"));
    contact->setPropertyValue(kDialledAddressProperty, QStringLiteral("stale"));
    QSignalSpy changed(&pane, &DialpadPane::dialpadTextChanged);
    QVERIFY(pane.setDialpadText(text));
    QCOMPARE(contact->getPropertyValue(kDialledAddressProperty).toString(), dialled);
    QCOMPARE(pane.dialpadText(), text);
    QCOMPARE(changed.count(), 1);
    // The search field's text is dialled as typed, trimmed.
    pane.setSearchText(QStringLiteral(" sip:ada@example.net "));
    QCOMPARE(contact->getPropertyValue(kDialledAddressProperty).toString(), QStringLiteral("sip:ada@example.net"));
    QCOMPARE(pane.dialpadText(), text);
}

void TestPaneControllers::dialpadOwnsItsContact()
{
    auto* pane = new DialpadPane(m_Contacts.get(), m_Window.get());
    QPointer<Vorn::Contacts::IContact> contact = pane->dialledNumberContact();
    QVERIFY(contact);
    delete pane;
    QVERIFY(!contact);

    DialpadPane without(nullptr, m_Window.get());
    QVERIFY(!without.dialledNumberContact());
    QVERIFY(!without.setDialpadText(QStringLiteral("101")));
    QCOMPARE(without.dialpadText(), QStringLiteral("101"));
    without.setSearchText(QStringLiteral("101"));
}

void TestPaneControllers::roomsPaneFiltersAsTyped()
{
    auto* rooms = new QSortFilterProxyModel(m_Window.get());
    rooms->setSourceModel(new QStringListModel({"a.b (x)", "axb (x)", "Team"}, m_Window.get()));
    RoomsPane pane(rooms, m_Window.get());
    QCOMPARE(pane.chatRoomsFilter(), rooms);
    pane.setSearchText(QStringLiteral("a.b ("));
    QCOMPARE(rooms->rowCount(), 1);
    pane.setSearchText(QString());
    QCOMPARE(rooms->rowCount(), 3);
    delete rooms;
    QVERIFY(!pane.chatRoomsFilter());
    pane.setSearchText(QStringLiteral("x"));
}

QTEST_MAIN(TestPaneControllers)
#include "tst_pane_controllers.moc"
