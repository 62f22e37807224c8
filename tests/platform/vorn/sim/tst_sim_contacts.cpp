/*
 * Checks that a session's contact list and the simulated service agree after a change. Changes
 * come from two ends: made directly on the service, as another client would cause them, or asked
 * for through Contacts and then granted or refused. In both cases the list follows what the
 * service reports, which arrives through the event loop, so tests wait before they compare.
 * Several tests drop the connection to see what a reconnection brings. Loading the fixture opens
 * no session; a test that needs one signs in first, and only then may it use m_Sim.session.
 */
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/groups.h"
#include "vorn/models/roles.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::Contacts;
using Vorn::Contacts::IContact;
using Vorn::Contacts::IGroup;
using Vorn::Contacts::Properties;
using Vorn::Presence::PresenceData;
using Vorn::Sessions::SessionManager;
using Vorn::Sim::Service;

namespace {

// The ids matter to the tests: Ada states none and becomes 1, Bert states 10, and Cleo becomes 11,
// so the next contact added is 12. Cleo has no IM address and her presence is given as a number.
// "Band" is missing from the account's groups and is named by Bert alone.
const QByteArray kFixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'alice@example.net', 'password': 'pw', 'displayName': 'Alice A',"
    "  'presence': 'busy', 'status': 'Writing',"
    "  'groups': ['Team', 'Family'],"
    "  'contacts': ["
    "    {'name': 'Ada Lovelace', 'im': 'ada@example.net', 'numbers': {'work': '+49 (30) 1234', 'mobile': '0170 1'},"
    "     'groups': ['Team'], 'favourite': true, 'presence': 'available', 'status': 'Here', 'location': 'Berlin'},"
    "    {'id': 10, 'firstName': 'Bert', 'lastName': 'Zander', 'im': 'bert@example.net', 'groups': ['Band']},"
    "    {'name': 'Cleo', 'numbers': {'extension': '1234'}, 'executive': true, 'presence': 12}"
    "  ],"
    "  'history': ["
    "    {'type': 'call', 'address': '+49 30 1234', 'time': '2026-12-01T09:30:00Z', 'missed': true},"
    "    {'type': 'chat', 'address': 'bert@example.net', 'name': 'Bert', 'time': '2026-12-02T10:00:00Z',"
    "     'incoming': false, 'duration': 5}"
    "  ]}]}");

// Each of the user's groups as "name:member ids", in list order.
QStringList groupState(const Contacts* contacts)
{
    // For the fixture this gives "Team:1", "Family:" and "Band:10"; a group without members keeps
    // its colon.
    QStringList result;
    for (const Vorn::Contacts::IGroup* group : contacts->getGroups()) {
        // Favourites is a group of the list and not of the service, so it would not fit a
        // comparison with the service's groups.
        if (group->isSpecial())
            continue;
        QStringList members;
        for (const IContact* contact : contacts->getContacts())
            if (contacts->isInGroup(contact, group))
                members.append(QString::number(contact->getId()));
        result.append(group->getName() + ":" + members.join(','));
    }
    return result;
}

QStringList names(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->index(row, 0).data().toString());
    return result;
}

} // namespace

class TestSimContacts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsContactsAndHistory();
    void demoFixtureLoads();
    void sessionOpensWithTheList();
    void presenceChangeReachesTheList();
    void listChangesReachTheSession();
    void changesForUnknownUsersOrContacts();
    void reconnectionCatchesUp();
    void groupMovesFollowTheService();
    void contactsManagerEndsWithTheSession();
    void userRequestsChangeTheListThroughTheService_data();
    void userRequestsChangeTheListThroughTheService();
    void refusedRequestLeavesTheList_data();
    void refusedRequestLeavesTheList();
    void contactRemovedByTheUserStaysRemovedAcrossReconnection();
    void ownPresencePublishedAndChangedElsewhere();
    void refusedPublishKeepsTheOwnPresence();
    void groupRequestsChangeTheGroupsThroughTheService_data();
    void groupRequestsChangeTheGroupsThroughTheService();
    void subscriptionFollowsTheService();

private:
    void signIn();

    // The service is usable as soon as the fixture is loaded, while the session is there only
    // after signIn.
    SimSession m_Sim;
};

void TestSimContacts::init()
{
    // Does not sign in, because some tests look at the service alone and one opens its own
    // session.
    m_Sim.load(kFixture);
}

void TestSimContacts::cleanup()
{
    m_Sim.reset();
}

void TestSimContacts::signIn()
{
    m_Sim.signIn(QStringLiteral("alice@example.net"), QStringLiteral("pw"));
}

