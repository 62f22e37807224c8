#include "vorn/ivq/ivq_credentials_control.h"

#include "vorn/sessions/request_channel.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/credentials_domain.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Ivq {

IvqCredentialsControl::IvqCredentialsControl(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
    qRegisterMetaType<Vorn::Ivq::IvqErrorInfo>();
}

void IvqCredentialsControl::attach(Sim::Connection* connection)
{
    ZU_CONNECT(connection, &Sim::Connection::credentialsDaysLeft, this, &IvqCredentialsControl::credentialsDaysLeft);
}

void IvqCredentialsControl::updateCredentialsStatus()
{
    if (!m_Requests)
        return;
    m_Requests->send(
        Sim::Request::FetchCredentialsStatus, {}, this,
        [this](const QVariant& days) {
            if (days.isValid())
                emit credentialsDaysLeft(days.toInt());
        },
        [](const Sim::RequestError& error) { ZU_LOG_WARNING << "Password expiry not read: " << int(error.code); });
}

void IvqCredentialsControl::changePassword(const QString& oldPassword, const QString& newPassword)
{
    const auto onError = [this](const Sim::RequestError& error) {
        ZU_LOG_WARNING << "Password not changed: " << int(error.code);
        emit passwordChangeResult(false, IvqErrorInfo(int(error.code), error.text));
    };
    if (!m_Requests) {
        onError(Sim::RequestError(Sim::RequestError::Unavailable, tr("Not connected")));
        return;
    }
    m_Requests->sendWithSecret(
        Sim::Request::ChangePassword, {}, Sim::CredentialsDomain::secretOf(oldPassword, newPassword), this,
        [this](const QVariant&) {
            ZU_LOG_INFO << "Password changed";
            emit passwordChangeResult(true, IvqErrorInfo());
        },
        onError);
}

} // namespace Ivq
} // namespace Vorn
