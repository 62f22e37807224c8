// The busy lamp against the simulated service: monitored lines arrive as busy-lamp contacts and
// follow the service's changes (new, changed and dropped lines), and picking up a ringing
// colleague's call reaches the service only where the configuration allows it, whichever way it
// is asked for.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/models/roles.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Actions::Action;
using Vorn::Backend::Request;
using Vorn::Contacts::BlfController;
using Vorn::Contacts::Contacts;
using Vorn::Contacts::IContact;
using Vorn::Sim::BlfDomain;

namespace {

const QString User = QStringLiteral("x@example.net");
const int Base = BlfController::kContactIdBase;

const QByteArray kLines = SimFixtures::json(
    "'busyLamp': {'lines': ["
    "  {'id': 1, 'name': 'Ines Albrecht', 'number': '+49 30 311', 'state': 'available'},"
    "  {'id': 2, 'name': 'Tomasz Nowak', 'number': '+49 30 312', 'state': 'ringing', 'caller': '+49 89 77'},"
    "  {'id': 3, 'name': 'Grace Okafor', 'jid': 'grace@example.net', 'state': 5}]}");

// The rows of a model as "name state" texts.
QStringList rowTexts(QAbstractItemModel* model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        auto* contact = qobject_cast<IContact*>(index.data(Vorn::Models::ContactObjectRole).value<QObject*>());
        // A row without a contact object gives "? -1", so it shows up as a difference in the
        // compared list instead of crashing the test on a null pointer.
        texts << QStringLiteral("%1 %2")
                     .arg(contact ? contact->getUiName() : QStringLiteral("?"))
                     .arg(contact ? int(contact->getBlfState()) : -1);
    }
    return texts;
}

} // namespace

class TestSimBlf : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores signal arguments as QVariants, so the enum must be a registered type
    // before a spy watches blfStateChanged.
    void initTestCase() { qRegisterMetaType<IContact::BlfState>(); }
    // Ends the session after each test, also when a check has returned early, so lines changed in
    // one test don't reach the next.
    void cleanup() { m_Sim.reset(); }
    void accountWithoutTheServiceHasNoBusyLamp();
    void linesArriveAsBusyLampContacts();
    void lineChangesFollowTheService();
    void linesAddedAndRemovedLater();
    void reconnectionDropsLinesGoneMeanwhile();
    void pickupAllowedAndRefused_data();
    void pickupAllowedAndRefused();
    void pickupOfALineThatStoppedRingingIsRefusedByTheService();

private:
    void signIn(bool pickupAllowed, const QByteArray& members = kLines);
    Contacts* contacts() const { return m_Sim.session->contactsManager().data(); }
    BlfController* blf() const { return m_Sim.session->getBlfController(); }
    QAbstractItemModel* lines() const { return contacts()->getModel(Contacts::BusyLampContacts); }

    SimSession m_Sim;
};

// Accounts and configuration have to be in place before the sign-in, which reads them. The flag
// travels as the text true or false in telephony entry 155 and comes out again as
// BlfController::isPickupAllowed().
void TestSimBlf::signIn(bool pickupAllowed, const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"),
        SimFixtures::withTelephony({{155, pickupAllowed ? QStringLiteral("true") : QStringLiteral("false")}}));
    m_Sim.signIn(User, QStringLiteral("p"));
}

void TestSimBlf::accountWithoutTheServiceHasNoBusyLamp()
{
    signIn(true, SimFixtures::json("'presence': 'available'"));
    // An account whose data has no busyLamp part gets no controller at all, so callers of
    // getBlfController() must expect null.
    QVERIFY(!blf());
    QCOMPARE(lines()->rowCount(), 0);
    QCOMPARE(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Ringing), false);
}

void TestSimBlf::linesArriveAsBusyLampContacts()
{
    signIn(true);
    QVERIFY(blf());
    // The wait succeeds only if the signal comes after this spy is made, so signIn() has to return
    // before the controller reports itself ready.
    QSignalSpy ready(blf(), &BlfController::blfControllerReady);
    QVERIFY(ready.wait());
    QVERIFY(blf()->isReady());
    QVERIFY(!blf()->isMonitoredUserListEmpty(m_Sim.session->contactsManager()));

    watchModels({lines()});
    // The number after each name is the contact's BlfState, and the rows keep the order in which
    // the service lists the lines.
    QCOMPARE(rowTexts(lines()),
        QStringList(
            {QStringLiteral("Ines Albrecht 2"), QStringLiteral("Tomasz Nowak 3"), QStringLiteral("Grace Okafor 5")}));
    // Colleagues are no contacts of the user's list, and their ids name none of them.
    QCOMPARE(contacts()->getContacts().size(), 0);
    QCOMPARE(contacts()->getModel(Contacts::ListContacts)->rowCount(), 0);
    IContact* tomasz = contacts()->getContact(Base + 2);
    QVERIFY(tomasz && tomasz->isBusyLampContact());
    QCOMPARE(tomasz->getCallableNumber(), QStringLiteral("+49 30 312"));
    QCOMPARE(contacts()->getContact(Base + 3)->getJid(), QStringLiteral("grace@example.net"));
    QCOMPARE(blf()->getBlfRemoteCallerName(Base + 2), QStringLiteral("+49 89 77"));
    QCOMPARE(blf()->getBlfRemoteCallerName(Base + 1), QString());
}

