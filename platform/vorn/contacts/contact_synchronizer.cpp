/*
 * Looks a contact up in the directory with one request at a time and keeps the answer's match
 * count and properties until the next lookup starts. Both answer callbacks clear the running flag
 * before they emit, so a slot on syncDone or syncError can start the next lookup at once.
 */
#include "vorn/contacts/contact_synchronizer.h"

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/search/sync_search.h"
#include "vorn/requests/request_channel.h"

namespace Vorn {
namespace Contacts {

ContactSynchronizer::ContactSynchronizer(
    Vorn::Controllers::Search::SyncSearch* search, bool xmppEnabled, bool applyFound, QObject* parent)
    : QObject(parent)
    , m_Search(search)
    , m_XmppEnabled(xmppEnabled)
    , m_ApplyFound(applyFound)
{
}

bool ContactSynchronizer::syncWithDirectory(IContact* contact, int key)
{
    Vorn::Requests::RequestChannel* requests = m_Search ? m_Search->requestChannel() : nullptr;
    if (!contact || !requests || m_Running)
        return false;
    // Key 0 names no property: with XMPP on and an IM address present it becomes the address key,
    // otherwise 0 is sent as it is and the check for a blank value is passed over.
    if (key == 0 && m_XmppEnabled && !contact->getJid().isEmpty())
        key = Properties::ImAddress;
    if (key != 0 && contact->propertyText(key).trimmed().isEmpty())
        return false;
    m_Contact = contact;
    m_Running = true;
    m_Matches = 0;
    m_Properties.clear();
    const QVariantMap payload {
        {QStringLiteral("key"), key}, {QStringLiteral("properties"), propertiesToVariantMap(contact->getProperties())}};
    requests->send(
        Vorn::Backend::Request::SyncContact, payload, this,
        [this](const QVariant& result) {
            m_Running = false;
            const QVariantMap answer = result.toMap();
            m_Matches = answer.value(QStringLiteral("matches")).toInt();
            m_Properties = propertiesFromVariantMap(answer.value(QStringLiteral("properties")).toMap());
            // Only a single match is written into the contact, since with 0 or 2 matches nothing
            // says which entry is meant. It happens before syncDone, so receivers already see the
            // filled contact.
            if (m_ApplyFound && m_Matches == 1 && m_Contact)
                m_Contact->applyProperties(m_Properties, QString(), false);
            emit syncDone();
        },
        [this](const Vorn::Backend::RequestError&) {
            m_Running = false;
            emit syncError();
        });
    return true;
}

} // namespace Contacts
} // namespace Vorn
