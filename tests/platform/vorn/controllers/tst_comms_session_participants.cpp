// A session's participants as the window's list reads them: room occupants with their affiliations
// and the notices the chat page shows, a conference's parties as the service adds and drops them,
// and the conference owner's mute, dismiss and lock going to the service and coming back; who is in
// a call's desktop share, one row per person whether the service names them by number or address.
#include "support/comms_sessions.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/service.h"
#include "vorn/sim/share_domain.h"
#include "vorn/webcollab/webcollab_base.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::CommunicationSession;
using Vorn::Data::CommsSessionParticipant;
using Vorn::Models::CommsSessionParticipants;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString AdaNumber = QStringLiteral("+49 30 1");
const QString BenNumber = QStringLiteral("+49 30 9");

const QByteArray Members
    = SimFixtures::json("'displayName': 'Xena', 'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net',"
                        " 'numbers': {'work': '+49 30 1'}}, {'id': 2, 'name': 'Ben', 'numbers': {'work': '+49 30 9'}},"
                        " {'id': 3, 'name': 'Dag', 'im': 'dag@example.net', 'numbers': {'work': '+49 30 5'}}]");

// "name:state:affiliation[:me]" of each row, through the roles the list reads.
QStringList rows(const QAbstractItemModel* model)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    const int name = roles.key("name");
    const int state = roles.key("state");
    const int affiliation = roles.key("chataffiliation");
    const int me = roles.key("isMe");
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        result << QStringLiteral("%1:%2:%3%4")
                      .arg(index.data(name).toString())
                      .arg(index.data(state).toInt())
                      .arg(index.data(affiliation).toInt())
                      .arg(index.data(me).toBool() ? QStringLiteral(":me") : QString());
    }
    return result;
}

} // namespace

class TestCommsSessionParticipants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void occupantsBecomeRowsAndNotices();
    void noticesStartWithTheFirstKnownList();
    void roomAddressesAreOnePersonEach();
    void roomAndCallShareARow();
    void conferencePartiesFollowTheCall();
    void ownerControlsReachTheService_data();
    void ownerControlsReachTheService();
    void refusedMuteIsReported();
    void callPartyInTheShareIsOneRow_data();
    void callPartyInTheShareIsOneRow();
    void shareChangesAreHeardOnce();

private:
    Vorn::Contacts::Contacts* contacts() const { return m_Sim.session->contactsManager().data(); }
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    // A connected call with Ada and Ben in its conference.
    CommunicationSession* conference();
    // A connected one-to-one call with the address, its participants followed, in which the
    // presenter's share is then watched.
    CommunicationSession* watchedShareInCall(const QString& address, const QString& presenter);

    SimSession m_Sim;
};

void TestCommsSessionParticipants::initTestCase()
{
    qRegisterMetaType<Vorn::MyRoom::MeetMeErrorType>();
    qRegisterMetaType<CommsSessionParticipant::ChatAffiliation>();
    qRegisterMetaType<CommsSessionParticipant::ParticipantLeaveReason>();
}

void TestCommsSessionParticipants::init()
{
    m_Sim.load(SimFixtures::oneAccount(Members));
    m_Sim.service->setLatency(0);
    m_Sim.signIn(User, QStringLiteral("p"));
}

void TestCommsSessionParticipants::cleanup()
{
    m_Sim.reset();
}

CommunicationSession* TestCommsSessionParticipants::conference()
{
    const int before = controller()->commsList().size();
    controller()->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {AdaNumber}}, {QStringLiteral("media"), QStringLiteral("audio")}},
        controller(), nullptr, nullptr);
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    QPointer<CommunicationSession> session = controller()->commsList().last();
    m_Sim.service->calls().connectCall(User, session->getId());
    m_Sim.service->calls().participantJoins(User, session->getId(), BenNumber);
    const bool up = QTest::qWaitFor(
        [session] { return session && session->getCall() && session->getCall()->participants().size() == 2; });
    return up ? session.data() : nullptr;
}

