#pragma once

#include <QObject>
#include <QPointer>

class QMenu;

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Actions {
class Provider;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {
namespace Communications {

// The actions a communications window offers: the session's actions provider (what the scenes offer
// for the session, the desktop share only without a second share back end), and the window's Options
// menu while that is open.
class WindowActions : public QObject
{
    Q_OBJECT

public:
    // The provider comes from the factory, with the window as its parent; none without a factory.
    WindowActions(Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, QObject* window);

    Vorn::Actions::Provider* sessionActions() const { return m_SessionActions; }

    bool optionsMenuVisible() const { return !m_OptionsMenu.isNull(); }
    // The Options menu the window opens (or null): visible until it is gone.
    QMenu* trackOptionsMenu(QMenu* menu);

signals:
    void optionsMenuVisibleChanged();

private:
    Vorn::Actions::Provider* m_SessionActions = nullptr;
    QPointer<QMenu> m_OptionsMenu;
};

} // namespace Communications
} // namespace QML
