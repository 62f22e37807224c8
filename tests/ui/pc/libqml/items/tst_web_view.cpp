#include "libqml/items/webview/qdeclarative_web_page.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "support/desktop_url_capture.h"
#include "support/leak_check.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/program_graphics_main.h"
#include "support/qml_scene.h"
#include "support/temp_xdg_dirs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Generous: the first page starts the web engine's processes.
constexpr int LoadTimeout = 30000;

const QByteArray Scene = R"(
import QtQuick 2.15
import Kalvos 1.0

Item {
    width: 400
    height: 300
    property var zarnLinks: []

    QtObject {
        id: bridge
        objectName: "bridge"
        property string received
        WebView2.windowObjectName: "qml"
        function ping(text) { received = text; }
    }
    QtObject {
        id: unnamed
        objectName: "unnamed"
        property string received
        function ping(text) { received = text; }
    }
    WebView2 {
        objectName: "web"
        anchors.fill: parent
        javaScriptWindowObjects: [bridge, unnamed]
        onZarnLinkClicked: zarnLinks = zarnLinks.concat([url])
    }
}
)";

// Tells in its title whether the channel's transport, the page's only way to the program's
// objects, reached the document; it is there before the page's first script runs, or never.
const QByteArray ProbePage = "<html><head><title>loading</title></head><body><script>"
                             "document.title = 'qt:' + typeof qt;"
                             "</script></body></html>";

const QStringList CapturedSchemes = {"http", "https", "mailto", "file", "ftp", "javascript", "zarn", "callto"};

QString linkPage(const QString& href, const QString& target)
{
    // A link over the whole view; the title turns "ready" once the page has drawn twice.
    return QStringLiteral("<html><body style='margin:0'><a id='link' href='%1' target='%2' "
                          "style='display:block;width:100%;height:300px'>link</a><script>"
                          "requestAnimationFrame(function() { requestAnimationFrame(function() {"
                          " document.title = 'ready'; }); });</script></body></html>")
        .arg(href, target);
}

} // namespace

class TestWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void idleViewStartsNoEngine();
    void htmlAndUrlProperties();
    void declaredHtmlLoadsOnCompletion();
    void localPageCallsPublishedObject();
    void settingsReachThePage();
    void windowObjectsOnlyForLocalContent_data();
    void windowObjectsOnlyForLocalContent();
    void linkClicks_data();
    void linkClicks();
    void linkNavigatesInViewWhenNotDelegating();
    void newWindowOpensInTheGivenComponent();
    void newWindowFollowsTheLinkPolicy_data();
    void newWindowFollowsTheLinkPolicy();
    void httpErrors_data();
    void httpErrors();
    void sameUrlLoadsAgainOnlyAfterFailure();
    void pushesArgumentsAsData();
    void wheelGoesToTheScene();
    void pressGrab_data();
    void pressGrab();
    void copiesThroughItsActions();
    void takesNoDrops();
    void hiddenWithItsView_data();
    void hiddenWithItsView();
    void pageLaysOutAtThePreferredSize_data();
    void pageLaysOutAtThePreferredSize();
    void statusTextNamesTheLinkUnderTheMouse();

private:
    QDeclarativeWebView2* web() const;
    bool loadHtml(const QString& html);
    bool waitForTitle(const QString& title);

    TempXdgDirs* m_Dirs = nullptr;
    LoopbackHttpServer* m_Server = nullptr;
    std::unique_ptr<DesktopUrlCapture> m_Opener;
    QmlScene* m_Scene = nullptr;
};

void TestWebView::initTestCase()
{
    qRegisterMetaType<QDeclarativeWebView2::Status>();
    m_Dirs = new TempXdgDirs;
    m_Server = new LoopbackHttpServer(this);
    QVERIFY(m_Server->isListening());
    m_Server->route("/ok", 200, "<html><head><title>OK page</title></head><body>fine</body></html>");
    m_Server->route("/missing", 404, "<html><head><title>Not here</title></head><body>404</body></html>");
    m_Server->route("/broken", 500, "<html><head><title>Broken</title></head><body>500</body></html>");
    m_Server->route("/probe", 200, ProbePage);
    m_Opener = std::make_unique<DesktopUrlCapture>(CapturedSchemes);
}