void TestSimContacts::loadsContactsAndHistory()
{
    const Vorn::Sim::Account account = *m_Sim.service->account(QStringLiteral("alice@example.net"));
    // "Band" is named by a contact only: it follows the listed groups.
    QCOMPARE(account.groups, (QStringList {"Team", "Family", "Band"}));
    QCOMPARE(account.presenceState, int(PresenceData::Busy));
    QCOMPARE(account.contacts.size(), 3);
    const ContactRecord ada = account.contacts.at(0);
    QCOMPARE(ada.id, 1);
    QCOMPARE(ada.properties.value(Properties::DisplayName).toString(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(ada.properties.value(Properties::WorkPhone).toString(), QStringLiteral("+49 (30) 1234"));
    QCOMPARE(ada.properties.value(Properties::MobilePhone).toString(), QStringLiteral("0170 1"));
    QCOMPARE(ada.imAddress(), QStringLiteral("ada@example.net"));
    QVERIFY(ada.favourite);
    QCOMPARE(ada.presenceState, int(PresenceData::Available));
    QCOMPARE(ada.statusText, QStringLiteral("Here"));
    QCOMPARE(ada.location, QStringLiteral("Berlin"));
    QCOMPARE(account.contacts.at(1).id, 10);
    QCOMPARE(account.contacts.at(1).presenceState, int(PresenceData::Offline)); // offline unless said otherwise
    // Cleo states no id and gets the one after Bert's 10, not the lowest free one.
    QCOMPARE(account.contacts.at(2).id, 11);
    QVERIFY(account.contacts.at(2).executive);
    // The fixture writes this state as the number 12 and Ada's as a word; the loader takes both
    // forms.
    QCOMPARE(account.contacts.at(2).presenceState, int(PresenceData::Meeting));
    QCOMPARE(account.history.size(), 2);
    QCOMPARE(account.history.at(0).type, Vorn::History::Record::Call);
    QVERIFY(account.history.at(0).missed);
    // The fixture says only that the call was missed; the loader marks it unread from that.
    QVERIFY(account.history.at(0).unread);
    QCOMPARE(account.history.at(1).time, QDateTime(QDate(2026, 12, 2), QTime(10, 0), Qt::UTC));
    QVERIFY(!account.history.at(1).incoming);
    QCOMPARE(account.history.at(1).duration, 5);
}

void TestSimContacts::demoFixtureLoads()
{
    Service service;
    QString error;
    // ZARN_SOURCE_DIR has to name the source directory, otherwise the path is wrong and the test
    // fails with the loader's message.
    QVERIFY2(service.loadFile(qEnvironmentVariable("ZARN_SOURCE_DIR") + "/data/demo_service.json", &error),
        qPrintable(error));
    const Vorn::Sim::Account demo = service.accounts().first();
    QVERIFY(demo.contacts.size() >= 20);
    QVERIFY(demo.groups.size() >= 4);
    Contacts contacts;
    // Fills a Contacts object by hand, without a session, to show that the demo data is enough for
    // the list models.
    contacts.load(demo.ownContact(), demo.contacts, demo.groups);
    QVERIFY(contacts.getModel(4099)->rowCount() > 0);
    QVERIFY(contacts.getModel(17)->rowCount() > 0);
    // Model 17 is the one the presence test reads as online. The demo data must put some contacts
    // in it and leave at least one out.
    QVERIFY(contacts.getModel(17)->rowCount() < demo.contacts.size());
    QVERIFY(!demo.history.isEmpty());
    QVERIFY(demo.messageWaiting > 0);
}

void TestSimContacts::sessionOpensWithTheList()
{
    SessionManager::Options options;
    // The session is built here and not by signIn, because the test has to connect to opened
    // before start is called.
    SessionManager session(m_Sim.service.get(),
        SimFixtures::credentials(QStringLiteral("alice@example.net"), QStringLiteral("pw")), m_Sim.config.get(),
        QString(), nullptr, options, nullptr);
    QVERIFY(session.contactsManager().isNull());
    bool hadContactsWhenOpened = false;
    // Looks at the list at the moment opened is emitted. A check after the wait would also pass if
    // the contacts came a little later, and a receiver of opened could then find no manager. The
    // size 3 also shows that the own contact is not among getContacts.
    connect(&session, &SessionManager::opened, this, [&] {
        hadContactsWhenOpened = session.contactsManager() && session.contactsManager()->getContacts().size() == 3;
    });
    QSignalSpy opened(&session, &SessionManager::opened);
    session.start();
    QVERIFY(opened.wait());
    QVERIFY(hadContactsWhenOpened);

    Contacts* contacts = session.contactsManager().data();
    IContact* own = contacts->getOwnContact();
    // The own contact has the id 0 and can be looked up like the others, although getContacts
    // leaves it out.
    QCOMPARE(own, contacts->getContact(0));
    QCOMPARE(own->getUiName(), QStringLiteral("Alice A"));
    QCOMPARE(own->getJid(), QStringLiteral("alice@example.net"));
    QCOMPARE(own->getPresence()->getInternalPresence(), int(PresenceData::Busy));
    QCOMPARE(own->getPresence()->getStatusText(), QStringLiteral("Writing"));
    QCOMPARE(contacts->getContactByJid(QStringLiteral("bert@example.net"))->getId(), 10);
    // "Band" is only named by Bert: it is added after the listed groups.
    QStringList groupNames;
    for (const auto* group : contacts->getGroups())
        groupNames.append(group->getName());
    // Favorites is the list's own group and comes first; the service's groups follow in their
    // order.
    QCOMPARE(groupNames, (QStringList {"Favorites", "Team", "Family", "Band"}));
    QCOMPARE(contacts->getModel(0x8000)->rowCount(), 1);
    QCOMPARE(session.historyRecords().size(), 2);
}

void TestSimContacts::presenceChangeReachesTheList()
{
    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    QAbstractItemModel* all = contacts->getModel(3);
    QAbstractItemModel* online = contacts->getModel(17);
    // Checks the model's rows and signals with every change and fails the test if they contradict
    // each other, for example when a row appears without being announced.
    QAbstractItemModelTester tester(online, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(all, &QAbstractItemModel::dataChanged);
    QCOMPARE(names(online), QStringList {"Ada Lovelace"}); // Cleo has no IM address: no presence

    // State 14 is OnCall. Bert was offline, so the change has to add him to the online model and
    // also refresh his row in the full list.
    QVERIFY(m_Sim.service->setPresence(QStringLiteral("alice@example.net"), 10, 14, QStringLiteral("On the phone")));
    QTRY_COMPARE(names(online), (QStringList {"Ada Lovelace", "Bert Zander"}));
    // One change of presence gives one dataChanged, for row 1 only: Ada is row 0, Bert row 1.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    IContact* bert = contacts->getContact(10);
    QCOMPARE(bert->getPresence()->getInternalPresence(), int(PresenceData::OnCall));
    QCOMPARE(bert->getPresence()->getStatusText(), QStringLiteral("On the phone"));

    // State 2 takes Ada out of the online model again, so rows are removed as well as added.
    QVERIFY(m_Sim.service->setPresence(QStringLiteral("alice@example.net"), 1, 2));
    QTRY_COMPARE(names(online), QStringList {"Bert Zander"});
}

void TestSimContacts::listChangesReachTheSession()
{
    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    Vorn::Models::Groups* groups = contacts->getGroupsModel(1);
    QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy groupAdded(contacts, &Contacts::groupAdded);
    QSignalSpy groupRemoved(contacts, &Contacts::groupRemoved);

    ContactRecord dora;
    dora.properties.insert(Properties::DisplayName, QStringLiteral("Dora"));
    dora.groups = QStringList {QStringLiteral("Family")};
    const int id = m_Sim.service->addContact(QStringLiteral("alice@example.net"), dora);
    // The record has no id, so the service chooses the one after the highest, 11.
    QCOMPARE(id, 12);
    QTRY_VERIFY(contacts->getContact(id));
    QVERIFY(contacts->getContact(id)->isInGroup(contacts->getGroupByName("Family")->getId()));
    ContactRecord taken = dora;
    taken.id = id;
    // An id in use is turned down with -1; the contact that holds it is not replaced.
    QCOMPARE(m_Sim.service->addContact(QStringLiteral("alice@example.net"), taken), -1);

    QVERIFY(m_Sim.service->addGroup(QStringLiteral("alice@example.net"), QStringLiteral("Friends")));
    QVERIFY(!m_Sim.service->addGroup(QStringLiteral("alice@example.net"), QStringLiteral("Friends")));
    // The second addGroup failed on the duplicate name, so a single groupAdded is expected.
    QTRY_COMPARE(groupAdded.count(), 1);
    QVERIFY(contacts->getGroupByName("Friends"));

    QVERIFY(m_Sim.service->removeGroup(QStringLiteral("alice@example.net"), QStringLiteral("Team")));
    QTRY_COMPARE(groupRemoved.count(), 1);
    QCOMPARE(contacts->getGroupByName("Team"), nullptr);
    // Removing a group also takes its name off the contacts. Ada was in "Team" only, so her groups
    // are now empty.
    QVERIFY(m_Sim.service->account("alice@example.net")->contacts.first().groups.isEmpty());

    // A guarded pointer: it turns null when the contact object is destroyed, so the wait below
    // checks the object itself and not just the lookup by id.
    Vorn::Contacts::ContactPtr ada(contacts->getContact(1));
    QVERIFY(m_Sim.service->removeContact(QStringLiteral("alice@example.net"), 1));
    QTRY_VERIFY(!ada);
    QCOMPARE(contacts->getContact(1), nullptr);
}

void TestSimContacts::changesForUnknownUsersOrContacts()
{
    // In these calls one thing is unknown, either the user, the contact or the group. The service
    // reports it in the return value, so no session is needed.
    QVERIFY(!m_Sim.service->setPresence(QStringLiteral("nobody@example.net"), 1, 10));
    QVERIFY(!m_Sim.service->setPresence(QStringLiteral("alice@example.net"), 99, 10));
    QCOMPARE(m_Sim.service->addContact(QStringLiteral("nobody@example.net"), ContactRecord()), -1);
    QVERIFY(!m_Sim.service->removeContact(QStringLiteral("alice@example.net"), 99));
    QVERIFY(!m_Sim.service->addGroup(QStringLiteral("nobody@example.net"), QStringLiteral("G")));
    QVERIFY(!m_Sim.service->removeGroup(QStringLiteral("alice@example.net"), QStringLiteral("Nope")));
}

// Changes made while the connection was down arrive with the reconnection; the contacts stay the
// same objects.
void TestSimContacts::reconnectionCatchesUp()
{
    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    IContact* ada = contacts->getContact(1);
    // Created before the connection is dropped, so that the signal cannot be missed.
    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    // The changes below have to fall into the gap. Made while the session was still connected,
    // they could arrive live, and the test would say nothing about the reconnection.
    QTRY_VERIFY(!m_Sim.session->isConnected());
    QVERIFY(m_Sim.service->setPresence(QStringLiteral("alice@example.net"), 1, 11, QStringLiteral("Busy now")));
    QVERIFY(m_Sim.service->removeContact(QStringLiteral("alice@example.net"), 11));
    QVERIFY(m_Sim.service->removeGroup(QStringLiteral("alice@example.net"), QStringLiteral("Family")));
    QVERIFY(reconnected.wait());
    // Compares pointers: the reconnection has to update the existing contact, since models and
    // other holders keep pointers to it. Nothing is awaited here, so the list must be up to date
    // once reconnectingFinished is out.
    QCOMPARE(contacts->getContact(1), ada);
    QCOMPARE(ada->getPresence()->getInternalPresence(), int(PresenceData::Busy));
    QCOMPARE(contacts->getContact(11), nullptr);
    QCOMPARE(contacts->getGroupByName("Family"), nullptr);
}

// The user's groups keep the service's order, live and across a reconnection; each knows its place.
void TestSimContacts::groupMovesFollowTheService()
{
    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    // Writes each group as its name and its place, so that one comparison covers both the list's
    // order and the number the group itself holds.
    const auto order = [contacts] {
        QStringList names;
        for (const IGroup* group : contacts->getGroups()) {
            if (!group->isSpecial())
                names << QStringLiteral("%1:%2").arg(group->getName()).arg(group->getQValue());
        }
        return names;
    };
    const QString alice = QStringLiteral("alice@example.net");
    QCOMPARE(order(), (QStringList {"Team:0", "Family:1", "Band:2"}));
    // Three groups have the places 0 to 2, so 3 is out of range; the service refuses it and does
    // not move the group to the end.
    QVERIFY(!m_Sim.service->contacts().moveGroup(alice, QStringLiteral("Team"), 3));
    QVERIFY(!m_Sim.service->contacts().moveGroup(alice, QStringLiteral("Nobody"), 0));

    // Moving "Family" to place 0 pushes "Team" to 1, while "Band" stays at 2. The groups passed
    // over need new places too, not only the one moved.
    QVERIFY(m_Sim.service->contacts().moveGroup(alice, QStringLiteral("Family"), 0));
    QTRY_COMPARE(order(), (QStringList {"Family:0", "Team:1", "Band:2"}));
    QVERIFY(contacts->isFirstGroupQValue(0));
    QVERIFY(contacts->isLastGroupQValue(2));

    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    QTRY_VERIFY(!m_Sim.session->isConnected());
    // Moved while the connection is down: Family, Team, Band becomes Team, Family, Band, which the
    // list can learn only by reconnecting.
    QVERIFY(m_Sim.service->contacts().moveGroup(alice, QStringLiteral("Team"), 0));
    QVERIFY(reconnected.wait());
    // "Band", named only on a contact, is a group of the service too and stays after the reconnection.
    QCOMPARE(order(), (QStringList {"Team:0", "Family:1", "Band:2"}));
}

void TestSimContacts::contactsManagerEndsWithTheSession()
{
    signIn();
    // Holding a copy does not keep the manager alive: when the session ends, the copy becomes
    // null. Code that keeps such a pointer has to test it before use.
    const Vorn::Utils::SharedPointer<Contacts> contacts = m_Sim.session->contactsManager();
    QVERIFY(contacts);
    m_Sim.session.reset();
    QVERIFY(!contacts);
}

namespace {

// The contacts' ids and favourite marks as the list holds them, e.g. "1*", "10", "11".
QStringList listState(const Contacts* contacts)
{
    QStringList state;
    for (const IContact* contact : contacts->getContacts())
        state.append(QString::number(contact->getId()) + (contact->isFavourite() ? "*" : ""));
    return state;
}

} // namespace

void TestSimContacts::userRequestsChangeTheListThroughTheService_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("add") << "add" << QStringList {"1*", "10", "11", "12"};
    QTest::newRow("remove") << "remove" << QStringList {"1*", "11"};
    QTest::newRow("favourite") << "favourite" << QStringList {"1*", "10*", "11"};
    QTest::newRow("no longer favourite") << "unfavourite" << QStringList {"1", "10", "11"};
}

void TestSimContacts::userRequestsChangeTheListThroughTheService()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    signIn();
    // The delay leaves time between the request and its effect. Without it the check for an
    // unchanged list would say less about who makes the change.
    m_Sim.service->setLatency(20);
    Contacts* contacts = m_Sim.session->contactsManager().data();
    QSignalSpy failed(contacts, &Contacts::requestFailed);
    if (operation == "add") {
        ContactRecord dora;
        dora.id = 99; // the service chooses
        dora.properties.insert(Properties::DisplayName, QStringLiteral("Dora"));
        contacts->requestAddContact(dora);
    } else if (operation == "remove") {
        contacts->requestRemoveContact(10);
    } else {
        // Both favourite rows end up here: "favourite" marks contact 10, "unfavourite" takes the
        // mark off contact 1, the only one that has it at the start.
        contacts->requestSetFavourite(operation == "favourite" ? 10 : 1, operation == "favourite");
    }
    // Asked, not done: the list waits for the service.
    QCOMPARE(listState(contacts), (QStringList {"1*", "10", "11"}));
    QTRY_COMPARE(listState(contacts), expected);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_Sim.service->requestLog().last().kind,
        operation == "add"
            ? Vorn::Backend::Request::AddContact
            : (operation == "remove" ? Vorn::Backend::Request::RemoveContact : Vorn::Backend::Request::SetFavourite));
    // The service holds the same list.
    QStringList held;
    // Builds the same strings from the service's records, so a list that changed only on the
    // client's side would be noticed.
    for (const ContactRecord& record : m_Sim.service->contacts().of(QStringLiteral("alice@example.net")).contacts)
        held.append(QString::number(record.id) + (record.favourite ? "*" : ""));
    QCOMPARE(held, expected);
    if (operation == "add")
        QCOMPARE(contacts->getContact(12)->getUiName(), QStringLiteral("Dora"));
}

