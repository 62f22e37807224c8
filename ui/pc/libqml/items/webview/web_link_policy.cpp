/*
 * Sorts a URL into one of four outcomes by its scheme, its host and the way the request arose.
 * forNavigation settles the program's own loads, history moves and page-made requests itself, and
 * hands a link click to forLink as not delegating, so a clicked web address stays in the view. No
 * state is kept: the answer depends on the arguments alone.
 */
#include "libqml/items/webview/web_link_policy.h"

namespace {

const QLatin1String Http("http");
const QLatin1String Https("https");
const QLatin1String Mailto("mailto");
const QLatin1String Zarn("zarn");

} // namespace

WebLinkPolicy::Target WebLinkPolicy::forLink(const QUrl& url, bool delegating)
{
    const QUrl target = withScheme(url);
    if (isProgramLink(target))
        return Target::Program;
    if (isWeb(target))
        return delegating ? Target::Desktop : Target::View;
    if (target.scheme() == Mailto)
        return Target::Desktop;
    return Target::Refused;
}

WebLinkPolicy::Target WebLinkPolicy::forNavigation(const QUrl& url, Origin origin, bool mainFrame)
{
    switch (origin) {
    case Origin::Program:
        return isWeb(url) || isLocal(url) ? Target::View : Target::Refused;
    case Origin::History:
        return Target::View;
    case Origin::LinkClick:
        return forLink(url, false);
    case Origin::Page:
        break;
    }
    // A page may load web content and, in its frames, empty or inline documents; it never starts
    // another program without a click.
    if (isWeb(url))
        return Target::View;
    if (!mainFrame && (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data")))
        return Target::View;
    return Target::Refused;
}

bool WebLinkPolicy::isLocal(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data")
        || scheme == QLatin1String("about");
}

bool WebLinkPolicy::isWeb(const QUrl& url)
{
    return (url.scheme() == Http || url.scheme() == Https) && !url.host().isEmpty();
}

bool WebLinkPolicy::isProgramLink(const QUrl& url)
{
    return url.scheme() == Zarn;
}

QUrl WebLinkPolicy::withScheme(const QUrl& url)
{
    if (!url.scheme().isEmpty() || url.isEmpty())
        return url;
    return QUrl(QLatin1String("http://") + url.toString());
}
