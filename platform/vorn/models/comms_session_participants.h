#pragma once

#include "vorn/backend/occupant_record.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/roles.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Models {

// The participants of one communication session: the occupants of its chat room, the parties of
// its conference call, or the other party of a one-to-one session, and the user. One row per person:
// an occupant and a call party with the same contact share a row. Rows come and go as the service
// reports; the notices (participantAdded, participantRemoved, ...) tell the chat page.
class CommsSessionParticipants : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QObject* ownParticipant READ ownParticipantObject NOTIFY ownParticipantChanged)
    Q_PROPERTY(QObject* floorHolderContact READ floorHolderContact NOTIFY floorHolderContactChanged)
    Q_PROPERTY(QObject* meetMeIvqActionsHandler READ meetMeHandlerObject NOTIFY ivqActionsHandlerChanged)

public:
    // The participant and its contact at the numbers the selection and the contact sort read; rows
    // are ParticipantItem rows of ItemKindRole.
    enum Roles {
        ParticipantRole = Vorn::Models::ParticipantObjectRole,
        ContactRole = Vorn::Models::ContactObjectRole,
        ChatAffiliationRole = Qt::UserRole + 1,
        CallParticipantRoleRole,
        IdRole,
        NameRole,
        StateRole,
        MutedRole,
        ActiveTalkerRole,
        IsMeRole,
        AddressRole,
    };
    Q_ENUM(Roles)

    // ownAddresses: the user's IM address and numbers; the participant with one of them is the user.
    CommsSessionParticipants(Vorn::Contacts::Contacts* contacts, const QStringList& ownAddresses, QObject* parent);
    ~CommsSessionParticipants() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The room's occupants as the service reports them (all of them, the user included).
    void setRoomOccupants(const QList<Vorn::Backend::OccupantRecord>& occupants);
    // The conference's parties (without the user) and whether the user is in the call.
    void setCallParties(const QStringList& parties, bool ownInCall);
    // Who is in the desktop share (without the user) and whether the user is in it.
    void setShareParties(const QStringList& parties, bool ownInShare);
    // The other party of a one-to-one chat (no notices).
    void setChatParty(const QString& address);
    void setParticipantMuted(const QString& address, bool muted);
    // Why the occupant at address is about to leave the room (a ParticipantLeaveReason); the reason
    // goes with the notice of its leaving and is forgotten when it is in the room again.
    void setLeaveReason(const QString& address, int reason);

    Q_INVOKABLE QList<QObject*> getParticipants(const QList<int>& ids) const;
    QList<Vorn::Data::CommsSessionParticipant*> participants() const { return m_Rows; }
    QList<Vorn::Data::CommsSessionParticipant*> getParticipantsExcludeSelf() const;
    Vorn::Data::CommsSessionParticipant* getParticipant(int id) const;
    Vorn::Data::CommsSessionParticipant* getParticipantByAddress(const QString& address) const;
    Vorn::Data::CommsSessionParticipant* getOwnParticipant() const;
    // Whose desktop share the user watches: the contact of the participant who presents, else the
    // user's contact of the presenter's address, else one named as the share names the presenter;
    // none while nobody presents.
    QObject* floorHolderContact() const;
    // The presenter's address and name as the share reports them; empty while nobody presents.
    void setFloorHolder(const QString& address, const QString& name = QString());

    Vorn::MyRoom::MeetMeIvqActionsHandler* getMeetMeIvqActionsHandler() const { return m_Handler; }
    // The conference owner's controls; the model reports their errors with errorReceived.
    void setMeetMeIvqActionsHandler(Vorn::MyRoom::MeetMeIvqActionsHandler* handler);

signals:
    void countChanged();
    void ownParticipantChanged();
    void floorHolderContactChanged();
    // Notices: who is in the chat at first (initialList) or who joined it later.
    void participantAdded(const QStringList& names, bool initialList);
    // A guest (its address and name) waits to be let into the room; guestRequestEnded when it no
    // longer waits (let in, turned away or gone).
    void participantGuestPending(const QString& id, const QString& name);
    void guestRequestEnded(const QString& id);
    void participantRemoved(const QString& name, const Vorn::Data::CommsSessionParticipant::ChatAffiliation affiliation,
        const Vorn::Data::CommsSessionParticipant::ParticipantLeaveReason reason);
    void guestParticipantAccepted(const QString& name);
    void participantNameChanged(QString contactId, QString newName);
    void errorReceived(Vorn::MyRoom::MeetMeErrorType error);
    void ivqActionsHandlerChanged(Vorn::MyRoom::MeetMeIvqActionsHandler* handler);

private:
    Vorn::Data::CommsSessionParticipant* find(const QString& address) const;
    Vorn::Data::CommsSessionParticipant* findOrAdd(const QString& address, bool* added);
    // Takes the bit away from every participant not in present; a participant left with nothing
    // leaves the model.
    void dropBit(int bit, const QSet<Vorn::Data::CommsSessionParticipant*>& present, bool notices);
    // Gives the state bit to the parties (and the user when ownIn), adding rows for newcomers, and
    // takes it from everyone else.
    void applyParties(int bit, const QStringList& parties, bool ownIn);
    void applyOccupants(const QList<Vorn::Backend::OccupantRecord>& occupants, bool notices);
    void removeRow(int row);
    void rowChanged(Vorn::Data::CommsSessionParticipant* participant);
    bool isOwnAddress(const QString& address) const;
    QObject* ownParticipantObject() const { return getOwnParticipant(); }
    QObject* meetMeHandlerObject() const;

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QStringList m_OwnAddresses;
    QList<Vorn::Data::CommsSessionParticipant*> m_Rows;
    QPointer<Vorn::MyRoom::MeetMeIvqActionsHandler> m_Handler;
    QMetaObject::Connection m_HandlerErrors;
    QString m_FloorHolder;
    QString m_FloorHolderName;
    // The presenter's contact when no participant's names the presenter (a temporary one is the model's).
    QPointer<Vorn::Contacts::IContact> m_Presenter;
    int m_NextId = 1;
    bool m_OccupantsKnown = false;
};

} // namespace Models
} // namespace Vorn
