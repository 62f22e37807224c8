/*
 * Drives what the user hears and sees around a call: the ring back and ringer sounds, the incoming
 * call popup, the confirmation and error boxes, and the surfaces video is drawn into. Initialize()
 * connects the controllers' signals, then registerCallSession() and connectCallNotification() add
 * those of a session. Slots find their session from the sender or the call, and its window through
 * the lookup given to Initialize(); either may be null. One ring back and one ringer serve all
 * calls, and the latest confirmation box and its call are remembered together.
 */
#include "libqml/components/communications/window_manager_call_helper.h"

#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Utils/comms/caller_name.h"
#include "Utils/comms/comms_popup_stack.h"
#include "Utils/sounds/sounds_player.h"
#include "Utils/text/string_helper.h"
#include "Utils/windowing/quiet_show.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/video_call.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/call_media.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QWidget>

#include <utility>

namespace Utils {

using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const int CallPopupType = 0;
// The message box's warning icon.
const int WarningIcon = 10;

// Triggered as a user's click would, so that every receiver of the action hears it.
void fire(QAction* action)
{
    action->activate(QAction::Trigger);
}

} // namespace

WindowManagerCallHelper::WindowManagerCallHelper(QObject* parent)
    : QObject(parent)
    , m_Ringer(nullptr)
{
    m_RingBack = new Sounds::TemporaryFilePlayer(QStringLiteral(":/sounds/calling.wav"), this);
    // Play and stop are actions so that session and call signals can be connected straight to
    // QAction::trigger, and fire() can start the same path from code.
    m_RingBackPlay = new QAction(this);
    m_RingBackStop = new QAction(this);
    ZU_CONNECT(m_RingBackPlay, &QAction::triggered, m_RingBack, &Sounds::TemporaryFilePlayer::play);
    ZU_CONNECT(m_RingBackStop, &QAction::triggered, m_RingBack, &Sounds::TemporaryFilePlayer::stop);

    m_Ringer = new Sounds::IncomingCallPlayer(this);
    m_RingerPlay = new QAction(this);
    m_RingerStop = new QAction(this);
    ZU_CONNECT(m_RingerPlay, &QAction::triggered, m_Ringer, &Sounds::IncomingCallPlayer::play);
    ZU_CONNECT(m_RingerStop, &QAction::triggered, m_Ringer, &Sounds::IncomingCallPlayer::stop);
    ZU_CONNECT(this, &WindowManagerCallHelper::preferencesChanged, m_Ringer,
        &Sounds::IncomingCallPlayer::onPreferencesChanged);

    m_RingBack->setLoops(-1);
    m_Ringer->setLoops(-1);
}

WindowManagerCallHelper::~WindowManagerCallHelper() = default;

Dialogs::MessageWindow* WindowManagerCallHelper::pendingConfirmation() const
{
    return m_PendingConfirmation.data();
}

