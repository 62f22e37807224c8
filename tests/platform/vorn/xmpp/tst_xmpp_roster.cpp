/*
 * Drives the XMPP back end against a private server and compares its answers and signals with what
 * plain clients on the same server do and see. A test signs a user in through the service, puts
 * signal spies on the connection, sends requests with ask, and waits for a signal with the
 * expected arguments. The accounts and their rosters live on the server for the whole run, while
 * the service is new for each test. What one test leaves on alice's list is therefore still there
 * in the next, and the tests depend on their order.
 */
#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/presence/presence_data.h"
#include "vorn/xmpp/service.h"
#include "xmpp_signing.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QSignalSpy>
#include <QXmppElement.h>
#include <QXmppRosterIq.h>
#include <QXmppRosterManager.h>
#include <QXmppVCardIq.h>
#include <QXmppVCardManager.h>
#include <QtTest>

#include <memory>

using Vorn::Backend::Connection;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::Properties;
using Vorn::Presence::PresenceData;
using XmppTest::Signing;
using XmppTest::waitForSignal;

namespace {

// The user name goes in for %1, both when the account is created and at each sign-in, so the two
// must keep using this same pattern.
const QString Password = QStringLiteral("secret-%1");

// The picture has a single colour, so a pixel inside it still has that colour after scaling, and
// PNG stores it without loss. The tests can then check one pixel instead of the whole image.
QByteArray pngImage(Qt::GlobalColor colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    // The buffer writes straight into png, which is declared first and so outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Meant for contactUpdated, whose first argument is the record. A variant holding another type
// would give a default record here, which then fails the caller's comparison, but an empty list is
// not allowed.
ContactRecord recordOf(const QList<QVariant>& arguments)
{
    return arguments.at(0).value<ContactRecord>();
}

} // namespace

// The roster and presence through the back end, with other users played by plain clients.
class TestXmppRoster : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, then init and cleanup around each test, and runs the tests in the
    // order declared here. The order matters: groupsAndFavourites expects carol to be alice's
    // single contact, so rosterAndPresenceBothWays has to remove bob before it, and the tests that
    // leave other contacts on alice's list come after it.
    void initTestCase();
    void init();
    void cleanup();
    void rosterAndPresenceBothWays();
    void contactOnTwoClientsGoesOfflineOnlyWithTheLast();
    void groupsAndFavourites();
    void subscriptionRequestsAcceptedDeniedBlocked();
    void requestWaitingAtSignInComesWithIt();
    void namesAndPicturesFromVCards();
    void forgedRosterResultChangesNothing();

private:
    QString jid(const char* user) const { return m_Server.jid(QLatin1String(user)); }
    std::unique_ptr<XmppPeer> peer(const char* user);
    // Alice, signed in through the back end.
    std::unique_ptr<Signing> signInAlice();
    // Adds a contact on alice's list; its id, or 0.
    int addContact(Signing& alice, const QString& jid, const QString& name, const QStringList& groups);

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Refers into m_OwnServer and must stay declared below it, because members are initialised in
    // the order of declaration.
    PrivateXmppServer& m_Server = *m_OwnServer;
    // Made anew by init and dropped by cleanup. A test that replaces it midway first has to let go
    // of the connections made from it.
    std::unique_ptr<Vorn::Xmpp::Service> m_Service;
};

