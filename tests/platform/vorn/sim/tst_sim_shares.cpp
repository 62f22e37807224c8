// Desktop shares against the simulated service: an invitation becomes an incoming communication
// whose share the user accepts or refuses; a watched share brings the presenter's frames; a room's
// share joins the room's communication and the participants name its presenter; the second back end lets the user
// present where the service allows it; the end of a share ends a communication that was nothing else;
// the floor holder chooses what the group sees, and a viewer asks for a whole picture; a fixture share
// for a number comes in the call with it.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_main.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/service.h"
#include "vorn/sim/share_domain.h"
#include "vorn/webcollab/webcollab_base.h"
#include "vorn/webcollab/webcollab_controller.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::Sim::ShareDomain;
using Vorn::Webcollab::WebcollabBase;

namespace {

// The account that each scenario signs in as. The share domain takes it as the first argument of
// its calls, so the client and the service talk about the same user.
const QString User = QStringLiteral("x@example.net");

// A fragment of account members rather than a whole object, so tests can append more members after
// a leading comma. Its one contact has id 1, which a later check uses to fetch it again.
const QByteArray kContacts = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Berg', 'im': 'ada@example.net'}]");

// Builds the smallest offer the tests share; callers set further fields such as room, sessionOwner
// or floorHolder on the copy they get back. With session 0 the share gets a communication of its
// own, while the id of a running call puts it into that call.
ShareDomain::Offer offer(const QString& from, bool newLibrary = false, int session = 0)
{
    ShareDomain::Offer made;
    made.from = from;
    // This name shows up as the contact's name only when the address is not in the contact list;
    // for Ada the stored contact's name wins, though presenterName() still returns this one.
    made.fromName = QStringLiteral("Presenter");
    made.newLibrary = newLibrary;
    made.session = session;
    // Frame checks compare against exactly 64 by 36, so changing this size means changing those
    // comparisons too.
    made.size = QSize(64, 36);
    return made;
}

} // namespace

// The tests work from both ends: shares() plays the service and the remote presenter, controller()
// shows what the client made of it. Changes cross between the two asynchronously, so a check on
// the other end normally waits for a signal or a condition first.
class TestSimShares : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, also when a check
    // failed, so no share or communication carries over into the next signIn().
    void cleanup() { m_Sim.reset(); }
    void invitationMakesAnIncomingCommunication();
    void acceptedShareBringsFrames();
    void framesOfSizeZeroTravelAsTheyAre();
    void refusedInvitationEndsTheCommunication();
    void presenterStoppingEndsTheShare_data();
    void presenterStoppingEndsTheShare();
    void roomShareJoinsTheRoomsCommunication();
    void userPresentsWhereTheServiceAllows_data();
    void userPresentsWhereTheServiceAllows();
    void refusedStartReportsTheBackEndsError();
    void ownerHearsWhoJoinsAndRemovesParticipants();
    void fixtureOffersAfterSignInAndAfterJoiningTheRoom();
    void floorHolderChoosesWhatTheGroupSees();
    void baselineBringsAWholePicture();
    void fixtureOffersInTheCallWithItsNumber();

private:
    // Sends the request as it is and waits for the service's answer: its error code.
    Vorn::Backend::RequestError::Code ask(Request::Kind kind, const QVariantMap& payload);
    void signIn(const QByteArray& members = kContacts);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    ShareDomain& shares() const { return m_Sim.service->shares(); }
    // The communication of the share once its share has reached the state.
    CommunicationSession* waitForShare(int session, int state) const;
    int lastState(int session) const { return shares().share(User, session).value(QStringLiteral("state")).toInt(); }

    SimSession m_Sim;
};

// Loads the fixture before signing in, since the account has to exist at the service by then.
// Tests call this before touching controller() or shares().
void TestSimShares::signIn(const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
}

// Polls the list until a communication has both the share's number as its own id and a share in
// the wanted state, or gives null when the default wait of five seconds runs out. It cannot find a
// share that joined a communication with a different id, as the room test has.
CommunicationSession* TestSimShares::waitForShare(int session, int state) const
{
    CommunicationSession* found = nullptr;
    const bool arrived = QTest::qWaitFor([&] {
        for (CommunicationSession* candidate : controller()->commsList()) {
            // Communications without a share return null here, for example a plain call, and are
            // passed over.
            const WebcollabBase* share = candidate->getWebCollab();
            if (share && share->getState() == state && candidate->getId() == session)
                found = candidate;
        }
        return found != nullptr;
    });
    return arrived ? found : nullptr;
}