void TestSimContacts::refusedRequestLeavesTheList_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("contactId");
    // Rows with true name a contact that exists or add one, so the request would succeed without
    // the forced refusal. Rows with false use contact 77, which the service does not hold.
    QTest::addColumn<bool>("failOnPurpose"); // else the service finds nothing to change
    QTest::addColumn<int>("error");

    QTest::newRow("remove, refused") << "remove" << 10 << true << int(Vorn::Backend::RequestError::Refused);
    QTest::newRow("remove an unknown contact") << "remove" << 77 << false << int(Vorn::Backend::RequestError::NotFound);
    QTest::newRow("favourite, refused") << "favourite" << 10 << true << int(Vorn::Backend::RequestError::Refused);
    QTest::newRow("favourite of an unknown contact")
        << "favourite" << 77 << false << int(Vorn::Backend::RequestError::NotFound);
    // A new contact has no id yet, so the failure is reported with 0.
    QTest::newRow("add, refused") << "add" << 0 << true << int(Vorn::Backend::RequestError::Refused);
}

void TestSimContacts::refusedRequestLeavesTheList()
{
    QFETCH(QString, operation);
    QFETCH(int, contactId);
    QFETCH(bool, failOnPurpose);
    QFETCH(int, error);

    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    QSignalSpy failed(contacts, &Contacts::requestFailed);
    QSignalSpy changed(contacts, &Contacts::listChanged);
    const Vorn::Backend::Request::Kind kind = operation == "add"
        ? Vorn::Backend::Request::AddContact
        : (operation == "remove" ? Vorn::Backend::Request::RemoveContact : Vorn::Backend::Request::SetFavourite);
    // Applies to the next request of this kind, so it has to be set before the request is made.
    if (failOnPurpose)
        m_Sim.service->failNext(kind, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    if (operation == "add")
        contacts->requestAddContact(ContactRecord());
    else if (operation == "remove")
        contacts->requestRemoveContact(contactId);
    else
        contacts->requestSetFavourite(contactId, true);

    QVERIFY(failed.wait());
    // The signal carries the kind of request, the contact's id and the error, in this order; a
    // receiver can tell from it which request failed.
    QCOMPARE(failed.first().at(0).value<Vorn::Backend::Request::Kind>(), kind);
    QCOMPARE(failed.first().at(1).toInt(), contactId);
    QCOMPARE(int(failed.first().at(2).value<Vorn::Backend::RequestError>().code), error);
    // The refusal ends the request: nothing else is to come from it.
    QCOMPARE(listState(contacts), (QStringList {"1*", "10", "11"}));
    // The list is not changed and then put back: a refused request must not emit listChanged at
    // all.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_Sim.service->contacts().of(QStringLiteral("alice@example.net")).contacts.size(), 3);
}

void TestSimContacts::contactRemovedByTheUserStaysRemovedAcrossReconnection()
{
    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    contacts->requestRemoveContact(10);
    QTRY_COMPARE(contacts->getContact(10), nullptr);

    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    // Also catches a contact that was added again and then removed, which the final state of the
    // list would not show.
    QSignalSpy added(contacts, &Contacts::contactAdded);
    m_Sim.service->dropConnections();
    QTRY_VERIFY(!m_Sim.session->isConnected());
    QVERIFY(reconnected.wait());
    // Gives changes that come after reconnectingFinished time to arrive, so that a late return of
    // contact 10 is seen.
    QTest::qWait(20);
    QCOMPARE(contacts->getContact(10), nullptr);
    QCOMPARE(listState(contacts), (QStringList {"1*", "11"}));
    QCOMPARE(added.count(), 0);

    // A removal asked for while the connection is down is refused, not lost or replayed.
    m_Sim.service->dropConnections();
    QTRY_VERIFY(!m_Sim.session->isConnected());
    QSignalSpy failed(contacts, &Contacts::requestFailed);
    contacts->requestRemoveContact(11);
    // The refusal has to come while the connection is still down: the next wait counts only a
    // reconnection that finishes after this one returns.
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(2).value<Vorn::Backend::RequestError>().code, Vorn::Backend::RequestError::Unavailable);
    QVERIFY(reconnected.wait());
    QVERIFY(contacts->getContact(11));
}

