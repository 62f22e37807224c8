/*
 * Holds back the closing of a window while its session has a call, until the user answers Yes.
 * mayClose() asks without waiting for the answer and refuses; the Yes sets m_Confirmed and emits
 * closeConfirmed(), and the close that follows passes. closed() takes the confirmation back.
 */
#include "libqml/components/communications/close_guard.h"

#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

namespace QML {
namespace Communications {

CloseGuard::CloseGuard(Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, QObject* window)
    : QObject(window)
    , m_Session(session)
    , m_Factory(factory)
    , m_Window(window)
{
}

bool CloseGuard::mayClose()
{
    if (m_Session && m_Session->callActive() && !m_Confirmed) {
        ZU_LOG_WARNING << "We have an ongoing call, are you sure you wish to close?";
        ask();
        return false;
    }
    return true;
}

void CloseGuard::ask()
{
    if (m_QuestionOpen)
        return;
    ZU_LOG_WARNING << "Querying confirmation!";
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Warning - End Call?"),
        tr("Closing this communication window will end the call. Are you sure you want to end the call and close "
           "the window?"),
        m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &CloseGuard::onConfirmed);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageRejected, this, &CloseGuard::onRejected);
    // showQuestion() is given no parent, so the window's destruction has to close the box
    // explicitly.
    ZU_CONNECT(m_Window, &QObject::destroyed, box, &QWidget::close);
    m_Question = box;
    m_QuestionOpen = true;
}

void CloseGuard::disconnectDialogSignaling()
{
    ZU_LOG_WARNING << "Disconnecting dialog signaling!";
    m_QuestionOpen = false;
    if (m_Question)
        m_Question->disconnect(this);
}

void CloseGuard::onConfirmed()
{
    ZU_LOG_WARNING << "Confirmed!";
    disconnectDialogSignaling();
    // Set before the signal: a receiver that closes the window at once comes back to mayClose(),
    // which must then return true.
    m_Confirmed = true;
    emit closeConfirmed();
}

void CloseGuard::onRejected()
{
    ZU_LOG_WARNING << "Rejected!";
    // m_Confirmed stays false, so the next close during the call asks again.
    disconnectDialogSignaling();
}

} // namespace Communications
} // namespace QML
