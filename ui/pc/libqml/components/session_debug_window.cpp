#include "libqml/components/session_debug_window.h"

#include "zu/core/logging/logging.h"

namespace QML {

const char* const SessionDebugWindow::SceneUrl = "qrc:/windows/SessionDebugWindow/SessionDebugWindow.qml";

SessionDebugWindow::SessionDebugWindow(QWidget* parent)
    : Window(false, parent)
{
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
