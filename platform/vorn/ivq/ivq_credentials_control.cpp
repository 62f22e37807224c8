/*
 * Sends the two password requests over the request channel and turns their answers into signals.
 * The days left reach credentialsDaysLeft() in two ways, from the answer to
 * updateCredentialsStatus() and from the connection given to attach(), and receivers cannot tell
 * them apart. Failures are handled differently: an unread expiry is only logged, while
 * changePassword() also reports through its signal.
 */
#include "vorn/ivq/ivq_credentials_control.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/request.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Ivq {

IvqCredentialsControl::IvqCredentialsControl(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
    qRegisterMetaType<Vorn::Ivq::IvqErrorInfo>();
}

void IvqCredentialsControl::attach(Backend::Connection* connection)
{
    ZU_CONNECT(
        connection, &Backend::Connection::credentialsDaysLeft, this, &IvqCredentialsControl::credentialsDaysLeft);
}

void IvqCredentialsControl::updateCredentialsStatus()
{
    if (!m_Requests)
        return;
    m_Requests->send(
        Backend::Request::FetchCredentialsStatus, {}, this,
        [this](const QVariant& days) {
            // Zero days is a valid value and is emitted; only an answer without a value is passed
            // over.
            if (days.isValid())
                emit credentialsDaysLeft(days.toInt());
        },
        [](const Backend::RequestError& error) { ZU_LOG_WARNING << "Password expiry not read: " << int(error.code); });
}

void IvqCredentialsControl::changePassword(const QString& oldPassword, const QString& newPassword)
{
    const auto onError = [this](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "Password not changed: " << int(error.code);
        emit passwordChangeResult(false, IvqErrorInfo(int(error.code), error.text));
    };
    if (!m_Requests) {
        // Without a channel the signal fires before changePassword() returns, so receivers must be
        // connected beforehand.
        onError(Backend::RequestError(Backend::RequestError::Unavailable, tr("Not connected")));
        return;
    }
    m_Requests->sendWithSecret(
        Backend::Request::ChangePassword, {}, Backend::Request::passwordChangeSecret(oldPassword, newPassword), this,
        [this](const QVariant&) {
            ZU_LOG_INFO << "Password changed";
            emit passwordChangeResult(true, IvqErrorInfo());
        },
        onError);
}

} // namespace Ivq
} // namespace Vorn
