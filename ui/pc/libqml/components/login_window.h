#pragma once

#include "libqml/window/qml_window.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"

#include <QString>

#include <functional>

class QAction;

namespace Vorn {
class ConfigContainer;
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace QML {

class LoginConfigChoice;
class LoginLinks;
class LoginNotices;
class LoginWindowMenus;
class RememberedUsernames;
class StoredPasswordLookup;

// The sign-in window. Keeps its form in step with the settings and the credentials store, and emits
// signin() for the application to carry out; it signs in by itself only through auto sign-in when shown.
// The remembered accounts, the configuration choice, the links under the form, the form's notices
// and the window's menus are members of their own.
class LoginWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool autologinChecked READ autologinChecked WRITE setAutologinChecked NOTIFY autologinChanged)
    Q_PROPERTY(bool rememberPasswordChecked READ rememberPasswordChecked WRITE setRememberPasswordChecked NOTIFY
            rememberPasswordChanged)
    Q_PROPERTY(QString configName READ configName WRITE setConfigName NOTIFY configNameChanged)
    Q_PROPERTY(int configIdx READ configIdx WRITE setConfigIdx NOTIFY configIdxChanged)
    Q_PROPERTY(bool showIvqField READ showIvqField WRITE setShowIvqField NOTIFY showIvqFieldChanged)
    Q_PROPERTY(QString ivqAddress READ ivqAddress WRITE setIvqAddress NOTIFY ivqAddressChanged)
    Q_PROPERTY(QString versionInfo READ versionInfo CONSTANT)
    Q_PROPERTY(bool showHelpLink READ showHelpLink NOTIFY showHelpLinkChanged)
    Q_PROPERTY(bool showPreferencesLink READ showPreferencesLink NOTIFY showPreferencesLinkChanged)
    Q_PROPERTY(bool showPwHelpLink READ showPwHelpLink NOTIFY showPwHelpLinkChanged)
    Q_PROPERTY(int loginState READ loginState NOTIFY loginStateChanged)
    // "Remember password" can be checked only while the secret store may keep passwords; the
    // notice says why it cannot.
    Q_PROPERTY(bool canRememberPassword READ canRememberPassword NOTIFY passwordStorageChanged)
    Q_PROPERTY(QString passwordStorageNotice READ passwordStorageNotice NOTIFY passwordStorageChanged)
    // Why the user name cannot sign in; empty when it can.
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY usernameChanged)

public:
    enum LoginState {
        None = 0,
        DetectingProxy = 1,
        SigningIn = 2,
        SignedIn = 3,
        SigningOut = 4,
    };
    Q_ENUM(LoginState)

    LoginWindow(Vorn::ConfigContainer* configContainer,
        Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QWidget* parent = nullptr);
    ~LoginWindow() override;

    // Starts compiling the form, so that activate() need not wait for it.
    static void preloadForm();
    // Loads the form and the settings; false when the form does not load.
    bool activate();

    QString username() const { return m_Username; }
    void setUsername(const QString& username);
    QString password() const { return m_Password; }
    void setPassword(const QString& password);
    bool autologinChecked() const { return m_AutologinChecked; }
    void setAutologinChecked(bool checked);
    bool rememberPasswordChecked() const { return m_RememberPasswordChecked; }
    void setRememberPasswordChecked(bool checked);
    QString configName() const { return m_ConfigName; }
    void setConfigName(const QString& name);
    int configIdx() const { return m_ConfigIdx; }
    void setConfigIdx(int index);
    bool showIvqField() const { return m_ShowIvqField; }
    void setShowIvqField(bool show);
    QString ivqAddress() const { return m_IvqAddress; }
    void setIvqAddress(const QString& address);
    QString versionInfo() const;
    bool showHelpLink() const;
    bool showPreferencesLink() const;
    bool showPwHelpLink() const;
    int loginState() const { return m_LoginState; }
    bool canRememberPassword() const;
    QString passwordStorageNotice() const;
    QString usernameError() const;

    Q_INVOKABLE int configsNum() const;
    Q_INVOKABLE void triggerPreferencesAction();

    void setPreferencesAction(QAction* action);
    // autoSignin: sign in when "Sign in automatically" is on and a password is filled in, at once or
    // when the remembered password arrives.
    void showWindow(bool autoSignin, bool noRaise);

    bool canClose() override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;
    QString helpContext() const override;

signals:
    void signin(const QString& username, const QString& password, const Vorn::Configuration::Config* config,
        const QString& ivqAddress);
    void signin(const QString& username, const QString& password, const Vorn::Configuration::Config* config);
    void signoutClicked();
    void windowClosed();
    void showSignin();
    void showSigningin();
    void showSigningout();
    void configsModelChanged();
    void setCredentialsConfig(const Vorn::Configuration::Config* config);
    void usernameChanged();
    void passwordChanged();
    void autologinChanged();
    void rememberPasswordChanged();
    void configNameChanged();
    void configIdxChanged();
    void showIvqFieldChanged();
    void ivqAddressChanged();
    void ivqAddressChangedExternally();
    void showHelpLinkChanged();
    void showPreferencesLinkChanged();
    void showPwHelpLinkChanged();
    void loginStateChanged();
    void showHelpClicked();
    void passwordStorageChanged();

public slots:
    void sessionStateChange(
        Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state);
    void onSigninClicked();
    void onShowHelpClicked();
    void onShowPwHelpClicked();
    void cbSessionClosed();
    void cbActionSignout();
    void cbActionQuit();
    void preferencesChanged();
    void proceedSignin();
    void openLoginWindowMenu();
    void openTextFieldMenu(bool passwordField);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showUsernamePlaceholder();
    // The field's value from the window itself: any stored password on its way no longer counts.
    void putPassword(const QString& password);
    void storePassword(const QString& password);
    // Clears the field now and fills in the remembered password of the name at the address when the
    // store answers.
    void fillStoredPassword();
    // The remembered password of the form's name at its address reaches apply, unless the form
    // has moved on by then or the window is gone; then a due auto sign-in goes on.
    void lookUpPassword(std::function<void(const QString&)> apply);
    // Also drops a due auto sign-in: the user has changed the form.
    void cancelPasswordLookup();
    void applyLoadedPassword(const QString& password, bool signedIn);
    void signInAutomaticallyIfDue();
    bool refuseUsername();
    void onSecretStoreStateChanged();
    void refreshUsernames();
    void loadSettings(bool forceConfig);
    void selectConfig(bool force);
    void setLoginState(int state);

    QString m_Username;
    QString m_Password;
    bool m_AutologinChecked = false;
    bool m_RememberPasswordChecked = false;
    QString m_ConfigName;
    int m_ConfigIdx = -1;
    bool m_ShowIvqField = false;
    bool m_Quitting = false;
    QString m_IvqAddress;
    QString m_SignedInAddress;
    QString m_SignedInUsername;
    QString m_SignedInPassword;
    RememberedUsernames* m_Usernames = nullptr;
    LoginConfigChoice* m_Configs = nullptr;
    LoginLinks* m_Links = nullptr;
    LoginNotices* m_Notices = nullptr;
    LoginWindowMenus* m_Menus = nullptr;
    bool m_SigninFormIdle = true;
    int m_LoginState = None;
    StoredPasswordLookup* m_PasswordLookup = nullptr;
    bool m_PasswordFromStore = false; // the field holds what the store filled in
    bool m_AutoSigninPending = false;
};

} // namespace QML
