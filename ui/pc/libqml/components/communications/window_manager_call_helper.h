#pragma once

#include "vorn/backend/request.h"
#include "vorn/ivq/ivq_component.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/utils/shared_pointer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;

namespace Dialogs {
class MessageWindow;
}
namespace Providers {
class Factory;
}
namespace QML {
class CommunicationsWindow;
}
namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

namespace Sounds {
class IncomingCallPlayer;
class TemporaryFilePlayer;
} // namespace Sounds

class CommsPopupStack;

// The call side of the communications-window manager: the incoming-call popup and ringer, the
// ring-back of outgoing calls, the question before a call puts the ongoing one on hold, raising
// the window of an answered call, video surfaces, the remote party's name, and the platform's call
// errors as message boxes. The busy-lamp alert follows its ringer signals.
class WindowManagerCallHelper : public QObject
{
    Q_OBJECT
public:
    explicit WindowManagerCallHelper(QObject* parent);
    ~WindowManagerCallHelper() override;

    // The window that shows a session, null for none: the manager's windows, which it looks up.
    using WindowLookup = std::function<QML::CommunicationsWindow*(const Vorn::Controllers::CommunicationSession*)>;

    void Initialize(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory, WindowLookup windowOf,
        CommsPopupStack* notifications);

    // The session's call signals, once per new window.
    void registerCallSession(Vorn::Controllers::CommunicationSession* session);
    void connectCallNotification(Vorn::Controllers::CommunicationSession* session, QML::CommunicationsWindow* window);
    // The incoming-call popup and the ringer; nothing while the session's popup is open.
    void showCallNotification(Vorn::Controllers::CommunicationSession* session);
    void startIncomingRinger(Vorn::MediaEngine::CallBasePtr* call);
    // Names the call's remote party (and a temporary contact of the session).
    void updateCallerName(Vorn::Controllers::CommunicationSession* session);

    Sounds::IncomingCallPlayer* ringer() const { return m_Ringer; }
    Sounds::TemporaryFilePlayer* ringBack() const { return m_RingBack; }
    // The open "Confirm Call" box of an incoming call; null when none.
    Dialogs::MessageWindow* pendingConfirmation() const;

signals:
    void preferencesChanged(bool inACall);
    void playingIncomingCallAlert();
    void stoppingIncomingCallAlert();
    // An incoming call was accepted from its popup but shows no window (audio-only calls open
    // none by the user's choice): the session brings its main window forward instead.
    void acceptedWithoutWindow();

public slots:
    void onPreferencesChanged();
    void failedToStartVideo();
    void confirmIncomingCall(Vorn::MediaEngine::Call newCall, Vorn::MediaEngine::Call currentCall);
    void confirmNewCall(Vorn::MediaEngine::Call newCall, Vorn::MediaEngine::Call currentCall, bool& ok);
    void onTransferFailed(Vorn::MediaEngine::Call call, int code);
    // A call the user placed was not taken: says why, naming the party.
    void onCallFailed(Vorn::MediaEngine::Call call, int code);
    void cbCallOpened();
    void cbCallClosed();
    void addVideoRequest(Vorn::MediaEngine::Call call);
    void ringing(Vorn::MediaEngine::Call call);
    void callStateChanged(Vorn::MediaEngine::CallBasePtr* call, Vorn::MediaEngine::CallBasePtr::CallState state);
    void videoStateChanged(Vorn::MediaEngine::CallBasePtr* call, Vorn::MediaEngine::CallBasePtr::CallState state);
    void notificationAccepted();
    void emergencyCallNotification();
    void errorJoiningRoom(const QString& name);
    void handleCallAccepted();
    void stopIncomingRinger();
    void callTransferredTo(Vorn::Controllers::CommunicationSession* session);
    void onAudioDeviceError(Vorn::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices availableDevices);
    void onAudioDeviceError();
    void handleSipCallError(int errorCode, const QString& userdata);
    // The desk phone could not place the user's call: says why where the kind has a text.
    void handleIvqCallError(Vorn::Ivq::IvqComponent::Error error);
    // The service refused a communication the user asked for: says so, naming the parties, unless
    // a box of its own says it (an emergency number, a desk-phone error with a text).
    void onCommunicationRefused(int kind, const Vorn::Backend::RequestError& error, const QVariantMap& request);

private:
    QString partiesOf(const QVariantMap& request) const;
    Vorn::Controllers::CommunicationSession* sessionOf(const Vorn::MediaEngine::CallBasePtr* call) const;
    Vorn::Controllers::CommunicationSession* senderSession() const;
    QML::CommunicationsWindow* windowOf(const Vorn::Controllers::CommunicationSession* session) const;
    // The window of a call under way (a shown one first); null without one.
    QML::CommunicationsWindow* callWindow() const;
    bool alwaysOnTop() const;
    bool showsAudioOnlyWindows() const;
    void showWindow(QML::CommunicationsWindow* window);
    void showAnsweredCall(Vorn::MediaEngine::CallBasePtr* call);
    void attachVideo(QML::CommunicationsWindow* window, Vorn::MediaEngine::CallBasePtr* call);
    void setVideoUpdates(const Vorn::Controllers::CommunicationSession* session, bool enabled);

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    Sounds::IncomingCallPlayer* m_Ringer;
    QAction* m_RingerPlay;
    QAction* m_RingerStop;
    Sounds::TemporaryFilePlayer* m_RingBack;
    QAction* m_RingBackPlay;
    QAction* m_RingBackStop;
    Providers::Factory* m_Factory = nullptr;
    WindowLookup m_WindowOf;
    CommsPopupStack* m_Notifications = nullptr;
    QPointer<Dialogs::MessageWindow> m_PendingConfirmation;
    QPointer<Vorn::MediaEngine::CallBasePtr> m_ConfirmedCall;
    QPointer<Dialogs::MessageWindow> m_AudioDeviceBox; // the open one, while it is open
};

} // namespace Utils
