/*
 * Fills the confirmation, call link, Outlook and directory search boxes from the settings and the
 * configuration, and writes them back together with the proxy settings. With a session, the
 * constructor shows what the configuration offers, sets the boxes and connects them so that a
 * change asks for Save to be enabled; without one, only the proxy part works. The three "offered"
 * members set during that setup decide at save time whether the Outlook and ring device settings
 * may be touched, while the other conditions are read from the configuration again.
 */
#include "Preferences/confirmations_handler.h"

#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "os/url_scheme.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>

namespace Preferences {

using Vorn::SettingsCatalogue;
using Vorn::Configuration::Id;

const char* const ConfirmationsHandler::CallToScheme = "callto";

namespace {

const QString DefaultHttpPort = QStringLiteral("80");
const QString DefaultHttpsPort = QStringLiteral("443");

// These numbers go into the store as they are, so renumbering them would change the meaning of
// settings already saved.
enum ProxyType { NoProxy = 0, SystemProxy = 1, ClientProxy = 2 };

// The notice for a stored ring device, or empty for a value that names none.
QString ringDeviceText(const QString& device)
{
    // Compared in upper case, so "mobile" and "Mobile" name the same device. The empty result for
    // other values is what makes setUpConfirmations() hide the box.
    const QString upper = device.toUpper();
    if (upper == QLatin1String("PC"))
        return ConfirmationsHandler::tr("Use PC Client as default ringing device");
    if (upper == QLatin1String("MOBILE"))
        return ConfirmationsHandler::tr("Use Mobile as default ringing device");
    if (upper == QLatin1String("DESKPHONE"))
        return ConfirmationsHandler::tr("Use Deskphone as default ringing device");
    if (upper == QLatin1String("ALL"))
        return ConfirmationsHandler::tr("Ring all devices");
    return QString();
}

// Asks whether the key is present at all, whatever its value: a stored false counts too. The
// Outlook switches are offered only for a key that is present.
bool storeHolds(const Vorn::BoolSetting& key)
{
    return Vorn::Settings(key.store).contains(key.key());
}

// A host with its port, both simplified; an empty host leaves the stored pair alone.
void writeServer(const QString& host, const QString& port, const QString& defaultPort, const Vorn::TextSetting& hostKey,
    const Vorn::TextSetting& portKey)
{
    const QString simplifiedHost = host.simplified();
    if (simplifiedHost.isEmpty())
        return;
    const QString simplifiedPort = port.simplified();
    Vorn::writeSetting(hostKey, simplifiedHost);
    // For the HTTP pair, the host " proxy " without a port is stored as "proxy" and "80"; an empty
    // host with port "8080" stores nothing.
    Vorn::writeSetting(portKey, simplifiedPort.isEmpty() ? defaultPort : simplifiedPort);
}

} // namespace

ConfirmationsHandler::ConfirmationsHandler(
    Ui_preferencesForm* form, Vorn::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Session(session)
{
    connectSave(this, parent);
    // Connected without a session too, since the proxy fields do not depend on one.
    ZU_CONNECT(m_Form->zarnProxy, &QRadioButton::toggled, this, &ConfirmationsHandler::zarnProxyToggled);
    if (m_Session) {
        setUpConfirmations();
        setUpSearchSwitches();
    }
}

void ConfirmationsHandler::setUpConfirmations()
{
    const Vorn::Configuration::Config* config = m_Session->getConfig();
    // Sets the box before connecting it, so that showing the stored value does not enable Save. A
    // box that is not offered is hidden and otherwise left as the form made it.
    auto offer = [this](QCheckBox* box, const Vorn::BoolSetting& key, bool offered) {
        box->setVisible(offered);
        if (!offered)
            return;
        box->setChecked(Vorn::readSetting(key));
        ZU_CONNECT(box, &QCheckBox::stateChanged, this, &ConfirmationsHandler::changed);
    };
    offer(m_Form->removeContactConfirmation, SettingsCatalogue::ConfirmRemoveContact, true);
    offer(m_Form->historyRecordConfirmation, SettingsCatalogue::ConfirmDeleteChatHistory, true);
    offer(m_Form->deleteChatRoomConfirmation, SettingsCatalogue::ConfirmDeleteChatRoom,
        Vorn::Configuration::flag(config, Id::ProjectRooms));

    const bool location = Vorn::Configuration::flag(config, Id::Location);
    m_Form->locationPublishConfirmation->setVisible(location);
    if (location) {
        // The setting means the opposite of the box: a stored "don't ask again" leaves it
        // unchecked. saveConfirmations() negates it once more.
        m_Form->locationPublishConfirmation->setChecked(!Vorn::readSetting(SettingsCatalogue::LocationDontAskAgain));
        ZU_CONNECT(m_Form->locationPublishConfirmation, &QCheckBox::stateChanged, this, &ConfirmationsHandler::changed);
    }

    // Without the local history there is neither a history record nor a room's history to ask about.
    if (!Vorn::Configuration::flag(config, Id::LocalCommsHistory)) {
        // Has to follow the offer() calls, which would show the boxes again. A box set there keeps
        // its value, so a save writes the same value back.
        m_Form->historyRecordConfirmation->hide();
        m_Form->deleteChatRoomConfirmation->hide();
    }

    const bool clickToCall = Vorn::Configuration::flag(config, Id::ClickToCall);
    m_Form->enableCallToHandler->setVisible(clickToCall);
    if (clickToCall) {
        // No setting holds this state: the box shows whether the system has the scheme registered
        // for the path of the running program.
        m_Form->enableCallToHandler->setChecked(isCallToHandlerRegistered());
        ZU_CONNECT(m_Form->enableCallToHandler, &QCheckBox::stateChanged, this, &ConfirmationsHandler::changed);
    }

    const QString ringDevice = Vorn::Configuration::flag(config, Id::CallFromPhone)
        ? ringDeviceText(Vorn::readSetting(SettingsCatalogue::DefaultRingDevice))
        : QString();
    m_RingDeviceOffered = !ringDevice.isEmpty();
    m_Form->useDefaultRingDevice->setVisible(m_RingDeviceOffered);
    if (m_RingDeviceOffered) {
        // A device is stored, so the notice starts checked. Saving it unchecked empties the
        // setting, and the next setup then gets no text and hides the box.
        m_Form->useDefaultRingDevice->setChecked(true);
        m_Form->useDefaultRingDevice->setText(ringDevice);
    }
}

void ConfirmationsHandler::setUpSearchSwitches()
{
    const Vorn::Configuration::Config* config = m_Session->getConfig();
    const bool calendarConfigured
        = Vorn::Configuration::flag(config, Id::OutlookCalendar) && Vorn::Configuration::flag(config, Id::Presence);
    const bool calendarStored = storeHolds(SettingsCatalogue::OutlookCalendarEnabled);
    // The calendar needs both configuration flags and a stored key. With both flags on and nothing
    // stored, calendarConfigured is true, calendarStored is false and the switch stays hidden.
    m_OutlookCalendarOffered = calendarConfigured && calendarStored;
    ZU_LOG_INFO << "OutlookCal: " << calendarConfigured;
    ZU_LOG_INFO << "OutlookCal(Settings): " << calendarStored;

    const bool searchConfigured = Vorn::Configuration::flag(config, Id::OutlookContactSearch);
    const bool searchStored = storeHolds(SettingsCatalogue::OutlookSearchEnabled);
    m_OutlookSearchOffered = searchConfigured && searchStored;
    ZU_LOG_INFO << "OutlookSearch: " << searchConfigured;
    ZU_LOG_INFO << "OutlookSearch(Settings): " << searchStored;

    const bool ldap = Vorn::Configuration::flag(config, Id::LdapSearch);
    const bool ldapEnabled = Vorn::readSetting(SettingsCatalogue::LdapSearchEnabled);
    ZU_LOG_INFO << "LdapSearch: " << ldap;
    ZU_LOG_INFO << "LdapSearch(Settings): " << ldapEnabled;

    // Unlike the offer in setUpConfirmations(), this one also sets and connects boxes that stay
    // hidden. The value again comes before the connection, so it does not count as a change.
    auto offer = [this](QCheckBox* box, bool offered, bool checked) {
        box->setVisible(offered);
        box->setChecked(checked);
        ZU_CONNECT(box, &QCheckBox::stateChanged, this, &ConfirmationsHandler::changed);
    };
    offer(m_Form->enableOutlookCalendar, m_OutlookCalendarOffered,
        Vorn::readSetting(SettingsCatalogue::OutlookCalendarEnabled));
    offer(m_Form->enableOutlookSearch, m_OutlookSearchOffered,
        Vorn::readSetting(SettingsCatalogue::OutlookSearchEnabled));
    offer(m_Form->enableLdapSearch, ldap, ldapEnabled);
    // The group is shown while at least one of its switches is: calendar off and search on still
    // shows it.
    m_Form->outlookBox->setVisible(m_OutlookCalendarOffered || m_OutlookSearchOffered);
    m_Form->miscellaneousBox->setVisible(ldap);
}

bool ConfirmationsHandler::isCallToHandlerRegistered()
{
    return Os::UrlScheme::isRegistered(QLatin1String(CallToScheme), QCoreApplication::applicationFilePath());
}

// Returns whether the system took the change. saveConfirmations() only logs a failure and goes on
// with the remaining settings.
bool ConfirmationsHandler::registerCallToHandler(bool enable)
{
    const QString scheme = QLatin1String(CallToScheme);
    return enable ? Os::UrlScheme::registerScheme(
               scheme, QCoreApplication::applicationName(), QCoreApplication::applicationFilePath())
                  : Os::UrlScheme::unregisterScheme(scheme);
}

void ConfirmationsHandler::changed()
{
    emit enableSave(true);
}

// Disabling the fields keeps their text, and saveProxySettings() writes that text whichever proxy
// type is chosen.
void ConfirmationsHandler::zarnProxyToggled(bool enabled)
{
    m_Form->proxyhostfield->setEnabled(enabled);
    m_Form->proxyportfield->setEnabled(enabled);
    m_Form->secureproxyhostfield->setEnabled(enabled);
    m_Form->secureproxyportfield->setEnabled(enabled);
}

void ConfirmationsHandler::saveSettings()
{
    // saveConfirmations() uses the session unchecked, so it must not run without one; the proxy
    // settings are saved either way.
    if (m_Session)
        saveConfirmations();
    saveProxySettings();
}

void ConfirmationsHandler::saveConfirmations()
{
    const Vorn::Configuration::Config* config = m_Session->getConfig();
    // Hidden boxes keep the form's initial state and are written too.
    Vorn::writeSetting(SettingsCatalogue::ConfirmRemoveContact, m_Form->removeContactConfirmation->isChecked());
    Vorn::writeSetting(SettingsCatalogue::ConfirmDeleteChatHistory, m_Form->historyRecordConfirmation->isChecked());
    Vorn::writeSetting(SettingsCatalogue::ConfirmDeleteChatRoom, m_Form->deleteChatRoomConfirmation->isChecked());
    Vorn::writeSetting(SettingsCatalogue::LocationDontAskAgain, !m_Form->locationPublishConfirmation->isChecked());

    if (Vorn::Configuration::flag(config, Id::ClickToCall)) {
        // Applied on each save while click-to-call is configured, even when the box was not
        // touched.
        const bool enable = m_Form->enableCallToHandler->isChecked();
        if (!registerCallToHandler(enable))
            ZU_LOG_ERROR << "Could not " << (enable ? "register" : "unregister") << " the handler of " << CallToScheme
                         << " links";
    }

    // Writing a switch that was not offered would create its key, and storeHolds() would then let
    // it be offered the next time the configuration allows it.
    if (m_OutlookCalendarOffered) {
        const bool checked = m_Form->enableOutlookCalendar->isChecked();
        ZU_LOG_INFO << "Saving Outlook cal " << checked;
        Vorn::writeSetting(SettingsCatalogue::OutlookCalendarEnabled, checked);
    }
    if (m_OutlookSearchOffered) {
        const bool checked = m_Form->enableOutlookSearch->isChecked();
        ZU_LOG_INFO << "Saving Outlook search " << checked;
        Vorn::writeSetting(SettingsCatalogue::OutlookSearchEnabled, checked);
    }
    // Directory search needs no stored key to be offered, so the configuration flag alone decides,
    // as it did when the box was shown.
    if (Vorn::Configuration::flag(config, Id::LdapSearch))
        Vorn::writeSetting(SettingsCatalogue::LdapSearchEnabled, m_Form->enableLdapSearch->isChecked());

    // Once declined, the notice stays away until a device is stored again.
    if (m_RingDeviceOffered && !m_Form->useDefaultRingDevice->isChecked())
        Vorn::writeSetting(SettingsCatalogue::DefaultRingDevice, QString());
}

void ConfirmationsHandler::saveProxySettings()
{
    // With none of the three buttons checked the type stays at no proxy.
    int type = NoProxy;
    if (m_Form->noProxy->isChecked())
        type = NoProxy;
    else if (m_Form->systemProxy->isChecked())
        type = SystemProxy;
    else if (m_Form->zarnProxy->isChecked())
        type = ClientProxy;
    Vorn::writeSetting(SettingsCatalogue::ProxyType, type);
    // Both servers are saved whatever the type, so switching to the system proxy and back does not
    // lose them.
    writeServer(m_Form->proxyhostfield->text(), m_Form->proxyportfield->text(), DefaultHttpPort,
        SettingsCatalogue::ProxyHttpServer, SettingsCatalogue::ProxyHttpPort);
    writeServer(m_Form->secureproxyhostfield->text(), m_Form->secureproxyportfield->text(), DefaultHttpsPort,
        SettingsCatalogue::ProxyHttpsServer, SettingsCatalogue::ProxyHttpsPort);
}

} // namespace Preferences
