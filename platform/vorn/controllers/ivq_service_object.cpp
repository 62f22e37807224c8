/*
 * Holds two copies of a service's state and attributes: a working copy that the setters edit and
 * push() sends, and the server's copy to fall back on. Answers and reports go through apply(),
 * which overwrites both; a refusal goes through onFailed(), which copies the server's over the
 * working one. Both end in ready(). Two counters of unanswered requests give the activity.
 */
#include "vorn/controllers/ivq_service_object.h"

#include "vorn/controllers/call_settings_request.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

IvqServiceObject::IvqServiceObject(SupplementaryService::Id id, Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Requests(requests)
{
}

QString IvqServiceObject::getName() const
{
    return SupplementaryService::name(m_Id);
}

int IvqServiceObject::getActivity() const
{
    // A push outranks a fetch: with one of each unanswered the activity is Pushing, and it becomes
    // Fetching if the push is answered first.
    if (m_PendingPushes > 0)
        return Pushing;
    return m_PendingFetches > 0 ? Fetching : Idle;
}

void IvqServiceObject::setState(int state)
{
    m_State = state;
}

void IvqServiceObject::setAttribute(const QString& name, const QString& value)
{
    m_Attributes.insert(name, value);
}

void IvqServiceObject::fetch()
{
    countPending(m_PendingFetches, 1);
    sendCallSettingsRequest(
        m_Requests, Backend::Request::FetchCallService, {{QStringLiteral("id"), int(m_Id)}}, this,
        [this](const QVariant& result) {
            // Counted down before apply(), so that slots of ready() already see the new activity.
            countPending(m_PendingFetches, -1);
            apply(result.toMap());
        },
        [this](const Backend::RequestError& error) { onFailed(error, false); });
}

void IvqServiceObject::push()
{
    countPending(m_PendingPushes, 1);
    // The whole working copy is sent, including attributes that were not edited.
    sendCallSettingsRequest(
        m_Requests, Backend::Request::ChangeCallService,
        {{QStringLiteral("id"), int(m_Id)}, {QStringLiteral("state"), m_State},
            {QStringLiteral("attributes"), m_Attributes}},
        this,
        [this](const QVariant& result) {
            countPending(m_PendingPushes, -1);
            apply(result.toMap());
        },
        [this](const Backend::RequestError& error) { onFailed(error, true); });
}

void IvqServiceObject::apply(const QVariantMap& service)
{
    // A map without a state reads as 0, not as the initial -1.
    m_ServerState = service.value(QStringLiteral("state")).toInt();
    m_ServerAttributes = service.value(QStringLiteral("attributes")).toMap();
    m_State = m_ServerState;
    m_Attributes = m_ServerAttributes;
    setFetched(true);
    emit ready();
}

void IvqServiceObject::markNotFetched()
{
    setFetched(false);
}

void IvqServiceObject::onFailed(const Backend::RequestError& error, bool pushing)
{
    ZU_LOG_WARNING << "Call service " << int(m_Id) << " request failed: " << int(error.code);
    countPending(pushing ? m_PendingPushes : m_PendingFetches, -1);
    m_State = m_ServerState;
    m_Attributes = m_ServerAttributes;
    emit failed(error);
    if (pushing)
        emit updateError(error.text);
    else
        emit fetchError(error.text);
    emit ready();
}

void IvqServiceObject::setFetched(bool fetched)
{
    if (fetched == m_Fetched)
        return;
    m_Fetched = fetched;
    emit fetchedChanged();
}

void IvqServiceObject::countPending(int& pending, int delta)
{
    // The signal depends on the activity, not on the counter: a second fetch during the first
    // takes the counter from 1 to 2, but the activity stays Fetching and nothing is emitted.
    const int before = getActivity();
    pending = qMax(0, pending + delta);
    if (getActivity() != before)
        emit activityChanged();
}

} // namespace Controllers
} // namespace Vorn
