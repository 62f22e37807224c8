#pragma once

#include "vorn/webcollab/dxv_errors.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Controllers {

// The second share back end of a group session (a room or a conference): who may present, and the
// user's own share. Its values are the service's (apply(), see Sim::ShareDomain); what the user
// does only asks the service. isActive holds while a request of the user's is unanswered, so the
// controls do not ask twice. A refused start reports dxvError.
class DxvHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSessionOwner READ isSessionOwner NOTIFY changed)
    Q_PROPERTY(bool isRoomOwner READ isRoomOwner NOTIFY changed)
    Q_PROPERTY(bool isParticipantShareAvailable READ isParticipantShareAvailable NOTIFY changed)
    Q_PROPERTY(
        bool isParticipantShareEnabled READ isParticipantShareEnabled WRITE setParticipantShareEnabled NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    // sessionId: the communication's id at the service.
    DxvHandler(Requests::RequestChannel* requests, int sessionId, QObject* parent);

    bool isSessionOwner() const { return m_SessionOwner; }
    bool isRoomOwner() const { return m_RoomOwner; }
    bool isParticipantShareAvailable() const { return m_ParticipantShareAvailable; }
    bool isParticipantShareEnabled() const { return m_ParticipantShareEnabled; }
    bool isActive() const { return m_Pending > 0; }

    // Only the room's owner may let participants present; asks the service.
    void setParticipantShareEnabled(bool enabled);

    // What the service reports: "sessionOwner", "roomOwner", "participantShareAvailable",
    // "participantShareEnabled" (bool); absent keys keep their value.
    void apply(const QVariantMap& share);

public slots:
    // The user's desktop becomes the share.
    void startShare();
    // The user asks the presenter for the floor.
    void requestSharePass();

signals:
    void changed();
    void isActiveChanged();
    void dxvError(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type);

private:
    void ask(int kind, const QVariantMap& payload, bool reportFailure);

    QPointer<Requests::RequestChannel> m_Requests;
    int m_SessionId;
    bool m_SessionOwner = false;
    bool m_RoomOwner = false;
    bool m_ParticipantShareAvailable = false;
    bool m_ParticipantShareEnabled = false;
    int m_Pending = 0;
};

} // namespace Controllers
} // namespace Vorn
