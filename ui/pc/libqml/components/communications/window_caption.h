#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Providers {
class Factory;
}
namespace Utils {
class CommunicationSessionUiHelper;
}
namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {
namespace Communications {

// The words a communications window shows for its session. Its caption: the room's title for a group
// or My Room session; for a one-to-one session the contact's name with its presence (where the
// configuration carries presence; the name alone under SIP), the executive a
// call is for, and the transfer a consultation call belongs to (it follows the contact's name and
// presence). Its help topic: "comm" and what the session has ("|chat", "|call", "|share", ...).
class WindowCaption : public QObject
{
    Q_OBJECT

public:
    WindowCaption(Vorn::Controllers::CommunicationSession* session, Vorn::Sessions::SessionManagerBase* sessionManager,
        Providers::Factory* factory, Utils::CommunicationSessionUiHelper* uiHelper, QObject* parent);

    QString helpTopic(bool videoVisible) const;

public slots:
    // The session's contact changed: follows its name and presence, then updates.
    void watchContact();
    void update();
    void showRoomTitle();

signals:
    void captionChanged(const QString& caption);

private:
    QString contactCaption() const;
    QString executiveCaption(const QString& caption) const;
    // Whether the configuration carries presence (and chat): unless it sets 361 off.
    bool presenceCarried() const;

    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Vorn::Sessions::SessionManagerBase* m_SessionManager;
    Providers::Factory* m_Factory;
    Utils::CommunicationSessionUiHelper* m_UiHelper;
};

} // namespace Communications
} // namespace QML