void TestWebView::init()
{
    m_Opener->opened.clear();
    m_Scene = new QmlScene;
    QVERIFY2(m_Scene->loadText(Scene), qPrintable(m_Scene->errors()));
    QVERIFY(web());
}

void TestWebView::cleanup()
{
    delete m_Scene;
    m_Scene = nullptr;
}

void TestWebView::cleanupTestCase()
{
    m_Opener.reset();
    delete m_Dirs;
    ZARN_VERIFY_NO_LEAKS();
}

QDeclarativeWebView2* TestWebView::web() const
{
    return qobject_cast<QDeclarativeWebView2*>(m_Scene->item(QStringLiteral("web")));
}

bool TestWebView::loadHtml(const QString& html)
{
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    web()->setHtml(html);
    return finished.wait(LoadTimeout);
}

bool TestWebView::waitForTitle(const QString& title)
{
    QSignalSpy titles(web(), &QDeclarativeWebView2::titleChanged);
    while (web()->title() != title) {
        if (!titles.wait(LoadTimeout)) {
            qWarning().noquote() << "title is" << web()->title() << "not" << title;
            return false;
        }
    }
    return true;
}

void TestWebView::idleViewStartsNoEngine()
{
    // A scene holding a web view that shows nothing loads no part of the web engine.
    QCOMPARE(web()->engineView(), nullptr);
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libQt5WebEngineCore"));
}

void TestWebView::htmlAndUrlProperties()
{
    QDeclarativeWebView2* view = web();
    QSignalSpy htmlChanged(view, &QDeclarativeWebView2::htmlChanged);
    QSignalSpy started(view, &QDeclarativeWebView2::loadStarted);
    QSignalSpy alerts(view, &QDeclarativeWebView2::alert);
    const QString html = QStringLiteral("<html><head><title>Local</title></head><body>"
                                        "<script>alert('hi there');</script></body></html>");
    QVERIFY(loadHtml(html));
    QCOMPARE(htmlChanged.count(), 1);
    QCOMPARE(started.count(), 1);
    QCOMPARE(view->html(), html);
    QVERIFY(view->url().isEmpty());
    QCOMPARE(view->status(), QDeclarativeWebView2::Null);
    QVERIFY(waitForTitle(QStringLiteral("Local")));
    QVERIFY(alerts.count() == 1 || alerts.wait(LoadTimeout));
    QCOMPARE(alerts.first().first().toString(), QStringLiteral("hi there"));

    QSignalSpy urlChanged(view, &QDeclarativeWebView2::urlChanged);
    QSignalSpy statuses(view, &QDeclarativeWebView2::statusChanged);
    QSignalSpy finished(view, &QDeclarativeWebView2::loadFinished);
    const QUrl url(m_Server->url(QStringLiteral("/ok")));
    view->setUrl(url);
    QCOMPARE(urlChanged.count(), 1);
    QCOMPARE(view->url(), url);
    QVERIFY(finished.wait(LoadTimeout));
    QCOMPARE(view->status(), QDeclarativeWebView2::Ready);
    QCOMPARE(statuses.first().first().value<QDeclarativeWebView2::Status>(), QDeclarativeWebView2::Loading);
    QCOMPARE(view->progress(), 1.0);
    QVERIFY(waitForTitle(QStringLiteral("OK page")));
    QCOMPARE(urlChanged.count(), 1);

    // The program's HTML over the page: the address goes with it, and the same address loads again.
    QVERIFY(loadHtml(QStringLiteral("<html><head><title>Local again</title></head></html>")));
    QVERIFY(view->url().isEmpty());
    QCOMPARE(urlChanged.count(), 2);
    QVERIFY(waitForTitle(QStringLiteral("Local again")));
    view->setUrl(url);
    QCOMPARE(view->url(), url);
    QVERIFY(waitForTitle(QStringLiteral("OK page")));
}

void TestWebView::declaredHtmlLoadsOnCompletion()
{
    QmlScene scene;
    QVERIFY(scene.loadText("import QtQuick 2.15\nimport Kalvos 1.0\n"
                           "WebView2 { width: 100; height: 100; html: '<title>declared</title>' }"));
    auto* view = qobject_cast<QDeclarativeWebView2*>(scene.root());
    QVERIFY(view);
    QVERIFY(view->engineView());
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("declared"), LoadTimeout);
}

