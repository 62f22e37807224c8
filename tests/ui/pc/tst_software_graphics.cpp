/*
 * Runs the graphics setup under several environments and compares the GL integration variable, the
 * scene graph back end and the context-sharing attribute with a table of expected values. A
 * separate case then renders a web page and searches the process's memory map for GL driver
 * libraries. The environment, the back end and the attribute belong to the whole process, so each
 * case must leave them as the next one expects.
 */
#include "software_graphics.h"
#include "support/leak_check.h"
#include "support/program_graphics_main.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QtTest>

// How the program draws its windows, as main() sets it up: Qt Quick's software renderer and no GL
// integration, unless the environment names its own; a page of the web engine still appears, and
// no GL driver is mapped for it.
class TestSoftwareGraphics : public QObject
{
    Q_OBJECT

private slots:
    void environmentChoices_data();
    void environmentChoices();
    void pageDrawsWithoutGl();
    void cleanup();
    void cleanupTestCase();

private:
    static bool glDriverMapped();
};

namespace {

const char* const BackendVariable = "QT_QUICK_BACKEND";

// A null array removes the variable, while an empty but non-null one sets it to an empty value.
// The "nothing chosen" and "empty choice" rows differ only by this.
void setOrUnset(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

void TestSoftwareGraphics::cleanup()
{
    // Qt Test calls this after each data row too, so a row that picked a GL back end cannot affect
    // the page case that follows.
    qputenv(BackendVariable, "software");
    qunsetenv(SoftwareGraphics::GlIntegrationVariable);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
}

void TestSoftwareGraphics::cleanupTestCase()
{
    ZARN_VERIFY_NO_LEAKS();
}

void TestSoftwareGraphics::environmentChoices_data()
{
    QTest::addColumn<QByteArray>("backend");
    QTest::addColumn<QByteArray>("integration");
    QTest::addColumn<QByteArray>("integrationDuring");
    QTest::addColumn<QByteArray>("integrationAfter");
    QTest::addColumn<bool>("sharedContexts");

    const QByteArray unset;
    QTest::newRow("nothing chosen") << unset << unset << QByteArray("none") << unset << false;
    QTest::newRow("software chosen") << QByteArray("software") << unset << QByteArray("none") << unset << false;
    QTest::newRow("empty choice") << QByteArray("") << unset << QByteArray("none") << unset << false;
    QTest::newRow("integration chosen") << unset << QByteArray("xcb_egl") << QByteArray("xcb_egl")
                                        << QByteArray("xcb_egl") << false;
    // A GL back end needs the integration, and the web engine's pages then share the views' contexts.
    QTest::newRow("GL back end chosen") << QByteArray("rhi") << unset << unset << unset << true;
}

void TestSoftwareGraphics::environmentChoices()
{
    QFETCH(QByteArray, backend);
    QFETCH(QByteArray, integration);
    QFETCH(QByteArray, integrationDuring);
    QFETCH(QByteArray, integrationAfter);
    QFETCH(bool, sharedContexts);

    setOrUnset(BackendVariable, backend);
    setOrUnset(SoftwareGraphics::GlIntegrationVariable, integration);
    // Drops the back end that the previous cleanup forced; otherwise the comparison below could
    // pass without the constructor having chosen anything.
    QQuickWindow::setSceneGraphBackend(QString());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);

    SoftwareGraphics graphics;
    QCOMPARE(qgetenv(SoftwareGraphics::GlIntegrationVariable), integrationDuring);
    QCOMPARE(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), !sharedContexts);
    QCOMPARE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts), sharedContexts);
    // With nothing chosen, the variable reads "none" until this call and is unset afterwards; a
    // value the user set, such as "xcb_egl", stays the same throughout.
    graphics.restoreEnvironment();
    QCOMPARE(qgetenv(SoftwareGraphics::GlIntegrationVariable), integrationAfter);
}

bool TestSoftwareGraphics::glDriverMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // An unreadable map counts as a mapped driver, so the test fails instead of passing unchecked.
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    const QByteArray mapped = maps.readAll();
    return mapped.contains("libGLX_mesa") || mapped.contains("_dri.so") || mapped.contains("libLLVM");
}

void TestSoftwareGraphics::pageDrawsWithoutGl()
{
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.resize(200, 150);
    QQmlComponent component(view.engine());
    // The colour's hash sign is written as %23 because a bare one would start the URL's fragment
    // and cut the page short.
    component.setData("import QtQuick 2.15\n"
                      "import QtWebEngine 1.10\n"
                      "WebEngineView { url: \"data:text/html,<body style='background:%23ff0000'></body>\" }\n",
        QUrl());
    auto* page = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    // This sets only the visual parent, not the owner, hence the explicit delete at the end.
    page->setParentItem(view.quickWindow()->contentItem());
    page->setSize(QSizeF(200, 150));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY_WITH_TIMEOUT(page->property("loadProgress").toInt() == 100, 30000);
    // Full load progress does not mean the page is painted yet, so the centre pixel of the 200 by
    // 150 view is polled until it turns red. Only then does the driver check cover the drawing as
    // well.
    QTRY_COMPARE_WITH_TIMEOUT(view.grabFramebuffer().pixelColor(100, 75), QColor(Qt::red), 30000);
    QVERIFY(!glDriverMapped());
    delete page;
}

int main(int argc, char** argv)
{
    return runWithProgramGraphics<TestSoftwareGraphics>(argc, argv);
}

#include "tst_software_graphics.moc"
