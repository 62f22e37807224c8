#pragma once

#include "vorn/backend/request.h"
#include "vorn/my_room/meet_me_error_type.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Data {
class CommsSessionParticipant;
}
namespace Requests {
class RequestChannel;
}
namespace MyRoom {

// The conference owner's controls of a session's audio conference: mute or unmute one participant
// or many, dismiss participants, lock the conference. Each is a request to the service; the
// participants model shows the outcome when the service reports it, and a refusal is reported with
// errorReceived (and the participant's participantError).
class MeetMeIvqActionsHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool conferenceLocked READ isConferenceLocked NOTIFY conferenceLockedChanged)
public:
    MeetMeIvqActionsHandler(Vorn::Requests::RequestChannel* requests, int session, QObject* parent);

    int session() const { return m_Session; }
    bool isConferenceLocked() const { return m_Locked; }
    // Follows the service's report of the lock.
    void setConferenceLocked(bool locked);

public slots:
    // Mutes the participant, or unmutes a muted one.
    void muteParticipant(Vorn::Data::CommsSessionParticipant* participant);
    // unmute false mutes them all, true unmutes them all.
    void setParticipantsMute(const QList<Vorn::Data::CommsSessionParticipant*>& participants, bool unmute);
    void dismiss(const QList<Vorn::Data::CommsSessionParticipant*>& participants);
    void lockConference(bool lock);

signals:
    void errorReceived(Vorn::MyRoom::MeetMeErrorType error);
    void conferenceLockedChanged();

private:
    void sendMute(Vorn::Data::CommsSessionParticipant* participant, bool muted);
    void send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, MeetMeErrorType error,
        const std::function<void(const QVariant&)>& answered, const std::function<void()>& refused = nullptr);

    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    int m_Session;
    bool m_Locked = false;
};

} // namespace MyRoom
} // namespace Vorn
