#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QObject>

class QMenu;

namespace QML {
class CommunicationsWindow;
}
namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommsSessionController;
}
} // namespace Vorn

namespace Utils {
namespace Actions {

// The actions with which the user acts on a communications window's session. Only what the window
// calls exists yet.
class CommunicationsWindowMenuActions : public QObject
{
    Q_OBJECT
public:
    CommunicationsWindowMenuActions(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Controllers::CommsSessionController* controller, QML::CommunicationsWindow* window, QObject* parent);

    // A new parentless menu the caller owns; null while there is nothing to offer.
    QMenu* createOptionsMenu();
    void connectCallSignals();

signals:
    void deleteChatHistory();

public slots:
    void refreshCallSpecificActions();
};

} // namespace Actions
} // namespace Utils