void TestSimShares::invitationMakesAnIncomingCommunication()
{
    signIn();
    // Both spies are attached before the offer is made, so the signals cannot slip by while
    // waitForShare() runs the event loop.
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    QSignalSpy ready(controller(), &Vorn::Controllers::CommsSessionController::sessionReady);
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net")));
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    // One offer must announce one communication. The flag in the second argument marks it as
    // incoming.
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.at(0).at(1).toBool(), true);
    QCOMPARE(ready.size(), 1);
    // The inviter is the stored contact of that address; the share is the old back end's.
    QVERIFY(session->getContact());
    QCOMPARE(session->getContact()->getUiName(), QStringLiteral("Ada Berg"));
    QVERIFY(session->webCollabActive());
    // The handler exists only for shares of the second back end, so its absence and
    // isUsingNewLibrary() must agree.
    QVERIFY(!session->getDxvHandler());
    QVERIFY(!session->getWebCollab()->isUsingNewLibrary());
    QCOMPARE(session->getWebCollab()->presenterName(), QStringLiteral("Presenter"));
    // An invitation has nothing to show yet; content opens only once the user has accepted.
    QVERIFY(!session->getWebCollab()->currentContent().isValid());
    QCOMPARE(session->property("webcollab").value<QObject*>(), session->getWebCollab());

    // Someone outside the list gets a temporary contact named as the service names them.
    const int other = shares().offerShare(User, offer(QStringLiteral("zed@example.org")));
    CommunicationSession* second = waitForShare(other, WebcollabBase::ConfirmingJoin);
    QVERIFY(second && second->getContact());
    QVERIFY(second->getContact()->isTemporary());
    QCOMPARE(second->getContact()->getUiName(), QStringLiteral("Presenter"));
}

void TestSimShares::acceptedShareBringsFrames()
{
    signIn();
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net")));
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    WebcollabBase* share = session->getWebCollab();
    QSignalSpy frames(share, &WebcollabBase::frameChanged);
    // Watching has to begin before the invitation is accepted, because the content opens on the
    // way to ViewingShare and would otherwise be missed.
    QSignalSpy opened(share, &WebcollabBase::contentOpened);
    // Only an invitation's answer counts; stopping a share the user does not present asks nothing.
    share->stopShare();
    share->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    QVERIFY(share->isViewingShare());
    QCOMPARE(opened.size(), 1);
    const auto content = opened.at(0).at(0).value<Vorn::Webcollab::ContentItem>();
    QVERIFY(content.isValid());
    // The content belongs to the presenter. It becomes the user's own only when the user presents,
    // as userPresentsWhereTheServiceAllows() checks.
    QVERIFY(!content.mine);
    QVERIFY(frames.wait());
    // Kept as a copy so that later frames can be compared with it; the signal's argument and
    // currentFrame() must both have the offered size.
    const QImage frame = frames.last().at(0).value<QImage>();
    QCOMPARE(frame.size(), QSize(64, 36));
    QCOMPARE(share->currentFrame().size(), QSize(64, 36));
    // The frames move: two of them differ.
    QVERIFY(QTest::qWaitFor([&] { return frames.last().at(0).value<QImage>() != frame; }));
    // Counts both kinds together: accepting gives one JoinShare, and the early stopShare() must
    // add no StopPresenting. A total of 1 therefore proves both at once, as each comparison adds 0
    // or 1.
    int requests = 0;
    for (const Request& request : m_Sim.service->requestLog())
        requests += request.kind == Request::JoinShare || request.kind == Request::StopPresenting;
    QCOMPARE(requests, 1);
}

void TestSimShares::framesOfSizeZeroTravelAsTheyAre()
{
    signIn();
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net")));
    // Not watched yet: the service sends nothing.
    QVERIFY(!shares().sendFrame(User, id, QImage(4, 4, QImage::Format_RGB32)));
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    session->getWebCollab()->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    // A session number the service does not know is answered with false and leaves the watched
    // share running.
    QVERIFY(!shares().stopPresenting(User, 999));
    QSignalSpy frames(session->getWebCollab(), &WebcollabBase::frameChanged);
    // A null image has size zero. The service must accept it as a frame now that the share is
    // watched, where it returned false before.
    QVERIFY(shares().sendFrame(User, id, QImage()));
    // The share's ordinary frames use the same signal and may arrive around the null one, so the
    // check below searches the captured frames instead of looking at the last.
    QVERIFY(frames.wait());
    // The share passes what came; the views decide what to draw.
    QVERIFY(std::any_of(frames.cbegin(), frames.cend(),
        [](const QList<QVariant>& args) { return args.at(0).value<QImage>().isNull(); }));
}

