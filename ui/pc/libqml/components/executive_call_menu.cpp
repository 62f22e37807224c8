/*
 * Offers the choice of whom the user's calls go out for. The choice itself is not stored here: it
 * is read from and written to the session's executive handler, and a null contact there stands for
 * the user's own calls. A menu made by createMenu() marks the present choice as it opens and
 * passes the picked action to choose(), which updates the handler and then signals the change.
 */
#include "libqml/components/executive_call_menu.h"

#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>
#include <QQmlEngine>

namespace QML {

namespace {
// Marks the "Call As" entry for the user's own calls.
const char* const OwnCallsProperty = "ownCalls";
// Contacts manager model of the executives.
constexpr int ExecutivesModel = 0x8000;
} // namespace

ExecutiveCallMenu::ExecutiveCallMenu(Vorn::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{
    // Without a session or with the setting off, the model stays null, which is how users of this
    // object tell that there are no executives to list.
    if (!session || !Vorn::Configuration::flag(session->getConfig(), Vorn::Configuration::Id::Executives))
        return;
    ZU_LOG_INFO << "Creating executives model";
    if (Vorn::Contacts::Contacts* contacts = session->contactsManager().data())
        m_Executives = contacts->getModel(ExecutivesModel);
}

QObject* ExecutiveCallMenu::executiveCallContact() const
{
    Vorn::Controllers::ExecutiveHandler* handler = m_Session ? m_Session->getExecutiveHandler() : nullptr;
    return handler ? handler->getExecutiveCallContact() : nullptr;
}

QMenu* ExecutiveCallMenu::createMenu()
{
    // The scene keeps the menu; it is the program's, not the scene's to collect.
    auto* menu = new QMenu();
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    // The menu has no parent to delete it, so this connection ends its life with this object.
    // deleteLater() puts the deletion off until the event loop runs.
    ZU_CONNECT(this, &QObject::destroyed, menu, &QObject::deleteLater);
    ZU_CONNECT(menu, &QMenu::triggered, this, &ExecutiveCallMenu::choose);
    ZU_CONNECT(menu, &QMenu::aboutToShow, this, [this, menu] {
        const auto* current = qobject_cast<const Vorn::Contacts::IContact*>(executiveCallContact());
        QAction* own = new QAction(tr("Myself"), menu);
        own->setCheckable(true);
        own->setProperty(OwnCallsProperty, true);
        // For an empty menu value(0) yields null, and insertAction() then simply appends the
        // entry.
        menu->insertAction(menu->actions().value(0), own);
        // The own entry is told apart by pointer, not by data: its data is unset and reads as 0,
        // which must not be compared with a contact id. With no executive chosen it alone is
        // checked; otherwise the action holding the chosen contact's id is.
        for (QAction* action : menu->actions())
            action->setChecked(action == own ? !current : current && action->data().toInt() == current->getId());
    });
    return menu;
}

void ExecutiveCallMenu::sortOrderChanged()
{
    if (m_Session && m_Session->getExecutiveHandler())
        emit executiveCallContactChanged();
}

void ExecutiveCallMenu::choose(QAction* action)
{
    if (!m_Session) {
        ZU_LOG_ERROR << "m_Session failed. Returning from failed assertion";
        return;
    }
    Vorn::Controllers::ExecutiveHandler* handler = m_Session->getExecutiveHandler();
    if (!handler) {
        ZU_LOG_ERROR << "m_Session->getExecutiveHandler() failed. Returning from failed assertion";
        return;
    }
    // Tested before the id lookup, since this entry has no contact id and its data would read as
    // 0.
    if (action && action->property(OwnCallsProperty).toBool()) {
        handler->setExecutiveCallContact(nullptr);
        emit executiveCallContactChanged();
        return;
    }
    Vorn::Contacts::Contacts* manager = m_Session->contactsManager().data();
    Vorn::Contacts::IContact* contact = action && manager ? manager->getContact(action->data().toInt()) : nullptr;
    // An id that no longer finds a contact leaves the previous choice in force and sends no
    // signal.
    if (!contact)
        return;
    handler->setExecutiveCallContact(contact);
    emit executiveCallContactChanged();
}

} // namespace QML
