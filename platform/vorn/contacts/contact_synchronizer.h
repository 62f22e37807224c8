#pragma once

#include <QMap>
#include <QObject>
#include <QVariant>

namespace Vorn {
namespace Controllers {
namespace Search {
class ContactSearch;
}
} // namespace Controllers

namespace Contacts {

class IContact;

// Looks a contact up in the directory by one of its properties and holds what the directory knows
// of it (getProperties()), reported by syncDone() or syncError().
//
// The least the presence-request dialog needs: the directory's search controller is not part of
// the platform yet, so without one a synchronisation does not start (syncWithDirectory() is false)
// and nothing is reported.
class ContactSynchronizer : public QObject
{
    Q_OBJECT
public:
    ContactSynchronizer(
        Vorn::Controllers::Search::ContactSearch* searchController, bool xmppEnabled, bool importAll, QObject* parent);

    // Starts looking contact up by the value of its property key; true when the search started.
    bool syncWithDirectory(IContact* contact, int key);
    // What the directory gave, by property key; empty before a report.
    QMap<int, QVariant> getProperties() const { return m_Properties; }

signals:
    void syncDone();
    void syncError();

private:
    Vorn::Controllers::Search::ContactSearch* m_SearchController;
    bool m_XmppEnabled;
    bool m_ImportAll;
    QMap<int, QVariant> m_Properties;
};

} // namespace Contacts
} // namespace Vorn
