#pragma once

#include <QString>

class QObject;

namespace Vorn {
namespace Contacts {

class Contacts;
class IContact;

// The party of a communication: the stored contact of that address, or else a temporary contact
// owned by owner, named by name (the address without one). Null without contacts or address.
IContact* partyContact(Contacts* contacts, const QString& address, const QString& name, QObject* owner);

} // namespace Contacts
} // namespace Vorn