void WindowManagerCallHelper::Initialize(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
    Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory, WindowLookup windowOf,
    CommsPopupStack* notifications)
{
    // The members are set before the early return, so the lookup, contacts and notifications are
    // in place even without a session manager; just the controller signals stay unconnected then.
    m_Contacts = contacts;
    m_Session = session;
    m_Factory = factory;
    m_WindowOf = std::move(windowOf);
    m_Notifications = notifications;
    if (!session)
        return;
    using Vorn::MediaEngine::CallControllerBase;
    if (CallControllerBase* calls = session->getCallController()) {
        // This connection has to be direct: confirmNewCall() writes the user's answer into the
        // signal's bool reference, which the controller reads when its emit returns.
        ZU_CONNECT(calls, &CallControllerBase::confirmCall, this, &WindowManagerCallHelper::confirmNewCall);
        ZU_CONNECT(
            calls, &CallControllerBase::confirmIncomingCall, this, &WindowManagerCallHelper::confirmIncomingCall);
        // Queued, so the box opens from the event loop after the controller has finished emitting.
        ZU_CONNECT(calls, &CallControllerBase::failedToStartVideo, this, &WindowManagerCallHelper::failedToStartVideo,
            Qt::QueuedConnection);
        // Goes to the same ringer slot as preferencesChanged(), so the ringer is told about
        // running calls both when they change and when the preferences do.
        ZU_CONNECT(calls, &CallControllerBase::activeCalls, m_Ringer, &Sounds::IncomingCallPlayer::onPreferencesChanged,
            Qt::QueuedConnection);
        // The controller's signal says which devices there are, the audio handler's below says
        // nothing; qOverload picks the matching slot for each.
        ZU_CONNECT(calls, &CallControllerBase::audioDeviceError, this,
            qOverload<Vorn::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices>(
                &WindowManagerCallHelper::onAudioDeviceError));
        if (Vorn::MediaEngine::IMediaHandlerAudio* audio = calls->GetMediaHandlerAudio())
            ZU_CONNECT(audio, &Vorn::MediaEngine::IMediaHandlerAudio::audioDeviceError, this,
                qOverload<>(&WindowManagerCallHelper::onAudioDeviceError));
        ZU_CONNECT(calls, &CallControllerBase::addingParticipantCallToConferenceFailed, this,
            &WindowManagerCallHelper::handleSipCallError);
    }
    using Vorn::Controllers::CommsSessionController;
    if (CommsSessionController* controller = session->getCommsSessionController()) {
        ZU_CONNECT(controller, &CommsSessionController::emergencyCallNotification, this,
            &WindowManagerCallHelper::emergencyCallNotification);
        ZU_CONNECT(
            controller, &CommsSessionController::callTransferred, this, &WindowManagerCallHelper::callTransferredTo);
        ZU_CONNECT(
            controller, &CommsSessionController::errorJoiningRoom, this, &WindowManagerCallHelper::errorJoiningRoom);
        ZU_CONNECT(controller, &CommsSessionController::requestIvqCallErrorDialog, this,
            &WindowManagerCallHelper::handleIvqCallError);
        ZU_CONNECT(controller, &CommsSessionController::communicationFailed, this,
            &WindowManagerCallHelper::onCommunicationRefused);
    }
}

CommunicationSession* WindowManagerCallHelper::sessionOf(const CallBasePtr* call) const
{
    // Finds the session by comparing call pointers over the controller's list, so a call that no
    // session holds gives null, as does a call asked about before Initialize().
    if (!call || !m_Session || !m_Session->getCommsSessionController())
        return nullptr;
    for (CommunicationSession* session : m_Session->getCommsSessionController()->commsList())
        if (session->getCall() == call)
            return session;
    return nullptr;
}

CommunicationSession* WindowManagerCallHelper::senderSession() const
{
    // sender() is valid only inside a slot that a signal has invoked, so this must be called from
    // such a slot. The sender may be the session itself or its call, and both lead to the session;
    // with another sender the result is null.
    QObject* from = sender();
    if (auto* session = qobject_cast<CommunicationSession*>(from))
        return session;
    return sessionOf(qobject_cast<CallBasePtr*>(from));
}

QML::CommunicationsWindow* WindowManagerCallHelper::windowOf(const CommunicationSession* session) const
{
    // The lookup is empty until Initialize() has supplied one, and calling an empty one would
    // fail.
    return m_WindowOf ? m_WindowOf(session) : nullptr;
}

bool WindowManagerCallHelper::alwaysOnTop() const
{
    return m_Factory && m_Factory->isAlwaysOnTop();
}

bool WindowManagerCallHelper::showsAudioOnlyWindows() const
{
    return m_Session
        && Vorn::Configuration::flag(m_Session->getConfig(), Vorn::Configuration::Id::ShowOutgoingCommsWindow);
}

void WindowManagerCallHelper::showWindow(QML::CommunicationsWindow* window)
{
    window->show();
    window->raise();
}

