/*
 * Runs the sign-in form: it fills the fields from settings and the password store, and emits
 * signin with what they hold. activate() must load the QML before showWindow() can focus a field.
 * Stored passwords arrive through a callback, so each change of name, address or password first
 * cancels the lookup under way, and an automatic sign-in waits for the answer. The name, address
 * and password of the last sign-in are kept so that the form can return to them when the address
 * changes back.
 */
#include "libqml/components/login_window.h"

#include "Utils/actions/text_field_actions_handler.h"
#include "libqml/components/login_config_choice.h"
#include "libqml/components/login_links.h"
#include "libqml/components/login_notices.h"
#include "libqml/components/login_window_menus.h"
#include "libqml/components/remembered_usernames.h"
#include "libqml/components/stored_password_lookup.h"
#include "libqml/window/qml_engine.h"
#include "libqml/window/qml_view.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QQmlContext>
#include <QQuickItem>
#include <QStringListModel>
#include <QUrl>

namespace QML {

namespace {

// Shared by preloadForm() and activate(), so that what is preloaded is what gets loaded.
const QString FormUrl = QStringLiteral("qrc:/windows/LoginWindow/LoginWindow.qml");

using Vorn::readSetting;
using Vorn::SettingsCatalogue;

bool savePasswordSetting()
{
    return readSetting(SettingsCatalogue::SavePassword);
}

// The installation's preset login URL: Base64, possibly in double quotes.
QString presetLoginUrl()
{
    QByteArray raw = readSetting(SettingsCatalogue::PresetLoginAddress).toUtf8();
    // Drops the first and last byte: a quoted value of six bytes becomes mid(1, 4), the four
    // between the quotes.
    if (raw.startsWith('"'))
        raw = raw.mid(1, raw.size() - 2);
    return QString::fromUtf8(QByteArray::fromBase64(raw));
}

int loginStateOf(Vorn::Sessions::SessionManagerBase::State state)
{
    using State = Vorn::Sessions::SessionManagerBase;
    // Several session states share one form state; Reconnecting, for instance, shows as signing
    // in. A state not listed here comes out as None.
    switch (state) {
    case State::DetectingProxy:
    case State::AuthenticatingProxy:
        return LoginWindow::DetectingProxy;
    case State::Connecting:
    case State::Authenticating:
    case State::LoadingConfiguration:
    case State::StartingSubSessions:
    case State::LoadingContacts:
    case State::Reconnecting:
    case State::Registering:
    case State::PublishingPresence:
        return LoginWindow::SigningIn;
    case State::SignedIn:
        return LoginWindow::SignedIn;
    case State::SigningOut:
        return LoginWindow::SigningOut;
    default:
        return LoginWindow::None;
    }
}

} // namespace

LoginWindow::LoginWindow(Vorn::ConfigContainer* configContainer,
    Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QWidget* parent)
    : Window(false, parent)
{
    setTitle(QCoreApplication::applicationName());
    setFrameIconMenuEnabled(true);
    setResizable(false);
    m_Usernames = new RememberedUsernames(credentialsManager, this);
    m_Configs = new LoginConfigChoice(configContainer, this);
    m_Links = new LoginLinks(this);
    ZU_CONNECT(m_Links, &LoginLinks::preferencesChanged, this, &LoginWindow::showPreferencesLinkChanged);
    m_Notices = new LoginNotices(credentialsManager, this);
    ZU_CONNECT(m_Notices, &LoginNotices::passwordStorageChanged, this, &LoginWindow::onSecretStoreStateChanged);
    ZU_CONNECT(this, &Window::windowFrameIconClicked, this, &LoginWindow::openLoginWindowMenu);
    // Without a manager the signal is still emitted by setConfigName(), just with no receiver
    // here.
    if (credentialsManager)
        ZU_CONNECT(this, &LoginWindow::setCredentialsConfig, credentialsManager,
            &Vorn::Utils::Credentials::CredentialsManager::setConfiguration);
    m_Menus = new LoginWindowMenus(this);
    m_PasswordLookup = new StoredPasswordLookup(credentialsManager, this);
}

// The menus' member closes an open frame menu.
LoginWindow::~LoginWindow() = default;

void LoginWindow::preloadForm()
{
    Engine::preload(QUrl(FormUrl));
}

bool LoginWindow::activate()
{
    ZU_LOG(2) << "Loading QML";
    // The context properties have to be in place before loadQML(), because the form's bindings are
    // evaluated while it loads.
    QQmlContext* context = view()->viewContext();
    context->setContextProperty(QStringLiteral("rootItem"), this);
    context->setContextProperty(QStringLiteral("usernamesFilterModel"), m_Usernames);
    context->setContextProperty(QStringLiteral("configsFilterModel"), m_Configs->model());
    context->setContextProperty(QStringLiteral("textFieldActionsHandler"), m_Menus->textFieldActions());
    if (!loadQML(FormUrl))
        return false;

    ZU_LOG(2) << "Connecting QML signals";
    QQuickItem* root = view()->rootObject();
    // These signals are declared in QML and have no C++ member pointers, so they are connected by
    // name. The names are resolved at run time: renaming a slot or a QML signal still compiles but
    // breaks the connection.
    ZU_CONNECT(root, SIGNAL(signinClicked()), this, SLOT(onSigninClicked()));
    ZU_CONNECT(root, SIGNAL(cancelSigninClicked()), this, SIGNAL(signoutClicked()));
    ZU_CONNECT(root, SIGNAL(showHelpClicked()), this, SLOT(onShowHelpClicked()));
    ZU_CONNECT(root, SIGNAL(showPwHelpClicked()), this, SLOT(onShowPwHelpClicked()));

    showUsernamePlaceholder();
    refreshUsernames();
    loadSettings(false);
    setResizable(false);
    return true;
}

void LoginWindow::showUsernamePlaceholder()
{
    // The account combo is a widget over the scene, so its placeholder is the line edit's own.
    const QList<QComboBox*> combos = view()->findChildren<QComboBox*>();
    for (QComboBox* combo : combos) {
        // lineEdit() is null for a combo that is not editable.
        if (combo->isEditable() && combo->lineEdit())
            combo->lineEdit()->setPlaceholderText(tr("Enter your username"));
    }
}

void LoginWindow::setUsername(const QString& username)
{
    const QString trimmed = username.trimmed();
    // An unchanged name leaves both the password and a running lookup alone.
    if (trimmed == m_Username)
        return;
    m_Username = trimmed;
    cancelPasswordLookup();
    // Goes by the stored setting, not by the check box. With it on, the password is cleared and
    // looked up for the new name; with it off, the present password stays.
    if (savePasswordSetting())
        fillStoredPassword();
    emit usernameChanged();
}

void LoginWindow::setPassword(const QString& password)
{
    if (password != m_Password)
        putPassword(password);
}

void LoginWindow::putPassword(const QString& password)
{
    // Cancelled first, so that a late answer from the store cannot overwrite this password. It
    // also gives up a pending automatic sign-in.
    cancelPasswordLookup();
    m_PasswordFromStore = false;
    storePassword(password);
}

// Changes the password alone, leaving the lookup and m_PasswordFromStore as they are. The lookup
// callbacks need this one: putPassword() would clear m_AutoSigninPending just before
// signInAutomaticallyIfDue() tests it.
void LoginWindow::storePassword(const QString& password)
{
    if (password == m_Password)
        return;
    m_Password = password;
    emit passwordChanged();
}

void LoginWindow::setAutologinChecked(bool checked)
{
    if (checked == m_AutologinChecked)
        return;
    m_AutologinChecked = checked;
    emit autologinChanged();
}

void LoginWindow::setRememberPasswordChecked(bool checked)
{
    // Unchecking works at any time, checking only while the store can keep passwords.
    checked = checked && canRememberPassword();
    if (checked == m_RememberPasswordChecked)
        return;
    m_RememberPasswordChecked = checked;
    emit rememberPasswordChanged();
}

void LoginWindow::setConfigName(const QString& name)
{
    if (name == m_ConfigName || name.isEmpty())
        return;
    m_ConfigName = name;
    // use() switches the container before the signal goes out with the configuration then in
    // force.
    emit setCredentialsConfig(m_Configs->use(name));
    emit configNameChanged();
    emit showHelpLinkChanged();
    emit showPwHelpLinkChanged();
}

void LoginWindow::setConfigIdx(int index)
{
    if (index == m_ConfigIdx)
        return;
    // Records the index for the form only; the container is switched by useAt() in selectConfig().
    m_ConfigIdx = index;
    emit configIdxChanged();
    emit showHelpLinkChanged();
    emit showPwHelpLinkChanged();
}

void LoginWindow::setShowIvqField(bool show)
{
    if (show == m_ShowIvqField)
        return;
    m_ShowIvqField = show;
    emit showIvqFieldChanged();
}

void LoginWindow::setIvqAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed == m_IvqAddress)
        return;
    // A password the store filled in (or is about to) for the old address must not stay for the new one.
    const bool passwordFromStore = m_PasswordFromStore || m_PasswordLookup->isPending();
    m_IvqAddress = trimmed;
    // Has to come after isPending() was read above, since cancelling ends the pending lookup.
    cancelPasswordLookup();
    m_Usernames->showFor(m_IvqAddress);
    // After a sign-in at address A, changing to B empties name and password, and going back to A
    // restores them. The name is set before the password because setUsername() may clear the
    // password and start a lookup, which putPassword() then overrides.
    if (m_IvqAddress == m_SignedInAddress) {
        setUsername(m_SignedInUsername);
        putPassword(m_SignedInPassword);
    } else if (!m_SignedInAddress.isEmpty()) {
        setUsername(QString());
        // With no last sign-in to compare with, a password from the store is looked up again for
        // the new address, while a typed one stays.
        putPassword(QString());
    } else if (passwordFromStore) {
        fillStoredPassword();
    }
    emit ivqAddressChanged();
}

