/*
 * Turns the fixture's description of a called party into timed steps on the user's call. Placing a
 * call schedules the steps at once and returns; what happens later runs from timers and goes back
 * through the Calls interface. Steps hold the account user and session number, not the call
 * itself, and look up its state when they fire.
 */
#include "vorn/sim/called_parties.h"

#include "vorn/sim/calls_settings.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

// These delays are in simulated time; later() converts them to real time.
constexpr int BusyEndMs = 800;
constexpr int RefuseAfterMs = 2000;
constexpr int CallBackEndMs = 1500;
// Why a placed call ends unanswered, as SIP names it.
constexpr int BusyCode = 486;
constexpr int NoAnswerCode = 480;
constexpr int DeclinedCode = 603;

} // namespace

CalledParties::CalledParties(Calls& calls, const CallsSettings& settings, DomainHost& host)
    : m_Calls(calls)
    , m_Settings(settings)
    , m_Host(host)
{
}

void CalledParties::later(int ms, const std::function<void()>& step)
{
    // Binding the timer to the context object drops pending steps when that object is destroyed,
    // so none runs with a dangling this.
    QTimer::singleShot(m_Host.realMs(ms), &m_Context, step);
}

void CalledParties::called(const QString& name, const Backend::CallRecord& record)
{
    const CallsSettings::Account account = m_Settings.of(name);
    const int session = record.session;
    // This test comes before the party lookup, so the call-back address ignores any party
    // behaviour set for it.
    if (!account.callBack.isEmpty() && CallsSettings::sameAddress(record.address, account.callBack)) {
        // The call-back service hangs up and calls the user back.
        later(CallBackEndMs, [this, name, session] { m_Calls.partyHangsUp(name, session); });
        // Both delays count from the placing of the call: with callBackAfterMs at 3000, the
        // hang-up comes at 1500 and the call back at 4500.
        const QString from = account.callBackFrom;
        later(CallBackEndMs + account.callBackAfterMs, [this, name, from] { m_Calls.partyCallsBack(name, from); });
        return;
    }
    const CallsSettings::Party party = m_Settings.partyAt(name, record.address);
    // Each step happens only while the call still rings at the other party.
    const auto whileRinging = [this, name, session](const std::function<void()>& step) {
        // The check runs when the timer fires, not when it is set, so a call ended or answered
        // meanwhile is left alone.
        return [this, name, session, step] {
            if (m_Calls.ringsAtParty(name, session))
                step();
        };
    };
    // The call ends unanswered: the user hears why first.
    const auto hangUp = [this, name, session](int code) {
        return [this, name, session, code] {
            m_Host.tellSignedIn(
                name, [session, code](Connection* connection) { emit connection->callFailed(session, code); });
            m_Calls.partyHangsUp(name, session);
        };
    };
    if (party.answer == QLatin1String("busy")) {
        later(BusyEndMs, whileRinging(hangUp(BusyCode)));
    } else if (party.answer == QLatin1String("never")) {
        later(account.noAnswerMs, whileRinging(hangUp(NoAnswerCode)));
    } else if (party.answer == QLatin1String("refuse")) {
        later(party.afterMs >= 0 ? party.afterMs : RefuseAfterMs, whileRinging(hangUp(DeclinedCode)));
    } else {
        // A negative time means not set, while 0 is a real value. If both are negative nothing is
        // scheduled, and the call rings until something else ends it.
        const int afterMs = party.afterMs >= 0 ? party.afterMs : account.answerAfterMs;
        if (afterMs >= 0)
            later(afterMs, whileRinging([this, name, session] { m_Calls.partyAnswers(name, session); }));
    }
}

} // namespace Sim
} // namespace Vorn
