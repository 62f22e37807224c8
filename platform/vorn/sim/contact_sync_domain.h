#pragma once

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/sim/domain.h"

#include <QHash>
#include <QList>

namespace Vorn {
namespace Sim {

// Contact synchronisation: matches a contact against the company directory, so that a contact
// being added, or one of the list, can take the directory's information.
//
// It matches against the people of the account's directory (DirectoryDomain): their IM and mail
// addresses, numbers, names, titles, addresses ("street", "l" the city, "postalCode", "country")
// and "web" become the contact's properties.
//
// Request: SyncContact. With a key, the entries whose value of that key equals the contact's
// match: IM addresses without resource and case, e-mail addresses without case, telephone numbers
// by their digits and a leading "+"; with key 0, an entry matches on any of those keys the contact
// has. Refused when the contact has nothing to match on, NotFound when nothing matches; else the
// number of matches and the first match's properties.
class ContactSyncDomain : public Domain
{
public:
    explicit ContactSyncDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // The keys a synchronisation may match on.
    static QList<int> matchKeys();
};

} // namespace Sim
} // namespace Vorn
