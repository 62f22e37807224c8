#pragma once

#include "vorn/ivq/ivq_error_info.h"

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}

namespace Ivq {

// The session's view of the user's service-interface password: when it expires and changing it.
// updateCredentialsStatus() asks the service; its answer, and every later report of the service,
// comes as credentialsDaysLeft() (nothing when the password does not expire). changePassword()
// sends both passwords beside the request, never in it, and answers with passwordChangeResult().
class IvqCredentialsControl : public QObject
{
    Q_OBJECT
public:
    IvqCredentialsControl(Requests::RequestChannel* requests, QObject* parent);

    // Each sign-in: the service's reports arrive on this connection.
    void attach(Vorn::Backend::Connection* connection);
    void updateCredentialsStatus();

public slots:
    void changePassword(const QString& oldPassword, const QString& newPassword);

signals:
    void credentialsDaysLeft(int days);
    void passwordChangeResult(bool succeeded, const Vorn::Ivq::IvqErrorInfo& error);

private:
    QPointer<Requests::RequestChannel> m_Requests;
};

} // namespace Ivq
} // namespace Vorn
