/*
 * Offers the availability menu and decides which location is published for the user. A chosen menu
 * entry publishes the state it carries as data. Locations arrive from the network lookup and from
 * XMPP in either order; handling needs the network one, and a flag keeps it from being repeated
 * until the address changes or the session reconnects. handleLocations() then asks through the
 * dialog, withdraws the location or publishes it, guided by stored settings. The dialog's answer
 * returns through cbSetLocation(), and both ways end in setLocation().
 */
#include "Utils/presence/presence_helper.h"

#include "Dialogs/location_publish.h"
#include "Utils/presence/presence_action.h"
#include "Utils/text/qobject_language_change.h"
#include "Utils/windowing/quiet_show.h"
#include "vorn/presence/presence_data.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>

namespace Utils {

namespace {

using Vorn::SettingsCatalogue;
using State = Vorn::Presence::PresenceData::State;
using Vorn::Utils::Location::Info;

// The order here is the order in the menu. Labels are not part of the table: availabilityText()
// derives them from the state, so a new state needs a case there or its entry has no text.
const struct
{
    int state;
    const char* icon;
} MenuStates[] = {
    {State::Available, ":/presence/presence_present_small.png"},
    {State::AwayChosen, ":/presence/presence_away_small.png"},
    {State::BusyChosen, ":/presence/presence_busy_small.png"},
    {State::Offline, ":/presence/presence_inactive_small.png"},
};

} // namespace

PresenceHelper::PresenceHelper(Vorn::Presence::PresenceData* presenceData, QObject* parent)
    : QObject(parent)
    , m_PresenceData(presenceData)
    , m_Menu(new QMenu())
{
    ZU_LOG_DEBUG << "Construct";
    for (const auto& entry : MenuStates) {
        auto* action = new PresenceAction(entry.state, m_Menu);
        action->setIcon(QIcon(QString::fromLatin1(entry.icon)));
        m_Menu->addAction(action);
    }
    // The entries were created without text and get it here, by the same path as after a language
    // change.
    retranslate();
    ZU_CONNECT(m_Menu, &QMenu::triggered, this, &PresenceHelper::actionTriggered);

    m_LocationDialog = new Dialogs::LocationPublish(nullptr);
    ZU_CONNECT(
        m_LocationDialog.data(), &Dialogs::LocationPublish::locationChanged, this, &PresenceHelper::cbSetLocation);
    ZU_CONNECT(this, &PresenceHelper::locationsReceived, m_LocationDialog.data(),
        &Dialogs::LocationPublish::locationsReceived);
    QObjectLanguageChange::registerObject(this);
}

PresenceHelper::~PresenceHelper()
{
    ZU_LOG_DEBUG << "Destruct.";
    // Neither the menu nor the dialog has a parent, so nothing else would delete them with the
    // helper. The menu takes its entries along as its children.
    delete m_Menu;
    delete m_LocationDialog.data();
}

void PresenceHelper::retranslate()
{
    m_Menu->setTitle(tr("Availability"));
    // The loop also passes over the Configure entry, which carries no state, and gives it a text
    // that is not its own. Its label therefore has to be set after the loop.
    for (QAction* action : m_Menu->actions())
        action->setText(availabilityText(action->data().toInt()));
    if (m_ConfigureAction)
        m_ConfigureAction->setText(tr("Configure"));
}

bool PresenceHelper::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The event is passed on even after the texts are updated, so QObject's own handling still
    // takes place.
    return QObject::event(event);
}

void PresenceHelper::addConfigureAction()
{
    // Repeated calls add neither a second entry nor a second separator.
    if (m_ConfigureAction)
        return;
    m_ConfigureAction = new QAction(m_Menu);
    m_Menu->addSeparator();
    m_Menu->addAction(m_ConfigureAction);
    m_ConfigureAction->setText(tr("Configure"));
}

