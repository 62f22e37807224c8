#pragma once

#include "vorn/sessions/session_manager_base.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

// The boxes that tell the user why a session ended or could not start. The end of a session closes
// every registered window, a box too: one that names the end opens once the session is gone.
class SessionEndNotices : public QObject
{
    Q_OBJECT

public:
    SessionEndNotices(std::function<bool()> sessionOpen, std::function<bool()> onTop);

    void forcedLogout();
    void authorizationFailed();
    // A sign-in that failed, or an open session's error (which then closes it).
    void sessionError(Vorn::Sessions::SessionManagerBase::State state, Vorn::Sessions::SessionManagerBase::Error error);
    // The session is gone: what waited for it opens on the next turns.
    void sessionClosed();

private:
    void announce(const QString& title, const QString& text);

    std::function<bool()> m_SessionOpen;
    std::function<bool()> m_OnTop;
    // Titles and texts to show once the session is gone.
    QList<QPair<QString, QString>> m_Waiting;
};