void WindowManagerCallHelper::registerCallSession(CommunicationSession* session)
{
    if (!session)
        return;
    // Unique connections let a session be registered again without this object's slots running
    // twice for one signal.
    const auto unique = Qt::UniqueConnection;
    connect(session, &CommunicationSession::addVideoRequest, this, &WindowManagerCallHelper::addVideoRequest, unique);
    connect(session, &CommunicationSession::ringing, this, &WindowManagerCallHelper::ringing, unique);
    // Connected before cbCallClosed(), so the ring back is stopped first: Qt runs direct
    // connections in the order they were made.
    connect(session, &CommunicationSession::closed, m_RingBackStop, &QAction::trigger, unique);
    connect(session, &CommunicationSession::closed, this, &WindowManagerCallHelper::cbCallClosed, unique);
    connect(session, &CommunicationSession::opened, m_RingBackStop, &QAction::trigger, unique);
    connect(session, &CommunicationSession::opened, this, &WindowManagerCallHelper::cbCallOpened, unique);
    connect(session, &CommunicationSession::earlymediaReceived, m_RingBackStop, &QAction::trigger);
    connect(session, &CommunicationSession::callStateChanged, this, &WindowManagerCallHelper::callStateChanged, unique);
    connect(session, &CommunicationSession::callFailed, this, &WindowManagerCallHelper::onCallFailed, unique);
    connect(
        session, &CommunicationSession::videoStateChanged, this, &WindowManagerCallHelper::videoStateChanged, unique);
}

void WindowManagerCallHelper::connectCallNotification(CommunicationSession* session, QML::CommunicationsWindow*)
{
    if (!session)
        return;
    // Done before the call is checked; updateCallerName() does nothing for a session without a
    // call.
    updateCallerName(session);
    connect(session, &CommunicationSession::transferFailed, this, &WindowManagerCallHelper::onTransferFailed,
        Qt::UniqueConnection);
    CallBasePtr* call = session->getCall();
    if (!call)
        return;
    connect(call, &CallBasePtr::closed, m_RingBackStop, &QAction::trigger);
    // A call the user places may be ringing already when the platform first reports it: ringing()
    // is then never sent for it.
    const int state = call->getCallState();
    // Covers an outgoing call that is already in Calling or CallingVideo here. The isStopped()
    // test keeps a ring back that ringing() has started from being started over.
    if (!call->isIncoming() && (state == CallBasePtr::Calling || state == CallBasePtr::CallingVideo)
        && m_RingBack->isStopped())
        fire(m_RingBackPlay);
}

void WindowManagerCallHelper::showCallNotification(CommunicationSession* session)
{
    CallBasePtr* call = session ? session->getCall() : nullptr;
    if (!call || !m_Notifications)
        return;
    auto* popup
        = qobject_cast<QML::CommunicationNotification*>(m_Notifications->addCommsNotification(session, CallPopupType));
    // Without a popup of the expected type the ringer stays silent too, as nothing on screen could
    // stop it.
    if (!popup)
        return;
    ZU_CONNECT(call, &CallBasePtr::closed, popup, &QWidget::close);
    // Answered elsewhere counts as accepted.
    ZU_CONNECT(call, &CallBasePtr::opened, popup, &QML::CommunicationNotification::callNotificationAccepted);
    updateCallerName(session);
    // Ignoring the popup silences the ringer here and leaves the call itself alone.
    ZU_CONNECT(popup, &QML::CommunicationNotification::callNotificationIgnored, m_RingerStop, &QAction::trigger);
    // notificationAccepted() reads the popup from sender(), so it has to be reached through this
    // signal and not by a plain call. An answer given elsewhere takes the same path, because the
    // call's opened signal is chained to the popup's accepted signal above.
    ZU_CONNECT(popup, &QML::CommunicationNotification::callNotificationAccepted, this,
        &WindowManagerCallHelper::notificationAccepted);
    startIncomingRinger(call);
}

