// The communications-session controller: which request each communication action sends to the
// service, with which parties, and what it does with too many parties, a refusal and a second share.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/models/timeline_entry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Actions::Action;
using Vorn::Backend::Request;
using Vorn::Controllers::CommsSessionController;

namespace {

// A factory that answers triggers itself, as the application's does: it notes how many requests the
// service had when it heard each one.
class AnsweringFactory : public Vorn::Actions::ActionsProviderFactory
{
public:
    // The base is built from the same session and contacts manager the test signs in with, so a
    // provider made here works on the controller under test. The SimSession is kept by reference
    // and has to outlive the factory.
    explicit AnsweringFactory(SimSession& sim)
        : ActionsProviderFactory(sim.session.get(), sim.session->contactsManager(), nullptr)
        , m_Sim(sim)
    {
    }
    Vorn::Actions::Provider* routedProvider(QObject* parent)
    {
        // The provider is routed before the caller gets it. Qt runs direct connections to one
        // signal in the order they were made, so a slot the caller connects afterwards hears the
        // trigger after the routed receivers.
        Vorn::Actions::Provider* provider = createActionsProvider(parent, true);
        routeTriggers(provider);
        return provider;
    }
    void onActionTriggered(Vorn::Actions::ActionData&, Vorn::Actions::Source&) override
    {
        // The size of the log serves as a clock: a request that went out before this call would
        // already be counted, so comparing the number with a later receiver's shows who ran first.
        heard << m_Sim.service->requestLog().size();
    }

    QList<int> heard;

private:
    SimSession& m_Sim;
};

// Each contact can be reached differently, which lets a test tell which address an action chose:
// Ada has a number and an IM address, Bert only an IM address, Cleo only the extension 1234. The
// unreachable number belongs to no contact and is what the refusal test calls.
const QByteArray kFixture = SimFixtures::oneAccount(
    SimFixtures::json("'contacts': ["
                      "  {'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1'}},"
                      "  {'id': 2, 'name': 'Bert', 'im': 'bert@example.net'},"
                      "  {'id': 3, 'name': 'Cleo', 'numbers': {'extension': '1234'}}"
                      "],"
                      "'communications': {'unreachable': ['+49 30 9999']}"));

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of a _data
// function, so group limits, shares and logged requests don't carry over from one case to the
// next.
class TestCommsSessionController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actionSendsItsRequest_data();
    void actionSendsItsRequest();
    void tooManyPartiesStartNothing();
    void refusalIsReported();
    void secondShareWaitsForConsent();
    void routedTriggerReachesTheFactoryThenTheController();
    void unreachableNumbersArePerAccount();
    void menuCommandsCallTheServiceCodes_data();
    void menuCommandsCallTheServiceCodes();

private:
    // A composite of the members: "contact:<id>" for a stored contact, "entry:<address>" for a
    // history entry with the contact of that address, if any.
    Vorn::Actions::ContactSourceComposite* composite(const QStringList& members);
    // Looked up through the session at each call instead of being stored, because
    // menuCommandsCallTheServiceCodes() resets m_Sim and signs in again in the middle of a test.
    CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }

    SimSession m_Sim;
    // Parent of the composites, timeline entries and providers a test creates. They are plain
    // QObject children, so dropping this one object deletes them all and no test deletes its own.
    std::unique_ptr<QObject> m_Owner;
};

void TestCommsSessionController::init()
{
    m_Sim.load(kFixture);
    m_Sim.config
        = SimFixtures::config(QStringLiteral("A"), SimFixtures::withTelephony({{361, QStringLiteral("true")}}));
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    m_Owner = std::make_unique<QObject>();
}

void TestCommsSessionController::cleanup()
{
    // The owner goes first: its sources and providers refer to contacts and objects of the
    // session, which m_Sim.reset() takes down.
    m_Owner.reset();
    m_Sim.reset();
}

void TestCommsSessionController::menuCommandsCallTheServiceCodes_data()
{
    QTest::addColumn<QString>("calls"); // the account's "calls" section
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("addresses"); // empty: no request
    QTest::addColumn<QString>("media");
    const QString codes = QStringLiteral("'calls': {'pullCode': '*11', 'parkRetrieveCode': '*88'}");
    QTest::newRow("pull call") << codes << int(Action::PullCall) << QStringList {"*11"} << "audio";
    QTest::newRow("retrieve a parked call")
        << codes << int(Action::RetrieveParkedCall) << QStringList {"*88"} << "audio";
    QTest::newRow("retrieve it to the phone")
        << codes << int(Action::RetrieveParkedCallFromPhone) << QStringList {"*88"} << "deskphone";
    // The park code is present here while the pull code is not, so the row also shows that one
    // code doesn't stand in for the other: PullCall finds no party and sends nothing.
    QTest::newRow("no pull code") << QStringLiteral("'calls': {'parkRetrieveCode': '*88'}") << int(Action::PullCall)
                                  << QStringList() << QString();
}

