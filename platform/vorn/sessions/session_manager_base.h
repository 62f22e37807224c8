#pragma once

#include "vorn/backend/history/record.h"
#include "vorn/backend/request.h"
#include "vorn/media_engine/audio_handler.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/my_room/controller.h"
#include "vorn/my_room/guest_handler.h"
#include "vorn/my_room/guest_helper.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sessions/sub_session_model.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vorn {
namespace Actions {
class CallServicesEnabler;
}
namespace Configuration {
class Config;
}
namespace Contacts {
class BlfController;
class Contacts;
} // namespace Contacts
namespace Controllers {
class ChatEndpoint;
class CommsSessionController;
class ExecutiveHandler;
class FtController;
class OutlookCalendar;
class SecurityClassificationController;
namespace Search {
class SyncSearch;
class OutlookContactSearch;
class IvqDirectorySearch;
class IvqContactFullSearch;
class LdapContactSearch;
} // namespace Search
class HalcyraAnywhereController;
class IvqSupplementaryServicesController2;
class SimultaneousRingController;
class XmppChatController;
} // namespace Controllers
namespace Ivq {
class IvqCredentialsControl;
}

namespace ApiProvider {
class AddinsInterface;
}
namespace Presence {
class LocationService;
class PresenceController;
} // namespace Presence
namespace Services {
class CallCenterAgentHandler;
}
namespace Webcollab {
class WebcollabController;
}

namespace Requests {
class RequestChannel;
}

namespace Sessions {

// A session of the platform, from sign-in to sign-out: the owner of its sub-sessions and
// controllers. The client creates it; see Client for what it reports and when.
class SessionManagerBase : public QObject
{
    Q_OBJECT
public:
    // Where a session is on its way in and out. Callers compare by number (13 signed in, 14 signing
    // out) and log the keys; a session moves forward through 1 to 13 and may skip steps it does
    // not need (no proxy, nothing to load).
    enum State {
        SignedOut = 0, // not started, or ended
        DetectingProxy = 1, // finding out whether a proxy stands between us and the service
        AuthenticatingProxy = 2, // the proxy asked for credentials
        Connecting = 3, // opening the connection to the service
        Authenticating = 4, // the service checks the user's credentials
        LoadingConfiguration = 5, // reading the user's service configuration
        StartingSubSessions = 6, // chat, presence and call sub-sessions start
        LoadingContacts = 7, // the contact list arrives
        ConnectionLost = 8, // the connection dropped; reconnection follows or the session ends
        Failed = 9, // ended by an error; sessionError reports which
        Reconnecting = 10, // connecting again after a drop
        Registering = 11, // registering for calls
        PublishingPresence = 12, // the user's own presence goes out
        SignedIn = 13,
        SigningOut = 14,
    };
    Q_ENUM(State)

    // Why a session failed, by the back ends' numbers (the first of Backend::RequestError); the keys
    // appear in the log.
    enum Error {
        NoError = Backend::RequestError::NoError,
        NetworkUnreachable = Backend::RequestError::NetworkUnreachable, // no route to the service ("Connection Error")
        AuthenticationFailed = Backend::RequestError::AuthenticationFailed, // refused credentials ("Invalid User")
        // The service was reached but the connection failed ("Connection Error").
        ServerConnectionFailed = Backend::RequestError::ServerConnectionFailed,
        // Anything else is reported as a configuration problem ("Login Failed").
        ConfigurationError = Backend::RequestError::ConfigurationError,
        // The server's certificate did not verify ("Untrusted Server").
        CertificateNotTrusted = Backend::RequestError::CertificateNotTrusted,
    };
    Q_ENUM(Error)

    explicit SessionManagerBase(QObject* parent = nullptr);

    virtual State getState() const { return m_State; }
    // The provider configuration the session signed in with; it outlives the session.
    const Vorn::Configuration::Config* getConfig() const { return m_Config; }
    // The client's credentials manager; null when the session was made without one.
    Vorn::Utils::Credentials::CredentialsManager* getCredentialsManager() const { return m_CredentialsManager; }

