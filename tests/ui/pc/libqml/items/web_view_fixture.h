#pragma once

#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "support/desktop_url_capture.h"
#include "support/loopback_http_server.h"
#include "support/qml_scene.h"
#include "support/temp_xdg_dirs.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace WebViewTest {

// Generous: the first page starts the web engine's processes.
inline constexpr int LoadTimeout = 30000;

inline const QByteArray Scene = R"(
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
inline const QByteArray ProbePage = "<html><head><title>loading</title></head><body><script>"
                                    "document.title = 'qt:' + typeof qt;"
                                    "</script></body></html>";

inline const QStringList CapturedSchemes = {"http", "https", "mailto", "file", "ftp", "javascript", "zarn", "callto"};

inline QString linkPage(const QString& href, const QString& target)
{
    // A link over the whole view; the title turns "ready" once the page has drawn twice.
    return QStringLiteral("<html><body style='margin:0'><a id='link' href='%1' target='%2' "
                          "style='display:block;width:100%;height:300px'>link</a><script>"
                          "requestAnimationFrame(function() { requestAnimationFrame(function() {"
                          " document.title = 'ready'; }); });</script></body></html>")
        .arg(href, target);
}

} // namespace WebViewTest

// The web view in a scene with two objects for its pages, a loopback HTTP server and the desktop's
// URL opener captured, as both web view test programs share them; each case gets a fresh scene.
class WebViewFixture : public QObject
{
protected:
    // For initTestCase.
    void setUp()
    {
        qRegisterMetaType<QDeclarativeWebView2::Status>();
        m_Dirs = std::make_unique<TempXdgDirs>();
        m_Server = new LoopbackHttpServer(this);
        QVERIFY(m_Server->isListening());
        m_Server->route("/ok", 200, "<html><head><title>OK page</title></head><body>fine</body></html>");
        m_Server->route("/missing", 404, "<html><head><title>Not here</title></head><body>404</body></html>");
        m_Server->route("/broken", 500, "<html><head><title>Broken</title></head><body>500</body></html>");
        m_Server->route("/probe", 200, WebViewTest::ProbePage);
        m_Opener = std::make_unique<DesktopUrlCapture>(WebViewTest::CapturedSchemes);
    }

    // For init.
    void openScene()
    {
        m_Opener->opened.clear();
        m_Scene = std::make_unique<QmlScene>();
        QVERIFY2(m_Scene->loadText(WebViewTest::Scene), qPrintable(m_Scene->errors()));
        QVERIFY(web());
    }

    // For cleanup.
    void closeScene() { m_Scene.reset(); }

    // For cleanupTestCase, before the leak check.
    void tearDown()
    {
        m_Opener.reset();
        m_Dirs.reset();
    }

    QDeclarativeWebView2* web() const
    {
        return qobject_cast<QDeclarativeWebView2*>(m_Scene->item(QStringLiteral("web")));
    }

    bool loadHtml(const QString& html)
    {
        QSignalSpy finished(web(), &QDeclarativeWebView2::loadFinished);
        web()->setHtml(html);
        return finished.wait(WebViewTest::LoadTimeout);
    }

    bool waitForTitle(const QString& title)
    {
        QSignalSpy titles(web(), &QDeclarativeWebView2::titleChanged);
        while (web()->title() != title) {
            if (!titles.wait(WebViewTest::LoadTimeout)) {
                qWarning().noquote() << "title is" << web()->title() << "not" << title;
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<TempXdgDirs> m_Dirs;
    LoopbackHttpServer* m_Server = nullptr;
    std::unique_ptr<DesktopUrlCapture> m_Opener;
    std::unique_ptr<QmlScene> m_Scene;
};
