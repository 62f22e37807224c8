#include "libqml/components/login_window.h"

#include "Utils/actions/text_field_actions_handler.h"
#include "libqml/components/stored_password_lookup.h"
#include "libqml/window/qml_engine.h"
#include "libqml/window/qml_view.h"
#include "vorn/configuration/config_container.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QStringListModel>
#include <QUrl>
#include <QUrlQuery>

namespace QML {

namespace {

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
    if (raw.startsWith('"'))
        raw = raw.mid(1, raw.size() - 2);
    return QString::fromUtf8(QByteArray::fromBase64(raw));
}

int loginStateOf(Vorn::Sessions::SessionManagerBase::State state)
{
    using State = Vorn::Sessions::SessionManagerBase;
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
    , m_CredentialsManager(credentialsManager)
    , m_ConfigContainer(configContainer)
{
    setTitle(QCoreApplication::applicationName());
    setFrameIconMenuEnabled(true);
    setResizable(false);
    m_UsernamesModel = new QStringListModel(this);
    m_ConfigsModel = new QStringListModel(this);
    ZU_CONNECT(this, &Window::windowFrameIconClicked, this, &LoginWindow::openLoginWindowMenu);
    if (m_CredentialsManager) {
        ZU_CONNECT(this, &LoginWindow::setCredentialsConfig, m_CredentialsManager,
            &Vorn::Utils::Credentials::CredentialsManager::setConfiguration);
        ZU_CONNECT(m_CredentialsManager, &Vorn::Utils::Credentials::CredentialsManager::secretStoreStateChanged, this,
            &LoginWindow::onSecretStoreStateChanged);
    }
    m_TextFieldActionsHandler = new Utils::TextFieldActionsHandler(this);
    m_PasswordLookup = new StoredPasswordLookup(m_CredentialsManager, this);
}

LoginWindow::~LoginWindow()
{
    if (m_FrameMenu)
        delete m_FrameMenu.data();
}

void LoginWindow::preloadForm()
{
    Engine::preload(QUrl(FormUrl));
}

bool LoginWindow::activate()
{
    ZU_LOG(2) << "Loading QML";
    QQmlContext* context = view()->viewContext();
    context->setContextProperty(QStringLiteral("rootItem"), this);
    context->setContextProperty(QStringLiteral("usernamesFilterModel"), m_UsernamesModel);
    context->setContextProperty(QStringLiteral("configsFilterModel"), m_ConfigsModel);
    context->setContextProperty(QStringLiteral("textFieldActionsHandler"), m_TextFieldActionsHandler);
    if (!loadQML(FormUrl))
        return false;

    ZU_LOG(2) << "Connecting QML signals";
    QQuickItem* root = view()->rootObject();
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
        if (combo->isEditable() && combo->lineEdit())
            combo->lineEdit()->setPlaceholderText(tr("Enter your username"));
    }
}

void LoginWindow::setUsername(const QString& username)
{
    const QString trimmed = username.trimmed();
    if (trimmed == m_Username)
        return;
    m_Username = trimmed;
    cancelPasswordLookup();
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
    cancelPasswordLookup();
    m_PasswordFromStore = false;
    storePassword(password);
}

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
    const Vorn::Configuration::Config* config = nullptr;
    if (m_ConfigContainer) {
        m_ConfigContainer->setCurrentConfig(name);
        config = m_ConfigContainer->currentConfig();
    }
    emit setCredentialsConfig(config);
    emit configNameChanged();
    emit showHelpLinkChanged();
    emit showPwHelpLinkChanged();
}