void TestWebView::settingsReachThePage()
{
    QmlScene scene;
    QVERIFY(scene.loadText("import QtQuick 2.15\nimport Kalvos 1.0\n"
                           "WebView2 { width: 100; height: 100; settings.javascriptEnabled: false;"
                           " settings.pluginsEnabled: true }"));
    auto* view = qobject_cast<QDeclarativeWebView2*>(scene.root());
    QVERIFY(view);
    QCOMPARE(view->property("settings").value<QObject*>()->property("pluginsEnabled").toBool(), false);
    QSignalSpy titles(view, &QDeclarativeWebView2::titleChanged);
    view->setHtml(QStringLiteral("<html><head><title>static</title></head><body>"
                                 "<script>document.title = 'script ran';</script></body></html>"));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("static"), LoadTimeout);
    // Titles arrive in order: once the next page's has come, the first page's script would have shown.
    view->setHtml(QStringLiteral("<title>next</title>"));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("next"), LoadTimeout);
    for (const QList<QVariant>& title : qAsConst(titles))
        QVERIFY(title.first().toString() != QLatin1String("script ran"));
    QVERIFY(view->engineView()->property("settings").value<QObject*>()->property("pluginsEnabled") == false);
}

void TestWebView::localPageCallsPublishedObject()
{
    // The page finds window.qml once the channel is up, loads the program's own scripts, and sees no
    // other channel object: the object without a windowObjectName stays unpublished.
    QVERIFY(loadHtml(
        QStringLiteral("<html><head><script src='qrc:/web_view_test/probe.js'></script></head><body><script>"
                       "var timer = setInterval(function() {"
                       " if (!window.qml) return;"
                       " clearInterval(timer);"
                       " var published = Object.keys(window).filter(function(key) {"
                       "  return window[key] && window[key].__id__ !== undefined; });"
                       " window.qml.ping('hello ' + (window.probeScriptLoaded === true) + ' ' + published.join(','));"
                       "}, 20);</script></body></html>")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_Scene->property("bridge", "received").toString(), QStringLiteral("hello true qml"), LoadTimeout);
}

void TestWebView::windowObjectsOnlyForLocalContent_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("remote url set by the program") << "url";
    QTest::newRow("program's page navigating to a remote one") << "navigate";
    QTest::newRow("remote frame in the program's page") << "frame";
}

void TestWebView::windowObjectsOnlyForLocalContent()
{
    QFETCH(QString, how);
    const QString remote = m_Server->url(QStringLiteral("/probe"));
    const int remoteHits = m_Server->hits("/probe");
    // The program's own page has the channel.
    QVERIFY(loadHtml(QString::fromLatin1(ProbePage)));
    QVERIFY(waitForTitle(QStringLiteral("qt:object")));

    LogCapture log;
    if (how == QLatin1String("frame")) {
        QVERIFY(loadHtml(QStringLiteral("<html><head><title>with frame</title></head><body>"
                                        "<iframe src='%1'></iframe></body></html>")
                             .arg(remote)));
        const QString refusal = QStringLiteral("Refused a navigation to a URL of scheme http");
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Zu::Core::Logging::Warning, refusal), 1, LoadTimeout);
        QVERIFY(waitForTitle(QStringLiteral("with frame")));
        // The frame's request never left the program.
        QCOMPARE(m_Server->hits("/probe"), remoteHits);
        return;
    }
    if (how == QLatin1String("url"))
        web()->setUrl(QUrl(remote));
    else
        web()->setHtml(QStringLiteral("<html><body><script>location.href = '%1';</script></body></html>").arg(remote));
    QVERIFY(waitForTitle(QStringLiteral("qt:undefined")));
    QCOMPARE(m_Server->hits("/probe"), remoteHits + 1);
}

