/*
 * Tests which actions a provider holds as rows, and in what order, once its accepted ids, the ids
 * its factory offers and the ids its source lists come together. Tests start from the factory,
 * provider and model tester that init() makes; where a test needs other offered ids or a session,
 * it makes another provider. The usual order is accepted ids first, then the source, and only then
 * are actions looked up, disabled or triggered. A composite source, which offers what its members
 * share, is tested alone and behind a provider. The last tests put a session made from
 * configuration values behind the factory and check what gets through.
 */
#include "support/configured_session.h"
#include "support/listed_source.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/source.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QMetaEnum>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Actions::Action;
using Vorn::Actions::ActionData;
using Vorn::Actions::Provider;

namespace {

// Reads the rows through the model interface, as a view does, so the row count and the order are
// tested along with the ids. A row that holds no Action shows up as -1 instead of being
// dereferenced.
QList<int> rowIds(const Provider& provider)
{
    QList<int> ids;
    for (int row = 0; row < provider.rowCount(); ++row) {
        const QVariant value = provider.data(provider.index(row), Provider::ActionRole);
        Action* action = qobject_cast<Action*>(value.value<QObject*>());
        ids << (action ? action->getId() : -1);
    }
    return ids;
}

// A configuration's values: those given, or with "@" those of the shipped configuration file named.
bool configurationValues(const QString& given, QString* values)
{
    if (!given.startsWith(QLatin1Char('@'))) {
        *values = given;
        return true;
    }
    // mid(1) drops the "@": "@config_xmpp.xml" reads data/config/config_xmpp.xml below the
    // directory in ZARN_SOURCE_DIR.
    QFile file(qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data/config/") + given.mid(1));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot read" << file.fileName();
        return false;
    }
    const QString xml = QString::fromUtf8(file.readAll());
    // Cuts from the first value element up to the last closing tag, so a shipped file yields the
    // same bare run of elements that a test row writes inline. Without a value element start is -1
    // and the result is false, but *values has been written by then, so callers must check the
    // result before they use it.
    const int start = xml.indexOf(QLatin1String("<value"));
    *values = xml.mid(start, xml.lastIndexOf(QLatin1String("</configuration>")) - start);
    return start > 0;
}

} // namespace

class TestActionsProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rowsAreTheHeldActionsInAcceptedOrder_data();
    void rowsAreTheHeldActionsInAcceptedOrder();
    void replacedActionsOutliveTheReset();
    void disabledActionTriggersNothing();
    void linkedQActionFollowsEnabledState();
    void qmlNamesOfTwoIds();
    void compositeOffersWhatEveryMemberOffers_data();
    void compositeOffersWhatEveryMemberOffers();
    void compositeFollowsItsMembers();
    void providerFollowsItsSource();
    void defaultAction_data();
    void defaultAction();
    void sessionOffersWhatItsConfigurationCarries_data();
    void sessionOffersWhatItsConfigurationCarries();

private:
    // Members are destroyed in reverse order: the tester lets go of the provider first, then the
    // provider goes, then the factory that made it.
    std::unique_ptr<Vorn::Actions::ActionsProviderFactory> m_Factory;
    std::unique_ptr<Provider> m_Provider;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
};