void WindowManagerCallHelper::startIncomingRinger(CallBasePtr* call)
{
    // A call that asks for no local ring gets neither the sound nor the alert signal, so
    // playingIncomingCallAlert() is sent just for calls that ring.
    if (!call || call->isLocalRingSuppressed())
        return;
    // Connected before the sound starts, so no end of the call can slip past unheard. Unique,
    // because the ringer may be started again for the same call.
    ZU_CONNECT(call, &CallBasePtr::closed, this, &WindowManagerCallHelper::stopIncomingRinger, Qt::UniqueConnection);
    ZU_CONNECT(call, &CallBasePtr::opened, this, &WindowManagerCallHelper::stopIncomingRinger, Qt::UniqueConnection);
    fire(m_RingerPlay);
    emit playingIncomingCallAlert();
}

void WindowManagerCallHelper::stopIncomingRinger()
{
    // The call must be the sender, as both connections made in startIncomingRinger() see to; a
    // plain call of this method does nothing.
    auto* call = qobject_cast<CallBasePtr*>(sender());
    if (!call)
        return;
    // An answered call sends opened and later closed. Dropping both connections at the first of
    // them keeps the second from sending stoppingIncomingCallAlert() again.
    disconnect(call, &CallBasePtr::closed, this, &WindowManagerCallHelper::stopIncomingRinger);
    disconnect(call, &CallBasePtr::opened, this, &WindowManagerCallHelper::stopIncomingRinger);
    fire(m_RingerStop);
    emit stoppingIncomingCallAlert();
}

void WindowManagerCallHelper::notificationAccepted()
{
    auto* popup = qobject_cast<QML::CommunicationNotification*>(sender());
    if (popup) {
        CommunicationSession* session = popup->session();
        QML::CommunicationsWindow* window = windowOf(session);
        const bool audioOnly = session && session->isOnlyAudioCall();
        // An audio-only call needs the configuration's consent to show its window; a call with
        // video does not. With the setting off, an audio-only call makes this false and
        // acceptedWithoutWindow() is sent instead.
        const bool showAllowed = !(audioOnly && !showsAudioOnlyWindows());
        if (window && !m_PendingConfirmation && showAllowed) {
            showWindow(window);
        } else {
            if (!showAllowed)
                emit acceptedWithoutWindow();
            // While the question about the ongoing call is open, that box comes forward instead of
            // the window. The window follows through showAnsweredCall() once the user accepts.
            if (m_PendingConfirmation)
                m_PendingConfirmation->raise();
        }
    }
    // Runs on each path above, so accepting stops the sound even when no window is shown.
    fire(m_RingerStop);
}

void WindowManagerCallHelper::ringing(Vorn::MediaEngine::Call call)
{
    // An empty call reference counts as NoCall and ends here. The state test also keeps a ringing
    // signal that arrives after the call has moved on from starting the sound again.
    const int state = call.Raw() ? call->getCallState() : int(CallBasePtr::NoCall);
    if (state != CallBasePtr::Calling && state != CallBasePtr::CallingVideo)
        return;
    updateCallerName(senderSession());
    fire(m_RingBackPlay);
}

void WindowManagerCallHelper::callStateChanged(CallBasePtr*, CallBasePtr::CallState state)
{
    // Reaching connected video is one more end of the ring back, beside the opened, closed and
    // early media signals of the session.
    if (state == CallBasePtr::ConnectedVideo)
        fire(m_RingBackStop);
}

void WindowManagerCallHelper::addVideoRequest(Vorn::MediaEngine::Call)
{
    CommunicationSession* session = senderSession();
    QML::CommunicationsWindow* window = windowOf(session);
    // A window that is already active shows the question itself, so neither raising nor a notice
    // is needed.
    if (!window || window->isActiveWindow())
        return;
    // The other party asks while the user may be typing elsewhere: the window comes forward with
    // the question, the keys stay where they go, and a notice says who asks.
    const QString party = session->getContact() ? session->getContact()->getUiName() : QString();
    const QString text
        = party.isEmpty() ? tr("Video is asked for in a call") : tr("%1 asks to add video to the call").arg(party);
    Utils::showWithoutKeyboard(window, m_Notifications ? m_Notifications->addNotification(text) : nullptr);
}

