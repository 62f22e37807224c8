// What links and new windows of the web view item do: the desktop opens what it may, the program gets
// its own links, everything else is refused and logged; a view that does not delegate navigates
// itself; a page's new window opens in the given component or follows the same policy; the status
// text names the link under the mouse. The view's other cases are tst_web_view.
#include "libqml/items/webview/qdeclarative_web_page.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "support/leak_check.h"
#include "support/log_capture.h"
#include "support/program_graphics_main.h"
#include "web_view_fixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace WebViewTest;

// Clicks, hovers and simulated engine requests are run against a live web view, and the outcome is
// read from three places: the captured desktop opener, the zarnLinks list on the scene's root
// item, and the captured log. The server and the opener last for the whole run, while every case
// starts from a new scene and an emptied opener record. Data-driven cases state the expected
// outcome per row, where an empty column means that the channel must stay silent. Since a missing
// reaction can't be waited for, linkClicks first makes the page answer a script and only then
// compares the records.
class TestWebViewLinks : public WebViewFixture
{
    Q_OBJECT

private slots:
    // The fixture has no slots of its own, so these thin slots are what makes Qt Test call its
    // helpers at the right moments.
    void initTestCase() { setUp(); }
    void init() { openScene(); }
    void cleanup() { closeScene(); }
    void cleanupTestCase()
    {
        // The opener and the directories have to be released before the leak check runs, or it
        // would meet objects the fixture still holds. The scene is already gone by then, through
        // the last cleanup().
        tearDown();
        ZARN_VERIFY_NO_LEAKS();
    }

    void linkClicks_data();
    void linkClicks();
    void linkNavigatesInViewWhenNotDelegating();
    void newWindowOpensInTheGivenComponent();
    void newWindowFollowsTheLinkPolicy_data();
    void newWindowFollowsTheLinkPolicy();
    void statusTextNamesTheLinkUnderTheMouse();
};

