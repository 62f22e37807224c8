#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QAction;

namespace Utils {
class ExternalServiceVerification;
}
namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

// The user's emergency address: the session's verification of it, started at sign-in when the
// configuration asks, or from the Update Emergency Address action; without a verification the action
// opens the configured web page. A verification that fails signs the user out, unless the user
// started it.
class EmergencyAddress : public QObject
{
    Q_OBJECT

public:
    explicit EmergencyAddress(QAction* signOut, QObject* parent = nullptr);

    // The configured page, when it is a web address with a host; else empty.
    static QUrl page(const Vorn::Configuration::Config* configuration);

    // A session's verification; startNow runs it at once, as the sign-in's check.
    void watch(Utils::ExternalServiceVerification* verification, bool startNow);
    // The user asked: the verification updates the address, else the page opens in the browser.
    void update(Utils::ExternalServiceVerification* verification, const Vorn::Configuration::Config* configuration);
    void verificationFailed();

private:
    QPointer<QAction> m_SignOut;
    bool m_StartedByUser = false;
};
