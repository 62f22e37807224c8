#include "vorn/controllers/tqa_location.h"

#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

TqaLocation::TqaLocation(const QVariantMap& record, Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Id(record.value(QStringLiteral("id")).toInt())
    , m_Requests(requests)
    , m_Description(record.value(QStringLiteral("description")).toString())
    , m_PhoneNumber(record.value(QStringLiteral("phoneNumber")).toString())
    , m_Active(record.value(QStringLiteral("active")).toBool())
{
}

void TqaLocation::setActive(bool active)
{
    const auto onError = [this](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "Anywhere location " << m_Id << " not changed: " << int(error.code);
        emit changeFailed(error);
    };
    if (!m_Requests) {
        onError(Backend::RequestError(Backend::RequestError::Unavailable));
        return;
    }
    m_Requests->send(Backend::Request::SetAnywhereLocationActive,
        {{QStringLiteral("id"), m_Id}, {QStringLiteral("active"), active}}, this, nullptr, onError);
}

void TqaLocation::update(const QVariantMap& record)
{
    const QString description = record.value(QStringLiteral("description")).toString();
    const QString phoneNumber = record.value(QStringLiteral("phoneNumber")).toString();
    const bool active = record.value(QStringLiteral("active")).toBool();
    if (description == m_Description && phoneNumber == m_PhoneNumber && active == m_Active)
        return;
    m_Description = description;
    m_PhoneNumber = phoneNumber;
    m_Active = active;
    emit locationChanged();
}

} // namespace Controllers
} // namespace Vorn
