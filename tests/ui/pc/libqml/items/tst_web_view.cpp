// The web view item (QDeclarativeWebView2): what the program and its pages may load, the program's
// objects only in its own pages, load states and HTTP errors, arguments pushed as data, the mouse,
// wheel, copying and drops, visibility and layout. What links and new windows do is
// tst_web_view_links, over the same fixture.
#include "libqml/items/webview/qdeclarative_web_page.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "support/leak_check.h"
#include "support/log_capture.h"
#include "support/program_graphics_main.h"
#include "web_view_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace WebViewTest;

// The fixture's setUp and tearDown run once for the class, openScene and closeScene around each
// test and data row. The server therefore outlives the single tests, which is why they compare its
// hit counts as differences.
class TestWebView : public WebViewFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUp(); }
    void init() { openScene(); }
    void cleanup() { closeScene(); }
    void cleanupTestCase()
    {
        tearDown();
        // Comes after tearDown(), since whatever the fixture still held would count as leaked.
        ZARN_VERIFY_NO_LEAKS();
    }

    // Has to stay first: QtTest runs the slots in the order declared, and a library that a later
    // test brought in would stay mapped in the process.
    void idleViewStartsNoEngine();
    void htmlAndUrlProperties();
    void declaredHtmlLoadsOnCompletion();
    void localPageCallsPublishedObject();
    void settingsReachThePage();
    void windowObjectsOnlyForLocalContent_data();
    void windowObjectsOnlyForLocalContent();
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
};

void TestWebView::idleViewStartsNoEngine()
{
    // A scene holding a web view that shows nothing loads no part of the web engine.
    QCOMPARE(web()->engineView(), nullptr);
    // Linux lists every file mapped into the process here, so a missing library name shows that
    // the engine was not loaded, not merely unused.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libQt5WebEngineCore"));
}

void TestWebView::htmlAndUrlProperties()
{
    QDeclarativeWebView2* view = web();
    // The spies are in place before the load, so signals sent from inside the setter are counted
    // as well.
    QSignalSpy htmlChanged(view, &QDeclarativeWebView2::htmlChanged);
    QSignalSpy started(view, &QDeclarativeWebView2::loadStarted);
    QSignalSpy alerts(view, &QDeclarativeWebView2::alert);
    const QString html = QStringLiteral("<html><head><title>Local</title></head><body>"
                                        "<script>alert('hi there');</script></body></html>");
    QVERIFY(loadHtml(html));
    QCOMPARE(htmlChanged.count(), 1);
    QCOMPARE(started.count(), 1);
    QCOMPARE(view->html(), html);
    // HTML from the program has no address, and the status stays Null although a load was started.
    QVERIFY(view->url().isEmpty());
    QCOMPARE(view->status(), QDeclarativeWebView2::Null);
    QVERIFY(waitForTitle(QStringLiteral("Local")));
    // The alert may have come while the title was awaited. wait() looks only at new signals and
    // would then time out, so the count is asked first.
    QVERIFY(alerts.count() == 1 || alerts.wait(LoadTimeout));
    QCOMPARE(alerts.first().first().toString(), QStringLiteral("hi there"));

    QSignalSpy urlChanged(view, &QDeclarativeWebView2::urlChanged);
    QSignalSpy statuses(view, &QDeclarativeWebView2::statusChanged);
    QSignalSpy finished(view, &QDeclarativeWebView2::loadFinished);
    const QUrl url(m_Server->url(QStringLiteral("/ok")));
    view->setUrl(url);
    // The address changes inside setUrl(), before anything has been loaded.
    QCOMPARE(urlChanged.count(), 1);
    QCOMPARE(view->url(), url);
    QVERIFY(finished.wait(LoadTimeout));
    QCOMPARE(view->status(), QDeclarativeWebView2::Ready);
    // Loading must come first and Ready is where it ends; the spy keeps the sequence that status()
    // alone can't show.
    QCOMPARE(statuses.first().first().value<QDeclarativeWebView2::Status>(), QDeclarativeWebView2::Loading);
    QCOMPARE(view->progress(), 1.0);
    QVERIFY(waitForTitle(QStringLiteral("OK page")));
    // Still one signal after the load: the engine arriving at the address already set is no
    // further change.
    QCOMPARE(urlChanged.count(), 1);

    // The program's HTML over the page: the address goes with it, and the same address loads again.
    QVERIFY(loadHtml(QStringLiteral("<html><head><title>Local again</title></head></html>")));
    QVERIFY(view->url().isEmpty());
    // The second signal comes from the address being emptied by the HTML.
    QCOMPARE(urlChanged.count(), 2);
    QVERIFY(waitForTitle(QStringLiteral("Local again")));
    // An address that is already loaded would be ignored, as sameUrlLoadsAgainOnlyAfterFailure
    // shows. This load proves that the HTML really cleared it.
    view->setUrl(url);
    QCOMPARE(view->url(), url);
    QVERIFY(waitForTitle(QStringLiteral("OK page")));
}

