// Presence rules through the simulated service: read into the handler's model, changed there,
// saved, refused; and the rule values that the service accepts.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/presence/presence_data.h"
#include "vorn/services/presence_rule.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/services/presence_rules_model.h"
#include "vorn/sessions/sub_session.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Services::PresenceRule;
using Vorn::Services::PresenceRulesData;
using Vorn::Services::PresenceRulesHandler;
using Vorn::Services::PresenceRulesModel;

namespace {

// The account for signIn(), and the key under which the service's stored rules are read back. It
// has to match the account that oneAccount() sets up.
const QString User = QStringLiteral("x@example.net");

// Only two of the states have a rule. The others are left out on purpose, so the tests can check
// that they are read as having no rule.
const QByteArray kMembers = SimFixtures::json("'presenceRules': [{'state': 'away', 'action': 'forward', 'param': "
                                              "'+49 30 1234'}, {'state': 'busy', 'action': 'silent'}]");

// Finds a rule by its state, so the tests do not depend on the order in which the service stores
// them. Without a match the map is empty, and the comparison with an expected rule then fails.
QVariantMap ruleOf(const QVariantList& rules, int state)
{
    for (const QVariant& rule : rules) {
        if (rule.toMap().value("state").toInt() == state)
            return rule.toMap();
    }
    return {};
}

} // namespace

class TestPresenceRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The handler was built on a raw session pointer and is not owned by the session, so it
        // has to go before the session does.
        m_Handler.reset();
        m_Sim.reset();
    }
    void presenceStates_data();
    void presenceStates();
    void ruleValidity_data();
    void ruleValidity();
    void subSessionTellsWhetherTheAccountHasRules_data();
    void subSessionTellsWhetherTheAccountHasRules();
    void rulesAreRead();
    void changedRulesAreSaved();
    void failingSaveKeepsTheEdits();
    void failingLoad();
    void rollbackDropsTheEditsOfOneRow();
    void noModelRowsNoActions();

private:
    // Unlike a handler that comes from the session, this one is made here and owned by m_Handler.
    // Nothing is fetched yet: the model stays empty until load().
    PresenceRulesHandler* signIn(const QByteArray& members = kMembers)
    {
        m_Sim.load(SimFixtures::oneAccount(members));
        m_Sim.signIn(User, QStringLiteral("p"));
        m_Handler = std::make_unique<PresenceRulesHandler>(m_Sim.session.get(), nullptr);
        watchModels({m_Handler->model()});
        return m_Handler.get();
    }
    // Returns once the rules are in the model. Tests that expect the fetch to fail call
    // requestPresenceRules() themselves, since this would wait for Fetched in vain.
    void load(PresenceRulesHandler* handler)
    {
        handler->requestPresenceRules();
        QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    }

    // Declared before m_Handler, so that on destruction the handler goes first, as in cleanup().
    SimSession m_Sim;
    std::unique_ptr<PresenceRulesHandler> m_Handler;
};

void TestPresenceRules::presenceStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("presence");
    QTest::newRow("available") << int(PresenceRulesData::Available) << int(Vorn::Presence::PresenceData::Available);
    QTest::newRow("away") << int(PresenceRulesData::Away) << int(Vorn::Presence::PresenceData::Away);
    QTest::newRow("busy") << int(PresenceRulesData::Busy) << int(Vorn::Presence::PresenceData::Busy);
    QTest::newRow("offline") << int(PresenceRulesData::Offline) << int(Vorn::Presence::PresenceData::Offline);
    // 4 is the first value past the known states and -1 lies below them. Both must give Unknown
    // and not the value of some neighbouring state.
    QTest::newRow("other") << 4 << int(Vorn::Presence::PresenceData::Unknown);
    QTest::newRow("negative") << -1 << int(Vorn::Presence::PresenceData::Unknown);
}

void TestPresenceRules::presenceStates()
{
    QFETCH(int, state);
    QFETCH(int, presence);
    QCOMPARE(PresenceRulesData::PresenceStateToIMPState(state), presence);
}

void TestPresenceRules::ruleValidity_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("valid");
    // The parameter matters only for the forward action, number 1. Actions 0 and 2 are valid
    // without one.
    QTest::newRow("none") << 0 << 0 << QString() << true;
    QTest::newRow("silent") << 2 << 2 << QString() << true;
    QTest::newRow("forward number") << 1 << 1 << "+49 30 1234" << true;
    QTest::newRow("forward tel") << 1 << 1 << "tel:+4930" << true;
    QTest::newRow("forward sip") << 1 << 1 << "sip:lee@example.net" << true;
    // A forward needs a target that is a phone number, a tel: or a sip: address. Nothing, free
    // text and other schemes are refused.
    QTest::newRow("forward nothing") << 1 << 1 << QString() << false;
    QTest::newRow("forward text") << 1 << 1 << "call me" << false;
    QTest::newRow("forward http") << 1 << 1 << "http://example.net" << false;
    // All 81 characters are digits, so it is the length alone that makes this number invalid.
    QTest::newRow("forward too long") << 1 << 1 << QString(81, '1') << false;
    QTest::newRow("unknown action") << 1 << 3 << QString() << false;
    QTest::newRow("unknown state") << 4 << 0 << QString() << false;
}