// The application's menus offer these with nobody selected: the account's codes are the party.
void TestCommsSessionController::menuCommandsCallTheServiceCodes()
{
    QFETCH(QString, calls);
    QFETCH(int, action);
    QFETCH(QStringList, addresses);
    QFETCH(QString, media);
    // init() has already signed in with the common fixture. The codes are part of the account, so
    // each row starts over with an account holding only its own "calls" section, and therefore
    // without contacts.
    m_Sim.reset();
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json(calls.toUtf8().constData())));
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    m_Sim.service->clearRequests();
    Vorn::Actions::ActionData data(action);
    // Requests of the sign-in may still be waiting for answers. They have to be finished first, or
    // the pending count read right after the trigger would include them and no longer be exactly 0
    // or 1.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    controller()->actionTriggered(data, *composite({}));
    // A request goes out at once, or not at all.
    QCOMPARE(m_Sim.session->getRequestChannel()->pendingCount(), addresses.isEmpty() ? 0 : 1);
    if (addresses.isEmpty())
        return;
    // The pending count was read before the event loop ran again; this check lets it run until the
    // service has logged the request.
    QTRY_COMPARE(m_Sim.service->requestLog().size(), 1);
    const Request request = m_Sim.service->requestLog().first();
    // With nobody selected, pulling a call is an ordinary StartCall to the code, for example to
    // *11 with audio. With a contact selected, the same action sends a PullCall request, as the
    // "pull a call" row of the other table expects.
    QCOMPARE(int(request.kind), int(Request::StartCall));
    QCOMPARE(request.payload.value("addresses").toStringList(), addresses);
    QCOMPARE(request.payload.value("media").toString(), media);
}

Vorn::Actions::ContactSourceComposite* TestCommsSessionController::composite(const QStringList& members)
{
    Vorn::Contacts::Contacts* contacts = m_Sim.session->contactsManager().data();
    auto* source = new Vorn::Actions::ContactSourceComposite(nullptr, m_Owner.get());
    for (const QString& member : members) {
        // Takes everything after the first colon, so an address may itself contain colons.
        // "contact:1" gives "1", which becomes the contact id, and "entry:+49 30 1" gives the
        // number "+49 30 1".
        const QString value = member.section(':', 1);
        if (member.startsWith("contact:")) {
            source->addSource(contacts->getContact(value.toInt()));
        } else {
            Vorn::History::Record record;
            record.type = Vorn::History::Record::Call;
            record.address = value;
            // The contact is looked up by the address: "+49 30 1" leads to Ada, while "+49 40 5"
            // matches nobody in the fixture and leaves the entry with its bare number.
            source->addSource(
                new Vorn::Models::TimelineEntry(record, contacts->getContactByAddress(value), m_Owner.get()));
        }
    }
    return source;
}

void TestCommsSessionController::actionSendsItsRequest_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<int>("kind"); // 0: no request
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("media");

    const QStringList ada {"contact:1"};
    QTest::newRow("call prefers the number")
        << int(Action::Call) << ada << int(Request::StartCall) << QStringList {"+49 30 1"} << "audio";
    QTest::newRow("video call to an IM address")
        << int(Action::VideoCall) << QStringList {"contact:2"} << int(Request::StartCall)
        << QStringList {"bert@example.net"} << "video";
    QTest::newRow("call from the desk phone") << int(Action::CallFromPhone) << QStringList {"contact:3"}
                                              << int(Request::StartCall) << QStringList {"1234"} << "deskphone";
    QTest::newRow("group chat") << int(Action::Chat) << QStringList {"contact:1", "contact:2"}
                                << int(Request::StartChat) << QStringList {"ada@example.net", "bert@example.net"}
                                << QString();
    // Cleo has an extension but no IM address. A chat doesn't fall back to the number, so nothing
    // is sent, whereas the video call above does fall back from a missing number to the IM
    // address.
    QTest::newRow("chat without an IM address")
        << int(Action::Chat) << QStringList {"contact:3"} << 0 << QStringList() << QString();
    QTest::newRow("share") << int(Action::ShareDesktop) << ada << int(Request::StartShare)
                           << QStringList {"ada@example.net"} << QString();
    QTest::newRow("conference") << int(Action::Conference) << QStringList {"contact:1", "contact:3"}
                                << int(Request::StartConference) << QStringList {"+49 30 1", "1234"} << QString();
    QTest::newRow("transfer") << int(Action::Transfer) << QStringList {"contact:3"} << int(Request::TransferCall)
                              << QStringList {"1234"} << QString();
    QTest::newRow("pull a call") << int(Action::PullCall) << ada << int(Request::PullCall) << QStringList {"+49 30 1"}
                                 << QString();
    QTest::newRow("history entry of an unknown number")
        << int(Action::Call) << QStringList {"entry:+49 40 5"} << int(Request::StartCall) << QStringList {"+49 40 5"}
        << "audio";
    QTest::newRow("history entry of a contact, chat")
        << int(Action::Chat) << QStringList {"entry:+49 30 1"} << int(Request::StartChat)
        << QStringList {"ada@example.net"} << QString();
    // Both members resolve to "+49 30 1", and the request names it once. Without merging, the
    // service would be asked to call the same party twice.
    QTest::newRow("the same party twice") << int(Action::Call) << QStringList {"contact:1", "entry:+49 30 1"}
                                          << int(Request::StartCall) << QStringList {"+49 30 1"} << "audio";
    // Ending needs no members and has no addresses; which communications end is carried in the
    // media field, "chats" here and "calls" in the next row.
    QTest::newRow("end all chats") << int(Action::EndAllChats) << QStringList() << int(Request::EndCommunications)
                                   << QStringList() << "chats";
    QTest::newRow("end all calls") << int(Action::EndAllCalls) << QStringList() << int(Request::EndCommunications)
                                   << QStringList() << "calls";
    QTest::newRow("a contact action is not the controller's")
        << int(Action::ViewProfile) << ada << 0 << QStringList() << QString();
    QTest::newRow("answering belongs to an incoming session")
        << int(Action::AnswerCall) << ada << 0 << QStringList() << QString();
}