    // Whether the connection to the service is up: false before the first connection and from a
    // drop until reconnection succeeds.
    bool isConnected() const { return m_Connected; }
    // How the service reports its connection. Losing it starts reconnection and getting it back
    // ends it; reconnectionStateChanged reports both, and nothing when the flag does not change.
    void setConnected(bool connected);
    // Between a drop of the connection and its return (or the end of the session).
    bool reconnectionActive() const { return m_ReconnectionActive; }

    // The user's contacts; null until the service has accepted the user, and once the session
    // is gone.
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contactsManager() const;
    // The user's history (chats, call logs, voice mail): what the service gave at sign-in, then
    // each entry it adds (historyRecordAdded), oldest first.
    const QList<Vorn::History::Record>& historyRecords() const { return m_History; }
    // Voice messages waiting on the service; 0 until signed in.
    int messageWaitingCount() const { return m_MessageWaiting; }
    // How the session asks the service (see Requests::RequestChannel); null when it cannot.
    Requests::RequestChannel* getRequestChannel() const { return m_Requests; }
    // Starts and changes the session's calls, chats and conferences; null when the session has none.
    Vorn::Controllers::CommsSessionController* getCommsSessionController() const { return m_CommsController; }
    // The guest invitations of the user's My Room; null when the session offers no guest access.
    Vorn::MyRoom::GuestHandler* guestHandler() const { return m_GuestHandler; }
    // The user's own My Room; null when the account has none.
    Vorn::MyRoom::Controller* myroomController() const { return m_MyRoomController; }
    // The guests waiting at the user's My Room, counted over the controller's sessions; null while the
    // session has no communications-session controller.
    Vorn::MyRoom::GuestHelper* guestHelper() const { return m_GuestHelper; }
    // The Outlook features; null where there is no Outlook (always, on the desktops we run on).
    Vorn::Controllers::OutlookCalendar* getOutlookCalendar() const { return m_OutlookCalendar; }
    Vorn::Controllers::Search::OutlookContactSearch* getOutlookContactSearch() const { return m_OutlookSearch; }
    // The search of the server's directory, which contact synchronisation asks through; null until
    // the service has accepted the user.
    Vorn::Controllers::Search::SyncSearch* contactSearchController() const { return m_ContactSearch; }
    // The directory searches, from sign-in on: the server's telephony directory and the whole
    // enterprise directory (both null when the account has no directory), and the corporate
    // directory over LDAP (null unless the configuration names one).
    Vorn::Controllers::Search::IvqDirectorySearch* getIvqDirectorySearch() const { return m_DirectorySearch; }
    Vorn::Controllers::Search::IvqContactFullSearch* contactFullSearchController() const { return m_FullSearch; }
    Vorn::Controllers::Search::LdapContactSearch* getLdapContactSearch() const { return m_LdapSearch; }
    // The call settings on the server, from sign-in on; each null when the account lacks it.
    Vorn::Controllers::IvqSupplementaryServicesController2* getSupplementaryServicesController() const
    {
        return m_SupplementaryServices;
    }
    Vorn::Controllers::HalcyraAnywhereController* getHalcyraAnywhereController() const { return m_Anywhere; }
    Vorn::Controllers::SimultaneousRingController* getSimultaneousRingController() const { return m_SimultaneousRing; }
    // The user's service-interface password: expiry and change; null without the IVQ service.
    Vorn::Ivq::IvqCredentialsControl* getIvqCredentialsControl() const { return m_IvqCredentials; }
    // The chat rooms over XMPP; null when the session has no XMPP service.
    Vorn::Controllers::XmppChatController* getXmppChatController() const { return m_XmppChatController; }
    // On whose behalf the user calls; null when the session has none.
    Vorn::Controllers::ExecutiveHandler* getExecutiveHandler() const { return m_ExecutiveHandler; }
    // The session's chats (their sessions, messages and history); null until the service has
    // accepted the user, and without the XMPP service.
    Vorn::Controllers::ChatEndpoint* getChatEndpoint() const { return m_ChatEndpoint; }
    // The session's file transfers; null as the chat endpoint is.
    Vorn::Controllers::FtController* getFtController() const { return m_FtController; }

