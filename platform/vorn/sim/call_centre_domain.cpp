/*
 * Holds the call-centre state of each agent and lets the agent's client read and change it.
 * readAccount checks the fixture section and stores an agent under the user's name; a user without
 * one is answered NotFound. An ACD state is a number from 0 to 4 that is also the position of its
 * name in stateNames, and clients select a state by that name. A change is worked out on a copy of
 * the agent and written back only when all of it is allowed.
 */
#include "vorn/sim/call_centre_domain.h"

#include "vorn/backend/services/call_center_agent_record.h"
#include "vorn/backend/sign_in_result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace Vorn {
namespace Sim {

namespace {

namespace Key = Vorn::Services::CallCenterAgentRecord;

const QString Section = QStringLiteral("callCentre");
const int StateCount = 5;

// The order carries the meaning: the position is the state number, so "Available" is 1 and
// "Wrap-Up" is 3.
QStringList defaultStateNames()
{
    return {QStringLiteral("Sign-In"), QStringLiteral("Available"), QStringLiteral("Unavailable"),
        QStringLiteral("Wrap-Up"), QStringLiteral("Sign-Out")};
}

RequestError refused(const char* why)
{
    return RequestError(RequestError::Refused, QString::fromLatin1(why));
}

// Returns false so that readAccount can report the reason and give up in one statement; error may
// be null.
bool fail(QString* error, const QString& user, const char* why)
{
    if (error)
        *error = QStringLiteral("account %1, %2: %3").arg(user, Section, QString::fromLatin1(why));
    return false;
}

} // namespace

// Queues travel without their name, which a client asks for one at a time with
// FetchCallCentreQueueName.
QVariantMap CallCentreDomain::Agent::toMap() const
{
    QVariantMap codes;
    for (auto it = unavailableCodes.cbegin(); it != unavailableCodes.cend(); ++it)
        codes.insert(it.key(), it.value());
    QVariantList list;
    for (const Queue& entry : queues) {
        list.append(QVariantMap {{Key::Id, entry.id}, {Key::Number, entry.number}, {Key::Available, entry.available},
            {Key::LogOffAllowed, entry.logOffAllowed}});
    }
    return {{Key::StateNames, stateNames}, {Key::State, state}, {Key::UnavailableCode, unavailableCode},
        {Key::UnavailableCodes, codes}, {Key::CodesRequired, codesRequired}, {Key::DefaultReason, defaultReason},
        {Key::BasicAgent, basicAgent}, {Key::Queues, list}};
}

// Null for an unknown id. The pointer leads into this agent's own list, so it is good only as long
// as the agent and its queues stay unchanged.
const CallCentreDomain::Queue* CallCentreDomain::Agent::queue(const QString& id) const
{
    for (const Queue& entry : queues) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

CallCentreDomain::CallCentreDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> CallCentreDomain::kinds() const
{
    return {Request::FetchCallCentreAgent, Request::FetchCallCentreQueueName, Request::PublishCallCentreAgent};
}

// Everything is read into a local agent and stored at the end, so a failed check leaves no
// half-read agent behind. An account without the section succeeds and is simply not an agent.
bool CallCentreDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    if (!account.contains(Section))
        return true;
    const QJsonObject section = account.value(Section).toObject();
    Agent agent;
    agent.stateNames = defaultStateNames();
    if (section.contains(QLatin1String(Key::StateNames))) {
        const QJsonArray names = section.value(QLatin1String(Key::StateNames)).toArray();
        // The names are all or none: leaving the member out keeps the defaults, but a given list
        // must name all five states, or some state numbers would have no name.
        if (names.size() != StateCount)
            return fail(error, user, "stateNames needs a name for each of the states 0 to 4");
        for (int state = 0; state < StateCount; ++state)
            agent.stateNames[state] = names.at(state).toString();
    }
    agent.state = section.value(QLatin1String(Key::State)).toInt(0);
    // The state serves as an index into stateNames, so a number outside 0 to 4 would point past
    // the list.
    if (agent.state < 0 || agent.state >= StateCount)
        return fail(error, user, "state is not one of 0 to 4");
    agent.unavailableCode = section.value(QLatin1String(Key::UnavailableCode)).toString();
    const QJsonObject codes = section.value(QLatin1String(Key::UnavailableCodes)).toObject();
    for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
        agent.unavailableCodes.insert(it.key(), it.value().toString());
    agent.codesRequired = section.value(QLatin1String(Key::CodesRequired)).toBool();
    agent.defaultReason = section.value(QLatin1String(Key::DefaultReason)).toString();
    agent.basicAgent = section.value(QLatin1String(Key::BasicAgent)).toBool();
    QSet<QString> ids;
    for (const QJsonValue& value : section.value(QLatin1String(Key::Queues)).toArray()) {
        const QJsonObject object = value.toObject();
        Queue entry;
        entry.id = object.value(QLatin1String(Key::Id)).toString();
        // Ids must be present and unique because both queue lookups take the first queue with a
        // matching id.
        if (entry.id.isEmpty() || ids.contains(entry.id))
            return fail(error, user, "a queue without an id of its own");
        ids.insert(entry.id);
        entry.name = object.value(QLatin1String(Key::Name)).toString();
        entry.number = object.value(QLatin1String(Key::Number)).toString();
        entry.available = object.value(QLatin1String(Key::Available)).toBool();
        // Leaving a queue is allowed unless the fixture forbids it, whereas availability defaults
        // to false.
        entry.logOffAllowed = object.value(QLatin1String(Key::LogOffAllowed)).toBool(true);
        agent.queues.append(entry);
    }
    m_Users.insert(user, agent);
    return true;
}

Domain::Answer CallCentreDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("not a call-centre agent"))};
    switch (request.kind) {
    case Request::FetchCallCentreAgent:
        return {found->toMap(), RequestError()};
    case Request::FetchCallCentreQueueName: {
        const Queue* entry = found->queue(request.payload.value(Key::Id).toString());
        if (!entry)
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such queue"))};
        return {entry->name, RequestError()};
    }
    case Request::PublishCallCentreAgent:
        // Passes the stored agent by reference, so an accepted change lands directly in m_Users.
        return publish(*found, request.payload);
    default:
        return Domain::handle(user, request);
    }
}