void TestPresenceRules::ruleValidity()
{
    QFETCH(int, state);
    QFETCH(int, action);
    QFETCH(QString, param);
    QFETCH(bool, valid);
    QCOMPARE(PresenceRulesData::isValid(state, action, param), valid);
}

void TestPresenceRules::subSessionTellsWhetherTheAccountHasRules_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("rules") << kMembers << true;
    // An empty list still counts as having rules: the entry in the account decides, not its
    // content. The row after next has the same empty list but lacks the service that carries it.
    QTest::newRow("empty rules") << SimFixtures::json("'presenceRules': []") << true;
    QTest::newRow("no rules") << SimFixtures::json("'displayName': 'X'") << false;
    QTest::newRow("no xmpp") << SimFixtures::json("'services': ['sip'], 'presenceRules': []") << false;
}

void TestPresenceRules::subSessionTellsWhetherTheAccountHasRules()
{
    QFETCH(QByteArray, members);
    QFETCH(bool, enabled);
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
    auto* xmpp = m_Sim.session->getSubSession(Vorn::Sessions::SubSession::XMPP);
    // Without the XMPP service the sub-session can be null. The test reads that as no presence
    // rules, just like a sub-session that says so.
    QCOMPARE(xmpp && xmpp->hasPresenceRules(), enabled);
}

void TestPresenceRules::rulesAreRead()
{
    PresenceRulesHandler* handler = signIn();
    QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::None));
    QVERIFY(handler->xmppConnected());
    // Created before the load, so the single change counted below is the whole way from None to
    // Fetched. No state in between is signalled.
    QSignalSpy states(handler, &PresenceRulesHandler::transactionStateChanged);
    load(handler);
    PresenceRulesModel* model = handler->model();
    // The model has a row for each state, although the fixture names only two. The row number is
    // the state value, which is why states serve as row numbers throughout these tests.
    QCOMPARE(model->rowCount(), PresenceRulesData::StateCount);
    QVERIFY(model->hasActions());
    QCOMPARE(model->roleNames().value(PresenceRulesModel::RuleRole), QByteArray("presence_rule"));
    // The role hands out the rule as a plain QObject pointer, the form in which QML can use it, so
    // it has to be cast back before its values can be read.
    auto* away = qobject_cast<PresenceRule*>(
        model->index(PresenceRulesData::Away).data(PresenceRulesModel::RuleRole).value<QObject*>());
    QVERIFY(away);
    QCOMPARE(away->state(), int(PresenceRulesData::Away));
    QCOMPARE(away->action(), int(PresenceRulesData::ForwardTo));
    QCOMPARE(away->param(), QStringLiteral("+49 30 1234"));
    QCOMPARE(model->ruleAt(PresenceRulesData::Busy)->action(), int(PresenceRulesData::SilentAlert));
    // The fixture has no rule for this state, so its row must show NoRules and not be missing.
    QCOMPARE(model->ruleAt(PresenceRulesData::Available)->action(), int(PresenceRulesData::NoRules));
    QVERIFY(!away->isModified());
    QCOMPARE(states.size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::FetchPresenceRules).size(), 1);
}

void TestPresenceRules::changedRulesAreSaved()
{
    PresenceRulesHandler* handler = signIn();
    load(handler);
    // This pointer is used again after the save, so saving has to keep the rule objects and may
    // only reset their modified mark.
    PresenceRule* available = handler->model()->ruleAt(PresenceRulesData::Available);
    available->setAction(PresenceRulesData::ForwardTo);
    available->setParam(QStringLiteral("tel:+4930999"));
    QVERIFY(available->isModified());
    // Only the action changes. The number from the fixture is still set on the rule, and dropping
    // it is left to the save, as checked below.
    handler->model()->ruleAt(PresenceRulesData::Away)->setAction(PresenceRulesData::NoRules);
    handler->setPresenceRules();
    // Compared without waiting: the state must be Saving as soon as the call returns, before the
    // service has answered.
    QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Saving));
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Saved));
    QVERIFY(!available->isModified());

    const QVariantList stored = m_Sim.service->presenceRules().rules(User);
    QCOMPARE(ruleOf(stored, PresenceRulesData::Available),
        PresenceRulesData::toMap(PresenceRulesData::Available, PresenceRulesData::ForwardTo, "tel:+4930999"));
    // The forward number of a rule that no longer forwards is not kept.
    QCOMPARE(ruleOf(stored, PresenceRulesData::Away),
        PresenceRulesData::toMap(PresenceRulesData::Away, PresenceRulesData::NoRules, QString()));
    QCOMPARE(handler->model()->ruleAt(PresenceRulesData::Away)->param(), QString());
    const QVariantList sent
        = m_Sim.service->requests(Request::SetPresenceRules).value(0).payload.value("rules").toList();
    // The whole set is sent, one rule for each state, although only two were changed.
    QCOMPARE(sent.size(), PresenceRulesData::StateCount);
}

