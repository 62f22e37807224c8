#include "libqml/items/webview/qdeclarative_web_page.h"

#include "libqml/items/webview/web_link_policy.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QFile>

namespace {

WebLinkPolicy::Origin originOf(int navigationType)
{
    switch (navigationType) {
    case QDeclarativeWebPage::TypedNavigation:
        return WebLinkPolicy::Origin::Program;
    case QDeclarativeWebPage::LinkClickedNavigation:
        return WebLinkPolicy::Origin::LinkClick;
    case QDeclarativeWebPage::BackForwardNavigation:
    case QDeclarativeWebPage::ReloadNavigation:
        return WebLinkPolicy::Origin::History;
    default:
        return WebLinkPolicy::Origin::Page;
    }
}

// Only the scheme: the rest of a URL may carry addresses or tokens.
QString schemeOf(const QUrl& url)
{
    return url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme();
}

} // namespace

QDeclarativeWebPage::QDeclarativeWebPage(QObject* parent)
    : QObject(parent)
{
}

QString QDeclarativeWebPage::channelScript() const
{
    static const QString script = [] {
        QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!client.open(QIODevice::ReadOnly)) {
            ZU_LOG_ERROR << "The web channel's client script is missing";
            return QString();
        }
        return QString::fromUtf8(client.readAll())
            + QStringLiteral("\n(function() {"
                             " if (typeof qt === 'undefined' || !qt.webChannelTransport) return;"
                             " new QWebChannel(qt.webChannelTransport, function(channel) {"
                             " for (var name in channel.objects) window[name] = channel.objects[name];"
                             " });"
                             "})();\n");
    }();
    return script;
}

bool QDeclarativeWebPage::openLink(const QUrl& url)
{
    switch (WebLinkPolicy::forLink(url, true)) {
    case WebLinkPolicy::Target::Desktop:
        return QDesktopServices::openUrl(WebLinkPolicy::withScheme(url));
    case WebLinkPolicy::Target::Program:
        emit zarnLinkClicked(url.toString());
        return true;
    case WebLinkPolicy::Target::View:
    case WebLinkPolicy::Target::Refused:
        break;
    }
    ZU_LOG_WARNING << "Refused to open a link of scheme " << schemeOf(url);
    return false;
}

bool QDeclarativeWebPage::acceptNavigation(const QUrl& url, int navigationType, bool mainFrame)
{
    WebLinkPolicy::Origin origin = originOf(navigationType);
    if (m_OpenedByPage && origin == WebLinkPolicy::Origin::Program)
        origin = WebLinkPolicy::Origin::LinkClick;
    WebLinkPolicy::Target target = origin == WebLinkPolicy::Origin::LinkClick
        ? WebLinkPolicy::forLink(url, m_DelegatesLinks)
        : WebLinkPolicy::forNavigation(url, origin, mainFrame);
    // A frame of the program's own page would share its window objects: it holds local content only.
    if (!mainFrame && m_ChannelPublished && target == WebLinkPolicy::Target::View && !WebLinkPolicy::isLocal(url))
        target = WebLinkPolicy::Target::Refused;

    switch (target) {
    case WebLinkPolicy::Target::View:
        if (mainFrame) {
            const bool local = WebLinkPolicy::isLocal(url);
            setChannelPublished(local && !m_OpenedByPage
                && (origin == WebLinkPolicy::Origin::Program || origin == WebLinkPolicy::Origin::History));
        }
        return true;
    case WebLinkPolicy::Target::Desktop:
    case WebLinkPolicy::Target::Program:
        openLink(url);
        return false;
    case WebLinkPolicy::Target::Refused:
        break;
    }
    ZU_LOG_WARNING << "Refused a navigation to a URL of scheme " << schemeOf(url);
    return false;
}

void QDeclarativeWebPage::onNewViewRequested(const QUrl& url)
{
    // A page asking for a window is a page choosing a URL, as with a click: only a web address may
    // open in a view of the program, and never as the program's own content.
    if (WebLinkPolicy::forLink(url, m_DelegatesLinks) == WebLinkPolicy::Target::View)
        emit newWindowRequested(url);
    else
        openLink(url);
}

void QDeclarativeWebPage::onUrlCommitted(const QUrl& url)
{
    // Should a remote document ever replace the program's own, it loses the objects at once.
    if (m_ChannelPublished && !url.isEmpty() && !WebLinkPolicy::isLocal(url)) {
        ZU_LOG_WARNING << "Withdrew the window objects from a document of scheme " << schemeOf(url);
        setChannelPublished(false);
    }
}

void QDeclarativeWebPage::onLoadingChanged(int status, int errorCode)
{
    switch (status) {
    case LoadStartedStatus:
        emit loadStarted();
        break;
    case LoadSucceededStatus:
        emit loadFinished(true, 0);
        break;
    case LoadFailedStatus:
        // A positive code is the server's HTTP status: its answer shows, yet the load failed.
        emit loadFinished(errorCode > 0, qMax(errorCode, 0));
        break;
    default:
        // Stopped: a newer load took its place, or the program stopped it.
        break;
    }
}

void QDeclarativeWebPage::onLoadProgress(int percent)
{
    emit loadProgress(percent);
}

void QDeclarativeWebPage::onWheel(int delta, int orientation)
{
    emit wheel(delta, orientation);
}

void QDeclarativeWebPage::onAlert(const QString& message)
{
    emit alert(message);
}

void QDeclarativeWebPage::onContextMenu(bool canCopy, bool canSelectAll)
{
    emit contextMenuRequested(canCopy, canSelectAll);
}

void QDeclarativeWebPage::setChannelPublished(bool published)
{
    if (published == m_ChannelPublished)
        return;
    m_ChannelPublished = published;
    emit channelPublishedChanged();
}
