/*
 * Decides whether dragged parties may be dropped on an active communication, and carries the drop
 * out. checkDropAllowed picks between the rules for one session and those for parties;
 * handleDropOnActiveComm does not apply these rules itself, and either adds several parties at
 * once or goes through dropOne to a question for the user. A transfer or a new conference comes
 * back later as a string of ids, from which the button slots look their sessions up anew. Both
 * entry points take the target's own contact out of the ids first.
 */
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"

#include "Dialogs/message_window.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/drag_drop/delayed_add_participant.h"
#include "Utils/drag_drop/drop_question.h"
#include "Utils/text/string_helper.h"
#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "zu/core/logging/logging.h"

#include <QPushButton>

namespace Utils {

namespace {

using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

// A session without a call counts as not blocking; one with a call must be connected or held.
bool callSettled(const CommunicationSession* session)
{
    const CallBasePtr* call = session->getCall();
    return !call || call->isEstablished();
}

int contactIdOf(const CommunicationSession* session)
{
    const Vorn::Contacts::IContact* contact = session ? session->getContact() : nullptr;
    return contact ? contact->getId() : -1;
}

// The text of a participants list before its first comma, strictly read; -1 for none.
bool leadingId(const QString& participants, int* id, QString* rest)
{
    const int comma = participants.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    // "5,7,9" gives id 5 and rest "7,9". A list without a comma, or with other than one id before
    // it, returns false and leaves id untouched, so callers must test the result.
    const QList<int> first = Vorn::Contacts::parseContactIds(participants.left(comma));
    *rest = participants.mid(comma + 1);
    if (first.size() != 1)
        return false;
    *id = first.first();
    return true;
}

} // namespace

ActiveCommsDragDropHandler::ActiveCommsDragDropHandler(Vorn::Controllers::CommsSessionController* controller,
    Vorn::Contacts::Contacts* contacts, bool transferEnabled, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
    , m_UiHelper(new CommunicationSessionUiHelper(contacts, this))
    , m_TransferEnabled(transferEnabled)
{
}

ActiveCommsDragDropHandler::~ActiveCommsDragDropHandler()
{
    // The helper is also a child of this object; deleting it here takes it off the child list, so
    // QObject's destructor does not delete it again.
    delete m_UiHelper;
}

QString ActiveCommsDragDropHandler::mergeSelections(const QString& actives, const QString& contacts) const
{
    // Returning the other side when one is empty keeps a stray comma out; "3,4" and "7" give
    // "3,4,7".
    if (contacts.isEmpty())
        return actives;
    if (actives.isEmpty())
        return contacts;
    return actives + QLatin1Char(',') + contacts;
}

CommunicationSession* ActiveCommsDragDropHandler::sessionOf(int contactId) const
{
    return m_Controller ? m_Controller->getSession(contactId) : nullptr;
}

QList<int> ActiveCommsDragDropHandler::draggedIds(const CommunicationSession* target, const QString& ids)
{
    QList<int> dragged = Vorn::Contacts::parseContactIds(ids);
    // Dragged together with the target, the target's own party would be added to itself, or
    // its own chat closed.
    if (const Vorn::Contacts::IContact* own = target ? target->getContact() : nullptr)
        dragged.removeAll(own->getId());
    return dragged;
}

bool ActiveCommsDragDropHandler::checkDropAllowed(
    CommunicationSession* session, const QString& ids, bool containsContacts) const
{
    if (!session || !m_Controller || !m_Contacts)
        return false;
    const QList<int> dragged = draggedIds(session, ids);
    if (dragged.isEmpty())
        return false;
    // A single id counts as a communication only when no contacts are in the drag; several dragged
    // communications are judged like contacts.
    if (dragged.size() == 1 && !containsContacts)
        return sessionDropAllowed(session, sessionOf(dragged.first()));
    return partiesDropAllowed(session, dragged);
}

bool ActiveCommsDragDropHandler::sessionDropAllowed(
    const CommunicationSession* target, const CommunicationSession* dragged) const
{
    if (!dragged || dragged == target)
        return false;
    // A My Room session takes part only while it has a call, on either side of the drop.
    if ((target->isMyRoomSession() && !target->getCall()) || (dragged->isMyRoomSession() && !dragged->getCall()))
        return false;
    if (dragged->isMyRoomSession() && target->isOwnMyRoomSession())
        return false;
    if (target->isMyRoomSession() && !target->isOwnMyRoomSession())
        return false;
    if (!target->isAllowedToInvite() && !callSettled(target))
        return false;
    if (!callSettled(dragged))
        return false;
    // Two chats are enough, whatever kind of calls go with them. Otherwise both sides need a call,
    // and both calls must agree on whether they come from a phone.
    if (target->chatActive() && dragged->chatActive())
        return true;
    const CallBasePtr* targetCall = target->getCall();
    const CallBasePtr* draggedCall = dragged->getCall();
    return targetCall && draggedCall && targetCall->isCallFromPhone() == draggedCall->isCallFromPhone();
}

bool ActiveCommsDragDropHandler::partiesDropAllowed(const CommunicationSession* target, const QList<int>& ids) const
{
    if (!target->isAllowedToInvite())
        return false;
    // The state is a set of bits, so a target with both a call and a chat asks each contact for a
    // number and a jid.
    const bool needsCall = target->getState() & CommunicationSession::CallState;
    const bool needsChat = target->getState() & CommunicationSession::ChatState;
    for (int id : ids) {
        const Vorn::Contacts::IContact* contact = m_Contacts->getContact(id);
        // An unknown id does not block the drop: with ids 7 and 9 and only 7 known, 7 alone
        // decides.
        if (!contact)
            continue;
        if ((needsCall && contact->getCallableNumber().isEmpty()) || (needsChat && contact->getJid().isEmpty()))
            return false;
    }
    return true;
}

void ActiveCommsDragDropHandler::handleDropOnActiveComm(
    CommunicationSession* session, const QString& ids, bool containsContacts)
{
    if (!session || !m_Controller || !m_Contacts)
        return;
    const QList<int> dragged = draggedIds(session, ids);
    // Counted after the target's own id is gone: on a target with contact 5, "5,7" is one party
    // and goes to dropOne, while "7,9" is added without asking.
    if (dragged.size() > 1)
        addSeveral(session, dragged, containsContacts);
    else if (dragged.size() == 1)
        dropOne(session, dragged.first());
}

void ActiveCommsDragDropHandler::addSeveral(CommunicationSession* target, const QList<int>& ids, bool containsContacts)
{
    if (!containsContacts) {
        // Dragged communications move into the target: their own chats end.
        for (int id : ids) {
            CommunicationSession* dragged = sessionOf(id);
            if (dragged && dragged != target && dragged->chatActive())
                dragged->closeChat();
        }
    }
    target->addParticipants(Vorn::Contacts::joinContactIds(ids), QString());
}

void ActiveCommsDragDropHandler::dropOne(CommunicationSession* target, int id)
{
    bool conference = target->isAllowedToInvite();
    bool transfer = m_TransferEnabled && target->getCall();
    const Vorn::Contacts::IContact* contact = m_Contacts->getContact(id);
    if (!contact)
        return;
    // A transfer joins two existing calls, so a dragged contact without a session or a call rules
    // it out.
    CommunicationSession* dragged = sessionOf(id);
    if (!dragged || !dragged->getCall())
        transfer = false;

    QString draggedName = contact->getUiName();
    if (dragged && dragged->isMyRoomSession()) {
        conference = false;
        draggedName = m_UiHelper->formCommunicationTitle(dragged);
    }
    QString targetName;
    if (target->isMyRoomSession() || target->isGroup()) {
        conference = !target->isMyRoomSession();
        // In a group or room the user owns, a transfer stays possible only when the target is a My
        // Room; otherwise the earlier result stands.
        if (transfer && target->isSessionOwner())
            transfer = target->isMyRoomSession();
        targetName = m_UiHelper->formCommunicationTitle(target);
    } else if (const Vorn::Contacts::IContact* targetContact = target->getContact()) {
        targetName = targetContact->getUiName();
    }
    if (conference || transfer)
        createTransferOrConferenceDialog(target, dragged, id, draggedName, targetName, transfer, conference);
}

void ActiveCommsDragDropHandler::createTransferOrConferenceDialog(CommunicationSession* target,
    CommunicationSession* dragged, int draggedId, const QString& draggedName, const QString& targetName, bool transfer,
    bool conference)
{
    // This affects the wording only: when neither side has an active call, the question speaks of
    // a chat room instead of a conference.
    const bool withoutCall = !target->callActive() && !(dragged && dragged->callActive());
    // Target first, then dragged: 5 and 7 give "5,7", the order in which leadingId takes it apart
    // once a button is clicked.
    const QString participants = (target->getContact() ? QString::number(contactIdOf(target)) : QString())
        + QLatin1Char(',') + QString::number(draggedId);
    QString title;
    QString text;
    if (transfer && conference) {
        title = tr("Transfer or Conference");
        text = tr("Do you want to transfer %1 to %2 or start a conference?")
                   .arg(StringHelper::isolated(draggedName), StringHelper::isolated(targetName));
    } else if (conference) {
        title = withoutCall ? tr("Chat room") : tr("Conference");
        if (target->isGroup())
            text = tr("Add %1 to %2?")
                       .arg(StringHelper::isolated(draggedName), withoutCall ? tr("chat room") : tr("conference call"));
        else
            text = tr("Do you want to %1?").arg(withoutCall ? tr("create a chat room") : tr("start a conference call"));
    } else {
        title = tr("Transfer");
        text = tr("Do you want to transfer %1 to %2?")
                   .arg(StringHelper::isolated(draggedName), StringHelper::isolated(targetName));
    }

    QList<CallBasePtr*> closingCalls = {target->getCall()};
    if (dragged)
        closingCalls.append(dragged->getCall());
    Dialogs::MessageWindow* box = DropQuestion::create(title, text, closingCalls);
    // The box can outlive this handler, so the choices hold a guarded pointer and test it. They
    // carry ids rather than session pointers, because a session may end while the question is
    // open.
    QPointer<ActiveCommsDragDropHandler> self(this);
    if (transfer) {
        DropQuestion::addChoice(box, tr("Transfer"), QDialogButtonBox::AcceptRole, [self, participants] {
            if (self)
                self->transferButtonClicked(participants);
        });
    }
    if (conference) {
        const QString choice = withoutCall ? tr("Chat") : tr("Conference");
        if (target->isGroup()) {
            // Adding to a group works on the session itself, not on the id string. This object is
            // a child of the handler; destroying the box calls its abort, and its aborted signal
            // deletes it.
            auto* delayed = new DelayedAddParticipant(this);
            delayed->setSession(target);
            delayed->setParticipants(QString::number(draggedId));
            QPushButton* button = box->addButton(choice, QDialogButtonBox::NoRole, false);
            ZU_CONNECT(button, &QPushButton::clicked, delayed, &DelayedAddParticipant::addParticipants);
            ZU_CONNECT(button, &QPushButton::clicked, box, &Dialogs::MessageWindow::closeMessage);
            ZU_CONNECT(box, &QObject::destroyed, delayed, &DelayedAddParticipant::abort);
            ZU_CONNECT(delayed, &DelayedAddParticipant::aborted, delayed, &QObject::deleteLater);
        } else {
            DropQuestion::addChoice(box, choice, QDialogButtonBox::NoRole, [self, participants] {
                if (self)
                    self->conferenceButtonClicked(participants);
            });
        }
    }
    DropQuestion::show(box);
}

void ActiveCommsDragDropHandler::transferButtonClicked(const QString& participants)
{
    int targetId = 0;
    QString rest;
    if (!leadingId(participants, &targetId, &rest))
        return;
    const QList<int> dragged = Vorn::Contacts::parseContactIds(rest);
    if (dragged.isEmpty())
        return;
    // Looked up again because either session may have ended since the question was asked. Only the
    // first dragged id is used: "5,7,9" transfers the call of 7 to 5.
    CommunicationSession* target = sessionOf(targetId);
    CommunicationSession* draggedSession = sessionOf(dragged.first());
    if (!target || !draggedSession || target == draggedSession)
        return;
    // The two sessions are linked to each other before the transfer starts. The flag is true on
    // the dragged session, which is the one that then transfers its call.
    target->setCallTransferAssociatedSession(draggedSession, false);
    draggedSession->setCallTransferAssociatedSession(target, true);
    draggedSession->transferCall(QString());
}

void ActiveCommsDragDropHandler::conferenceButtonClicked(const QString& participants)
{
    int targetId = 0;
    QString rest;
    if (!leadingId(participants, &targetId, &rest))
        return;
    CommunicationSession* target = sessionOf(targetId);
    if (!target)
        return;
    QList<int> dragged = Vorn::Contacts::parseContactIds(rest);
    // The target must not be added to itself: "5,5,7" adds 7, and "5,5" adds nobody.
    dragged.removeAll(targetId);
    if (!dragged.isEmpty())
        target->addParticipants(Vorn::Contacts::joinContactIds(dragged), QString());
}

} // namespace Utils