QString PresenceHelper::availabilityText(int state) const
{
    // Several states share one label, for example BusyChosen and DoNotDisturb both read "Busy". An
    // unlisted state gives a null string.
    switch (state) {
    case State::Pending:
        return tr("Pending");
    case State::Offline:
    case State::OfflineOther:
        return tr("Offline");
    case State::Away:
    case State::AwayChosen:
    case State::AwayExtended:
        return tr("Away");
    case State::AvailableOther:
    case State::Available:
        return tr("Available");
    case State::Deskphone:
        return tr("Deskphone");
    case State::Mobile:
        return tr("Mobile");
    case State::Meeting:
    case State::MeetingOther:
        return tr("Meeting");
    case State::OnCall:
    case State::OnCallOther:
        return tr("Call");
    case State::Busy:
    case State::BusyOther:
    case State::BusyChosen:
    case State::BusyAlias:
    case State::DoNotDisturb:
        return tr("Busy");
    default:
        return QString();
    }
}

void PresenceHelper::actionTriggered(QAction* action)
{
    ZU_TRACE_SCOPE;
    if (!action)
        return;
    // Checked before publishing, because this entry has no state: its data would convert to 0 and
    // be published as one.
    if (action == m_ConfigureAction) {
        emit configureActionTriggered();
        return;
    }
    if (m_PresenceData)
        m_PresenceData->publishInternalPresence(action->data().toInt(), false);
}

void PresenceHelper::showLocationPublish()
{
    if (!m_LocationDialog || !m_LocationEnabled)
        return;
    m_LocationDialog->restoreState();
    // The same dialog is also shown by askLocation(), which must not take the keyboard. Here it is
    // wanted in front and active, so the attribute is cleared before show().
    m_LocationDialog->setAttribute(Qt::WA_ShowWithoutActivating, false);
    m_LocationDialog->show();
    m_LocationDialog->raise();
    m_LocationDialog->activateWindow();
}

void PresenceHelper::askLocation()
{
    if (!m_LocationDialog || !m_LocationEnabled)
        return;
    m_LocationDialog->restoreState();
    Utils::showWithoutKeyboard(m_LocationDialog.data());
}

void PresenceHelper::sessionReconnectionStateChanged(Vorn::Sessions::SessionManagerBase*, bool reconnecting)
{
    if (!reconnecting)
        return;
    ZU_LOG_INFO << "Reconnecting.";
    // With the flag cleared, the next network location is handled even if its address has not
    // changed. The locations received so far are kept.
    m_LocationHandled = false;
}

void PresenceHelper::cbSoapActionLocationReceived(Info info)
{
    if (m_NetworkLocation) {
        ZU_LOG_INFO << "We already had SOAP Action location data.";
        m_NetworkLocation.reset();
    }
    const QString lastAddress = Vorn::readSetting(SettingsCatalogue::LocationLastIpAddress);
    m_NetworkLocation = std::make_unique<Info>(info);
    // The new data is stored either way, but a known address is handled only once per connection.
    // If the stored address is A, a second report of A stops here, while a report of B is handled
    // again.
    if (m_LocationHandled && lastAddress == info.getIpAddress())
        return;
    ZU_LOG_INFO << "Handle " << (m_LocationHandled ? "new ip address" : "initial") << " location data.";
    handleLocations();
}

void PresenceHelper::cbXmppLocationReceived(Info info)
{
    if (m_XmppLocation) {
        ZU_LOG_INFO << "We already had XMPP location data.";
        m_XmppLocation.reset();
    }
    m_XmppLocation = std::make_unique<Info>(info);
    // A completely empty location counts as given by hand too, so it is remembered as a manual
    // location with no text.
    const bool manuallyPublished = !info.getManualLocation().isEmpty() || info.isEmpty();
    Vorn::writeSetting(SettingsCatalogue::LocationManuallyPublished, manuallyPublished);
    if (manuallyPublished) {
        Vorn::writeSetting(SettingsCatalogue::LocationLastManualLocation, info.getManualLocation());
        const QString timeZone = info.getTimeZone();
        // A time zone of "-" is stored as empty, which handleLocations() takes as none to apply.
        Vorn::writeSetting(
            SettingsCatalogue::LocationLastTimeZone, timeZone == QLatin1String("-") ? QString() : timeZone);
    }
    // A network location is normally handled on arrival. One is still waiting here if a reconnect
    // cleared the flag, or if publishing was disabled when it came.
    if (m_NetworkLocation && !m_LocationHandled) {
        ZU_LOG_INFO << "We have SOAP Action data already. Handle initial location data.";
        handleLocations();
    }
}

