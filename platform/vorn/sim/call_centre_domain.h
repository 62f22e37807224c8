#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

// The call-centre agent: the automatic call distribution (ACD) state with its unavailable code,
// and the queues the agent belongs to. An account without the section is no agent.
//
// Fixture member of an account:
//   "callCentre": {
//     "stateNames": ["Sign-In", "Available", "Unavailable", "Wrap-Up", "Sign-Out"],
//                                 optional: the names of the states 0 to 4 (these by default)
//     "state": 1,                 optional: the state in force, 0 to 4, default 0
//     "unavailableCode": "2",     optional: its code, for state 2
//     "unavailableCodes": {"1": "Lunch", "2": "Meeting"}, optional: code to text, in code order
//     "codesRequired": true,      optional: state 2 needs a code, default false
//     "defaultReason": "1",       optional: the code the client sends when none is chosen
//     "basicAgent": false,        optional: only queues, no ACD state, default false
//     "queues": [{"id": "sales@queues.example", "name": "Sales", "number": "+49 30 100",
//                 "available": true, "logOffAllowed": true}]
//   }
// A queue's "id" (its service user id) is required and unique; "available" (joined) defaults to
// false, "logOffAllowed" to true.
//
// The agent travels as a Services::CallCenterAgentRecord map, its queues without names.
// Requests: FetchCallCentreAgent answers it; FetchCallCentreQueueName (payload "id") answers a
// queue's name, as the client asks for each queue after the list; PublishCallCentreAgent
// (payload "status": a state's name, empty to keep the state; "reason": the code; "queues": id
// and available) changes what it names and answers the agent. Publishing is refused whole
// (Refused) for an unknown state name, a state for a basic agent, state 2 without a code where
// codes are required or with a code the list does not have, and leaving a queue whose log-off is
// not allowed; an unknown queue is NotFound. A state other than 2 clears the code. What is
// published stays for the run. NotFound without the section.
class CallCentreDomain : public Domain
{
public:
    struct Queue
    {
        QString id;
        QString name;
        QString number;
        bool available = false;
        bool logOffAllowed = true;
    };
    struct Agent
    {
        QStringList stateNames;
        int state = 0;
        QString unavailableCode;
        QMap<QString, QString> unavailableCodes;
        bool codesRequired = false;
        QString defaultReason;
        bool basicAgent = false;
        QList<Queue> queues;

        // Without the queues' names.
        QVariantMap toMap() const;
        // The queue of that id; null when there is none.
        const Queue* queue(const QString& id) const;
    };

    explicit CallCentreDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool isAgent(const QString& user) const { return m_Users.contains(accountUser(user)); }
    // What the service holds of the agent now; empty for a user who is none.
    Agent agent(const QString& user) const { return m_Users.value(accountUser(user)); }

private:
    Answer publish(Agent& agent, const QVariantMap& payload) const;

    QHash<QString, Agent> m_Users; // by account user, only the agents
};

} // namespace Sim
} // namespace Vorn