void TestSimShares::refusedInvitationEndsTheCommunication()
{
    signIn();
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net")));
    // The communication is destroyed during this test. QPointer turns null at that moment, which
    // is what the wait below looks for; a plain pointer would dangle.
    QPointer<CommunicationSession> session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    QSignalSpy stopped(session->getWebCollab(), &WebcollabBase::shareStopped);
    session->getWebCollab()->rejectParticipantSession();
    // The communication was the share alone: it goes with it.
    QVERIFY(QTest::qWaitFor([&] { return session.isNull(); }));
    // The spy keeps its records after the share that emitted them is gone, so the count can still
    // be read here. The stop must have been announced once, before the destruction.
    QCOMPARE(stopped.size(), 1);
    QVERIFY(shares().shares(User).isEmpty());
}

void TestSimShares::presenterStoppingEndsTheShare_data()
{
    // The same ending has two outcomes: a communication that was only the share disappears, while
    // one that also carries a call must survive without the share.
    QTest::addColumn<bool>("withCall");
    QTest::newRow("share only") << false;
    QTest::newRow("share in a call") << true;
}

void TestSimShares::presenterStoppingEndsTheShare()
{
    QFETCH(bool, withCall);
    signIn();
    // Stays 0 in the row without a call, which makes the offer open a communication of its own.
    int sessionId = 0;
    QPointer<CommunicationSession> inCall;
    if (withCall) {
        controller()->getRequestChannel()->send(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {QStringLiteral("ada@example.net")}},
                {QStringLiteral("media"), QStringLiteral("audio")}},
            controller(), nullptr, nullptr);
        // The communication appears in the list before its call is connected, so the two
        // conditions are awaited one after the other.
        QVERIFY(QTest::qWaitFor([&] { return !controller()->commsList().isEmpty(); }));
        inCall = controller()->commsList().first();
        QVERIFY(QTest::qWaitFor([&] { return inCall->callActive(); }));
        sessionId = inCall->getId();
    }
    // Passing the call's id makes the share take that number, which is why waitForShare(id) then
    // finds the call's own communication.
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net"), false, sessionId));
    QPointer<CommunicationSession> session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    // Without a call inCall is null and session is not, so the comparison gives false; with a call
    // both point to the same object and it gives true.
    QCOMPARE(session.data() == inCall.data(), withCall);
    session->getWebCollab()->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    // The share controls name the presenter: the contact of the call's party who presents, and the
    // user's contact of that address when the share is all there is.
    const Vorn::Models::CommsSessionParticipants* participants = session->getParticipants();
    QVERIFY(participants);
    // Contact 1 is Ada from kContacts, compared by pointer, so a temporary contact with the same
    // address would not pass.
    QCOMPARE(participants->floorHolderContact(), m_Sim.session->contactsManager()->getContact(1));
    QSignalSpy stopped(session->getWebCollab(), &WebcollabBase::shareStopped);
    // Ending a watched share must close its content as well as stop it, so the two signals are
    // followed separately.
    QSignalSpy closed(session->getWebCollab(), &WebcollabBase::contentClosed);
    QVERIFY(shares().stopPresenting(User, id));
    QVERIFY(stopped.wait());
    QCOMPARE(closed.size(), 1);
    if (withCall) {
        // The call keeps the communication alive, so its share object can still be asked and must
        // be back at None. The participants are read again only in this branch, because in the
        // other one the communication goes away.
        QVERIFY(session);
        QCOMPARE(session->getWebCollab()->getState(), int(WebcollabBase::None));
        QVERIFY(!session->webCollabActive());
        QVERIFY(session->callActive());
        QCOMPARE(participants->floorHolderContact(), nullptr);
    } else {
        QVERIFY(QTest::qWaitFor([&] { return session.isNull(); }));
    }
}

