#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Contacts {
class IContact;
}
namespace Data {

// Someone taking part in a communication session: in its chat room, in its conference call or in
// its desktop share (state bits), with the room affiliation and the call role the service gives.
// The participants model owns it and keeps it current.
class CommsSessionParticipant : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName NOTIFY nameChanged)
    Q_PROPERTY(QString address READ getAddress CONSTANT)
    Q_PROPERTY(QString jid READ getAddress CONSTANT)
    Q_PROPERTY(QObject* contact READ contactObject NOTIFY contactChanged)
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)
    Q_PROPERTY(int chatAffiliation READ getChatAffiliation NOTIFY chatAffiliationChanged)
    Q_PROPERTY(int callParticipantRole READ getCallParticipantRole NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY participantMuteChanged)
    Q_PROPERTY(bool activeTalker READ isActiveTalker NOTIFY activeTalkerChanged)
    Q_PROPERTY(bool isMe READ isSelf CONSTANT)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY chatAffiliationChanged)
    Q_PROPERTY(bool isModerator READ isModerator NOTIFY chatAffiliationChanged)

public:
    // Where the participant is (bits).
    enum State {
        None = 0,
        Chat = 1,
        Call = 2,
        Webcollab = 4,
    };
    Q_ENUM(State)

    // The room affiliation; compared as numbers (5 moderator, 6 owner).
    enum ChatAffiliation {
        NoAffiliation = 0,
        GuestPending = 1, // a guest waiting to be let in
        Pending = 2, // invited, not yet in the chat
        Guest = 3,
        Member = 4,
        Admin = 5,
        Owner = 6,
    };
    Q_ENUM(ChatAffiliation)

    enum CallParticipantRole {
        RoleNone = 0,
        RolePending = 1,
        RoleParticipant = 2,
        RoleModerator = 3,
    };
    Q_ENUM(CallParticipantRole)

    // The participant's call (bits): bit 2 is muted.
    enum ParticipantCallState {
        CallNone = 0,
        CallConnected = 1,
        CallMuted = 2,
    };
    Q_ENUM(ParticipantCallState)

    enum ParticipantLeaveReason {
        LeaveNormal = 0,
        LeaveKicked = 1,
        LeaveBanned = 2,
    };
    Q_ENUM(ParticipantLeaveReason)

    CommsSessionParticipant(int id, const QString& address, bool self, QObject* parent);

    int getId() const { return m_Id; }
    // The participant's IM address or number.
    QString getAddress() const { return m_Address; }
    // The name to show: the contact's, else the name the service gives, else the address.
    QString getName() const;
    Vorn::Contacts::IContact* getContact() const;
    // The occupant's address in the room: how kicks and moderator rights name it.
    QString getChatUserId() const;
    int getState() const { return m_State; }
    ChatAffiliation getChatAffiliation() const { return m_Affiliation; }
    CallParticipantRole getCallParticipantRole() const { return m_Role; }
    int getParticipantCallState() const;
    bool isMuted() const { return m_Muted; }
    bool isActiveTalker() const { return m_Talker; }
    bool isSelf() const { return m_Self; }
    bool isGuest() const { return m_Affiliation == Guest || m_Affiliation == GuestPending; }
    bool isModerator() const { return m_Affiliation >= Admin; }
    ParticipantLeaveReason getParticipantLeaveReason() const { return m_LeaveReason; }
    void setParticipantLeaveReason(int reason);

    // Set by the participants model as the service reports.
    void setName(const QString& name);
    void setContact(Vorn::Contacts::IContact* contact);
    void setState(int state);
    void setChatAffiliation(ChatAffiliation affiliation);
    void setCallParticipantRole(CallParticipantRole role);
    void setMuted(bool muted);
    void setActiveTalker(bool talker);
    void setChatUserId(const QString& userId) { m_ChatUserId = userId; }

signals:
    void nameChanged();
    void contactChanged();
    void stateChanged();
    void chatAffiliationChanged(int affiliation);
    void participantMuteChanged();
    void activeTalkerChanged();
    // A mute or unmute was asked of the service; participantMuteChanged or participantError follows.
    void muteTriggered();
    void participantError();
    // The participant left the call.
    void participantCallClosed();

private:
    QObject* contactObject() const;

    int m_Id;
    QString m_Address;
    QString m_Name;
    QString m_ChatUserId;
    QPointer<Vorn::Contacts::IContact> m_Contact;
    bool m_Self;
    int m_State = None;
    ChatAffiliation m_Affiliation = NoAffiliation;
    CallParticipantRole m_Role = RoleNone;
    bool m_Muted = false;
    bool m_Talker = false;
    ParticipantLeaveReason m_LeaveReason = LeaveNormal;
};

} // namespace Data
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Data::CommsSessionParticipant::ChatAffiliation)
Q_DECLARE_METATYPE(Vorn::Data::CommsSessionParticipant::ParticipantLeaveReason)