QString LoginWindow::versionInfo() const
{
    return tr("Version: %1").arg(QStringLiteral(ZARN_VERSION));
}

bool LoginWindow::showHelpLink() const
{
    return m_Links->showHelp();
}

bool LoginWindow::showPreferencesLink() const
{
    return m_Links->showPreferences();
}

bool LoginWindow::canRememberPassword() const
{
    return m_Notices->canRememberPassword();
}

QString LoginWindow::passwordStorageNotice() const
{
    return m_Notices->passwordStorageNotice();
}

QString LoginWindow::usernameError() const
{
    return LoginNotices::usernameError(m_Username);
}

bool LoginWindow::showPwHelpLink() const
{
    return m_Links->showPasswordHelp();
}

int LoginWindow::configsNum() const
{
    return m_Configs->count();
}

void LoginWindow::triggerPreferencesAction()
{
    m_Links->triggerPreferences();
}

void LoginWindow::setPreferencesAction(QAction* action)
{
    m_Links->setPreferencesAction(action);
}

void LoginWindow::showWindow(bool autoSignin, bool noRaise)
{
    // Lets the frame menu offer Preferences again; proceedSignin() turns it off.
    m_SigninFormIdle = true;
    refreshUsernames();
    showNormal();
    if (!noRaise)
        raise();
    if (QQuickItem* form = view()->rootObject())
        QMetaObject::invokeMethod(form, "focusFirstField");
    // Set after refreshUsernames(), which may change the name and so clear the flag. If a lookup
    // is still running, the call below does nothing and the lookup's callback calls it again.
    m_AutoSigninPending = autoSignin;
    signInAutomaticallyIfDue();
}

