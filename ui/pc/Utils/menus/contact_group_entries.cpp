/*
 * Adds group membership entries to a contact menu, at the place the caller marks with an action.
 * addGroupActions() sorts out the selection and picks one of two paths. For a single contact the
 * entries carry the contact's id and call the factory directly; for several they only emit a group
 * id, and the receiver has to know which contacts are selected. In both paths a group appears in
 * one submenu only, chosen by membership.
 */
#include "Utils/menus/contact_group_entries.h"

#include "Providers/factory.h"
#include "Utils/actions/actions_helper.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/contacts/contacts.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace Utils {

namespace {

using Vorn::Contacts::IContact;
using Vorn::Contacts::IGroup;

// The lists of all contacts and of favourites are left out of both submenus.
bool isListGroup(int id)
{
    return id != IGroup::AllContactsId && id != IGroup::FavouritesId;
}

// A submenu for group entries, inserted before `before`; disabled when it stays empty.
QMenu* groupSubmenu(QMenu* menu, QAction* before, const QString& title)
{
    // insertMenu() does not take ownership, so the parent is what makes the submenu go with the
    // menu.
    auto* submenu = new QMenu(title, menu);
    menu->insertMenu(before, submenu);
    return submenu;
}

// Has to run after the submenu was filled, since it looks at the actions present at that moment.
void disableWhenEmpty(QMenu* submenu)
{
    submenu->setEnabled(!submenu->actions().isEmpty());
}

// The entry of one group in its submenu; its data is the group's id.
QAction* groupEntry(QMenu* submenu, const IGroup* group)
{
    // The entry belongs to its submenu, which goes with the menu.
    auto* entry = new QAction(submenu);
    // Icon text: an "&" in a group name is shown, not taken for a shortcut.
    entry->setIconText(group->getName());
    entry->setData(group->getId());
    submenu->addAction(entry);
    return entry;
}

} // namespace

ContactGroupEntries::ContactGroupEntries(Providers::Factory* factory, QObject* parent)
    : QObject(parent)
    , m_Factory(factory)
{
}

// One temporary contact calls off the entries for the whole selection. Sources that are not
// contacts are passed over, but they still count in the choice of path: one contact plus one other
// source takes the path for several.
void ContactGroupEntries::addGroupActions(QMenu* menu, QAction* before, int mode, Vorn::Contacts::Contacts* contacts,
    Vorn::Actions::ContactSourceComposite* selection)
{
    if (!selection || selection->isEmpty() || !contacts)
        return;
    const QList<Vorn::Actions::Source*> sources = selection->getSources();
    QList<IContact*> selected;
    for (Vorn::Actions::Source* source : sources) {
        auto* contact = qobject_cast<IContact*>(source);
        // Search results and other temporary contacts are in no group.
        if (contact && contact->isTemporary())
            return;
        if (contact)
            selected << contact;
    }
    if (sources.size() == 1) {
        // A lone source that is not a contact adds nothing. Several sources without any group to
        // offer also add nothing, not even "Delete Contacts".
        if (!selected.isEmpty())
            addContactGroupActions(menu, before, contacts, selected.first());
    } else if (!contacts->getGroups().isEmpty()) {
        addContactsGroupActions(menu, before, mode, contacts, selected);
    }
}

void ContactGroupEntries::addContactGroupActions(
    QMenu* menu, QAction* before, Vorn::Contacts::Contacts* contacts, IContact* contact)
{
    QMenu* add = groupSubmenu(menu, before, QCoreApplication::translate("Utils::MenuHandler", "Add to Group"));
    QMenu* remove = groupSubmenu(menu, before, QCoreApplication::translate("Utils::MenuHandler", "Remove from Group"));
    // In read-only mode the loop is skipped and both submenus stay visible but disabled.
    if (!contacts->isReadOnlyMode()) {
        for (IGroup* group : contacts->getGroups()) {
            if (!isListGroup(group->getId()))
                continue;
            const bool member = contact->isInGroup(group->getId());
            QAction* entry = groupEntry(member ? remove : add, group);
            entry->setProperty("CONTACT_ID", contact->getId());
            // The factory carries out group changes.
            if (m_Factory)
                connect(entry, &QAction::triggered, m_Factory.data(),
                    member ? &Providers::Factory::removeFromGroupTriggered : &Providers::Factory::addToGroupTriggered);
        }
    }
    disableWhenEmpty(add);
    disableWhenEmpty(remove);
}

void ContactGroupEntries::addContactsGroupActions(
    QMenu* menu, QAction* before, int mode, Vorn::Contacts::Contacts* contacts, const QList<IContact*>& selected)
{
    // Collects the groups that all selected contacts share. With one contact in groups 3 and 5 and
    // another in 5 and 7, the result is 5, so group 5 goes under "Remove from Group" and 3 and 7
    // under "Add to Group". Once nothing is shared, further contacts cannot change that and the
    // loop stops.
    QSet<int> common;
    for (int i = 0; i < selected.size(); ++i) {
        common = i == 0 ? selected.at(i)->getGroupIds() : common.intersect(selected.at(i)->getGroupIds());
        if (common.isEmpty())
            break;
    }
    // Unlike the path for one contact, read-only mode leaves these submenus out altogether.
    if (!contacts->isReadOnlyMode()) {
        QMenu* add = groupSubmenu(menu, before, QCoreApplication::translate("Utils::MenuHandler", "Add to Group"));
        QMenu* remove
            = groupSubmenu(menu, before, QCoreApplication::translate("Utils::MenuHandler", "Remove from Group"));
        for (IGroup* group : contacts->getGroups()) {
            if (!isListGroup(group->getId()))
                continue;
            const bool member = common.contains(group->getId());
            QAction* entry = groupEntry(member ? remove : add, group);
            const int id = group->getId();
            // Captures the id and not the group pointer, so the entry does not depend on the group
            // object still existing when it is clicked.
            connect(entry, &QAction::triggered, this, [this, member, id] {
                if (member)
                    emit removeContactsFromGroup(id);
                else
                    emit addContactsToGroup(id);
            });
        }
        disableWhenEmpty(add);
        disableWhenEmpty(remove);
    }
    menu->insertSeparator(before);
    // Entries of the history are not contacts to delete. Elsewhere the entry stays visible in
    // read-only mode, but disabled.
    if (mode != ActionsHelper::HistoryMode) {
        auto* remove = new QAction(QCoreApplication::translate("Utils::MenuHandler", "Delete Contacts"), menu);
        remove->setEnabled(!contacts->isReadOnlyMode());
        connect(remove, &QAction::triggered, this, &ContactGroupEntries::removeContactsTriggered);
        menu->insertAction(before, remove);
    }
}

} // namespace Utils
