/*
 * Builds the popup for a communication session and picks its scene by notification type. create
 * checks the type, constructs the popup and loads the scene, and hands the popup over only when
 * all of that worked. The scene reaches the popup as rootWindow and reads the session, the contact
 * and the cursor position from its properties.
 */
#include "libqml/components/communication_notification.h"

#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

#include <QCursor>
#include <QQmlContext>

namespace QML {

CommunicationNotification::CommunicationNotification(
    Vorn::Controllers::CommunicationSession* session, NotificationType type, QWidget* parent)
    : View(parent)
    , m_Session(session)
    , m_Type(type)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // It comes by itself: the keys stay in the window the user types in until the user answers.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    // Set before any scene is loaded, so the scene's bindings find rootWindow on their first
    // evaluation.
    viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);
}

CommunicationNotification::~CommunicationNotification() = default;

CommunicationNotification* CommunicationNotification::create(QObject* session, int type)
{
    // Turns away unknown numbers before the cast to NotificationType; 7, for one, has no scene and
    // yields null.
    if (sceneUrl(type).isEmpty())
        return nullptr;
    // An object of another class casts to null, and the popup is then still made, with no session.
    auto* popup = new CommunicationNotification(
        qobject_cast<Vorn::Controllers::CommunicationSession*>(session), static_cast<NotificationType>(type));
    if (!popup->loadQml()) {
        delete popup;
        return nullptr;
    }
    return popup;
}

QString CommunicationNotification::sceneUrl(int type)
{
    switch (type) {
    case CallNotification:
        return QStringLiteral("qrc:/windows/Notifications/CallAnswerNotification.qml");
    case ChatNotification:
    case FiletransferNotification:
        return QStringLiteral("qrc:/windows/Notifications/ChatNotification.qml");
    case GuestNotification:
        return QStringLiteral("qrc:/windows/Notifications/GuestNotification.qml");
    }
    return QString();
}

bool CommunicationNotification::loadQml()
{
    const QString url = sceneUrl(m_Type);
    if (url.isEmpty())
        return false;
    if (!loadSource(QUrl(url))) {
        ZU_LOG_ERROR << "Incoming-communication popup failed to load" << url;
        return false;
    }
    return true;
}

Vorn::Controllers::CommunicationSession* CommunicationNotification::session() const
{
    return m_Session.data();
}

QObject* CommunicationNotification::sessionObject() const
{
    return m_Session.data();
}

QPoint CommunicationNotification::mousePos() const
{
    // Relative to the popup's top left corner: with the popup at (1000, 600) and the cursor at
    // (1010, 620) it is (10, 20).
    return mapFromGlobal(QCursor::pos());
}

void CommunicationNotification::setGuestContact(const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact)
{
    m_GuestContact = contact;
    emit guestContactChanged();
}

QObject* CommunicationNotification::contactObject() const
{
    return m_GuestContact.data();
}

} // namespace QML