void TestSimBlf::lineChangesFollowTheService()
{
    signIn(true);
    IContact* ines = contacts()->getContact(Base + 1);
    QVERIFY(ines);
    // Both spies must exist before the state is changed, or a signal sent early would be missed.
    QSignalSpy changed(ines, &IContact::blfStateChanged);
    QSignalSpy rowsChanged(lines(), &QAbstractItemModel::dataChanged);

    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Ringing, QStringLiteral("+49 40 1")));
    QVERIFY(changed.wait());
    QCOMPARE(ines->getBlfState(), IContact::BlfIncomingCall);
    QCOMPARE(changed.last().at(0).value<IContact::BlfState>(), IContact::BlfIncomingCall);
    // There is no second wait, so the model must have reported the changed row by the time the
    // contact's own signal has been handled.
    QVERIFY(!rowsChanged.isEmpty());
    QCOMPARE(blf()->getBlfRemoteCallerName(Base + 1), QStringLiteral("+49 40 1"));

    // A line that stops ringing forgets its caller.
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Busy));
    QTRY_COMPARE(ines->getBlfState(), IContact::BlfBusyInCall);
    QCOMPARE(blf()->getBlfRemoteCallerName(Base + 1), QString());
}

void TestSimBlf::linesAddedAndRemovedLater()
{
    signIn(true);
    watchModels({lines()});
    BlfDomain::Line line;
    // An id that none of the three loaded lines has, so this adds a fourth row instead of touching
    // an existing one.
    line.id = 7;
    line.name = QStringLiteral("Henrik Lund");
    line.state = BlfDomain::Offline;
    QVERIFY(m_Sim.service->busyLamp().addLine(User, line));
    QTRY_COMPARE(lines()->rowCount(), 4);
    QCOMPARE(rowTexts(lines()).last(), QStringLiteral("Henrik Lund 1"));

    // A QPointer turns null when its object is destroyed, which lets the test see that the contact
    // itself goes and not only its row.
    QPointer<IContact> tomasz = contacts()->getContact(Base + 2);
    QVERIFY(m_Sim.service->busyLamp().removeLine(User, 2));
    QTRY_COMPARE(lines()->rowCount(), 3);
    QVERIFY(!rowTexts(lines()).contains(QStringLiteral("Tomasz Nowak 3")));
    QCOMPARE(contacts()->getContact(Base + 2), nullptr);
    // Polled because the object may be deleted later than its row disappears, for instance through
    // deleteLater().
    QTRY_VERIFY(!tomasz);
    // The line is already gone, so a second removal must report false.
    QVERIFY(!m_Sim.service->busyLamp().removeLine(User, 2));
}

void TestSimBlf::reconnectionDropsLinesGoneMeanwhile()
{
    signIn(true);
    QCOMPARE(lines()->rowCount(), 3);
    QSignalSpy back(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    m_Sim.service->dropConnections();
    // The session has to notice the loss first; otherwise the two changes below could still reach
    // it as ordinary updates.
    QTRY_VERIFY(!m_Sim.session->isConnected());
    // Told to nobody: the session is away.
    QVERIFY(m_Sim.service->busyLamp().removeLine(User, 1));
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 3, BlfDomain::Available));
    QVERIFY(back.wait());
    QCOMPARE(rowTexts(lines()), QStringList({QStringLiteral("Tomasz Nowak 3"), QStringLiteral("Grace Okafor 2")}));
}

void TestSimBlf::pickupAllowedAndRefused_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("lineId");
    QTest::addColumn<int>("actionId");
    QTest::addColumn<bool>("viaAction");
    QTest::addColumn<QString>("media"); // empty: nothing reaches the service
    QTest::newRow("answer action") << true << 2 << int(Action::AnswerCall) << true << "audio";
    QTest::newRow("answer from phone action") << true << 2 << int(Action::AnswerCallFromPhone) << true << "deskphone";
    QTest::newRow("direct") << true << 2 << int(Action::AnswerCall) << false << "audio";
    QTest::newRow("not allowed, action") << false << 2 << int(Action::AnswerCall) << true << "";
    QTest::newRow("not allowed, direct") << false << 2 << int(Action::AnswerCall) << false << "";
    QTest::newRow("line not ringing, action") << true << 1 << int(Action::AnswerCall) << true << "";
    QTest::newRow("line not ringing, direct") << true << 1 << int(Action::AnswerCall) << false << "";
}

