/*
 * Runs the static functions of WebLinkPolicy over tables of URLs and compares the target each one
 * gives; no window or web engine takes part. Clicked links are judged by their URL and by whether
 * the view hands links on, navigations by URL, by who started them and by whether they concern the
 * main frame. The two tables answer differently for the same URL: mailto and zarn lead out of the
 * view as links, but are refused when a page's script navigates to them.
 */
#include "libqml/items/webview/web_link_policy.h"

#include <QtTest>

using Target = WebLinkPolicy::Target;
using Origin = WebLinkPolicy::Origin;
// QtTest keeps data columns in QVariant, which needs both enums declared as metatypes, at global
// scope and ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(WebLinkPolicy::Target)
Q_DECLARE_METATYPE(WebLinkPolicy::Origin)

// Where the URLs a page asks for may go; the web view's own test clicks real links.
class TestWebLinkPolicy : public QObject
{
    Q_OBJECT

private slots:
    // The flag decides between desktop and view for web addresses; a mailto link goes to the
    // desktop even from a view that keeps its links, and a file is refused with either value.
    void links_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("delegating");
        QTest::addColumn<Target>("target");
        QTest::newRow("http") << "http://example.com/" << true << Target::Desktop;
        QTest::newRow("https, in the view") << "https://example.com/" << false << Target::View;
        QTest::newRow("mailto, in the view") << "mailto:a@example.com" << false << Target::Desktop;
        QTest::newRow("no scheme") << "www.example.com" << true << Target::Desktop;
        QTest::newRow("zarn") << "zarn:YWJj" << true << Target::Program;
        // QUrl lower-cases the scheme as it parses, so capitals make no difference.
        QTest::newRow("scheme in capitals") << "ZARN:YWJj" << true << Target::Program;
        // Parses as scheme http with an empty host and a path, so looking at the scheme alone
        // would not be enough.
        QTest::newRow("http without host") << "http:/etc/passwd" << true << Target::Refused;
        QTest::newRow("file") << "file:///etc/passwd" << true << Target::Refused;
        QTest::newRow("file, in the view") << "file:///etc/passwd" << false << Target::Refused;
        QTest::newRow("qrc") << "qrc:/windows/x.qml" << false << Target::Refused;
        QTest::newRow("data") << "data:text/html,x" << false << Target::Refused;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << Target::Refused;
        QTest::newRow("ftp") << "ftp://example.com/" << true << Target::Refused;
        QTest::newRow("smb") << "smb://host/share" << true << Target::Refused;
    }

    void links()
    {
        QFETCH(QString, url);
        QFETCH(bool, delegating);
        QFETCH(Target, target);
        QCOMPARE(WebLinkPolicy::forLink(QUrl(url), delegating), target);
    }

    void schemelessLinkBecomesWebAddress()
    {
        // Without a scheme QUrl takes the whole text as a path, host name included. Equality with
        // the parsed full address shows that the host ends up as a host.
        QCOMPARE(WebLinkPolicy::withScheme(QUrl(QStringLiteral("www.example.com/a"))),
            QUrl(QStringLiteral("http://www.example.com/a")));
        // A URL that has a scheme comes back unchanged.
        QCOMPARE(WebLinkPolicy::withScheme(QUrl(QStringLiteral("mailto:a@b.c"))), QUrl(QStringLiteral("mailto:a@b.c")));
    }

    // The origin matters as much as the URL: qrc:/page.html opens for the program and from the
    // history, but not for a page's script. A page may move the main frame to a web address, while
    // file, qrc and data are refused to it.
    void navigations_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<Target>("target");
        QTest::newRow("program's qrc page") << "qrc:/page.html" << Origin::Program << true << Target::View;
        QTest::newRow("program's html") << "data:text/html,x" << Origin::Program << true << Target::View;
        QTest::newRow("program's web page") << "https://example.com/" << Origin::Program << true << Target::View;
        QTest::newRow("program, ftp") << "ftp://example.com/" << Origin::Program << true << Target::Refused;
        QTest::newRow("script to web") << "https://example.com/" << Origin::Page << true << Target::View;
        QTest::newRow("script to mailto") << "mailto:a@example.com" << Origin::Page << true << Target::Refused;
        QTest::newRow("script to zarn") << "zarn:YWJj" << Origin::Page << true << Target::Refused;
        QTest::newRow("script to file") << "file:///etc/passwd" << Origin::Page << true << Target::Refused;
        QTest::newRow("script to qrc") << "qrc:/page.html" << Origin::Page << true << Target::Refused;
        QTest::newRow("script to data") << "data:text/html,x" << Origin::Page << true << Target::Refused;
        // An empty frame has about:blank as its address and loads nothing from outside, so it is
        // let through.
        QTest::newRow("empty frame") << "about:blank" << Origin::Page << false << Target::View;
        QTest::newRow("frame, file") << "file:///etc/passwd" << Origin::Page << false << Target::Refused;
        QTest::newRow("history") << "qrc:/page.html" << Origin::History << true << Target::View;
    }

    void navigations()
    {
        QFETCH(QString, url);
        QFETCH(Origin, origin);
        QFETCH(bool, mainFrame);
        QFETCH(Target, target);
        QCOMPARE(WebLinkPolicy::forNavigation(QUrl(url), origin, mainFrame), target);
    }
};

// A QCoreApplication is enough for QUrl and plain functions, so this runs without a display.
QTEST_GUILESS_MAIN(TestWebLinkPolicy)
#include "tst_web_link_policy.moc"
