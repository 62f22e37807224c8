#pragma once

#include <QObject>

namespace Providers {
class MenuActionProvider;
}
namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace QML {
namespace Panes {
class ContactsPane;
}

// The options of the main window's lists that the user sets in the menus and finds again in the
// next session: offline contacts shown, the availability text shown in the rows, the own-presence
// panel open (only with chat and presence), and the name part the lists sort by, which the menu's
// two sort actions show checked. The contact list follows the first.
class ListOptions : public QObject
{
    Q_OBJECT

public:
    // The stored options; menuActions may be null.
    ListOptions(const Vorn::Configuration::Config* config, Providers::MenuActionProvider* menuActions,
        Panes::ContactsPane* contacts, QObject* parent);

    bool showOfflineContacts() const { return m_ShowOfflineContacts; }
    bool showStatus() const { return m_ShowStatus; }
    bool ownPresenceExpanded() const { return m_OwnPresenceExpanded; }

    // Each setter stores its option and tells of it.
    void setShowOfflineContacts(bool show);
    void setShowStatus(bool show);
    // Stored with store(); tells only of a change.
    void setOwnPresenceExpanded(bool expanded);
    void setSortByFirstName(bool byFirstName);
    // What is stored when the window goes.
    void store() const;

signals:
    void showOfflineContactsChanged();
    void showStatusChanged();
    void ownPresenceExpandedChanged();

private:
    Providers::MenuActionProvider* m_MenuActions;
    Panes::ContactsPane* m_Contacts;
    bool m_ShowOfflineContacts = true;
    bool m_ShowStatus = false;
    bool m_OwnPresenceExpanded = false;
};

} // namespace QML
