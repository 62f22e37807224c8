#pragma once

#include "vorn/backend/services/call_center_agent_record.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Services {

class CallCenterAgentQueue;

// The signed-in user's call-centre agent: the automatic call distribution (ACD) state, the
// unavailable codes, and the queues the agent belongs to. Fetches and publishes them through the
// session's request channel; the session makes one when the service reports the user as an agent.
//
// Order of the answers to fetchCallCenterAgentDetails(): callCenterQueuesParsed() with the queues
// (without names), callCenterAgentQueueNameReceived() for each queue the service names, then
// allQueueNamesReceived(); or errorReceivingCallCenterAgentData(). A queue whose name the service
// does not give keeps an empty name.
//
// Ownership: the queues are children of the handler and last until the next fetch's list replaces
// them (the old ones are deleted right after callCenterQueuesParsed() has told of the new ones) or
// the handler goes. Holders keep them through guarded pointers.
class CallCenterAgentHandler : public QObject
{
    Q_OBJECT
public:
    enum ACDStates {
        SignIn = CallCenterAgentRecord::AcdSignIn,
        Available = CallCenterAgentRecord::AcdAvailable,
        Unavailable = CallCenterAgentRecord::AcdUnavailable,
        WrapUp = CallCenterAgentRecord::AcdWrapUp,
        SignOut = CallCenterAgentRecord::AcdSignOut,
    };
    Q_ENUM(ACDStates)

    CallCenterAgentHandler(Vorn::Requests::RequestChannel* requests, QObject* parent);
    ~CallCenterAgentHandler() override;

    // Asks the service for the agent's data; see the order of the answers above.
    void fetchCallCenterAgentDetails();
    // Sends the ACD state by its name (empty keeps the state in force), the unavailable code and the
    // queues' join choices; answered by callCenterAgentDataPublished(). Queues other than this
    // handler's current ones are left out.
    void putCallCenterAgentDetails(
        const QString& status, const QString& reason, QList<Vorn::Services::CallCenterAgentQueue*> queues);

    // What the last answer of the service said; empty or false before the first one.
    // A basic agent only joins and leaves queues: no ACD state.
    bool getIsOnlyBasicAgent() const { return m_BasicAgent; }
    // The name of each ACD state (ACDStates) the service has.
    QMap<int, QString> getACDStatusMap() const { return m_StateNames; }
    // The name of the state in force, and its unavailable code (empty without one).
    QString getCurrentACDStatus() const { return m_StateNames.value(m_State); }
    QString getCurrentACDUnavailableCode() const { return m_UnavailableCode; }
    // The unavailable codes and their texts, in code order.
    QMap<QString, QString> getACDUnavailableCodes() const { return m_UnavailableCodes; }
    // Whether the unavailable state needs a code; without one the default reason goes with it.
    bool getAgentUnavailableCodesRequired() const { return m_CodesRequired; }
    QString getDefaultUnavailableReason() const { return m_DefaultReason; }
    QList<CallCenterAgentQueue*> queues() const { return m_Queues; }

signals:
    void callCenterQueuesParsed(QList<Vorn::Services::CallCenterAgentQueue*> queues);
    // The name of the queue of that service user id.
    void callCenterAgentQueueNameReceived(const QString& serviceUserId, const QString& name);
    void errorReceivingCallCenterAgentData();
    void allQueueNamesReceived();
    void callCenterAgentDataPublished(bool success);

private:
    // The agent's states and codes from an answer of the service.
    void applyAgent(const QVariantMap& agent);
    void replaceQueues(const QVariantList& queues);
    void fetchQueueNames(int fetch);
    void queueNameAnswered(int fetch, const QString& id, const QString& name);
    CallCenterAgentQueue* queue(const QString& id) const;

    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    int m_Fetch = 0; // the latest fetch; answers of earlier ones are dropped
    int m_NamesPending = 0;
    bool m_BasicAgent = false;
    QMap<int, QString> m_StateNames;
    int m_State = -1;
    QString m_UnavailableCode;
    QMap<QString, QString> m_UnavailableCodes;
    bool m_CodesRequired = false;
    QString m_DefaultReason;
    QList<CallCenterAgentQueue*> m_Queues; // children
};

} // namespace Services
} // namespace Vorn
