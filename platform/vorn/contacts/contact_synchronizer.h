#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vorn {
namespace Controllers {
namespace Search {
class SyncSearch;
}
} // namespace Controllers

namespace Contacts {

class IContact;

// Matches one contact with the company directory through the service, so that the caller can
// offer or apply the directory's information. One synchronisation at a time; it ends with
// syncDone() (one or several matches) or syncError() (no match, or the service refused).
class ContactSynchronizer : public QObject
{
    Q_OBJECT
public:
    // xmppEnabled: a synchronisation on no particular key matches on the IM address alone when the
    // contact has one. applyFound: a single match is applied to the contact before syncDone().
    ContactSynchronizer(
        Vorn::Controllers::Search::SyncSearch* search, bool xmppEnabled, bool applyFound, QObject* parent);

    // Starts matching on the contact's value of that property key (0: on any of its addresses
    // and numbers). False, and no signal, when it cannot start: no contact, no directory, nothing
    // to match on, or a synchronisation under way.
    bool syncWithDirectory(IContact* contact, int key);

    // The contact of the last synchronisation; null once it is gone.
    IContact* getContact() const { return m_Contact; }
    bool hasMultipleMatches() const { return m_Matches > 1; }
    // The (first) match's properties; empty before a match.
    QMap<int, QVariant> getProperties() const { return m_Properties; }

signals:
    void syncDone();
    void syncError();

private:
    QPointer<Vorn::Controllers::Search::SyncSearch> m_Search;
    const bool m_XmppEnabled;
    const bool m_ApplyFound;
    QPointer<IContact> m_Contact;
    bool m_Running = false;
    int m_Matches = 0;
    QMap<int, QVariant> m_Properties;
};

} // namespace Contacts
} // namespace Vorn
