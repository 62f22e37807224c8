#pragma once

#include "Dialogs/message_window.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

// Joins the room that a "zarn:" link names once the session can reach it: waits until the
// sub-sessions the room needs (SIP for its call, XMPP for its chat) and, for the user's own room,
// the My Room controller are ready, then asks the communications-session controller. A link that
// came from outside the program is put to the user first. Gives up with a message 20 s after the
// last readiness check.
class ZarnUrlHandler : public QObject
{
    Q_OBJECT
public:
    enum Origin {
        Inside, // clicked in one of the program's pages
        Outside, // the command line or another process: the user confirms before anything starts
    };
    static const int TimeoutMs = 20000;

    // payload: the Base64 text after "zarn:", or the whole link.
    explicit ZarnUrlHandler(const QString& payload, Origin origin = Inside);
    ~ZarnUrlHandler() override;

    QString payload() const { return m_Payload; }
    Origin origin() const { return m_Origin; }
    // Starts waiting for the room on the session; a null session does nothing. A link that is not
    // well formed is dropped with a log line.
    void initialize(Vorn::Sessions::SessionManagerBase* session);

    QString call() const { return m_Call; }
    QString chat() const { return m_Chat; }
    QString webcollab() const { return m_Webcollab; }
    bool isWaiting() const { return m_Timer.isActive(); }
    // The question to a link from outside while it is open, else null.
    Dialogs::MessageWindow* question() const { return m_Question; }
    // The owner's address in the address of a My Room ("dana@myroom.example" -> "dana@example");
    // empty when the address names no owner.
    static QString roomOwner(const QString& roomJid);

signals:
    void createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab);

public slots:
    void onStateChanged(const Vorn::Sessions::SubSession* subSession, Vorn::Sessions::SubSession::State state);
    void onMyRoomReady();
    void onTimeout();

private:
    using Readiness = std::optional<bool>; // empty: not waited for, counts as ready
    void addSubsession(Vorn::Sessions::SubSession* subSession, Readiness& ready);
    void checkAllReady();
    void stopWaiting();
    void askUser();
    void onAnswer(bool join);
    void join();
    QString roomName() const;

    QString m_Payload;
    Origin m_Origin;
    QString m_Call;
    QString m_Chat;
    QString m_Webcollab;
    QString m_ContactJid;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QList<QPointer<const QObject>> m_Watched;
    QTimer m_Timer;
    Readiness m_CallReady;
    Readiness m_ChatReady;
    Readiness m_MyRoomReady;
    QPointer<Dialogs::MessageWindow> m_Question;
};

} // namespace Utils
