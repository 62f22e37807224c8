/*
 * Puts the platform's questions to the user and turns each outcome into a signal or a call to the
 * asker's slot. The version and disclaimer slots wait for their boxes, and this object can be
 * destroyed during the wait, so each holds a QPointer to itself and returns once that is null. The
 * proxy slot does not wait: it shows its dialog and returns, and the answer travels over a
 * connection made by slot name. Configuration and on-top flag are queried when a prompt needs
 * them, not stored.
 */
#include "service_prompts.h"

#include "Dialogs/message_window.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "vorn/backend/utils/web_address.h"
#include "vorn/configuration/config.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>

namespace {

using ConfigId = Vorn::Configuration::Id;

// The texts keep the application's translation context; QT_TRANSLATE_NOOP marks them for lupdate.
QString appText(const char* text)
{
    return QCoreApplication::translate("Application", text);
}

} // namespace

ServicePrompts::ServicePrompts(ConfigQuery configuration, FlagQuery alwaysOnTop, QObject* parent)
    : QObject(parent)
    , m_Configuration(std::move(configuration))
    , m_AlwaysOnTop(std::move(alwaysOnTop))
{
}

ServicePrompts::~ServicePrompts() = default;

QString ServicePrompts::proxyTitle(bool isSecured)
{
    //: %1 is HTTP or HTTPS
    return QCoreApplication::translate("Application", "%1 Connectivity")
        .arg(isSecured ? QStringLiteral("HTTPS") : QStringLiteral("HTTP"));
}

// One arg() call fills both places, because QString::arg() replaces every occurrence of the
// lowest-numbered marker.
QString ServicePrompts::proxyText(bool isSecured)
{
    //: %1 is HTTP or HTTPS
    return QCoreApplication::translate("Application",
        "Secured %1 proxy was detected during %1 connectivity test. Ask system administrator for valid credentials "
        "in order to access the network. If credentials are not provided, some of the application's features may "
        "be unavailable.")
        .arg(isSecured ? QStringLiteral("HTTPS") : QStringLiteral("HTTP"));
}

bool ServicePrompts::openWebAddress(const QUrl& url)
{
    if (!Vorn::Utils::isWebAddress(url)) {
        // The warning names only the scheme, so the rest of a refused address, which can carry
        // query data, stays out of the log.
        ZU_LOG_WARNING << "Not a web address, not opened (scheme \"" << url.scheme() << "\")";
        return false;
    }
    // This too is false when the desktop could not open the address, so newVersionFound() answers
    // both kinds of failure with the same box.
    return QDesktopServices::openUrl(url);
}

void ServicePrompts::newVersionFound(bool mandatory, const QUrl& url)
{
    QPointer<ServicePrompts> self(this);
    // Read once, so that all boxes of this run agree and none needs a member after a wait. An
    // empty query counts as not on top; calling it would throw.
    const bool onTop = m_AlwaysOnTop && m_AlwaysOnTop();
    int accepted = 0;
    if (mandatory) {
        accepted = Dialogs::MessageWindow::execQuestion(
            appText(QT_TRANSLATE_NOOP("Application", "New Mandatory Version Available")),
            appText(QT_TRANSLATE_NOOP("Application",
                "New mandatory version available. You have to update in order to continue using the application.")),
            false, onTop, QDialogButtonBox::Yes | QDialogButtonBox::Close, nullptr, QDialogButtonBox::Yes);
        if (!self)
            return;
        // Declining a mandatory version ends the program; declining an optional one, below, just
        // returns and leaves it running.
        if (!accepted) {
            emit quitRequested();
            return;
        }
    } else {
        accepted
            = Dialogs::MessageWindow::execQuestion(appText(QT_TRANSLATE_NOOP("Application", "New Version Available")),
                appText(QT_TRANSLATE_NOOP("Application", "New version available, would you like to upgrade now?")),
                false, onTop, QDialogButtonBox::Yes | QDialogButtonBox::No, nullptr, QDialogButtonBox::Yes);
        if (!self || !accepted)
            return;
    }
    // Both paths meet here once the user has agreed. The box's result is not used: however it is
    // closed, the download address is opened next.
    Dialogs::MessageWindow::execInformation(appText(QT_TRANSLATE_NOOP("Application", "New Version")),
        appText(
            "A new version is available and must be installed to proceed. Select OK to shut down %1 and download the "
            "new version. After the download is complete, please install the new version.")
            .arg(QCoreApplication::applicationName()),
        onTop, QDialogButtonBox::Ok, nullptr, false, false);
    if (!self)
        return;
    if (!openWebAddress(url)) {
        // The box shows plain text: the address cannot format it.
        Dialogs::MessageWindow::execInformation(
            appText(QT_TRANSLATE_NOOP("Application", "Error Downloading New Version")),
            appText(
                QT_TRANSLATE_NOOP("Application", "Failed to launch default web browser with the following address: %1"))
                .arg(url.toString()),
            onTop, QDialogButtonBox::Ok, nullptr, false, false);
        if (!self)
            return;
    }
    // Reached whether or not the browser opened; after a failure the user has been shown the
    // address to open by hand.
    emit quitRequested();
}