// Here the HTML is a declared property, set while the component is still being created, and no
// setter is called afterwards to start the load.
void TestWebView::declaredHtmlLoadsOnCompletion()
{
    QmlScene scene;
    QVERIFY(scene.loadText("import QtQuick 2.15\nimport Kalvos 1.0\n"
                           "WebView2 { width: 100; height: 100; html: '<title>declared</title>' }"));
    auto* view = qobject_cast<QDeclarativeWebView2*>(scene.root());
    QVERIFY(view);
    // The engine view exists as soon as the scene is loaded, in contrast to the idle view of the
    // first test.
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
    // The scene declares it true, yet it reads false: plugins can't be switched on from QML.
    QCOMPARE(view->property("settings").value<QObject*>()->property("pluginsEnabled").toBool(), false);
    // Records every title, so a short-lived one from the script is caught even if another replaces
    // it before the next poll.
    QSignalSpy titles(view, &QDeclarativeWebView2::titleChanged);
    view->setHtml(QStringLiteral("<html><head><title>static</title></head><body>"
                                 "<script>document.title = 'script ran';</script></body></html>"));
    // This title comes from the markup; with scripts enabled the body would go on to replace it.
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("static"), LoadTimeout);
    // Titles arrive in order: once the next page's has come, the first page's script would have shown.
    view->setHtml(QStringLiteral("<title>next</title>"));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("next"), LoadTimeout);
    for (const QList<QVariant>& title : qAsConst(titles))
        QVERIFY(title.first().toString() != QLatin1String("script ran"));
    // The same is asked of the engine's own settings object, so the value is not just reported by
    // the outer item but in force below it.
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
    // "true" says that the script from qrc ran, and "qml" is the full list of window members with
    // an __id__, the mark the web channel's script puts on its objects. A second published object
    // would appear after a comma. The page polls every 20 ms because the channel comes up
    // asynchronously.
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

// The probe pages put the type of qt in their title, so "qt:object" means the page has the
// channel's transport and "qt:undefined" that it has not.
void TestWebView::windowObjectsOnlyForLocalContent()
{
    QFETCH(QString, how);
    const QString remote = m_Server->url(QStringLiteral("/probe"));
    // Earlier rows may have asked for this path, so the checks count from here.
    const int remoteHits = m_Server->hits("/probe");
    // The program's own page has the channel.
    QVERIFY(loadHtml(QString::fromLatin1(ProbePage)));
    // Without this first step, "undefined" further down could also mean that the channel never
    // worked at all.
    QVERIFY(waitForTitle(QStringLiteral("qt:object")));

    // Starts after the first page, so the one warning expected below can only come from the frame.
    LogCapture log;
    if (how == QLatin1String("frame")) {
        QVERIFY(loadHtml(QStringLiteral("<html><head><title>with frame</title></head><body>"
                                        "<iframe src='%1'></iframe></body></html>")
                             .arg(remote)));
        const QString refusal = QStringLiteral("Refused a navigation to a URL of scheme http");
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Zu::Core::Logging::Warning, refusal), 1, LoadTimeout);
        // Refusing the frame does not stop the page around it from loading.
        QVERIFY(waitForTitle(QStringLiteral("with frame")));
        // The frame's request never left the program.
        QCOMPARE(m_Server->hits("/probe"), remoteHits);
        // The main frame still shows the program's own page here, so the check for a missing
        // channel does not apply.
        return;
    }
    // Both ways take the main frame to the remote page, once by the program's setter and once by a
    // script in the program's page.
    if (how == QLatin1String("url"))
        web()->setUrl(QUrl(remote));
    else
        web()->setHtml(QStringLiteral("<html><body><script>location.href = '%1';</script></body></html>").arg(remote));
    QVERIFY(waitForTitle(QStringLiteral("qt:undefined")));
    // Exactly one request shows that the title came from the remote page and that it was not
    // loaded a second time.
    QCOMPARE(m_Server->hits("/probe"), remoteHits + 1);
}

