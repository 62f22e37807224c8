/*
 * Creates the window's scene views, arranges them in nested boxes and loads their QML. The
 * constructor makes the views, sets their context properties and then fills the boxes; the scenes
 * follow in loadScenes() and loadParticipants(), so their bindings find those properties from the
 * start. Layout passes later reach the widgets by object name through pane() and rearrange the two
 * inner boxes. The video widget comes from outside and is neither loaded nor deleted here. After
 * deleteViews() the view pointers are null, and pane() may no longer be called.
 */
#include "libqml/components/communications/pane_views.h"

#include "Providers/factory.h"
#include "libqml/components/communications/border_widget_handler.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/window/scene_tab_chain.h"
#include "vorn/controllers/security_classification_controller.h"
#include "vorn/sessions/session_manager_base.h"

#include <QBoxLayout>
#include <QQmlContext>
#include <QResource>

namespace QML {
namespace Communications {

const char* const PaneViews::CallWidgetUrl = "qrc:/windows/CommunicationsWindow/AudioCall/CallWidget.qml";
const char* const PaneViews::ChatWidgetUrl = "qrc:/windows/CommunicationsWindow/Chat/ChatWidget.qml";
const char* const PaneViews::FooterUrl = "qrc:/windows/CommunicationsWindow/Footer.qml";
const char* const PaneViews::DetailsPaneUrl = "qrc:/windows/CommunicationsWindow/LeftPane/DetailsPane.qml";
const char* const PaneViews::ShareControlsPaneUrl = "qrc:/windows/CommunicationsWindow/WebCollab/DxvShareControls.qml";
const char* const PaneViews::ParticipantsPaneUrl = "qrc:/windows/CommunicationsWindow/LeftPane/ParticipantsPane.qml";
const char* const PaneViews::VideoHeaderUrl = "qrc:/windows/CommunicationsWindow/LeftPane/VideoHeader.qml";
const char* const PaneViews::ChatHeaderUrl = "qrc:/windows/CommunicationsWindow/LeftPane/ChatHeader.qml";
const char* const PaneViews::SecurityBarUrl = "qrc:/windows/CommunicationsWindow/SecurityBar.qml";
const char* const PaneViews::WebCollabWidgetUrl = "qrc:/windows/CommunicationsWindow/WebCollab/WebCollabWidget.qml";
const char* const PaneViews::NotificationsWidgetUrl = "qrc:/windows/Notifications/NotificationsWidget.qml";
const char* const PaneViews::DialpadUrl = "qrc:/windows/CommunicationsWindow/Dialpad/Dialpad.qml";
const char* const PaneViews::BorderStyleSheet = "background-color:%%colors:mediumDivider%%;";

namespace {

// Qt's own upper bound for a widget's size, which amounts to no limit.
constexpr int kUnlimited = QWIDGETSIZE_MAX;
constexpr int kFooterHeight = 35;
constexpr int kSecurityBarHeight = 20;
// This range holds only until NotificationsWidget sets its minimum and maximum to one height for
// what it shows, such as 40 for a button row or 115 for a contact panel.
constexpr int kStripMinimumHeight = 70;
constexpr int kStripMaximumHeight = 150;

// A pane starts hidden and waits to be shown explicitly. Its object name is the key by which
// PaneViews::pane() finds it.
View* makePane(const QString& name, QWidget* parent, QSizePolicy::Policy vertical)
{
    auto* pane = new View(parent);
    pane->setObjectName(name);
    pane->setSizePolicy(QSizePolicy::MinimumExpanding, vertical);
    // The scene's root item follows the view, so boxes and size limits decide how large a pane is,
    // not the QML.
    pane->setResizeMode(QQuickWidget::SizeRootObjectToView);
    pane->setAcceptDrops(false);
    pane->hide();
    return pane;
}

// The scene of a pane when the program has it; a pane without one stays an empty view.
QUrl paneSource(const char* url)
{
    const QUrl source(QString::fromLatin1(url));
    // QResource wants a path that starts with a colon, not a qrc URL: "qrc:/windows/A.qml" has the
    // path "/windows/A.qml" and is looked up as ":/windows/A.qml".
    return QResource(QLatin1Char(':') + source.path()).isValid() ? source : QUrl();
}

// False for a missing scene as well as for a failed load. loadScenes() goes on either way, so one
// empty pane doesn't keep the others from loading.
bool loadPane(View* pane, const char* url)
{
    const QUrl source = paneSource(url);
    return !source.isEmpty() && pane->loadSource(source);
}

// A pane many windows never show (a chat's dial pad, a two-party chat's participants) makes its
// scene when it first shows: a window opens sooner and costs less without it.
void loadPaneWhenShown(View* pane, const char* url)
{
    const QUrl source = paneSource(url);
    if (!source.isEmpty())
        pane->loadSourceWhenShown(source);
}

// Without margins and spacing, the panes touch and their minimum sizes add up exactly as
// LayoutApplier::boxMinimumSize() counts them. A box made without a parent gets one when it is
// added to another box.
template <typename Box> Box* makeBox(QWidget* parent = nullptr)
{
    auto* box = new Box(parent);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

} // namespace

PaneViews::PaneViews(
    QWidget* window, Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, VideoCall* video)
    : m_Window(window)
    , m_VideoCallWidget(video)
{
    m_CallWidget = makePane(QStringLiteral("CallWidget"), window, QSizePolicy::MinimumExpanding);
    // The layout pass takes this as the call pane's minimum as long as the view has no preferred
    // one.
    m_CallWidget->setMinimumSize(480, 115);
    m_CallWidget->setMaximumSize(kUnlimited, kUnlimited);
    m_ChatWidget = makePane(QStringLiteral("ChatWidget"), window, QSizePolicy::MinimumExpanding);
    m_Footer = makePane(QStringLiteral("Footer"), window, QSizePolicy::MinimumExpanding);
    m_Footer->setFixedHeight(kFooterHeight);
    // A layout pass never sets the footer's visibility, so it has to be shown here.
    m_Footer->show();
    m_DetailsPane = makePane(QStringLiteral("DetailsPane"), window, QSizePolicy::Minimum);
    m_ShareControlsPane = makePane(QStringLiteral("ShareControlsPane"), window, QSizePolicy::Minimum);
    m_ParticipantsPane = makePane(QStringLiteral("ParticipantsPane"), window, QSizePolicy::MinimumExpanding);
    m_VideoHeader = makePane(QStringLiteral("VideoHeader"), window, QSizePolicy::Minimum);
    m_ChatHeader = makePane(QStringLiteral("ChatHeader"), window, QSizePolicy::Minimum);
    m_SecurityBar = makePane(QStringLiteral("SecurityBar"), window, QSizePolicy::MinimumExpanding);
    // Fixing the height also resizes the hidden bar at once, so a layout pass can read 20 from
    // height() before the bar has ever been shown.
    m_SecurityBar->setFixedHeight(kSecurityBarHeight);
    m_WebCollabWidget = makePane(QStringLiteral("WebCollabWidget"), window, QSizePolicy::MinimumExpanding);

    m_NotificationsWidget = new NotificationsWidget(session, window);
    m_NotificationsWidget->setObjectName(QStringLiteral("NotificationsWidget"));
    m_NotificationsWidget->setMinimumHeight(kStripMinimumHeight);
    m_NotificationsWidget->setMaximumHeight(kStripMaximumHeight);
    m_NotificationsWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_NotificationsWidget->setAcceptDrops(false);

    m_BorderHandler = new BorderWidgetHandler(QString::fromLatin1(BorderStyleSheet), window);

    // The strip is not part of views() and is added by hand. The tab chain gets the panes in this
    // order, with the strip last.
    const QList<View*> scenes = views() << m_NotificationsWidget;
    for (View* pane : scenes)
        pane->viewContext()->setContextProperty(QStringLiteral("rootWindow"), window);
    // Tab goes on from one pane's controls to the next pane's.
    new SceneTabChain(QList<QQuickWidget*>(scenes.cbegin(), scenes.cend()));
    // Without a factory the property is still set, to null, so the scene can test the name instead
    // of finding it undefined.
    QObject* pictures = factory ? reinterpret_cast<QObject*>(factory->profilePictureHelper()) : nullptr;
    m_CallWidget->viewContext()->setContextProperty(QStringLiteral("profilePictureHelper"), pictures);
    m_ParticipantsPane->viewContext()->setContextProperty(QStringLiteral("profilePictureHelper"), pictures);
    QObject* volume = factory ? reinterpret_cast<QObject*>(factory->mediaVolumeHelper()) : nullptr;
    m_Footer->viewContext()->setContextProperty(QStringLiteral("mediaVolumeHelper"), volume);
    // The classifications a call can take; null when the service offers none.
    Vorn::Sessions::SessionManagerBase* manager = factory ? factory->getSession() : nullptr;
    auto* classifications = manager ? manager->getSecurityClassificationController() : nullptr;
    m_SecurityBar->viewContext()->setContextProperty(QStringLiteral("callClassificationsModel"),
        classifications ? static_cast<QObject*>(classifications->callClassificationsModel()) : nullptr);
    // Comes last, since the boxes take the widgets made above.
    buildLayouts();
}

// Leaves out the strip and the video widget, which pane() does find; code that needs them has to
// add them itself.
QList<View*> PaneViews::views() const
{
    return {m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane, m_ShareControlsPane, m_ParticipantsPane, m_VideoHeader,
        m_ChatHeader, m_SecurityBar, m_WebCollabWidget};
}

// From top to bottom the window holds the strip, the security bar, the content row and the footer.
// The row starts with the left column, followed by the call and share panes. The video widget and
// the two headers get no box here; a plan's appends can put them into one.
void PaneViews::buildLayouts()
{
    // Given the window as parent, this box becomes the window's own layout, and adding the other
    // boxes to it ties them to the window.
    auto* main = makeBox<QVBoxLayout>(m_Window);
    main->addWidget(m_NotificationsWidget);
    main->addWidget(m_SecurityBar);

    m_Content = makeBox<QHBoxLayout>();
    m_Content->setAlignment(Qt::AlignLeft);
    main->addLayout(m_Content);
    main->addWidget(m_Footer);
    // Lets code that holds only the window get at the row, under a property name; the left column
    // is offered the same way below.
    m_Window->setProperty("contentLayout", QVariant::fromValue<QObject*>(m_Content));

    m_Left = makeBox<QVBoxLayout>();
    m_Left->setAlignment(Qt::AlignTop);
    m_Content->addLayout(m_Left);
    m_Content->addWidget(m_CallWidget);
    m_Content->addWidget(m_WebCollabWidget);
    m_Window->setProperty("leftPaneLayout", QVariant::fromValue<QObject*>(m_Left));

    m_Left->addWidget(m_DetailsPane);
    m_Left->addWidget(m_ShareControlsPane);
    m_Left->addWidget(m_ParticipantsPane);
    m_Left->addWidget(m_ChatWidget);
}

void PaneViews::deleteViews()
{
    // Works on the addresses of the members so that each one is cleared along with its view. A
    // deleted widget leaves its parent and its box by itself, so the window won't delete it again,
    // and a second call only deletes null pointers.
    for (View** pane : {&m_CallWidget, &m_ChatWidget, &m_Footer, &m_DetailsPane, &m_ShareControlsPane,
             &m_ParticipantsPane, &m_VideoHeader, &m_ChatHeader, &m_SecurityBar, &m_WebCollabWidget}) {
        delete *pane;
        *pane = nullptr;
    }
    // So does the strip's: the pane controllers are children made before it, and would go first.
    delete m_NotificationsWidget;
    m_NotificationsWidget = nullptr;
}

// The dial pad may be null, but ownView must not be. The participants pane is left to
// loadParticipants(), as its scene needs two more objects.
void PaneViews::loadScenes(CommunicationWindowDialpad* dialpad, View* ownView, QObject* textFieldActionsHandler)
{
    if (dialpad)
        loadPaneWhenShown(dialpad, DialpadUrl);
    loadPane(m_CallWidget, CallWidgetUrl);
    loadPane(m_ChatWidget, ChatWidgetUrl);
    ownView->viewContext()->setContextProperty(QStringLiteral("textFieldActionsHandler"), textFieldActionsHandler);
    loadPane(m_Footer, FooterUrl);
    loadPane(m_SecurityBar, SecurityBarUrl);
    loadPane(m_WebCollabWidget, WebCollabWidgetUrl);
    loadPane(m_DetailsPane, DetailsPaneUrl);
    loadPane(m_ShareControlsPane, ShareControlsPaneUrl);
    loadPane(m_VideoHeader, VideoHeaderUrl);
    loadPane(m_ChatHeader, ChatHeaderUrl);
    loadPane(m_NotificationsWidget, NotificationsWidgetUrl);
}

// Both handlers are set before the scene is scheduled, so they are in place whenever the pane
// first shows. Until then its root object is null, which LayoutApplier::input() allows for.
void PaneViews::loadParticipants(QObject* selectionHandler, QObject* participantActions)
{
    m_ParticipantsPane->viewContext()->setContextProperty(
        QStringLiteral("participantSelectionHandler"), selectionHandler);
    m_ParticipantsPane->viewContext()->setContextProperty(QStringLiteral("participantActions"), participantActions);
    loadPaneWhenShown(m_ParticipantsPane, ParticipantsPaneUrl);
}

// Returns the first widget with this name, or null for an unknown one. The video widget is given
// its name elsewhere, and that name has to match the one asked for here.
QWidget* PaneViews::pane(const QString& objectName) const
{
    const QList<QWidget*> panes {m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane, m_ShareControlsPane,
        m_ParticipantsPane, m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_VideoCallWidget,
        m_NotificationsWidget};
    for (QWidget* widget : panes) {
        // Reads the name through each pointer up to the match, so the video widget passed to the
        // constructor must not be null.
        if (widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

} // namespace Communications
} // namespace QML
