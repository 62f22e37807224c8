#pragma once

#include "vorn/backend/contacts/contact_record.h"

#include <QString>

class QXmppRosterManager;

namespace Vorn {
namespace Xmpp {

class Account;

// A roster entry as the platform lists it.
namespace ContactRecords {

// The entry's name, else the name of the contact's vCard, else the user part of its JID.
QString displayName(const QXmppRosterManager& roster, const Account& account, const QString& bareJid);
// The record of a bare JID in the roster: its id from the account, name, address, groups in the
// order of the user's groups, favourite mark and presence.
Vorn::Contacts::ContactRecord of(const QXmppRosterManager& roster, Account& account, const QString& bareJid);

} // namespace ContactRecords

} // namespace Xmpp
} // namespace Vorn
