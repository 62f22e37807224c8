#include "vorn/controllers/ivq_service_object.h"

#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Vorn {
namespace Controllers {

IvqServiceObject::IvqServiceObject(SupplementaryService::Id id, Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Requests(requests)
{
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
    if (!m_Requests) {
        QTimer::singleShot(0, this, [this] { onFailed(Backend::RequestError(Backend::RequestError::Unavailable)); });
        return;
    }
    m_Requests->send(
        Backend::Request::FetchCallService, {{QStringLiteral("id"), int(m_Id)}}, this,
        [this](const QVariant& result) { apply(result.toMap()); },
        [this](const Backend::RequestError& error) { onFailed(error); });
}

void IvqServiceObject::push()
{
    if (!m_Requests) {
        QTimer::singleShot(0, this, [this] { onFailed(Backend::RequestError(Backend::RequestError::Unavailable)); });
        return;
    }
    // The change comes back as the server's report (apply), like one made elsewhere.
    m_Requests->send(Backend::Request::ChangeCallService,
        {{QStringLiteral("id"), int(m_Id)}, {QStringLiteral("state"), m_State},
            {QStringLiteral("attributes"), m_Attributes}},
        this, nullptr, [this](const Backend::RequestError& error) { onFailed(error); });
}

void IvqServiceObject::apply(const QVariantMap& service)
{
    m_ServerState = service.value(QStringLiteral("state")).toInt();
    m_ServerAttributes = service.value(QStringLiteral("attributes")).toMap();
    m_State = m_ServerState;
    m_Attributes = m_ServerAttributes;
    m_Fetched = true;
    emit ready();
}

void IvqServiceObject::onFailed(const Backend::RequestError& error)
{
    ZU_LOG_WARNING << "Call service " << int(m_Id) << " request failed: " << int(error.code);
    m_State = m_ServerState;
    m_Attributes = m_ServerAttributes;
    emit failed(error);
    emit ready();
}

} // namespace Controllers
} // namespace Vorn