CommunicationSession* TestCommsSessionParticipants::watchedShareInCall(const QString& address, const QString& presenter)
{
    using Vorn::Webcollab::WebcollabBase;
    const int id = m_Sim.service->calls().ringIn(User, address);
    QPointer<CommunicationSession> session = sessionOfCall(controller(), id);
    if (!session || !m_Sim.service->calls().connectCall(User, id)
        || !QTest::qWaitFor([session] { return session && session->callActive(); }))
        return nullptr;
    // The participants are followed from the call on, as the call's window asks for them.
    if (!session->getParticipants())
        return nullptr;
    Vorn::Sim::ShareDomain::Offer offer;
    offer.session = id;
    offer.from = presenter;
    offer.newLibrary = true;
    // No picture: a program without a GUI draws no text.
    offer.size = QSize(0, 0);
    m_Sim.service->shares().offerShare(User, offer);
    if (!QTest::qWaitFor([session] {
            return session && session->getWebCollab()
                && session->getWebCollab()->getState() == WebcollabBase::ConfirmingJoin;
        }))
        return nullptr;
    session->getWebCollab()->acceptParticipantSession();
    const bool watched = QTest::qWaitFor(
        [session] { return session && session->getWebCollab()->getState() == WebcollabBase::ViewingShare; });
    return watched ? session.data() : nullptr;
}

void TestCommsSessionParticipants::occupantsBecomeRowsAndNotices()
{
    CommsSessionParticipants model(contacts(), {User}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(&model, &CommsSessionParticipants::participantAdded);
    QSignalSpy removed(&model, &CommsSessionParticipants::participantRemoved);
    QSignalSpy own(&model, &CommsSessionParticipants::ownParticipantChanged);

    model.setRoomOccupants({{QStringLiteral("ada@example.net"), QStringLiteral("Ada Nick"), OccupantRecord::Moderator},
        {QStringLiteral("cy@example.net"), QStringLiteral("Cy <b>"), OccupantRecord::Member},
        {User, QStringLiteral("Xena"), OccupantRecord::Owner}});
    // A contact's name wins over the nickname; a stranger keeps the nickname as given.
    QCOMPARE(rows(&model), (QStringList {"Ada:1:5", "Cy <b>:1:4", "Xena:1:6:me"}));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toStringList(), (QStringList {"Ada", "Cy <b>"}));
    QCOMPARE(added.at(0).at(1).toBool(), true);
    QCOMPARE(own.count(), 1);
    QVERIFY(model.getOwnParticipant());
    QCOMPARE(model.getParticipantsExcludeSelf().size(), 2);
    QCOMPARE(model.getOwnParticipant()->getContact(), contacts()->getOwnContact());

    // Someone joins, someone is dismissed, someone's rights change.
    CommsSessionParticipant* cy = model.getParticipantByAddress(QStringLiteral("cy@example.net"));
    QVERIFY(cy);
    cy->setParticipantLeaveReason(CommsSessionParticipant::LeaveKicked);
    model.setRoomOccupants({{QStringLiteral("ada@example.net"), QStringLiteral("Ada"), OccupantRecord::Member},
        {User, QStringLiteral("Xena"), OccupantRecord::Owner},
        {QStringLiteral("dee@example.net"), QStringLiteral("Dee"), OccupantRecord::Member}});
    QCOMPARE(rows(&model), (QStringList {"Ada:1:4", "Xena:1:6:me", "Dee:1:4"}));
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).toStringList(), QStringList {"Dee"});
    QCOMPARE(added.at(1).at(1).toBool(), false);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("Cy <b>"));
    QCOMPARE(removed.at(0).at(1).value<CommsSessionParticipant::ChatAffiliation>(), CommsSessionParticipant::Member);
    QCOMPARE(removed.at(0).at(2).value<CommsSessionParticipant::ParticipantLeaveReason>(),
        CommsSessionParticipant::LeaveKicked);

    // Ids stay with their participant.
    const int adaId = model.getParticipantByAddress(QStringLiteral("ada@example.net"))->getId();
    QCOMPARE(model.getParticipants({adaId, 999}).size(), 1);

    // The user leaves the room: nobody's leaving is news then.
    model.setRoomOccupants({});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!model.getOwnParticipant());
}