void TestSimShares::roomShareJoinsTheRoomsCommunication()
{
    signIn();
    // A communication whose party is the room (a contact of that address).
    CommunicationSession* room = controller()->createSession(
        4242, false, [](CommunicationSession* made) { made->setState(CommunicationSession::GroupState); });
    auto* contact = m_Sim.session->contactsManager()->createContact(-1);
    // The room's communication becomes the contact's parent and so deletes it when it is itself
    // destroyed.
    contact->setParent(room);
    contact->setJid(QStringLiteral("team@rooms.example.net"));
    room->setContact(contact);
    ShareDomain::Offer made = offer(QStringLiteral("bob@example.net"), true);
    // The capital T differs from the contact's address on purpose: the room must be found without
    // regard to case.
    made.room = QStringLiteral("Team@rooms.example.net");
    const int id = shares().offerShare(User, made);
    // waitForShare() would not help here, since it compares the communication's id with the
    // share's number. The room's own pointer is watched instead.
    QVERIFY(QTest::qWaitFor([&] { return room->getWebCollab() != nullptr; }));
    QVERIFY(room->getWebCollab()->isUsingNewLibrary());
    QVERIFY(room->getDxvHandler());
    // The state is a set of flags, so the group flag is tested with a mask; joining a share must
    // not remove it.
    QVERIFY((room->getState() & CommunicationSession::GroupState) && room->webCollabActive());
    // Later reports of the share find the same communication.
    room->getWebCollab()->acceptParticipantSession();
    QVERIFY(QTest::qWaitFor([&] { return room->getWebCollab()->getState() == WebcollabBase::ViewingShare; }));
    // Still one entry: accepting led to another report of the share, and that must not create a
    // second communication beside the room's.
    QCOMPARE(controller()->commsList().size(), 1);
    QCOMPARE(shares().share(User, id).value(QStringLiteral("state")).toInt(), int(WebcollabBase::ViewingShare));
}

// The last column follows from the first three: the user presents when the share is of the second
// back end and the user either owns the session or participants may share. The last row has both
// permissions and still gets false, because the back end is the first one.
void TestSimShares::userPresentsWhereTheServiceAllows_data()
{
    QTest::addColumn<bool>("newLibrary");
    QTest::addColumn<bool>("sessionOwner");
    QTest::addColumn<bool>("participantsMay");
    QTest::addColumn<bool>("presents");
    QTest::newRow("owner") << true << true << false << true;
    QTest::newRow("participants may") << true << false << true << true;
    QTest::newRow("participants may not") << true << false << false << false;
    QTest::newRow("first back end") << false << true << true << false;
}

void TestSimShares::userPresentsWhereTheServiceAllows()
{
    QFETCH(bool, newLibrary);
    QFETCH(bool, sessionOwner);
    QFETCH(bool, participantsMay);
    QFETCH(bool, presents);
    signIn();
    ShareDomain::Offer made = offer(QStringLiteral("ada@example.net"), newLibrary);
    made.sessionOwner = sessionOwner;
    made.participantShareEnabled = participantsMay;
    const int id = shares().offerShare(User, made);
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    session->getWebCollab()->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    WebcollabBase* share = session->getWebCollab();
    QSignalSpy floor(share, &WebcollabBase::isFloorHolderChanged);
    // The handler is there only in the rows of the second back end. The other row has no handler
    // to click, so the request goes straight to the service to show that the service itself does
    // not let the user present.
    if (Vorn::Controllers::DxvHandler* handler = session->getDxvHandler()) {
        QCOMPARE(handler->isSessionOwner(), sessionOwner);
        QCOMPARE(handler->isParticipantShareEnabled(), participantsMay);
        handler->startShare();
        // A second click while the first is unanswered asks nothing more.
        QVERIFY(handler->isActive());
        handler->startShare();
        QVERIFY(QTest::qWaitFor([&] { return !handler->isActive(); }));
    } else {
        // No callbacks are given, so the answer is not looked at here; the checks below read the
        // outcome from the share's state.
        controller()->getRequestChannel()->send(
            Request::StartPresenting, {{QStringLiteral("session"), id}}, controller(), nullptr, nullptr);
    }
    // Rows that must not present give no signal to wait for, so a short fixed wait gives an
    // unwanted change time to arrive before the checks.
    QTest::qWait(50);
    QCOMPARE(share->getState() == WebcollabBase::Sharing, presents);
    QCOMPARE(share->isFloorHolder(), presents);
    QCOMPARE(share->isOwner(), presents);
    // Even after two clicks the floor changes hands once at most, so a repeated start would show
    // up in this count.
    QCOMPARE(floor.size(), presents ? 1 : 0);
    if (!presents)
        return;
    // The user's own desktop is not sent back; pausing keeps the user in the share.
    QVERIFY(share->currentContent().mine);
    // For a presenter stopShare() only pauses, and the share stays known to the service. It takes
    // the following stop() to remove it from the service's list.
    share->stopShare();
    QVERIFY(waitForShare(id, WebcollabBase::SharePaused));
    share->stop();
    QVERIFY(QTest::qWaitFor([&] { return shares().shares(User).isEmpty(); }));
}

