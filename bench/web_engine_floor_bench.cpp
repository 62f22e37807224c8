// What the web engine costs on its own, with the program's engine settings (process model, sandbox
// choice, software drawing): the memory of the process tree (PSS) with a bare Qt Quick window, then
// with one web view showing a one-line page in it, and once the views have closed with the engine
// kept loaded; and the time from making a web view to its page loaded, for the first view (the
// engine starts) and for a second one. No chat window can open faster or lighter than this;
// bench_chat_window's figures are read against it.

#include "process_memory.h"
#include "software_graphics.h"
#include "wait_for.h"
#include "web_engine_processes.h"
#include "web_engine_sandbox.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <malloc.h>

#include <cstdio>

namespace {

constexpr int TimeoutMs = 60000;
// How long memory must stay still before it is read: the engine's processes settle.
constexpr int SettleMs = 1500;

const QByteArray BareScene = "import QtQuick 2.15\nRectangle { width: 480; height: 600; color: 'white' }\n";
const QByteArray WebViewScene
    = "import QtQuick 2.15\nimport QtWebEngine 1.10\n"
      "WebEngineView {\n"
      "    property bool loaded: false\n"
      "    anchors.fill: parent\n"
      "    onLoadingChanged: loaded = loadRequest.status === WebEngineView.LoadSucceededStatus\n"
      "    Component.onCompleted: loadHtml('<!DOCTYPE html><html><body><p>One short line.</p></body></html>')\n"
      "}\n";

void settle()
{
    QElapsedTimer timer;
    timer.start();
    Bench::waitFor([&] { return timer.elapsed() >= SettleMs; }, SettleMs * 2);
}

double mib(long kb)
{
    return kb / 1024.0;
}

QString figure(const Bench::TreePss& pss)
{
    return QStringLiteral("%1 MiB (program %2, web engine %3)")
        .arg(mib(pss.totalKb()), 0, 'f', 1)
        .arg(mib(pss.programKb), 0, 'f', 1)
        .arg(mib(pss.childrenKb), 0, 'f', 1);
}

// Makes a web view in view's scene and waits for its page; the time in ms, or -1 once said why.
double openWebView(QQuickView& view, const char* which)
{
    QElapsedTimer timer;
    timer.start();
    QQmlComponent component(view.engine());
    component.setData(WebViewScene, QUrl());
    QObject* made = component.create();
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        std::fprintf(stderr, "bench_web_engine_floor: %s\n", qPrintable(component.errorString()));
        delete made;
        return -1;
    }
    item->setParent(view.rootObject());
    item->setParentItem(view.rootObject());
    if (!Bench::waitFor([item] { return item->property("loaded").toBool(); }, TimeoutMs)) {
        std::fprintf(stderr, "bench_web_engine_floor: the %s web view's page did not load\n", which);
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    SoftwareGraphics graphics;
    WebEngineSandbox::apply();
    WebEngineProcesses::apply();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    graphics.restoreEnvironment();

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent bare(view.engine());
    bare.setData(BareScene, QUrl());
    view.setContent(QUrl(), &bare, bare.create());
    view.show();
    settle();
    const Bench::TreePss bareWindow = Bench::processTreePss();

    const double firstMs = openWebView(view, "first");
    if (firstMs < 0)
        return 1;
    settle();
    const Bench::TreePss oneView = Bench::processTreePss();
    const double secondMs = openWebView(view, "second");
    if (secondMs < 0)
        return 1;

    // The views go, the engine stays: what a program keeping it loaded for its next page holds, with the
    // heap handed back as the program does after its windows close.
    qDeleteAll(view.rootObject()->childItems());
    view.engine()->collectGarbage();
    settle();
    malloc_trim(0);
    const Bench::TreePss closed = Bench::processTreePss();

    std::printf("bench_web_engine_floor: platform=%s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("  memory (PSS of the program and the web engine's processes):\n");
    std::printf("    a bare Qt Quick window    %s\n", qPrintable(figure(bareWindow)));
    std::printf("    and one web view          %s\n", qPrintable(figure(oneView)));
    std::printf("    the web engine's own cost %.1f MiB\n", mib(oneView.totalKb() - bareWindow.totalKb()));
    std::printf("    the views closed          %s, %+.1f MiB against the bare window\n", qPrintable(figure(closed)),
        mib(closed.totalKb() - bareWindow.totalKb()));
    std::printf("  a web view made to its one-line page loaded: first %.1f ms (the engine starts), second %.1f ms\n",
        firstMs, secondMs);
    return 0;
}