    // The security classifications calls can take; null when the service offers none.
    Vorn::Controllers::SecurityClassificationController* getSecurityClassificationController() const
    {
        return m_SecurityClassifications;
    }

    // The call-centre agent (ACD state and queues); null unless the service reports the user as an agent.
    Vorn::Services::CallCenterAgentHandler* getCallCenterAgentHandler() const { return m_CallCenterAgent; }

    // The telephone service's codes (parked-call retrieval, call pull); null before the first sign-in.
    Vorn::Actions::CallServicesEnabler* getCallServicesEnabler() const { return m_CallServicesEnabler; }
    void setCallServicesEnabler(Vorn::Actions::CallServicesEnabler* enabler) { m_CallServicesEnabler = enabler; }
    // The telephone service's codes and the classifications its calls can take (none: no controller).
    void setCallServices(
        const QString& retrieveCallParkCode, const QString& callPullCode, const QStringList& classifications);

    // The desktop shares the service offers the session's communications; null before sign-in.
    Vorn::Webcollab::WebcollabController* webcollabController() const { return m_WebcollabController; }
    void setWebcollabController(Vorn::Webcollab::WebcollabController* controller)
    {
        m_WebcollabController = controller;
    }

    // The monitored colleagues' lines (team telephony); null when the account has none.
    virtual Vorn::Contacts::BlfController* getBlfController() const { return m_BlfController; }

    // The media engine's speaker output; null when the session has none. Not owned.
    Vorn::MediaEngine::AudioHandler* audioHandler() const { return m_AudioHandler; }
    void setAudioHandler(Vorn::MediaEngine::AudioHandler* handler) { m_AudioHandler = handler; }
    // The media engine's call controller (its audio and video handlers); null when the session
    // has none.
    Vorn::MediaEngine::CallControllerBase* getCallController() const { return m_CallController; }
    void setCallController(Vorn::MediaEngine::CallControllerBase* controller) { m_CallController = controller; }
    // The location service and source (published locations travel over XMPP); null when the
    // session has no XMPP service.
    Vorn::Presence::LocationService* getLocationService() const { return m_LocationService; }
    // Whether the service holds chat and presence in offline mode; null for a session without one.
    Vorn::Presence::PresenceController* getPresenceController() const { return m_PresenceController; }
    // What add-ins on the user's computer ask of the session (the default-call handler); null for a
    // session without one.
    Vorn::ApiProvider::AddinsInterface* getAddinsInterface() const { return m_AddinsInterface; }

