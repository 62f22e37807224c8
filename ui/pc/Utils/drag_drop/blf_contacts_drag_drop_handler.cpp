/*
 * Turns a call dropped on a contact into a transfer that the user has to confirm.
 * checkDropAllowed() tells whether a drop would be accepted; handleDrop() then puts up a question
 * naming both sides. The question keeps only contact ids, as "target,dragged" text, and
 * transferButtonClicked() looks the session and the contact up again when the user accepts.
 */
#include "Utils/drag_drop/blf_contacts_drag_drop_handler.h"

#include "Dialogs/message_window.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/drag_drop/drop_question.h"
#include "Utils/text/string_helper.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

namespace Utils {

using Vorn::Controllers::CommunicationSession;

BlfContactsDragDropHandler::BlfContactsDragDropHandler(Vorn::Controllers::CommsSessionController* controller,
    Vorn::Contacts::Contacts* contacts, bool transferEnabled, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
    , m_UiHelper(new CommunicationSessionUiHelper(contacts, this))
    , m_TransferEnabled(transferEnabled)
{
}

BlfContactsDragDropHandler::~BlfContactsDragDropHandler()
{
    // Deleting the helper here also takes it off this object's child list, so the QObject
    // destructor does not delete it a second time.
    delete m_UiHelper;
}

QString BlfContactsDragDropHandler::transferAddress(const Vorn::Contacts::IContact* contact)
{
    if (!contact)
        return QString();
    const QString address = contact->getPropertyValue(Vorn::Contacts::Properties::TransferAddress).toString();
    return address.isEmpty() ? contact->getCallableNumber() : address;
}

CommunicationSession* BlfContactsDragDropHandler::transferableSession(const QString& id) const
{
    const QList<int> ids = Vorn::Contacts::parseContactIds(id);
    // A comma is refused even when the parser yields one id, because askUserToTransfer() joins
    // this text to the target id with a comma and transferButtonClicked() reads the dragged id
    // from the second part alone.
    if (!m_Controller || !m_Contacts || ids.size() != 1 || id.contains(QLatin1Char(',')))
        return nullptr;
    CommunicationSession* session = m_Controller->getSession(ids.first());
    return session && session->getCall() && session->getCall()->isEstablished() ? session : nullptr;
}

bool BlfContactsDragDropHandler::checkDropAllowed(Vorn::Contacts::IContact* targetContact, const QString& id) const
{
    return m_TransferEnabled && !transferAddress(targetContact).isEmpty() && transferableSession(id);
}

void BlfContactsDragDropHandler::handleDrop(Vorn::Contacts::IContact* targetContact, const QString& id)
{
    askUserToTransfer(targetContact, id);
}

void BlfContactsDragDropHandler::askUserToTransfer(Vorn::Contacts::IContact* targetContact, const QString& id)
{
    CommunicationSession* session = transferableSession(id);
    if (!session)
        return;
    const QString targetName = targetContact ? targetContact->getUiName() : QString();
    QString draggedName;
    if (session->isMyRoomSession())
        draggedName = m_UiHelper->formCommunicationTitle(session);
    else if (const Vorn::Contacts::IContact* contact = session->getContact())
        draggedName = contact->getUiName();
    // A null target leaves its name empty and so ends here, which is what makes the plain use of
    // targetContact further down valid.
    if (targetName.isEmpty() || draggedName.isEmpty())
        return;

    Dialogs::MessageWindow* box = DropQuestion::create(tr("Transfer"),
        tr("Do you want to transfer %1 to %2?")
            .arg(StringHelper::isolated(draggedName), StringHelper::isolated(targetName)),
        {session->getCall()});
    const QString text = QString::number(targetContact->getId()) + QLatin1Char(',') + id;
    // The box has no parent and may outlive the handler; the weak pointer then turns the click
    // into nothing.
    QPointer<BlfContactsDragDropHandler> self(this);
    DropQuestion::addChoice(box, tr("Transfer"), QDialogButtonBox::AcceptRole, [self, text] {
        if (self)
            self->transferButtonClicked(text);
    });
    DropQuestion::show(box);
}

void BlfContactsDragDropHandler::transferButtonClicked(const QString& text)
{
    // For "12,34" the call of contact 34 goes to contact 12.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || !m_Controller || !m_Contacts)
        return;
    const QList<int> target = Vorn::Contacts::parseContactIds(parts.at(0));
    const QList<int> dragged = Vorn::Contacts::parseContactIds(parts.at(1));
    if (target.size() != 1 || dragged.size() != 1)
        return;
    // Both sides are looked up afresh, since either may have changed while the question was open;
    // a null session or an empty address ends without a transfer.
    CommunicationSession* session = m_Controller->getSession(dragged.first());
    const QString address = transferAddress(m_Contacts->getContact(target.first()));
    if (session && !address.isEmpty())
        session->transferCall(address);
}

} // namespace Utils
