#pragma once

#include <QUrl>

// Where a URL that a web page asks for may go. Pages show remote content and other people's
// messages, so only the desktop's web and mail handlers and the program's own room-join links are
// reachable from them; every other scheme (file, ftp, custom handlers) is refused.
class WebLinkPolicy
{
public:
    enum class Target { Desktop, Program, View, Refused };

    // How a page's request to leave the document was made.
    enum class Origin {
        Program, // the program set the URL or the HTML
        LinkClick, // a click on a link, in the page or asking for a new window
        Page, // a script, a form, a redirect
        History // back, forward or reload of a document already accepted
    };

    // A link click: the desktop's web or mail program, the program's room-join handler, or, when the
    // view navigates by itself (not delegating), the view for web addresses.
    static Target forLink(const QUrl& url, bool delegating);
    // Any other navigation of the main frame or a sub-frame.
    static Target forNavigation(const QUrl& url, Origin origin, bool mainFrame);

    // Content the program itself loads; only such a document sees the program's window objects.
    static bool isLocal(const QUrl& url);
    static bool isWeb(const QUrl& url);
    static bool isProgramLink(const QUrl& url);
    // A link typed without a scheme ("www.example.com") is a web address.
    static QUrl withScheme(const QUrl& url);

private:
    WebLinkPolicy() = delete;
};
