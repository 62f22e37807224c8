/*
 * Folds separate reports about a session's chat, call and desktop share into one list of people.
 * Each report is a full list: findOrAdd finds or makes a row for everyone named, the activity's
 * bit is set in the state, and dropBit takes that bit from everyone else and removes a row whose
 * state has come to None. Chat reports go through applyOccupants, which compares old and new
 * states to send the notices; call and share reports go through applyParties, without notices. A
 * leave reason has to be set before the occupant list that lacks the person.
 */
#include "vorn/models/comms_session_participants.h"

#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/party_contact.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Models {

using Participant = Vorn::Data::CommsSessionParticipant;

namespace {

QString bare(const QString& address)
{
    // Cuts an address at its first slash: "room@host/nick" gives "room@host". One that starts with
    // a slash gives an empty string, which the constructor, applyParties and setChatParty skip.
    return address.section(QLatin1Char('/'), 0, 0).trimmed();
}

// How a participant is told apart: by the whole address, so that the room's addresses for its
// occupants (room/nick) are one person each, never all the room.
QString keyOf(const QString& address)
{
    return address.trimmed();
}

// Only a bare address may be one of the user's contacts: the room's address for an occupant says
// nothing of who it is.
bool maybeContact(const QString& address)
{
    return !address.trimmed().contains(QLatin1Char('/'));
}

// An affiliation the service reports, as a participant's; one it should not send counts as a member's.
Participant::ChatAffiliation affiliationOf(int reported)
{
    switch (reported) {
    case Participant::GuestPending:
    case Participant::Guest:
    case Participant::Member:
    case Participant::Admin:
    case Participant::Owner:
        return Participant::ChatAffiliation(reported);
    default:
        return Participant::Member;
    }
}

} // namespace

CommsSessionParticipants::CommsSessionParticipants(
    Vorn::Contacts::Contacts* contacts, const QStringList& ownAddresses, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    // Blank addresses are dropped and the order is kept: isOwnAddress tests against all of them,
    // but the first one stands for the user when a row has to be made for the user.
    for (const QString& address : ownAddresses) {
        if (!bare(address).isEmpty())
            m_OwnAddresses << bare(address);
    }
    // The presenter's row may come after the share names it, or go before.
    connect(this, &CommsSessionParticipants::countChanged, this, [this] {
        if (!m_FloorHolder.isEmpty())
            emit floorHolderContactChanged();
    });
}

CommsSessionParticipants::~CommsSessionParticipants() = default;

int CommsSessionParticipants::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant CommsSessionParticipants::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Rows.size())
        return QVariant();
    Participant* participant = m_Rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return participant->getName();
    case ParticipantRole:
        return QVariant::fromValue<QObject*>(participant);
    case ContactRole:
        return QVariant::fromValue<QObject*>(participant->getContact());
    case ChatAffiliationRole:
        return int(participant->getChatAffiliation());
    case CallParticipantRoleRole:
        return int(participant->getCallParticipantRole());
    case IdRole:
        return participant->getId();
    case StateRole:
        return participant->getState();
    case MutedRole:
        return participant->isMuted();
    case ActiveTalkerRole:
        return participant->isActiveTalker();
    case IsMeRole:
        return participant->isSelf();
    case AddressRole:
        return participant->getAddress();
    case Vorn::Models::ItemKindRole:
        return int(Vorn::Models::ParticipantItem);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CommsSessionParticipants::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {ParticipantRole, "participant"}, {ContactRole, "contact"},
        {ChatAffiliationRole, "chataffiliation"}, {CallParticipantRoleRole, "callparticipantrole"}, {IdRole, "id"},
        {NameRole, "name"}, {StateRole, "state"}, {MutedRole, "muted"}, {ActiveTalkerRole, "activeTalker"},
        {IsMeRole, "isMe"}, {AddressRole, "address"}, {Vorn::Models::ItemKindRole, "itemType"}};
}

bool CommsSessionParticipants::isOwnAddress(const QString& address) const
{
    return maybeContact(address) && m_OwnAddresses.contains(bare(address), Qt::CaseInsensitive);
}