// An HTTP error counts as a failed load, but the server did send a page, so the status is Ready.
// Error is for no answer at all.
void TestWebView::httpErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QDeclarativeWebView2::Status>("status");
    QTest::newRow("200") << "/ok" << false << QDeclarativeWebView2::Ready;
    QTest::newRow("404") << "/missing" << true << QDeclarativeWebView2::Ready;
    QTest::newRow("500") << "/broken" << true << QDeclarativeWebView2::Ready;
    // Not a path but a marker, which the test replaces with an address where nobody listens.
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
        // The system picks a free port; the socket closes at the end of the block, before the
        // load, so the connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    }
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    QSignalSpy failures(web(), &QDeclarativeWebView2::loadFailed);
    web()->setUrl(url);
    // Waits for whichever signal comes. Counting both together also fails if one load reports
    // success and failure.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failures.count(), 1, LoadTimeout);
    QCOMPARE(failures.count(), failed ? 1 : 0);
    QCOMPARE(web()->status(), status);
}

// Assigning the current address again is a retry after a failure and does nothing after a success.
// The server's hit counts tell the two apart, as url() looks the same in both.
void TestWebView::sameUrlLoadsAgainOnlyAfterFailure()
{
    const QUrl missing(m_Server->url(QStringLiteral("/missing")));
    QSignalSpy failures(web(), &QDeclarativeWebView2::loadFailed);
    web()->setUrl(missing);
    QVERIFY(failures.wait(LoadTimeout));
    const int hits = m_Server->hits("/missing");
    web()->setUrl(missing);
    // wait() needs a new signal, so the failure already recorded does not satisfy it.
    QVERIFY(failures.wait(LoadTimeout));
    QCOMPARE(m_Server->hits("/missing"), hits + 1);

    const QUrl ok(m_Server->url(QStringLiteral("/ok")));
    const int okHits = m_Server->hits("/ok");
    QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
    web()->setUrl(ok);
    QVERIFY(finished.wait(LoadTimeout));
    QCOMPARE(m_Server->hits("/ok"), okHits + 1);
    // Watches from after the successful load, so a load begun by the repeated assignment would be
    // counted beside the one from refresh().
    QSignalSpy started(web(), &QDeclarativeWebView2::loadStarted);
    web()->setUrl(ok);
    // refresh() loads once more, also after success; the assignment before it loaded nothing.
    web()->refresh();
    QVERIFY(finished.wait(LoadTimeout));
    // Had the assignment loaded as well, there would be two starts here.
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_Server->hits("/ok"), okHits + 2);
}

