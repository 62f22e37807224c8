/*
 * Routes a link in a fixed order: the handler may rewrite it, a "zarn:" address then leaves as a
 * signal, a web address meant for the pane becomes url, and the rest goes to openOnDesktop, which
 * opens it or logs a refusal. The checks run on the rewritten address, so the handler's result
 * decides the route, not the text that was passed in.
 */
#include "Utils/web_services/web_button_ui_helper.h"

#include "libqml/items/webview/web_link_policy.h"
#include "vorn/services/web_button_handler.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace Utils {

namespace {

const QLatin1String ZarnPrefix("zarn:");

const QStringList& locallyAllowedSchemes()
{
    static const QStringList schemes = {QStringLiteral("zarn"), QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

// The scheme: the text before the first ":"; empty when there is none or it is first.
QString schemeOf(const QString& url)
{
    const int colon = url.indexOf(QLatin1Char(':'));
    return colon > 0 ? url.left(colon) : QString();
}

} // namespace

WebButtonUiHelper::WebButtonUiHelper(Vorn::Services::WebButtonHandler* handler, QObject* parent)
    : QObject(parent)
    , m_Handler(handler)
{
}

bool WebButtonUiHelper::isZarn(const QString& url) const
{
    return url.startsWith(ZarnPrefix);
}

bool WebButtonUiHelper::delegatesLocallyAllowed(const QString& url) const
{
    const QString scheme = schemeOf(url);
    return !scheme.isEmpty() && locallyAllowedSchemes().contains(scheme);
}

void WebButtonUiHelper::openLink(const QString& url, bool targetMain)
{
    QString resolved = url;
    // The guarded pointer also turns null when the handler is destroyed; the link is then used as
    // it came.
    if (m_Handler)
        m_Handler->resolveUrl(resolved);
    // The program's own links never leave it, wherever they were meant to open.
    if (isZarn(resolved)) {
        emit zarnLinkClicked(resolved);
        return;
    }
    const QUrl address(resolved);
    if (!targetMain || !WebLinkPolicy::isWeb(address)) {
        openOnDesktop(resolved);
        return;
    }
    // Opening the address already held emits nothing, so the pane is not told to load it again.
    if (resolved == m_Url)
        return;
    // Stored before the signal, so that a slot reading url() gets the new address.
    m_Url = resolved;
    emit urlChanged();
}

void WebButtonUiHelper::openOnDesktop(const QString& url)
{
    const QUrl address(url);
    // QUrl lower-cases the scheme, so "MAILTO:" matches here too.
    if (WebLinkPolicy::isWeb(address) || address.scheme() == QLatin1String("mailto")) {
        QDesktopServices::openUrl(address);
        return;
    }
    ZU_LOG_WARNING << "Refused to open a web link of scheme "
                   << (address.scheme().isEmpty() ? QStringLiteral("(none)") : address.scheme());
}

QString WebButtonUiHelper::getTooltip(int error) const
{
    switch (error) {
    case Vorn::Services::WebButtonHandler::ConfigurationError:
        return tr("Configuration error");
    case Vorn::Services::WebButtonHandler::ContentError:
        return tr("Unable to load content");
    default:
        return tr("Web Link");
    }
}

} // namespace Utils
