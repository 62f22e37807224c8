#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace MyRoom {

class GuestHandler;

// The user's own My Room in a session: whether it is ready, joining it, and its guest join link,
// which the service makes (copyInvitation) and makes anew (resetInvitation). The guest handler,
// when the room admits guests, announces each step of the link.
class Controller : public QObject
{
    Q_OBJECT
public:
    // guests may be null: the room admits no guests.
    Controller(Requests::RequestChannel* requests, const QString& roomJid, GuestHandler* guests, QObject* parent);

    QString roomJid() const { return m_RoomJid; }
    bool isReady() const { return m_Ready; }
    // Whether the chat address is the user's own room.
    bool isMyRoomChat(const QString& jid) const;
    // The room can be used from now on: myRoomReady() follows once, and the guest entries are
    // enabled when the room admits guests.
    void setReady();

public slots:
    // Asks for the guest link; the guest handler reports it (invitationGenerated) and it is put on
    // the clipboard. Nothing without guests.
    void copyInvitation();
    // Asks for a new guest link; the old one admits nobody once the service answers.
    void resetInvitation();
    // Joins the user's own room (the argument is unused: it names no other room).
    void startMyRoom(const QString& unused = QString());
    // The user saved the preferences; the application connects it for every session.
    void preferencesChanged();

signals:
    void myRoomReady();
    // The service refused a join or a guest link (for the log; nothing is shown).
    void requestFailed(const QString& reason);

private:
    void askInvitation(bool reset);

    QPointer<Requests::RequestChannel> m_Requests;
    QString m_RoomJid;
    QPointer<GuestHandler> m_Guests;
    bool m_Ready = false;
};

} // namespace MyRoom
} // namespace Vorn
