#pragma once

#include "vorn/utils/credentials/user_credentials.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}

namespace Webcollab {

class SessionShare;

// The client side of the service's desktop shares (Sim::ShareDomain), one per signed-in session
// (SessionManagerBase::webcollabController()). A share goes to the communication of its "session"
// id, else to the one whose party is its "room"; a share offered outside any (an invitation) gets a
// new incoming communication with the inviter as its party, announced ready. The communication gets
// its SessionShare (and, for the second back end, its Controllers::DxvHandler) with the first
// report and keeps them; its sharing bit follows the share. A communication left with nothing else
// when its share ends goes.
//
// It also keeps the background colour the sharing views paint behind a share.
class WebcollabController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)

public:
    WebcollabController(Controllers::CommsSessionController* sessions, Contacts::Contacts* contacts,
        Requests::RequestChannel* requests, QObject* parent);

    void attach(Vorn::Backend::Connection* connection);

    QColor backgroundColor() const { return m_Background; }
    void setBackgroundColor(const QColor& colour);

    // The web collaboration account the user entered (its password only in memory, for this
    // session). The service's shares here ask for no sign-in, so nothing sends it yet.
    Vorn::Utils::Credentials::CredentialsData credentials() const { return m_Credentials; }

    // What the service reports (see the class comment).
    void apply(const QVariantMap& share);
    void showFrame(int session, const QImage& frame);
    void userJoined(int session, const QString& name, bool joined);

public slots:
    // The user changed credentials; only web collaboration's are taken.
    void setCredentials(const Vorn::Utils::Credentials::UserCredentials& newCredentials,
        const Vorn::Utils::Credentials::CredentialsData& oldCredentials, Vorn::Utils::Credentials::Type type);

signals:
    void backgroundColorChanged();

private:
    Controllers::CommunicationSession* find(const QVariantMap& share) const;
    Controllers::CommunicationSession* create(const QVariantMap& share);
    SessionShare* shareOf(int sessionId) const;
    void equip(Controllers::CommunicationSession* session, const QVariantMap& share);

    QPointer<Controllers::CommsSessionController> m_Sessions;
    QPointer<Contacts::Contacts> m_Contacts;
    QPointer<Requests::RequestChannel> m_Requests;
    QColor m_Background = Qt::black;
    Vorn::Utils::Credentials::CredentialsData m_Credentials;
};

} // namespace Webcollab
} // namespace Vorn
