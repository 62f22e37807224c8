// Presence requests through the simulated service: those waiting at sign-in and those arriving
// later become rows of the contacts manager's request list; accepting, denying and blocking reach
// the service, and the row goes only when the service says so.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/presence_requests.h"
#include "vorn/models/roles.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Contacts::IContact;
using Vorn::Contacts::PresenceRequests;

namespace {

const QString User = QStringLiteral("x@example.net");

// One request with a name and one without. Their order here is the row order the tests count on:
// lee is row 0, kim is row 1.
const QByteArray kMembers = SimFixtures::json("'contacts': [{'name': 'Ada', 'im': 'ada@example.net'}],"
                                              "'presenceRequests': [{'im': 'lee@example.net', 'name': 'Lee Park'},"
                                              "  {'im': 'kim@example.net'}]");

// Keeps the row order, so comparing the result with a list checks the order of the requests as
// well as their addresses.
QStringList jids(const PresenceRequests* requests)
{
    QStringList result;
    for (int row = 0; row < requests->rowCount(); ++row)
        result.append(requests->contactAt(row)->getJid());
    return result;
}

} // namespace

// The tests drive both ends: they answer through the contact object of a row, as the client does,
// and look into m_Sim.service to see what the service received and now holds.
class TestPresenceRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after a failed test too, so a test that stopped half-way does not leave
    // its session to the next one.
    void cleanup() { m_Sim.reset(); }
    void requestsOfTheSignInAreRows();
    void laterRequestsArriveAsRows();
    void answerReachesTheService_data();
    void answerReachesTheService();
    void blockedAddressAsksNoMore();
    void refusedAnswerKeepsTheRow();
    void requestHeldBackArrivesAfterSignIn();
    void cancelledRequestNeverArrives();

private:
    // The account data must be loaded before signing in, since the requests in it are expected as
    // rows right after sign-in. The model returned belongs to this session's contacts manager, so
    // a test must not use it beyond that session.
    PresenceRequests* signIn(const QByteArray& members = kMembers)
    {
        m_Sim.load(SimFixtures::oneAccount(members));
        m_Sim.signIn(User, QStringLiteral("p"));
        PresenceRequests* requests = m_Sim.session->contactsManager()->presenceRequests();
        watchModels({requests});
        return requests;
    }

    SimSession m_Sim;
};

void TestPresenceRequests::requestsOfTheSignInAreRows()
{
    PresenceRequests* requests = signIn();
    QCOMPARE(m_Sim.session->contactsManager()->getModel(PresenceRequests::ModelKind), requests);
    // Compared without waiting: requests that were pending at sign-in must be in the model when
    // signIn() returns.
    QCOMPARE(jids(requests), (QStringList {"lee@example.net", "kim@example.net"}));
    IContact* lee = requests->contactAt(0);
    QVERIFY(lee->isTemporary());
    QCOMPARE(lee->getName(), QStringLiteral("Lee Park"));
    // The role hands out the very object contactAt() returns, so an answer given through a
    // delegate and one given from C++ act on the same contact.
    QCOMPARE(requests->index(0).data(Vorn::Models::ContactObjectRole).value<QObject*>(), lee);
    QCOMPARE(requests->roleNames().value(Vorn::Models::ContactObjectRole), QByteArray("contact"));
    // The dialog finds the asker by its id through the manager; no stored contact has it.
    QVERIFY(lee->getId() < 0);
    QCOMPARE(m_Sim.session->contactsManager()->getContact(lee->getId()), lee);
}

void TestPresenceRequests::laterRequestsArriveAsRows()
{
    PresenceRequests* requests = signIn();
    // Created after sign-in, so it leaves out the two rows that were there already and counts
    // later arrivals alone.
    QSignalSpy inserted(requests, &QAbstractItemModel::rowsInserted);
    QVERIFY(m_Sim.service->presenceRequests().addRequest(User, QStringLiteral("joe@example.net"), "Joe"));
    QVERIFY(m_Sim.service->presenceRequests().addRequest(User, QStringLiteral("amy@example.net"), "Amy"));
    // One asking twice is one request.
    QVERIFY(!m_Sim.service->presenceRequests().addRequest(User, QStringLiteral("JOE@example.net"), "Joe"));
    // Two rows from sign-in plus joe and amy make four. The refused repeat, which differs from
    // joe's address only in case, must add neither a row nor an insertion.
    QTRY_COMPARE(requests->rowCount(), 4);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(jids(requests).mid(2), (QStringList {"joe@example.net", "amy@example.net"}));
}

// listed says whether the asker ends up as a stored contact, blocked whether the service then
// refuses the address. Denying leaves both false, which is what sets it apart from blocking.
void TestPresenceRequests::answerReachesTheService_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("accept") << int(Request::AcceptPresenceRequest) << true << false;
    QTest::newRow("deny") << int(Request::DenyPresenceRequest) << false << false;
    QTest::newRow("block") << int(Request::BlockPresenceRequest) << false << true;
}

