/*
 * Hosts the call-settings QML scene and stands between it and the session's controllers. The
 * constructor builds the tabs and context properties first, then loads the scene that uses them,
 * then adds shortcuts and the view's event filter. After that signals drive it: ready services
 * rebuild the tabs, failures become error texts for the scene, and a session that signs out or
 * goes closes the window. Which tabs exist depends on the controllers and services present, so a
 * tab is addressed by its type and its row is looked up.
 */
#include "libqml/components/call_settings.h"

#include "Utils/text/string_helper.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/call_settings_tab_detail.h"
#include "libqml/components/call_settings_tab_detail_list.h"
#include "libqml/window/qml_view.h"
#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/controllers/simultaneous_ring_controller.h"
#include "zu/core/logging/logging.h"

#include <QEvent>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QShortcut>
#include <QTimer>

namespace QML {

using Tab = CallSettingsTabDetail;
using Vorn::Controllers::HalcyraAnywhereController;
using Vorn::Controllers::IvqSupplementaryServicesController2;
using Vorn::Controllers::SimultaneousRingController;
using Vorn::Controllers::SupplementaryService;
using Vorn::Ivq::IvqComponent;
using Vorn::Sessions::SessionManagerBase;

const char* const CallSettings::SceneUrl = "qrc:/windows/CallSettings/SettingsDialog.qml";

namespace {

// Used as minimum and maximum alike, which leaves the window a single size.
const QSize FixedSize(625, 450);

} // namespace

// A null session is allowed: the three controllers are then null too, and they are tested before
// use.
CallSettings::CallSettings(SessionManagerBase* session, bool alwaysOnTop, QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Session(session)
    , m_Services(session ? session->getSupplementaryServicesController() : nullptr)
    , m_Anywhere(session ? session->getHalcyraAnywhereController() : nullptr)
    , m_Ring(session ? session->getSimultaneousRingController() : nullptr)
    , m_Tabs(new CallSettingsTabDetailList(this))
{
    setResizable(false);
    setTitle(tr("Call Settings"));
    // Team Telephony stays below it.
    Utils::OwnDialogs::markAsDialog(this);
    buildTabs();
    // Has to precede loadScene(), so that the scene finds these names when its bindings are first
    // evaluated.
    setContextProperties();
    watchSupplementaryServices();
    loadScene();
    if (session) {
        ZU_CONNECT(session, &SessionManagerBase::stateChange, this, &CallSettings::sessionStateChange);
        // A session that goes without signing out first (the client deletes it) closes the window too.
        ZU_CONNECT(session, &QObject::destroyed, this, &QWidget::close);
    }
    Utils::WindowManager::centerWindow(this);
    // The platform's close key closes at once, while Escape goes through onEscape(), which may
    // only dismiss a message or leave a text field.
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    ZU_CONNECT(closeShortcut, &QShortcut::activated, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    ZU_CONNECT(escape, &QShortcut::activated, this, &CallSettings::onEscape);
    if (view())
        view()->installEventFilter(this);
}

CallSettings::~CallSettings()
{
    // Whoever hears of the window's end (signing out, in call-settings-only mode) may make the
    // session and the controllers speak while the window is half gone: it hears nothing more.
    for (QObject* source : {static_cast<QObject*>(m_Session.data()), static_cast<QObject*>(m_Services.data()),
             static_cast<QObject*>(m_Anywhere.data()), static_cast<QObject*>(m_Ring.data())}) {
        // Null where the window was made without a session or without that controller.
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
}

// Publishes the window, the controllers that exist and the tab list under the names the scene
// uses. A missing controller leaves its name unset.
void CallSettings::setContextProperties()
{
    QQmlContext* context = view() ? view()->viewContext() : nullptr;
    if (!context)
        return;
    context->setContextProperty(QStringLiteral("dialog"), this);
    if (m_Services) {
        context->setContextProperty(QStringLiteral("ss_ctrl2"), m_Services.data());
        clearContextPropertyWhenGone(m_Services, QStringLiteral("ss_ctrl2"));
    }
    if (m_Anywhere) {
        context->setContextProperty(QStringLiteral("kx_controller"), m_Anywhere.data());
        clearContextPropertyWhenGone(m_Anywhere, QStringLiteral("kx_controller"));
    }
    if (m_Ring) {
        context->setContextProperty(QStringLiteral("sim_ring_controller"), m_Ring.data());
        clearContextPropertyWhenGone(m_Ring, QStringLiteral("sim_ring_controller"));
    }
    context->setContextProperty(QStringLiteral("menuHeaders"), m_Tabs);
}

// The window is the connection's context object, so the lambda cannot run once the window is gone.
// The view is looked up again at that moment, as it may no longer have a context.
void CallSettings::clearContextPropertyWhenGone(QObject* controller, const QString& name)
{
    // The context keeps a plain pointer: reading it after the controller went would reach freed
    // memory.
    ZU_CONNECT(controller, &QObject::destroyed, this, [this, name] {
        if (QQmlContext* context = view() ? view()->viewContext() : nullptr)
            context->setContextProperty(name, QVariant::fromValue<QObject*>(nullptr));
    });
}

void CallSettings::watchSupplementaryServices()
{
    if (!m_Services)
        return;
    m_Services->fetchServicesList();
    ZU_CONNECT(
        m_Services.data(), &IvqSupplementaryServicesController2::fetchFailed, this, &CallSettings::onFetchFailed);
    ZU_CONNECT(m_Services.data(), &IvqSupplementaryServicesController2::servicesReady, this,
        &CallSettings::onSupplementaryServicesReady);
    // Each page fetches its services afresh when shown.
    m_Services->resetServices();
}

void CallSettings::onEscape()
{
    // Over the message box Escape answers the box only: closing the window would sign out in
    // call-settings-only mode.
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    // The box belongs to the scene, so it is dismissed by calling the scene's function by name.
    // The flag is not cleared here; onErrorBoxShownChanged() does that when told the box has
    // closed.
    if (m_ErrorBoxShown && root) {
        QMetaObject::invokeMethod(root, "dismissMessage");
        return;
    }
    // Closing would lose what is typed, and in call-settings-only mode sign the user out.
    QQuickItem* focus = view() && view()->quickWindow() ? view()->quickWindow()->activeFocusItem() : nullptr;
    // Compared by class name because Qt keeps these text item classes private. The first Escape
    // only takes the focus out of the field; a second, with no text item focused, closes the
    // window.
    if (focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))) {
        if (root)
            root->forceActiveFocus();
        else
            focus->setFocus(false);
        return;
    }
    close();
}

void CallSettings::loadScene()
{
    // After a failed load the window has no scene connections, and the list updates below are not
    // started.
    if (!loadQML(QString::fromLatin1(SceneUrl))) {
        ZU_LOG_ERROR << "The call-settings scene did not load";
        return;
    }
    QQuickItem* root = view()->rootObject();
    if (!root)
        return;
    connectScene(root);
    if (m_Anywhere) {
        // Connected before updateLists(), so that a failure of that very request reaches the error
        // box.
        ZU_CONNECT(m_Anywhere.data(), &HalcyraAnywhereController::operationFailed, this, &CallSettings::onFetchFailed);
        m_Anywhere->updateLists();
    }
    if (m_Ring) {
        ZU_CONNECT(m_Ring.data(), &SimultaneousRingController::operationFailed, this, &CallSettings::onFetchFailed);
        m_Ring->updateLists();
    }
    emit unblockUi();
}

void CallSettings::connectScene(QQuickItem* root)
{
    // The root's signals are matched by text, since a signal declared in QML has no C++ member to
    // point to. A wrong name or argument type shows up only at run time.
    ZU_CONNECT(root, SIGNAL(closeClicked()), this, SLOT(close()));
    ZU_CONNECT(root, SIGNAL(stateChanged(QString)), this, SLOT(pageChanged(QString)));
    if (m_Anywhere) {
        ZU_CONNECT(root, SIGNAL(addLocation(QString)), m_Anywhere.data(), SLOT(addLocation(QString)));
        ZU_CONNECT(root, SIGNAL(saveLocation(int, bool)), m_Anywhere.data(), SLOT(saveLocationDetails(int, bool)));
        ZU_CONNECT(root, SIGNAL(fetchLocationDetails(int)), m_Anywhere.data(), SLOT(fetchLocationDetails(int)));
    }
    if (m_Ring)
        ZU_CONNECT(root, SIGNAL(saveLocations()), m_Ring.data(), SLOT(saveRingLocations()));
}

void CallSettings::appendTab(int type, const QString& title)
{
    auto* tab = new Tab(this);
    tab->setTabType(Tab::TabType(type));
    tab->setTabTitle(title);
    m_Tabs->appendTab(tab);
}

// Starts from an empty list, as it runs at construction, when the services are ready and at a
// language change. The order of the calls is the order of the rows, and absent entries leave no
// gap: with only forwarding and Hide Number offered, they take rows 0 and 1.
void CallSettings::buildTabs()
{
    m_Tabs->removeRows(0, m_Tabs->rowCount());
    const auto offers = [this](SupplementaryService::Id id) { return m_Services && m_Services->getService(id); };
    if (m_Anywhere)
        appendTab(Tab::HalcyraAnywhereTab, tr("Halcyra Anywhere"));
    if (offers(SupplementaryService::RemoteOffice))
        appendTab(Tab::RemoteOfficeTab, tr("Halcyra Remote Office"));
    if (!isForwardingUnavailable())
        appendTab(Tab::CallForwardingTab, tr("Forward Calls"));
    if (offers(SupplementaryService::DoNotDisturb))
        appendTab(Tab::DoNotDisturbTab, tr("Do Not Disturb"));
    if (offers(SupplementaryService::HideNumber))
        appendTab(Tab::HideNumberTab, tr("Hide Number"));
    if (m_Ring)
        appendTab(Tab::SimultaneousRingTab, tr("Simultaneous Ring Personal"));
}

bool CallSettings::isForwardingUnavailable() const
{
    if (!m_Services)
        return false;
    // One of the four kinds is enough to offer forwarding; all of them have to be missing for it
    // to count as unavailable.
    for (SupplementaryService::Id id : {SupplementaryService::CallForwardAlways, SupplementaryService::CallForwardBusy,
             SupplementaryService::CallForwardNotReachable, SupplementaryService::CallForwardNoAnswer}) {
        if (m_Services->getService(id))
            return false;
    }
    return true;
}

// Page numbers are a numbering of their own, not rows: page 3 is Simultaneous Ring, which
// buildTabs() appends last.
int CallSettings::tabTypeOfPage(int page)
{
    switch (page) {
    case 1:
        return Tab::HalcyraAnywhereTab;
    case 2:
        return Tab::RemoteOfficeTab;
    case 3:
        return Tab::SimultaneousRingTab;
    case 4:
        return Tab::CallForwardingTab;
    case 5:
        return Tab::DoNotDisturbTab;
    case 6:
        return Tab::HideNumberTab;
    default:
        return Tab::Invalid;
    }
}

void CallSettings::showTab(int page)
{
    if (m_Tabs->rowCount() == 0)
        return;
    int type = tabTypeOfPage(page);
    // An unknown page opens the first tab: page 9 maps to Invalid, so the type is read from row 0.
    if (type == Tab::Invalid)
        type = m_Tabs->data(m_Tabs->index(0), CallSettingsTabDetailList::TabTypeRole).toInt();
    // A known page whose tab is not offered has no row, and then nothing is emitted.
    const int row = m_Tabs->rowOfType(type);
    if (row >= 0)
        emit changeTab(type, row);
}

QString CallSettings::getNumberAttribute()
{
    // Asks the controller once and keeps the answer, even an empty one. Without a controller the
    // flag stays false, so a later call tests again.
    if (!m_NumberAttributeRead && m_Services) {
        m_NumberAttribute = m_Services->getRemoteOfficeNumberAttribute();
        m_NumberAttributeRead = true;
    }
    return m_NumberAttribute;
}

void CallSettings::onSupplementaryServicesReady()
{
    // The tabs made at construction could reflect only the services known then.
    buildTabs();
    emit unblockUi();
}

void CallSettings::onFetchFailed(IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info)
{
    // The box shows one message at a time: it takes this one only when it is free.
    const bool boxFree = !m_ErrorBoxShown;
    // The scene has to report the box through onErrorBoxShownChanged() while this emit is still
    // running. If the box was free before and is shown after, it holds this error, which is kept
    // for retelling in another language. If it was already open, the stored error stays the
    // earlier one.
    emit showErrorMessage(errorText(error, info));
    if (boxFree && m_ErrorBoxShown)
        m_ShownError = ShownError {error, info};
}

QString CallSettings::errorText(IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info) const
{
    // Shows the server's own words and number: text Busy with code 42 becomes Busy, a line break,
    // then Error Code:42.
    if (error == IvqComponent::ServerError)
        return info.getText() + QLatin1Char('\n') + QStringLiteral("Error Code:") + QString::number(info.getCode());
    QString text = Utils::StringHelper::platformErrorText(int(error));
    // An error without a text of its own shows the server's rather than an empty box, and
    // without either says what went wrong in general.
    if (text.isEmpty())
        text = info.getText();
    if (text.isEmpty() && error == IvqComponent::NotFound)
        text = tr("The entry is no longer on the server.");
    else if (text.isEmpty())
        text = tr("The server could not carry out the change.");
    return text;
}

void CallSettings::onErrorBoxShownChanged(bool shown)
{
    // Forgetting the error along with the box keeps a later language change from retelling a
    // message no longer on screen.
    m_ErrorBoxShown = shown;
    if (!shown)
        m_ShownError.reset();
}

void CallSettings::sessionStateChange(SessionManagerBase* sess, SessionManagerBase::State state)
{
    // Other sessions and other states are ignored; only the start of this session's sign-out
    // closes the window.
    if (!sess || sess != m_Session || state != SessionManagerBase::SigningOut)
        return;
    // Later: the session is still telling its state to others.
    QTimer::singleShot(0, this, &QWidget::close);
}

void CallSettings::pageChanged(const QString& currentPage)
{
    // The page name the scene reports is also what helpContext() returns.
    m_CurrentPage = currentPage;
}

QString CallSettings::helpContext() const
{
    return m_CurrentPage;
}

QSize CallSettings::minimumWindowSize() const
{
    return FixedSize;
}

QSize CallSettings::maximumWindowSize() const
{
    return FixedSize;
}

void CallSettings::changeEvent(QEvent* event)
{
    // Tab titles are stored already translated, so the list is rebuilt. An error still on screen
    // gets its text made afresh from the stored error and its details.
    if (event->type() == QEvent::LanguageChange) {
        setTitle(tr("Call Settings"));
        buildTabs();
        if (QQmlContext* context = view() ? view()->viewContext() : nullptr)
            context->setContextProperty(QStringLiteral("menuHeaders"), m_Tabs);
        if (m_ShownError)
            emit errorMessageRetold(errorText(m_ShownError->error, m_ShownError->info));
    }
    Window::changeEvent(event);
}

bool CallSettings::eventFilter(QObject* watched, QEvent* event)
{
    // The view would hand Tab to the widgets' focus chain; the scene moves its own focus instead.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A bare Tab is swallowed on press and release alike, so the view sees neither, and
        // switchTab() goes out on the release only, not twice for one stroke. With a modifier held
        // the key passes on.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyRelease)
                emit switchTab();
            return true;
        }
    }
    return Window::eventFilter(watched, event);
}

} // namespace QML
