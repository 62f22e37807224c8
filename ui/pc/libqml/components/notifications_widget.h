#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

// The strip at the top of a communications window that shows, one at a time, what needs the user
// there. Only what the window wires exists yet: the strip stays hidden.
class NotificationsWidget : public View
{
    Q_OBJECT
public:
    NotificationsWidget(Vorn::Controllers::CommunicationSession* session, QWidget* parent);

public slots:
    void checkIfNeedsToBeVisible();
    void closeContactList();
    void transferCallTriggered();
    void callParkTriggered();
    void addParticipantsTriggered();

signals:
    void resizeWindow();

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
};

} // namespace QML