void TestWebView::linkClicks_data()
{
    QTest::addColumn<bool>("dontDelegate");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("desktop"); // what the desktop opens, if anything
    QTest::addColumn<QString>("program"); // the room-join link the program gets, if any
    QTest::addColumn<bool>("refused"); // logged as refused

    QTest::newRow("http") << false << "http://example.com/a"
                          << ""
                          << "http://example.com/a"
                          << "" << false;
    QTest::newRow("https") << false << "https://example.com/b?c=d"
                           << ""
                           << "https://example.com/b?c=d"
                           << "" << false;
    QTest::newRow("mailto") << false << "mailto:someone@example.com"
                            << ""
                            << "mailto:someone@example.com"
                            << "" << false;
    QTest::newRow("zarn") << false << "zarn:Y2FsbD0iMTIzIg=="
                          << ""
                          << ""
                          << "zarn:Y2FsbD0iMTIzIg==" << false;
    QTest::newRow("file") << false << "file:///etc/passwd"
                          << ""
                          << ""
                          << "" << true;
    QTest::newRow("ftp") << false << "ftp://example.com/f"
                         << ""
                         << ""
                         << "" << true;
    QTest::newRow("other program's scheme") << false << "callto:123"
                                            << ""
                                            << ""
                                            << "" << true;
    QTest::newRow("javascript") << false << "javascript:void(0)"
                                << ""
                                << ""
                                << "" << false;
    QTest::newRow("new window, https") << false << "https://example.com/n"
                                       << "_blank"
                                       << "https://example.com/n"
                                       << "" << false;
    QTest::newRow("new window, file") << false << "file:///etc/hosts"
                                      << "_blank"
                                      << ""
                                      << "" << true;
    QTest::newRow("not delegating, mailto") << true << "mailto:x@example.com"
                                            << ""
                                            << "mailto:x@example.com"
                                            << "" << false;
    QTest::newRow("not delegating, zarn") << true << "zarn:YWJj"
                                          << ""
                                          << ""
                                          << "zarn:YWJj" << false;
    QTest::newRow("not delegating, file") << true << "file:///etc/passwd"
                                          << ""
                                          << ""
                                          << "" << true;
}

void TestWebView::linkClicks()
{
    QFETCH(bool, dontDelegate);
    QFETCH(QString, href);
    QFETCH(QString, target);
    QFETCH(QString, desktop);
    QFETCH(QString, program);
    QFETCH(bool, refused);

    web()->setDontDelegate(dontDelegate);
    QVERIFY(loadHtml(linkPage(href, target)));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    LogCapture log;
    m_Scene->click(QStringLiteral("web"));

    if (!desktop.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_Opener->opened.size(), 1, LoadTimeout);
    if (!program.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_Scene->property(QString(), "zarnLinks").toStringList().size(), 1, LoadTimeout);
    if (refused) {
        QTRY_VERIFY_WITH_TIMEOUT(!log.messages(Zu::Core::Logging::Warning).isEmpty(), LoadTimeout);
        QVERIFY2(log.messages(Zu::Core::Logging::Warning).first().startsWith(QLatin1String("Refused")),
            qPrintable(log.messages().join(QLatin1Char('\n'))));
    }
    // Whatever happened has happened once the page answers a script after the click.
    QSignalSpy answered(web(), &QDeclarativeWebView2::titleChanged);
    web()->evaluateJavaScript(QStringLiteral("document.title = 'after click';"));
    QVERIFY(answered.wait(LoadTimeout));

    QCOMPARE(m_Opener->opened, desktop.isEmpty() ? QList<QUrl>() : QList<QUrl> {QUrl(desktop)});
    QCOMPARE(m_Scene->property(QString(), "zarnLinks").toStringList(),
        program.isEmpty() ? QStringList() : QStringList {program});
    // The view stays on its page.
    QVERIFY(web()->url().isEmpty());
}

void TestWebView::linkNavigatesInViewWhenNotDelegating()
{
    const QUrl target(m_Server->url(QStringLiteral("/ok")));
    web()->setDontDelegate(true);
    QVERIFY(web()->dontDelegate());
    QVERIFY(loadHtml(linkPage(target.toString(), QString())));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    QSignalSpy urlChanged(web(), &QDeclarativeWebView2::urlChanged);
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    m_Scene->click(QStringLiteral("web"));
    QVERIFY(finished.wait(LoadTimeout));
    QVERIFY(waitForTitle(QStringLiteral("OK page")));
    QCOMPARE(web()->url(), target);
    QCOMPARE(urlChanged.count(), 1);
    QCOMPARE(web()->status(), QDeclarativeWebView2::Ready);
    QVERIFY(m_Opener->opened.isEmpty());
}

