#pragma once

#include <QObject>

namespace Vorn {
namespace MyRoom {

// The guest invitations of the user's My Room: announces when an invitation is being prepared,
// when it is ready, when it is reset, and whether the guest feature is on. One per session that
// offers guest access, a child of the session.
class GuestHandler : public QObject
{
    Q_OBJECT
public:
    explicit GuestHandler(QObject* parent = nullptr);

signals:
    // An invitation for the room is being asked of the service.
    void requestingInvitationData(const QString& room);
    // The service answered with the invitation text for the room.
    void invitationGenerated(const QString& room, const QString& invitation);
    // The room's invitation is made again; the old one no longer admits guests.
    void resettingInvitation(const QString& room);
    // Whether guests can be invited at all.
    void enableFeatureActions(bool enabled);
};

} // namespace MyRoom
} // namespace Vorn