void TestPresenceRequests::answerReachesTheService()
{
    QFETCH(int, kind);
    QFETCH(bool, listed);
    QFETCH(bool, blocked);
    PresenceRequests* requests = signIn();
    // Taken as a raw pointer for the lookups at the end; the session stays alive throughout the
    // test.
    auto* contacts = m_Sim.session->contactsManager().data();
    IContact* lee = requests->contactAt(0);
    if (kind == Request::AcceptPresenceRequest)
        lee->acceptPresenceRequest();
    else if (kind == Request::DenyPresenceRequest)
        lee->declinePresenceRequest();
    else
        lee->blockPresenceRequest();
    // Only asked: the row stays until the service answers.
    QCOMPARE(requests->rowCount(), 2);
    // Runs the event loop until the service's answer has come in and taken lee's row away, leaving
    // kim's.
    QTRY_COMPARE(requests->rowCount(), 1);
    QCOMPARE(jids(requests), QStringList {"kim@example.net"});
    // The log is filtered by kind, so this shows that the one answer given led to exactly one
    // request of the matching kind.
    const QList<Request> sent = m_Sim.service->requests(Request::Kind(kind));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().payload.value("jid").toString(), QStringLiteral("lee@example.net"));
    QCOMPARE(m_Sim.service->presenceRequests().pending(User).size(), 1);
    // Asked with a capital L on purpose: a block has to hold whatever the case of the address.
    QCOMPARE(m_Sim.service->presenceRequests().isBlocked(User, QStringLiteral("Lee@example.net")), blocked);
    // Waits again, because the new contact may arrive separately from the removal of the row.
    QTRY_COMPARE(contacts->getContactByJid(QStringLiteral("lee@example.net")) != nullptr, listed);
    if (listed) {
        // Looked up afresh instead of using lee, which belonged to the row now gone. The stored
        // contact is a lasting one and takes over the name given in the request.
        IContact* stored = contacts->getContactByJid(QStringLiteral("lee@example.net"));
        QVERIFY(!stored->isTemporary());
        QCOMPARE(stored->getName(), QStringLiteral("Lee Park"));
    }
}

void TestPresenceRequests::blockedAddressAsksNoMore()
{
    PresenceRequests* requests = signIn();
    // Row 1 is kim. Once that row has gone lee is still at row 0, which the second half relies on.
    requests->contactAt(1)->blockPresenceRequest();
    QTRY_COMPARE(requests->rowCount(), 1);
    QVERIFY(!m_Sim.service->presenceRequests().addRequest(User, QStringLiteral("kim@example.net"), QString()));
    // A denied one may ask again.
    requests->contactAt(0)->declinePresenceRequest();
    QTRY_COMPARE(requests->rowCount(), 0);
    QVERIFY(m_Sim.service->presenceRequests().addRequest(User, QStringLiteral("lee@example.net"), QString()));
    // The row count goes from 0 back to 1: a denied address is accepted by the service and shown
    // again like a new request.
    QTRY_COMPARE(requests->rowCount(), 1);
}

void TestPresenceRequests::refusedAnswerKeepsTheRow()
{
    PresenceRequests* requests = signIn();
    QSignalSpy failed(requests, &PresenceRequests::answerFailed);
    // Must be set up before the answer is given, as it applies to the next request of this kind.
    m_Sim.service->failNext(Request::AcceptPresenceRequest, RequestError(RequestError::Unavailable));
    requests->contactAt(0)->acceptPresenceRequest();
    QVERIFY(failed.wait());
    // The signal's second argument names the asker, so a listener can tell which of several
    // requests could not be answered.
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("lee@example.net"));
    // Nothing may have moved on either side: both rows remain, the service still has both requests
    // pending, and lee has not become a contact. The user can therefore answer again.
    QCOMPARE(requests->rowCount(), 2);
    QCOMPARE(m_Sim.service->presenceRequests().pending(User).size(), 2);
    QVERIFY(!m_Sim.session->contactsManager()->getContactByJid(QStringLiteral("lee@example.net")));
}

void TestPresenceRequests::requestHeldBackArrivesAfterSignIn()
{
    PresenceRequests* requests
        = signIn(SimFixtures::json("'presenceRequests': [{'im': 'late@example.net', 'name': 'Late', 'afterMs': 50}]"));
    // The request is held back for 50 ms, so it must be missing right after sign-in and turn up
    // later without the client asking for it.
    QCOMPARE(requests->rowCount(), 0);
    QTRY_COMPARE(requests->rowCount(), 1);
    QCOMPARE(requests->contactAt(0)->getName(), QStringLiteral("Late"));
}

void TestPresenceRequests::cancelledRequestNeverArrives()
{
    PresenceRequests* requests = signIn(SimFixtures::json(
        "'presenceRequests': [{'im': 'late@example.net', 'afterMs': 50}, {'im': 'now@example.net'}]"));
    // Just the request without a delay is there; the one held back for 50 ms is still outstanding
    // when it gets cancelled.
    QCOMPARE(requests->rowCount(), 1);
    m_Sim.service->presenceRequests().cancelHeldBack();
    // Another request arriving later shows that the cancelled one's time has passed.
    QTest::qWait(100);
    // By now twice the delay of 50 ms has gone by. Two rows, now and next, then prove that late
    // was dropped and is not merely slow.
    QVERIFY(m_Sim.service->presenceRequests().addRequest(User, QStringLiteral("next@example.net"), QString()));
    QTRY_COMPARE(requests->rowCount(), 2);
    QCOMPARE(jids(requests), (QStringList {"now@example.net", "next@example.net"}));
}

// The tests need an event loop for timers and signals but no windows, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestPresenceRequests)
#include "tst_presence_requests.moc"