void TestCommsSessionController::actionSendsItsRequest()
{
    QFETCH(int, action);
    QFETCH(QStringList, members);
    QFETCH(int, kind);
    QFETCH(QStringList, addresses);
    QFETCH(QString, media);

    QSignalSpy accepted(controller(), &CommsSessionController::communicationAccepted);
    m_Sim.service->clearRequests();
    Vorn::Actions::ActionData data(action);
    controller()->actionTriggered(data, *composite(members));
    if (kind == 0) {
        // Absence can't be waited for, so the event loop gets 20 ms in which a delayed request or
        // acceptance would show up.
        QTest::qWait(20);
        QVERIFY(m_Sim.service->requestLog().isEmpty());
        QCOMPARE(accepted.count(), 0);
        return;
    }
    // No waiting here: the request is in the log by the time actionTriggered() returns. Only the
    // service's answer needs the event loop, which is why the spy was set up before the trigger.
    QCOMPARE(m_Sim.service->requestLog().size(), 1);
    const Request request = m_Sim.service->requestLog().first();
    QCOMPARE(int(request.kind), kind);
    QCOMPARE(request.payload.value("addresses").toStringList(), addresses);
    QCOMPARE(request.payload.value("media").toString(), media);
    QVERIFY(accepted.wait());
    QCOMPARE(accepted.first().at(0).toInt(), kind);
    // An accepted start reports a positive number as its second argument. Ending communications
    // starts nothing, so that value is left unchecked for it.
    QVERIFY(kind == Request::EndCommunications || accepted.first().at(1).toInt() > 0);
}

void TestCommsSessionController::tooManyPartiesStartNothing()
{
    QCOMPARE(controller()->groupLimit(), CommsSessionController::kDefaultGroupLimit);
    // The limit is inclusive: with 2, three contacts are turned away as a whole, not cut down to
    // two, and the signal carries the limit; two contacts still start a call.
    controller()->setGroupLimit(2);
    QSignalSpy tooMany(controller(), &CommsSessionController::groupCommunicationError);
    m_Sim.service->clearRequests();
    Vorn::Actions::ActionData chat(Action::Call);
    controller()->actionTriggered(chat, *composite({"contact:1", "contact:2", "contact:3"}));
    QCOMPARE(tooMany.count(), 1);
    QCOMPARE(tooMany.first().at(0).toInt(), 2);
    QCOMPARE(tooMany.first().at(1).toBool(), false);
    QVERIFY(m_Sim.service->requestLog().isEmpty());

    // At the limit it starts.
    controller()->actionTriggered(chat, *composite({"contact:1", "contact:2"}));
    QCOMPARE(tooMany.count(), 1);
    QCOMPARE(m_Sim.service->requests(Request::StartCall).size(), 1);
}

void TestCommsSessionController::refusalIsReported()
{
    QSignalSpy failed(controller(), &CommsSessionController::communicationFailed);
    Vorn::Actions::ActionData call(Action::Call);
    controller()->actionTriggered(call, *composite({"entry:+49 30 9999"}));
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(0).toInt(), int(Request::StartCall));
    QCOMPARE(failed.first().at(1).value<Vorn::Backend::RequestError>().code, Vorn::Backend::RequestError::Refused);

    // The first failure comes from the fixture's list of unreachable numbers, this one is injected
    // for the next StartChat. Two different codes show that the controller passes the service's
    // error on instead of reporting a fixed one.
    m_Sim.service->failNext(Request::StartChat, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
    Vorn::Actions::ActionData chat(Action::Chat);
    controller()->actionTriggered(chat, *composite({"contact:1"}));
    QVERIFY(failed.wait());
    QCOMPARE(failed.last().at(1).value<Vorn::Backend::RequestError>().code, Vorn::Backend::RequestError::Unavailable);
}

