#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Actions {
class ContactSourceComposite;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
} // namespace Vorn

namespace Utils {

// The "Add to Group" and "Remove from Group" submenus of the selected contacts, and "Delete
// Contacts" for several. One contact's entries go to the factory, which changes its groups; the
// entries of several are announced by the signals. Every entry belongs to its menu. The texts keep
// the menu handler's translation context, as part of its menus.
class ContactGroupEntries : public QObject
{
    Q_OBJECT
public:
    ContactGroupEntries(Providers::Factory* factory, QObject* parent);

    // Inserts the entries before `before`; nothing for a temporary contact or without contacts.
    void addGroupActions(QMenu* menu, QAction* before, int mode, Vorn::Contacts::Contacts* contacts,
        Vorn::Actions::ContactSourceComposite* selection);

signals:
    void addContactsToGroup(int groupId);
    void removeContactsFromGroup(int groupId);
    void removeContactsTriggered();

private:
    // One contact's submenus.
    void addContactGroupActions(
        QMenu* menu, QAction* before, Vorn::Contacts::Contacts* contacts, Vorn::Contacts::IContact* contact);
    // Several contacts' submenus and "Delete Contacts".
    void addContactsGroupActions(QMenu* menu, QAction* before, int mode, Vorn::Contacts::Contacts* contacts,
        const QList<Vorn::Contacts::IContact*>& selected);

    QPointer<Providers::Factory> m_Factory;
};

} // namespace Utils