void TestSimBlf::pickupAllowedAndRefused()
{
    QFETCH(bool, allowed);
    QFETCH(int, lineId);
    QFETCH(int, actionId);
    QFETCH(bool, viaAction);
    QFETCH(QString, media);
    // The permission is part of the configuration used at sign-in, so it must be known before the
    // session starts.
    signIn(allowed);
    IContact* colleague = contacts()->getContact(Base + lineId);
    QVERIFY(colleague);
    QCOMPARE(blf()->isPickupAllowed(), allowed);

    // Created before either path runs, so that a quickly accepted pickup is counted.
    QSignalSpy accepted(blf(), &BlfController::pickupAccepted);
    if (viaAction) {
        // The path of the window's button and of the colleague's menu: the colleague's own actions.
        Vorn::Actions::ActionsProviderFactory factory(m_Sim.session.get(), m_Sim.session->contactsManager(), nullptr);
        std::unique_ptr<Vorn::Actions::Provider> provider(factory.createActionsProvider(nullptr, true));
        provider->setAcceptedActions({Action::AnswerCall, Action::AnswerCallFromPhone, Action::Call}, true);
        provider->setActionSource(colleague);
        // The answer actions are offered only where they may be carried out.
        QCOMPARE(provider->getActionById(actionId) != nullptr, !media.isEmpty());
        // The call action must be offered in all action rows. It shows that a missing answer
        // action was left out on purpose and not because the provider is empty.
        QVERIFY(provider->getActionById(Action::Call));
        provider->trigger(actionId);
        // Even a trigger that reaches the controller by another way is refused there.
        Vorn::Actions::ActionData data(actionId);
        m_Sim.session->getCommsSessionController()->actionTriggered(data, *colleague);
    } else {
        // The return value tells whether the request was sent, not how it ended; the last test
        // gets true here and is refused by the service afterwards.
        QCOMPARE(blf()->pickupCall(colleague, false), !media.isEmpty());
    }

    if (media.isEmpty()) {
        // There is no signal to wait for when nothing should happen, so the event loop runs for a
        // moment to let a wrongly sent request arrive before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(m_Sim.service->requests(Request::PickUpCall).size(), 0);
        QCOMPARE(m_Sim.service->calls().calls(User).size(), 0);
        return;
    }
    QTRY_VERIFY(!accepted.isEmpty());
    const QList<Request> asked = m_Sim.service->requests(Request::PickUpCall);
    // Not compared with 1, because the action rows ask twice, through trigger() and through
    // actionTriggered(). What must be single is the resulting call, checked below.
    QVERIFY(!asked.isEmpty());
    // The service is given its own line id, here 2, and not the contact id Base + 2.
    QCOMPARE(asked.first().payload.value(QStringLiteral("id")).toInt(), lineId);
    QCOMPARE(asked.first().payload.value(QStringLiteral("media")).toString(), media);
    // The user has the caller's call now, and the colleague's line is free.
    const QList<Vorn::Backend::CallRecord> calls = m_Sim.service->calls().calls(User);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().address, QStringLiteral("+49 89 77"));
    // The session number announced by pickupAccepted must be that of the call the service now
    // lists for the user.
    QCOMPARE(calls.first().session, accepted.first().at(0).toInt());
    QTRY_COMPARE(colleague->getBlfState(), IContact::BlfAvailable);
}

void TestSimBlf::pickupOfALineThatStoppedRingingIsRefusedByTheService()
{
    signIn(true);
    IContact* tomasz = contacts()->getContact(Base + 2);
    // Holding the request opens the gap this test needs: the line still rings when the pickup is
    // sent and has stopped when the service handles it.
    m_Sim.service->hold(Request::PickUpCall);
    QVERIFY(blf()->pickupCall(tomasz, false));
    // The request must have reached the service before the line changes, or the client might
    // refuse the pickup itself.
    QTRY_COMPARE(m_Sim.service->heldCount(Request::PickUpCall), 1);
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 2, BlfDomain::Available));
    // The spy has to be ready before the release, since the refusal may follow at once.
    QSignalSpy failed(blf(), &BlfController::pickupFailed);
    m_Sim.service->release(Request::PickUpCall);
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(0).value<Vorn::Backend::RequestError>().code, Vorn::Backend::RequestError::Refused);
    // A refused pickup must leave no call behind for the user.
    QCOMPARE(m_Sim.service->calls().calls(User).size(), 0);
}

QTEST_GUILESS_MAIN(TestSimBlf)
#include "tst_sim_blf.moc"
