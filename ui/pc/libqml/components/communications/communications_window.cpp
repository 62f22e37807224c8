#include "libqml/components/communications/communications_window.h"

#include "Models/Chat/message_model.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/windowing/window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communications/border_widget_handler.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QBoxLayout>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QResource>
#include <QShortcut>

namespace QML {

const char* const CommunicationsWindow::CallWidgetUrl = "qrc:/windows/CommunicationsWindow/AudioCall/CallWidget.qml";
const char* const CommunicationsWindow::ChatWidgetUrl = "qrc:/windows/CommunicationsWindow/Chat/ChatWidget.qml";
const char* const CommunicationsWindow::FooterUrl = "qrc:/windows/CommunicationsWindow/Footer.qml";
const char* const CommunicationsWindow::DetailsPaneUrl = "qrc:/windows/CommunicationsWindow/LeftPane/DetailsPane.qml";
const char* const CommunicationsWindow::ShareControlsPaneUrl
    = "qrc:/windows/CommunicationsWindow/WebCollab/DxvShareControls.qml";
const char* const CommunicationsWindow::ParticipantsPaneUrl
    = "qrc:/windows/CommunicationsWindow/LeftPane/ParticipantsPane.qml";
const char* const CommunicationsWindow::VideoHeaderUrl = "qrc:/windows/CommunicationsWindow/LeftPane/VideoHeader.qml";
const char* const CommunicationsWindow::ChatHeaderUrl = "qrc:/windows/CommunicationsWindow/LeftPane/ChatHeader.qml";
const char* const CommunicationsWindow::SecurityBarUrl = "qrc:/windows/CommunicationsWindow/SecurityBar.qml";
const char* const CommunicationsWindow::WebCollabWidgetUrl
    = "qrc:/windows/CommunicationsWindow/WebCollab/WebCollabWidget.qml";
const char* const CommunicationsWindow::NotificationsWidgetUrl = "qrc:/windows/Notifications/NotificationsWidget.qml";
const char* const CommunicationsWindow::DialpadUrl = "qrc:/windows/CommunicationsWindow/Dialpad/Dialpad.qml";
const char* const CommunicationsWindow::BorderStyleSheet = "background-color:%%colors:mediumDivider%%;";

namespace {

using Session = Vorn::Controllers::CommunicationSession;

constexpr int kUnlimited = QWIDGETSIZE_MAX;
constexpr int kFooterHeight = 35;
constexpr int kSecurityBarHeight = 20;
constexpr int kStripMinimumHeight = 70;
constexpr int kStripMaximumHeight = 150;
// Platform actions of the session's provider; desktop share only without a second share back end.
using Vorn::Actions::Action;
const QList<int> kSessionActions {
    Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall, Action::Filetransfer, Action::CallPark};
constexpr int kSessionActionWithoutDxv = Action::ShareDesktop;

View* makePane(const QString& name, QWidget* parent, QSizePolicy::Policy vertical)
{
    auto* pane = new View(parent);
    pane->setObjectName(name);
    pane->setSizePolicy(QSizePolicy::MinimumExpanding, vertical);
    pane->setResizeMode(QQuickWidget::SizeRootObjectToView);
    pane->setAcceptDrops(false);
    pane->hide();
    return pane;
}

} // namespace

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

    createPaneControllers();
    createPanes();
    setAcceptDrops(true);
    // A window shortcut: the panes' scenes keep the keys no item took.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    ZU_CONNECT(escape, &QShortcut::activated, this, &CommunicationsWindow::onEscapePressed);
    setContentsMargins(0, 0, 0, 0);
    buildLayouts();

    ZU_CONNECT(m_VideoCallWidget, &Widgets::Custom::VideoCall::videoDoubleClicked, this,
        &CommunicationsWindow::toggleFullScreen);
    ZU_CONNECT(m_VideoCallWidget, &Widgets::Custom::VideoCall::videoEscapePressed, this,
        &CommunicationsWindow::exitFullScreen);
    ZU_LOG_INFO << "CommunicationsWindow";

    createActionsProviders();

