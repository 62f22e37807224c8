// Time to the first frame of the main window's hover card, the first time it shows and the times
// after; and whether showing it mapped a web engine or media library into the process (it must not).

#include "Providers/factory.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "software_graphics.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"
#include "vorn/presence/presence_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int Shows = 10;
constexpr int FrameTimeoutMs = 10000;

// Libraries that only a web page or media playback needs.
const char* const HeavyLibraries[] = {"libQt5WebEngine", "libQt5Multimedia", "libgst"};

// Ends its loop once the view painted a rendered scene: the last step on every platform.
class FrameWatcher : public QObject
{
public:
    FrameWatcher(QML::View* view, QEventLoop* loop)
        : m_Loop(loop)
    {
        connect(view->quickWindow(), &QQuickWindow::afterRendering, this, [this] { m_Rendered = true; });
        view->installEventFilter(this);
    }

    bool framed() const { return m_Framed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_Rendered && !m_Framed) {
            m_Framed = true;
            QMetaObject::invokeMethod(m_Loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_Loop;
    bool m_Rendered = false;
    bool m_Framed = false;
};

// Milliseconds from setting the contact to the card's first frame on screen; negative without one.
double showCard(QML::ContactMouseOver* card, Vorn::Contacts::IContact* contact)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    FrameWatcher watcher(card, &loop);
    card->setContact(contact);
    card->move(100, 100);
    card->show();
    QTimer::singleShot(FrameTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    card->hide();
    return watcher.framed() ? ms : -1;
}

// The heavy libraries /proc/self/maps lists, joined by blanks; empty for none.
QString mappedHeavyLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("(maps unreadable)");
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const char* library : HeavyLibraries) {
        if (text.contains(library))
            found << QString::fromLatin1(library);
    }
    return found.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    SoftwareGraphics graphics;
    QApplication app(argc, argv);
    graphics.restoreEnvironment();
    QML::Style style;
    QML::registerQmlTypes();
    Providers::Factory factory(nullptr, {}, nullptr, nullptr);

    std::unique_ptr<Vorn::Contacts::IContact> contacts[2];
    for (int i = 0; i < 2; ++i) {
        contacts[i] = std::make_unique<Vorn::Contacts::IContact>(i + 1);
        contacts[i]->setPropertyValue(Vorn::Contacts::Properties::FirstName, QStringLiteral("Contact %1").arg(i));
        contacts[i]->setJid(QStringLiteral("c%1@example.net").arg(i));
        contacts[i]->getPresence()->update(Vorn::Presence::PresenceData::Available, QStringLiteral("At my desk"),
            QStringLiteral("Berlin"), QDateTime::currentDateTime());
    }

    QElapsedTimer created;
    created.start();
    auto card = std::make_unique<QML::ContactMouseOver>(&factory);
    if (!card->activate()) {
        std::fprintf(stderr, "bench_hover_card: the card did not load\n");
        return 1;
    }
    const double createMs = created.nsecsElapsed() / 1e6;
    const double first = showCard(card.get(), contacts[0].get());
    double next = 0;
    for (int i = 1; i < Shows; ++i)
        next += showCard(card.get(), contacts[i % 2].get());
    next /= Shows - 1;
    const QString heavy = mappedHeavyLibraries();

    std::printf("bench_hover_card: create_ms=%.1f first_show_ms=%.1f mean_next_show_ms=%.1f heavy_libraries=%s "
                "platform=%s\n",
        createMs, first, next, heavy.isEmpty() ? "none" : qPrintable(heavy),
        qPrintable(QGuiApplication::platformName()));
    card.reset();
    QML::Engine::destroy();
    return first < 0 || !heavy.isEmpty() ? 1 : 0;
}
