/*
 * Turns key presses, its own and those handed to keyHandler(), into calls on the QML scene:
 * sendDTMF() for a tone, appendClipboardText() for Ctrl+V. Such a key loads the scene if there is
 * a call; with no root object the key is dropped. Escape and loss of activation hide the pad.
 */
#include "libqml/components/communications/communication_window_dialpad.h"

#include "vorn/controllers/communication_session.h"

#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>

namespace QML {

CommunicationWindowDialpad::CommunicationWindowDialpad(
    Vorn::Controllers::CommunicationSession* session, QWidget* parent)
    : View(parent)
    , m_Session(session)
{
    setObjectName(QStringLiteral("CommunicationWindowDialpad"));
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);
}

CommunicationWindowDialpad::~CommunicationWindowDialpad() = default;

QObject* CommunicationWindowDialpad::session() const
{
    return m_Session.data();
}

int CommunicationWindowDialpad::toneForKey(int key)
{
    // Qt's digit key codes are consecutive, so Key_7 minus Key_0 gives tone 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Asterisk:
        return StarTone;
    case Qt::Key_NumberSign:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return HashTone;
    default:
        return -1;
    }
}

void CommunicationWindowDialpad::keyHandler(QKeyEvent* event)
{
    if (!event)
        return;
    const bool paste = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V;
    const int tone = paste ? -1 : toneForKey(event->key());
    // Tones need the scene, made now if the pad never showed; without a call they go nowhere.
    if ((paste || tone >= 0) && m_Session && m_Session->getCall())
        ensureLoaded();
    if (paste) {
        if (QQuickItem* root = rootObject())
            QMetaObject::invokeMethod(root, "appendClipboardText", Qt::DirectConnection);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape on a hidden pad sends no visibility signal.
        if (isVisible())
            hideDialpad();
        return;
    }
    if (tone < 0)
        return;
    // Queued, so the tone is sent from the event loop after this handler returns; queued calls
    // keep their order, and so do the digits.
    if (QQuickItem* root = rootObject())
        QMetaObject::invokeMethod(root, "sendDTMF", Qt::QueuedConnection, Q_ARG(QVariant, QVariant(tone)));
}

void CommunicationWindowDialpad::hideDialpad()
{
    hide();
    emit dialpadVisibleChanged();
}

bool CommunicationWindowDialpad::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        keyHandler(static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::WindowDeactivate)
        hideDialpad();
    // Reached for handled events too, so the base class sees each key and deactivation.
    return View::event(event);
}

} // namespace QML