    callChanged();
    connectSession();
    setWindowState();
    if (m_Session && (m_Session->getState() & Session::GroupState))
        setRoomTitle();
    else
        contactChanged();

    m_MenuActions = new Utils::Actions::CommunicationsWindowMenuActions(
        m_SessionManager ? m_SessionManager->contactsManager() : Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(),
        m_SessionManager ? m_SessionManager->getCommsSessionController() : nullptr, this, this);
    ZU_CONNECT(this, &CommunicationsWindow::showOwnVideoChanged, m_MenuActions,
        &Utils::Actions::CommunicationsWindowMenuActions::refreshCallSpecificActions);
    if (m_Factory)
        m_ConfigXml = m_Factory->configXml();

    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    closeShortcut->setContext(Qt::WindowShortcut);
    ZU_CONNECT(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    ZU_CONNECT(this, &CommunicationsWindow::videoPanelVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
    ZU_CONNECT(this, &CommunicationsWindow::leftPaneVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
}

CommunicationsWindow::~CommunicationsWindow()
{
    // The panes' scenes read this window's properties: they go while it is still whole.
    for (View** pane : {&m_CallWidget, &m_ChatWidget, &m_Footer, &m_DetailsPane, &m_ShareControlsPane,
             &m_ParticipantsPane, &m_VideoHeader, &m_ChatHeader, &m_SecurityBar, &m_WebCollabWidget}) {
        delete *pane;
        *pane = nullptr;
    }
    // So does the strip's: the pane controllers are children made before it, and would go first.
    delete m_NotificationsWidget;
    m_NotificationsWidget = nullptr;
    emit windowVisible(false, this);
}

void CommunicationsWindow::createPaneControllers()
{
    const Communications::PaneContext context {m_Session.data(), m_SessionManager, m_Factory, this};
    m_Call = new Communications::CallPane(context, this);
    m_Chat = new Communications::ChatPane(context, this);
    m_Participants = new Communications::ParticipantsPane(context, this);
    m_Share = new Communications::SharePane(context, this);
    m_PaneControllers = {m_Call, m_Chat, m_Participants, m_Share};
    for (Communications::Pane* pane : qAsConst(m_PaneControllers))
        ZU_CONNECT(pane, &Communications::Pane::menuRequested, this, &Window::openMenu);
    m_VideoCallWidget = m_Call->videoWidget();
    m_Call->setAlwaysOnTop(m_AlwaysOnTop);

    // The window's own properties and signals are the panes'.
    using Call = Communications::CallPane;
    ZU_CONNECT(m_Call, &Call::showOwnVideoChanged, this, &CommunicationsWindow::showOwnVideoChanged);
    ZU_CONNECT(m_Call, &Call::dialpadVisibleChanged, this, &CommunicationsWindow::dialpadVisibleChanged);
    ZU_CONNECT(m_Call, &Call::startPlayingFileIntoCall, this, &CommunicationsWindow::startPlayingFileIntoCall);

    using Chat = Communications::ChatPane;
    ZU_CONNECT(m_Chat, &Chat::messageModelChanged, this, &CommunicationsWindow::messageModelChanged);
    ZU_CONNECT(m_Chat, &Chat::smileysChanged, this, &CommunicationsWindow::smileysChanged);
    ZU_CONNECT(m_Chat, &Chat::newMessageCountChanged, this, &CommunicationsWindow::newMessageCountChanged);
    ZU_CONNECT(m_Chat, &Chat::xmppConnectedChanged, this, &CommunicationsWindow::xmppConnectedChanged);
    ZU_CONNECT(m_Chat, &Chat::startFileTransfer, this, &CommunicationsWindow::startFileTransfer);
    ZU_CONNECT(m_Chat, &Chat::subjectChanged, this, &CommunicationsWindow::setRoomTitle);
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
    ZU_CONNECT(this, &CommunicationsWindow::webcollabNotificationAccepted, m_Share, &Share::invitationAccepted);
    ZU_CONNECT(this, &CommunicationsWindow::webcollabNotificationIgnored, m_Share, &Share::invitationIgnored);
    ZU_CONNECT(m_Share, &Share::shareChanged, this, &CommunicationsWindow::webcollabStateChanged);
    ZU_CONNECT(m_Share, &Share::kicked, m_Chat, &Chat::onKickedFromShare);
}

void CommunicationsWindow::createPanes()
{
    m_CallWidget = makePane(QStringLiteral("CallWidget"), this, QSizePolicy::MinimumExpanding);
    m_CallWidget->setMinimumSize(480, 115);
    m_CallWidget->setMaximumSize(kUnlimited, kUnlimited);
    m_ChatWidget = makePane(QStringLiteral("ChatWidget"), this, QSizePolicy::MinimumExpanding);
    m_Footer = makePane(QStringLiteral("Footer"), this, QSizePolicy::MinimumExpanding);
    m_Footer->setFixedHeight(kFooterHeight);
    m_Footer->show();
    m_DetailsPane = makePane(QStringLiteral("DetailsPane"), this, QSizePolicy::Minimum);
    m_ShareControlsPane = makePane(QStringLiteral("ShareControlsPane"), this, QSizePolicy::Minimum);
    m_ParticipantsPane = makePane(QStringLiteral("ParticipantsPane"), this, QSizePolicy::MinimumExpanding);
    m_VideoHeader = makePane(QStringLiteral("VideoHeader"), this, QSizePolicy::Minimum);
    m_ChatHeader = makePane(QStringLiteral("ChatHeader"), this, QSizePolicy::Minimum);
    m_SecurityBar = makePane(QStringLiteral("SecurityBar"), this, QSizePolicy::MinimumExpanding);
    m_SecurityBar->setFixedHeight(kSecurityBarHeight);
    m_WebCollabWidget = makePane(QStringLiteral("WebCollabWidget"), this, QSizePolicy::MinimumExpanding);

    m_NotificationsWidget = new NotificationsWidget(m_Session, this);
    m_NotificationsWidget->setObjectName(QStringLiteral("NotificationsWidget"));
    m_NotificationsWidget->setMinimumHeight(kStripMinimumHeight);
    m_NotificationsWidget->setMaximumHeight(kStripMaximumHeight);
    m_NotificationsWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_NotificationsWidget->setAcceptDrops(false);

    m_BorderHandler = new BorderWidgetHandler(QString::fromLatin1(BorderStyleSheet), this);
    // The strip hides while the dismissal box is up, and hears of a share's mismatch.
    ZU_CONNECT(m_Chat, &Communications::ChatPane::dismissed, m_NotificationsWidget, [this] {
        if (m_NotificationsWidget->isVisible())
            m_NotificationsWidget->hide();
    });
    ZU_CONNECT(m_Share, &Communications::SharePane::mismatchChanged, m_NotificationsWidget,
        &NotificationsWidget::checkIfNeedsToBeVisible);

    Vorn::Contacts::Contacts* contacts = m_SessionManager ? m_SessionManager->contactsManager().data() : nullptr;
    m_SessionUiHelper = new Utils::CommunicationSessionUiHelper(contacts, this);

    const QList<View*> views {m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane, m_ShareControlsPane,
        m_ParticipantsPane, m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_NotificationsWidget};
    for (View* pane : views)
        pane->viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);

    QObject* pictures = m_Factory ? reinterpret_cast<QObject*>(m_Factory->profilePictureHelper()) : nullptr;
    m_CallWidget->viewContext()->setContextProperty(QStringLiteral("profilePictureHelper"), pictures);
    m_ParticipantsPane->viewContext()->setContextProperty(QStringLiteral("profilePictureHelper"), pictures);
    QObject* volume = m_Factory ? reinterpret_cast<QObject*>(m_Factory->mediaVolumeHelper()) : nullptr;
    m_Footer->viewContext()->setContextProperty(QStringLiteral("mediaVolumeHelper"), volume);
    // No security classification controller in this platform: the bar's model is null.
    m_SecurityBar->viewContext()->setContextProperty(
        QStringLiteral("callClassificationsModel"), static_cast<QObject*>(nullptr));
}

void CommunicationsWindow::buildLayouts()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(m_NotificationsWidget);
    main->addWidget(m_SecurityBar);

    auto* content = new QHBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->setAlignment(Qt::AlignLeft);
    main->addLayout(content);
    main->addWidget(m_Footer);
    setProperty("contentLayout", QVariant::fromValue<QObject*>(content));

    auto* leftPane = new QVBoxLayout();
    leftPane->setContentsMargins(0, 0, 0, 0);
    leftPane->setSpacing(0);
    leftPane->setAlignment(Qt::AlignTop);
    content->addLayout(leftPane);
    content->addWidget(m_CallWidget);
    content->addWidget(m_WebCollabWidget);
    setProperty("leftPaneLayout", QVariant::fromValue<QObject*>(leftPane));

    leftPane->addWidget(m_DetailsPane);
    leftPane->addWidget(m_ShareControlsPane);
    leftPane->addWidget(m_ParticipantsPane);
    leftPane->addWidget(m_ChatWidget);
}

void CommunicationsWindow::createActionsProviders()
{
    if (!m_Factory)
        return;
    m_ActionsProvider = m_Factory->createActionsProvider(this, false);
    QList<int> accepted = kSessionActions;
    if (!m_Session || !m_Session->getDxvHandler())
        accepted.append(kSessionActionWithoutDxv);
    m_ActionsProvider->setAcceptedActions(accepted, false);
    m_ActionsProvider->setActionSource(m_Session.data());
    if (m_Session)
        m_Session->setActionsProvider(m_ActionsProvider);
}

void CommunicationsWindow::connectSession()
{
    emit sessionChanged();
    if (!m_Session)
        return;
    Session* session = m_Session;
    ZU_CONNECT(session, &QObject::destroyed, this, &QWidget::close);
    ZU_CONNECT(session, &Session::sessionStateChanged, this, &CommunicationsWindow::sessionStateChanged);
    ZU_CONNECT(session, &Session::contactChanged, this, &CommunicationsWindow::contactChanged);
    ZU_CONNECT(session, &Session::callChanged, this, &CommunicationsWindow::callChanged);
    ZU_CONNECT(session, &Session::backgroundActiveChanged, this, &CommunicationsWindow::backgroundActivateWindow);
    ZU_CONNECT(session, &Session::handleShareActivation, this, &CommunicationsWindow::shareActiveInWindow);
    ZU_CONNECT(session, &Session::chatActiveChanged, this, &CommunicationsWindow::chatActiveChanged);
    ZU_CONNECT(session, &Session::activated, this, &CommunicationsWindow::showAndActivate);
    ZU_CONNECT(session, &Session::participantUpdated, this, &CommunicationsWindow::setRoomTitle);
    ZU_CONNECT(session, &Session::videoStateChanged, this,
        [this](Vorn::MediaEngine::CallBasePtr* call, Vorn::MediaEngine::CallBasePtr::CallState) {
            videoStateChanged(call);
        });
    connectWebcollab();
    ZU_CONNECT(session, &Session::webcollabChanged, this, &CommunicationsWindow::connectWebcollab);
    ZU_CONNECT(session, &Session::shareInvitationChanged, this, &CommunicationsWindow::onShareInvitationChanged);
    ZU_CONNECT(
        session, &Session::hasAssociatedFirstCallChanged, this, &CommunicationsWindow::contactNameOrPresenceChanged);
}

bool CommunicationsWindow::loadPane(View* pane, const char* url)
{
    const QUrl source(QString::fromLatin1(url));
    // A pane whose scene the program does not have stays empty.
    if (!QResource(QLatin1Char(':') + source.path()).isValid())
        return false;
    return pane->loadSource(source);
}

bool CommunicationsWindow::Activate()
{
    ZU_LOG_INFO << "CommunicationsWindow::Activate";
    if (CommunicationWindowDialpad* dialpad = m_Call->dialpadWindow())
        loadPane(dialpad, DialpadUrl);
    loadPane(m_CallWidget, CallWidgetUrl);
    loadPane(m_ChatWidget, ChatWidgetUrl);
    view()->viewContext()->setContextProperty(QStringLiteral("textFieldActionsHandler"), textFieldActionsHandler());
    loadPane(m_Footer, FooterUrl);
    loadPane(m_SecurityBar, SecurityBarUrl);
    loadPane(m_WebCollabWidget, WebCollabWidgetUrl);
    loadPane(m_DetailsPane, DetailsPaneUrl);
    loadPane(m_ShareControlsPane, ShareControlsPaneUrl);
    loadPane(m_VideoHeader, VideoHeaderUrl);
    loadPane(m_ChatHeader, ChatHeaderUrl);
    loadPane(m_NotificationsWidget, NotificationsWidgetUrl);

    m_NotificationsWidget->checkIfNeedsToBeVisible();
    ZU_CONNECT(this, &CommunicationsWindow::windowVisible, m_NotificationsWidget,
        &NotificationsWidget::checkIfNeedsToBeVisible, Qt::QueuedConnection);
    ZU_CONNECT(
        m_NotificationsWidget, &NotificationsWidget::resizeWindow, this, &CommunicationsWindow::onUpdateWindowState);
    ZU_LOG_INFO << "CommunicationsWindow::Activate";

    if (auto* controller = m_SessionManager ? m_SessionManager->getCommsSessionController() : nullptr) {
        ZU_CONNECT(this, &CommunicationsWindow::preferenceActivated, controller,
            &Vorn::Controllers::CommsSessionController::preferenceActivated);
        ZU_CONNECT(this, &CommunicationsWindow::dropped, controller,
            &Vorn::Controllers::CommsSessionController::droppedOnCommunication);
    }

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
    focusChatPane();
    return true;
}

void CommunicationsWindow::setParticipants(QObject* participants)
{
    if (!m_Session) {
        Zu::Core::Logging::preconditionFailed("m_Session", false, __FILE__, __LINE__, Q_FUNC_INFO);
        return;
    }
    if (!m_Participants->setParticipants(participants))
        return;
    m_ParticipantsPane->viewContext()->setContextProperty(
        QStringLiteral("participantSelectionHandler"), participantSelectionHandler());
    m_ParticipantsPane->viewContext()->setContextProperty(
        QStringLiteral("participantActions"), static_cast<QObject*>(participantActions()));
    loadPane(m_ParticipantsPane, ParticipantsPaneUrl);
    m_Participants->connectConferenceOwner(participants);
}

void CommunicationsWindow::setMessageModel(Models::Chat::MessageModel* model)
{
    if (model == m_Chat->messageModel())
        return;
    m_Chat->setMessageModel(model);
    if (model && m_MenuActions)
        ZU_CONNECT(m_MenuActions, &Utils::Actions::CommunicationsWindowMenuActions::deleteChatHistory, model,
            &Models::Chat::MessageModel::deleteHistory);
}

Vorn::Controllers::CommunicationSession* CommunicationsWindow::getSession() const
{
    return m_Session.data();
}

QWidget* CommunicationsWindow::pane(const QString& objectName) const
{
    const QList<QWidget*> panes {m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane, m_ShareControlsPane,
        m_ParticipantsPane, m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_VideoCallWidget,
        m_NotificationsWidget};
    for (QWidget* widget : panes) {
        if (widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

QAbstractItemModel* CommunicationsWindow::actionsProvider() const
{
    return m_ActionsProvider;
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
    return m_NotificationsWidget;
}

void CommunicationsWindow::setVideoPanelVisible(bool visible)
{
    if (visible == m_VideoPanelVisible)
        return;
    m_VideoPanelVisible = visible;
    emit videoPanelVisibleChanged(visible);
}

void CommunicationsWindow::setSharePanelVisible(bool visible)
{
    if (visible == m_SharePanelVisible)
        return;
    m_SharePanelVisible = visible;
    emit sharePanelVisibleChanged(visible);
}

void CommunicationsWindow::setLeftPaneVisible(bool visible)
{
    if (visible == m_LeftPaneVisible)
        return;
    m_LeftPaneVisible = visible;
    emit leftPaneVisibleChanged(visible);
}

} // namespace QML