void TestWebView::newWindowOpensInTheGivenComponent()
{
    QmlScene scene;
    QVERIFY(scene.loadText("import QtQuick 2.15\nimport Kalvos 1.0\n"
                           "Item {\n"
                           "  width: 400; height: 300\n"
                           "  Item { id: windows; objectName: 'windows' }\n"
                           "  Component { id: popup; Item { WebView2 { objectName: 'popup'; dontDelegate: true } } }\n"
                           "  WebView2 { objectName: 'web'; anchors.fill: parent; dontDelegate: true;\n"
                           "    newWindowComponent: popup; newWindowParent: windows }\n"
                           "}\n"));
    auto* view = qobject_cast<QDeclarativeWebView2*>(scene.item(QStringLiteral("web")));
    QVERIFY(view);
    QSignalSpy finished(view, &QDeclarativeWebView2::loadFinished);
    const QUrl target(m_Server->url(QStringLiteral("/ok")));
    view->setHtml(linkPage(target.toString(), QStringLiteral("_blank")));
    QVERIFY(finished.wait(LoadTimeout));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("ready"), LoadTimeout);
    scene.click(QStringLiteral("web"));
    QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("popup")), LoadTimeout);
    auto* popup = qobject_cast<QDeclarativeWebView2*>(scene.item(QStringLiteral("popup")));
    QVERIFY(popup);
    QCOMPARE(popup->url(), target);
    QVERIFY(scene.item(QStringLiteral("windows"))->isAncestorOf(popup));
    QTRY_COMPARE_WITH_TIMEOUT(popup->title(), QStringLiteral("OK page"), LoadTimeout);
    QVERIFY(m_Opener->opened.isEmpty());
    // The window is the page's: nothing it shows counts as the program's own, so no local document
    // in it ever gets the program's objects.
    QVERIFY(popup->page()->openedByPage());
    QVERIFY(!view->page()->openedByPage());
    QVERIFY(popup->page()->acceptNavigation(
        QUrl(QStringLiteral("qrc:/web_view_test/probe.html")), QDeclarativeWebPage::BackForwardNavigation, true));
    QVERIFY(!popup->page()->channelPublished());
    QVERIFY(!popup->page()->acceptNavigation(
        QUrl(QStringLiteral("qrc:/web_view_test/probe.html")), QDeclarativeWebPage::TypedNavigation, true));
    QVERIFY(!popup->page()->channelPublished());
}

void TestWebView::newWindowFollowsTheLinkPolicy_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("desktop"); // what the desktop opens, if anything
    QTest::addColumn<QString>("program"); // the room-join link the program gets, if any

    QTest::newRow("file") << "file:///etc/hosts"
                          << ""
                          << "";
    QTest::newRow("data") << "data:text/html,<title>chosen</title>"
                          << ""
                          << "";
    QTest::newRow("mailto") << "mailto:x@example.com"
                            << "mailto:x@example.com"
                            << "";
    QTest::newRow("zarn") << "zarn:YWJj"
                          << ""
                          << "zarn:YWJj";
}

