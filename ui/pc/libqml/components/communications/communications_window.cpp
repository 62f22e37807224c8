#include "libqml/components/communications/communications_window.h"

#include "Dialogs/message_window.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Utils/actions/text_field_actions_handler.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/selection/participant_selection_handler.h"
#include "Utils/windowing/window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communications/border_widget_handler.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "libqml/components/contact_mouse_over.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/source.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/models/comms_session_participants_sort.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/selection_handler.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"
#include "zu/sip/uri.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QResource>
#include <QShortcut>
#include <QSortFilterProxyModel>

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
// Platform actions of the session's provider; 7 only without a second share back end.
const QList<int> kSessionActions {3, 4, 5, 6, 10, 21};
constexpr int kSessionActionWithoutDxv = 7;
const QList<int> kContactActions {8, 9, 15, 16, 17, 3, 4};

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

    createParticipantModels();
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
    m_TextFieldActionsHandler = new Utils::TextFieldActionsHandler(this);
    createParticipantActions();
    if (m_Factory)
        m_ConfigXml = m_Factory->configXml();

    connectXmppState();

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
    // The dial pad and the hover card are windows of their own, not children.
    delete m_Dialpad.data();
    delete m_HoverCard.data();
    emit windowVisible(false, this);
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

    m_VideoCallWidget
        = new Widgets::Custom::VideoCall(m_SessionManager ? m_SessionManager->getConfig() : nullptr, this);
    m_VideoCallWidget->setObjectName(QStringLiteral("VideoCallWidget"));
    m_VideoCallWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_VideoCallWidget->hide();

    m_NotificationsWidget = new NotificationsWidget(m_Session, this);
    m_NotificationsWidget->setObjectName(QStringLiteral("NotificationsWidget"));
    m_NotificationsWidget->setMinimumHeight(kStripMinimumHeight);
    m_NotificationsWidget->setMaximumHeight(kStripMaximumHeight);
    m_NotificationsWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_NotificationsWidget->setAcceptDrops(false);

    m_BorderHandler = new BorderWidgetHandler(QString::fromLatin1(BorderStyleSheet), this);
    m_Dialpad = new CommunicationWindowDialpad(m_Session, nullptr);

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

