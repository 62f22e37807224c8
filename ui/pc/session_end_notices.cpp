/*
 * Shows why a session ended or failed, timed so that the closing of the session's windows does not
 * take the box along. announce() serves the sign-out notices: while a session is open it stores
 * title and text in m_Waiting, otherwise it shows the box. sessionClosed() empties that list
 * through zero timers and has to be called once the session is gone, or the notices go back to
 * waiting. sessionError() bypasses the list and, with a session open, only puts its box off to a
 * later event-loop turn.
 */
#include "session_end_notices.h"

#include "Dialogs/message_window.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QTimer>

#include <utility>

namespace {

using Vorn::Sessions::SessionManagerBase;

// The texts keep the application's translation context, where they were first translated.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Application)
};

// The box that names a session's failure.
void showSessionErrorBox(SessionManagerBase::Error error, bool onTop)
{
    switch (error) {
    case SessionManagerBase::NetworkUnreachable:
        Dialogs::MessageWindow::showWarning(Texts::tr("Connection Error"),
            Texts::tr("Client is unable to connect to the server. Check your internet connection. If the "
                      "problem persists please contact your service provider."),
            onTop, QDialogButtonBox::Ok);
        break;
    case SessionManagerBase::AuthenticationFailed:
        Dialogs::MessageWindow::showCritical(
            Texts::tr("Invalid User"), Texts::tr("Authentication failed"), onTop, QDialogButtonBox::Ok);
        break;
    case SessionManagerBase::ServerConnectionFailed:
        Dialogs::MessageWindow::showWarning(Texts::tr("Connection Error"),
            Texts::tr("Connection to server failed. Try again later. If the problem persists please contact "
                      "your service provider."),
            onTop, QDialogButtonBox::Ok);
        break;
    case SessionManagerBase::CertificateNotTrusted:
        Dialogs::MessageWindow::showCritical(Texts::tr("Untrusted Server"),
            Texts::tr("The server's certificate could not be verified, so the connection was refused. If the "
                      "problem persists please contact your service provider."),
            onTop, QDialogButtonBox::Ok);
        break;
    // Every error without a case of its own is reported as a configuration error, so a new enum
    // value gets this text until it is given a case.
    default:
        Dialogs::MessageWindow::showWarning(Texts::tr("Login Failed"),
            Texts::tr("Configuration error, please contact your service provider."), onTop, QDialogButtonBox::Ok);
        break;
    }
}

QString enumKey(const char* enumName, int value)
{
    const QMetaObject& meta = SessionManagerBase::staticMetaObject;
    const QMetaEnum metaEnum = meta.enumerator(meta.indexOfEnumerator(enumName));
    // valueToKey() returns null for a value the enum does not name, which becomes an empty string
    // in the log.
    return QString::fromLatin1(metaEnum.valueToKey(value));
}

} // namespace

// Both functions are called without a test for emptiness, so the owner must pass callable ones.
SessionEndNotices::SessionEndNotices(std::function<bool()> sessionOpen, std::function<bool()> onTop)
    : m_SessionOpen(std::move(sessionOpen))
    , m_OnTop(std::move(onTop))
{
}

void SessionEndNotices::forcedLogout()
{
    // The application name is filled in after the lookup, because the translation is found by the
    // text with its %1 still in place.
    announce(Texts::tr("Forced Logout"),
        Texts::tr("You have been signed out due to signing in from another %1 client.")
            .arg(QCoreApplication::applicationName()));
}

void SessionEndNotices::authorizationFailed()
{
    announce(Texts::tr("Credentials Changed"),
        Texts::tr("Your credentials have been changed and the client was forced to sign out. Please add your new "
                  "credentials and sign in again."));
}

void SessionEndNotices::sessionError(SessionManagerBase::State state, SessionManagerBase::Error error)
{
    ZU_LOG_ERROR << "Session error. State=" << enumKey("State", state) << ", Error=" << enumKey("Error", error);
    // Asked now and captured by value, so the delayed box uses the setting from the time of the
    // error, even if the session has closed since.
    const bool onTop = m_OnTop();
    if (!m_SessionOpen()) {
        showSessionErrorBox(error, onTop);
        return;
    }
    // An open session closes right after its error, and the window registry's sweep of the
    // session's windows would take a box shown now along: it opens on the next turn.
    QTimer::singleShot(0, this, [error, onTop] { showSessionErrorBox(error, onTop); });
}

void SessionEndNotices::sessionClosed()
{
    // After the window registry's sweep of the session's windows, which follows the session's end.
    const QList<QPair<QString, QString>> waiting = std::exchange(m_Waiting, {});
    // The list was emptied beforehand because announce() may append to it again: if a new session
    // is open when a timer fires, the notice waits for that one to end. Two waiting notices get
    // two timers, started in the order they were announced; none fires once this object is
    // destroyed.
    for (const auto& notice : waiting)
        QTimer::singleShot(0, this, [this, notice] { announce(notice.first, notice.second); });
}

void SessionEndNotices::announce(const QString& title, const QString& text)
{
    if (m_SessionOpen()) {
        m_Waiting.append({title, text});
        return;
    }
    // The on-top setting is asked for when the box opens, so a notice that waited uses the one
    // valid by then.
    Dialogs::MessageWindow::execInformation(title, text, m_OnTop(), QDialogButtonBox::Ok, nullptr, false, false);
}