void TestWebView::newWindowFollowsTheLinkPolicy()
{
    QFETCH(QString, href);
    QFETCH(QString, desktop);
    QFETCH(QString, program);

    // A view that would open pages' windows in a view of its own, with the program's objects in it.
    QmlScene scene;
    QVERIFY(scene.loadText("import QtQuick 2.15\nimport Kalvos 1.0\n"
                           "Item {\n"
                           "  width: 400; height: 300\n"
                           "  property var zarnLinks: []\n"
                           "  QtObject { id: bridge; WebView2.windowObjectName: 'qml' }\n"
                           "  Item { id: windows; objectName: 'windows' }\n"
                           "  Component { id: popup; Item { WebView2 { objectName: 'popup'; dontDelegate: true;\n"
                           "    javaScriptWindowObjects: [bridge] } } }\n"
                           "  WebView2 { objectName: 'web'; anchors.fill: parent; dontDelegate: true;\n"
                           "    newWindowComponent: popup; newWindowParent: windows;\n"
                           "    onZarnLinkClicked: zarnLinks = zarnLinks.concat([url]) }\n"
                           "}\n"));
    auto* view = qobject_cast<QDeclarativeWebView2*>(scene.item(QStringLiteral("web")));
    QVERIFY(view);

    // The engine's request, as a page's script or a link with a target makes it.
    LogCapture log;
    view->page()->onNewViewRequested(QUrl(href));

    QCOMPARE(scene.item(QStringLiteral("popup")), nullptr);
    QCOMPARE(m_Opener->opened, desktop.isEmpty() ? QList<QUrl>() : QList<QUrl> {QUrl(desktop)});
    QCOMPARE(scene.property(QString(), "zarnLinks").toStringList(),
        program.isEmpty() ? QStringList() : QStringList {program});
    if (desktop.isEmpty() && program.isEmpty())
        QCOMPARE(log.count(Zu::Core::Logging::Warning,
                     QStringLiteral("Refused to open a link of scheme ") + QUrl(href).scheme()),
            1);
}

void TestWebView::httpErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QDeclarativeWebView2::Status>("status");
    QTest::newRow("200") << "/ok" << false << QDeclarativeWebView2::Ready;
    QTest::newRow("404") << "/missing" << true << QDeclarativeWebView2::Ready;
    QTest::newRow("500") << "/broken" << true << QDeclarativeWebView2::Ready;
    QTest::newRow("no server") << "closed" << true << QDeclarativeWebView2::Error;
}

void TestWebView::httpErrors()
{
    QFETCH(QString, path);
    QFETCH(bool, failed);
    QFETCH(QDeclarativeWebView2::Status, status);

    QUrl url(m_Server->url(path));
    if (path == QLatin1String("closed")) {
        // A port that was just free: nothing listens there.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    }
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    QSignalSpy failures(web(), &QDeclarativeWebView2::loadFailed);
    web()->setUrl(url);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failures.count(), 1, LoadTimeout);
    QCOMPARE(failures.count(), failed ? 1 : 0);
    QCOMPARE(web()->status(), status);
}

void TestWebView::sameUrlLoadsAgainOnlyAfterFailure()
{
    const QUrl missing(m_Server->url(QStringLiteral("/missing")));
    QSignalSpy failures(web(), &QDeclarativeWebView2::loadFailed);
    web()->setUrl(missing);
    QVERIFY(failures.wait(LoadTimeout));
    const int hits = m_Server->hits("/missing");
    web()->setUrl(missing);
    QVERIFY(failures.wait(LoadTimeout));
    QCOMPARE(m_Server->hits("/missing"), hits + 1);

    const QUrl ok(m_Server->url(QStringLiteral("/ok")));
    const int okHits = m_Server->hits("/ok");
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    web()->setUrl(ok);
    QVERIFY(finished.wait(LoadTimeout));
    QCOMPARE(m_Server->hits("/ok"), okHits + 1);
    QSignalSpy started(web(), &QDeclarativeWebView2::loadStarted);
    web()->setUrl(ok);
    // refresh() loads once more, also after success; the assignment before it loaded nothing.
    web()->refresh();
    QVERIFY(finished.wait(LoadTimeout));
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_Server->hits("/ok"), okHits + 2);
}

void TestWebView::pushesArgumentsAsData()
{
    QVERIFY(loadHtml(QStringLiteral("<html><body><script>"
                                    "function show(text, count) { document.title = count + ':' + text; }"
                                    "</script></body></html>")));
    const QString hostile = QStringLiteral("'); document.title = 'injected'; ('\\\"</script>");
    QVERIFY(web()->invokeJavaScript(QStringLiteral("show"), {hostile, 2}));
    QVERIFY(waitForTitle(QStringLiteral("2:") + hostile));
    QVERIFY(!web()->invokeJavaScript(QStringLiteral("show(1);alert"), {}));
}