void TestWebView::pushesArgumentsAsData()
{
    QVERIFY(loadHtml(QStringLiteral("<html><body><script>"
                                    "function show(text, count) { document.title = count + ':' + text; }"
                                    "</script></body></html>")));
    // Holds both kinds of quote, a backslash, the end of a call and a closing script tag. Pasted
    // unescaped into the script's source, it would end the string early and run the assignment to
    // the title.
    const QString hostile = QStringLiteral("'); document.title = 'injected'; ('\\\"</script>");
    QVERIFY(web()->invokeJavaScript(QStringLiteral("show"), {hostile, 2}));
    // The title is the count, a colon and the text character for character, so the argument
    // arrived as one plain string.
    QVERIFY(waitForTitle(QStringLiteral("2:") + hostile));
    // The function has to be a plain name; a piece of script in its place is turned down with
    // false.
    QVERIFY(!web()->invokeJavaScript(QStringLiteral("show(1);alert"), {}));
}

void TestWebView::wheelGoesToTheScene()
{
    // The page is far taller than the view, so it could scroll, and staying at 0 means something.
    QVERIFY(loadHtml(QStringLiteral("<html><body style='margin:0'><div style='height:5000px'>tall</div>"
                                    "</body></html>")));
    QSignalSpy wheels(web(), &QDeclarativeWebView2::wheel);
    const QPoint at = m_Scene->viewPos(web());
    // An angle delta of 120 is one notch of a usual wheel. sendEvent() delivers at once, so the
    // signal can be checked on the next line.
    QWheelEvent event(at, m_Scene->view()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_Scene->view(), &event);
    QCOMPARE(wheels.count(), 1);
    QCOMPARE(wheels.first().at(0).toInt(), 120);
    QCOMPARE(wheels.first().at(1).toInt(), int(Qt::Vertical));
    // The page itself did not move, also a few frames later.
    web()->evaluateJavaScript(QStringLiteral("requestAnimationFrame(function() { requestAnimationFrame(function() {"
                                             " document.title = 'at ' + window.scrollY; }); });"));
    // The script reads the position after two animation frames, giving a scroll that was passed on
    // time to take effect.
    QVERIFY(waitForTitle(QStringLiteral("at 0")));
}

// keptAtOnce is checked right after the press, keptLater once the grab time has passed. Without a
// delay the grab is kept from the start; with 400 ms it is kept only if the mouse has not been
// dragged by then.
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
    // Turns the page's link into a paragraph, so the press meets plain text and no link takes
    // part.
    QVERIFY(loadHtml(linkPage(QStringLiteral("#"), QString()).replace(QLatin1String("<a "), QLatin1String("<p "))));
    QVERIFY(waitForTitle(QStringLiteral("ready")));
    QSignalSpy pressed(web(), &QDeclarativeWebView2::mousePressed);
    QSignalSpy released(web(), &QDeclarativeWebView2::mouseReleased);
    m_Scene->press(QStringLiteral("web"));
    QCOMPARE(pressed.count(), 1);
    QQuickItem* grabber = m_Scene->view()->quickWindow()->mouseGrabberItem();
    // The grabber is an item inside the web view, not the view itself, so its flag is the one to
    // watch.
    QVERIFY(grabber && web()->isAncestorOf(grabber));
    // While this flag is set, a parent such as a Flickable can't take the mouse over; until then a
    // drag may still become a flick.
    QCOMPARE(grabber->keepMouseGrab(), keptAtOnce);
    if (moveAway) {
        const QPoint start = m_Scene->viewPos(web());
        // Moves 40 pixels with the button held, well before the 400 ms are over.
        m_Scene->moveMouseTo(start + QPoint(0, 40), Qt::LeftButton);
        // Past the delay the grab is still not kept.
        QTest::qWait(2 * grabTime);
    }
    // For the held press this polls until the delay has run out. The dragged one expects false,
    // which is true from the start, so it needs the longer wait above to mean anything.
    QTRY_COMPARE_WITH_TIMEOUT(grabber->keepMouseGrab(), keptLater, 5000);
    m_Scene->release(QStringLiteral("web"));
    QCOMPARE(released.count(), 1);
    // Letting go clears the flag, so the next press starts undecided again.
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
    // Both actions work on the page asynchronously, selection first and copy second. The title can
    // hold the text only if they took effect in that order.
    web()->selectAllAction()->trigger();
    web()->copyAction()->trigger();
    QVERIFY(waitForTitle(QStringLiteral("copied copy me")));
}