void ServicePrompts::onRequestProxyCredentials(bool error, const QString& username, const QString& password,
    bool isSecured, QObject* caller, const QString& callback)
{
    // Two characters are the least a callback can have: the digit that SLOT() puts in front and
    // one character of the name.
    if (!caller || callback.size() < 2) {
        ZU_LOG_WARNING << "Proxy credentials asked for without a receiver";
        return;
    }
    if (error) {
        // invokeMethod() wants the bare method name, without the leading digit and the parameter
        // list. For "1setProxy(QString,QString)" the bracket is at index 9, so mid(1, 8) gives
        // "setProxy"; without a bracket, mid(1, -1) takes everything after the digit.
        const int open = callback.indexOf(QLatin1Char('('));
        const QByteArray method = callback.mid(1, open < 0 ? -1 : open - 1).toLatin1();
        QMetaObject::invokeMethod(
            caller, method.constData(), Qt::QueuedConnection, Q_ARG(QString, QString()), Q_ARG(QString, QString()));
        return;
    }
    auto* dialog
        = new Dialogs::SimpleCredentialsDialog(proxyTitle(isSecured), proxyText(isSecured), username, password, false);
    // The string form of connect() takes the callback whole, digit included, since the caller's
    // type is not known here. A wrong signature shows only at run time, hence the check of the
    // result.
    if (!connect(dialog, SIGNAL(credentialsProvided(QString, QString)), caller, callback.toLatin1().constData()))
        ZU_LOG_ERROR << "Proxy credentials dialog not connected to its caller";
    dialog->show();
}

void ServicePrompts::onShowDisclaimerDialog()
{
    QPointer<ServicePrompts> self(this);
    const Vorn::Configuration::Config* configuration = m_Configuration ? m_Configuration() : nullptr;
    if (!configuration)
        ZU_LOG(2) << "Config is NULL";
    // The mode is copied before the box opens, so it can still be compared after the configuration
    // has gone. Without a configuration it is empty, which gives the box with OK and Cancel and,
    // on refusal, disclaimerRejected().
    const QString mode = configuration ? configuration->text(ConfigId::DisclaimerMode) : QString();
    const QDialogButtonBox::StandardButtons buttons = mode == QLatin1String("disabled")
        ? QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)
        : QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    const int accepted = Dialogs::MessageWindow::execQuestion(
        appText(QT_TRANSLATE_NOOP("Application", "E911 Disclosure")),
        appText(
            "WARNING: Do not use your soft phone to dial 911 except from your registered physical location. Use at a "
            "location other than the registered physical location may route 911 calls to an incorrect 911 dispatch "
            "center, potentially delaying or preventing emergency services. It is recommended that you maintain "
            "alternative access to 911 services."),
        true, m_AlwaysOnTop && m_AlwaysOnTop(), buttons, nullptr, QDialogButtonBox::Ok);
    if (!self)
        return;
    if (accepted) {
        emit disclaimerAccepted();
        return;
    }
    // The configuration may have gone with the session while the box was open: ask again.
    configuration = m_Configuration ? m_Configuration() : nullptr;
    // Strict parsing leaves a malformed address invalid instead of repairing it, so white space
    // around the configured text is trimmed first.
    if (configuration)
        openWebAddress(QUrl(configuration->text(ConfigId::DisclaimerDeclinedAddress).trimmed(), QUrl::StrictMode));
    // A refusal emits one signal: quitRequested() for "exit", disclaimerRejected() for any other
    // mode, an empty one included.
    if (mode == QLatin1String("exit"))
        emit quitRequested();
    else
        emit disclaimerRejected();
}
