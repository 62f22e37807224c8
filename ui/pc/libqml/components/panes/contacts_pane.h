#pragma once

#include "Utils/selection/contact_selection_handler.h"
#include "vorn/contacts/igroup.h"
#include "vorn/models/selection_handler.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>

class QItemSelectionModel;
class QWidget;

namespace Widgets {
class GroupNameInput;
}

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Models {
class ContactGroupSortProxy;
class SearchFilter;
class SearchGroups;
} // namespace Models
} // namespace Vorn

namespace QML {
namespace Panes {

// The contact list of the contact and directory panes: the user's list by groups, the user's
// contacts found by the search text, and whichever of these (or the directory) the list shows,
// with its selection. It owns these models; the contacts manager's own models it only reads.
// It also carries out the contact and group commands of the menus and keys on its selection, and
// the user's own profile photo; what reaches the service goes through the contacts manager.
class ContactsPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Vorn::Models::SelectionHandler* contactModel READ contactModel CONSTANT)
    Q_PROPERTY(Utils::ContactSelectionHandler* selectionHandler READ selectionHandler CONSTANT)
    Q_PROPERTY(QAbstractItemModel* favoriteModel READ favouritesModel CONSTANT)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchingChanged)
    Q_PROPERTY(int onlineContactsCount READ onlineContactsCount NOTIFY onlineContactsCountChanged)

public:
    // Without a contacts manager every list is empty.
    ContactsPane(Vorn::Contacts::Contacts* manager, const Vorn::Configuration::Config* config, QObject* parent);

    // The list the pane shows (a selection proxy whose source is switched).
    Vorn::Models::SelectionHandler* contactModel() const { return m_ContactListModel; }
    Utils::ContactSelectionHandler* selectionHandler() const { return m_Selection; }
    QItemSelectionModel* selectionModel() const;
    QAbstractItemModel* favouritesModel() const { return m_FavouritesModel; }
    // The user's list by groups, and the user's contacts found by the search text.
    Vorn::Models::ContactGroupSortProxy* contactsProxy() const { return m_ContactsProxy; }
    Vorn::Models::ContactGroupSortProxy* ownSearchProxy() const { return m_OwnSearchProxy; }
    Vorn::Models::SearchFilter* ownContactsFilter() const { return m_OwnContactsFilter; }
    Vorn::Contacts::IGroup* ownContactsGroup() const { return m_OwnContactsGroup.data(); }
    // The user's contacts found, then the directory searches' result groups.
    Vorn::Models::SearchGroups* ownSearchGroups() const { return m_OwnSearchGroups; }

    // The list shows something other than the user's list by groups.
    bool isSearching() const;
    int onlineContactsCount() const;

    // The user's contacts are looked for by the text as typed.
    void setSearchText(const QString& text);
    // The list shows source from now on: the user's list, the search results or the directory.
    void showList(QAbstractItemModel* source);
    // Re-sorts both lists by the name part the user chose last.
    void updatePrimarySortField();
    // Offline contacts stay out of the list by groups unless shown.
    void setShowOfflineContacts(bool show);
    void clearSelection();
    void retranslate();
    // Asks, without blocking, whether to remove the selected contacts from the list, and asks the
    // service to remove them on Yes. The question closes with the pane.
    void askToRemoveSelection(bool alwaysOnTop);
    // The list's Delete key asks the same; any other key (Backspace) removes nothing.
    void removeSelectionOnKey(int key, bool alwaysOnTop);
    // "Add Contact": the card of each selected person not in the list yet (or a box naming the
    // similar contact already there), else the card of a new contact (contactCardRequested).
    void addSelectedContacts(bool alwaysOnTop);
    // The selected contacts join, or leave, the group of that id.
    void setSelectionInGroup(int groupId, bool member);
    // "Add Group": the group-name dialog, one at a time, closed with the pane; its name goes to
    // the service through addGroup().
    void showAddGroupDialog(bool alwaysOnTop);
    void addGroup(const QString& name);
    // A new group needs the service: the open dialog cannot be accepted while it is out of reach.
    void setServiceReachable(bool reachable);
    // "Change Profile Photo": a local image chosen in the file dialog (owned by owner) becomes the
    // user's picture; "Clear Profile Photo" removes it.
    void changeOwnPhoto(QWidget* owner);
    void clearOwnPhoto();

signals:
    void searchingChanged();
    void onlineContactsCountChanged();
    // The card of that person to add, or of a new contact when null.
    void contactCardRequested(Vorn::Contacts::IContact* contact);

private:
    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    Vorn::Models::SearchFilter* m_OwnContactsFilter = nullptr;
    Vorn::Models::SearchGroups* m_OwnSearchGroups = nullptr;
    Vorn::Contacts::GroupPtr m_OwnContactsGroup;
    Vorn::Models::ContactGroupSortProxy* m_OwnSearchProxy = nullptr;
    Vorn::Models::ContactGroupSortProxy* m_ContactsProxy = nullptr;
    Vorn::Models::SelectionHandler* m_ContactListModel = nullptr;
    Utils::ContactSelectionHandler* m_Selection = nullptr;
    QPointer<QAbstractItemModel> m_OnlineContacts;
    QPointer<QAbstractItemModel> m_FavouritesModel;
    QPointer<Widgets::GroupNameInput> m_GroupNameDialog;
};

} // namespace Panes
} // namespace QML