    // The sub-session of a type (SubSession::Type), or null when the session has none.
    SubSession* getSubSession(int type) const;
    // Takes the sub-session as a child, lists it in subSessionModel() and repeats its state changes
    // as subSessionStateChanged.
    void addSubSession(SubSession* subSession);
    // The sub-sessions as a list model (role "subSession"), one row each; a child of the session,
    // never null.
    SubSessionModel* subSessionModel() const { return m_SubSessionModel; }
    // What SubSession::stop() and start() ask of the session: that the service stop or start the
    // sub-session's protocol for the user. A session that cannot ask only logs it.
    virtual void stopSubSession(SubSession* subSession);
    virtual void startSubSession(SubSession* subSession);

signals:
    // Every change of getState(), in order.
    void stateChange(Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state);
    // The service ended the session: the user signed in from another client. The session
    // signs out by itself next.
    void forceLogout();
    // The service ended the session because the user's credentials changed (or no longer
    // pass when reconnecting). The session signs out by itself next.
    void ivqAuthorizationFailed();
    // The session is signed in again after a dropped connection.
    void reconnectingFinished();
    // getBlfController() came after opened(): the sign-in that carried the busy lamp came later
    // (calls that signed in late, or a reconnection).
    void busyLampAdded();
    void subSessionStateChanged(Vorn::Sessions::SessionManagerBase* manager,
        const Vorn::Sessions::SubSession* subSession, Vorn::Sessions::SubSession::State state);
    void reconnectionStateChanged(Vorn::Sessions::SessionManagerBase* manager, bool reconnecting);
    // A new entry at the end of historyRecords().
    void historyRecordAdded(const Vorn::History::Record& record);
    // An entry's read state changed on the service; an entry was deleted there.
    void historyRecordChanged(const Vorn::History::Record& record);
    void historyRecordRemoved(const QString& id);
    void messageWaitingCountChanged(int count);
    // The session as the message-waiting source: the voice messages waiting (an int) and the video
    // messages (none are counted: always 0), with every change of messageWaitingCount().
    void messages(const QVariant& voice, const QVariant& video);

protected:
    // stateChange only when the state really changes.
    void setState(State state);
    void setConfig(const Vorn::Configuration::Config* config) { m_Config = config; }
    void setCredentialsManager(Vorn::Utils::Credentials::CredentialsManager* manager)
    {
        m_CredentialsManager = manager;
    }
    void setContactsManager(Vorn::Contacts::Contacts* contacts);
    void setHistoryRecords(const QList<Vorn::History::Record>& records) { m_History = records; }
    void appendHistoryRecord(const Vorn::History::Record& record);
    // By the record's id; nothing for an unknown one.
    void changeHistoryRecord(const Vorn::History::Record& record);
    void removeHistoryRecord(const QString& id);
    // Brings the history up to the service's after a reconnection: by id, what is new is added,
    // what changed is changed, what is gone is removed.
    void updateHistoryRecords(const QList<Vorn::History::Record>& records);
    void setMessageWaitingCount(int count);
    void setRequestChannel(Requests::RequestChannel* requests) { m_Requests = requests; }
    // Also makes the counter of the guests at the user's My Room over the controller's sessions.
    void setCommsSessionController(Vorn::Controllers::CommsSessionController* controller);
    void setGuestHandler(Vorn::MyRoom::GuestHandler* handler) { m_GuestHandler = handler; }
    void setMyRoomController(Vorn::MyRoom::Controller* controller) { m_MyRoomController = controller; }
    void setOutlook(
        Vorn::Controllers::OutlookCalendar* calendar, Vorn::Controllers::Search::OutlookContactSearch* search)
    {
        m_OutlookCalendar = calendar;
        m_OutlookSearch = search;
    }
    // Children of the session.
    void setDirectorySearches(Vorn::Controllers::Search::IvqDirectorySearch* directory,
        Vorn::Controllers::Search::IvqContactFullSearch* full, Vorn::Controllers::Search::LdapContactSearch* ldap)
    {
        m_DirectorySearch = directory;
        m_FullSearch = full;
        m_LdapSearch = ldap;
    }
    void setCallSettingsControllers(Vorn::Controllers::IvqSupplementaryServicesController2* supplementaryServices,
        Vorn::Controllers::HalcyraAnywhereController* anywhere,
        Vorn::Controllers::SimultaneousRingController* simultaneousRing)
    {
        m_SupplementaryServices = supplementaryServices;
        m_Anywhere = anywhere;
        m_SimultaneousRing = simultaneousRing;
    }
    void setXmppChatController(Vorn::Controllers::XmppChatController* controller) { m_XmppChatController = controller; }
    void setIvqCredentialsControl(Vorn::Ivq::IvqCredentialsControl* control) { m_IvqCredentials = control; }
    void setContactSearchController(Vorn::Controllers::Search::SyncSearch* search) { m_ContactSearch = search; }
    void setExecutiveHandler(Vorn::Controllers::ExecutiveHandler* handler) { m_ExecutiveHandler = handler; }
    void setLocationService(Vorn::Presence::LocationService* service) { m_LocationService = service; }
    void setPresenceController(Vorn::Presence::PresenceController* controller) { m_PresenceController = controller; }
    void setAddinsInterface(Vorn::ApiProvider::AddinsInterface* addins) { m_AddinsInterface = addins; }
    void setBlfController(Vorn::Contacts::BlfController* controller) { m_BlfController = controller; }
    void setCallCenterAgentHandler(Vorn::Services::CallCenterAgentHandler* handler) { m_CallCenterAgent = handler; }
    void setChatControllers(Vorn::Controllers::ChatEndpoint* chats, Vorn::Controllers::FtController* transfers)
    {
        m_ChatEndpoint = chats;
        m_FtController = transfers;
    }
    // Ends the connection flag without reporting reconnection: the session is going away.
    void clearConnected()
    {
        m_Connected = false;
        m_ReconnectionActive = false;
    }
    QList<SubSession*> subSessions() const;

private:
    State m_State = SignedOut;
    const Vorn::Configuration::Config* m_Config = nullptr;
    QPointer<Vorn::Utils::Credentials::CredentialsManager> m_CredentialsManager;
    bool m_Connected = false;
    bool m_ReconnectionActive = false;
    // The first child: it goes before the sub-sessions do.
    SubSessionModel* m_SubSessionModel;
    QList<QPointer<SubSession>> m_SubSessions;
    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QList<Vorn::History::Record> m_History;
    int m_MessageWaiting = 0;
    QPointer<Vorn::MediaEngine::AudioHandler> m_AudioHandler;
    QPointer<Vorn::MediaEngine::CallControllerBase> m_CallController;
    Requests::RequestChannel* m_Requests = nullptr; // a child of the session
    Vorn::Controllers::CommsSessionController* m_CommsController = nullptr; // a child of the session
    QPointer<Vorn::MyRoom::GuestHandler> m_GuestHandler;
    QPointer<Vorn::MyRoom::Controller> m_MyRoomController;
    QPointer<Vorn::MyRoom::GuestHelper> m_GuestHelper;
    Vorn::Controllers::OutlookCalendar* m_OutlookCalendar = nullptr; // children of the session
    Vorn::Controllers::Search::OutlookContactSearch* m_OutlookSearch = nullptr;
    Vorn::Controllers::Search::IvqDirectorySearch* m_DirectorySearch = nullptr;
    Vorn::Controllers::Search::IvqContactFullSearch* m_FullSearch = nullptr;
    Vorn::Controllers::Search::LdapContactSearch* m_LdapSearch = nullptr;
    Vorn::Controllers::IvqSupplementaryServicesController2* m_SupplementaryServices = nullptr;
    Vorn::Controllers::HalcyraAnywhereController* m_Anywhere = nullptr;
    Vorn::Controllers::SimultaneousRingController* m_SimultaneousRing = nullptr;
    Vorn::Controllers::XmppChatController* m_XmppChatController = nullptr; // a child of the session
    Vorn::Controllers::Search::SyncSearch* m_ContactSearch = nullptr; // a child of the session
    Vorn::Controllers::ExecutiveHandler* m_ExecutiveHandler = nullptr; // a child of the session
    Vorn::Presence::LocationService* m_LocationService = nullptr; // a child of the session
    Vorn::Presence::PresenceController* m_PresenceController = nullptr; // a child of the session
    Vorn::ApiProvider::AddinsInterface* m_AddinsInterface = nullptr; // a child of the session
    Vorn::Ivq::IvqCredentialsControl* m_IvqCredentials = nullptr; // a child of the session
    Vorn::Contacts::BlfController* m_BlfController = nullptr; // a child of the session
    Vorn::Services::CallCenterAgentHandler* m_CallCenterAgent = nullptr; // a child of the session
    Vorn::Actions::CallServicesEnabler* m_CallServicesEnabler = nullptr; // a child of the session
    Vorn::Controllers::SecurityClassificationController* m_SecurityClassifications = nullptr; // a child of the session
    Vorn::Controllers::ChatEndpoint* m_ChatEndpoint = nullptr; // a child of the session
    Vorn::Controllers::FtController* m_FtController = nullptr; // a child of the session
    Vorn::Webcollab::WebcollabController* m_WebcollabController = nullptr; // a child of the session
};

} // namespace Sessions
} // namespace Vorn