void TestSimContacts::ownPresencePublishedAndChangedElsewhere()
{
    signIn();
    m_Sim.service->setLatency(20);
    Vorn::Presence::PresenceData* own = m_Sim.session->contactsManager()->getOwnContact()->getPresence();
    QSignalSpy changed(own, &Vorn::Presence::PresenceData::presenceStateChanged);

    own->publishInternalPresence(PresenceData::Meeting, false);
    // Holds because of the delay set above: publishing only asks, and the own presence changes
    // when the service reports it.
    QCOMPARE(own->getInternalPresence(), int(PresenceData::Busy)); // the service has not said so yet
    QTRY_COMPARE(own->getInternalPresence(), int(PresenceData::Meeting));
    // Only a state was published, so the status text stays as the fixture set it.
    QCOMPARE(own->getStatusText(), QStringLiteral("Writing"));
    QCOMPARE(m_Sim.service->presence().own(QStringLiteral("alice@example.net")).state, int(PresenceData::Meeting));
    const Vorn::Backend::Request published = m_Sim.service->requestLog().last();
    QCOMPARE(published.kind, Vorn::Backend::Request::PublishPresence);
    QCOMPARE(published.payload.value("state").toInt(), int(PresenceData::Meeting));
    QCOMPARE(published.payload.value("automatic").toBool(), false);

    // Another client (or the calendar) changes it: the own contact follows the same way.
    QVERIFY(m_Sim.service->presence().setOwnPresence(
        QStringLiteral("alice@example.net"), PresenceData::Away, QStringLiteral("Lunch")));
    QTRY_COMPARE(own->getInternalPresence(), int(PresenceData::Away));
    QCOMPARE(own->getStatusText(), QStringLiteral("Lunch"));
    // One signal for Meeting and one for Away. The request itself, before the service's report,
    // emits none.
    QCOMPARE(changed.count(), 2);
    QVERIFY(
        !m_Sim.service->presence().setOwnPresence(QStringLiteral("nobody@example.net"), PresenceData::Away, QString()));
    // The user exists here, so it is the state 21 that the service turns down.
    QVERIFY(!m_Sim.service->presence().setOwnPresence(QStringLiteral("alice@example.net"), 21, QString()));

    // A contact's presence object asks nothing of the service.
    const int logged = m_Sim.service->requestLog().size();
    m_Sim.session->contactsManager()->getContact(1)->getPresence()->publishInternalPresence(
        PresenceData::OnCall, false);
    // Nothing is expected to happen, so there is no signal to wait for. The pause is longer than
    // the delay of 20 set above, and the log must not have grown by then.
    QTest::qWait(50);
    QCOMPARE(m_Sim.service->requestLog().size(), logged);

    // Changed while the connection was down: the reconnection brings it.
    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    QTRY_VERIFY(!m_Sim.session->isConnected());
    QVERIFY(
        m_Sim.service->presence().setOwnPresence(QStringLiteral("alice@example.net"), PresenceData::OnCall, QString()));
    QVERIFY(reconnected.wait());
    // Compared without waiting: the own state has to be in place by the time reconnectingFinished
    // has been seen.
    QCOMPARE(own->getInternalPresence(), int(PresenceData::OnCall));
}

