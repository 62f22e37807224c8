/*
 * Sets up the dial pad's frameless window and gives its scene access to it as rootWindow, and
 * through it to the session, which reads null once it is gone.
 */
#include "libqml/components/communication_window_dialpad.h"

#include "vorn/controllers/communication_session.h"

#include <QQmlContext>

namespace QML {

CommunicationWindowDialpad::CommunicationWindowDialpad(
    Vorn::Controllers::CommunicationSession* session, QWidget* parent)
    : View(parent)
    , m_Session(session)
{
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);
}

QObject* CommunicationWindowDialpad::sessionObject() const
{
    return m_Session.data();
}

void CommunicationWindowDialpad::keyHandler(QKeyEvent* event)
{
    Q_UNUSED(event)
}

void CommunicationWindowDialpad::hideDialpad()
{
    // Hidden before the signal, so that a handler asking isVisible gets false.
    hide();
    emit dialpadVisibleChanged();
}

} // namespace QML