void CommunicationsWindow::createParticipantModels()
{
    const QString sort = Vorn::readSetting(Vorn::SettingsCatalogue::ContactListSort);
    m_PrimarySortField = sort == QLatin1String("first name") ? 0 : 1;
    // Participants arrive with the group communications; until then the sorted list is empty.
    const Vorn::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    const bool moderatorsFirst = Vorn::Configuration::flag(config, Vorn::Configuration::Id::ModeratorsFirst)
        && !config->text(Vorn::Configuration::Id::ModeratorRoles).isEmpty();
    // The user is a row of the list where the session has the second share back end.
    const bool ownRowFirst = m_Session && m_Session->getDxvHandler();
    m_ParticipantsSort
        = new Vorn::Models::CommsSessionParticipantsSort(m_PrimarySortField, moderatorsFirst, ownRowFirst, this);
    m_ParticipantsModel = new Vorn::Models::SelectionHandler(m_ParticipantsSort, 3, this);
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

    m_ContactActionsProvider = m_Factory->createActionsProvider(this, true);
    m_ContactActionsProvider->setAcceptedActions(kContactActions, true);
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

void CommunicationsWindow::connectXmppState()
{
    if (!m_SessionManager)
        return;
    if (m_SessionManager->getSubSession(Vorn::Sessions::SubSession::XMPP)) {
        ZU_CONNECT(m_SessionManager, &Vorn::Sessions::SessionManagerBase::subSessionStateChanged, this,
            [this](Vorn::Sessions::SessionManagerBase*, const Vorn::Sessions::SubSession* subSession,
                Vorn::Sessions::SubSession::State) {
                if (subSession && subSession->getType() == Vorn::Sessions::SubSession::XMPP)
                    emit xmppConnectedChanged();
            });
    }
}

bool CommunicationsWindow::loadPane(View* pane, const char* url)
{
    const QUrl source(QString::fromLatin1(url));
    // A pane whose scene the program does not have stays empty.
    if (!QResource(QLatin1Char(':') + source.path()).isValid())
        return false;
    return pane->loadSource(source);
}

QObject* CommunicationsWindow::paneRoot(View* pane) const
{
    return pane ? pane->rootObject() : nullptr;
}

bool CommunicationsWindow::Activate()
{
    ZU_LOG_INFO << "CommunicationsWindow::Activate";
    if (m_Dialpad)
        loadPane(m_Dialpad, DialpadUrl);
    loadPane(m_CallWidget, CallWidgetUrl);
    loadPane(m_ChatWidget, ChatWidgetUrl);
    view()->viewContext()->setContextProperty(QStringLiteral("textFieldActionsHandler"), m_TextFieldActionsHandler);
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

    if (QObject* chat = paneRoot(m_ChatWidget)) {
        if (!connect(chat, SIGNAL(preferenceActivated()), this, SLOT(openPreferences())))
            ZU_LOG_ERROR << "___connect3_check___"
                         << " failed";
    }
    if (auto* controller = m_SessionManager ? m_SessionManager->getCommsSessionController() : nullptr) {
        ZU_CONNECT(this, &CommunicationsWindow::preferenceActivated, controller,
            &Vorn::Controllers::CommsSessionController::preferenceActivated);
        ZU_CONNECT(this, &CommunicationsWindow::dropped, controller,
            &Vorn::Controllers::CommsSessionController::droppedOnCommunication);
    }
    if (m_Dialpad) {
        ZU_CONNECT(m_Dialpad.data(), &CommunicationWindowDialpad::dialpadVisibleChanged, this,
            &CommunicationsWindow::dialpadVisibleChanged);
    }
    if (QObject* share = paneRoot(m_WebCollabWidget)) {
        if (!connect(share, SIGNAL(doubleClicked()), this, SLOT(toggleFullScreen())))
            ZU_LOG_ERROR << "___connect3_check___"
                         << " failed";
    }

    setWindowState();
    Utils::WindowManager::positionCascadingWindow(this);
    return true;
}

bool CommunicationsWindow::ActivateCall()
{
    if (m_MenuActions)
        m_MenuActions->connectCallSignals();
    loadDevicesForVideo();
    ZU_LOG_INFO << "CommunicationsWindow::Activate";
    if (m_SearchFilter)
        m_SearchFilter->deleteLater();
    Vorn::Contacts::Contacts* contacts = m_SessionManager ? m_SessionManager->contactsManager().data() : nullptr;
    if (contacts) {
        m_SearchFilter = new Vorn::Models::SearchFilter(contacts->getModel(257), false, this);
        m_SearchFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_SearchFilter->setDynamicSortFilter(true);
        m_SearchFilter->sort(0, Qt::AscendingOrder);
    }
    emit contactModelChanged();
    return true;
}

void CommunicationsWindow::loadDevicesForVideo()
{
    // The engine reads the machine's devices only for a call that uses the camera: the camera and
    // resolution the user chose then reach the call's camera. Audio calls leave the media stack
    // unread, as a machine without devices is normal for them.
    const Vorn::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    Vorn::MediaEngine::CallControllerBase* engine = m_SessionManager ? m_SessionManager->getCallController() : nullptr;
    if (call && engine && call->hasVideo())
        engine->loadDevices();
}

bool CommunicationsWindow::ActivateChat()
{
    connectChat();
    focusChatPane();
    return true;
}

void CommunicationsWindow::setParticipants(QObject* participants)
{
    if (!m_Session) {
        Zu::Core::Logging::preconditionFailed("m_Session", false, __FILE__, __LINE__, Q_FUNC_INFO);
        return;
    }
    auto* model = qobject_cast<QAbstractItemModel*>(participants);
    if (!model || m_ParticipantsSort->sourceModel() == model)
        return;
    m_ParticipantsSort->setSourceModel(model);
    m_ParticipantsSort->sort(0, Qt::AscendingOrder);
    m_ParticipantsModel->setSourceModel(m_ParticipantsSort);
    emit participantsChanged();

    auto* selection = new QItemSelectionModel(m_ParticipantsModel, this);
    delete m_ParticipantSelectionHandler;
    m_ParticipantSelectionHandler = new Utils::ParticipantSelectionHandler(m_ParticipantsModel, selection, this);
    m_ParticipantsModel->setSelectionModel(selection);
    m_ParticipantsPane->viewContext()->setContextProperty(
        QStringLiteral("participantSelectionHandler"), m_ParticipantSelectionHandler);
    m_ParticipantsPane->viewContext()->setContextProperty(
        QStringLiteral("participantActions"), static_cast<QObject*>(m_ParticipantActions));
    loadPane(m_ParticipantsPane, ParticipantsPaneUrl);
    connectConferenceOwner(model);
    emit participantsChanged();
}

void CommunicationsWindow::setMessageModel(QObject* model)
{
    if (model == m_MessageModel)
        return;
    if (m_MessageModel) {
        m_MessageModel->disconnect(this);
        if (QObject* chat = paneRoot(m_ChatWidget))
            m_MessageModel->disconnect(chat);
    }
    m_MessageModel = model;
    emit messageModelChanged();
    if (!model)
        return;
    // The chat page's model and scene come as one; the connections name their signatures.
    if (QObject* chat = paneRoot(m_ChatWidget)) {
        checkedConnect(model, SIGNAL(messageAdded(QVariant, QVariant)), chat, SLOT(addMessage(QVariant, QVariant)));
        checkedConnect(model, SIGNAL(stateChanged(QVariant, QVariant)), chat, SLOT(ftStateChanged(QVariant, QVariant)));
        checkedConnect(model, SIGNAL(progressChanged(QVariant, QVariant, QVariant)), chat,
            SLOT(ftProgressChanged(QVariant, QVariant, QVariant)));
        checkedConnect(
            model, SIGNAL(contactNameChanged(QVariant, QVariant)), chat, SLOT(contactNameChanged(QVariant, QVariant)));
    }
    checkedConnect(model, SIGNAL(messageAdded(QVariant)), this, SLOT(updateSession()));
    checkedConnect(model, SIGNAL(incomingMessage()), this, SLOT(incomingMessage()));
    if (m_MenuActions)
        checkedConnect(m_MenuActions, SIGNAL(deleteChatHistory()), model, SLOT(deleteHistory()));
    requestFirstMessages(model);
}

void CommunicationsWindow::setSmileys(QAbstractItemModel* smileys)
{
    if (smileys == m_Smileys)
        return;
    m_Smileys = smileys;
    emit smileysChanged();
}

void CommunicationsWindow::disconnectFileTransferPrompt()
{
    connectFileTransferPrompt(false);
}

Vorn::Controllers::CommunicationSession* CommunicationsWindow::getSession() const
{
    return m_Session.data();
}

void CommunicationsWindow::checkedConnect(QObject* sender, const char* signal, QObject* receiver, const char* method)
{
    if (!connect(sender, signal, receiver, method))
        ZU_LOG_ERROR << "___connect4_check___"
                     << " failed";
}

CommunicationWindowDialpad* CommunicationsWindow::dialpadWindow() const
{
    return m_Dialpad.data();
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

QObject* CommunicationsWindow::ownContact() const
{
    Vorn::Contacts::Contacts* contacts = m_SessionManager ? m_SessionManager->contactsManager().data() : nullptr;
    return contacts ? contacts->getContact(0) : nullptr;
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

QAbstractItemModel* CommunicationsWindow::contactModel() const
{
    return m_SearchFilter.data();
}

QAbstractItemModel* CommunicationsWindow::smileys() const
{
    return m_Smileys.data();
}

QAbstractItemModel* CommunicationsWindow::participants() const
{
    return m_ParticipantsModel;
}

QObject* CommunicationsWindow::textFieldActionsHandler() const
{
    return m_TextFieldActionsHandler;
}

QObject* CommunicationsWindow::participantSelectionHandler() const
{
    return m_ParticipantSelectionHandler;
}

QObject* CommunicationsWindow::commsSessionUiHelper() const
{
    return m_SessionUiHelper;
}

bool CommunicationsWindow::showOwnVideo() const
{
    return m_VideoCallWidget && m_VideoCallWidget->previewVisible();
}

void CommunicationsWindow::setShowOwnVideo(bool show)
{
    if (!m_VideoCallWidget)
        return;
    m_VideoCallWidget->setPreviewVisible(show);
    emit showOwnVideoChanged();
    if (show)
        fitLocalVideo();
}

bool CommunicationsWindow::audioEnabled() const
{
    const Vorn::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    return Vorn::Configuration::flag(config, Vorn::Configuration::Id::AudioCalls);
}

QObject* CommunicationsWindow::notificationswidgetObject() const
{
    return m_NotificationsWidget;
}

QObject* CommunicationsWindow::dialpad() const
{
    return m_Dialpad ? m_Dialpad->rootObject() : nullptr;
}

bool CommunicationsWindow::xmppConnected() const
{
    const Vorn::Sessions::SubSession* xmpp
        = m_SessionManager ? m_SessionManager->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    return xmpp && xmpp->getState() == Vorn::Sessions::SubSession::Connected;
}

QString CommunicationsWindow::ownName() const
{
    auto* own = qobject_cast<Vorn::Contacts::IContact*>(ownContact());
    return own ? own->getUiName() : QString();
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