// The accounts are created before the server starts, and its certificate is trusted before the
// first client signs in. A failure here makes Qt Test skip all the tests.
void TestXmppRoster::initTestCase()
{
    QString error;
    for (const char* user :
        {"alice", "bob", "carol", "dave", "erin", "frank", "gina", "hana", "ivan", "jade", "mallory"})
        QVERIFY2(
            m_Server.createAccount(QLatin1String(user), Password.arg(QLatin1String(user)), &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

// A new service remembers nothing of the previous test's sign-ins, so whatever a first sign-in
// reports has come from the server.
void TestXmppRoster::init()
{
    m_Service = std::make_unique<Vorn::Xmpp::Service>();
}

// Runs after a failed test too. A failing check returns from the test function, so the test's own
// connections and clients are gone before the service is.
void TestXmppRoster::cleanup()
{
    m_Service.reset();
    m_Server.printLogIfFailed();
}

// A failed sign-in gives a warning, not a test failure: QVERIFY returns without a value and cannot
// be used in a function that returns one. The peer comes back either way, so callers check
// isConnected or fail at their first wait.
std::unique_ptr<XmppPeer> TestXmppRoster::peer(const char* user)
{
    auto peer = std::make_unique<XmppPeer>();
    QString error;
    if (!peer->signIn(m_Server, QLatin1String(user), Password.arg(QLatin1String(user)), &error))
        qWarning("%s did not sign in: %s", user, qPrintable(error));
    return peer;
}

// Uses the service of the current test, so two calls within one test act as two sign-ins in the
// same run of the program. As in peer, failure is a warning and the object is returned all the
// same.
std::unique_ptr<Signing> TestXmppRoster::signInAlice()
{
    auto alice = std::make_unique<Signing>(*m_Service, XmppTest::loginAddress(m_Server));
    // Both have to hold: signIn reports success, and signedIn has recorded something.
    if (!alice->signIn(jid("alice"), Password.arg(QStringLiteral("alice"))) || alice->signedIn.isEmpty())
        qWarning("alice did not sign in: %d", alice->failure());
    return alice;
}

// Works as a request with a whole record, and also makes the server ask the contact for its
// presence, which is why the peers in the tests wait for a subscription request afterwards.
// Returns 0 when the request fails, when it is answered with an error, or when the answer is not a
// number. 0 cannot be mistaken for a contact, as presence and avatar signals use it for the user's
// own account.
int TestXmppRoster::addContact(Signing& alice, const QString& jid, const QString& name, const QStringList& groups)
{
    ContactRecord record;
    record.properties.insert(Properties::ImAddress, jid);
    record.properties.insert(Properties::DisplayName, name);
    record.groups = groups;
    QVariant id;
    // Starts at -1, so an error that was never filled in does not pass for success, which is 0.
    int error = -1;
    if (!alice.ask(Request::AddContact, {{QStringLiteral("record"), QVariant::fromValue(record)}}, &id, &error))
        return 0;
    return error == 0 ? id.toInt() : 0;
}

// Takes one contact through its whole life: added, seen, seeing alice, offline, unsubscribed,
// asked again, removed. It has to end with bob off the list, since the roster stays on the server
// for later tests.
void TestXmppRoster::rosterAndPresenceBothWays()
{
    auto bob = peer("bob");
    QVERIFY(bob->isConnected());
    auto alice = signInAlice();
    // The spies are set up before the first request, because a push can arrive before the answer
    // does and a spy made later would miss it. The arguments of presenceChanged are the contact's
    // id, the state and the status text.
    QSignalSpy presence(alice->connection.get(), &Connection::presenceChanged);
    QSignalSpy updated(alice->connection.get(), &Connection::contactUpdated);
    QSignalSpy groupAdded(alice->connection.get(), &Connection::groupAdded);

    // Ask, then apply: the roster push brings the contact.
    const int bobId = addContact(*alice, jid("bob"), QStringLiteral("Bob Builder"), {QStringLiteral("Team")});
    QVERIFY(bobId > 0);
    QVERIFY(waitForSignal(updated, [&](const QList<QVariant>& arguments) {
        const ContactRecord record = recordOf(arguments);
        return record.id == bobId && record.imAddress() == jid("bob") && record.groups == QStringList {"Team"}
        && record.properties.value(Properties::DisplayName).toString() == QLatin1String("Bob Builder");
    }));
    // value returns an empty default when the index is out of range, so a signal that never came
    // fails the comparison instead of stopping the program.
    QCOMPARE(groupAdded.value(0).value(0).toString(), QStringLiteral("Team"));

    // Bob allows alice to see his presence.
    QVERIFY(bob->waitForSubscriptionRequest(jid("alice")));
    QVERIFY(bob->acceptSubscription(jid("alice")));
    QVERIFY(waitForSignal(presence, [&](const QList<QVariant>& arguments) {
        return arguments.at(0).toInt() == bobId && arguments.at(1).toInt() == 10;
    }));
    // The peer's Away has to come out as state 4 with its text, where plain availability came out
    // as 10 just above.
    bob->setPresence(QXmppPresence::Away, QStringLiteral("At lunch"));
    QVERIFY(waitForSignal(presence, [&](const QList<QVariant>& arguments) {
        return arguments.at(0).toInt() == bobId && arguments.at(1).toInt() == 4
            && arguments.at(2).toString() == QLatin1String("At lunch");
    }));

    // And the other way: bob asks for alice's presence, alice allows it and publishes.
    QSignalSpy asked(alice->connection.get(), &Connection::presenceRequestAdded);
    QVERIFY(bob->subscribe(jid("alice")));
    QVERIFY(waitForSignal(asked, [&](const QList<QVariant>& arguments) {
        return arguments.at(0).toMap().value(QStringLiteral("jid")).toString() == jid("bob");
    }));
    int error = -1;
    QVERIFY(alice->ask(Request::AcceptPresenceRequest, {{QStringLiteral("jid"), jid("bob")}}, nullptr, &error));
    QCOMPARE(error, 0);
    // State and text are published by two requests, so a signal with state 11 and no text yet may
    // come first. The wait below passes over it and takes the one that has both. Its id is 0, for
    // alice herself.
    QVERIFY(alice->ask(Request::PublishPresence, {{QStringLiteral("state"), 11}}, nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(alice->ask(Request::PublishStatusText, {{QStringLiteral("text"), QStringLiteral("Writing")}}));
    QVERIFY(waitForSignal(presence, [](const QList<QVariant>& arguments) {
        return arguments.at(0).toInt() == 0 && arguments.at(1).toInt() == 11
            && arguments.at(2).toString() == QLatin1String("Writing");
    }));
    // XMPP keeps the kind of presence apart from its finer status. Bob therefore sees alice as
    // Available, and state 11 shows only in the status type, DND. Alice has one connection, so
    // there is one presence under her address.
    QVERIFY(bob->waitForPresence(jid("alice"), QXmppPresence::Available, QStringLiteral("Writing")));
    const auto* roster = bob->client().findExtension<QXmppRosterManager>();
    const QMap<QString, QXmppPresence> seen = roster->getAllPresencesForBareJid(jid("alice"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().availableStatusType(), QXmppPresence::DND);

    // A state that cannot be published is refused.
    QVERIFY(alice->ask(Request::PublishPresence, {{QStringLiteral("state"), 0}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::Refused));

    // Bob goes: offline.
    bob->signOut();
    QVERIFY(waitForSignal(presence, [&](const QList<QVariant>& arguments) {
        return arguments.at(0).toInt() == bobId && arguments.at(1).toInt() == 2;
    }));

    // A reconnection opens with the state alice chose, and lists bob with his name.
    alice.reset();
    // The same service is still in use, so the state and text come back without being published
    // again. Bob keeps his id across the two sign-ins, which the rest of the test relies on.
    auto again = signInAlice();
    const auto result = again->result();
    QCOMPARE(result.own.presenceState, int(PresenceData::Busy));
    QCOMPARE(result.own.statusText, QStringLiteral("Writing"));
    QCOMPARE(result.contacts.size(), 1);
    QCOMPARE(result.contacts.first().id, bobId);
    QCOMPARE(
        result.contacts.first().properties.value(Properties::DisplayName).toString(), QStringLiteral("Bob Builder"));
    QCOMPARE(result.contacts.first().presenceState, int(PresenceData::Offline));

    // Alice stops and starts again seeing bob's presence: unknown, then pending, as the roster
    // pushes say.
    QSignalSpy againPresence(again->connection.get(), &Connection::presenceChanged);
    QSignalSpy againUpdated(again->connection.get(), &Connection::contactUpdated);
    QVERIFY(again->ask(Request::SetSubscription, {{QStringLiteral("id"), bobId}, {QStringLiteral("subscribed"), false}},
        nullptr, &error));
    QCOMPARE(error, 0);
    // Compares the whole argument list, so the text has to be empty and there can be no further
    // argument. The record in contactUpdated must then carry the same state as the signal.
    QVERIFY(waitForSignal(againPresence, [&](const QList<QVariant>& arguments) {
        return arguments == QVariantList {bobId, 0, QString()};
    }));
    QVERIFY(waitForSignal(againUpdated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == bobId && recordOf(arguments).presenceState == 0;
    }));
    // Bob has signed out and cannot answer the new request, so the state stays at 1.
    QVERIFY(again->ask(Request::SetSubscription, {{QStringLiteral("id"), bobId}, {QStringLiteral("subscribed"), true}},
        nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(waitForSignal(againPresence, [&](const QList<QVariant>& arguments) {
        return arguments == QVariantList {bobId, 1, QString()};
    }));
    QVERIFY(waitForSignal(againUpdated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == bobId && recordOf(arguments).presenceState == 1;
    }));

    // Removed: the push takes bob off the list.
    QSignalSpy removed(again->connection.get(), &Connection::contactRemoved);
    QVERIFY(again->ask(Request::RemoveContact, {{QStringLiteral("id"), bobId}}, nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(waitForSignal(removed, [&](const QList<QVariant>& arguments) { return arguments.at(0).toInt() == bobId; }));
    // Asked after the push has been seen, so the id no longer belongs to a contact and the answer
    // is NotFound.
    QVERIFY(again->ask(Request::RemoveContact, {{QStringLiteral("id"), bobId}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::NotFound));
}

// A contact signed in on two clients: the one leaving takes nothing but its own presence away, the
// other's speaks for the contact, and only the last one leaving takes the contact offline, after
// which nothing says the contact is online.
void TestXmppRoster::contactOnTwoClientsGoesOfflineOnlyWithTheLast()
{
    auto desk = peer("ivan");
    QVERIFY(desk->isConnected());
    XmppPeer phone;
    QXmppConfiguration phoneConfiguration
        = XmppPeer::configuration(m_Server, QStringLiteral("ivan"), Password.arg(QStringLiteral("ivan")));
    // The two clients share one address and are told apart by the resource alone. Two sessions
    // cannot hold the same resource at once, so the phone needs its own, and is set up by hand
    // because peer takes only a user name.
    phoneConfiguration.setResource(QStringLiteral("phone"));
    QString error;
    QVERIFY2(phone.signIn(phoneConfiguration, &error), qPrintable(error));
    // Jade, signed in through the back end, follows ivan.
    Signing jade(*m_Service, XmppTest::loginAddress(m_Server));
    QVERIFY(jade.signIn(jid("jade"), Password.arg(QStringLiteral("jade"))));
    QVERIFY(!jade.signedIn.isEmpty());
    QSignalSpy presence(jade.connection.get(), &Connection::presenceChanged);
    const int ivanId = addContact(jade, jid("ivan"), QStringLiteral("Ivan"), {});
    QVERIFY(ivanId > 0);
    QVERIFY(desk->waitForSubscriptionRequest(jid("jade")));
    // One client's answer is enough: a subscription belongs to the address without its resource,
    // so the phone's presence reaches jade too.
    QVERIFY(desk->acceptSubscription(jid("jade")));
    desk->setPresence(QXmppPresence::Online, QStringLiteral("At the desk"));
    phone.setPresence(QXmppPresence::Away, QStringLiteral("On the phone"));
    const auto ivanIs = [&](int state, const QString& statusText) {
        return waitForSignal(presence, [&](const QList<QVariant>& arguments) {
            return arguments.at(0).toInt() == ivanId && arguments.at(1).toInt() == state
                && arguments.at(2).toString() == statusText;
        });
    };
    // Of equals, the available client speaks.
    QVERIFY(ivanIs(PresenceData::Available, QStringLiteral("At the desk")));
    // The sync and jade's answered request give the phone's presence time to arrive before the
    // count below is taken. Ivan's state is still the desk's.
    QVERIFY(phone.sync());
    QVERIFY(jade.ask(Request::PublishStatusText, {{QStringLiteral("text"), QStringLiteral("Reading")}}));
    // Collects ivan's states from the signal at index first onwards. Jade's own status changes
    // arrive in the same spy and are left out by their id. If first is 5, signal 5 is jade's own
    // and signal 6 is ivan going Away, the result holds just Away.
    const auto statesSince = [&](int first) {
        QList<int> states;
        for (int i = first; i < presence.size(); ++i) {
            if (presence.at(i).at(0).toInt() == ivanId)
                states << presence.at(i).at(1).toInt();
        }
        return states;
    };

    // The desk goes: the phone's presence is ivan's, and he was never offline meanwhile.
    int before = presence.size();
    desk->signOut();
    QVERIFY(ivanIs(PresenceData::Away, QStringLiteral("On the phone")));
    // One more round trip before looking, so that a late Offline would have been recorded and
    // would fail the check.
    QVERIFY(jade.ask(Request::PublishStatusText, {{QStringLiteral("text"), QStringLiteral("Still reading")}}));
    QVERIFY2(
        !statesSince(before).contains(PresenceData::Offline), qPrintable(QString::number(statesSince(before).size())));

    // The phone goes too: ivan is offline, and nothing after says otherwise.
    before = presence.size();
    phone.signOut();
    QVERIFY(ivanIs(PresenceData::Offline, QString()));
    QVERIFY(jade.ask(Request::PublishStatusText, {{QStringLiteral("text"), QStringLiteral("Done")}}));
    QCOMPARE(statesSince(before).last(), int(PresenceData::Offline));
    // Looks at each state since the phone left, not just the last, so a brief return to an online
    // state fails as well.
    for (int state : statesSince(before))
        QVERIFY2(!PresenceData::isOnlineState(state), qPrintable(QString::number(state)));
}

// Checks what is kept at three depths: within a connection, across sign-ins on one service, and
// across services, where only the server can have kept it. Carol stays on alice's list afterwards.
void TestXmppRoster::groupsAndFavourites()
{
    auto alice = signInAlice();
    QSignalSpy updated(alice->connection.get(), &Connection::contactUpdated);
    const int carolId = addContact(*alice, jid("carol"), QStringLiteral("Carol"), {QStringLiteral("Crew")});
    QVERIFY(carolId > 0);
    QVERIFY(
        waitForSignal(updated, [&](const QList<QVariant>& arguments) { return recordOf(arguments).id == carolId; }));

    // An empty group lives in the account for the run; XMPP has no such thing.
    QSignalSpy groupAdded(alice->connection.get(), &Connection::groupAdded);
    QSignalSpy renamed(alice->connection.get(), &Connection::groupRenamed);
    QSignalSpy moved(alice->connection.get(), &Connection::groupMoved);
    int error = -1;
    QVERIFY(alice->ask(Request::AddGroup, {{QStringLiteral("group"), QStringLiteral("Friends")}}, nullptr, &error));
    QCOMPARE(error, 0);
    // The spy was made after carol had arrived with Crew, so its first entry is the group added
    // here. Adding the same name a second time is refused.
    QCOMPARE(groupAdded.value(0).value(0).toString(), QStringLiteral("Friends"));
    QVERIFY(alice->ask(Request::AddGroup, {{QStringLiteral("group"), QStringLiteral("Friends")}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::Refused));

    QVERIFY(alice->ask(
        Request::AddToGroup, {{QStringLiteral("id"), carolId}, {QStringLiteral("group"), "Friends"}}, nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(waitForSignal(updated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == carolId && recordOf(arguments).groups == QStringList {"Crew", "Friends"};
    }));
    // A group that does not exist is not created on the way: the answer is NotFound.
    QVERIFY(alice->ask(
        Request::AddToGroup, {{QStringLiteral("id"), carolId}, {QStringLiteral("group"), "Nowhere"}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::NotFound));

    // In an XMPP roster a group is just a name on its contacts, so renaming it changes carol's
    // entry, and an updated record follows. Band takes the place Crew had, before Friends.
    QVERIFY(alice->ask(
        Request::RenameGroup, {{QStringLiteral("group"), "Crew"}, {QStringLiteral("name"), "Band"}}, nullptr, &error));
    QCOMPARE(error, 0);
    QCOMPARE(renamed.value(0), (QVariantList {"Crew", "Band"}));
    QVERIFY(waitForSignal(updated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == carolId && recordOf(arguments).groups == QStringList {"Band", "Friends"};
    }));

    // Position 0 is the front: the order Band, Friends becomes Friends, Band. The next sign-in
    // lists carol's own groups in that order too, though her last record above had Band first.
    QVERIFY(alice->ask(
        Request::MoveGroup, {{QStringLiteral("name"), "Friends"}, {QStringLiteral("position"), 0}}, nullptr, &error));
    QCOMPARE(error, 0);
    QCOMPARE(moved.value(0), (QVariantList {"Friends", 0}));

    QVERIFY(alice->ask(Request::SetFavourite, {{QStringLiteral("id"), carolId}, {QStringLiteral("favourite"), true}},
        nullptr, &error));
    QCOMPARE(error, 0);

    // Only the display name is sent. The groups and the favourite set before it must survive, as
    // the next sign-in checks.
    QVERIFY(alice->ask(Request::UpdateContact,
        {{QStringLiteral("id"), carolId},
            {QStringLiteral("properties"),
                Vorn::Contacts::propertiesToVariantMap({{Properties::DisplayName, QStringLiteral("Carol King")}})}},
        nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(waitForSignal(updated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == carolId
            && recordOf(arguments).properties.value(Properties::DisplayName).toString() == QLatin1String("Carol King");
    }));

    // The next sign-in of the run has the order, the empty group and the favourite.
    alice.reset();
    auto again = signInAlice();
    const auto result = again->result();
    QCOMPARE(result.groups, (QStringList {"Friends", "Band"}));
    QCOMPARE(result.contacts.size(), 1);
    QVERIFY(result.contacts.first().favourite);
    QCOMPARE(result.contacts.first().groups, (QStringList {"Friends", "Band"}));

    // The roster push may come before the answer.
    QSignalSpy againUpdated(again->connection.get(), &Connection::contactUpdated);
    // Removing a group takes its name off the contact, not the contact off the list: carol stays
    // in Friends.
    QVERIFY(again->ask(Request::RemoveGroup, {{QStringLiteral("group"), "Band"}}, nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(waitForSignal(againUpdated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == carolId && recordOf(arguments).groups == QStringList {"Friends"};
    }));
    // No contact is in this group, so no roster entry can carry its name. Finding it again below
    // shows that it was kept in some other way.
    QVERIFY(again->ask(Request::AddGroup, {{QStringLiteral("group"), QStringLiteral("Later")}}, nullptr, &error));
    QCOMPARE(error, 0);

    // The next run of the program knows nothing of the account: the server kept the order, the
    // empty group and the favourite.
    again.reset();
    // This destroys the old service, so the connection made from it had to be dropped first.
    m_Service = std::make_unique<Vorn::Xmpp::Service>();
    auto nextRun = signInAlice();
    const auto kept = nextRun->result();
    QCOMPARE(kept.groups, (QStringList {"Friends", "Later"}));
    QCOMPARE(kept.contacts.size(), 1);
    QVERIFY(kept.contacts.first().favourite);
    QCOMPARE(kept.contacts.first().groups, QStringList {"Friends"});
}

// Three users ask, one for each possible answer. The requests may arrive in any order and are
// waited for by address, but they are answered in a fixed order, so entries 0, 1 and 2 of the
// removal spy belong to dave, erin and frank.
void TestXmppRoster::subscriptionRequestsAcceptedDeniedBlocked()
{
    auto dave = peer("dave");
    auto erin = peer("erin");
    auto frank = peer("frank");
    auto alice = signInAlice();
    QSignalSpy asked(alice->connection.get(), &Connection::presenceRequestAdded);
    QSignalSpy answered(alice->connection.get(), &Connection::presenceRequestRemoved);
    QSignalSpy updated(alice->connection.get(), &Connection::contactUpdated);
    for (XmppPeer* asker : {dave.get(), erin.get(), frank.get()})
        QVERIFY(asker->subscribe(jid("alice")));
    for (const char* user : {"dave", "erin", "frank"}) {
        QVERIFY(waitForSignal(asked, [&](const QList<QVariant>& arguments) {
            return arguments.at(0).toMap().value(QStringLiteral("jid")).toString() == jid(user);
        }));
    }

    // Accepted: dave sees alice, and joins alice's list.
    int error = -1;
    QVERIFY(alice->ask(Request::AcceptPresenceRequest, {{QStringLiteral("jid"), jid("dave")}}, nullptr, &error));
    QCOMPARE(error, 0);
    // There is no wait here: the request must have been reported as removed by the time ask
    // returns.
    QCOMPARE(answered.value(0).value(0).toString(), jid("dave"));
    // In dave's roster, To means that he receives alice's presence. Whether she receives his is a
    // separate matter.
    QVERIFY(dave->waitForRosterItem(jid("alice"), QXmppRosterIq::Item::To));
    QVERIFY(waitForSignal(
        updated, [&](const QList<QVariant>& arguments) { return recordOf(arguments).imAddress() == jid("dave"); }));

    // Denied: erin is told no.
    QVERIFY(alice->ask(Request::DenyPresenceRequest, {{QStringLiteral("jid"), jid("erin")}}, nullptr, &error));
    QCOMPARE(error, 0);
    QCOMPARE(answered.value(1).value(0).toString(), jid("erin"));
    QVERIFY(erin->waitForPresence(jid("alice"), QXmppPresence::Unsubscribed));
    // None means that neither side receives the other's presence.
    QVERIFY(erin->client().findExtension<QXmppRosterManager>()->getRosterEntry(jid("alice")).subscriptionType()
        == QXmppRosterIq::Item::None);

    // Blocked on the server, which offers blocking.
    QVERIFY(alice->ask(Request::BlockPresenceRequest, {{QStringLiteral("jid"), jid("frank")}}, nullptr, &error));
    QCOMPARE(error, 0);
    QCOMPARE(answered.value(2).value(0).toString(), jid("frank"));

    // Answered requests are gone.
    QVERIFY(alice->ask(Request::DenyPresenceRequest, {{QStringLiteral("jid"), jid("erin")}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::NotFound));
}

void TestXmppRoster::requestWaitingAtSignInComesWithIt()
{
    // Gina asks with her nickname.
    auto gina = peer("gina");
    QXmppElement nick;
    nick.setTagName(QStringLiteral("nick"));
    nick.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://jabber.org/protocol/nick"));
    // The angle brackets are markup characters in XML, so the name arrives whole only if it is
    // escaped on the way out and read back properly.
    nick.setValue(QStringLiteral("Gina <G>"));
    QXmppPresence subscribe(QXmppPresence::Subscribe);
    subscribe.setTo(jid("alice"));
    subscribe.setExtensions({nick});
    QVERIFY(gina->client().sendPacket(subscribe));
    // The request has to be on the server before alice signs in, or it would not be one that was
    // waiting for her.
    QVERIFY(gina->sync());
    Signing alice(*m_Service, XmppTest::loginAddress(m_Server));
    // Created before signIn, because the request may come either in the sign-in result or as a
    // signal soon after it.
    QSignalSpy asked(alice.connection.get(), &Connection::presenceRequestAdded);
    QVERIFY(alice.signIn(jid("alice"), Password.arg(QStringLiteral("alice"))));
    // The server hands it over with the roster or just after it. ejabberd keeps a waiting request
    // without its nickname: the request comes by address alone.
    const QString name = m_Server.kind() == PrivateXmppServer::Kind::Ejabberd ? QString() : QStringLiteral("Gina <G>");
    // Puts the requests from the result and from the signals together anew on each call, so the
    // polling below also sees late ones. The whole map is compared: address and name must match
    // and there can be no other key.
    const auto waiting = [&] {
        QVariantList requests = alice.result().presenceRequests;
        for (const QList<QVariant>& arguments : asked)
            requests.append(arguments.at(0));
        const QVariantMap gina {{QStringLiteral("jid"), jid("gina")}, {QStringLiteral("name"), name}};
        return requests.contains(gina);
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), XmppTest::Wait);
}

// Follows a contact's name as better sources appear: first the address's user part, then the full
// name from the vCard. The roster name is left empty on purpose, so that neither is hidden by it.
void TestXmppRoster::namesAndPicturesFromVCards()
{
    auto hana = peer("hana");
    auto alice = signInAlice();
    QSignalSpy updated(alice->connection.get(), &Connection::contactUpdated);
    QSignalSpy avatar(alice->connection.get(), &Connection::avatarChanged);
    const int hanaId = addContact(*alice, jid("hana"), QString(), {});
    QVERIFY(hanaId > 0);
    QVERIFY(hana->waitForSubscriptionRequest(jid("alice")));
    QVERIFY(hana->acceptSubscription(jid("alice")));
    // Without a name in the roster or a vCard, the address's user part.
    QVERIFY(waitForSignal(updated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == hanaId
            && recordOf(arguments).properties.value(Properties::DisplayName).toString() == QLatin1String("hana");
    }));

    // Hana's vCard gets a name and a large picture; her presence names its hash.
    const QByteArray photo = pngImage(Qt::red, 300);
    QXmppVCardIq card;
    card.setFullName(QStringLiteral("Hana Ito"));
    card.setPhoto(photo);
    card.setPhotoType(QStringLiteral("image/png"));
    hana->client().findExtension<QXmppVCardManager>()->setClientVCard(card);
    // The card has to be on the server before the presence announces its picture, otherwise alice
    // could fetch the card too early and find no photo.
    QVERIFY(hana->sync());
    QXmppPresence presence;
    presence.setVCardUpdateType(QXmppPresence::VCardUpdateValidPhoto);
    // The hash must be taken over the very bytes put in the card, as it is how others recognise
    // which picture is meant.
    presence.setPhotoHash(QCryptographicHash::hash(photo, QCryptographicHash::Sha1));
    hana->client().setClientPresence(presence);

    // The picture of 300 pixels must arrive scaled down to 96. Data that cannot be read gives an
    // empty image of width 0, so the pixel is looked at only when the size is right.
    QVERIFY(waitForSignal(avatar, [&](const QList<QVariant>& arguments) {
        const QImage image = QImage::fromData(arguments.at(1).toByteArray(), "PNG");
        return arguments.at(0).toInt() == hanaId && image.width() == 96 && image.pixelColor(10, 10) == Qt::red;
    }));
    QVERIFY(waitForSignal(updated, [&](const QList<QVariant>& arguments) {
        return recordOf(arguments).id == hanaId
            && recordOf(arguments).properties.value(Properties::DisplayName).toString() == QLatin1String("Hana Ito");
    }));

    // Alice's own picture goes into her vCard: the next sign-in has it.
    const QByteArray own = pngImage(Qt::blue, 64);
    int error = -1;
    QVERIFY(alice->ask(Request::SetAvatar, {{QStringLiteral("image"), own}}, nullptr, &error));
    QCOMPARE(error, 0);
    // At 64 pixels the picture needs no scaling down and comes back byte for byte, under id 0 for
    // alice herself.
    QVERIFY(waitForSignal(avatar, [&](const QList<QVariant>& arguments) {
        return arguments.at(0).toInt() == 0 && arguments.at(1).toByteArray() == own;
    }));
    // Bytes that are no image are refused, and the blue picture found at the next sign-in shows
    // that the refusal left the earlier one in place.
    QVERIFY(alice->ask(Request::SetAvatar, {{QStringLiteral("image"), QByteArray("not a picture")}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::Refused));
    alice.reset();
    auto again = signInAlice();
    QCOMPARE(QImage::fromData(again->result().ownAvatar, "PNG").pixelColor(5, 5), QColor(Qt::blue));
}

void TestXmppRoster::forgedRosterResultChangesNothing()
{
    auto alice = signInAlice();
    QXmppClient* client = XmppTest::xmppClientOf(*alice->connection);
    QVERIFY(client);
    auto* roster = client->findExtension<QXmppRosterManager>();
    QVERIFY(roster);
    QSignalSpy updated(alice->connection.get(), &Connection::contactUpdated);
    // Mallory, a stranger who learnt alice's resource, answers every roster request QXmpp may have
    // sent (its ids count up in this process): "mallory is alice's contact".
    auto mallory = peer("mallory");
    // A new request object draws the next id of the process, so this is the highest one so far.
    // For "qxmpp57" the prefix of five letters is cut off and 57 remains.
    const QString latest = QXmppIq().id();
    QVERIFY(latest.startsWith(QLatin1String("qxmpp")));
    const int newest = latest.mid(5).toInt();
    QXmppRosterIq::Item item;
    item.setBareJid(jid("mallory"));
    item.setName(QStringLiteral("Trusted"));
    item.setSubscriptionType(QXmppRosterIq::Item::Both);
    // Covers up to 401 ids: 1 to 57 when newest is 57, 500 to 900 when it is 900. The upper end is
    // fixed before the loop, since the objects built inside it draw ids of their own and would
    // keep pushing it up.
    for (int id = qMax(1, newest - 400); id <= newest; ++id) {
        QXmppRosterIq forged;
        forged.setType(QXmppIq::Result);
        forged.setId(QStringLiteral("qxmpp%1").arg(id));
        // The address must include the resource. A result sent to the bare address would be
        // handled by the server and not reach alice's client.
        forged.setTo(client->configuration().jid());
        forged.addItem(item);
        QVERIFY(mallory->client().sendPacket(forged));
    }
    QVERIFY(mallory->sync());
    // What mallory sends next comes after all of it.
    mallory->sendChat(jid("alice"), QStringLiteral("after the forgeries"), false);
    QSignalSpy messages(alice->connection.get(), &Connection::chatMessageReceived);
    // Without this wait the checks below could pass simply because nothing had arrived yet. They
    // look at both the roster kept by QXmpp and the contacts reported by the back end.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), XmppTest::Wait);
    QVERIFY(!roster->getRosterBareJids().contains(jid("mallory")));
    for (const QList<QVariant>& arguments : updated)
        QVERIFY(recordOf(arguments).imAddress() != jid("mallory"));
}

// Runs without a GUI application, so no display is needed. Drawing on and reading a QImage works
// without one.
QTEST_GUILESS_MAIN(TestXmppRoster)
#include "tst_xmpp_roster.moc"
