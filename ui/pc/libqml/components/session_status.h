#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Models {
class ErrorInfoModel;
}
namespace Providers {
class Factory;
}
namespace Vorn {
class Client;
namespace Contacts {
class Contacts;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

// What the main window's scene reads of the session beside the panes: the user's own contact, the
// contact list's groups, the last dialled number, whether chat and presence (the session's XMPP
// part) are up, and the error banner's rows. It follows the client's XMPP connection and the
// presence controller's offline mode and tells what changed. Everything reads as null, false or
// empty, or true where nothing is missed, once the session is gone.
class SessionStatus : public QObject
{
    Q_OBJECT

public:
    // The factory (may be null) tells the banner of web collaboration and of new communications.
    SessionStatus(Vorn::Client* client, Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory,
        QObject* parent);

    Models::ErrorInfoModel* errorInfo() const { return m_ErrorInfo; }

    QObject* ownContact() const;
    // More than the one group every list has.
    bool hasGroups() const;
    // The communications-session controller's; empty without one.
    QString lastDialedNumber() const;

    bool xmppConnected() const;
    // XMPP is on, and its sub-session is not connected.
    bool xmppError() const;
    bool rosterReceived() const;
    // The presence controller's offline mode as last told; false without one.
    bool offlineMode() const { return m_OfflineMode; }
    // The client's XMPP connection came or went: the service is reachable or not, and the
    // connection, the offline mode and the roster (which comes with the connection) are told.
    void onXmppConnectStateChanged(bool connected);
    // The presence controller's offline mode changed: in it the list shows what it has, without
    // waiting for the roster.
    void onOfflineModeChanged();

signals:
    void serviceReachableChanged(bool reachable);
    void xmppConnectStateChanged();
    void rosterReceivedChanged();
    void offlineModeChanged();

private:
    // Reads the offline mode again; true when it changed.
    bool readOfflineMode();
    // Chat and presence are configured and the session's XMPP sub-session is enabled.
    bool xmppEnabled() const;
    Vorn::Contacts::Contacts* contacts() const;

    Vorn::Client* m_Client;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    Models::ErrorInfoModel* m_ErrorInfo;
    bool m_OfflineMode = false;
};

} // namespace QML