void TestSimShares::refusedStartReportsTheBackEndsError()
{
    signIn();
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net"), true));
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session && session->getDxvHandler());
    QSignalSpy errors(session->getWebCollab(), &WebcollabBase::dxvError);
    // Makes just the next JoinShare fail. The invitation itself is valid, so the error that
    // follows can only come from this line.
    m_Sim.service->failNext(Request::JoinShare, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    session->getWebCollab()->acceptParticipantSession();
    QVERIFY(errors.wait());
    // The signal's first argument is the back end's code and its second says which step failed,
    // here the join.
    QCOMPARE(errors.at(0).at(1).value<DXVClient::ErrorType>(), DXVClient::JoinError);
    // No failure is injected for this request: the service refuses by itself, as the user has not
    // joined and does not own the session.
    session->getDxvHandler()->startShare();
    QVERIFY(errors.wait());
    QCOMPARE(errors.at(1).at(1).value<DXVClient::ErrorType>(), DXVClient::StartError);
    // The back end's code is passed on by number, cast to the library's error type, so Refused
    // must come out unchanged.
    QCOMPARE(errors.at(1).at(0).value<DXVClient::DXVLIBERROR>(),
        DXVClient::DXVLIBERROR(Vorn::Backend::RequestError::Refused));
    // Nothing changed: the invitation still waits.
    QCOMPARE(session->getWebCollab()->getState(), int(WebcollabBase::ConfirmingJoin));
}

void TestSimShares::ownerHearsWhoJoinsAndRemovesParticipants()
{
    signIn();
    ShareDomain::Offer made = offer(QStringLiteral("ada@example.net"), true);
    // Ownership lets the user present in this share, which the test needs to reach Sharing before
    // anyone joins.
    made.sessionOwner = true;
    const int id = shares().offerShare(User, made);
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    WebcollabBase* share = session->getWebCollab();
    share->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    session->getDxvHandler()->startShare();
    QVERIFY(waitForShare(id, WebcollabBase::Sharing));
    QSignalSpy joined(share, &WebcollabBase::notifyUserJoined);
    QSignalSpy left(share, &WebcollabBase::notifyUserLeft);
    // The last argument true reports the person as present. The signal then carries the display
    // name, not the address.
    QVERIFY(shares().setParticipant(User, id, QStringLiteral("bob@example.net"), QStringLiteral("Bob"), true));
    QVERIFY(joined.wait());
    QCOMPARE(joined.at(0).at(0).toString(), QStringLiteral("Bob"));
    // The address is written in other letters than when Bob joined, so the removal has to ignore
    // case to find him.
    share->removeParticipant(QStringLiteral("BOB@example.net"));
    QVERIFY(left.wait());
    QCOMPARE(left.at(0).at(0).toString(), QStringLiteral("Bob"));
    // Nobody left to remove: the service says so, nothing is announced.
    share->removeParticipant(QStringLiteral("bob@example.net"));
    // An announcement that must not come cannot be awaited, so the test gives it 50 ms and then
    // checks that the count is still 1 from the first removal.
    QTest::qWait(50);
    QCOMPARE(left.size(), 1);
}