Participant* CommsSessionParticipants::find(const QString& address) const
{
    const QString wanted = keyOf(address);
    Vorn::Contacts::IContact* contact
        = m_Contacts && maybeContact(wanted) ? m_Contacts->getContactByAddress(wanted) : nullptr;
    const bool own = isOwnAddress(wanted);
    // The first row that fits by address, by contact or by being the user wins, in row order.
    // Without a contact the contact test is skipped, as otherwise any participant without one
    // would match.
    for (Participant* participant : m_Rows) {
        if (participant->getAddress().compare(wanted, Qt::CaseInsensitive) == 0)
            return participant;
        // The same person by another address: in the room by IM address, in the call by number.
        if ((contact && participant->getContact() == contact) || (own && participant->isSelf()))
            return participant;
    }
    return nullptr;
}

Participant* CommsSessionParticipants::findOrAdd(const QString& address, bool* added)
{
    *added = false;
    if (Participant* participant = find(address))
        return participant;
    const QString key = keyOf(address);
    const bool own = isOwnAddress(key);
    // The id goes up with each new row and is not reused, so a person who left and comes back has
    // another one. The row keeps this first address even when a later report finds it by a
    // different one.
    auto* participant = new Participant(m_NextId++, key, own, this);
    if (m_Contacts && (own || maybeContact(key)))
        participant->setContact(own ? m_Contacts->getOwnContact() : m_Contacts->getContactByAddress(key));
    connect(participant, &Participant::stateChanged, this, [this, participant] { rowChanged(participant); });
    connect(participant, &Participant::chatAffiliationChanged, this, [this, participant] { rowChanged(participant); });
    connect(participant, &Participant::participantMuteChanged, this, [this, participant] { rowChanged(participant); });
    // The notice names the person by contact id, so a participant without a contact only has its
    // row refreshed.
    connect(participant, &Participant::nameChanged, this, [this, participant] {
        rowChanged(participant);
        if (participant->getContact())
            emit participantNameChanged(QString::number(participant->getContact()->getId()), participant->getName());
    });
    beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
    m_Rows.append(participant);
    endInsertRows();
    emit countChanged();
    if (own)
        emit ownParticipantChanged();
    *added = true;
    return participant;
}