void WindowManagerCallHelper::videoStateChanged(CallBasePtr* call, CallBasePtr::CallState state)
{
    CommunicationSession* session = senderSession();
    QML::CommunicationsWindow* window = windowOf(session);
    if (!window)
        return;
    // NoCall has to be tested first, as the second test goes by the order of the enumerators.
    // States that come after Connected change nothing here.
    if (state == CallBasePtr::NoCall)
        setVideoUpdates(session, true);
    else if (state <= CallBasePtr::Connected)
        attachVideo(window, call);
}

void WindowManagerCallHelper::callTransferredTo(CommunicationSession* session)
{
    QML::CommunicationsWindow* window = windowOf(session);
    CallBasePtr* call = session ? session->getCall() : nullptr;
    if (!window || !call || !call->isVideoCall())
        return;
    // Both surfaces are cleared before attachVideo() sets them again, so no id from before the
    // transfer stays with the call. If the window has no video widget, attachVideo() returns early
    // and the call is left without surfaces.
    call->setRemoteVideoWindow(QVariant(), false);
    call->setPreviewVideoWindow(QVariant());
    attachVideo(window, call);
}

void WindowManagerCallHelper::attachVideo(QML::CommunicationsWindow* window, CallBasePtr* call)
{
    // Video that starts or is asked for brings the window forward, never the keyboard. A window
    // not shown yet shows as its call does (its popup, the user's own command, an add-in's notice).
    if (window->isVisible() && !window->isActiveWindow())
        Utils::showWithoutKeyboard(window);
    QML::Communications::VideoCall* video = window->videoCallWidget();
    if (!video || !call)
        return;
    if (call->isVideoCall()) {
        // The engine draws into the surfaces the widget registered, never into native windows.
        call->setRemoteVideoWindow(video->remoteWindowId(), true);
        call->setPreviewVideoWindow(video->previewWindowId());
    }
    // Qt stops painting the pane from here on, for a call without video as well. setVideoUpdates()
    // turns it on again when the session closes or its video state becomes NoCall, and each new
    // way of ending video must do the same or the pane stays unpainted.
    video->setUpdatesEnabled(false);
}

void WindowManagerCallHelper::setVideoUpdates(const CommunicationSession* session, bool enabled)
{
    QML::CommunicationsWindow* window = windowOf(session);
    if (QML::Communications::VideoCall* video = window ? window->videoCallWidget() : nullptr)
        video->setUpdatesEnabled(enabled);
}

void WindowManagerCallHelper::cbCallOpened()
{
    CommunicationSession* session = senderSession();
    // My Room sessions and conference calls drop out here and below: a single caller's name is not
    // worked out for them.
    if (!session || session->isMyRoomSession() || !session->getCall())
        return;
    ZU_LOG_DEBUG << "call is not NULL : Extra logging added";
    if (session->getCall()->isConferenceCall())
        return;
    ZU_LOG_DEBUG << "!call->isConferenceCall() : Extra logging added";
    updateCallerName(session);
}

void WindowManagerCallHelper::cbCallClosed()
{
    // Gives the pane back to Qt's painting, the counterpart of attachVideo(). It goes by the
    // session's window, so it works even if the session no longer has its call.
    setVideoUpdates(senderSession(), true);
}

void WindowManagerCallHelper::onPreferencesChanged()
{
    Vorn::MediaEngine::CallControllerBase* calls = m_Session ? m_Session->getCallController() : nullptr;
    // The flag tells the ringer whether any call exists at this moment; without a session manager
    // or call controller it is false.
    emit preferencesChanged(calls && !calls->getCalls().isEmpty());
}