void TestSimShares::fixtureOffersAfterSignInAndAfterJoiningTheRoom()
{
    // The appended text starts with a comma because it continues the members in kContacts. Bob's
    // share has the shorter delay, 10 ms against Ada's 30, so it would come first if it did not
    // wait for the room.
    signIn(kContacts
        + SimFixtures::json(", 'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team'}],"
                            "'shares': ["
                            "  {'from': 'ada@example.net', 'afterMs': 30, 'width': 320, 'height': 200},"
                            "  {'from': 'bob@example.net', 'room': 'team@rooms.example.net', 'afterMs': 10,"
                            "   'library': 'new'}]"));
    QVERIFY(QTest::qWaitFor([&] { return shares().shares(User).size() == 1; }));
    QVERIFY(QTest::qWaitFor([&] { return controller()->commsList().size() == 1; }));
    CommunicationSession* invitation = controller()->commsList().first();
    QCOMPARE(invitation->getContact()->getUiName(), QStringLiteral("Ada Berg"));
    // The room's share waits for the user to join the room.
    QTest::qWait(50);
    QCOMPARE(shares().shares(User).size(), 1);
    controller()->createGroupChat(QStringLiteral("team@rooms.example.net"));
    QVERIFY(QTest::qWaitFor([&] { return shares().shares(User).size() == 2; }));
    // The newest share stands at the end of the list, so last() is the one that joining the room
    // brought.
    const QVariantMap roomShare = shares().share(User, shares().shares(User).last());
    QCOMPARE(roomShare.value(QStringLiteral("room")).toString(), QStringLiteral("team@rooms.example.net"));
    QCOMPARE(roomShare.value(QStringLiteral("library")).toString(), QStringLiteral("new"));
    // It joins the room's group chat, not a communication of its own.
    CommunicationSession* room = nullptr;
    // The group chat can be listed before its share arrives, so the loop also asks for a share and
    // does not settle for just another communication than the invitation.
    QVERIFY(QTest::qWaitFor([&] {
        for (CommunicationSession* session : controller()->commsList()) {
            if (session != invitation && session->getWebCollab())
                room = session;
        }
        return room != nullptr;
    }));
    QVERIFY(room->getChatInterface());
    QCOMPARE(room->getChatInterface()->getRoomAddress(), QStringLiteral("team@rooms.example.net"));
    QVERIFY(room->getDxvHandler());
    // Two in total, the invitation and the group chat; a third would mean the room's share had
    // opened its own.
    QCOMPARE(controller()->commsList().size(), 2);
}