void TestCommsSessionParticipants::noticesStartWithTheFirstKnownList()
{
    CommsSessionParticipants model(contacts(), {User}, nullptr);
    QSignalSpy added(&model, &CommsSessionParticipants::participantAdded);
    QSignalSpy removed(&model, &CommsSessionParticipants::participantRemoved);
    // Before the service names anybody, the room is not known yet.
    model.setRoomOccupants({});
    model.setRoomOccupants({{QStringLiteral("cy@example.net"), QStringLiteral("Cy"), OccupantRecord::Member},
        {User, QStringLiteral("Xena"), OccupantRecord::Member}});
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(1).toBool(), true);

    // A one-to-one chat's two people give no notices.
    CommsSessionParticipants pair(contacts(), {User}, nullptr);
    QSignalSpy pairAdded(&pair, &CommsSessionParticipants::participantAdded);
    pair.setChatParty(QStringLiteral("ada@example.net"));
    QCOMPARE(rows(&pair), (QStringList {"Xena:1:4:me", "Ada:1:4"}));
    QCOMPARE(pairAdded.count(), 0);
    QCOMPARE(removed.count(), 0);
}

void TestCommsSessionParticipants::roomAddressesAreOnePersonEach()
{
    CommsSessionParticipants model(contacts(), {User}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(&model, &CommsSessionParticipants::participantRemoved);
    // A room that hides who its occupants are names each by its own address for them; a nickname
    // that is a contact's or the user's name makes nobody that contact or the user.
    const QString room = QStringLiteral("den@rooms.example.net");
    model.setRoomOccupants({{room + QStringLiteral("/ada"), QStringLiteral("ada"), OccupantRecord::Owner},
        {room + QStringLiteral("/cy"), QStringLiteral("cy"), OccupantRecord::Member},
        {room + QStringLiteral("/x"), QStringLiteral("x"), OccupantRecord::Member},
        {User, QStringLiteral("Xena"), OccupantRecord::Member}});
    QCOMPARE(rows(&model), (QStringList {"ada:1:6", "cy:1:4", "x:1:4", "Xena:1:4:me"}));
    for (CommsSessionParticipant* participant : model.getParticipantsExcludeSelf())
        QVERIFY2(!participant->getContact(), qPrintable(participant->getName()));

    // One of them leaves: only that one.
    model.setRoomOccupants({{room + QStringLiteral("/ada"), QStringLiteral("ada"), OccupantRecord::Owner},
        {room + QStringLiteral("/x"), QStringLiteral("x"), OccupantRecord::Member},
        {User, QStringLiteral("Xena"), OccupantRecord::Member}});
    QCOMPARE(rows(&model), (QStringList {"ada:1:6", "x:1:4", "Xena:1:4:me"}));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("cy"));
}