void LoginWindow::setConfigIdx(int index)
{
    if (index == m_ConfigIdx)
        return;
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
    cancelPasswordLookup();
    updateUsernamesModel();
    if (m_IvqAddress == m_SignedInAddress) {
        setUsername(m_SignedInUsername);
        putPassword(m_SignedInPassword);
    } else if (!m_SignedInAddress.isEmpty()) {
        setUsername(QString());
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
    return !readSetting(SettingsCatalogue::HelpFile).isEmpty();
}

bool LoginWindow::showPreferencesLink() const
{
    return m_PreferencesAction && m_PreferencesAction->isEnabled();
}

bool LoginWindow::canRememberPassword() const
{
    return m_CredentialsManager && m_CredentialsManager->canKeepPasswords();
}

QString LoginWindow::passwordStorageNotice() const
{
    if (!m_CredentialsManager)
        return QString();
    switch (m_CredentialsManager->secretStoreState()) {
    case Vorn::SecretStoreState::Unavailable:
        return tr("No password store is available on this desktop, so your password is not remembered.");
    case Vorn::SecretStoreState::Refused:
        return tr("Access to the password store was refused, so your password is not remembered.");
    default:
        return QString();
    }
}

QString LoginWindow::usernameError() const
{
    // "a@b@c" would otherwise sign in as "a@b".
    if (m_Username.count(QLatin1Char('@')) > 1)
        return tr("A user name may contain \"@\" only once.");
    return QString();
}

bool LoginWindow::showPwHelpLink() const
{
    const QString url = readSetting(SettingsCatalogue::ForgotPasswordUrl).trimmed();
    ZU_LOG(2) << "Pwd help link: " << url;
    return !url.isEmpty();
}

int LoginWindow::configsNum() const
{
    return m_ConfigsModel->rowCount();
}

void LoginWindow::triggerPreferencesAction()
{
    // trigger() fires even for a disabled action.
    if (showPreferencesLink())
        m_PreferencesAction->trigger();
}

void LoginWindow::setPreferencesAction(QAction* action)
{
    if (m_PreferencesAction)
        disconnect(m_PreferencesAction, nullptr, this, nullptr);
    m_PreferencesAction = action;
    if (action)
        ZU_CONNECT(action, &QAction::changed, this, &LoginWindow::showPreferencesLinkChanged);
    emit showPreferencesLinkChanged();
}

void LoginWindow::showWindow(bool autoSignin, bool noRaise)
{
    m_SigninFormIdle = true;
    refreshUsernames();
    showNormal();
    if (!noRaise)
        raise();
    if (QQuickItem* form = view()->rootObject())
        QMetaObject::invokeMethod(form, "focusFirstField");
    m_AutoSigninPending = autoSignin;
    signInAutomaticallyIfDue();
}

void LoginWindow::signInAutomaticallyIfDue()
{
    if (!m_AutoSigninPending || m_PasswordLookup->isPending())
        return;
    m_AutoSigninPending = false;
    if (m_AutologinChecked && !m_Password.isEmpty()) {
        ZU_LOG(2) << "Signing in automatically";
        onSigninClicked();
    }
}

bool LoginWindow::canClose()
{
    emit windowClosed();
    return true;
}

QSize LoginWindow::minimumWindowSize() const
{
    // The configuration choice takes a row of its own when there is one to make.
    const int configRow = configsNum() > 1 ? 24 : 0;
    return QSize(285, 425 + configRow);
}

QSize LoginWindow::maximumWindowSize() const
{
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
    const QString address = readSetting(SettingsCatalogue::ForgotPasswordUrl).trimmed();
    if (address.isEmpty())
        return;
    QUrl url(address, QUrl::TolerantMode);
    // The address comes from the installation's settings: only web pages are opened.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        ZU_LOG(3) << "Pw help link not opened: unsupported address";
        return;
    }
    const QString language = readSetting(SettingsCatalogue::ActiveLanguage);
    if (!language.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("lang"), language);
        url.setQuery(query);
    }
    ZU_LOG(2) << "Opening pw help link: " << url.toString();
    QDesktopServices::openUrl(url);
}

void LoginWindow::cbSessionClosed()
{
    if (m_Quitting)
        return;
    emit showSignin();
    loadSettings(true);
    showWindow(false, true);
}

void LoginWindow::cbActionSignout()
{
    refreshUsernames();
    show();
}

void LoginWindow::cbActionQuit()
{
    m_Quitting = true;
    emit showSigningout();
    refreshUsernames();
    show();
}

void LoginWindow::preferencesChanged()
{
    loadSettings(false);
}

void LoginWindow::proceedSignin()
{
    ZU_LOG(2) << "Proceeding with sign-in";
    if (refuseUsername())
        return;
    if (!m_IvqAddress.isEmpty()) {
        m_SignedInAddress = m_IvqAddress;
        m_SignedInUsername = m_Username;
        m_SignedInPassword = m_Password;
    }
    m_SigninFormIdle = false;
    if (m_FrameMenu)
        m_FrameMenu->hide();
    emit showSigningin();
    const Vorn::Configuration::Config* config = m_ConfigContainer ? m_ConfigContainer->currentConfig() : nullptr;
    emit signin(m_Username, m_Password, config, m_IvqAddress);
}

void LoginWindow::openLoginWindowMenu()
{
    if (m_FrameMenu)
        m_FrameMenu->hide();
    QMenu* menu = new QMenu();
    m_FrameMenu = menu;
    menu->setWindowOpacity(0.9);
    if (m_SigninFormIdle && m_PreferencesAction) {
        menu->addAction(m_PreferencesAction.data());
        menu->addSeparator();
    }
    QAction* close = menu->addAction(tr("Close"));
    ZU_CONNECT(close, &QAction::triggered, this, &QWidget::close);
    openMenu(menu);
}

