#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Configuration {
class Config;
}
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {
namespace Communications {

// What the communications window gives each of its panes: the session, the services the panes read,
// and the window as the parent of their dialogs (a plain widget: a pane never reaches into the window).
struct PaneContext
{
    Vorn::Controllers::CommunicationSession* session = nullptr;
    Vorn::Sessions::SessionManagerBase* sessionManager = nullptr;
    Providers::Factory* factory = nullptr;
    QWidget* window = nullptr;
};

// A pane controller of the communications window: it owns one part's state, is offered to the scenes
// as a property of the window, and asks the window by signals for what only the window does (a menu
// at the cursor here; a pane's own signals for the layout pass or an alert).
class Pane : public QObject
{
    Q_OBJECT

public:
    Pane(const PaneContext& context, QObject* parent);

signals:
    // A menu to pop up at the cursor; the window takes it.
    void menuRequested(QMenu* menu);

protected:
    Vorn::Controllers::CommunicationSession* session() const;
    Vorn::Sessions::SessionManagerBase* sessionManager() const { return m_SessionManager; }
    Providers::Factory* factory() const { return m_Factory; }
    QWidget* window() const { return m_Window; }
    // The provider configuration; null without a session manager.
    const Vorn::Configuration::Config* config() const;

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Vorn::Sessions::SessionManagerBase* m_SessionManager;
    Providers::Factory* m_Factory;
    QWidget* m_Window;
};

} // namespace Communications
} // namespace QML
