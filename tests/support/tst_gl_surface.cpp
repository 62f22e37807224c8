#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtTest>

// Guards the harness for tests labelled "gl": they need a display with a working GL context.
class TestGlSurface : public QObject
{
    Q_OBJECT

private slots:
    void contextIsCurrentOnDisplay()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QOpenGLContext context;
        QVERIFY(context.create());
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        QVERIFY(surface.isValid());
        QVERIFY(context.makeCurrent(&surface));
        const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        QVERIFY(renderer && *renderer);
        context.doneCurrent();
    }
};

QTEST_MAIN(TestGlSurface)
#include "tst_gl_surface.moc"