void TestSimContacts::refusedPublishKeepsTheOwnPresence()
{
    signIn();
    Vorn::Presence::PresenceData* own = m_Sim.session->contactsManager()->getOwnContact()->getPresence();
    m_Sim.service->failNext(
        Vorn::Backend::Request::PublishPresence, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    own->publishInternalPresence(PresenceData::Meeting, false);
    // A fixed pause, because Busy is already the state before the refusal arrives: waiting for
    // that value would succeed at once and prove nothing.
    QTest::qWait(50);
    QCOMPARE(own->getInternalPresence(), int(PresenceData::Busy));
    QCOMPARE(m_Sim.service->presence().own(QStringLiteral("alice@example.net")).state, int(PresenceData::Busy));
}

void TestSimContacts::groupRequestsChangeTheGroupsThroughTheService_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("error"); // RequestError::Code; NoError: the change arrives

    // The fixture's groups and members at the start. The refused rows expect exactly this again.
    const QStringList before {"Team:1", "Family:", "Band:10"};
    QTest::newRow("add to a group") << "add"
                                    << "Family" << QStringList {"Team:1", "Family:10", "Band:10"}
                                    << int(Vorn::Backend::RequestError::NoError);
    QTest::newRow("remove from a group") << "remove"
                                         << "Band" << QStringList {"Team:1", "Family:", "Band:"}
                                         << int(Vorn::Backend::RequestError::NoError);
    QTest::newRow("rename") << "rename"
                            << "Band" << QStringList {"Team:1", "Family:", "Crew:10"}
                            << int(Vorn::Backend::RequestError::NoError);
    QTest::newRow("remove the group") << "removeGroup"
                                      << "Band" << QStringList {"Team:1", "Family:"}
                                      << int(Vorn::Backend::RequestError::NoError);
    // The operation renames "Band" to "Team", which exists, so the service refuses and both groups
    // stay as they are.
    QTest::newRow("rename to a name taken") << "renameTaken"
                                            << "Band" << before << int(Vorn::Backend::RequestError::Refused);
    // Favourites has an id in the list, but the service knows no such group. The request is sent
    // all the same and comes back as NotFound.
    QTest::newRow("add to favourites, no group of the service")
        << "add"
        << "favourites" << before << int(Vorn::Backend::RequestError::NotFound);
    QTest::newRow("remove favourites, no group of the service")
        << "removeGroup"
        << "favourites" << before << int(Vorn::Backend::RequestError::NotFound);
}

