// A small program for the leak-detection test. It shows an image item whose picture comes from an
// image provider registered on the program's QML engine as the main window registers its own, then
// quits once the picture has been drawn.
//
//   clean     the provider frees everything it allocates
//   leak      the provider also loses one block of kLeakedBytes while it draws (leakFromImageProvider)

#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "support/qml_scene.h"

#include <QApplication>
#include <QPainter>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kLeakedBytes = 4343;

// Read through a volatile pointer so that the compiler keeps the allocation.
void* volatile g_lastBlock = nullptr;

__attribute__((noinline)) void leakFromImageProvider()
{
    g_lastBlock = std::malloc(kLeakedBytes);
    std::memset(g_lastBlock, 0x5a, kLeakedBytes);
    g_lastBlock = nullptr;
}

// Draws as the program's badge provider does: a pixmap, painted on a transparent ground.
class PlantedImages : public QQuickImageProvider
{
public:
    explicit PlantedImages(bool leak)
        : QQuickImageProvider(QQuickImageProvider::Pixmap)
        , m_Leak(leak)
    {
    }

    QPixmap requestPixmap(const QString&, QSize* size, const QSize&) override
    {
        if (m_Leak)
            leakFromImageProvider();
        QPixmap pixmap(18, 18);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setBrush(Qt::red);
        painter.drawEllipse(pixmap.rect());
        if (size)
            *size = pixmap.size();
        return pixmap;
    }

private:
    const bool m_Leak;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool leak = app.arguments().value(1) == QLatin1String("leak");
    if (!leak && app.arguments().value(1) != QLatin1String("clean"))
        return 2;

    QML::Style style;
    // The engine owns the provider.
    QML::Engine::instance()->addImageProvider(QStringLiteral("planted"), new PlantedImages(leak));
    auto scene = std::make_unique<QmlScene>();
    if (!scene->loadText("import QtQuick 2.15\n"
                         "Item { width: 40; height: 40\n"
                         "  Image { objectName: \"picture\"; source: \"image://planted/dot\" }\n"
                         "}\n"))
        return 3;
    // Drawn: the scene graph has made the picture's texture from the provider's pixmap.
    if (!scene->waitForFrame() || scene->item(QStringLiteral("picture"))->property("status").toInt() != 1)
        return 4;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int status = app.exec();
    scene.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
