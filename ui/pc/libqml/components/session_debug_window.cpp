/*
 * Keeps a window's SIP log in step with whichever list model it is given. setModel swaps the model
 * and its connections, then followProtocolLog scans the rows for the SIP sub-session, and does so
 * again on each row insertion or removal. The log is not copied here: protocolLog reads it from
 * the sub-session when asked, and protocolLogChanged tells readers to ask again.
 */
#include "libqml/components/session_debug_window.h"

#include "Utils/windowing/window_manager.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sessions/sub_session_model.h"
#include "zu/core/logging/logging.h"

#include <QEvent>

namespace QML {

namespace {

// A window 800 wide and 200 high grows to 800 by 480; one already 480 high keeps its size, however
// narrow.
const QSize LogSize(640, 480);

} // namespace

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
    // With m_Model in this test, a destroyed model would look like no change and modelChanged
    // would never be emitted for its loss.
    if (model == m_Held)
        return;
    if (m_Model)
        disconnect(m_Model, nullptr, this, nullptr);
    m_Model = model;
    m_Held = model;
    if (model) {
        ZU_CONNECT(model, &QObject::destroyed, this, qOverload<>(&SessionDebugWindow::setModel));
        ZU_CONNECT(model, &QAbstractItemModel::rowsInserted, this, &SessionDebugWindow::followProtocolLog);
        ZU_CONNECT(model, &QAbstractItemModel::rowsRemoved, this, &SessionDebugWindow::followProtocolLog);
    }
    emit modelChanged(model);
    followProtocolLog();
}

QStringList SessionDebugWindow::protocolLog() const
{
    return m_Sip ? m_Sip->log() : QStringList();
}

void SessionDebugWindow::followProtocolLog()
{
    Vorn::Sessions::SubSession* sip = nullptr;
    const int role = Vorn::Sessions::SubSessionModel::SubSessionRole;
    // If several rows are SIP, the last one wins. Without a model the loop does not run, so the
    // old sub-session is let go.
    for (int row = 0; m_Model && row < m_Model->rowCount(); ++row) {
        auto* subSession
            = qobject_cast<Vorn::Sessions::SubSession*>(m_Model->index(row, 0).data(role).value<QObject*>());
        if (subSession && subSession->getType() == Vorn::Sessions::SubSession::SIP)
            sip = subSession;
    }
    // A destroyed sub-session has already nulled m_Sip, so a scan that finds none stops here; the
    // destroyed() connection below tells the readers in that case.
    if (sip == m_Sip)
        return;
    if (m_Sip)
        disconnect(m_Sip, nullptr, this, nullptr);
    m_Sip = sip;
    if (sip) {
        // The sub-sessions' rows fit the window's first size; a protocol log needs room to be read.
        if (height() < LogSize.height())
            resize(qMax(width(), LogSize.width()), LogSize.height());
        ZU_CONNECT(sip, &Vorn::Sessions::SubSession::logged, this, &SessionDebugWindow::protocolLogChanged);
        ZU_CONNECT(sip, &QObject::destroyed, this, &SessionDebugWindow::protocolLogChanged);
    }
    emit protocolLogChanged();
}

void SessionDebugWindow::setModel()
{
    setModel(nullptr);
}

} // namespace QML
