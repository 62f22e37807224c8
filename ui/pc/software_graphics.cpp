#include "software_graphics.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

const char* const SoftwareGraphics::GlIntegrationVariable = "QT_XCB_GL_INTEGRATION";

SoftwareGraphics::SoftwareGraphics()
{
    const QByteArray chosen = qgetenv("QT_QUICK_BACKEND");
    if (!chosen.isEmpty() && chosen != "software") {
        // A GL back end: pages then draw with the views' contexts, which must share from the start.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsSet(GlIntegrationVariable))
        return;
    qputenv(GlIntegrationVariable, "none");
    m_SetGlIntegration = true;
}

void SoftwareGraphics::restoreEnvironment()
{
    if (!m_SetGlIntegration)
        return;
    // The X11 integration reads its GL choice when first asked about GL, not when it is made.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(GlIntegrationVariable);
    m_SetGlIntegration = false;
}
