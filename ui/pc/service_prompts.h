#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

// What the platform asks the user through the application: a new version to install, an
// authenticating proxy's credentials and the emergency-calling disclaimer. Owned by the
// application for the run; the prompts themselves are made when asked for and not kept.
// Addresses from the service or the configuration reach the desktop browser only when they are
// web addresses (http, https).
class ServicePrompts : public QObject
{
    Q_OBJECT
public:
    using ConfigQuery = std::function<const Vorn::Configuration::Config*()>;
    using FlagQuery = std::function<bool()>;

    // configuration: the client's current configuration, or null; alwaysOnTop: whether boxes stay on top.
    ServicePrompts(ConfigQuery configuration, FlagQuery alwaysOnTop, QObject* parent = nullptr);
    ~ServicePrompts() override;

    // The proxy dialog's title and explanation for an HTTP or, secured, an HTTPS proxy.
    static QString proxyTitle(bool isSecured);
    static QString proxyText(bool isSecured);

signals:
    void disclaimerAccepted();
    void disclaimerRejected();
    // The program is to end: the application quits its event loop.
    void quitRequested();

public slots:
    void newVersionFound(bool mandatory, const QUrl& url);
    // The answer goes to caller's callback (a slot signature as SLOT() writes it, taking the user
    // name and the password): at once and queued, with two empty strings, when error is set;
    // otherwise from the credentials dialog when the user closes it.
    void onRequestProxyCredentials(bool error, const QString& username, const QString& password, bool isSecured,
        QObject* caller, const QString& callback);
    void onShowDisclaimerDialog();

private:
    // False, with nothing opened, for anything but a web address.
    static bool openWebAddress(const QUrl& url);

    ConfigQuery m_Configuration;
    FlagQuery m_AlwaysOnTop;
};
