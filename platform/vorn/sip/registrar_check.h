#pragma once

#include "vorn/backend/request.h"
#include "vorn/sip/login_address.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QSslSocket;

namespace Vorn::Sip {

// What a sign-in finds out before it registers, so that each failure reads as what it is: the
// registrar's name must resolve (NetworkUnreachable otherwise), and over TLS its certificate must
// verify for that name against the authorities Qt trusts (CertificateNotTrusted) - the SIP stack
// reports both only as a transport error. Anything else on the way (a refused or silent port) is
// ServerConnectionFailed. Reports once, from the event loop. Once passed, it tells the registrar's
// addresses and the address of this computer the registrar is reached from.
class RegistrarCheck : public QObject
{
    Q_OBJECT
public:
    RegistrarCheck(const LoginAddress& registrar, QObject* parent);
    void start();
    QList<QHostAddress> addresses() const { return m_Addresses; }
    // Null when no route leads there.
    QHostAddress localAddress() const;

signals:
    void passed();
    void failed(Vorn::Backend::RequestError::Code code);

private:
    void onLookedUp(const QList<QHostAddress>& addresses);
    void checkCertificate();
    void finish(Vorn::Backend::RequestError::Code code);

    const LoginAddress m_Registrar;
    QList<QHostAddress> m_Addresses;
    QPointer<QSslSocket> m_Socket;
    bool m_CertificateRefused = false;
    bool m_Finished = false;
};

} // namespace Vorn::Sip