void CommsSessionParticipants::rowChanged(Participant* participant)
{
    // A participant taken out by removeRow lives on until the event loop deletes it; a change in
    // that time finds no row here (-1), so no dataChanged is sent.
    const int row = m_Rows.indexOf(participant);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void CommsSessionParticipants::removeRow(int row)
{
    Participant* participant = m_Rows.at(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_Rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
    if (participant->isSelf())
        emit ownParticipantChanged();
    // Menus and cards may still hold it until the event loop turns.
    participant->deleteLater();
}

void CommsSessionParticipants::dropBit(int bit, const QSet<Participant*>& present, bool notices)
{
    // Goes from the last row up, since removeRow shifts only the rows after the one removed, which
    // have been visited already.
    for (int row = m_Rows.size() - 1; row >= 0; --row) {
        Participant* participant = m_Rows.at(row);
        if (present.contains(participant) || !(participant->getState() & bit))
            continue;
        // Read before the changes below: setChatAffiliation replaces the affiliation, and both the
        // guest test and the notice need the one held in the room.
        const QString name = participant->getName();
        const auto affiliation = participant->getChatAffiliation();
        const auto reason = participant->getParticipantLeaveReason();
        participant->setState(participant->getState() & ~bit);
        if (bit == Participant::Chat) {
            participant->setChatAffiliation(Participant::NoAffiliation);
            // A waiting guest's request ends even when notices are off, for instance because the
            // user has left the room.
            if (affiliation == Participant::GuestPending)
                emit guestRequestEnded(participant->getAddress());
            if (notices && !participant->isSelf())
                emit participantRemoved(name, affiliation, reason);
        }
        // Someone with Chat and Call who leaves the chat keeps Call, and so the row; only the loss
        // of the last bit removes it.
        if (participant->getState() == Participant::None)
            removeRow(row);
    }
}

void CommsSessionParticipants::setRoomOccupants(const QList<Vorn::Backend::OccupantRecord>& occupants)
{
    applyOccupants(occupants, true);
}

void CommsSessionParticipants::applyOccupants(const QList<Vorn::Backend::OccupantRecord>& occupants, bool notices)
{
    // The first list that names anybody is who was there; after that, who comes and goes. When
    // the user is out of the room, nobody else's leaving is news.
    const bool initial = !m_OccupantsKnown;
    const Participant* own = getOwnParticipant();
    const bool ownWasIn = own && (own->getState() & Participant::Chat);
    QSet<Participant*> present;
    QStringList joined;
    QList<Participant*> knocking;
    QList<Participant*> admitted;
    bool ownIn = false;
    for (const Vorn::Backend::OccupantRecord& occupant : occupants) {
        bool added = false;
        Participant* participant = findOrAdd(occupant.address, &added);
        present.insert(participant);
        // Both are read before this entry sets Chat and the new affiliation. A person named twice
        // in one list has Chat already at the second entry, so is not counted as joined twice.
        const bool wasInChat = participant->getState() & Participant::Chat;
        const bool wasWaiting = wasInChat && participant->getChatAffiliation() == Participant::GuestPending;
        participant->setName(occupant.name);
        // The row may have been added by a call number, so the address used in the chat is kept
        // apart from the row's own. The room's address for an occupant stays whole, since without
        // the nick it would mean the room.
        participant->setChatUserId(maybeContact(occupant.address) ? bare(occupant.address) : keyOf(occupant.address));
        const auto affiliation = affiliationOf(occupant.affiliation);
        participant->setChatAffiliation(affiliation);
        participant->setState(participant->getState() | Participant::Chat);
        // Clears a reason left from before, so setLeaveReason counts only when called after the
        // last list with the person and before the one without.
        participant->setParticipantLeaveReason(Participant::LeaveNormal);
        ownIn = ownIn || participant->isSelf();
        if (participant->isSelf())
            continue;
        // A guest at the door is not in the room yet: it is news when it knocks and when it comes in.
        if (affiliation == Participant::GuestPending) {
            if (!wasWaiting)
                knocking << participant;
        } else if (wasWaiting) {
            admitted << participant;
        } else if (!wasInChat) {
            joined << participant->getName();
        }
    }
    // Leavings are told before arrivals. After a list with the user, A and B, an empty list gives
    // ownWasIn true and ownIn false, so A and B go without a notice.
    dropBit(Participant::Chat, present, notices && !(ownWasIn && !ownIn));
    if (notices && !joined.isEmpty())
        emit participantAdded(joined, initial);
    // These participants are in present, so dropBit has not removed their rows and the pointers
    // still hold.
    for (Participant* guest : qAsConst(knocking))
        emit participantGuestPending(guest->getAddress(), guest->getName());
    for (Participant* guest : qAsConst(admitted)) {
        emit guestRequestEnded(guest->getAddress());
        if (notices)
            emit guestParticipantAccepted(guest->getName());
    }
    // An empty list leaves the flag as it is, so after one at the start the next list with people
    // is still announced as the initial one.
    if (!occupants.isEmpty())
        m_OccupantsKnown = true;
}

void CommsSessionParticipants::applyParties(int bit, const QStringList& parties, bool ownIn)
{
    QSet<Participant*> present;
    QStringList everyone = parties;
    // The user is handled first; if parties names one of the user's addresses too, find returns
    // that same row and no second one is made.
    if (ownIn && !m_OwnAddresses.isEmpty())
        everyone.prepend(m_OwnAddresses.first());
    for (const QString& party : qAsConst(everyone)) {
        if (bare(party).isEmpty())
            continue;
        bool added = false;
        Participant* participant = findOrAdd(party, &added);
        present.insert(participant);
        if (bit == Participant::Call)
            participant->setCallParticipantRole(Participant::RoleParticipant);
        participant->setState(participant->getState() | bit);
    }
    if (bit == Participant::Call) {
        // Someone who left the call may keep a row for Chat or Webcollab; dropBit clears only the
        // bit, so the role has to be reset here.
        for (Participant* participant : qAsConst(m_Rows)) {
            if (!present.contains(participant))
                participant->setCallParticipantRole(Participant::RoleNone);
        }
    }
    dropBit(bit, present, false);
}

void CommsSessionParticipants::setCallParties(const QStringList& parties, bool ownInCall)
{
    applyParties(Participant::Call, parties, ownInCall);
}

void CommsSessionParticipants::setShareParties(const QStringList& parties, bool ownInShare)
{
    applyParties(Participant::Webcollab, parties, ownInShare);
}

void CommsSessionParticipants::setChatParty(const QString& address)
{
    QList<Vorn::Backend::OccupantRecord> both;
    if (!m_OwnAddresses.isEmpty())
        both.append({m_OwnAddresses.first(), QString(), Vorn::Backend::OccupantRecord::Member});
    // Cut to the bare address, since find and findOrAdd look up a contact only for an address
    // without a slash.
    if (!bare(address).isEmpty())
        both.append({bare(address), QString(), Vorn::Backend::OccupantRecord::Member});
    // Two people are no room: no joined and left notices.
    applyOccupants(both, false);
}

void CommsSessionParticipants::setLeaveReason(const QString& address, int reason)
{
    if (Participant* participant = find(address))
        participant->setParticipantLeaveReason(reason);
}

void CommsSessionParticipants::setParticipantMuted(const QString& address, bool muted)
{
    if (Participant* participant = find(address))
        participant->setMuted(muted);
}

QList<QObject*> CommsSessionParticipants::getParticipants(const QList<int>& ids) const
{
    QList<QObject*> found;
    for (int id : ids) {
        if (Participant* participant = getParticipant(id))
            found << participant;
    }
    return found;
}

QList<Participant*> CommsSessionParticipants::getParticipantsExcludeSelf() const
{
    QList<Participant*> others;
    for (Participant* participant : m_Rows) {
        if (!participant->isSelf())
            others << participant;
    }
    return others;
}

Participant* CommsSessionParticipants::getParticipant(int id) const
{
    for (Participant* participant : m_Rows) {
        if (participant->getId() == id)
            return participant;
    }
    return nullptr;
}

Participant* CommsSessionParticipants::getParticipantByAddress(const QString& address) const
{
    return find(address);
}

QObject* CommsSessionParticipants::floorHolderContact() const
{
    if (m_FloorHolder.isEmpty())
        return nullptr;
    // Looked up on each call, not stored: when the presenter's row appears, its contact takes over
    // from m_Presenter, and the countChanged connection made in the constructor tells of it.
    const Participant* presenter = find(m_FloorHolder);
    if (presenter && presenter->getContact())
        return presenter->getContact();
    return m_Presenter.data();
}

void CommsSessionParticipants::setFloorHolder(const QString& address, const QString& name)
{
    // The same presenter reported again keeps its contact; going on could make a new temporary one
    // and would send the signal for nothing.
    if (address == m_FloorHolder && name == m_FloorHolderName)
        return;
    m_FloorHolder = address;
    m_FloorHolderName = name;
    // A temporary contact has this model as its parent and is deleted with its presenter's turn; a
    // contact from the user's list belongs elsewhere and is left alone.
    if (m_Presenter && m_Presenter->parent() == this)
        m_Presenter->deleteLater();
    // Someone outside the user's list is named by the share (the address when it gives no name).
    m_Presenter = address.isEmpty() ? nullptr : Vorn::Contacts::partyContact(m_Contacts.data(), address, name, this);
    emit floorHolderContactChanged();
}

Participant* CommsSessionParticipants::getOwnParticipant() const
{
    for (Participant* participant : m_Rows) {
        if (participant->isSelf())
            return participant;
    }
    return nullptr;
}

QObject* CommsSessionParticipants::meetMeHandlerObject() const
{
    return m_Handler;
}

void CommsSessionParticipants::setMeetMeIvqActionsHandler(Vorn::MyRoom::MeetMeIvqActionsHandler* handler)
{
    if (m_Handler == handler)
        return;
    // Cuts off the former handler, so its errors no longer come through this model. Before the
    // first handler the connection is a default one and this does nothing.
    disconnect(m_HandlerErrors);
    m_Handler = handler;
    if (handler)
        m_HandlerErrors = connect(handler, &Vorn::MyRoom::MeetMeIvqActionsHandler::errorReceived, this,
            &CommsSessionParticipants::errorReceived);
    emit ivqActionsHandlerChanged(handler);
}

} // namespace Models
} // namespace Vorn