void PresenceHelper::handleLocations()
{
    // The provider has location publishing off: nothing is asked or published.
    if (!m_NetworkLocation || !m_LocationEnabled)
        return;
    ZU_LOG_INFO << "About to publish location";
    // Set only after the checks above, so a location that arrives while publishing is disabled
    // still counts as unhandled.
    m_LocationHandled = true;
    const Info automatic = *m_NetworkLocation;
    const bool newAddress = automatic.getIpAddress() != Vorn::readSetting(SettingsCatalogue::LocationLastIpAddress);
    if (newAddress)
        ZU_LOG_INFO << "Found new ip address.";
    // The XMPP location is passed to the dialog only while the address is unchanged. After a
    // change from A to B the dialog gets the automatic location and an empty second one.
    if (!m_XmppLocation || newAddress) {
        ZU_LOG_INFO << "SOAP Action location available";
        emit locationsReceived(automatic, Info());
    } else {
        ZU_LOG_INFO << "Combine SOAP Action and XMPP location.";
        emit locationsReceived(automatic, *m_XmppLocation);
    }
    const bool dontAskAgain = Vorn::readSetting(SettingsCatalogue::LocationDontAskAgain);
    // A new address is put to the user only if they accepted publishing and did not turn the
    // question off. Nothing is published here in that case: the dialog's answer continues in
    // cbSetLocation().
    if (newAddress && !dontAskAgain && Vorn::readSetting(SettingsCatalogue::LocationAccepted)) {
        ZU_LOG_INFO << "Lets publish.";
        askLocation();
        return;
    }
    // Declining withdraws the location: an empty one is set, and force carries it past the check
    // in setLocation().
    if (!Vorn::readSetting(SettingsCatalogue::LocationAccepted, true)) {
        setLocation(Info(), true);
        return;
    }
    Info published = automatic;
    if (Vorn::readSetting(SettingsCatalogue::LocationManuallyPublished)) {
        ZU_LOG_INFO << "Has been manually given.";
        // A manual location replaces the automatic one entirely, so the detected fields are
        // cleared before the stored text and time zone are filled in.
        published.clear();
        published.setManualLocation(Vorn::readSetting(SettingsCatalogue::LocationLastManualLocation));
        const QString timeZone = Vorn::readSetting(SettingsCatalogue::LocationLastTimeZone);
        if (!timeZone.isEmpty())
            published.setTimeZone(timeZone);
    }
    if (newAddress) {
        // An address identifies the user's network: it goes to the log only at debug level.
        ZU_LOG_DEBUG << "Updating new ip address: " << automatic.getIpAddress();
        // Remembered so that the next report of this address no longer counts as new.
        Vorn::writeSetting(SettingsCatalogue::LocationLastIpAddress, automatic.getIpAddress());
    }
    ZU_LOG_INFO << "Setting location.";
    setLocation(published, false);
}

void PresenceHelper::setLocation(const Info& info, bool force)
{
    ZU_LOG_INFO << "Time Zone: " << info.getTimeZone();
    ZU_LOG_INFO << "Country: " << info.getCountry();
    ZU_LOG_INFO << "City: " << info.getCity();
    ZU_LOG_INFO << "State: " << info.getState();
    ZU_LOG_INFO << "Manual Location: " << info.getManualLocation();
    // Without presence data the location is only logged, and ownLocationChanged() is not emitted.
    if (!m_PresenceData)
        return;
    const Info inForce = m_PresenceData->getLocationInfo();
    if (!force && inForce.isEmpty() && inForce == info)
        return;
    ZU_LOG_INFO << "Can be used for own location.";
    m_PresenceData->setLocation(info);
    emit ownLocationChanged();
}

void PresenceHelper::cbSetLocation(Info info, bool dontAskAgain, bool accepted)
{
    // The answers are stored before the location is set, because handleLocations() reads them the
    // next time it runs. A refusal is passed on as force, so it takes effect whatever location is
    // in force.
    Vorn::writeSetting(SettingsCatalogue::LocationDontAskAgain, dontAskAgain);
    Vorn::writeSetting(SettingsCatalogue::LocationAccepted, accepted);
    setLocation(info, !accepted);
}

} // namespace Utils
