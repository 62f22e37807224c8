#pragma once

#include "vorn/actions/actions_provider_factory.h"
#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;

namespace Vorn {
namespace Actions {
class Action;
class ActionData;
class ActionsProviderFactory;
class Provider;
} // namespace Actions
namespace Contacts {
class Contacts;
class IContact;
class IGroup;
} // namespace Contacts
namespace Controllers {
class CommsSessionController;
}
} // namespace Vorn

namespace Utils {

// What the platform's actions are called in menus and tool tips, and the menus made of them.
// Short-lived: a caller makes one when it builds a menu. The entries belong to the menu they are
// made for, and a click on one triggers its platform action once.
class ActionsHelper : public QObject
{
    Q_OBJECT

public:
    // The menu modes (createContextMenu's mode, createAction's flags).
    enum Mode {
        ContactMode = 2,
        HistoryMode = 4,
        BusyLampMode = 8,
        ActiveCommsMode = 16,
        MixedMode = 18,
        TextFieldMode = 32,
    };

    // factory receives the group menu's "Edit" and "Remove" (its editGroupTriggered() and
    // removeGroupTriggered(), slots of the program's factory); any of the three may be null.
    ActionsHelper(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
        Vorn::Controllers::CommsSessionController* controller, Vorn::Actions::ActionsProviderFactory* factory);
    ActionsHelper(
        Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts, Vorn::Actions::ActionsProviderFactory* factory);

    // The translated text of a platform action in its current state: the text that ends or removes
    // it while it is active, else its add-mode text when asked for, else its idle text. A null
    // provider counts as not active; an id without text gives an empty string.
    static QString getActionText(int id, Vorn::Actions::Provider* provider, bool addMode);
    // Whether the action is running on the provider's source.
    static bool isActionActive(int id, Vorn::Actions::Provider* provider);
    // Whether the action is running in that communications session.
    static bool isSessionActiveFor(int id, QObject* session);
    // Whether a call action (4, 5, 6) would go to someone already in a one-to-one call.
    bool hasActiveCallWith(int id, QObject* source) const;

    // The entry for a platform action, child of parent, or null when it is disabled or makes no
    // sense for the selection (see the modes).
    QAction* createAction(Vorn::Actions::Action* action, Vorn::Actions::Provider* provider, QObject* parent, int flags);
    // The entry for the provider's action of that id, unfiltered; null when it holds none.
    QAction* createActionById(int id, Vorn::Actions::Provider* provider, QObject* parent, bool addMode);

    // New menus without a parent, in the provider's order. A context menu filters and separates
    // its entries by mode; extra (when given) stands before "View Profile", or at the end. When
    // firstContactActionIndex points to -1 it receives where the contact-management entries start.
    QMenu* createContextMenu(
        Vorn::Actions::Provider* provider, QAction* extra, int mode, int* firstContactActionIndex = nullptr);
    QMenu* createMenu(Vorn::Actions::Provider* provider, int flags);
    // For a provider whose source is a contact group: its actions, then the group's own entries.
    QMenu* createGroupContextMenu(Vorn::Actions::Provider* provider);
    // "Edit" and "Remove" (not for the favourites), then the move entries (for the user's own
    // groups only), each child of parent.
    QList<QAction*> createGroupMenu(Vorn::Contacts::IGroup* group, QObject* parent);

    // A sub-action's entry: its number's kind, ": " and the contact's value of its property.
    static QString phoneTypeSuffix(const Vorn::Actions::ActionData& subAction, const Vorn::Contacts::IContact* contact);
    // Gives the entry a submenu with one entry per sub-action of the platform action, each
    // triggering it that way; nothing without sub-actions or a single contact.
    static void addSubActions(QAction* entry, Vorn::Actions::Action* action, Vorn::Actions::Provider* provider);

private:
    // The single contact of the provider's source as flags see it, or null.
    static Vorn::Contacts::IContact* selectedContact(Vorn::Actions::Provider* provider, int flags);
    bool leftOut(Vorn::Actions::Action* action, Vorn::Actions::Provider* provider, int flags) const;
    static QAction* linkedEntry(
        Vorn::Actions::Action* action, Vorn::Actions::Provider* provider, QObject* parent, const QString& text);
    static bool belongsInContextMenu(int id, int mode);
    // The one contact the provider's source stands for, whatever the list.
    static Vorn::Contacts::IContact* sourceContact(Vorn::Actions::Provider* provider);

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    QPointer<Vorn::Actions::ActionsProviderFactory> m_Factory;
};

} // namespace Utils
