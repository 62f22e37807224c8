/*
 * Builds the call-settings popup menu and its tooltip from the session's configuration and
 * services. The constructor reads the configuration flags once, and supplementaryServicesReady()
 * then creates the submenus and asks for the services' states. Answers arrive through
 * serviceObjectReady() and the controllers' signals, which update the submenus and the active
 * flags. buildCallSettingsMenu() assembles a new popup from these for each showing, while the
 * submenus live on between popups. Clicks go the other way: they set a state on a service,
 * location or controller, or emit openCallSettings().
 */
#include "Utils/call_settings/call_settings_toolbar_helper.h"

#include "vorn/configuration/config.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/ivq_service_object.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/controllers/simultaneous_ring_controller.h"
#include "vorn/controllers/simultaneous_ring_detail.h"
#include "vorn/controllers/tqa_location.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCursor>
#include <QMenu>

namespace Utils {

namespace {

using ConfigId = Vorn::Configuration::Id;
using Vorn::Controllers::HalcyraAnywhereController;
using Vorn::Controllers::IvqServiceObject;
using Vorn::Controllers::IvqSupplementaryServicesController2;
using Vorn::Controllers::SimultaneousRingController;
using Vorn::Controllers::SimultaneousRingDetail;
using Vorn::Controllers::SupplementaryService;
using Vorn::Controllers::TqaLocation;

// Dynamic property that holds the service id on a forwarding action. The separator and Configure
// do not have it, which is how loops over that submenu recognise the options.
const char* const IdProperty = "id";
const char* const ForwardToNumber = "forwardToPhoneNumber";

// The forwarding options in menu order, each with the configuration id that offers it.
const QList<QPair<SupplementaryService::Id, ConfigId>>& forwardingOptions()
{
    // Built once, on the first call; callers share the same list by reference.
    static const QList<QPair<SupplementaryService::Id, ConfigId>> options = {
        {SupplementaryService::CallForwardAlways, ConfigId::ForwardAlwaysOption},
        {SupplementaryService::CallForwardBusy, ConfigId::ForwardBusyOption},
        {SupplementaryService::CallForwardNoAnswer, ConfigId::ForwardNoAnswerOption},
        {SupplementaryService::CallForwardNotReachable, ConfigId::ForwardNotReachableOption},
    };
    return options;
}

// Translates at each call, so refreshSubmenuTexts() can give existing entries their text in the
// current language.
QString forwardingText(int id)
{
    switch (id) {
    case SupplementaryService::CallForwardAlways:
        return CallSettingsToolbarHelper::tr("Call Forward Always");
    case SupplementaryService::CallForwardBusy:
        return CallSettingsToolbarHelper::tr("Call Forward Busy");
    case SupplementaryService::CallForwardNotReachable:
        return CallSettingsToolbarHelper::tr("Call Forward Not Reachable");
    case SupplementaryService::CallForwardNoAnswer:
        return CallSettingsToolbarHelper::tr("Call Forward No Answer");
    default:
        return QString();
    }
}

// "Home" with number 5550100 gives "Home (5550100)". Without a description the number stands
// alone, and a description without a number gives an empty text.
QString locationText(const TqaLocation* location)
{
    const QString description = location->getDescription();
    const QString number = location->getPhoneNumber();
    if (description.isEmpty())
        return number;
    return number.isEmpty() ? QString() : CallSettingsToolbarHelper::tr("%1 (%2)").arg(description, number);
}

// Null when the role holds no QObject, so callers test the result of their cast before using it.
QObject* rowObject(const QAbstractItemModel* model, int row, int role)
{
    return model->index(row, 0).data(role).value<QObject*>();
}

// Takes a submenu away: later, since it may be the one whose signal runs now.
void discard(QPointer<QMenu>& menu)
{
    if (menu)
        menu->deleteLater();
    // Cleared at once although the menu itself lives until the event loop deletes it. Code that
    // tests the member then no longer finds the old submenu.
    menu = nullptr;
}

// The first and last entries of a submenu (enabler and configure).
QAction* firstAction(const QMenu* menu)
{
    return menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
}

QAction* lastAction(const QMenu* menu)
{
    return menu && !menu->actions().isEmpty() ? menu->actions().last() : nullptr;
}

void addCheckedSubmenu(QMenu* menu, QMenu* submenu, bool checked)
{
    // addMenu() returns the submenu's own menuAction(), the same object in each popup, so its
    // check mark has to be set anew every time. The popup does not take ownership of the submenu.
    QAction* entry = menu->addMenu(submenu);
    entry->setCheckable(true);
    entry->setChecked(checked);
}

} // namespace

CallSettingsToolbarHelper::CallSettingsToolbarHelper(
    Vorn::Sessions::SessionManagerBase* session, QObject* parent, QAction* callSettingsCommand)
    : QObject(parent)
    , m_SessionManager(session)
    , m_CallSettingsCommand(callSettingsCommand)
{
    IvqSupplementaryServicesController2* controller = supplementaryServices();
    // A non-null controller also proves that session is not null, so it can be used from here on.
    // Without a controller or a configuration nothing is connected and no submenu is built.
    if (!controller || !session->getConfig())
        return;
    // Has to come before supplementaryServicesReady(), which relies on m_ForwardingIds and the
    // entry flags.
    readConfiguration();
    ZU_CONNECT(controller, &IvqSupplementaryServicesController2::servicesReady, this,
        &CallSettingsToolbarHelper::supplementaryServicesReady);
    ZU_CONNECT(session, &Vorn::Sessions::SessionManagerBase::reconnectionStateChanged, this,
        &CallSettingsToolbarHelper::cbReconnectionStateChanged);
    // The list may have come before this window.
    if (controller->isReady())
        supplementaryServicesReady();
}

// The submenus are created without a parent, and adding them to a popup does not change that, so
// they have to be deleted here.
CallSettingsToolbarHelper::~CallSettingsToolbarHelper()
{
    delete m_Popup;
    delete m_AnywhereMenu;
    delete m_RemoteOfficeMenu;
    delete m_SimultaneousRingMenu;
    delete m_CallForwardingMenu;
}

IvqSupplementaryServicesController2* CallSettingsToolbarHelper::supplementaryServices() const
{
    return m_SessionManager ? m_SessionManager->getSupplementaryServicesController() : nullptr;
}

HalcyraAnywhereController* CallSettingsToolbarHelper::anywhereController() const
{
    return m_SessionManager ? m_SessionManager->getHalcyraAnywhereController() : nullptr;
}

SimultaneousRingController* CallSettingsToolbarHelper::simultaneousRingController() const
{
    return m_SessionManager ? m_SessionManager->getSimultaneousRingController() : nullptr;
}

// Null without a session or controller, so callers test the result instead of checking those two
// themselves.
IvqServiceObject* CallSettingsToolbarHelper::service(SupplementaryService::Id id) const
{
    IvqSupplementaryServicesController2* controller = supplementaryServices();
    return controller ? controller->getService(id) : nullptr;
}

// Takes the id as an int and casts it back to ConfigId. Without a session each flag reads as
// false.
bool CallSettingsToolbarHelper::configFlag(int id) const
{
    return m_SessionManager && Vorn::Configuration::flag(m_SessionManager->getConfig(), ConfigId(id));
}

// Appends to m_ForwardingIds without clearing it, so a second call would list the forwarding
// options twice. The constructor calls it once.
void CallSettingsToolbarHelper::readConfiguration()
{
    if (configFlag(int(ConfigId::CallForwardingMenu))) {
        for (const auto& option : forwardingOptions()) {
            if (configFlag(int(option.second)))
                m_ForwardingIds.append(option.first);
        }
    }
    m_CallSettingsEntry = configFlag(int(ConfigId::CallSettingsMenuEntry));
    m_DoNotDisturbEntry = configFlag(int(ConfigId::DoNotDisturbEntry));
    m_HideNumberEntry = configFlag(int(ConfigId::HideNumberEntry));
    // The forwarding menu counts only if at least one option is offered. With CallForwardingMenu
    // set and ForwardBusyOption as the sole option, m_ForwardingIds holds one id and this is true;
    // with no option set it is false.
    const bool forwarding = configFlag(int(ConfigId::CallForwardingMenu)) && !m_ForwardingIds.isEmpty();
    // The button needs its own flag and at least one thing to show, so that it does not open an
    // empty menu.
    m_ToolbarEnabled = configFlag(int(ConfigId::CallSettingsButton))
        && (m_CallSettingsEntry || configFlag(int(ConfigId::AnywhereMenu))
            || configFlag(int(ConfigId::RemoteOfficeMenu)) || configFlag(int(ConfigId::SimultaneousRingMenu))
            || forwarding || m_DoNotDisturbEntry || m_HideNumberEntry);
}

// Asks for a service's state and has the answer delivered to serviceObjectReady(). False means
// that the service does not exist for this session, and callers use that to leave its entry out.
bool CallSettingsToolbarHelper::watchService(SupplementaryService::Id id)
{
    IvqServiceObject* object = service(id);
    if (!object)
        return false;
    // Connected before fetch(), so an answer that comes during the call is not missed. The unique
    // connection keeps a repeated servicesReady from doubling the slot calls.
    connect(
        object, &IvqServiceObject::ready, this, &CallSettingsToolbarHelper::serviceObjectReady, Qt::UniqueConnection);
    object->fetch();
    return true;
}

// Runs slot when rows come or go. The slots passed here are the rebuild functions, which call this
// again on each run; disconnecting first keeps one connection per signal, where otherwise the
// number of rebuilds would grow with each change.
template <typename Slot> void CallSettingsToolbarHelper::followRows(QObject* model, Slot slot)
{
    auto* rows = qobject_cast<QAbstractItemModel*>(model);
    if (!rows)
        return;
    disconnect(rows, &QAbstractItemModel::rowsInserted, this, slot);
    disconnect(rows, &QAbstractItemModel::rowsRemoved, this, slot);
    ZU_CONNECT(rows, &QAbstractItemModel::rowsInserted, this, slot);
    ZU_CONNECT(rows, &QAbstractItemModel::rowsRemoved, this, slot);
}

// Callers add this entry last, because refreshSubmenuTexts() finds it through lastAction().
template <typename Slot> void CallSettingsToolbarHelper::addConfigureAction(QMenu* menu, Slot slot)
{
    QAction* configure = menu->addAction(tr("Configure"));
    ZU_CONNECT(configure, &QAction::triggered, this, slot);
    followCallSettingsCommand(configure);
}

// Keeps the entry enabled exactly while the call-settings command is. Without a command the entry
// stays enabled.
void CallSettingsToolbarHelper::followCallSettingsCommand(QAction* entry) const
{
    if (!m_CallSettingsCommand)
        return;
    entry->setEnabled(m_CallSettingsCommand->isEnabled());
    QPointer<QAction> command = m_CallSettingsCommand;
    // The entry is the context object, so the connection ends when the entry is destroyed with its
    // menu. changed() also fires for other properties of the command, and then the same enabled
    // state is simply set again.
    ZU_CONNECT(command.data(), &QAction::changed, entry, [entry, command] {
        if (command)
            entry->setEnabled(command->isEnabled());
    });
}

// Can run more than once, since servicesReady may be emitted again. The connections are therefore
// unique, and the submenu builders discard the old submenu before they make a new one.
void CallSettingsToolbarHelper::supplementaryServicesReady()
{
    if (!supplementaryServices())
        return;
    if (m_DoNotDisturbEntry)
        watchService(SupplementaryService::DoNotDisturb);
    if (HalcyraAnywhereController* anywhere = anywhereController();
        anywhere && configFlag(int(ConfigId::AnywhereMenu))) {
        connect(anywhere, &HalcyraAnywhereController::serviceStatusReady, this,
            &CallSettingsToolbarHelper::rebuildHalcyraAnywhereMenu, Qt::UniqueConnection);
        // The status may have arrived before the connection above was made, and then no signal
        // would trigger the first build.
        if (anywhere->isStatusKnown())
            rebuildHalcyraAnywhereMenu();
    }
    if (configFlag(int(ConfigId::RemoteOfficeMenu)))
        buildRemoteOfficeMenu();
    if (SimultaneousRingController* ring = simultaneousRingController();
        ring && configFlag(int(ConfigId::SimultaneousRingMenu))) {
        connect(ring, &SimultaneousRingController::serviceStatusReady, this,
            &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu, Qt::UniqueConnection);
        if (ring->isStatusKnown())
            rebuildSimultaneousRingingMenu();
    }
    if (configFlag(int(ConfigId::CallForwardingMenu)))
        buildCallForwardingMenu();
    if (m_HideNumberEntry)
        watchService(SupplementaryService::HideNumber);
}

// Leaves m_RemoteOfficeMenu null if the session has no such service, and buildCallSettingsMenu()
// then shows no entry for it. The enabler has to stay the first action and Configure the last,
// since they are found by position.
void CallSettingsToolbarHelper::buildRemoteOfficeMenu()
{
    discard(m_RemoteOfficeMenu);
    if (!service(SupplementaryService::RemoteOffice))
        return;
    m_RemoteOfficeMenu = new QMenu(tr("Remote Office"));
    ZU_CONNECT(m_RemoteOfficeMenu->addAction(tr("Enable")), &QAction::triggered, this,
        &CallSettingsToolbarHelper::remoteOfficeClicked);
    m_RemoteOfficeMenu->addSeparator();
    addConfigureAction(m_RemoteOfficeMenu, &CallSettingsToolbarHelper::remoteOfficeConfigureClicked);
    // Asked for after the menu is complete, because serviceObjectReady() ignores a remote office
    // answer that finds no menu.
    watchService(SupplementaryService::RemoteOffice);
}

// Offers the configured options whose service exists. With two ids configured and one service
// missing, the submenu has one option, a separator and Configure.
void CallSettingsToolbarHelper::buildCallForwardingMenu()
{
    discard(m_CallForwardingMenu);
    auto* menu = new QMenu(tr("Call Forwarding"));
    for (SupplementaryService::Id id : qAsConst(m_ForwardingIds)) {
        if (!watchService(id))
            continue;
        QAction* option = menu->addAction(forwardingText(id));
        option->setCheckable(true);
        // Stays disabled until serviceObjectReady() learns that the service has a number to
        // forward to.
        option->setEnabled(false);
        option->setProperty(IdProperty, int(id));
        ZU_CONNECT(option, &QAction::triggered, this, &CallSettingsToolbarHelper::callForwardingOptionClicked);
    }
    // No option could be offered, and a submenu with nothing but Configure is not wanted, so the
    // member stays null.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->addSeparator();
    addConfigureAction(menu, &CallSettingsToolbarHelper::callForwardingConfigureClicked);
    m_CallForwardingMenu = menu;
}

// Receives the answers for the services that watchService() connected and tells them apart by the
// sender's id. A direct call has no sender and does nothing.
void CallSettingsToolbarHelper::serviceObjectReady()
{
    auto* object = qobject_cast<IvqServiceObject*>(sender());
    if (!object)
        return;
    // State 1 means on; any other value is treated as off. The click handlers write 1 and 0 to
    // match.
    const bool active = object->getState() == 1;
    switch (object->getId()) {
    case SupplementaryService::CallForwardAlways:
    case SupplementaryService::CallForwardBusy:
    case SupplementaryService::CallForwardNotReachable:
    case SupplementaryService::CallForwardNoAnswer:
        if (m_CallForwardingMenu) {
            for (QAction* option : m_CallForwardingMenu->actions()) {
                // Compared as an int variant, the form in which buildCallForwardingMenu() stored
                // the id.
                if (option->isSeparator() || option->property(IdProperty) != QVariant(int(object->getId())))
                    continue;
                option->setChecked(active);
                // Without a target number the option cannot be switched here; the user sets the
                // number through Configure.
                option->setEnabled(!object->getAttribute(QLatin1String(ForwardToNumber)).isEmpty());
            }
        }
        // Of the four forwarding services, this one alone has its own active flag and change
        // signal. The others show only through the check marks of their options.
        if (object->getId() == SupplementaryService::CallForwardAlways)
            setCallForwardAlwaysActive(active);
        break;
    case SupplementaryService::HideNumber:
        m_HideNumberActive = active;
        break;
    case SupplementaryService::DoNotDisturb:
        setDoNotDisturbActive(active);
        break;
    case SupplementaryService::RemoteOffice:
        if (!m_RemoteOfficeMenu)
            break;
        m_RemoteOfficeActive = active;
        if (QAction* enabler = firstAction(m_RemoteOfficeMenu)) {
            const IvqSupplementaryServicesController2* controller = supplementaryServices();
            // As with forwarding, the service needs a number before it can be switched from the
            // menu. The controller supplies the name of the attribute that holds it.
            enabler->setEnabled(
                controller && !object->getAttribute(controller->getRemoteOfficeNumberAttribute()).isEmpty());
        }
        emit remoteOfficeActiveChanged();
        break;
    }
}

void CallSettingsToolbarHelper::setDoNotDisturbActive(bool active)
{
    m_DoNotDisturbActive = active;
    emit doNotDisturbActiveChanged();
}

void CallSettingsToolbarHelper::setCallForwardAlwaysActive(bool active)
{
    m_CallForwardAlwaysActive = active;
    emit callForwardingAlwaysActiveChanged();
}

void CallSettingsToolbarHelper::cbReconnectionStateChanged(Vorn::Sessions::SessionManagerBase*, bool reconnecting)
{
    m_SessionOffline = reconnecting;
    emit sessionOfflineChanged();
}

// Rebuilds the submenu from the location model when the service status arrives or rows come and
// go. If there is no location model, the old submenu is still removed and none replaces it.
void CallSettingsToolbarHelper::rebuildHalcyraAnywhereMenu()
{
    if (m_AnywhereMenu) {
        for (QAction* entry : m_AnywhereMenu->actions()) {
            // A location that stays in the model gets a new connection below, so the old one is
            // removed here; otherwise a change would call the slot once per rebuild. The separator
            // and Configure carry no data and are skipped.
            if (auto* location = qobject_cast<TqaLocation*>(entry->data().value<QObject*>()))
                disconnect(location, &TqaLocation::locationChanged, this,
                    &CallSettingsToolbarHelper::halcyraAnywhereLocationChanged);
        }
        discard(m_AnywhereMenu);
    }
    HalcyraAnywhereController* controller = anywhereController();
    QAbstractItemModel* locations = controller ? controller->getLocations() : nullptr;
    if (!locations)
        return;
    followRows(locations, &CallSettingsToolbarHelper::rebuildHalcyraAnywhereMenu);
    m_AnywhereMenu = new QMenu(tr("Halcyra Anywhere"));
    for (int row = 0; row < locations->rowCount(); ++row) {
        auto* location = qobject_cast<TqaLocation*>(rowObject(locations, row, HalcyraAnywhereController::LocationRole));
        if (!location)
            continue;
        QAction* entry = m_AnywhereMenu->addAction(locationText(location));
        entry->setCheckable(true);
        entry->setChecked(location->getActive());
        // Links the entry to its location: halcyraAnywhereLocationClicked() reads it to know what
        // to switch, and halcyraAnywhereLocationChanged() to find the entry to update.
        entry->setData(QVariant::fromValue<QObject*>(location));
        ZU_CONNECT(entry, &QAction::triggered, this, &CallSettingsToolbarHelper::halcyraAnywhereLocationClicked);
        ZU_CONNECT(
            location, &TqaLocation::locationChanged, this, &CallSettingsToolbarHelper::halcyraAnywhereLocationChanged);
    }
    m_AnywhereMenu->addSeparator();
    addConfigureAction(m_AnywhereMenu, &CallSettingsToolbarHelper::halcyraAnywhereConfigureClicked);
}

void CallSettingsToolbarHelper::halcyraAnywhereLocationChanged()
{
    auto* location = qobject_cast<TqaLocation*>(sender());
    if (!location || !m_AnywhereMenu)
        return;
    // The separator and Configure give a null pointer here and so do not match the location.
    for (QAction* entry : m_AnywhereMenu->actions()) {
        if (entry->data().value<QObject*>() == location)
            entry->setChecked(location->getActive());
    }
}

void CallSettingsToolbarHelper::halcyraAnywhereLocationClicked()
{
    auto* entry = qobject_cast<QAction*>(sender());
    auto* location = entry ? qobject_cast<TqaLocation*>(entry->data().value<QObject*>()) : nullptr;
    if (!location)
        return;
    location->setActive(!location->getActive());
    // The check mark follows the server's answer, not the click.
    entry->setChecked(location->getActive());
}

void CallSettingsToolbarHelper::halcyraAnywhereConfigureClicked()
{
    emit openCallSettings(HalcyraAnywherePage);
}

// Asks for the opposite of the last reported state: 0 while active, else 1. m_RemoteOfficeActive
// is not touched here; it changes when serviceObjectReady() receives an answer.
void CallSettingsToolbarHelper::remoteOfficeClicked()
{
    ZU_ASSERT_RETURN(m_SessionManager);
    IvqServiceObject* office = service(SupplementaryService::RemoteOffice);
    if (!office || !qobject_cast<QAction*>(sender()))
        return;
    office->setState(m_RemoteOfficeActive ? 0 : 1);
    office->push();
}

void CallSettingsToolbarHelper::remoteOfficeConfigureClicked()
{
    emit openCallSettings(RemoteOfficePage);
}

void CallSettingsToolbarHelper::callForwardingOptionClicked()
{
    ZU_ASSERT_RETURN(m_SessionManager);
    auto* option = qobject_cast<QAction*>(sender());
    if (!option || !supplementaryServices())
        return;
    const int id = option->property(IdProperty).toInt();
    // The property is a plain int, so it is checked with isKnown() before it is cast to the enum.
    IvqServiceObject* forwarding = SupplementaryService::isKnown(id) ? service(SupplementaryService::Id(id)) : nullptr;
    if (!forwarding)
        return;
    // The option is checkable and was flipped before triggered was emitted, so isChecked() is the
    // state the user wants, not the earlier one.
    forwarding->setState(option->isChecked() ? 1 : 0);
    forwarding->push();
}

void CallSettingsToolbarHelper::callForwardingConfigureClicked()
{
    emit openCallSettings(CallForwardingPage);
}

// active is the new check state from the entry's toggled signal. m_DoNotDisturbActive is left to
// serviceObjectReady(), so the tooltip follows the service and not the click.
void CallSettingsToolbarHelper::doNotDisturbClicked(bool active)
{
    if (IvqServiceObject* dnd = service(SupplementaryService::DoNotDisturb)) {
        dnd->setState(active ? 1 : 0);
        dnd->push();
    }
}

void CallSettingsToolbarHelper::hideNumberClicked(bool hideNumber)
{
    if (IvqServiceObject* hide = service(SupplementaryService::HideNumber)) {
        hide->setState(hideNumber ? 1 : 0);
        hide->push();
    }
}

// Builds the enabler, the ring numbers, a separator and Configure, in that order, since the first
// and last entries are found by position. Without a location model the submenu is removed and not
// replaced.
void CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu()
{
    discard(m_SimultaneousRingMenu);
    SimultaneousRingController* controller = simultaneousRingController();
    QAbstractItemModel* locations = controller ? controller->getLocations() : nullptr;
    if (!locations)
        return;
    followRows(locations, &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu);
    m_SimultaneousRingMenu = new QMenu(tr("Simultaneous Ring"));
    QAction* enabler = m_SimultaneousRingMenu->addAction(tr("Enable"));
    // Evaluated at build time only; a later status signal or a change of rows builds the submenu
    // again and so refreshes it.
    enabler->setEnabled(controller->hasRingNumber());
    ZU_CONNECT(enabler, &QAction::triggered, this, &CallSettingsToolbarHelper::simultaneousRingEnablerClicked);
    for (int row = 0; row < locations->rowCount(); ++row) {
        auto* detail = qobject_cast<SimultaneousRingDetail*>(
            rowObject(locations, row, SimultaneousRingController::RingLocationRole));
        if (!detail || detail->getPhoneNumber().isEmpty())
            continue;
        // The numbers are there to be read, not clicked, hence disabled. Details without a number
        // were skipped above.
        m_SimultaneousRingMenu->addAction(detail->getPhoneNumber())->setEnabled(false);
    }
    m_SimultaneousRingMenu->addSeparator();
    addConfigureAction(m_SimultaneousRingMenu, &CallSettingsToolbarHelper::simultaneousRingConfigureClicked);
}

void CallSettingsToolbarHelper::simultaneousRingConfigureClicked()
{
    emit openCallSettings(SimultaneousRingPage);
}

void CallSettingsToolbarHelper::simultaneousRingEnablerClicked()
{
    if (SimultaneousRingController* controller = simultaneousRingController())
        controller->setSimRingMainActive(!controller->getSimRingMainActive());
}

void CallSettingsToolbarHelper::showingMenu()
{
    m_CallSettingsMenuVisible = true;
    emit callSettingsMenuVisibleChanged();
}

void CallSettingsToolbarHelper::hidingMenu()
{
    m_CallSettingsMenuVisible = false;
    emit callSettingsMenuVisibleChanged();
}

// Brings the lasting submenus up to date before a popup shows them, both for the current language
// and for the Enable or Disable wording. The results of firstAction() and lastAction() are used
// without a null test, which holds because the builders give each of these submenus a closing
// Configure entry.
void CallSettingsToolbarHelper::refreshSubmenuTexts()
{
    if (m_AnywhereMenu) {
        m_AnywhereMenu->setTitle(tr("Halcyra Anywhere"));
        lastAction(m_AnywhereMenu)->setText(tr("Configure"));
    }
    if (m_RemoteOfficeMenu) {
        m_RemoteOfficeMenu->setTitle(tr("Remote Office"));
        // The entry names what a click will do, not the present state: an active service reads
        // "Disable".
        firstAction(m_RemoteOfficeMenu)->setText(m_RemoteOfficeActive ? tr("Disable") : tr("Enable"));
        lastAction(m_RemoteOfficeMenu)->setText(tr("Configure"));
    }
    if (m_SimultaneousRingMenu) {
        const SimultaneousRingController* controller = simultaneousRingController();
        m_SimultaneousRingMenu->setTitle(tr("Simultaneous Ring"));
        firstAction(m_SimultaneousRingMenu)
            ->setText(controller && controller->getSimRingMainActive() ? tr("Disable") : tr("Enable"));
        lastAction(m_SimultaneousRingMenu)->setText(tr("Configure"));
    }
    if (m_CallForwardingMenu) {
        m_CallForwardingMenu->setTitle(tr("Call Forwarding"));
        for (QAction* option : m_CallForwardingMenu->actions()) {
            // Passes over the separator and Configure, which have no id; without this test
            // forwardingText() would blank the text of Configure.
            if (option->property(IdProperty).isValid())
                option->setText(forwardingText(option->property(IdProperty).toInt()));
        }
        lastAction(m_CallForwardingMenu)->setText(tr("Configure"));
    }
}

// Reads the check marks that serviceObjectReady() set, so no separate flag is kept for the
// forwarding group. The separator and Configure are not checkable and count as unchecked.
bool CallSettingsToolbarHelper::anyForwardingChecked() const
{
    if (!m_CallForwardingMenu)
        return false;
    const QList<QAction*> options = m_CallForwardingMenu->actions();
    return std::any_of(options.cbegin(), options.cend(), [](const QAction* option) { return option->isChecked(); });
}

bool CallSettingsToolbarHelper::anywhereActive() const
{
    const HalcyraAnywhereController* controller = anywhereController();
    return controller && controller->hasActiveLocation();
}

// The main switch alone is not enough: if it is on while hasRingNumber() is false, the service is
// shown as not active in the menu and the tooltip.
bool CallSettingsToolbarHelper::simultaneousRingActive() const
{
    const SimultaneousRingController* controller = simultaneousRingController();
    return controller && controller->getSimRingMainActive() && controller->hasRingNumber();
}

// Returns a new popup that deletes itself after it hides, so a caller must show it and must not
// keep the pointer. An entry appears if its configuration flag is set and its service exists, or,
// for the submenus, if the submenu has been built.
QMenu* CallSettingsToolbarHelper::buildCallSettingsMenu()
{
    auto* menu = new QMenu;
    m_Popup = menu;
    ZU_CONNECT(menu, &QMenu::aboutToShow, this, &CallSettingsToolbarHelper::showingMenu);
    ZU_CONNECT(menu, &QMenu::aboutToHide, this, &CallSettingsToolbarHelper::hidingMenu);
    // Deletion has to wait for the event loop: the menu hides before the chosen action emits
    // triggered, and deleting it at once would lose the click.
    ZU_CONNECT(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    refreshSubmenuTexts();

    if (m_DoNotDisturbEntry && service(SupplementaryService::DoNotDisturb)) {
        QAction* dnd = menu->addAction(tr("Do Not Disturb"));
        dnd->setCheckable(true);
        // Set before toggled is connected; the other way round, opening the menu with the service
        // active would push the state to the service again. The Hide Number entry below keeps the
        // same order.
        dnd->setChecked(m_DoNotDisturbActive);
        ZU_CONNECT(dnd, &QAction::toggled, this, &CallSettingsToolbarHelper::doNotDisturbClicked);
    }
    if (m_CallForwardingMenu)
        addCheckedSubmenu(menu, m_CallForwardingMenu, anyForwardingChecked());
    if (m_RemoteOfficeMenu) {
        menu->addSeparator();
        addCheckedSubmenu(menu, m_RemoteOfficeMenu, m_RemoteOfficeActive);
    }
    if (m_AnywhereMenu)
        addCheckedSubmenu(menu, m_AnywhereMenu, anywhereActive());
    if (m_SimultaneousRingMenu)
        addCheckedSubmenu(menu, m_SimultaneousRingMenu, simultaneousRingActive());
    if (m_HideNumberEntry && service(SupplementaryService::HideNumber)) {
        QAction* hide = menu->addAction(tr("Hide Number"));
        hide->setCheckable(true);
        hide->setChecked(m_HideNumberActive);
        ZU_CONNECT(hide, &QAction::toggled, this, &CallSettingsToolbarHelper::hideNumberClicked);
    }
    if (m_CallSettingsEntry) {
        menu->addSeparator();
        QAction* callSettings = menu->addAction(tr("%1...").arg(tr("Call Settings")));
        // openCallSettings has overloads, and this picks the one without a page, unlike the
        // Configure entries, which name theirs.
        ZU_CONNECT(
            callSettings, &QAction::triggered, this, QOverload<>::of(&CallSettingsToolbarHelper::openCallSettings));
        followCallSettingsCommand(callSettings);
    }
    return menu;
}

// popup() returns at once, so the menu is still open when this function ends.
void CallSettingsToolbarHelper::showCallSettingsMenu()
{
    buildCallSettingsMenu()->popup(QCursor::pos());
}

// Lists the active services one per line, in the order of the table. With Do Not Disturb and Hide
// Number on, the result is "Do Not Disturb enabled", a line break and "Hide Number enabled".
QString CallSettingsToolbarHelper::getCallSettingsTooltip() const
{
    const QPair<QString, bool> services[] = {
        {tr("Do Not Disturb"), m_DoNotDisturbActive},
        {tr("Call Forwarding"), anyForwardingChecked()},
        {tr("Remote Office"), m_RemoteOfficeActive},
        {tr("Halcyra Anywhere"), anywhereActive()},
        {tr("Simultaneous Ring"), simultaneousRingActive()},
        {tr("Hide Number"), m_HideNumberActive},
    };
    QStringList lines;
    for (const auto& entry : services) {
        if (entry.second)
            lines.append(tr("%1 enabled").arg(entry.first));
    }
    // With nothing active the tooltip falls back to the plain name, so it is never empty.
    return lines.isEmpty() ? tr("Call Settings") : lines.join(QLatin1Char('\n'));
}

} // namespace Utils