void TestSimContacts::groupRequestsChangeTheGroupsThroughTheService()
{
    QFETCH(QString, operation);
    QFETCH(QString, group);
    QFETCH(QStringList, expected);
    QFETCH(int, error);

    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    QSignalSpy failed(contacts, &Contacts::requestFailed);
    // Remembers the object before the request. If a rename deleted the group and created another,
    // this pointer would become null and the comparison below would fail.
    const QPointer<Vorn::Contacts::IGroup> band = contacts->getGroupByName(QStringLiteral("Band"));
    const int groupId
        = group == "favourites" ? int(Vorn::Contacts::IGroup::FavouritesId) : contacts->getGroupByName(group)->getId();
    if (operation == "add")
        contacts->requestGroupMembership(10, groupId, true);
    else if (operation == "remove")
        contacts->requestGroupMembership(10, groupId, false);
    else if (operation == "rename")
        contacts->requestRenameGroup(groupId, QStringLiteral("Crew"));
    else if (operation == "renameTaken")
        contacts->requestRenameGroup(groupId, QStringLiteral("Team"));
    else
        contacts->requestRemoveGroup(groupId);

    if (error == Vorn::Backend::RequestError::NoError) {
        QTRY_COMPARE(groupState(contacts), expected);
        QCOMPARE(failed.count(), 0);
    } else {
        QVERIFY(failed.wait());
        QCOMPARE(int(failed.first().at(2).value<Vorn::Backend::RequestError>().code), error);
        // Needs no wait: the refusal has arrived, and the groups must be what they were before the
        // request.
        QCOMPARE(groupState(contacts), expected);
    }
    // A renamed group stays the same object, so that a list keeps its row.
    if (operation == "rename")
        QCOMPARE(contacts->getGroupByName(QStringLiteral("Crew")), band.data());
    QStringList held;
    for (const QString& name : m_Sim.service->contacts().of(QStringLiteral("alice@example.net")).groups)
        held.append(name);
    // Compares only the number of groups on the service: two after the group is removed, three in
    // the other rows.
    QCOMPARE(held.size(), expected.size());
}