void TestCommsSessionParticipants::roomAndCallShareARow()
{
    CommsSessionParticipants model(contacts(), {User}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRoomOccupants({{QStringLiteral("ada@example.net"), QStringLiteral("Ada"), OccupantRecord::Member},
        {User, QStringLiteral("Xena"), OccupantRecord::Owner}});
    // Ada by her number in the call is Ada by her address in the room.
    model.setCallParties({AdaNumber, BenNumber}, true);
    QCOMPARE(rows(&model), (QStringList {"Ada:3:4", "Xena:3:6:me", "Ben:2:0"}));
    CommsSessionParticipant* ben = model.getParticipantByAddress(BenNumber);
    QCOMPARE(ben->getCallParticipantRole(), CommsSessionParticipant::RoleParticipant);
    QSignalSpy closed(ben, &CommsSessionParticipant::participantCallClosed);

    model.setCallParties({AdaNumber}, true);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(rows(&model), (QStringList {"Ada:3:4", "Xena:3:6:me"}));
    model.setCallParties({}, false);
    QCOMPARE(rows(&model), (QStringList {"Ada:1:4", "Xena:1:6:me"}));
}

void TestCommsSessionParticipants::conferencePartiesFollowTheCall()
{
    QPointer<CommunicationSession> session = conference();
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    QVERIFY(model);
    QCOMPARE(session->getParticipants(), model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The user is in the call (2) and in the conference's own share (4), which nobody else joined.
    QTRY_COMPARE(rows(model), (QStringList {"Xena:6:0:me", "Ada:2:0", "Ben:2:0"}));

    QVERIFY(m_Sim.service->calls().participantJoins(User, session->getId(), QStringLiteral("+49 30 44")));
    QTRY_COMPARE(model->rowCount(), 4);
    QVERIFY(m_Sim.service->calls().participantLeaves(User, session->getId(), AdaNumber));
    QTRY_COMPARE(rows(model), (QStringList {"Xena:6:0:me", "Ben:2:0", "+49 30 44:2:0"}));
}

void TestCommsSessionParticipants::callPartyInTheShareIsOneRow_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("presenter");
    // The rows while the user watches the share (2 call, 4 share), then once it ended; in any order.
    QTest::addColumn<QStringList>("sharing");
    QTest::addColumn<QStringList>("ended");

    QTest::newRow("a contact by number, presenting by address")
        << AdaNumber << "ada@example.net" << QStringList {"Ada:6:0", "Xena:6:0:me"}
        << QStringList {"Ada:2:0", "Xena:2:0:me"};
    QTest::newRow("no contact, presenting by an address")
        << "+49 30 7"
        << "eve@example.net" << QStringList {"+49 30 7:6:0", "Xena:6:0:me"}
        << QStringList {"+49 30 7:2:0", "Xena:2:0:me"};
    QTest::newRow("a contact without chat, presenting by an address")
        << BenNumber << "ben@elsewhere.net" << QStringList {"Ben:6:0", "Xena:6:0:me"}
        << QStringList {"Ben:2:0", "Xena:2:0:me"};
    // Two of the user's contacts are two people.
    QTest::newRow("another contact presenting")
        << AdaNumber << "dag@example.net" << QStringList {"Ada:2:0", "Xena:6:0:me", "Dag:4:0"}
        << QStringList {"Ada:2:0", "Xena:2:0:me"};
}

// The person a one-to-one call is with is one row when they present in the call's share, whether the
// user knows them as a contact or the call and the share name them apart (number and chat address).
void TestCommsSessionParticipants::callPartyInTheShareIsOneRow()
{
    QFETCH(QString, number);
    QFETCH(QString, presenter);
    QFETCH(QStringList, sharing);
    QFETCH(QStringList, ended);

    QPointer<CommunicationSession> session = watchedShareInCall(number, presenter);
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // In any order.
    const auto shown = [model] {
        QStringList all = rows(model);
        all.sort();
        return all;
    };
    sharing.sort();
    ended.sort();
    QTRY_COMPARE(shown(), sharing);

    session->getWebCollab()->stop();
    QTRY_COMPARE(shown(), ended);
}

// The session says its share changed when the share comes and again when its second back end does:
// the participants hear each change of the share once.
void TestCommsSessionParticipants::shareChangesAreHeardOnce()
{
    // QObject::receivers is protected; a member pointer taken through a class that makes it public
    // calls it on the share.
    struct Peek : QObject
    {
        using QObject::receivers;
    };
    const auto listeners
        = [](const QObject* share, const char* signal) { return (share->*(&Peek::receivers))(signal); };

    QPointer<CommunicationSession> session = watchedShareInCall(AdaNumber, QStringLiteral("ada@example.net"));
    QVERIFY(session);
    QVERIFY(session->getDxvHandler());
    QObject* share = session->getWebCollab();
    QCOMPARE(listeners(share, SIGNAL(participantsChanged())), 1);
    QCOMPARE(listeners(share, SIGNAL(presenterChanged())), 1);
    // And again, as often as the session says so.
    emit session->webcollabChanged();
    emit session->webcollabChanged();
    QCOMPARE(listeners(share, SIGNAL(participantsChanged())), 1);
}

void TestCommsSessionParticipants::ownerControlsReachTheService_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("kind");

    QTest::newRow("mute one") << "mute" << int(Request::MuteConferenceParticipant);
    QTest::newRow("mute all") << "muteAll" << int(Request::MuteConferenceParticipant);
    QTest::newRow("dismiss") << "dismiss" << int(Request::DismissConferenceParticipants);
    QTest::newRow("lock") << "lock" << int(Request::LockConference);
}

