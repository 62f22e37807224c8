/*
 * Finds a display name for the remote party of a call by trying sources from best to weakest and
 * stopping at the first that is not empty: the executive caption, the matching contact, a name
 * sent with an address, then the calling number. The address steps share two null-tolerant
 * helpers, one reading names and one searching the contact list. The finished result can then be
 * written to a temporary contact. Nothing is kept between calls.
 */
#include "Utils/comms/caller_name.h"

#include "Utils/comms/executive_caption.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/utils/phone_number_parser.h"
#include "zu/core/logging/logging.h"
#include "zu/sip/uri.h"

#include <QCoreApplication>
#include <QUrl>

namespace Utils {

namespace {

// The context is part of the lookup key: under another one, translations filed here are not found
// and the English text comes back.
QString tr(const char* text)
{
    return QCoreApplication::translate("Utils::WindowManagerCallHelper", text);
}

// The name given with the address, else nothing; a name that only repeats the user part says
// nothing more than the address.
QString givenName(const Zu::Sip::UriPtr& uri)
{
    if (!uri.Raw())
        return QString();
    // Trimmed before comparing, so " 1001 " for user 1001 counts as a repeat and gives nothing.
    const QString name = uri->displayName().trimmed();
    return name == uri->user() ? QString() : name;
}

Vorn::Contacts::IContact* lookUp(const Vorn::Contacts::Contacts* contacts, const Zu::Sip::UriPtr& uri)
{
    if (!uri.Raw() || uri->user().isEmpty())
        return nullptr;
    // Decoded first, so a user part "%2A12" is searched as "*12"; if no address matches, the same
    // text with the host is tried as a JID.
    const QString user = QUrl::fromPercentEncoding(uri->user().toUtf8());
    if (Vorn::Contacts::IContact* contact = contacts->getContactByAddress(user))
        return contact;
    return contacts->getContactByJid(user + QLatin1Char('@') + uri->host());
}

} // namespace

Vorn::Contacts::IContact* CallerName::contactOf(
    const Vorn::MediaEngine::CallBasePtr& call, const Vorn::Contacts::Contacts* contacts)
{
    if (!contacts)
        return nullptr;
    // A conference is matched by its own address alone; a miss does not go on to the calling
    // address.
    if (call.isConferenceCall())
        return lookUp(contacts, call.getConferenceUri());
    // Tried before the calling address, so when both match contacts the transferred party wins.
    if (Vorn::Contacts::IContact* contact = lookUp(contacts, call.getTransferredUri()))
        return contact;
    ZU_LOG_DEBUG << "No transferred URI lookup with normal from URI.";
    if (Vorn::Contacts::IContact* contact = lookUp(contacts, call.getFromUri()))
        return contact;
    for (const Zu::Sip::UriPtr& identity : call.getAlternativeIdentities())
        if (Vorn::Contacts::IContact* contact = lookUp(contacts, identity))
            return contact;
    return nullptr;
}

CallerName::Result CallerName::of(const Vorn::MediaEngine::CallBasePtr& call, const Vorn::Contacts::Contacts* contacts,
    const Vorn::Controllers::ExecutiveHandler* executives)
{
    QString name;
    const Zu::Sip::UriPtr from = call.getFromUri();
    if (call.isExecutiveCall() && from.Raw()) {
        name = from->displayName().isNull() ? from->user() : from->displayName();
        name = ExecutiveCaption::incoming(name, call, executives, contacts);
    }
    // An empty caption also lands here, so an executive call can still be named by its contact.
    if (name.isEmpty()) {
        if (const Vorn::Contacts::IContact* contact = contactOf(call, contacts)) {
            ZU_LOG_DEBUG << "Found contact!";
            name = contact->getUiName();
        }
    }
    if (name.isEmpty()) {
        if (call.isConferenceCall()) {
            name = givenName(call.getConferenceUri());
        } else if (!givenName(call.getTransferredUri()).isEmpty()) {
            name = givenName(call.getTransferredUri());
        } else {
            // A forwarding server names itself "Transfer": its name is not the caller's.
            const QString given = givenName(from);
            if (!given.isEmpty() && given.compare(QLatin1String("Transfer"), Qt::CaseInsensitive) != 0
                && given.compare(tr("Transfer"), Qt::CaseInsensitive) != 0)
                name = given;
            // Reached also when the given name was refused: "Transfer" with user 1001 becomes
            // "1001".
            if (name.isEmpty() && from.Raw() && !from->user().isEmpty())
                name = QUrl::fromPercentEncoding(from->user().toUtf8());
        }
    }
    Result result;
    if (call.isExecutiveCall()) {
        const Vorn::Contacts::IContact* executive = ExecutiveCaption::executiveOf(call, contacts);
        const Zu::Sip::UriPtr uri = call.getExecutiveUri();
        result.executive = executive ? executive->getUiName() : uri.Raw() ? uri->user() : QString();
    }
    // Tested last, so these words count as unknown whatever source they came from, in any letter
    // case.
    if (name.isEmpty() || name.compare(QLatin1String("unavailable"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) == 0) {
        result.name = tr("Unknown");
        result.unknown = true;
    } else {
        result.name = name;
    }
    return result;
}

void CallerName::nameTemporaryContact(Vorn::Contacts::IContact* contact, const Result& name)
{
    if (!contact || !contact->isTemporary())
        return;
    using Vorn::Utils::PhoneNumberParser;
    // True when the contact shows "+49301234" and the result is "Ann Lee"; false when the result
    // is a number too.
    const bool numberOnly = PhoneNumberParser::isValidPhoneNumber(contact->getUiName())
        && !PhoneNumberParser::isValidPhoneNumber(name.name);
    if (name.unknown || contact->getName().isEmpty() || numberOnly)
        contact->setPropertyValue(Vorn::Contacts::Properties::DisplayName, name.name);
}

} // namespace Utils
