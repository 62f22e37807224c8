/*
 * Builds the strip hidden, with slots that do nothing when signalled, and holds the session
 * through a guarded pointer that turns null when the session is destroyed.
 */
#include "libqml/components/notifications_widget.h"

#include "vorn/controllers/communication_session.h"

namespace QML {

NotificationsWidget::NotificationsWidget(Vorn::Controllers::CommunicationSession* session, QWidget* parent)
    : View(parent)
    , m_Session(session)
{
    // Without an explicit hide, Qt would show a child widget together with its parent.
    hide();
}

void NotificationsWidget::checkIfNeedsToBeVisible() { }

void NotificationsWidget::closeContactList() { }

void NotificationsWidget::transferCallTriggered() { }

void NotificationsWidget::callParkTriggered() { }

void NotificationsWidget::addParticipantsTriggered() { }

} // namespace QML
