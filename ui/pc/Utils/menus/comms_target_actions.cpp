/*
 * Builds the actions that send a session's call to another running communication, add it to a
 * conference, or pass it to an executive. targets() is the way in: it checks that a call is
 * active, then either walks the controller's sessions or, for the transfer of an executive call,
 * leaves the work to executiveTargets(). The session addresses or the executive's number travel on
 * each action as properties, and the action is connected straight to the object that carries it
 * out. An action whose connection fails is dropped before the list is returned.
 */
#include "Utils/menus/comms_target_actions.h"

#include "vorn/actions/action.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/roles.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace Utils {
namespace Actions {

namespace {

using Vorn::Contacts::IContact;
using Vorn::Controllers::CommsSessionController;
using Vorn::Controllers::CommunicationSession;

// Deletes the entry when its connection failed: an entry that does nothing is not offered.
QAction* keepIfConnected(QAction* action, bool connected)
{
    if (connected)
        return action;
    // Deleting the action also takes it off its parent, so no dead entry remains there.
    delete action;
    return nullptr;
}

// The executive of a call's executive address: by its number, else by its IM address.
IContact* executiveContact(const Vorn::Contacts::Contacts& contacts, const Zu::Sip::Uri& address)
{
    // The user part alone is tried first, because it is the number of a phone address; user and
    // host joined by @ is the form of an IM address.
    if (IContact* contact = contacts.getContactByAddress(address.user()))
        return contact;
    return contacts.getContactByAddress(address.user() + QLatin1Char('@') + address.host());
}

QAction* separator(QWidget* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

} // namespace

CommsTargetActions::CommsTargetActions(
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, CommsSessionController* controller, bool xmpp)
    : m_Contacts(contacts)
    , m_Controller(controller)
    , m_Xmpp(xmpp)
{
}

// Falls through from the friendliest name to the rawest: the contact's name, the group text, the
// JID, and the URI when the JID is empty. The translation context is that of another class and has
// to stay as it is for the text to be found in the catalogue.
QString CommsTargetActions::sessionName(const CommunicationSession* other)
{
    if (const IContact* contact = other->getContact())
        return contact->getUiName();
    if (other->isGroup())
        return QCoreApplication::translate("Utils::Actions::CommunicationsWindowMenuActions", "Group Communications");
    return other->jid().isEmpty() ? other->uri() : other->jid();
}

// Contact 0 is the user's own entry. Without contacts or that entry the name is empty, and the
// session checks in targets() receive the empty string.
QString CommsTargetActions::ownIdentity() const
{
    const IContact* own = m_Contacts ? m_Contacts->getContact(0) : nullptr;
    return own ? own->getUiName() : QString();
}

bool CommsTargetActions::otherConferenceCall(const CommunicationSession* session) const
{
    if (!m_Controller)
        return false;
    for (const CommunicationSession* other : m_Controller->commsList()) {
        if (other != session && other->getCall() && other->getCall()->isConferenceCall())
            return true;
    }
    return false;
}

QList<QAction*> CommsTargetActions::targets(CommunicationSession* session, Kind kind, QWidget* parent) const
{
    QList<QAction*> result;
    if (!m_Controller || !session || !session->callActive())
        return result;
    // Only a transfer takes this path; a conference with an executive call still goes through the
    // session list below.
    if (kind == Transfer && session->getCall() && session->getCall()->isExecutiveCall())
        return executiveTargets(session, parent);
    const QString own = ownIdentity();
    // The property names are the controller's own keys, fetched at run time. The byte arrays are
    // kept in locals so that constData() stays valid through the loop.
    const QByteArray originator = m_Controller->getOriginatorKey().toLatin1();
    const QByteArray destination = m_Controller->getDestinationKey().toLatin1();
    for (CommunicationSession* other : m_Controller->commsList()) {
        // A transfer is a yes or no question, while conferencing answers with a set of options; a
        // value other than 0 means that at least one is possible.
        const bool offered = kind == Transfer ? session->canTransferWith(other, m_Xmpp, own)
                                              : session->getConferencingOptions(other, m_Xmpp, own) != 0;
        if (!offered)
            continue;
        auto* action = new QAction(sessionName(other), parent);
        action->setData(kind == Transfer ? Vorn::Actions::Action::Transfer : Vorn::Actions::Action::Conference);
        action->setProperty(originator.constData(), session->uri());
        action->setProperty(destination.constData(), other->uri());
        const bool connected = bool(QObject::connect(
            action, &QAction::triggered, m_Controller.data(), &CommsSessionController::handleCommsCustomActions));
        if (QAction* kept = keepIfConnected(action, connected))
            result.append(kept);
    }
    return result;
}

// Lists the executives with the one the call is for in front. With executives A, B and C and a
// call for B, the order becomes B, A, C. If the call names no executive, or one who is not in the
// model, the order stays as it was and each entry is a plain transfer.
QList<QAction*> CommsTargetActions::executiveTargets(CommunicationSession* session, QWidget* parent) const
{
    QList<QAction*> result;
    if (!m_Contacts)
        return result;
    QList<IContact*> executives;
    QAbstractItemModel* model = m_Contacts->getModel(Vorn::Contacts::Contacts::ExecutivesOnly);
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QVariant value = model->index(row, 0).data(Vorn::Models::ContactObjectRole);
        if (auto* contact = qobject_cast<IContact*>(value.value<QObject*>()))
            executives.append(contact);
    }
    Vorn::MediaEngine::CallBasePtr* call = session->getCall();
    const Zu::Sip::UriPtr address = call ? call->getExecutiveUri() : Zu::Sip::UriPtr();
    IContact* executive = address.Raw() ? executiveContact(*m_Contacts, *address.Raw()) : nullptr;
    // The executive the call is for comes first.
    if (executive && executives.removeAll(executive) > 0)
        executives.prepend(executive);
    else
        executive = nullptr;
    for (IContact* contact : qAsConst(executives)) {
        // Id 0 is the user's own contact, which is no target for the user's call.
        if (contact->getId() == 0)
            continue;
        auto* action = new QAction(contact->getUiName(), parent);
        action->setProperty("execaddress", contact->getCallableNumber());
        bool connected = false;
        // Another executive gets a transfer by the session. The call's own executive gets a push
        // instead, made by the call itself for a phone call and by the controller for other types.
        if (contact != executive)
            connected = bool(
                QObject::connect(action, &QAction::triggered, session, &CommunicationSession::transferToExecutive));
        else if (call && call->getType() == Vorn::MediaEngine::CallBasePtr::PhoneCall)
            connected = bool(
                QObject::connect(action, &QAction::triggered, call, &Vorn::MediaEngine::CallBasePtr::pushToExecutive));
        else if (call && m_Controller)
            connected = bool(QObject::connect(
                action, &QAction::triggered, m_Controller.data(), &CommsSessionController::pushCallToExecutive));
        if (QAction* kept = keepIfConnected(action, connected))
            result.append(kept);
    }
    // Only a menu gets separators; other parents receive plain actions. Index 1 is valid because
    // the list is not empty. Three entries become five items, with separators at positions 1 and
    // 4.
    if (qobject_cast<QMenu*>(parent) && !result.isEmpty()) {
        result.insert(1, separator(parent));
        result.append(separator(parent));
    }
    return result;
}

} // namespace Actions
} // namespace Utils