void WindowManagerCallHelper::confirmIncomingCall(Vorn::MediaEngine::Call newCallRef, Vorn::MediaEngine::Call)
{
    CallBasePtr* newCall = newCallRef.Raw();
    if (!newCall)
        return;
    // The question box takes the place of the popup, so the popup goes first.
    if (m_Notifications)
        if (CommunicationSession* session = sessionOf(newCall))
            m_Notifications->closeCommsNotification(session);
    // A further request for the same call answers its open box; another call's request must not
    // answer it without the user, so that call gets its own box.
    if (m_PendingConfirmation && m_ConfirmedCall == newCall) {
        m_PendingConfirmation->acceptAndClose();
        return;
    }
    m_ConfirmedCall = newCall;
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Confirm Call"),
        tr("Answering a call will put ongoing call on hold. Continue?"), alwaysOnTop(),
        QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    m_PendingConfirmation = box;
    // The call may be gone by the time the user answers. The weak pointer then yields null, which
    // showAnsweredCall() and the handler for No both accept.
    QPointer<CallBasePtr> call(newCall);
    // Connected ahead of the handler that shows the window, so with direct connections the call is
    // confirmed before its window comes up.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, newCall, &CallBasePtr::cbCallConfirmed);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, [this, call] { showAnsweredCall(call); });
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageRejected, newCall, [call] {
        if (call)
            call->close();
    });
    // If the call ends while the question is open, there is nothing left to ask and the box closes
    // with it.
    ZU_CONNECT(newCall, &CallBasePtr::closed, box, &QWidget::close);
}

void WindowManagerCallHelper::handleCallAccepted()
{
    // Uses the call asked about last. The boxes' own handlers pass their captured call instead,
    // which stays right when several are open.
    showAnsweredCall(m_ConfirmedCall.data());
}

void WindowManagerCallHelper::showAnsweredCall(CallBasePtr* call)
{
    CommunicationSession* session = sessionOf(call);
    QML::CommunicationsWindow* window = windowOf(session);
    // The same rule as in notificationAccepted(): audio-only calls come up just where the
    // configuration shows such windows. A null call finds no session and shows nothing.
    if (session && window && (!session->isOnlyAudioCall() || showsAudioOnlyWindows()))
        showWindow(window);
}

void WindowManagerCallHelper::confirmNewCall(Vorn::MediaEngine::Call, Vorn::MediaEngine::Call, bool& ok)
{
    // Waits for the answer, as the controller needs ok filled in when its signal returns. A result
    // other than 1 leaves ok false and the call does not get the user's consent.
    const int result = Dialogs::MessageWindow::execQuestion(tr("Confirm Call"),
        tr("Starting a call will put ongoing call on hold. Continue?"), true, alwaysOnTop(),
        QDialogButtonBox::Yes | QDialogButtonBox::No, nullptr, QDialogButtonBox::NoButton);
    ok = result == 1;
}

void WindowManagerCallHelper::onTransferFailed(Vorn::MediaEngine::Call callRef, int /*code*/)
{
    CallBasePtr* call = callRef.Raw();
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showInformation(tr("Error Transferring Call"),
        tr("There was an error while transferring your call. Please check the number and try again."), alwaysOnTop(), 0,
        QDialogButtonBox::Ok, false);
    // The box goes when the call closes, since the advice to try again no longer applies. Without
    // a call it stays until the user closes it.
    if (call)
        ZU_CONNECT(call, &CallBasePtr::closed, box, &QWidget::close);
}

void WindowManagerCallHelper::onCallFailed(Vorn::MediaEngine::Call callRef, int code)
{
    CallBasePtr* call = callRef.Raw();
    // A failed incoming call shows no box; the user did not place it.
    if (!call || call->isIncoming())
        return;
    // The name is refreshed first because the text below reads it back from the call. With no
    // display name the number stands in, so a call to 1234 reads "1234: " and then the failure
    // text for the code.
    updateCallerName(sessionOf(call));
    QString party = call->getDisplayName();
    if (party.isEmpty())
        party = call->getPhoneNumber();
    // The session and its window go with the call: the box outlives them.
    Dialogs::MessageWindow::showInformation(tr("Call Failed"),
        QStringLiteral("%1: %2").arg(StringHelper::isolated(party), StringHelper::callFailureText(code)), alwaysOnTop(),
        0, QDialogButtonBox::Ok, false);
}