void TestCommsSessionParticipants::ownerControlsReachTheService()
{
    QFETCH(QString, control);
    QFETCH(int, kind);
    QPointer<CommunicationSession> session = conference();
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    Vorn::MyRoom::MeetMeIvqActionsHandler* handler = model->getMeetMeIvqActionsHandler();
    QVERIFY(handler);
    CommsSessionParticipant* ben = model->getParticipantByAddress(BenNumber);
    CommsSessionParticipant* ada = model->getParticipantByAddress(AdaNumber);
    QSignalSpy triggered(ben, &CommsSessionParticipant::muteTriggered);

    if (control == "mute") {
        handler->muteParticipant(ben);
        QTRY_VERIFY(ben->isMuted());
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(ben->getParticipantCallState() & CommsSessionParticipant::CallMuted,
            int(CommsSessionParticipant::CallMuted));
        QVERIFY(!ada->isMuted());
        // Again: unmute.
        handler->muteParticipant(ben);
        QTRY_VERIFY(!ben->isMuted());
    } else if (control == "muteAll") {
        handler->setParticipantsMute(model->getParticipantsExcludeSelf(), false);
        QTRY_VERIFY(ben->isMuted() && ada->isMuted());
        QVERIFY(!model->getOwnParticipant()->isMuted());
        handler->setParticipantsMute(model->getParticipantsExcludeSelf(), true);
        QTRY_VERIFY(!ben->isMuted() && !ada->isMuted());
    } else if (control == "dismiss") {
        handler->dismiss({ben, model->getOwnParticipant()});
        QTRY_COMPARE(rows(model), (QStringList {"Xena:6:0:me", "Ada:2:0"}));
        QCOMPARE(m_Sim.service->requests(Request::DismissConferenceParticipants)
                     .last()
                     .payload.value("parties")
                     .toStringList(),
            QStringList {BenNumber});
    } else {
        QVERIFY(session->getMeetMeConferenceStarted());
        handler->lockConference(true);
        QTRY_VERIFY(handler->isConferenceLocked());
        QVERIFY(session->getMeetMeConferenceLocked());
        handler->lockConference(false);
        QTRY_VERIFY(!handler->isConferenceLocked());
        QVERIFY(!session->getMeetMeConferenceLocked());
    }
    QVERIFY(!m_Sim.service->requests(Request::Kind(kind)).isEmpty());
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).first().payload.value("session").toInt(), session->getId());
}

void TestCommsSessionParticipants::refusedMuteIsReported()
{
    QPointer<CommunicationSession> session = conference();
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    CommsSessionParticipant* ben = model->getParticipantByAddress(BenNumber);
    QSignalSpy errors(model, &CommsSessionParticipants::errorReceived);
    QSignalSpy participantError(ben, &CommsSessionParticipant::participantError);
    m_Sim.service->failNext(Request::MuteConferenceParticipant, RequestError(RequestError::Refused));
    model->getMeetMeIvqActionsHandler()->muteParticipant(ben);
    QVERIFY(errors.wait());
    QCOMPARE(errors.at(0).at(0).value<Vorn::MyRoom::MeetMeErrorType>(), Vorn::MyRoom::MeetMeMuteFailed);
    QCOMPARE(participantError.count(), 1);
    QVERIFY(!ben->isMuted());

    // So is a refused lock.
    m_Sim.service->failNext(Request::LockConference, RequestError(RequestError::Unavailable));
    model->getMeetMeIvqActionsHandler()->lockConference(true);
    QTRY_COMPARE(errors.count(), 2);
    QCOMPARE(errors.at(1).at(0).value<Vorn::MyRoom::MeetMeErrorType>(), Vorn::MyRoom::MeetMeLockFailed);
}

QTEST_GUILESS_MAIN(TestCommsSessionParticipants)
#include "tst_comms_session_participants.moc"