void TestPresenceRules::failingSaveKeepsTheEdits()
{
    PresenceRulesHandler* handler = signIn();
    load(handler);
    // Taken before the edits, to compare the complete stored set after the refusal.
    const QVariantList before = m_Sim.service->presenceRules().rules(User);
    PresenceRule* busy = handler->model()->ruleAt(PresenceRulesData::Busy);
    // A forward without a number: the service refuses every rule of the request.
    busy->setAction(PresenceRulesData::ForwardTo);
    // This edit is valid by itself. It is here to show that it is not stored either when another
    // rule of the same request is refused.
    handler->model()->ruleAt(PresenceRulesData::Offline)->setAction(PresenceRulesData::SilentAlert);
    handler->setPresenceRules();
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::ErrorSaving));
    QCOMPARE(m_Sim.service->presenceRules().rules(User), before);
    // The edits stay in the model and stay marked, so the user can correct them and save again
    // without starting over.
    QVERIFY(busy->isModified());
    QCOMPARE(busy->action(), int(PresenceRulesData::ForwardTo));

    // Mended, it saves; a lost connection is a failed save too.
    busy->setParam(QStringLiteral("+49 30 5"));
    m_Sim.service->failNext(Request::SetPresenceRules, RequestError(RequestError::Unavailable));
    handler->setPresenceRules();
    // The state was already ErrorSaving from the first attempt. The check still waits for the new
    // result, because setPresenceRules() moves to Saving before it returns.
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::ErrorSaving));
    // The failure was set up for one request only, so the same edits go through now without being
    // entered again.
    handler->setPresenceRules();
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Saved));
    QCOMPARE(ruleOf(m_Sim.service->presenceRules().rules(User), PresenceRulesData::Busy).value("param").toString(),
        QStringLiteral("+49 30 5"));
}

void TestPresenceRules::failingLoad()
{
    PresenceRulesHandler* handler = signIn();
    // Has to be set before the request, as it applies to the next fetch only. That is why the
    // later load() succeeds.
    m_Sim.service->failNext(Request::FetchPresenceRules, RequestError(RequestError::Unavailable));
    handler->requestPresenceRules();
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::ErrorFetching));
    // A failed fetch leaves the model without rows. It does not fill in default rules that a later
    // save could send.
    QCOMPARE(handler->model()->rowCount(), 0);
    QVERIFY(!handler->model()->hasActions());
    // Asking again starts over.
    load(handler);
    QCOMPARE(handler->model()->rowCount(), PresenceRulesData::StateCount);
}

void TestPresenceRules::rollbackDropsTheEditsOfOneRow()
{
    PresenceRulesHandler* handler = signIn();
    load(handler);
    PresenceRulesModel* model = handler->model();
    // Two rows are edited but only one is rolled back, so the test can tell a rollback of one row
    // from one of the whole model.
    model->ruleAt(PresenceRulesData::Away)->setParam(QStringLiteral("+1 555"));
    model->ruleAt(PresenceRulesData::Available)->setAction(PresenceRulesData::SilentAlert);
    model->rollbackInvalidData(PresenceRulesData::Away);
    // The rule returns to the value that was loaded, not to an empty one, and is no longer marked
    // as modified.
    QCOMPARE(model->ruleAt(PresenceRulesData::Away)->param(), QStringLiteral("+49 30 1234"));
    QVERIFY(!model->ruleAt(PresenceRulesData::Away)->isModified());
    QCOMPARE(model->ruleAt(PresenceRulesData::Available)->action(), int(PresenceRulesData::SilentAlert));
    // Row numbers outside the model, above and below, must be ignored without a crash.
    model->rollbackInvalidData(42);
    model->rollbackInvalidData(-1);
}

void TestPresenceRules::noModelRowsNoActions()
{
    // This account has no 'presenceRules' entry at all, unlike one with an empty list. The model
    // reports no actions even before anything is asked.
    PresenceRulesHandler* handler = signIn(SimFixtures::json("'displayName': 'X'"));
    QVERIFY(!handler->model()->hasActions());
    // An account without rules: the service has none to give.
    handler->requestPresenceRules();
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::ErrorFetching));
    // The handler does send the request and does not stop it by itself, so the error comes from
    // the service's answer.
    QCOMPARE(m_Sim.service->requests(Request::FetchPresenceRules).size(), 1);
}

QTEST_GUILESS_MAIN(TestPresenceRules)
#include "tst_presence_rules.moc"