void TestWebViewLinks::linkClicks_data()
{
    // False leaves the view at handing links on, true makes it navigate by itself. The last three
    // rows show that true changes nothing for schemes the view doesn't load: mailto still goes to
    // the desktop, zarn to the program, and file is refused.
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
    // The zarn scheme is among the captured ones, so a link wrongly passed to the desktop as well
    // would turn up in the opener's list and fail the comparison.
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
    // Neither opened nor refused: the script runs in the page and has no effect, so all three
    // expectations are empty.
    QTest::newRow("javascript") << false << "javascript:void(0)"
                                << ""
                                << ""
                                << "" << false;
    // A _blank target makes the engine ask for a new window. The shared scene sets no
    // newWindowComponent, so the request has to end in the same result as a plain click on that
    // link.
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

void TestWebViewLinks::linkClicks()
{
    QFETCH(bool, dontDelegate);
    QFETCH(QString, href);
    QFETCH(QString, target);
    QFETCH(QString, desktop);
    QFETCH(QString, program);
    QFETCH(bool, refused);

    // Set before the page loads, so that it already holds when the click arrives.
    web()->setDontDelegate(dontDelegate);
    QVERIFY(loadHtml(linkPage(href, target)));
    // The link covers the view only once it is laid out. The page sets this title in its second
    // animation frame, so a click after it has something to hit.
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    // Capturing starts after the load, because the check below looks at the first warning and one
    // from loading would take that place.
    LogCapture log;
    m_Scene->click(QStringLiteral("web"));

    // Clicks reach the page asynchronously, so an expected outcome is polled for. Rows that expect
    // nothing skip these waits and rely on the script round trip below.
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
    // The title is "ready" at this point, so setting another one is sure to signal, and the spy
    // already exists when the script is sent.
    web()->evaluateJavaScript(QStringLiteral("document.title = 'after click';"));
    QVERIFY(answered.wait(LoadTimeout));

    // Whole lists are compared, which also catches a link delivered twice or to both receivers.
    // The "https" row needs exactly one desktop entry and no program entry, the "file" row needs
    // both lists empty.
    QCOMPARE(m_Opener->opened, desktop.isEmpty() ? QList<QUrl>() : QList<QUrl> {QUrl(desktop)});
    QCOMPARE(m_Scene->property(QString(), "zarnLinks").toStringList(),
        program.isEmpty() ? QStringList() : QStringList {program});
    // The view stays on its page.
    QVERIFY(web()->url().isEmpty());
}

void TestWebViewLinks::linkNavigatesInViewWhenNotDelegating()
{
    // The target is a page of the loopback server, since this link is really loaded.
    const QUrl target(m_Server->url(QStringLiteral("/ok")));
    web()->setDontDelegate(true);
    QVERIFY(web()->dontDelegate());
    QVERIFY(loadHtml(linkPage(target.toString(), QString())));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    // Both spies are made after the first page has finished, so they count only what the click
    // causes.
    QSignalSpy urlChanged(web(), &QDeclarativeWebView2::urlChanged);
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    m_Scene->click(QStringLiteral("web"));
    QVERIFY(finished.wait(LoadTimeout));
    QVERIFY(waitForTitle(QStringLiteral("OK page")));
    QCOMPARE(web()->url(), target);
    // The address goes from empty straight to the target; a second signal would mean an
    // intermediate address was reported.
    QCOMPARE(urlChanged.count(), 1);
    QCOMPARE(web()->status(), QDeclarativeWebView2::Ready);
    QVERIFY(m_Opener->opened.isEmpty());
}

void TestWebViewLinks::newWindowOpensInTheGivenComponent()
{
    // The shared scene has no newWindowComponent, so this case builds its own. The fixture's
    // helpers work on m_Scene, which is why the loading and title waits are spelled out here for
    // the local view.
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
    // The popup doesn't exist until the engine's request has been handled, so the lookup is
    // repeated until it finds one.
    QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("popup")), LoadTimeout);
    auto* popup = qobject_cast<QDeclarativeWebView2*>(scene.item(QStringLiteral("popup")));
    QVERIFY(popup);
    QCOMPARE(popup->url(), target);
    // The component wraps its view in an Item, so the view sits at least one level below "windows"
    // and a direct parent check would not do.
    QVERIFY(scene.item(QStringLiteral("windows"))->isAncestorOf(popup));
    QTRY_COMPARE_WITH_TIMEOUT(popup->title(), QStringLiteral("OK page"), LoadTimeout);
    QVERIFY(m_Opener->opened.isEmpty());
    // The window is the page's: nothing it shows counts as the program's own, so no local document
    // in it ever gets the program's objects.
    QVERIFY(popup->page()->openedByPage());
    // The opening view got its page from setHtml, so the mark must not spread from the popup back
    // to it.
    QVERIFY(!view->page()->openedByPage());
    // The page is asked directly, without loading anything. Going back or forward to the local
    // document is let through, a typed navigation to it is not, and the channel has to stay
    // unpublished after either answer.
    QVERIFY(popup->page()->acceptNavigation(
        QUrl(QStringLiteral("qrc:/web_view_test/probe.html")), QDeclarativeWebPage::BackForwardNavigation, true));
    QVERIFY(!popup->page()->channelPublished());
    QVERIFY(!popup->page()->acceptNavigation(
        QUrl(QStringLiteral("qrc:/web_view_test/probe.html")), QDeclarativeWebPage::TypedNavigation, true));
    QVERIFY(!popup->page()->channelPublished());
}

void TestWebViewLinks::newWindowFollowsTheLinkPolicy_data()
{
    // There is no http row here, because such a link does open in the given component, as the case
    // above shows. These rows are the links for which no window may be made even though a
    // component is set.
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

void TestWebViewLinks::newWindowFollowsTheLinkPolicy()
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
    // The handler is called directly, so its effects are in place on return and the checks below
    // need no waiting.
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

void TestWebViewLinks::statusTextNamesTheLinkUnderTheMouse()
{
    // The markup characters show that the address is reported as text. The expected value goes
    // through QUrl, because QUrl decides how characters such as "<" are written.
    const QString href = QStringLiteral("http://example.com/<b>hover</b>");
    QVERIFY(loadHtml(linkPage(href, QString())));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    QCOMPARE(web()->statusText(), QString());
    QSignalSpy changed(web(), &QDeclarativeWebView2::statusTextChanged);
    m_Scene->hover(QStringLiteral("web"));
    QTRY_COMPARE_WITH_TIMEOUT(web()->statusText(), QUrl(href).toString(), LoadTimeout);
    // Entering one link must signal once, not once per mouse move.
    QCOMPARE(changed.count(), 1);
    // Another page under the mouse has no link there.
    QVERIFY(loadHtml(QStringLiteral("<html><body>plain</body></html>")));
    // The point lies inside the 400 by 300 view, so the mouse is over the new page and not merely
    // outside the view.
    m_Scene->hover(QStringLiteral("web"), QPointF(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(web()->statusText(), QString(), LoadTimeout);
}

int main(int argc, char** argv)
{
    // The helper takes the test class as its template argument and stands in for QTEST_MAIN; its
    // result is the exit code.
    return runWithProgramGraphics<TestWebViewLinks>(argc, argv);
}

#include "tst_web_view_links.moc"
