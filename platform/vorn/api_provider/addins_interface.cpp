/*
 * Turns an add-in's request to dial an address into a CreateCall signal. A request reported by the
 * attached connection passes mayAsk() first, then contactFor() finds or makes a contact for the
 * address, and numberKey() picks which of that contact's numbers to use. The call type comes from
 * m_CallAction, as it stands when the request arrives. This object places no call itself: whoever
 * is connected to CreateCall does.
 */
#include "vorn/api_provider/addins_interface.h"

#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"
#include "vorn/backend/connection.h"
#include "vorn/contacts/icontact.h"
#include "vorn/utils/phone_number_parser.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace ApiProvider {

using Vorn::Actions::Action;
using Vorn::Contacts::Properties;
using Vorn::Utils::PhoneNumberParser;

namespace {

// The key of the contact's number the address dials; the number calls use first when the address
// is none of them (an IM address).
Properties::Key numberKey(const Vorn::Contacts::IContact& contact, const QString& address)
{
    // Both sides are compared in normalised form, so a number stored in another notation can still
    // match. The first match in the order of phoneKeys() wins.
    const QString dialled = PhoneNumberParser::normalizePhoneNumber(address);
    for (int key : Properties::phoneKeys()) {
        const QString number = contact.getPropertyValue(Properties::Key(key)).toString();
        if (!number.isEmpty() && PhoneNumberParser::normalizePhoneNumber(number) == dialled)
            return Properties::Key(key);
    }
    // A key of 0 means the contact has no number to call, and the IM address is used instead.
    const int callable = contact.callableNumberKey();
    return callable ? Properties::Key(callable) : Properties::ImAddress;
}

} // namespace

AddinsInterface::AddinsInterface(Vorn::Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
{
}

void AddinsInterface::attach(Backend::Connection* connection)
{
    // The earlier watch is dropped first, so that requests come from one connection at a time.
    // Attaching null just stops listening.
    disconnect(m_Watch);
    m_Watch = {};
    if (connection)
        m_Watch
            = connect(connection, &Backend::Connection::addinCallRequested, this, &AddinsInterface::onCallRequested);
}

void AddinsInterface::SetCallActionType(Action::Id action)
{
    if (action == Action::Call || action == Action::CallFromPhone || action == Action::VideoCall)
        m_CallAction = action;
}

bool AddinsInterface::mayAsk(const QString& addin) const
{
    // Looked up for each request, so a rejection or a lost connection counts from the next request
    // on. The guarded pointer also reads as null once the controller is deleted, which refuses the
    // request.
    const ConnectorData* connector = m_Controller ? m_Controller->connector(addin) : nullptr;
    return connector && connector->state() == ConnectorData::Accepted && connector->isConnected();
}

void AddinsInterface::onCallRequested(const QString& addin, const QString& address)
{
    if (!mayAsk(addin)) {
        ZU_LOG_WARNING << "Call request of an add-in that is not allowed dropped";
        return;
    }
    Vorn::Contacts::IContact* contact = contactFor(address);
    if (!contact) {
        ZU_LOG_WARNING << "Call request of an add-in without an address dropped";
        return;
    }
    // Emitted before a temporary contact is handed to deleteLater(), so directly connected slots
    // work with a live contact.
    emit CreateCall({Vorn::Contacts::ContactPtr(contact)}, numberKey(*contact, address), m_CallAction);
    // A contact made for the request has served it: the call keeps the address.
    if (contact->parent() == this)
        contact->deleteLater();
}

Vorn::Contacts::IContact* AddinsInterface::contactFor(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (!m_Contacts || trimmed.isEmpty())
        return nullptr;
    if (Vorn::Contacts::IContact* contact = m_Contacts->getContactByAddress(trimmed))
        return contact;
    Vorn::Contacts::IContact* contact = m_Contacts->createContact(-1);
    // The parent marks the contact as made here: onCallRequested() deletes a contact only when
    // this object is its parent, which spares those owned elsewhere.
    contact->setParent(this);
    contact->setTemporary(true);
    const QString number = PhoneNumberParser::normalizePhoneNumber(trimmed);
    // A valid phone number is stored normalised as the work phone; any other text is taken as an
    // IM address. numberKey() later searches this same contact for the key to dial.
    if (PhoneNumberParser::isValidPhoneNumber(number))
        contact->setPropertyValue(Properties::WorkPhone, number);
    else
        contact->setJid(trimmed);
    contact->setPropertyValue(Properties::DisplayName, trimmed);
    return contact;
}

} // namespace ApiProvider
} // namespace Vorn
