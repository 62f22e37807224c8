/*
 * Turns the service's agent record into cached state and queue objects, and sends the user's
 * choices back. A fetch has two stages: the record fills the agent fields and replaces the queues,
 * then one request per queue asks for its name and a countdown ends the sequence. A counter raised
 * by each fetch ties these answers to the fetch that asked, so late ones fall away. Publishing
 * reads the same kind of record but updates the existing queues in place.
 */
#include "vorn/services/call_center_agent_handler.h"

#include "vorn/backend/services/call_center_agent_record.h"
#include "vorn/requests/request_channel.h"
#include "vorn/services/call_center_agent_queue.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Services {

namespace Key = CallCenterAgentRecord;

CallCenterAgentHandler::CallCenterAgentHandler(Vorn::Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

CallCenterAgentHandler::~CallCenterAgentHandler() = default;

void CallCenterAgentHandler::fetchCallCenterAgentDetails()
{
    // Counted before the channel check, so even a fetch that fails at once outdates the answers
    // still under way: with fetch 1 pending, a second call sets m_Fetch to 2 and the answer
    // holding 1 is dropped.
    const int fetch = ++m_Fetch;
    if (!m_Requests) {
        emit errorReceivingCallCenterAgentData();
        return;
    }
    m_Requests->send(
        Vorn::Backend::Request::FetchCallCentreAgent, {}, this,
        [this, fetch](const QVariant& result) {
            if (fetch != m_Fetch)
                return;
            const QVariantMap agent = result.toMap();
            // The agent's fields come first, because slots of callCenterQueuesParsed() can run
            // inside replaceQueues() and read them; the names come last, as fetchQueueNames()
            // walks the new m_Queues.
            applyAgent(agent);
            replaceQueues(agent.value(Key::Queues).toList());
            fetchQueueNames(fetch);
        },
        [this, fetch](const Vorn::Backend::RequestError& error) {
            if (fetch != m_Fetch)
                return;
            ZU_LOG_WARNING << "Call-centre agent not loaded: " << int(error.code);
            emit errorReceivingCallCenterAgentData();
        });
}

void CallCenterAgentHandler::putCallCenterAgentDetails(
    const QString& status, const QString& reason, QList<Vorn::Services::CallCenterAgentQueue*> queues)
{
    QVariantList choices;
    for (CallCenterAgentQueue* chosen : queues) {
        // Only queues this handler holds now: another list's may be gone.
        if (!m_Queues.contains(chosen))
            continue;
        choices.append(QVariantMap {{Key::Id, chosen->getServiceUserId()}, {Key::Available, chosen->getAvailable()}});
    }
    if (!m_Requests) {
        emit callCenterAgentDataPublished(false);
        return;
    }
    m_Requests->send(
        Vorn::Backend::Request::PublishCallCentreAgent,
        {{Key::Status, status}, {Key::Reason, reason}, {Key::Queues, choices}}, this,
        [this](const QVariant& result) {
            const QVariantMap agent = result.toMap();
            applyAgent(agent);
            // Known queues are changed in place, so holders' pointers and the fetched names stay;
            // ids not in m_Queues are skipped.
            for (const QVariant& item : agent.value(Key::Queues).toList()) {
                const QVariantMap record = item.toMap();
                if (CallCenterAgentQueue* known = queue(record.value(Key::Id).toString()))
                    known->setAvailable(record.value(Key::Available).toBool());
            }
            emit callCenterAgentDataPublished(true);
        },
        [this](const Vorn::Backend::RequestError& error) {
            ZU_LOG_WARNING << "Call-centre agent not published: " << int(error.code);
            emit callCenterAgentDataPublished(false);
        });
}

void CallCenterAgentHandler::applyAgent(const QVariantMap& agent)
{
    m_BasicAgent = agent.value(Key::BasicAgent).toBool();
    m_StateNames.clear();
    const QVariantList names = agent.value(Key::StateNames).toList();
    // The position in the list is the state number, so blank names are skipped without shifting
    // the rest: "A", "", "C" gives the keys 0 and 2.
    for (int state = 0; state < names.size(); ++state) {
        if (!names.at(state).toString().isEmpty())
            m_StateNames.insert(state, names.at(state).toString());
    }
    // Without a state the value is -1, a key m_StateNames never has, so getCurrentACDStatus()
    // returns an empty name.
    m_State = agent.value(Key::State, -1).toInt();
    m_UnavailableCode = agent.value(Key::UnavailableCode).toString();
    m_UnavailableCodes.clear();
    const QVariantMap codes = agent.value(Key::UnavailableCodes).toMap();
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        m_UnavailableCodes.insert(it.key(), it.value().toString());
    m_CodesRequired = agent.value(Key::CodesRequired).toBool();
    m_DefaultReason = agent.value(Key::DefaultReason).toString();
}

void CallCenterAgentHandler::replaceQueues(const QVariantList& queues)
{
    const QList<CallCenterAgentQueue*> old = m_Queues;
    m_Queues.clear();
    for (const QVariant& item : queues) {
        const QVariantMap record = item.toMap();
        m_Queues.append(new CallCenterAgentQueue(record.value(Key::Id).toString(), record.value(Key::Number).toString(),
            record.value(Key::Available).toBool(), record.value(Key::LogOffAllowed).toBool(), this));
    }
    emit callCenterQueuesParsed(m_Queues);
    // The holders have the new list by now; guarded pointers to the old queues turn null.
    qDeleteAll(old);
}

void CallCenterAgentHandler::fetchQueueNames(int fetch)
{
    // Set in full before the first request goes out, so an early answer cannot bring the count to
    // zero while others are still to be sent.
    m_NamesPending = m_Queues.size();
    if (m_NamesPending == 0 || !m_Requests) {
        m_NamesPending = 0;
        emit allQueueNamesReceived();
        return;
    }
    for (const CallCenterAgentQueue* entry : qAsConst(m_Queues)) {
        // The callbacks hold the id, not the pointer, since a later fetch may have deleted the
        // queue by the time the answer comes.
        const QString id = entry->getServiceUserId();
        m_Requests->send(
            Vorn::Backend::Request::FetchCallCentreQueueName, {{Key::Id, id}}, this,
            [this, fetch, id](const QVariant& name) { queueNameAnswered(fetch, id, name.toString()); },
            [this, fetch, id](const Vorn::Backend::RequestError& error) {
                ZU_LOG_WARNING << "Call-centre queue without a name: " << int(error.code);
                queueNameAnswered(fetch, id, QString());
            });
    }
}

void CallCenterAgentHandler::queueNameAnswered(int fetch, const QString& id, const QString& name)
{
    if (fetch != m_Fetch)
        return;
    CallCenterAgentQueue* named = queue(id);
    if (named && !name.isEmpty()) {
        named->setQueueName(name);
        emit callCenterAgentQueueNameReceived(id, name);
    }
    // Failed and empty names count too: with three queues and one error the count goes 3, 2, 1, 0
    // and the signal follows the third answer. Outdated answers return above and leave the count
    // alone.
    if (--m_NamesPending == 0)
        emit allQueueNamesReceived();
}

CallCenterAgentQueue* CallCenterAgentHandler::queue(const QString& id) const
{
    for (CallCenterAgentQueue* entry : m_Queues) {
        if (entry->getServiceUserId() == id)
            return entry;
    }
    return nullptr;
}

} // namespace Services
} // namespace Vorn