// Applies an optional state change and any number of queue changes as one step. If the state is
// fine but the second queue is refused, neither the state nor the first queue changes. The method
// is const because it writes to the agent it is handed and not to the domain's members.
Domain::Answer CallCentreDomain::publish(Agent& agent, const QVariantMap& payload) const
{
    Agent changed = agent;
    const QString status = payload.value(Key::Status).toString();
    // An empty or absent status asks for queue changes only, which is how a basic agent can still
    // use this request.
    if (!status.isEmpty()) {
        if (changed.basicAgent)
            return {QVariant(), refused("a basic agent has no ACD state")};
        // The match is exact, and the position found is the new state number: with the default
        // names "Unavailable" gives 2, while "unavailable" is refused.
        const int state = changed.stateNames.indexOf(status);
        if (state < 0)
            return {QVariant(), refused("no such ACD state")};
        const QString reason = payload.value(Key::Reason).toString();
        changed.state = state;
        // The old code is dropped on every state change, so it cannot linger after the agent
        // becomes available. A reason sent with any state other than unavailable is ignored.
        changed.unavailableCode.clear();
        if (state == Key::AcdUnavailable) {
            // An empty reason passes unless codes are required, and a given one must be among the
            // agent's codes even when they are optional.
            if (reason.isEmpty() && changed.codesRequired)
                return {QVariant(), refused("an unavailable code is required")};
            if (!reason.isEmpty() && !changed.unavailableCodes.contains(reason))
                return {QVariant(), refused("no such unavailable code")};
            changed.unavailableCode = reason;
        }
    }
    // Queues that the payload leaves out keep their availability. If one is listed twice, the
    // later entry is checked against the result of the earlier one and wins.
    for (const QVariant& item : payload.value(Key::Queues).toList()) {
        const QVariantMap choice = item.toMap();
        const QString id = choice.value(Key::Id).toString();
        auto entry = std::find_if(
            changed.queues.begin(), changed.queues.end(), [&id](const Queue& queue) { return queue.id == id; });
        if (entry == changed.queues.end())
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such queue"))};
        const bool available = choice.value(Key::Available).toBool();
        // Only the step from available to not available needs permission. Joining is open, and
        // repeating "not available" for a queue already left passes as no change.
        if (entry->available && !available && !entry->logOffAllowed)
            return {QVariant(), refused("leaving this queue is not allowed")};
        entry->available = available;
    }
    // The single point where the stored agent changes, reached only after every check has passed.
    // The answer then shows the agent in the same form as a fetch.
    agent = changed;
    return {agent.toMap(), RequestError()};
}

void CallCentreDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.callCentreAgent = isAgent(user);
}

} // namespace Sim
} // namespace Vorn