void LoginWindow::signInAutomaticallyIfDue()
{
    if (!m_AutoSigninPending || m_PasswordLookup->isPending())
        return;
    // Cleared before signing in, so one showWindow() leads to at most one automatic attempt. With
    // an empty password the form simply stays open.
    m_AutoSigninPending = false;
    if (m_AutologinChecked && !m_Password.isEmpty()) {
        ZU_LOG(2) << "Signing in automatically";
        onSigninClicked();
    }
}

bool LoginWindow::canClose()
{
    // Closing is not refused; the signal tells listeners about it first.
    emit windowClosed();
    return true;
}

QSize LoginWindow::minimumWindowSize() const
{
    // The configuration choice takes a row of its own when there is one to make.
    const int configRow = configsNum() > 1 ? 24 : 0;
    // That is 285 by 425 with at most one configuration and 285 by 449 with two or more.
    return QSize(285, 425 + configRow);
}

QSize LoginWindow::maximumWindowSize() const
{
    // Equal limits fix the window's size, which changes only with the configuration row.
    return minimumWindowSize();
}

QString LoginWindow::helpContext() const
{
    return QStringLiteral("loginWindow");
}

void LoginWindow::sessionStateChange(
    Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state)
{
    Q_UNUSED(session)
    setLoginState(loginStateOf(state));
}

