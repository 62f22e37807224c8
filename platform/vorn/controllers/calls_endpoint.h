#pragma once

#include "vorn/backend/call_record.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace MediaEngine {
class CallControllerBase;
}
namespace Backend {
class Connection;
}

namespace Controllers {

class CommsSessionController;
class CommunicationSession;

// The client side of the service's calls: it applies what the service reports of the user's calls
// to the controller's communication sessions. A call the session does not know yet (placed by the
// user, ringing in) gets a new session with a call, which joins the media engine's calls; a change
// reaches that call; a call that ends leaves its session, and a session left with nothing goes.
// A consultation call and the call it consults for are associated both ways. A new call the user
// placed while another is up is put to the user through the media engine (confirmCall): refused,
// it is hung up. A service whose calls have no sound device is told to the media engine once a
// session. Attached to each signed-in connection; the sign-in result brings the calls up to date
// after a reconnection.
class CallsEndpoint : public QObject
{
    Q_OBJECT
public:
    CallsEndpoint(CommsSessionController* controller, Contacts::Contacts* contacts, QObject* parent);

    void setCallController(Vorn::MediaEngine::CallControllerBase* media);
    void attach(Vorn::Backend::Connection* connection);
    // The calls of the moment: others the session still shows have ended meanwhile.
    void load(const QList<Vorn::Backend::CallRecord>& calls);

    void apply(const Vorn::Backend::CallRecord& call);
    void end(int sessionId);
    void transferred(int sessionId);
    // A call the user placed was not taken (code: busy, declined, no answer); its end follows.
    void failed(int sessionId, int code);
    void conferenceJoinFailed(int sessionId, int code, const QString& party);
    // A picture of a call whose pictures the service makes, for the call's windows.
    void showVideoFrame(int sessionId, bool preview, const QImage& frame);

private:
    CommunicationSession* find(int sessionId) const;
    CommunicationSession* create(const Vorn::Backend::CallRecord& call);
    // The stored contact of the call's party, or a temporary one owned by owner.
    Contacts::IContact* partyOf(const Vorn::Backend::CallRecord& call, QObject* owner) const;
    void associate(CommunicationSession* session, int firstSessionId);

    QPointer<CommsSessionController> m_Controller;
    QPointer<Contacts::Contacts> m_Contacts;
    QPointer<Vorn::MediaEngine::CallControllerBase> m_Media;
    bool m_AudioDevicesTold = false; // the service said its calls have no sound device
};

} // namespace Controllers
} // namespace Vorn