// Qt Test calls this before every test function and again before every data row, so a case never
// sees the accepted ids, source or connections of the one before.
void TestActionsProvider::init()
{
    // The null first argument is the session; without one every id is offered, so tests here
    // depend only on the accepted ids and the source.
    m_Factory = std::make_unique<Vorn::Actions::ActionsProviderFactory>(
        nullptr, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    // The tester is dropped before its model is replaced, so it never watches a provider being
    // torn down.
    m_Tester.reset();
    m_Provider.reset(m_Factory->createActionsProvider(nullptr, true));
    // In this mode a breach of the model rules, such as a row count that changes without a signal,
    // fails the running test.
    m_Tester = std::make_unique<QAbstractItemModelTester>(
        m_Provider.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestActionsProvider::rowsAreTheHeldActionsInAcceptedOrder_data()
{
    // The accepted ids set the order, while the offered and the listed ids only take away. With
    // Chat and Call accepted and Call alone listed, Chat drops out and Call becomes row 0.
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<QList<int>>("rows");

    const QList<int> all = {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall, Action::ShareDesktop};
    QTest::newRow("accepted order, not the source's")
        << all << all << QList<int> {Action::VideoCall, Action::Chat, Action::Call}
        << QList<int> {Action::VideoCall, Action::Chat, Action::Call};
    QTest::newRow("only what the source lists")
        << all << QList<int> {Action::Call} << QList<int> {Action::Chat, Action::Call} << QList<int> {Action::Call};
    QTest::newRow("only what the session offers")
        << QList<int> {Action::Chat} << all << QList<int> {Action::Chat, Action::Call} << QList<int> {Action::Chat};
    // Two rows with one id could not be told apart by getActionById(), so the repeat is dropped.
    QTest::newRow("an id accepted twice is held once")
        << all << all << QList<int> {Action::Call, Action::Call} << QList<int> {Action::Call};
    QTest::newRow("nothing accepted") << all << all << QList<int>() << QList<int>();
}

void TestActionsProvider::rowsAreTheHeldActionsInAcceptedOrder()
{
    QFETCH(QList<int>, offered);
    QFETCH(QList<int>, listed);
    QFETCH(QList<int>, accepted);
    QFETCH(QList<int>, rows);

    // The offered ids are set before the provider is made; the one from init() came from the
    // factory while it still offered everything.
    m_Factory->setOfferedActions(offered);
    m_Tester.reset();
    m_Provider.reset(m_Factory->createActionsProvider(nullptr, false));
    m_Tester = std::make_unique<QAbstractItemModelTester>(
        m_Provider.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_Provider->roleNames().value(Provider::ActionRole), QByteArray("action"));
    // The number is pinned as well as the name, so renumbering the roles fails here.
    QCOMPARE(int(Provider::ActionRole), 346);

    // The source is a local and dies before m_Provider, so the provider has to let go of it by
    // itself; providerFollowsItsSource() checks that.
    ListedSource source(listed);
    QSignalSpy resets(m_Provider.get(), &QAbstractItemModel::modelReset);
    m_Provider->setAcceptedActions(accepted, true);
    QCOMPARE(m_Provider->rowCount(), 0); // no source yet
    m_Provider->setActionSource(&source);
    QCOMPARE(rowIds(*m_Provider), rows);
    // One reset comes from the accepted ids, though no row results yet, and one from the source.
    // The case with nothing accepted counts two as well, although the model stays empty
    // throughout.
    QCOMPARE(resets.count(), 2);
    for (int id : rows)
        QCOMPARE(m_Provider->getActionById(id)->getId(), id);
    // Where there are no rows, index(0) is an invalid index, so this also checks that data()
    // answers one with an empty variant.
    QVERIFY(!m_Provider->data(m_Provider->index(0), Qt::DisplayRole).isValid());
}

void TestActionsProvider::replacedActionsOutliveTheReset()
{
    ListedSource source({Action::Call, Action::Chat});
    m_Provider->setAcceptedActions({Action::Call}, true);
    m_Provider->setActionSource(&source);
    // A QPointer turns null when its object is deleted, which lets the test tell a postponed
    // deletion from an immediate one.
    QPointer<Action> old = m_Provider->getActionById(Action::Call);
    QVERIFY(old);

    // A view still bound to the old row reads it until the reset has reached it.
    m_Provider->setAcceptedActions({Action::Chat, Action::Call}, true);
    QVERIFY(old);
    // Call is in the old and the new list, yet setting the accepted ids makes a new action for it.
    QVERIFY(m_Provider->getActionById(Action::Call) != old.data());
    // Deferred deletes wait for the event loop, which does not run inside a test function, so they
    // are delivered by hand. That the old action goes only now shows its deletion was queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);

    // The old action is cut off from the provider at once.
    QSignalSpy triggered(m_Provider.get(), &Provider::actionTriggered);
    // The next call drops Chat, but its deferred delete has not been delivered when it is
    // triggered, so the trigger reaches a live object that is no longer connected.
    QPointer<Action> replaced = m_Provider->getActionById(Action::Chat);
    m_Provider->setAcceptedActions({Action::Call}, true);
    replaced->trigger();
    QCOMPARE(triggered.count(), 0);
}

void TestActionsProvider::disabledActionTriggersNothing()
{
    ListedSource source({Action::Call});
    m_Provider->setAcceptedActions({Action::Call}, true);
    m_Provider->setActionSource(&source);
    Action* call = m_Provider->getActionById(Action::Call);
    QVERIFY(call->isEnabled());

    ActionData seen;
    Vorn::Actions::Source* seenSource = nullptr;
    // The signal passes references, so the data is copied and the source's address kept for the
    // comparison below. A spy is enough in the tests that only count triggers.
    connect(m_Provider.get(), &Provider::actionTriggered, this, [&](ActionData& data, Vorn::Actions::Source& from) {
        seen = data;
        seenSource = &from;
    });
    QSignalSpy changed(call, &Action::enabledChanged);
    call->setEnabled(false);
    call->setEnabled(false);
    // The second setEnabled(false) changes nothing and so sends no signal.
    QCOMPARE(changed.count(), 1);
    call->trigger();
    // Still null: the slot has not run, so the trigger of the disabled action was swallowed.
    QCOMPARE(seenSource, nullptr);

    call->setEnabled(true);
    call->trigger();
    QCOMPARE(seen.getId(), int(Action::Call));
    QCOMPARE(seenSource, &source);
}

void TestActionsProvider::linkedQActionFollowsEnabledState()
{
    ListedSource source({Action::VideoCall});
    m_Provider->setAcceptedActions({Action::VideoCall}, true);
    m_Provider->setActionSource(&source);
    QAction video;
    m_Provider->linkQAction(&video, Action::VideoCall);
    // A QAction starts out enabled, so the proof of the link lies in its following the two changes
    // below.
    QVERIFY(video.isEnabled());

    QSignalSpy triggered(m_Provider.get(), &Provider::actionTriggered);
    m_Provider->getActionById(Action::VideoCall)->setEnabled(false);
    QVERIFY(!video.isEnabled());
    // The result tells whether anything was sent: false for an action that is held but disabled,
    // and further down for Chat, which is not held; true once VideoCall is enabled again.
    QVERIFY(!m_Provider->trigger(Action::VideoCall));
    QCOMPARE(triggered.count(), 0);

    m_Provider->getActionById(Action::VideoCall)->setEnabled(true);
    QVERIFY(video.isEnabled());
    // The link carries the state only: a click is for the QAction's own receivers.
    video.trigger();
    QCOMPARE(triggered.count(), 0);
    QVERIFY(m_Provider->trigger(Action::VideoCall));
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!m_Provider->trigger(Action::Chat)); // not held
    QCOMPARE(triggered.count(), 1);
}

void TestActionsProvider::qmlNamesOfTwoIds()
{
    // Both ids have two names. keyToValue() finds either, while valueToKey() returns the first key
    // with that value, so IvqCall and Webcollab must be declared after CallFromPhone and
    // ShareDesktop in the enum.
    const QMetaEnum ids = QMetaEnum::fromType<Action::Id>();
    QCOMPARE(ids.keyToValue("IvqCall"), int(Action::CallFromPhone));
    QCOMPARE(ids.keyToValue("Webcollab"), int(Action::ShareDesktop));
    // Logs and settings keep naming the ids as before.
    QCOMPARE(QByteArray(ids.valueToKey(Action::CallFromPhone)), QByteArray("CallFromPhone"));
    QCOMPARE(QByteArray(ids.valueToKey(Action::ShareDesktop)), QByteArray("ShareDesktop"));

    // Accepted under both names, the id is held once.
    ListedSource source({Action::CallFromPhone});
    m_Provider->setAcceptedActions({Action::IvqCall, Action::CallFromPhone}, true);
    m_Provider->setActionSource(&source);
    QCOMPARE(rowIds(*m_Provider), QList<int> {Action::CallFromPhone});
}

void TestActionsProvider::compositeOffersWhatEveryMemberOffers_data()
{
    QTest::addColumn<QList<QList<int>>>("members");
    QTest::addColumn<QList<int>>("actions");

    const QList<int> person = {Action::Chat, Action::Call, Action::VideoCall, Action::ViewProfile};
    // No member means no actions, not every action, although no member objects to any.
    QTest::newRow("no member") << QList<QList<int>>() << QList<int>();
    QTest::newRow("one member, its own order") << QList<QList<int>> {person} << person;
    // The first member is walked and what the second lacks falls out: Chat, Call, VideoCall,
    // ViewProfile loses VideoCall, and the second member's own order has no effect.
    QTest::newRow("the first member's order")
        << QList<QList<int>> {person, {Action::ViewProfile, Action::Call, Action::Chat}}
        << QList<int> {Action::Chat, Action::Call, Action::ViewProfile};
    // The member without chat stands between two that have it, so the composite has to ask them
    // all, not just the first and the last.
    QTest::newRow("one member without chat") << QList<QList<int>> {person, {Action::Call, Action::ViewProfile}, person}
                                             << QList<int> {Action::Call, Action::ViewProfile};
    QTest::newRow("nothing in common") << QList<QList<int>> {{Action::Chat}, {Action::Call}} << QList<int>();
}

void TestActionsProvider::compositeOffersWhatEveryMemberOffers()
{
    QFETCH(QList<QList<int>>, members);
    QFETCH(QList<int>, actions);

    // Declared before the composite, which is given plain pointers, so the members outlive it.
    // Each sits in its own allocation, so the addresses stay good while the vector grows.
    std::vector<std::unique_ptr<ListedSource>> sources;
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    for (const QList<int>& ids : members) {
        sources.push_back(std::make_unique<ListedSource>(ids));
        composite.addSource(sources.back().get());
    }
    QList<int> ids;
    for (const ActionData& data : composite.getActions())
        ids << data.getId();
    QCOMPARE(ids, actions);
    // The type number belongs to the composite itself: it is the same whatever the members, even
    // with none.
    QCOMPARE(composite.getSourceType(), 5);
}

void TestActionsProvider::compositeFollowsItsMembers()
{
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    QSignalSpy sources(&composite, &Vorn::Actions::SourceComposite::sourcesChanged);
    QSignalSpy actions(&composite, &Vorn::Actions::Source::actionsChanged);
    ListedSource ada({Action::Chat, Action::Call});
    // On the heap, so that it can be deleted halfway through while the composite still lists it.
    auto bert = std::make_unique<ListedSource>(QList<int> {Action::Call});

    composite.addSource(&ada);
    composite.addSource(&ada); // held once
    composite.addSource(bert.get());
    QCOMPARE(composite.getSources(), (QList<Vorn::Actions::Source*> {&ada, bert.get()}));
    // Three calls but two signals: adding ada again is silent.
    QCOMPARE(sources.count(), 2);
    QCOMPARE(composite.getActions(), QList<ActionData> {ActionData(Action::Call)});

    // A member's own change is passed on.
    actions.clear();
    bert->setIds({Action::Chat, Action::Call});
    QCOMPARE(actions.count(), 1);
    // Both members now offer Chat and Call, so Chat joins the Call they shared before.
    QCOMPARE(composite.getActions().size(), 2);

    // A deleted member leaves, and says so.
    sources.clear();
    // Nobody calls removeSource() here; the composite has to notice the deletion itself, or
    // getSources() would return a dangling pointer.
    bert.reset();
    QCOMPARE(sources.count(), 1);
    QCOMPARE(composite.getSources(), QList<Vorn::Actions::Source*> {&ada});

    // Setting the same members again changes nothing; a removed member is no longer heard.
    sources.clear();
    composite.setSources({&ada});
    QCOMPARE(sources.count(), 0);
    composite.removeSource(&ada);
    QVERIFY(composite.isEmpty());
    actions.clear();
    ada.setIds({});
    QCOMPARE(actions.count(), 0);
}

void TestActionsProvider::providerFollowsItsSource()
{
    ListedSource source({Action::Call});
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    m_Provider->setAcceptedActions({Action::Chat, Action::Call}, true);
    m_Provider->setActionSource(&composite);
    QCOMPARE(m_Provider->getActionSource(), &composite);
    // A composite without members offers nothing, so the provider is empty although its source is
    // set. The member added next reaches it without another call to the provider.
    QCOMPARE(m_Provider->rowCount(), 0);

    composite.addSource(&source);
    QCOMPARE(rowIds(*m_Provider), QList<int> {Action::Call});
    QPointer<Action> call = m_Provider->getActionById(Action::Call);

    // A change that offers the same actions keeps them: a view and a trigger keep theirs.
    QSignalSpy resets(m_Provider.get(), &QAbstractItemModel::modelReset);
    // VideoCall is not accepted, so the held set is Call before and after. An unchanged set means
    // no reset and the same Action object, unlike setAcceptedActions(), which makes new ones.
    source.setIds({Action::Call, Action::VideoCall});
    QCOMPARE(resets.count(), 0);
    QCOMPARE(m_Provider->getActionById(Action::Call), call.data());

    source.setIds({Action::Chat, Action::Call});
    // Chat joins, so the set differs and the model resets once. Chat becomes row 0 because it was
    // accepted first.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(rowIds(*m_Provider), (QList<int> {Action::Chat, Action::Call}));

    // The source goes: so do the actions.
    {
        // The block ends the source's life while the provider still uses it; afterwards the
        // provider must return null, not the old address.
        ListedSource brief({Action::Chat});
        m_Provider->setActionSource(&brief);
        QCOMPARE(rowIds(*m_Provider), QList<int> {Action::Chat});
    }
    QCOMPARE(m_Provider->getActionSource(), nullptr);
    QCOMPARE(m_Provider->rowCount(), 0);
}

void TestActionsProvider::defaultAction_data()
{
    QTest::addColumn<QString>("configuration"); // empty: no session, every id offered
    QTest::addColumn<int>("defaultAction"); // -1: as the provider starts
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("triggered"); // 0: nothing

    const QList<int> calls = {Action::Call, Action::CallFromPhone, Action::VideoCall};
    // Chat comes last, so where it is the default, that is not due to its place in the source's
    // list.
    const QList<int> callsAndChat = calls + QList<int> {Action::Chat};
    QTest::newRow("a call by default") << QString() << -1 << calls << true << int(Action::Call);
    QTest::newRow("the chosen call type")
        << QString() << int(Action::VideoCall) << calls << true << int(Action::VideoCall);
    // A chosen default that is not held triggers nothing; there is no fallback to one of the calls
    // the source does list.
    QTest::newRow("not offered by the source") << QString() << int(Action::Chat) << calls << true << 0;
    QTest::newRow("disabled") << QString() << -1 << calls << false << 0;
    QTest::newRow("nothing offered") << QString() << -1 << QList<int>() << true << 0;
    // Where the session offers no calls, a double click opens a chat.
    QTest::newRow("XMPP: a chat by default") << "@config_xmpp.xml" << -1 << callsAndChat << true << int(Action::Chat);
    QTest::newRow("XMPP: no call type to choose")
        << "@config_xmpp.xml" << int(Action::NoAction) << callsAndChat << true << int(Action::Chat);
    // VideoCall is set as the default, but this session offers no calls, so the choice gives way
    // to Chat.
    QTest::newRow("XMPP: a call chosen earlier")
        << "@config_xmpp.xml" << int(Action::VideoCall) << callsAndChat << true << int(Action::Chat);
    // The default is still Chat, which this source does not list. The calls it lists are not
    // offered by the session, so nothing is left to trigger.
    QTest::newRow("XMPP: a party without chat") << "@config_xmpp.xml" << -1 << calls << true << 0;
    QTest::newRow("XMPP: chat disabled") << "@config_xmpp.xml" << -1 << callsAndChat << false << 0;
    QTest::newRow("the demo: a call") << "@config_demo.xml" << -1 << callsAndChat << true << int(Action::Call);
    // With value 388 alone Call is not offered, and the default moves on to CallFromPhone, ahead
    // of Chat.
    QTest::newRow("calls from the phone only")
        << "<value id=\"388\">true</value>" << -1 << callsAndChat << true << int(Action::CallFromPhone);
}

void TestActionsProvider::defaultAction()
{
    QFETCH(QString, configuration);
    QFETCH(int, defaultAction);
    QFETCH(QList<int>, listed);
    QFETCH(bool, enabled);
    QFETCH(int, triggered);

    // Declared in this order so that they are destroyed in reverse: the provider first, then its
    // factory, then the session whose plain pointer the factory was given.
    std::unique_ptr<ConfiguredSession> session;
    std::unique_ptr<Vorn::Actions::ActionsProviderFactory> factory;
    std::unique_ptr<Provider> own;
    Provider* provider = m_Provider.get();
    if (!configuration.isEmpty()) {
        QString values;
        QVERIFY(configurationValues(configuration, &values));
        session = std::make_unique<ConfiguredSession>(values);
        factory = std::make_unique<Vorn::Actions::ActionsProviderFactory>(
            session.get(), Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
        own.reset(factory->createActionsProvider(nullptr, true));
        provider = own.get();
    }
    ListedSource source(listed);
    provider->setAcceptedActions({Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall}, true);
    provider->setActionSource(&source);
    if (defaultAction >= 0)
        provider->setDefaultAction(defaultAction);
    // Disables whichever action the default turned out to be, so it must follow the source and the
    // default. If that action is not held there is nothing to disable, and the case expects no
    // trigger anyway.
    if (Action* action = provider->getActionById(provider->getDefaultAction()))
        action->setEnabled(enabled);

    QList<int> seen;
    // Ids are collected in a list, so an action triggered twice would fail as well as a wrong one.
    connect(provider, &Provider::actionTriggered, this,
        [&seen](ActionData& data, Vorn::Actions::Source&) { seen << data.getId(); });
    // The table uses 0 for "nothing", so no case can expect an action whose id is 0.
    QCOMPARE(provider->triggerDefaultAction(), triggered != 0);
    QCOMPARE(seen, triggered ? QList<int> {triggered} : QList<int>());
    // QML reaches the same actions by id.
    QCOMPARE(provider->getActionAsVariant(Action::Call).value<QObject*>(),
        static_cast<QObject*>(provider->getActionById(Action::Call)));
    // ShareDesktop is never accepted here; an id that is not held gives an invalid variant, not
    // one wrapping a null pointer.
    QVERIFY(!provider->getActionAsVariant(Action::ShareDesktop).isValid());
}

// The telephony commands a configuration can leave out, and commands every session keeps.
const QList<int> Telephony
    = {Action::AnswerCall, Action::AnswerCallFromPhone, Action::Call, Action::CallFromPhone, Action::VideoCall,
        Action::ShareDesktop, Action::CallPark, Action::RetrieveParkedCall, Action::RetrieveParkedCallFromPhone,
        Action::PullCall, Action::TestCall, Action::EndAllCalls, Action::Conference, Action::Transfer};
const QList<int> Kept = {Action::JoinRoom, Action::ViewProfile, Action::AddContact, Action::DeleteContact};
// Offered unless the configuration sets chat over XMPP off, as the SIP one does.
const QList<int> ChatCommands = {Action::Chat, Action::Filetransfer, Action::EndAllChats};

void TestActionsProvider::sessionOffersWhatItsConfigurationCarries_data()
{
    // The configuration's values, or "@" and a shipped configuration's file.
    QTest::addColumn<QString>("values");
    // Expected ids must be written in the order of Telephony, since the test collects what is held
    // by walking that list.
    QTest::addColumn<QList<int>>("offered"); // of Telephony

    QTest::newRow("the XMPP configuration") << "@config_xmpp.xml" << QList<int>();
    QTest::newRow("the demo configuration") << "@config_demo.xml" << Telephony;
    QTest::newRow("the SIP configuration") << "@config_sip.xml"
                                           << QList<int> {Action::AnswerCall, Action::Call, Action::VideoCall,
                                                  Action::EndAllCalls, Action::Conference, Action::Transfer};
    QTest::newRow("chat over XMPP off") << "<value id=\"361\">false</value>" << QList<int>();
    // Value 85 alone also brings CallPark, Conference and Transfer, as a case below shows. The
    // three false values take those away and leave AnswerCall, Call and EndAllCalls.
    QTest::newRow("calls with the park, transfer and conference buttons off")
        << "<value id=\"85\">true</value><value id=\"156\">false</value><value id=\"157\">false</value>"
           "<value id=\"158\">false</value>"
        << QList<int> {Action::AnswerCall, Action::Call, Action::EndAllCalls};
    QTest::newRow("ids it does not set are off") << "<value id=\"361\">true</value>" << QList<int>();
    QTest::newRow("calls on this computer") << "<value id=\"85\">true</value>"
                                            << QList<int> {Action::AnswerCall, Action::Call, Action::CallPark,
                                                   Action::EndAllCalls, Action::Conference, Action::Transfer};
    // Value 388 is set and 85 is not, so the phone forms appear while AnswerCall, Call and
    // RetrieveParkedCall stay out.
    QTest::newRow("calls through the desk phone, parked ones too")
        << "<value id=\"388\">true</value><value id=\"80\">true</value><value id=\"79\">true</value>"
           "<value id=\"71\">true</value>"
        << QList<int> {Action::AnswerCallFromPhone, Action::CallFromPhone, Action::CallPark,
               Action::RetrieveParkedCallFromPhone, Action::EndAllCalls, Action::Conference, Action::Transfer};
    // VideoCall needs no other call setting, and it does not bring EndAllCalls along.
    QTest::newRow("video without calls") << "<value id=\"100\">true</value>" << QList<int> {Action::VideoCall};
    QTest::newRow("the provider's own desktop share")
        << "<value id=\"300\">true</value><value id=\"85\">false</value>" << QList<int> {Action::ShareDesktop};
}

// A session's providers hold no command its configuration leaves out, so no window or menu shows one.
void TestActionsProvider::sessionOffersWhatItsConfigurationCarries()
{
    QFETCH(QString, values);
    QFETCH(QList<int>, offered);

    // The same string is input and output. That works because the function has finished reading
    // its argument by the time it writes the result.
    QVERIFY(configurationValues(values, &values));
    ConfiguredSession session(values);
    Vorn::Actions::ActionsProviderFactory factory(
        &session, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    std::unique_ptr<Provider> provider(factory.createActionsProvider(nullptr, true));
    // The provider accepts and the source lists everything, so whatever is missing afterwards was
    // left out by the session.
    const QList<int> every = Telephony + ChatCommands + Kept;
    ListedSource source(every);
    provider->setAcceptedActions(every, true);
    provider->setActionSource(&source);

    QList<int> held;
    for (int id : Telephony)
        if (provider->getActionById(id))
            held << id;
    QCOMPARE(held, offered);
    // By now values holds the text of a shipped file, not its "@" name, so a 361 switched off in
    // there is found too. The match is on the exact spelling: extra spaces or attributes would
    // make the test expect chat.
    const bool chat = !values.contains(QStringLiteral("id=\"361\">false"));
    // The message names the id, since a failure inside the loop would not show which one it was.
    for (int id : ChatCommands)
        QVERIFY2(bool(provider->getActionById(id)) == chat, QMetaEnum::fromType<Action::Id>().valueToKey(id));
    for (int id : Kept)
        QVERIFY2(provider->getActionById(id), QMetaEnum::fromType<Action::Id>().valueToKey(id));
}

// Not the guiless variant, because a QAction needs a GUI application object.
QTEST_MAIN(TestActionsProvider)
#include "tst_actions_provider.moc"
