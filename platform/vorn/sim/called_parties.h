#pragma once

#include "vorn/backend/call_record.h"

#include <QObject>
#include <QString>

#include <functional>

namespace Vorn {
namespace Sim {

class CallsSettings;
class DomainHost;

// The other side of the calls the user places, as the account's "calls" fixture says it behaves:
// the party answers after its time, is busy, refuses or never answers (the user hears callFailed
// with the SIP reason before the call ends), or the call-back service hangs up and rings the user
// back. Every step waits while the call still rings at the party; the steps end with the domain.
class CalledParties
{
public:
    // What a party does to the user's call (the calls domain's); name is the account user.
    class Calls
    {
    public:
        // Whether the call still rings at the party.
        virtual bool ringsAtParty(const QString& name, int session) const = 0;
        virtual void partyAnswers(const QString& name, int session) = 0;
        virtual void partyHangsUp(const QString& name, int session) = 0;
        // An audio call from that address rings in.
        virtual void partyCallsBack(const QString& name, const QString& from) = 0;

    protected:
        ~Calls() = default;
    };

    CalledParties(Calls& calls, const CallsSettings& settings, DomainHost& host);

    // The user (account user) placed the call, which rings at the party now.
    void called(const QString& name, const Backend::CallRecord& record);

private:
    void later(int ms, const std::function<void()>& step);

    Calls& m_Calls;
    const CallsSettings& m_Settings;
    DomainHost& m_Host;
    // The context of the steps' timers.
    QObject m_Context;
};

} // namespace Sim
} // namespace Vorn