void LoginWindow::openTextFieldMenu(bool passwordField)
{
    QMenu* menu = new QMenu();
    menu->addActions(m_TextFieldActionsHandler->createActions(menu, passwordField));
    openMenu(menu);
}

void LoginWindow::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
}

QStringList LoginWindow::rememberedUsernames()
{
    m_UrlsByName.clear();
    QStringList names;
    if (!m_CredentialsManager)
        return names;
    const auto type = m_CredentialsManager->loginType();
    const QList<Vorn::Utils::Credentials::UserCredentials> records = m_CredentialsManager->getCredentials(type);
    for (const auto& record : records) {
        const Vorn::Utils::Credentials::CredentialsData data = record.getCredentials(type);
        const QString name = data.getDisplayname();
        names.append(name);
        if (!m_UrlsByName.contains(name))
            m_UrlsByName.insert(name, data.getDmUrl());
    }
    names.removeDuplicates();
    names.sort(Qt::CaseSensitive);
    return names;
}

QStringList LoginWindow::namesForCurrentAddress()
{
    QStringList names;
    const QStringList remembered = rememberedUsernames();
    for (const QString& name : remembered) {
        const QString url = m_UrlsByName.value(name);
        if (url.isEmpty() || url == m_IvqAddress)
            names.append(name);
    }
    return names;
}

void LoginWindow::updateUsernamesModel()
{
    // A reset makes the combo pick a row; only a real change of the names is worth that.
    const QStringList names = namesForCurrentAddress();
    if (m_UsernamesModel->stringList() != names)
        m_UsernamesModel->setStringList(names);
}

bool LoginWindow::refuseUsername()
{
    if (usernameError().isEmpty())
        return false;
    ZU_LOG(2) << "Sign-in refused: the user name holds more than one \"@\"";
    cancelPasswordLookup();
    emit showSignin();
    return true;
}

void LoginWindow::lookUpPassword(std::function<void(const QString&)> apply)
{
    cancelPasswordLookup();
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
    putPassword(QString());
    lookUpPassword([this](const QString& password) {
        storePassword(password);
        m_PasswordFromStore = !password.isEmpty();
    });
}

void LoginWindow::onSecretStoreStateChanged()
{
    if (!canRememberPassword())
        setRememberPasswordChecked(false);
    emit passwordStorageChanged();
}

void LoginWindow::refreshUsernames()
{
    updateUsernamesModel();
    setUsername(readSetting(SettingsCatalogue::LoginDisplayName));
    setRememberPasswordChecked(savePasswordSetting());
}

void LoginWindow::loadSettings(bool forceConfig)
{
    rememberedUsernames();
    setUsername(readSetting(SettingsCatalogue::LoginDisplayName));
    setAutologinChecked(readSetting(SettingsCatalogue::AutoLogin));
    // The remembered password, and with it the remember flag, arrive when the store answers.
    setRememberPasswordChecked(false);
    putPassword(QString());

    const QString preset = presetLoginUrl();
    if (!preset.isEmpty()) {
        setShowIvqField(false);
    } else {
        const QString lastAddress = readSetting(SettingsCatalogue::LastLoginAddress).trimmed();
        setShowIvqField(true);
        m_SignedInAddress = lastAddress;
        m_SignedInUsername = m_Username;
        m_SignedInPassword.clear();
        setIvqAddress(lastAddress);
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
    if (!m_ConfigContainer)
        return;
    const QStringList names = m_ConfigContainer->configNames();
    // The choice the form offers (shown with more than one configuration).
    if (m_ConfigsModel->stringList() != names) {
        m_ConfigsModel->setStringList(names);
        emit configsModelChanged();
        resize(minimumWindowSize());
        setMinMaxSizes(true);
    }
    if (force || names.isEmpty())
        setConfigIdx(-1);
    if (names.size() <= 1)
        return;
    const QString last = readSetting(SettingsCatalogue::LoginConfiguration);
    for (int i = 0; i < names.size(); ++i) {
        if (!names.at(i).isEmpty() && names.at(i) == last) {
            setConfigIdx(i);
            m_ConfigContainer->setCurrentConfig(names.at(i));
            return;
        }
    }
    setConfigIdx(0);
    m_ConfigContainer->setCurrentConfig(names.first());
}

void LoginWindow::setLoginState(int state)
{
    if (state == m_LoginState)
        return;
    m_LoginState = state;
    emit loginStateChanged();
}

} // namespace QML