void TestSimContacts::subscriptionFollowsTheService()
{
    using Vorn::Actions::Action;
    using Vorn::Actions::ActionData;
    signIn();
    Contacts* contacts = m_Sim.session->contactsManager().data();
    IContact* ada = contacts->getContact(1);
    QVERIFY(ada->isSubscribed());
    QVERIFY(ada->getActions().contains(ActionData(Action::Unsubscribe)));
    // Created after the first look at the actions, so it counts only what the two requests below
    // cause.
    QSignalSpy offer(ada, &IContact::actionsChanged);

    contacts->requestSubscription(1, false);
    // Without a subscription the service no longer tells Ada's state, so her last one, Available,
    // must not stay on show.
    QTRY_COMPARE(ada->getPresence()->getInternalPresence(), int(Vorn::Presence::PresenceData::Unknown));
    QVERIFY(!ada->isSubscribed());
    QVERIFY(ada->getActions().contains(ActionData(Action::Subscribe)));
    QVERIFY(!ada->getActions().contains(ActionData(Action::Unsubscribe)));
    // One signal for the whole change, although the presence and the subscription both changed.
    QCOMPARE(offer.count(), 1);

    contacts->requestSubscription(1, true);
    // Subscribing again does not bring the old state back: the presence is Pending. The contact
    // already counts as subscribed, so Unsubscribe is offered.
    QTRY_COMPARE(ada->getPresence()->getInternalPresence(), int(Vorn::Presence::PresenceData::Pending));
    QVERIFY(ada->getActions().contains(ActionData(Action::Unsubscribe)));
    QCOMPARE(offer.count(), 2);

    const QList<Vorn::Backend::Request> asked = m_Sim.service->requests(Vorn::Backend::Request::SetSubscription);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().payload.value("subscribed").toBool(), false);
    QCOMPARE(asked.last().payload.value("id").toInt(), 1);

    // A contact the service does not hold.
    QSignalSpy failed(contacts, &Contacts::requestFailed);
    // The list has no contact 77 either, yet the request goes to the service, and its NotFound
    // comes back through requestFailed.
    contacts->requestSubscription(77, true);
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(2).value<Vorn::Backend::RequestError>().code, Vorn::Backend::RequestError::NotFound);
}

// Runs with a QCoreApplication, which gives the waits their event loop without a display; widgets
// cannot be created in these tests.
QTEST_GUILESS_MAIN(TestSimContacts)
#include "tst_sim_contacts.moc"
