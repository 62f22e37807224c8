/*
 * Keeps the list options in members and passes each change on to the settings, the contact list or
 * the menu. Most setters write the setting at once, but the own-presence state stays in memory
 * until store() is called.
 */
#include "libqml/components/list_options.h"

#include "Providers/menu_action_provider.h"
#include "libqml/components/panes/contacts_pane.h"
#include "vorn/configuration/config.h"
#include "vorn/settings/settings_catalogue.h"

#include <QAction>

namespace QML {

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;

// With the chat and presence flag off, the panel starts closed whatever the setting holds.
ListOptions::ListOptions(const Vorn::Configuration::Config* config, Providers::MenuActionProvider* menuActions,
    Panes::ContactsPane* contacts, QObject* parent)
    : QObject(parent)
    , m_MenuActions(menuActions)
    , m_Contacts(contacts)
    , m_ShowStatus(Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus))
    , m_OwnPresenceExpanded(Vorn::Configuration::flag(config, Vorn::Configuration::Id::XmppChatAndPresence)
          && Vorn::readSetting(SettingsCatalogue::OwnPresenceExpanded))
{
}

void ListOptions::setShowOfflineContacts(bool show)
{
    // The contact list is used unchecked, so it must not be null. The signal comes last, when
    // list, setting and member already agree.
    m_Contacts->setShowOfflineContacts(show);
    Vorn::writeSetting(SettingsCatalogue::ShowOfflineContacts, show);
    m_ShowOfflineContacts = show;
    emit showOfflineContactsChanged();
}

void ListOptions::setShowStatus(bool show)
{
    m_ShowStatus = show;
    Vorn::writeSetting(SettingsCatalogue::ShowPresenceStatus, show);
    emit showStatusChanged();
}

void ListOptions::setOwnPresenceExpanded(bool expanded)
{
    if (expanded == m_OwnPresenceExpanded)
        return;
    m_OwnPresenceExpanded = expanded;
    emit ownPresenceExpandedChanged();
}

void ListOptions::setSortByFirstName(bool byFirstName)
{
    // The order is stored even without a menu; only the check marks are skipped then.
    Vorn::writeSetting(
        SettingsCatalogue::ContactListSort, byFirstName ? QStringLiteral("first name") : QStringLiteral("last name"));
    if (!m_MenuActions)
        return;
    // setChecked() emits toggled() but not triggered(), so a handler on triggered() is not called
    // from here.
    if (QAction* action = m_MenuActions->action(MenuActionId::SortByFirstName))
        action->setChecked(byFirstName);
    if (QAction* action = m_MenuActions->action(MenuActionId::SortByLastName))
        action->setChecked(!byFirstName);
}

void ListOptions::store() const
{
    Vorn::writeSetting(SettingsCatalogue::OwnPresenceExpanded, m_OwnPresenceExpanded);
}

} // namespace QML
