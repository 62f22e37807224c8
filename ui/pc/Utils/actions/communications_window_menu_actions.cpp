/*
 * Answers the communications window's calls with a null options menu and two empty methods, so a
 * caller must test the menu before using it; the constructor keeps nothing but the parent.
 */
#include "Utils/actions/communications_window_menu_actions.h"

#include "libqml/components/communications_window.h"
#include "vorn/contacts/contacts.h"

namespace Utils {
namespace Actions {

CommunicationsWindowMenuActions::CommunicationsWindowMenuActions(
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
    Vorn::Controllers::CommsSessionController* controller, QML::CommunicationsWindow* window, QObject* parent)
    : QObject(parent)
{
    Q_UNUSED(contacts)
    Q_UNUSED(controller)
    Q_UNUSED(window)
}

QMenu* CommunicationsWindowMenuActions::createOptionsMenu()
{
    return nullptr;
}

void CommunicationsWindowMenuActions::connectCallSignals() { }

void CommunicationsWindowMenuActions::refreshCallSpecificActions() { }

} // namespace Actions
} // namespace Utils