void TestWebView::wheelGoesToTheScene()
{
    QVERIFY(loadHtml(QStringLiteral("<html><body style='margin:0'><div style='height:5000px'>tall</div>"
                                    "</body></html>")));
    QSignalSpy wheels(web(), &QDeclarativeWebView2::wheel);
    const QPoint at = m_Scene->viewPos(web());
    QWheelEvent event(at, m_Scene->view()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_Scene->view(), &event);
    QCOMPARE(wheels.count(), 1);
    QCOMPARE(wheels.first().at(0).toInt(), 120);
    QCOMPARE(wheels.first().at(1).toInt(), int(Qt::Vertical));
    // The page itself did not move, also a few frames later.
    web()->evaluateJavaScript(QStringLiteral("requestAnimationFrame(function() { requestAnimationFrame(function() {"
                                             " document.title = 'at ' + window.scrollY; }); });"));
    QVERIFY(waitForTitle(QStringLiteral("at 0")));
}

void TestWebView::pressGrab_data()
{
    QTest::addColumn<int>("grabTime");
    QTest::addColumn<bool>("moveAway");
    QTest::addColumn<bool>("keptAtOnce");
    QTest::addColumn<bool>("keptLater");
    QTest::newRow("no delay") << 0 << false << true << true;
    QTest::newRow("held still") << 400 << false << false << true;
    QTest::newRow("dragged") << 400 << true << false << false;
}

void TestWebView::pressGrab()
{
    QFETCH(int, grabTime);
    QFETCH(bool, moveAway);
    QFETCH(bool, keptAtOnce);
    QFETCH(bool, keptLater);

    web()->setPressGrabTime(grabTime);
    QVERIFY(loadHtml(linkPage(QStringLiteral("#"), QString()).replace(QLatin1String("<a "), QLatin1String("<p "))));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    QSignalSpy pressed(web(), &QDeclarativeWebView2::mousePressed);
    QSignalSpy released(web(), &QDeclarativeWebView2::mouseReleased);
    m_Scene->press(QStringLiteral("web"));
    QCOMPARE(pressed.count(), 1);
    QQuickItem* grabber = m_Scene->view()->quickWindow()->mouseGrabberItem();
    QVERIFY(grabber && web()->isAncestorOf(grabber));
    QCOMPARE(grabber->keepMouseGrab(), keptAtOnce);
    if (moveAway) {
        const QPoint start = m_Scene->viewPos(web());
        m_Scene->moveMouseTo(start + QPoint(0, 40), Qt::LeftButton);
        // Past the delay the grab is still not kept.
        QTest::qWait(2 * grabTime);
    }
    QTRY_COMPARE_WITH_TIMEOUT(grabber->keepMouseGrab(), keptLater, 5000);
    m_Scene->release(QStringLiteral("web"));
    QCOMPARE(released.count(), 1);
    QCOMPARE(grabber->keepMouseGrab(), false);
}

void TestWebView::copiesThroughItsActions()
{
    // The page tells what its copy event would put on the clipboard.
    QVERIFY(loadHtml(QStringLiteral("<html><head><title>text</title></head><body>copy me<script>"
                                    "document.addEventListener('copy', function() {"
                                    " document.title = 'copied ' + window.getSelection().toString(); });"
                                    "</script></body></html>")));
    QVERIFY(waitForTitle(QStringLiteral("text")));
    // As after the right click that opens the page's menu, the page has the focus.
    m_Scene->click(QStringLiteral("web"));
    web()->selectAllAction()->trigger();
    web()->copyAction()->trigger();
    QVERIFY(waitForTitle(QStringLiteral("copied copy me")));
}

void TestWebView::takesNoDrops()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("dropped.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>dropped</title></head><body>" + ProbePage + "</body></html>");
    file.close();
    QVERIFY(
        loadHtml(QStringLiteral("<html><head><title>target</title></head><body style='height:300px'></body></html>")));
    QVERIFY(waitForTitle(QStringLiteral("target")));

    QSignalSpy started(web(), &QDeclarativeWebView2::loadStarted);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});
    const QPoint at = m_Scene->viewPos(web());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &drop);
    QVERIFY(!drop.isAccepted() || drop.dropAction() == Qt::IgnoreAction);
    // A load the drop started would come before the page answers the next script.
    QSignalSpy answered(web(), &QDeclarativeWebView2::titleChanged);
    web()->evaluateJavaScript(QStringLiteral("document.title = 'after drop';"));
    QVERIFY(answered.wait(LoadTimeout));
    QCOMPARE(started.count(), 0);
    QVERIFY(web()->url().isEmpty());
}

