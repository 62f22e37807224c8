// The texts of a communication's actions: they follow the session and the language.
#include "libqml/components/communications/communications_window_menu_actions.h"

#include "libqml/components/communications/communications_window.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QAction>
#include <QEvent>

namespace Utils {
namespace Actions {

namespace {

using Vorn::MediaEngine::CallBasePtr;

// The record mode that starts recording on its own: the first choice pauses it.
constexpr int PauseOnlyRecordMode = 3;

} // namespace

// Builds the text from what the session has active right now. It is empty without a session, and
// also when chat, call and web collaboration are all inactive.
QString CommunicationsWindowMenuActions::endText() const
{
    if (!m_Session)
        return QString();
    const bool chat = m_Session->chatActive();
    const bool call = m_Session->callActive();
    // The combined case has to come before the single ones: with call and chat both true, the next
    // test alone would give "End Call". Web collaboration takes this general wording even when it
    // is the only active part.
    if ((call && chat) || m_Session->webCollabActive())
        return tr("End communications");
    if (call)
        return tr("End Call");
    if (chat)
        return tr("End Chat");
    return QString();
}

// One action starts, pauses and resumes, so its text names what the next trigger does. Without a
// call it falls back to the start wording.
QString CommunicationsWindowMenuActions::recordStartText() const
{
    CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    if (!call)
        return tr("Start Recording");
    switch (call->getCallRecordingState()) {
    case CallBasePtr::CRS_RECORDING:
        return tr("Pause Recording");
    case CallBasePtr::CRS_PAUSED:
        return tr("Resume Recording");
    // In these two states the session's record mode decides: mode 3 gives "Pause Recording", any
    // other mode "Start Recording".
    case -1:
    case 0:
        return m_Session->getCallRecordMode() == PauseOnlyRecordMode ? tr("Pause Recording") : tr("Start Recording");
    default:
        return tr("Start Recording");
    }
}

// Without a call, the microphone and hold entries read as for an unmuted, unheld call. Types with
// no text here give an empty string, which retranslate() must not write to an action.
QString CommunicationsWindowMenuActions::actionText(ActionType type) const
{
    CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    switch (type) {
    case ActionEndCommunications:
        return endText();
    case ActionMuteMic:
        return call && call->isMicrophoneMuted() ? tr("Unmute Microphone") : tr("Mute Microphone");
    case ActionHoldCall:
        return call && call->getCallState() == CallBasePtr::Held ? tr("Unhold Call") : tr("Hold Call");
    case ActionTransferCall:
        return tr("Transfer to");
    case ActionTransferCallNew:
    case ActionAddParticipantsNew:
        return tr("New");
    case ActionAddParticipants:
        return tr("Conference with");
    case ActionCallPark:
        return tr("Park Call");
    case ActionCallRecordSubmenu:
        return tr("Record Call");
    case ActionCallRecordStart:
        return recordStartText();
    case ActionCallRecordStop:
        return tr("Stop Recording");
    case ActionShowOwnVideo:
        return m_Window && m_Window->showOwnVideo() ? tr("Hide My Video") : tr("Show My Video");
    case ActionDeleteChatHistory:
        return tr("Delete Chat History");
    case ActionEditRoom:
        return tr("Edit Room");
    case ActionOpenWindow:
        return tr("Show Window");
    case ActionHideAudioOnlyWindow:
        return tr("Hide Window");
    case ActionAlwaysOnTop:
        return tr("Always on Top");
    case ActionPlayFileIntoCall:
        return tr("Play File into Call...");
    default:
        return QString();
    }
}

void CommunicationsWindowMenuActions::retranslate()
{
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it) {
        const int type = it.key();
        // Types 14 to 18, from ActionJoinRoom to ActionEditProfile, are skipped because
        // actionText() returns nothing for them and would blank their entries. So 13 and 19 are
        // renewed while 16 keeps its text. The test relies on the enum's numbers, so a new type
        // must fit these ranges.
        if (type <= ActionEditRoom || type >= ActionOpenWindow)
            it.value()->setText(actionText(ActionType(type)));
    }
}

bool CommunicationsWindowMenuActions::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The event is passed on even after a language change, so QObject still does its own handling.
    return QObject::event(event);
}

} // namespace Actions
} // namespace Utils