// A fixture's share for a call is offered in the user's call with that number once it connected,
// in that call's communication, and in no other call.
void TestSimShares::fixtureOffersInTheCallWithItsNumber()
{
    // The number is written with brackets here and without them in ringIn() below, so the two must
    // match by their digits and not as text.
    signIn(kContacts
        + SimFixtures::json(", 'shares': [{'from': 'eve@example.net', 'name': 'Eve', 'call': '+49 (30) 7',"
                            " 'afterMs': 10, 'library': 'new', 'width': 0, 'height': 0}]"));
    Vorn::Sim::CallsDomain& calls = m_Sim.service->calls();
    // A second call to a number differing in the last digit, connected first. A share offered in
    // whichever call connects would wrongly land here.
    const int other = calls.ringIn(User, QStringLiteral("+49 30 8"));
    QVERIFY(calls.connectCall(User, other));
    const int call = calls.ringIn(User, QStringLiteral("+49 30 7"));
    // Not before the call connected.
    QTest::qWait(50);
    QVERIFY(shares().shares(User).isEmpty());
    QVERIFY(calls.connectCall(User, call));
    QVERIFY(QTest::qWaitFor([&] { return !shares().shares(User).isEmpty(); }));
    // The share carries the call's own number, and comparing the whole list also shows that the
    // other call got none.
    QCOMPARE(shares().shares(User), QList<int> {call});
    QCOMPARE(
        shares().share(User, call).value(QStringLiteral("presenterId")).toString(), QStringLiteral("eve@example.net"));
    CommunicationSession* session = waitForShare(call, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    // The communication found through the share must be the one that holds the call.
    QVERIFY(session->getCall());
}

ZARN_TEST_MAIN(TestSimShares)
Vorn::Backend::RequestError::Code TestSimShares::ask(Request::Kind kind, const QVariantMap& payload)
{
    // A flag of its own is needed, because code starts as NoError and a success leaves it so; the
    // code alone could not tell an answer from none.
    bool answered = false;
    auto code = Vorn::Backend::RequestError::NoError;
    m_Sim.session->getRequestChannel()->send(
        kind, payload, this, [&answered](const QVariant&) { answered = true; },
        [&answered, &code](const Vorn::Backend::RequestError& error) {
            answered = true;
            code = error.code;
        });
    // Without an answer in time the result is Unavailable, so silence cannot pass for the NoError
    // that a test expects.
    if (!QTest::qWaitFor([&answered] { return answered; }))
        return Vorn::Backend::RequestError::Unavailable;
    return code;
}

void TestSimShares::floorHolderChoosesWhatTheGroupSees()
{
    using Vorn::Backend::RequestError;
    signIn();
    ShareDomain::Offer held = offer(QStringLiteral("ada@example.net"));
    // The floor is given with the offer, so the user holds it while the invitation is still open.
    // That lets the test separate holding the floor from watching the share.
    held.floorHolder = true;
    const int id = shares().offerShare(User, held);
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    WebcollabBase* share = session->getWebCollab();
    QVERIFY(share->isFloorHolder());
    // The id is built from the share's number and the presenter's address, so it is known before
    // any content has opened.
    const QString content = Vorn::Webcollab::ContentItem::idOf(id, QStringLiteral("ada@example.net"));
    // Nothing is shown before the user watches.
    QCOMPARE(ask(Request::SetActiveContent, {{"session", id}, {"content", content}}), RequestError::Refused);

    share->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    // The user holds the floor but someone else's desktop is the content.
    QCOMPARE(share->currentContent().id, content);
    QVERIFY(!share->currentContent().mine);
    // Content being shown is not yet a choice for the group; this stays empty until the floor
    // holder picks something.
    QVERIFY(share->activeContentId().isEmpty());
    QSignalSpy active(share, &WebcollabBase::activeContentChanged);
    share->setActiveContent(content);
    QVERIFY(active.wait());
    QCOMPARE(share->activeContentId(), content);
    QCOMPARE(shares().share(User, id).value(QStringLiteral("activeContent")).toString(), content);
    // The user may choose here, so the answer is NotFound for the unknown content and not Refused.
    // The check after it shows that the failed request left the earlier choice in place.
    QCOMPARE(ask(Request::SetActiveContent, {{"session", id}, {"content", QStringLiteral("7/someone")}}),
        RequestError::NotFound);
    QCOMPARE(shares().share(User, id).value(QStringLiteral("activeContent")).toString(), content);

    // Without the floor the service refuses, and the client does not ask.
    const int other = shares().offerShare(User, offer(QStringLiteral("ada@example.net")));
    CommunicationSession* watched = waitForShare(other, WebcollabBase::ConfirmingJoin);
    QVERIFY(watched);
    watched->getWebCollab()->acceptParticipantSession();
    QVERIFY(waitForShare(other, WebcollabBase::ViewingShare));
    // Taken from the share itself, so the content is certain to exist and the refusal that follows
    // can only be about the floor.
    const QString otherContent = watched->getWebCollab()->currentContent().id;
    QCOMPARE(ask(Request::SetActiveContent, {{"session", other}, {"content", otherContent}}), RequestError::Refused);
    // The direct request above is in the log as well; without clearing it the final check for an
    // empty list would fail even if the client sent nothing.
    m_Sim.service->clearRequests();
    watched->getWebCollab()->setActiveContent(otherContent);
    // Requests are answered in order: one asked later is answered after any it would have sent.
    QCOMPARE(ask(Request::RequestBaseline, {{"session", other}}), RequestError::NoError);
    QVERIFY(m_Sim.service->requests(Request::SetActiveContent).isEmpty());
}

void TestSimShares::baselineBringsAWholePicture()
{
    using Vorn::Backend::RequestError;
    signIn();
    const int id = shares().offerShare(User, offer(QStringLiteral("ada@example.net")));
    CommunicationSession* session = waitForShare(id, WebcollabBase::ConfirmingJoin);
    QVERIFY(session);
    WebcollabBase* share = session->getWebCollab();
    // The share is known but not yet watched, which gives Refused, and a refused request must not
    // be counted as a baseline.
    QCOMPARE(ask(Request::RequestBaseline, {{"session", id}}), RequestError::Refused);
    QCOMPARE(shares().baselines(User, id), 0);
    share->acceptParticipantSession();
    QVERIFY(waitForShare(id, WebcollabBase::ViewingShare));
    QSignalSpy frames(share, &WebcollabBase::frameChanged);
    share->requestBaseline();
    // requestBaseline() returns before the service has handled it, so the counter is polled until
    // it reaches 1.
    QTRY_COMPARE(shares().baselines(User, id), 1);
    QVERIFY(frames.wait());
    QCOMPARE(frames.last().at(0).value<QImage>().size(), QSize(64, 36));
    // An id far from the existing one stands for no share at all and gives NotFound, unlike the
    // Refused for a share that is merely not watched.
    QCOMPARE(ask(Request::RequestBaseline, {{"session", id + 1000}}), RequestError::NotFound);
}

#include "tst_sim_shares.moc"