void WindowManagerCallHelper::failedToStartVideo()
{
    Dialogs::MessageWindow::showWarning(tr("Video Call Failed"),
        tr("Unable to start video, please check that other applications are not using the camera. Please also "
           "ensure that your web-camera drivers are up to date."),
        alwaysOnTop(), QDialogButtonBox::Ok);
}

void WindowManagerCallHelper::emergencyCallNotification()
{
    Dialogs::MessageWindow::showInformation(tr("Call Failed"),
        tr("Emergency calls are not supported. Please use another phone."), alwaysOnTop(), 0, QDialogButtonBox::Ok,
        false);
}

void WindowManagerCallHelper::errorJoiningRoom(const QString& name)
{
    Dialogs::MessageWindow::showWarning(tr("Error Joining Room"),
        tr("%1's room is not available.").arg(StringHelper::isolated(name)), alwaysOnTop(), QDialogButtonBox::Ok);
}

void WindowManagerCallHelper::handleSipCallError(int errorCode, const QString& userdata)
{
    ZU_LOG_INFO << "Error: " << errorCode << " on user: " << userdata;
    // All errors are logged, but 403 is the one code that opens a box.
    if (errorCode != 403)
        return;
    Dialogs::MessageWindow::showWarning(tr("Call Failed"),
        QStringLiteral("%1: %2").arg(tr("Action failed"), StringHelper::isolated(userdata)), alwaysOnTop(),
        QDialogButtonBox::Ok);
}

void WindowManagerCallHelper::handleIvqCallError(Vorn::Ivq::IvqComponent::Error error)
{
    // Only the kinds with a text of their own say something; the user knows no other code.
    const QString text = StringHelper::platformErrorText(int(error));
    if (text.isEmpty())
        return;
    Dialogs::MessageWindow::showWarning(tr("Call to Phone failed!"), text, alwaysOnTop(), QDialogButtonBox::Ok);
}

void WindowManagerCallHelper::onCommunicationRefused(
    int kind, const Vorn::Backend::RequestError& error, const QVariantMap& request)
{
    using Vorn::Backend::Request;
    using Vorn::Backend::RequestError;
    // A call placed from the desk phone can be reported by handleIvqCallError() as well, so it is
    // told apart before a box is chosen.
    const bool deskPhone = kind == Request::StartCall && Vorn::Controllers::placesFromDeskPhone(request);
    // Only a new communication has parties to name (ending them all, for one, has none).
    const bool starts = kind == Request::StartCall || kind == Request::StartChat || kind == Request::StartShare
        || kind == Request::StartConference;
    // These refusals are left to other boxes: emergencyCallNotification() covers emergencies, and
    // handleIvqCallError() covers desk phone errors that have a text of their own. A desk phone
    // error without such a text goes on and gets the general box below, so it is not lost.
    if (!starts || error.code == RequestError::Emergency
        || (deskPhone
            && !StringHelper::platformErrorText(int(Vorn::Ivq::IvqComponent::fromRequestError(error, nullptr)))
                    .isEmpty()))
        return;
    // The desk phone is tested before the media, so a desk phone call that asks for video is still
    // titled as a call to the phone.
    QString title = tr("Call Failed");
    if (deskPhone)
        title = tr("Call to Phone failed!");
    else if (kind == Request::StartCall && request.value(QStringLiteral("media")).toString() == QLatin1String("video"))
        title = tr("Video Call Failed");
    else if (kind == Request::StartChat)
        title = tr("Chat Failed");
    else if (kind == Request::StartShare)
        title = tr("Desktop Share Failed");
    else if (kind == Request::StartConference)
        title = tr("Conference Failed");
    // Stays for codes not listed below. A chat with Ann refused with NotFound is titled "Chat
    // Failed" and reads "Ann: Unknown Party".
    QString reason = tr("Not Reachable");
    switch (error.code) {
    case RequestError::NotFound:
        reason = tr("Unknown Party");
        break;
    case RequestError::NetworkUnreachable:
    case RequestError::ServerConnectionFailed:
    case RequestError::Unavailable:
        reason = tr("Service Unavailable");
        break;
    default:
        break;
    }
    // The answer comes a while after the user's command, maybe while they type elsewhere.
    auto* box = new Dialogs::MessageWindow(nullptr, title, QStringLiteral("%1: %2").arg(partiesOf(request), reason),
        false, WarningIcon, QDialogButtonBox::Ok, alwaysOnTop(), false, false);
    Utils::showWithoutKeyboard(box);
}

