/*
 * Fills the credentials, My Room and device-management parts of the form from the session and
 * writes back what the user changes. Two save paths run side by side: a row's Save goes through
 * its group widget to saveCredentials(), which emits modifyCredentials() with the whole updated
 * record, while the container's save reaches saveSettings(). The constructor's order matters,
 * because updateWidgets() finds only rows that buildRows() has made. Whether a text field was
 * typed in is read from QLineEdit's modified flag, which setText() clears.
 */
#include "Preferences/credentials_handler.h"

#include "Dialogs/message_window.h"
#include "Preferences/Widgets/credential_widget.h"
#include "Preferences/Widgets/protocols_widget.h"
#include "Preferences/connect_save.h"
#include "Preferences/my_room_pins.h"
#include "Utils/text/string_helper.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "vorn/webcollab/webcollab_controller.h"
#include "zu/core/logging/logging.h"

#include "Preferences/ui_preferences_form.h"

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

namespace Preferences {

using Vorn::SettingsCatalogue;
using Vorn::Configuration::Id;
using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::CredentialsManager;
using Vorn::Utils::Credentials::Type;
using Vorn::Utils::Credentials::UserCredentials;
using Widgets::CredentialWidget;
using Widgets::ProtocolsWidget;

namespace {

// Free functions have no tr() of their own; naming the class's context here lets their texts share
// its translations. Renaming the class means changing this string as well.
QString tr(const char* text)
{
    return QCoreApplication::translate("Preferences::CredentialsHandler", text);
}

// Tells the user that what they saved was not kept; the secret store answers after the window has
// closed. What one save had refused makes one box per title.
void reportNotSaved(const QString& title, const QString& text)
{
    // The table lives as long as the program. A pointer in it turns null when its box is
    // destroyed, so a refusal reported while the box exists is dropped and a later one opens a new
    // box.
    static QHash<QString, QPointer<Dialogs::MessageWindow>> shown;
    QPointer<Dialogs::MessageWindow>& box = shown[title];
    if (box)
        return;
    box = Dialogs::MessageWindow::showWarning(title, text, false, QDialogButtonBox::Ok);
}

void reportServiceCredentialsNotSaved(Type type)
{
    const QString group
        = type == Vorn::Utils::Credentials::LDAP ? tr("Corporate Directory (LDAP)") : tr("Web Collaboration");
    reportNotSaved(group,
        tr("The %1 credentials were not saved: the system's secret store is not available or refused them. They "
           "are used until you sign out.")
            .arg(group));
}

} // namespace

CredentialsHandler::CredentialsHandler(
    Ui_preferencesForm* form, Vorn::Sessions::SessionManagerBase* session, QObject* container)
    : QObject(container)
    , m_Form(form)
    , m_Session(session)
    , m_Pins(new MyRoomPins(session ? session->getCredentialsManager() : nullptr, this))
{
    // Set before buildRows() and setCredentialsNote(), which both read it.
    m_NoDmUrl = Vorn::readSetting(SettingsCatalogue::PresetLoginAddress).isEmpty();
    m_Form->groupDeviceManagement->setVisible(m_NoDmUrl);
    m_Form->textDMUrl->setText(Vorn::readSetting(SettingsCatalogue::LastLoginAddress));
    m_Form->textDMUrl->setCursorPosition(0);

    connectSave(this, container);
    connectReceivers();
    buildRows();
    fillMyRoom();
    updateWidgets();
    setCredentialsNote();
    m_Form->myRoomConfigBox->setVisible(
        m_Session && m_Session->myroomController() && !configFlag(int(Id::RoomsUseConferenceBridge)));
}

CredentialsHandler::~CredentialsHandler() = default;

// Without a session or configuration a flag reads as false, so a caller that negates it sees true:
// webCollaborationOffered() returns true with no session, where buildRows() still has no types to
// make rows for.
bool CredentialsHandler::configFlag(int id) const
{
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    return config && config->value(id).toBool();
}

bool CredentialsHandler::webCollaborationOffered() const
{
    return !configFlag(int(Id::ProviderDesktopShare)) && !configFlag(int(Id::MultipleDesktopShares));
}

// Asked for on each use instead of being kept, because m_Session is a QPointer that turns null
// when the session is destroyed. Callers must handle null.
CredentialsManager* CredentialsHandler::credentialsManager() const
{
    return m_Session ? m_Session->getCredentialsManager() : nullptr;
}

void CredentialsHandler::connectReceivers()
{
    const auto relayed = qOverload<Type, const CredentialsData&>(&ProtocolsWidget::saveCredentials);
    // Connected first: Qt runs directly connected slots in connection order, so the manager has
    // the new record before the web collaboration controller and the directory search are told.
    if (CredentialsManager* manager = credentialsManager())
        ZU_CONNECT(this, &CredentialsHandler::modifyCredentials, manager, &CredentialsManager::addCredentials);
    if (webCollaborationOffered()) {
        if (Vorn::Webcollab::WebcollabController* webcollab = m_Session ? m_Session->webcollabController() : nullptr)
            ZU_CONNECT(this, &CredentialsHandler::modifyCredentials, webcollab,
                &Vorn::Webcollab::WebcollabController::setCredentials);
        ZU_CONNECT(m_Form->webCollab, relayed, this, &CredentialsHandler::saveCredentials);
    }
    ZU_CONNECT(m_Form->ldap, relayed, this, &CredentialsHandler::saveCredentials);
    ZU_CONNECT(m_Form->protocols, relayed, this, &CredentialsHandler::saveCredentials);
    if (Vorn::Controllers::Search::LdapContactSearch* ldap = m_Session ? m_Session->getLdapContactSearch() : nullptr)
        ZU_CONNECT(this, &CredentialsHandler::modifyCredentials, ldap,
            &Vorn::Controllers::Search::LdapContactSearch::onCredentialsChanged);
}

ProtocolsWidget* CredentialsHandler::groupOf(Type type) const
{
    if (type == Vorn::Utils::Credentials::WebCollab)
        return m_Form->webCollab;
    if (type == Vorn::Utils::Credentials::LDAP)
        return m_Form->ldap;
    return m_Form->protocols;
}

void CredentialsHandler::buildRows()
{
    // These two start hidden and are shown again when they get a row; the protocols group goes the
    // other way and is hidden at the end if it got none.
    m_Form->webCollab->hide();
    m_Form->ldap->hide();
    const CredentialsManager* manager = credentialsManager();
    const QList<Type> types = manager ? manager->availableTypes() : QList<Type>();
    for (Type type : types) {
        ProtocolsWidget* group = groupOf(type);
        // Web collaboration only where offered; the protocols only where no installation preset
        // tells the client where its credentials come from.
        if ((type == Vorn::Utils::Credentials::WebCollab && !webCollaborationOffered())
            || (group == m_Form->protocols && !m_NoDmUrl))
            continue;
        auto* row = new CredentialWidget(type);
        ZU_CONNECT(row, &CredentialWidget::changed, this, &CredentialsHandler::changed);
        group->addRow(row);
        if (group != m_Form->protocols)
            group->show();
        // setTabOrder() moves the second widget behind the first, so each pass shifts the address
        // field along and it ends up after the last row's Save.
        QWidget::setTabOrder(row->saveButton(), m_Form->textDMUrl);
    }
    if (m_Form->protocols->isEmpty())
        m_Form->protocols->hide();
}

// The index is not checked and must lie in 0 to Count - 1. The order has to match both
// MyRoomPins::Pin and serviceKeys in fillMyRoom(): index 1 is textPin1 here and MyRoomConferenceId
// there.
QLineEdit* CredentialsHandler::pinEdit(int pin) const
{
    QLineEdit* const edits[MyRoomPins::Count] = {m_Form->textHostPin, m_Form->textPin1, m_Form->textPin2};
    return edits[pin];
}

QString CredentialsHandler::serviceValue(int key) const
{
    // The shared pointer is held for the whole call, as the own contact is reached through it by
    // raw pointer. A missing session, contact list or own contact gives an empty string.
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts
        = m_Session ? m_Session->contactsManager() : Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>();
    const Vorn::Contacts::IContact* own = contacts ? contacts->getOwnContact() : nullptr;
    return own ? own->getPropertyValue(key).toString() : QString();
}

void CredentialsHandler::fillMyRoom()
{
    using Key = Vorn::Contacts::Properties::Key;
    // What the user stored, else what the service says of the user's room.
    QString dialIn = Vorn::readSetting(SettingsCatalogue::MyRoomDialInNumber);
    // Remembered for saveSettings(), which then leaves the setting alone unless the user types a
    // number. With nothing stored and a service number of 555, say, 555 is shown but not written.
    m_DialInFromService = dialIn.isEmpty();
    if (m_DialInFromService)
        dialIn = serviceValue(Key::MyRoomDialInNumber);
    m_Form->textDialInNumber->setText(dialIn);
    // The conference id is kept with the PINs but is read out to callers, so it stays readable.
    for (int pin = 0; pin < MyRoomPins::Count; ++pin)
        pinEdit(pin)->setEchoMode(pin == MyRoomPins::ConferencePin ? QLineEdit::Normal : QLineEdit::Password);
    ZU_CONNECT(m_Pins, &MyRoomPins::loaded, this, [this](MyRoomPins::Pin pin, const QString& value) {
        // Same order as pinEdit(). When nothing is stored for index 1, for example, textPin1 shows
        // the service's MyRoomConferenceId; setText() leaves the field unmodified, so that value
        // is not stored on save.
        static const int serviceKeys[MyRoomPins::Count]
            = {Key::MyRoomModeratorPin, Key::MyRoomConferenceId, Key::MyRoomSecurityPin};
        // A value typed before the secret store answered stays.
        if (!pinEdit(pin)->isModified())
            pinEdit(pin)->setText(value.isEmpty() ? serviceValue(serviceKeys[pin]) : value);
    });
    // Reported even when the window has closed by the time the secret store answers; the PINs of
    // one save refused together make one box.
    m_Pins->setRefusalHandler([] {
        // The lambda captures nothing, so it can run after the handler is destroyed.
        reportNotSaved(tr("My Room"),
            tr("The My Room PIN was not saved: the system's secret store is not available or refused it."));
    });
    // Called after the loaded signal and the refusal handler are in place, so that even an
    // immediate answer is received.
    m_Pins->load();
    if (configFlag(int(Id::ConferenceBridgeAutoDetect))) {
        m_Form->textDialInNumber->setReadOnly(true);
        for (int pin = 0; pin < MyRoomPins::Count; ++pin)
            pinEdit(pin)->setReadOnly(true);
    }
}

void CredentialsHandler::setCredentialsNote()
{
    QString note;
    if (m_NoDmUrl) {
        note = tr("The credentials below are downloaded from the network, they cannot be modified here.");
        if (configFlag(int(Id::WebCollaboration)) && !configFlag(int(Id::MultipleDesktopShares))
            && !configFlag(int(Id::ProviderDesktopShare)))
            note += tr(" Web Collaboration credentials can be edited above.");
    }
    m_Form->credentialsLabel->setText(note);
    if (m_Form->credentialsLabel->text().isEmpty())
        m_Form->credentialsLabel->hide();
}

void CredentialsHandler::updateWidgets()
{
    const CredentialsManager* manager = credentialsManager();
    const QList<Type> types = manager ? manager->availableTypes() : QList<Type>();
    UserCredentials record;
    const bool found = manager && manager->getCredentials(manager->loginType(), manager->getLoginUsername(), record);
    // Rows show the login's own record; without one they are all hidden, and a later call that
    // finds it shows them again.
    if (!found) {
        for (ProtocolsWidget* group : {m_Form->webCollab, m_Form->ldap, m_Form->protocols}) {
            for (CredentialWidget* row : group->rows())
                row->hide();
        }
        return;
    }
    for (ProtocolsWidget* group : {m_Form->webCollab, m_Form->ldap, m_Form->protocols})
        group->setEnabled(true);
    for (Type type : types) {
        CredentialWidget* row = groupOf(type)->findRow(type);
        if (!row)
            continue;
        row->show();
        const CredentialsData data = record.getCredentials(type);
        row->setUsername(data.getUsername());
        // A password nobody edits here stays out of the page.
        row->setPassword(CredentialWidget::isEditable(type) ? data.getPassword() : QString());
        row->fixButtons();
    }
}

void CredentialsHandler::changed()
{
    emit enableSave(true);
}

void CredentialsHandler::saveCredentials(Type type, const CredentialsData& data)
{
    CredentialsManager* manager = credentialsManager();
    const QString user = Vorn::readSetting(SettingsCatalogue::LoginUsername);
    UserCredentials record;
    if (!manager || !manager->getCredentials(manager->loginType(), user, record)) {
        ZU_LOG_WARNING << "No stored credentials of the signed-in user: the "
                       << Utils::StringHelper::credentialsTypeName(type) << " (type " << int(type)
                       << ") credentials are not saved";
        if (CredentialWidget* row = groupOf(type)->findRow(type))
            row->restoreSave();
        return;
    }
    // Copied before the record is changed, since receivers get both the old and the new values.
    const CredentialsData old = record.getCredentials(type);
    record.setCredentials(type, data);
    // Nothing is stored here; the receivers do the work. The record still holds the other types'
    // credentials unchanged.
    emit modifyCredentials(record, old, type);
}

void CredentialsHandler::saveSettings()
{
    if (CredentialsManager* manager = credentialsManager()) {
        // The callback is a free function, so it can report a refusal after this handler is gone.
        manager->save(reportServiceCredentialsNotSaved);
        UserCredentials record;
        if (!manager->getCredentials(
                manager->loginType(), Vorn::readSetting(SettingsCatalogue::LoginUsername), record)) {
            // A remembered name without a record is cleared together with automatic sign-in.
            // GeneralSettingsHandler::saveSettings() also writes AutoLogin, so of the two the
            // handler connected later has the last word.
            Vorn::writeSetting(SettingsCatalogue::LoginUsername, QString());
            Vorn::writeSetting(SettingsCatalogue::AutoLogin, false);
        }
    }
    // The service's own values are shown, not kept as the user's.
    if (!m_DialInFromService || m_Form->textDialInNumber->isModified())
        Vorn::writeSetting(SettingsCatalogue::MyRoomDialInNumber, m_Form->textDialInNumber->text());
    // A PIN is in the secret store as loaded unless the user typed another.
    for (int pin = 0; pin < MyRoomPins::Count; ++pin) {
        // Emptying a field counts as typing, so an empty text is handed to store() too, while an
        // untouched field is skipped whether it shows a stored or a service value.
        if (pinEdit(pin)->isModified())
            m_Pins->store(MyRoomPins::Pin(pin), pinEdit(pin)->text());
    }
}

} // namespace Preferences