void LoginWindow::onSigninClicked()
{
    ZU_LOG(2) << "Sign in requested";
    // Checked before anything is written, so a refused name leaves the stored settings untouched.
    if (refuseUsername())
        return;
    Vorn::writeSetting(SettingsCatalogue::AutoLogin, m_AutologinChecked);
    Vorn::writeSetting(SettingsCatalogue::SavePassword, m_RememberPasswordChecked);
    if (!m_IvqAddress.isEmpty())
        Vorn::writeSetting(SettingsCatalogue::LastLoginAddress, m_IvqAddress);
    proceedSignin();
}

void LoginWindow::onShowHelpClicked()
{
    emit showHelpClicked();
}

void LoginWindow::onShowPwHelpClicked()
{
    m_Links->openPasswordHelp();
}

void LoginWindow::cbSessionClosed()
{
    // While quitting, the end of the session must not bring the form back.
    if (m_Quitting)
        return;
    emit showSignin();
    loadSettings(true);
    // No automatic sign-in here, or a user with that option on would be signed in again right
    // after signing out.
    showWindow(false, true);
}

void LoginWindow::cbActionSignout()
{
    refreshUsernames();
    show();
}

void LoginWindow::cbActionQuit()
{
    // Set before anything else, so that cbSessionClosed() finds it whenever the session ends.
    m_Quitting = true;
    emit showSigningout();
    refreshUsernames();
    show();
}

void LoginWindow::preferencesChanged()
{
    // Reloads the whole form, so a password typed but not yet used is dropped.
    loadSettings(false);
}

void LoginWindow::proceedSignin()
{
    ZU_LOG(2) << "Proceeding with sign-in";
    // Repeated here for a call that does not come through onSigninClicked().
    if (refuseUsername())
        return;
    if (!m_IvqAddress.isEmpty()) {
        // What setIvqAddress() restores when the address returns to this one. With an empty
        // address the earlier values stay.
        m_SignedInAddress = m_IvqAddress;
        m_SignedInUsername = m_Username;
        m_SignedInPassword = m_Password;
    }
    m_SigninFormIdle = false;
    // A menu opened before the sign-in may still offer Preferences, so it is closed.
    m_Menus->hideFrameMenu();
    emit showSigningin();
    emit signin(m_Username, m_Password, m_Configs->current(), m_IvqAddress);
}

void LoginWindow::openLoginWindowMenu()
{
    // Preferences only while no sign-in runs.
    openMenu(m_Menus->createFrameMenu(m_SigninFormIdle ? m_Links->preferencesAction() : nullptr));
}

void LoginWindow::openTextFieldMenu(bool passwordField)
{
    openMenu(m_Menus->createTextFieldMenu(passwordField));
}

void LoginWindow::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
}

bool LoginWindow::refuseUsername()
{
    if (usernameError().isEmpty())
        return false;
    ZU_LOG(2) << "Sign-in refused: the user name holds more than one \"@\"";
    // Also drops a pending automatic sign-in, which would otherwise meet the same name again.
    // showSignin then brings the form back.
    cancelPasswordLookup();
    emit showSignin();
    return true;
}

void LoginWindow::lookUpPassword(std::function<void(const QString&)> apply)
{
    cancelPasswordLookup();
    // Looks up the name and address held at this moment, so callers set both first. The password
    // is applied before the automatic sign-in is tried, as that needs it filled in.
    m_PasswordLookup->lookUp(m_Username, m_IvqAddress, [this, apply](const QString& password) {
        apply(password);
        signInAutomaticallyIfDue();
    });
}

void LoginWindow::cancelPasswordLookup()
{
    m_PasswordLookup->cancel();
    m_AutoSigninPending = false;
}