void TestWebView::hiddenWithItsView_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window hidden") << "window";
    QTest::newRow("pane hidden in a shown window") << "pane";
    QTest::newRow("rendering switched off") << "rendering";
}

// A page nobody can see is hidden to the engine, which then draws nothing and stops asking for
// frames (a chat page of a window that is not shown kept the engine's compositor at 60 frames a
// second); shown again, the page is visible again.
void TestWebView::hiddenWithItsView()
{
    QFETCH(QString, how);
    QVERIFY(loadHtml(QStringLiteral("<html><body><script>"
                                    "function tell() { document.title = document.visibilityState; }"
                                    "document.addEventListener('visibilitychange', tell); tell();"
                                    "</script></body></html>")));
    QVERIFY(waitForTitle(QStringLiteral("visible")));
    const auto show = [&](bool shown) {
        if (how == QLatin1String("rendering"))
            QVERIFY(m_Scene->setProperty(QStringLiteral("web"), "renderingEnabled", shown));
        else if (how == QLatin1String("window"))
            m_Scene->window()->setVisible(shown);
        else
            m_Scene->view()->setVisible(shown);
    };
    QSignalSpy rendering(web(), &QDeclarativeWebView2::renderingEnabledChanged);
    show(false);
    QVERIFY(waitForTitle(QStringLiteral("hidden")));
    show(true);
    QVERIFY(waitForTitle(QStringLiteral("visible")));
    QCOMPARE(rendering.count(), how == QLatin1String("rendering") ? 2 : 0);
}

void TestWebView::pageLaysOutAtThePreferredSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("laidOut"); // the page's width and height

    // The item is 400 x 300.
    QTest::newRow("none: the item's") << 0 << 0 << "400x300";
    QTest::newRow("wider") << 520 << 0 << "520x300";
    QTest::newRow("lower") << 0 << 120 << "400x120";
    QTest::newRow("both") << 250 << 180 << "250x180";
    QTest::newRow("negative: the item's") << -5 << -1 << "400x300";
}

void TestWebView::pageLaysOutAtThePreferredSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, laidOut);
    QVERIFY(loadHtml(QStringLiteral("<html><body><script>"
                                    "function tell() { document.title = innerWidth + 'x' + innerHeight; }"
                                    "addEventListener('resize', tell); tell();</script></body></html>")));
    QVERIFY(waitForTitle(QStringLiteral("400x300")));
    QSignalSpy widths(web(), &QDeclarativeWebView2::preferredWidthChanged);
    QSignalSpy heights(web(), &QDeclarativeWebView2::preferredHeightChanged);
    QVERIFY(m_Scene->setProperty(QStringLiteral("web"), "preferredWidth", width));
    QVERIFY(m_Scene->setProperty(QStringLiteral("web"), "preferredHeight", height));
    QCOMPARE(widths.count(), width != 0 ? 1 : 0);
    QCOMPARE(heights.count(), height != 0 ? 1 : 0);
    QCOMPARE(web()->preferredWidth(), width);
    QVERIFY(waitForTitle(laidOut));
}

void TestWebView::statusTextNamesTheLinkUnderTheMouse()
{
    const QString href = QStringLiteral("http://example.com/<b>hover</b>");
    QVERIFY(loadHtml(linkPage(href, QString())));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    QCOMPARE(web()->statusText(), QString());
    QSignalSpy changed(web(), &QDeclarativeWebView2::statusTextChanged);
    m_Scene->hover(QStringLiteral("web"));
    QTRY_COMPARE_WITH_TIMEOUT(web()->statusText(), QUrl(href).toString(), LoadTimeout);
    QCOMPARE(changed.count(), 1);
    // Another page under the mouse has no link there.
    QVERIFY(loadHtml(QStringLiteral("<html><body>plain</body></html>")));
    m_Scene->hover(QStringLiteral("web"), QPointF(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(web()->statusText(), QString(), LoadTimeout);
}

int main(int argc, char** argv)
{
    return runWithProgramGraphics<TestWebView>(argc, argv);
}

#include "tst_web_view.moc"
