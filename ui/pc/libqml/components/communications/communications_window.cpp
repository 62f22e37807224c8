/*
 * Builds the window for one session and brings it to life in stages. The constructor makes the
 * pane controllers first, then the views, then the parts that need both, and wires them by
 * signals, mostly pane signal to window signal. Activate() later loads the scenes, runs the layout
 * pass and places the window; ActivateCall(), ActivateChat(), setParticipants() and
 * setMessageModel() add what a call, a chat or a conference needs. The session is held weakly and
 * the session manager may be null, so both are tested before the window calls into them.
 */
#include "libqml/components/communications/communications_window.h"

#include "Models/Chat/message_model.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/communications/drop_handler.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "libqml/components/communications/video_call.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QMenu>

namespace QML {

using Session = Vorn::Controllers::CommunicationSession;

// The order of the steps matters, because each part takes pointers to parts made before it: views
// need the call pane's video widget, the keys need the views, the drop handler needs the actions,
// and the routing needs the panes, layout, views and caption. Moving a step up would hand a null
// pointer to the part it makes.
CommunicationsWindow::CommunicationsWindow(Vorn::Sessions::SessionManagerBase* sessionManager,
    Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop, QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
    , m_AlwaysOnTop(alwaysOnTop)
{
    // The window is its panes; the base's own view only carries context for the menus' text fields.
    view()->hide();

    // First of all steps: the next line already dereferences m_Call, and createParts() connects to
    // m_Chat and m_Share.
    createPaneControllers();
    m_Views = std::make_unique<Communications::PaneViews>(this, m_Session.data(), m_Factory, m_Call->videoWidget());
    createParts();
    setAcceptDrops(true);
    m_Keys = new Communications::WindowKeys(this, m_Call, m_Views->video());
    ZU_CONNECT(
        m_Keys, &Communications::WindowKeys::optionsMenuRequested, this, &CommunicationsWindow::showOptionsMenuByKey);
    setContentsMargins(0, 0, 0, 0);
    ZU_LOG_INFO << "CommunicationsWindow";

    // Made before the drop handler, which takes its session actions.
    m_Actions = new Communications::WindowActions(m_Session.data(), m_Factory, this);
    ZU_CONNECT(m_Actions, &Communications::WindowActions::optionsMenuVisibleChanged, this,
        &CommunicationsWindow::optionsMenuVisibleChanged);
    m_Drops = std::make_unique<Communications::DropHandler>(
        m_Session.data(), m_Actions->sessionActions(), m_Chat, m_Participants);
    m_CloseGuard = new Communications::CloseGuard(m_Session.data(), m_Factory, this);
    ZU_CONNECT(m_CloseGuard, &Communications::CloseGuard::closeConfirmed, this, &QWidget::close);

    // Called by hand while no routing exists yet, so the call pane deals with the state the
    // session starts in and not only with later changes.
    m_Call->onCallChanged();
    // Reaches only receivers connected during construction; whoever creates the window cannot have
    // connected to it yet.
    emit sessionChanged();
    // Gets plain pointers to the parts, so it comes after createParts(), which makes m_Layout and
    // m_Caption.
    m_Routing = new Communications::SessionRouting(
        m_Session.data(), this, {m_Call, m_Chat, m_Share, m_Layout, m_Views.get(), m_Caption});
    ZU_CONNECT(m_Routing, &Communications::SessionRouting::alertRequested, this, &CommunicationsWindow::alertUser);
    // A first layout pass, before any scene is loaded; Activate() runs another once the scenes are
    // there.
    setWindowState();
    // The state is a set of bits, so the group bit is tested with & and may be set along with
    // others. Without a session the caption takes the contact branch.
    if (m_Session && (m_Session->getState() & Session::GroupState))
        m_Caption->showRoomTitle();
    else
        m_Caption->watchContact();

    // Without a session manager it gets an empty contacts pointer and a null controller instead of
    // being left out, so m_MenuActions exists for every window.
    m_MenuActions = new Utils::Actions::CommunicationsWindowMenuActions(
        m_SessionManager ? m_SessionManager->contactsManager() : Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(),
        m_SessionManager ? m_SessionManager->getCommsSessionController() : nullptr, this, this);
    // The signal comes from the call pane by way of the window, so the menu's call actions follow
    // a change whoever made it.
    ZU_CONNECT(this, &CommunicationsWindow::showOwnVideoChanged, m_MenuActions,
        &Utils::Actions::CommunicationsWindowMenuActions::refreshCallSpecificActions);
    // Without a factory m_ConfigXml stays null, and configXML() hands that null to the scenes.
    if (m_Factory)
        m_ConfigXml = m_Factory->configXml();

    // Connected after the first pass, so a panel flag that changes during that pass is passed on
    // without starting a second one from here. From now on either change runs the layout again.
    ZU_CONNECT(this, &CommunicationsWindow::videoPanelVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
    ZU_CONNECT(this, &CommunicationsWindow::leftPaneVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
}

// The pane controllers are Qt children, deleted by the base class only after this class's members
// are gone. Scenes left until then would read properties through a window already half destroyed,
// hence the explicit deletion.
CommunicationsWindow::~CommunicationsWindow()
{
    // The panes' scenes read this window's properties: they go while it is still whole.
    m_Views->deleteViews();
    // Directly connected receivers still get a whole CommunicationsWindow, as members outlive the
    // destructor's body, but its views are already deleted.
    emit windowVisible(false, this);
}

void CommunicationsWindow::createPaneControllers()
{
    // The same session, manager, factory and window go to each of the four panes. Always-on-top is
    // not part of it, so the call pane is told separately below.
    const Communications::PaneContext context {m_Session.data(), m_SessionManager, m_Factory, this};
    m_Call = new Communications::CallPane(context, this);
    m_Chat = new Communications::ChatPane(context, this);
    m_Participants = new Communications::ParticipantsPane(context, this);
    m_Share = new Communications::SharePane(context, this);
    m_PaneControllers = {m_Call, m_Chat, m_Participants, m_Share};
    for (Communications::Pane* pane : qAsConst(m_PaneControllers))
        ZU_CONNECT(pane, &Communications::Pane::menuRequested, this, &Window::openMenu);
    m_Call->setAlwaysOnTop(m_AlwaysOnTop);

    // The window's own properties and signals are the panes'.
    using Call = Communications::CallPane;
    // A signal connected to a signal: when the pane emits, the window emits its own, the NOTIFY of
    // the property, and a scene's binding reads the getter again, which asks the pane.
    ZU_CONNECT(m_Call, &Call::showOwnVideoChanged, this, &CommunicationsWindow::showOwnVideoChanged);
    ZU_CONNECT(m_Call, &Call::dialpadVisibleChanged, this, &CommunicationsWindow::dialpadVisibleChanged);
    ZU_CONNECT(m_Call, &Call::startPlayingFileIntoCall, this, &CommunicationsWindow::startPlayingFileIntoCall);

    using Chat = Communications::ChatPane;
    ZU_CONNECT(m_Chat, &Chat::messageModelChanged, this, &CommunicationsWindow::messageModelChanged);
    ZU_CONNECT(m_Chat, &Chat::smileysChanged, this, &CommunicationsWindow::smileysChanged);
    ZU_CONNECT(m_Chat, &Chat::newMessageCountChanged, this, &CommunicationsWindow::newMessageCountChanged);
    ZU_CONNECT(m_Chat, &Chat::xmppConnectedChanged, this, &CommunicationsWindow::xmppConnectedChanged);
    ZU_CONNECT(m_Chat, &Chat::startFileTransfer, this, &CommunicationsWindow::startFileTransfer);
    ZU_CONNECT(m_Chat, &Chat::alertRequested, this, &CommunicationsWindow::alertUser);

    using Participants = Communications::ParticipantsPane;
    ZU_CONNECT(m_Participants, &Participants::participantsChanged, this, &CommunicationsWindow::participantsChanged);
    ZU_CONNECT(m_Participants, &Participants::contactModelChanged, this, &CommunicationsWindow::contactModelChanged);
    ZU_CONNECT(m_Participants, &Participants::meetMeErrorChanged, this, &CommunicationsWindow::meetMeErrorChanged);
    ZU_CONNECT(m_Participants, &Participants::ownNameChanged, this, &CommunicationsWindow::ownNameChanged);
    ZU_CONNECT(m_Participants, &Participants::ownParticipantMenuVisibleChanged, this,
        &CommunicationsWindow::ownParticipantMenuVisibleChanged);
    ZU_CONNECT(m_Participants, &Participants::addParticipant, this, &CommunicationsWindow::addParticipant);

    using Share = Communications::SharePane;
    ZU_CONNECT(m_Share, &Share::dxvErrorChanged, this, &CommunicationsWindow::dxvErrorChanged);
    // These two run the other way, from the window's signals into the share pane.
    ZU_CONNECT(this, &CommunicationsWindow::webcollabNotificationAccepted, m_Share, &Share::invitationAccepted);
    ZU_CONNECT(this, &CommunicationsWindow::webcollabNotificationIgnored, m_Share, &Share::invitationIgnored);
    // Links two panes that need not know each other: being removed from a share is handled by the
    // chat pane.
    ZU_CONNECT(m_Share, &Share::kicked, m_Chat, &Chat::onKickedFromShare);
}

void CommunicationsWindow::createParts()
{
    // The strip belongs to m_Views, so the views must exist before this method runs.
    NotificationsWidget* strip = m_Views->strip();
    // The strip hides while the dismissal box is up, and hears of a share's mismatch.
    ZU_CONNECT(m_Chat, &Communications::ChatPane::dismissed, strip, [strip] {
        // isVisible() is also false while the window itself is hidden; the strip's own state is
        // then left alone.
        if (strip->isVisible())
            strip->hide();
    });
    ZU_CONNECT(
        m_Share, &Communications::SharePane::mismatchChanged, strip, &NotificationsWidget::checkIfNeedsToBeVisible);

    // A plain pointer without a share in the ownership: the contacts must live as long as the
    // helper uses them. It is null without a session manager.
    Vorn::Contacts::Contacts* contacts = m_SessionManager ? m_SessionManager->contactsManager().data() : nullptr;
    m_SessionUiHelper = new Utils::CommunicationSessionUiHelper(contacts, this);
    m_Caption
        = new Communications::WindowCaption(m_Session.data(), m_SessionManager, m_Factory, m_SessionUiHelper, this);
    ZU_CONNECT(m_Caption, &Communications::WindowCaption::captionChanged, this, &CommunicationsWindow::setTitle);
    // Needed before any setWindowState() and before the panel getters, which go straight through
    // m_Layout.
    m_Layout = new Communications::LayoutApplier(this, m_Views.get(), m_Session.data(), this);
    using Layout = Communications::LayoutApplier;
    ZU_CONNECT(m_Layout, &Layout::videoPanelVisibleChanged, this, &CommunicationsWindow::videoPanelVisibleChanged);
    ZU_CONNECT(m_Layout, &Layout::sharePanelVisibleChanged, this, &CommunicationsWindow::sharePanelVisibleChanged);
    ZU_CONNECT(m_Layout, &Layout::leftPaneVisibleChanged, this, &CommunicationsWindow::leftPaneVisibleChanged);
}

bool CommunicationsWindow::Activate()
{
    ZU_LOG_INFO << "CommunicationsWindow::Activate";
    m_Views->loadScenes(m_Call->dialpadWindow(), view(), textFieldActionsHandler());

    NotificationsWidget* strip = m_Views->strip();
    strip->checkIfNeedsToBeVisible();
    // Queued, so the strip checks itself from the event loop, after the code that emitted
    // windowVisible has finished, and not in the middle of showing or hiding.
    ZU_CONNECT(this, &CommunicationsWindow::windowVisible, strip, &NotificationsWidget::checkIfNeedsToBeVisible,
        Qt::QueuedConnection);
    // The strip's height is an input of the layout, so a new size needs a new pass.
    ZU_CONNECT(strip, &NotificationsWidget::resizeWindow, this, &CommunicationsWindow::onUpdateWindowState);
    ZU_LOG_INFO << "CommunicationsWindow::Activate";

    if (auto* controller = m_SessionManager ? m_SessionManager->getCommsSessionController() : nullptr) {
        ZU_CONNECT(this, &CommunicationsWindow::preferenceActivated, controller,
            &Vorn::Controllers::CommsSessionController::preferenceActivated);
        ZU_CONNECT(this, &CommunicationsWindow::dropped, controller,
            &Vorn::Controllers::CommsSessionController::droppedOnCommunication);
    }

    // The scenes are loaded now, so the pass can work with the minimum sizes they report. It comes
    // before the placing because it can change the window's size.
    setWindowState();
    Utils::WindowManager::positionCascadingWindow(this);
    return true;
}

bool CommunicationsWindow::ActivateCall()
{
    if (m_MenuActions)
        m_MenuActions->connectCallSignals();
    m_Call->loadDevicesForVideo();
    ZU_LOG_INFO << "CommunicationsWindow::Activate";
    m_Participants->createContactFilter();
    return true;
}

bool CommunicationsWindow::ActivateChat()
{
    m_Chat->activate();
    m_Routing->focusChat();
    return true;
}

void CommunicationsWindow::setParticipants(QObject* participants)
{
    // The weak pointer is null when no session was given or it has since been destroyed; the call
    // is logged and changes nothing.
    if (!m_Session) {
        Zu::Core::Logging::preconditionFailed("m_Session", false, __FILE__, __LINE__, Q_FUNC_INFO);
        return;
    }
    // When the pane answers false, neither the views nor the conference owner's connection are
    // touched.
    if (!m_Participants->setParticipants(participants))
        return;
    m_Views->loadParticipants(participantSelectionHandler(), participantActions());
    m_Participants->connectConferenceOwner(participants);
}

void CommunicationsWindow::setMessageModel(Models::Chat::MessageModel* model)
{
    // Keeps a repeated call from connecting the same model again: with model A set twice in a row,
    // one deleteChatHistory still calls A's deleteHistory once. A null model is passed to the pane
    // but not connected.
    if (model == m_Chat->messageModel())
        return;
    m_Chat->setMessageModel(model);
    if (model && m_MenuActions)
        ZU_CONNECT(m_MenuActions, &Utils::Actions::CommunicationsWindowMenuActions::deleteChatHistory, model,
            &Models::Chat::MessageModel::deleteHistory);
}

// Null once the session is destroyed, even while the window lives on, so callers have to test it.
Vorn::Controllers::CommunicationSession* CommunicationsWindow::getSession() const
{
    return m_Session.data();
}

QAbstractItemModel* CommunicationsWindow::actionsProvider() const
{
    return m_Actions->sessionActions();
}

QObject* CommunicationsWindow::sessionObject() const
{
    return m_Session.data();
}

QObject* CommunicationsWindow::configXML() const
{
    return m_ConfigXml;
}

QObject* CommunicationsWindow::messageModel() const
{
    return m_Chat->messageModel();
}

QObject* CommunicationsWindow::commsSessionUiHelper() const
{
    return m_SessionUiHelper;
}

QObject* CommunicationsWindow::notificationswidgetObject() const
{
    return m_Views->strip();
}

} // namespace QML