void LoginWindow::fillStoredPassword()
{
    // Emptied at once, so the password for the old name or address does not stand there while the
    // store is being asked.
    putPassword(QString());
    lookUpPassword([this](const QString& password) {
        storePassword(password);
        // An empty answer counts as not from the store, so a later change of address starts no new
        // lookup on its account.
        m_PasswordFromStore = !password.isEmpty();
    });
}

void LoginWindow::onSecretStoreStateChanged()
{
    // Only unchecks; when the store becomes available again, the box stays as it is.
    if (!canRememberPassword())
        setRememberPasswordChecked(false);
    emit passwordStorageChanged();
}

void LoginWindow::refreshUsernames()
{
    m_Usernames->showFor(m_IvqAddress);
    // Puts the stored name back in place of one typed but not stored. If that changes the name and
    // saving is on, a lookup starts.
    setUsername(readSetting(SettingsCatalogue::LoginDisplayName));
    setRememberPasswordChecked(savePasswordSetting());
}

void LoginWindow::loadSettings(bool forceConfig)
{
    setUsername(readSetting(SettingsCatalogue::LoginDisplayName));
    setAutologinChecked(readSetting(SettingsCatalogue::AutoLogin));
    // The remembered password, and with it the remember flag, arrive when the store answers.
    setRememberPasswordChecked(false);
    // Also cancels the lookup that setUsername() above may have started, since the address is not
    // settled yet.
    putPassword(QString());

    const QString preset = presetLoginUrl();
    if (!preset.isEmpty()) {
        setShowIvqField(false);
    } else {
        const QString lastAddress = readSetting(SettingsCatalogue::LastLoginAddress).trimmed();
        setShowIvqField(true);
        // Filled in before setIvqAddress(), which then takes the address for the last sign-in's
        // and keeps the name. Otherwise it could empty the name just loaded.
        m_SignedInAddress = lastAddress;
        m_SignedInUsername = m_Username;
        m_SignedInPassword.clear();
        setIvqAddress(lastAddress);
        // Emitted even when the address is the same and setIvqAddress() returned early.
        emit ivqAddressChangedExternally();
    }
    // Looked up for the address the form has ended up with.
    if (savePasswordSetting() && canRememberPassword())
        lookUpPassword(
            [this, signedIn = preset.isEmpty()](const QString& password) { applyLoadedPassword(password, signedIn); });
    selectConfig(forceConfig);
}

void LoginWindow::applyLoadedPassword(const QString& password, bool signedIn)
{
    // The setting is read again because it may have changed while the store was answering. An
    // empty password also leaves the box unchecked.
    const bool remember = !password.isEmpty() && savePasswordSetting();
    setRememberPasswordChecked(remember);
    storePassword(remember ? password : QString());
    m_PasswordFromStore = remember;
    // The form comes back to this password with the last sign-in's address.
    if (signedIn && m_IvqAddress == m_SignedInAddress && m_Username == m_SignedInUsername)
        m_SignedInPassword = m_Password;
}

void LoginWindow::selectConfig(bool force)
{
    if (!m_Configs->available())
        return;
    // The choice the form offers (shown with more than one configuration).
    if (m_Configs->refresh()) {
        emit configsModelChanged();
        // Going from one configuration to two adds the 24 of the extra row, so the size and its
        // limits are renewed.
        resize(minimumWindowSize());
        setMinMaxSizes(true);
    }
    // Going through -1 makes the next setConfigIdx() count as a change: a forced 1 goes to -1 and
    // back to 1 with signals, while an unforced 1 stays silent.
    if (force || m_Configs->count() == 0)
        setConfigIdx(-1);
    const int index = m_Configs->rememberedIndex();
    // With fewer than two configurations there is nothing to pick, and the container keeps its
    // current one.
    if (index < 0)
        return;
    setConfigIdx(index);
    m_Configs->useAt(index);
}

void LoginWindow::setLoginState(int state)
{
    // Stepping from Connecting to Authenticating gives SigningIn twice, so the second emits
    // nothing.
    if (state == m_LoginState)
        return;
    m_LoginState = state;
    emit loginStateChanged();
}

} // namespace QML