void TestWebView::takesNoDrops()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("dropped.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has a title and the probe's content, so it would show itself if it were opened.
    file.write("<html><head><title>dropped</title></head><body>" + ProbePage + "</body></html>");
    // Closed so that the content is on disk before the drop could make anyone read it.
    file.close();
    QVERIFY(
        loadHtml(QStringLiteral("<html><head><title>target</title></head><body style='height:300px'></body></html>")));
    QVERIFY(waitForTitle(QStringLiteral("target")));

    // Set up after the target page has loaded, so its own start is not counted.
    QSignalSpy started(web(), &QDeclarativeWebView2::loadStarted);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});
    const QPoint at = m_Scene->viewPos(web());
    // Enter, move and drop are sent in the order Qt delivers them in a real drag, straight to the
    // widget that holds the scene.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &drop);
    // A drop counts as refused if it is left unaccepted or accepted with no action.
    QVERIFY(!drop.isAccepted() || drop.dropAction() == Qt::IgnoreAction);
    // A load the drop started would come before the page answers the next script.
    QSignalSpy answered(web(), &QDeclarativeWebView2::titleChanged);
    web()->evaluateJavaScript(QStringLiteral("document.title = 'after drop';"));
    QVERIFY(answered.wait(LoadTimeout));
    QCOMPARE(started.count(), 0);
    // The program's HTML has no address, so one appearing here would mean that the file had been
    // opened.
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
    // The page reports its state on loading and again at each change, so the titles follow what
    // the engine believes and not what the item says.
    QVERIFY(loadHtml(QStringLiteral("<html><body><script>"
                                    "function tell() { document.title = document.visibilityState; }"
                                    "document.addEventListener('visibilitychange', tell); tell();"
                                    "</script></body></html>")));
    QVERIFY(waitForTitle(QStringLiteral("visible")));
    // Hides or shows by the row's way: the item's own property, the whole window, or just the
    // widget holding the scene while its window stays up.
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
    // Waiting here keeps the two changes apart; shown again at once, the page might never notice
    // that it was hidden.
    QVERIFY(waitForTitle(QStringLiteral("hidden")));
    show(true);
    QVERIFY(waitForTitle(QStringLiteral("visible")));
    // Off and on again makes two changes of the property. Hiding the window or the pane leaves it
    // untouched, so the page goes hidden without any signal from it.
    QCOMPARE(rendering.count(), how == QLatin1String("rendering") ? 2 : 0);
}

// Width and height are independent: a positive value replaces the item's size in that direction,
// zero or a negative one leaves it. So 520 and 0 give 520x300.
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
    // Starts from the item's own size, so a later title can be put down to the preferred values.
    QVERIFY(waitForTitle(QStringLiteral("400x300")));
    QSignalSpy widths(web(), &QDeclarativeWebView2::preferredWidthChanged);
    QSignalSpy heights(web(), &QDeclarativeWebView2::preferredHeightChanged);
    QVERIFY(m_Scene->setProperty(QStringLiteral("web"), "preferredWidth", width));
    QVERIFY(m_Scene->setProperty(QStringLiteral("web"), "preferredHeight", height));
    // Zero is the initial value and signals nothing. A negative one does signal, although the
    // layout stays the same.
    QCOMPARE(widths.count(), width != 0 ? 1 : 0);
    QCOMPARE(heights.count(), height != 0 ? 1 : 0);
    // The property returns what was set, so -5 stays -5 and is not turned into 0.
    QCOMPARE(web()->preferredWidth(), width);
    QVERIFY(waitForTitle(laidOut));
}

// Starts the tests through a helper in place of QTEST_MAIN, which would create the application
// itself.
int main(int argc, char** argv)
{
    return runWithProgramGraphics<TestWebView>(argc, argv);
}

#include "tst_web_view.moc"
