#include "libqml/components/session_debug_window.h"

#include "Utils/windowing/window_manager.h"
#include "zu/core/logging/logging.h"

#include <QEvent>

namespace QML {

const char* const SessionDebugWindow::SceneUrl = "qrc:/windows/SessionDebugWindow/SessionDebugWindow.qml";

SessionDebugWindow::SessionDebugWindow(QWidget* parent)
    : Window(false, parent)
{
    retranslate();
    // A view of one session: it goes when the session ends.
    if (Utils::WindowManager* registry = Utils::WindowManager::instance())
        registry->registerWindow(this);
}

void SessionDebugWindow::retranslate()
{
    setTitle(tr("Session Debug"));
}

void SessionDebugWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Window::changeEvent(event);
}

SessionDebugWindow::~SessionDebugWindow() = default;

void SessionDebugWindow::setModel(QAbstractItemModel* model)
{
    if (model == m_Held)
        return;
    if (m_Model)
        disconnect(m_Model, nullptr, this, nullptr);
    m_Model = model;
    m_Held = model;
    if (model)
        ZU_CONNECT(model, &QObject::destroyed, this, qOverload<>(&SessionDebugWindow::setModel));
    emit modelChanged(model);
}

void SessionDebugWindow::setModel()
{
    setModel(nullptr);
}

} // namespace QML