// One trigger: the factory's own answer, then the controller's request, then later receivers.
void TestCommsSessionController::routedTriggerReachesTheFactoryThenTheController()
{
    AnsweringFactory factory(m_Sim);
    Vorn::Actions::Provider* provider = factory.routedProvider(m_Owner.get());
    provider->setAcceptedActions({Action::Call}, true);
    provider->setActionSource(composite({"contact:1"}));
    QList<int> later;
    connect(provider, &Vorn::Actions::Provider::actionTriggered, this,
        [this, &later] { later << m_Sim.service->requestLog().size(); });

    // The sign-in's requests come before.
    const int before = m_Sim.service->requestLog().size();
    QVERIFY(provider->trigger(Action::Call));
    QCOMPARE(factory.heard, QList<int> {before});
    QCOMPARE(later, QList<int> {before + 1});
    QCOMPARE(int(m_Sim.service->requestLog().last().kind), int(Request::StartCall));
}

void TestCommsSessionController::secondShareWaitsForConsent()
{
    Vorn::Actions::ActionsProviderFactory factory(m_Sim.session.get(), m_Sim.session->contactsManager(), nullptr);
    Vorn::Actions::Provider* provider = factory.createActionsProvider(m_Owner.get(), true);
    // This plain factory's provider isn't passed through routeTriggers(), so the controller is
    // connected by hand.
    connect(
        provider, &Vorn::Actions::Provider::actionTriggered, controller(), &CommsSessionController::actionTriggered);
    provider->setAcceptedActions({Action::ShareDesktop}, true);
    provider->setActionSource(composite({"contact:1"}));
    QList<Action*> consent;
    connect(provider, &Vorn::Actions::Provider::actionConfirmationRequired, this,
        [&consent](Action& action) { consent.append(&action); });
    QSignalSpy accepted(controller(), &CommsSessionController::communicationAccepted);

    // No share runs: the first one starts at once.
    QVERIFY(!controller()->needsConfirmation(Action::ShareDesktop));
    QVERIFY(provider->trigger(Action::ShareDesktop));
    QCOMPARE(consent.count(), 0);
    // isSharing() is checked only once the service has accepted. The second trigger below needs
    // that running share, or it would start at once like the first.
    QVERIFY(accepted.wait());
    QVERIFY(controller()->isSharing());
    QVERIFY(controller()->needsConfirmation(Action::ShareDesktop));
    QVERIFY(!controller()->needsConfirmation(Action::Call));

    // The second one asks and waits.
    Action* share = provider->getActionById(Action::ShareDesktop);
    QSignalSpy rejected(share, &Action::rejected);
    // trigger() returns true although the action is only asking, so the result doesn't tell
    // whether a request went out. The StartShare count, still 1, does.
    QVERIFY(provider->trigger(Action::ShareDesktop));
    QCOMPARE(consent.count(), 1);
    QCOMPARE(consent.first(), share);
    QVERIFY(share->isAwaitingConfirmation());
    QCOMPARE(m_Sim.service->requests(Request::StartShare).size(), 1);

    // Rejected: once, whatever answers after.
    share->reject();
    share->reject();
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!share->isAwaitingConfirmation());

    // Asked again and confirmed: it starts.
    share->trigger();
    QCOMPARE(consent.count(), 2);
    share->trigger();
    QCOMPARE(m_Sim.service->requests(Request::StartShare).size(), 2);
    // Confirming ended the wait, so a late rejection has nothing to answer and the count stays at
    // 1.
    share->reject();
    QCOMPARE(rejected.count(), 1);
}

void TestCommsSessionController::unreachableNumbersArePerAccount()
{
    // A service of its own, apart from the signed-in one. Setting the list succeeds for the loaded
    // account and reads back unchanged; for an address without an account it returns false.
    Vorn::Sim::Service service;
    QString error;
    QVERIFY(service.loadJson(SimFixtures::oneAccount("\"communications\": {}"), &error));
    QVERIFY(service.communications().setUnreachable("x@example.net", {"1"}));
    QCOMPARE(service.communications().unreachable("x@example.net"), QStringList {"1"});
    QVERIFY(!service.communications().setUnreachable("nobody@example.net", {"1"}));
}

QTEST_GUILESS_MAIN(TestCommsSessionController)
#include "tst_comms_session_controller.moc"