// Names the parties of a request, using the address where no contact is found or the contact has
// no name. With two addresses, the first belonging to Ann and the second unknown, the result is
// "Ann" and the second address joined by a comma. A request without addresses gives an empty text.
QString WindowManagerCallHelper::partiesOf(const QVariantMap& request) const
{
    QStringList names;
    for (const QString& address : request.value(QStringLiteral("addresses")).toStringList()) {
        const Vorn::Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByAddress(address) : nullptr;
        const QString name = contact ? contact->getUiName() : QString();
        names << StringHelper::isolated(name.isEmpty() ? address : name);
    }
    return names.join(QStringLiteral(", "));
}

void WindowManagerCallHelper::onAudioDeviceError()
{
    onAudioDeviceError(Vorn::MediaEngine::IMediaHandlerAudio::NoAudioDevices);
}

void WindowManagerCallHelper::onAudioDeviceError(
    Vorn::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices availableDevices)
{
    // The title also identifies the box: a repeated error with the same title is dropped, while
    // another kind of error opens its own box, which m_AudioDeviceBox then follows.
    QString title = tr("Audio Device Error");
    QString text = tr("Could not detect a working audio device. Please confirm that your audio device is connected "
                      "and working.");
    if (availableDevices == 1) {
        title = tr("Output Device Error");
        text = tr("Could not detect a working output device. Please confirm that your audio device is connected and "
                  "working.");
    } else if (availableDevices == 2) {
        title = tr("Input Device Error");
        text = tr("Could not detect a working input device. Please confirm that your audio device is connected and "
                  "working.");
    }
    // The engine reports a missing device on two signals, and again for each call: one box says it.
    if (m_AudioDeviceBox && m_AudioDeviceBox->windowTitle() == title)
        return;
    // A box about the call's sound stays above the call's window (its transient child), which comes
    // up once the call's media run, just after the engine finds no device.
    m_AudioDeviceBox
        = Dialogs::MessageWindow::showWarning(title, text, alwaysOnTop(), QDialogButtonBox::Ok, callWindow());
}

// Picks a parent for a box about sound among sessions with an active call. The first visible
// window wins; failing that, the first window found, even if hidden. With A hidden and B visible
// the answer is B, and with both hidden it is A. Without a controller or such a window it is null.
QML::CommunicationsWindow* WindowManagerCallHelper::callWindow() const
{
    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    QML::CommunicationsWindow* found = nullptr;
    for (CommunicationSession* session : controller ? controller->commsList() : QList<CommunicationSession*>()) {
        QML::CommunicationsWindow* window = session->callActive() ? windowOf(session) : nullptr;
        if (window && window->isVisible())
            return window;
        if (!found)
            found = window;
    }
    return found;
}

// Works out the caller's name and writes it to the call and to the session's contact, so that
// popup, window and boxes agree. It is repeated when the call rings, opens or fails, because the
// contacts and the executive handler may know more by then than at the first attempt. Code that
// reads the call's display name should run after it.
void WindowManagerCallHelper::updateCallerName(CommunicationSession* session)
{
    CallBasePtr* call = session ? session->getCall() : nullptr;
    if (!call)
        return;
    const CallerName::Result name
        = CallerName::of(*call, m_Contacts.data(), m_Session ? m_Session->getExecutiveHandler() : nullptr);
    call->setDisplayName(name.name);
    call->setExecutiveName(name.executive);
    CallerName::nameTemporaryContact(session->getContact(), name);
}

} // namespace Utils
